/*
 * Formats dates as text. formatDateTime walks a pattern of letter runs and quoted literals.
 * FormatDisplayDate and FormatDisplayDateSlash first look the pattern up in fixed tables of printf
 * formats: the era tables when ApplicationState().EraDisplay is 1, the Gregorian tables otherwise.
 * Era rows take the era text, era year, month and day from DateToWareki; Gregorian rows take year,
 * month and day. A pattern missing from a Gregorian table falls back to formatDateTime, while one
 * missing from an era table gives an empty string. Any exception falls back to a fixed pattern.
 */
#include "common/DateFormat.h"

#include <array>
#include <cstdarg>
#include <cstdio>
#include <exception>

#include "common/ApplicationState.h"
#include "common/EraCalendar.h"

namespace rendo {
namespace {

// printf into a string. The formats are the constant tables below; extra
// arguments are ignored by printf, so every row gets the same argument list.
std::string cFormat(const char* format, ...)
{
    std::va_list args;
    va_start(args, format);
    std::va_list copy;
    va_copy(copy, args);
    // This call only measures the length. vsnprintf uses up the va_list it reads, so it gets a
    // copy and args stays fresh for the real write.
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string result;
    // A negative length (a format error) or a zero length gives an empty string.
    if (length > 0) {
        result.resize(static_cast<std::size_t>(length));
        // Passing size()+1 lets vsnprintf write its terminator into the slot that std::string
        // keeps after the last character.
        std::vsnprintf(result.data(), result.size() + 1, format, args);
    }
    va_end(args);
    return result;
}

void appendNumber(std::string& out, int value, int digits)
{
    // %.*d pads with zeros to at least the given number of digits and never cuts: 7 with 2 digits
    // gives "07", while 2024 with 2 digits stays "2024".
    out += cFormat("%.*d", digits, value);
}

bool isEraDisplay()
{
    return ApplicationState().EraDisplay == 1;
}

// Trim in the platform's sense: control characters and half-width spaces at
// both ends; a full-width space stays.
std::string trimmedBlank(const std::string& text)
{
    // Any byte up to 0x20 counts as blank. Every byte of a UTF-8 multi-byte character is 0x80 or
    // above, so such characters are never trimmed.
    auto isBlank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && isBlank(text[begin])) {
        ++begin;
    }
    while (end > begin && isBlank(text[end - 1])) {
        --end;
    }
    return text.substr(begin, end - begin);
}

std::string withoutSpaces(const std::string& text)
{
    static constexpr std::string_view kFullWidthSpace = "\u3000";
    std::string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] == ' ') {
            ++i;
        } else if (text.compare(i, kFullWidthSpace.size(), kFullWidthSpace) == 0) {
            i += kFullWidthSpace.size();
        } else {
            result += text[i++];
        }
    }
    return result;
}

struct PatternFormat {
    std::array<std::string_view, 3> patterns;
    const char* format;
    // When set, the row is given year % 100 instead of the full year.
    bool twoDigitYear = false;

    bool matches(std::string_view pattern) const
    {
        for (auto candidate : patterns) {
            // Unused pattern slots are empty views, so an empty pattern never matches any row.
            if (!candidate.empty() && candidate == pattern) {
                return true;
            }
        }
        return false;
    }
};

template <std::size_t N>
const PatternFormat* findFormat(const std::array<PatternFormat, N>& table, std::string_view pattern)
{
    for (const auto& row : table) {
        // The first matching row wins.
        if (row.matches(pattern)) {
            return &row;
        }
    }
    return nullptr;
}

// Arguments: era text, era year, month, day.
constexpr std::array<PatternFormat, 8> kEraDisplayFormats{{
    {{"yyyy年mm月dd日", "yy年mm月dd日"}, "%s %.2d年%.2d月%.2d日"},
    {{"yyyy年mm月", "yy年mm月"}, "%s %.2d年%.2d月"},
    {{"yyyy年", "yy年"}, "%s %.2d年"},
    {{"yyyy年m月d日", "yy年m月d日", "y年m月d日"}, "%s %2d年%2d月%2d日"},
    {{"yyyy年m月", "yy年m月", "y年m月"}, "%s %2d年%2d月"},
    {{"y"}, "%s %2d年"},
    {{"yyyy年 m月 d日", "yy年 m月 d日", "y年 m月 d日"}, "%s %2d年 %d月 %d日"},
    {{"yyyy年 m月", "yy年 m月", "y年 m月"}, "%s %2d年 %d月"},
}};

// Arguments: year (or two-digit year), month, day.
constexpr std::array<PatternFormat, 8> kGregorianDisplayFormats{{
    {{"yyyy年m月d日"}, "%4d年%2d月%2d日"},
    {{"yy年m月d日", "y年m月d日"}, "%2d年%2d月%2d日", true},
    {{"yyyy年m月"}, "%4d年%2d月"},
    {{"yy年m月", "y年m月"}, "%.2d年%2d月", true},
    {{"yyyy年 m月 d日"}, "%4d年 %d月 %d日"},
    {{"yyyy年 m月"}, "%4d年 %d月"},
    {{"yy年 m月 d日", "y年 m月 d日"}, "%.2d年 %d月 %d日", true},
    {{"yy年 m月", "y年 m月"}, "%.2d年 %d月", true},
}};

// Takes the same arguments as the era display table. The last row has no space after the era text,
// so "H" with 28, 4 and 1 gives "H28/04/01".
constexpr std::array<PatternFormat, 7> kEraSlashFormats{{
    {{"yyyy/mm/dd", "yy/mm/dd"}, "%s %.2d/%.2d/%.2d"},
    {{"yyyy/mm", "yy/mm"}, "%s %.2d/%.2d"},
    {{"yyyy", "yy"}, "%s %.2d"},
    {{"yyyy/m/d", "yy/m/d", "y/m/d"}, "%s %2d/%2d/%2d"},
    {{"yyyy/m", "yy/m", "y/m"}, "%s %2d/%2d"},
    {{"y"}, "%s %2d"},
    {{"yy2/mm/dd"}, "%s%.2d/%.2d/%.2d"},
}};

// Takes the same arguments as the Gregorian display table: the year (or two-digit year), month and
// day.
constexpr std::array<PatternFormat, 4> kGregorianSlashFormats{{
    {{"yyyy/m/d"}, "%4d/%2d/%2d"},
    {{"yy/m/d", "y/m/d"}, "%2d/%2d/%2d", true},
    {{"yyyy/m"}, "%4d/%2d"},
    {{"yy/m", "y/m"}, "%2d/%2d", true},
}};

std::string eraFormat(const PatternFormat& row, const std::string& eraText, const TWarekiRec& era)
{
    return cFormat(row.format, eraText.c_str(), int{era.year}, int{era.month}, int{era.day});
}

std::string gregorianFormat(const PatternFormat& row, Date date)
{
    const auto ymd = date.ymd();
    // The two-digit year is what "yy" shows, read back as a number.
    const int year = row.twoDigitYear ? ymd.year % 100 : ymd.year;
    return cFormat(row.format, year, ymd.month, ymd.day);
}

std::string eraText(int eraStyle, const TWarekiRec& era, bool signForStyle3)
{
    // Style 0 gives no text, which leaves a leading space for the callers to trim. Style 3 picks
    // the sign or the name according to signForStyle3.
    switch (eraStyle) {
        case 0:
            return {};
        case 2:
            return era.eraSign;
        case 3:
            return signForStyle3 ? era.eraSign : era.eraName;
        default:
            return era.eraName;
    }
}

constexpr std::string_view kWeekdays[] = {"日", "月", "火", "水", "木", "金", "土"};

std::string weekday(Date date, bool longForm)
{
    // Day 0, 1899-12-30, was a Saturday.
    const auto index = static_cast<std::size_t>(((date.serial() % 7) + 13) % 7);
    std::string name(kWeekdays[index]);
    if (longForm) {
        name += "曜日";
    }
    return name;
}

}  // namespace

std::string formatDateTime(std::string_view pattern, DateTime value)
{
    const auto ymd = value.date.ymd();
    std::string out;
    // Only letter runs update lastToken. Quotes and punctuation do not reset it, so in "hh:mm" the
    // mm still follows H and prints minutes.
    char lastToken = 0;
    std::size_t i = 0;
    while (i < pattern.size()) {
        const char starter = pattern[i];
        if (starter == '"' || starter == '\'') {
            const auto close = pattern.find(starter, i + 1);
            // An unclosed quote copies the rest of the pattern as literal text.
            if (close == std::string_view::npos) {
                out.append(pattern.substr(i + 1));
                break;
            }
            out.append(pattern.substr(i + 1, close - i - 1));
            i = close + 1;
            continue;
        }
        const bool lower = starter >= 'a' && starter <= 'z';
        const bool upper = starter >= 'A' && starter <= 'Z';
        if (!lower && !upper) {
            // Bytes of multi-byte characters are never tokens, so copying
            // byte by byte keeps each character whole.
            out += starter;
            ++i;
            continue;
        }
        std::size_t count = 1;
        // A token is a run of one letter; "yyyy" is a single run with count 4.
        while (i + count < pattern.size() && pattern[i + count] == starter) {
            ++count;
        }
        // Letters are matched without regard to case; lower case is mapped to upper case.
        char token = lower ? static_cast<char>(starter - 'a' + 'A') : starter;
        if (token == 'M' && lastToken == 'H') {
            token = 'N';
        }
        lastToken = token;
        // Any run of two or more pads to two digits, so "hhh" prints like "hh".
        const int digits = count >= 2 ? 2 : 1;
        switch (token) {
            case 'Y':
                if (count <= 2) {
                    // Both "y" and "yy" give two digits: 2024 gives "24", and 2005 gives "05".
                    appendNumber(out, ymd.year % 100, 2);
                } else {
                    appendNumber(out, ymd.year, 4);
                }
                break;
            case 'M':
                if (count <= 2) {
                    appendNumber(out, ymd.month, digits);
                } else {
                    // A run of three or more gives the month unpadded, followed by 月, as in "4月".
                    out += cFormat("%d月", ymd.month);
                }
                break;
            case 'D':
                if (count <= 2) {
                    appendNumber(out, ymd.day, digits);
                } else if (count <= 4) {
                    out += weekday(value.date, count == 4);
                } else {
                    // Five d's recurse with the slash date pattern; six or more recurse with the
                    // 年月日 pattern.
                    out += formatDateTime(count == 5 ? "yyyy/mm/dd" : "yyyy年m月d日", value);
                }
                break;
            case 'G': {
                const auto era = officialEraOf(value.date);
                // A run of one gives the one-character initial; two or more give the full name.
                out += count == 1 ? era.eraInitial : era.eraName;
                break;
            }
            case 'E':
                appendNumber(out, officialEraOf(value.date).eraYear, digits);
                break;
            case 'H':
                appendNumber(out, value.hour(), digits);
                break;
            case 'N':
                appendNumber(out, value.minute(), digits);
                break;
            case 'S':
                appendNumber(out, value.second(), digits);
                break;
            default:
                // An unknown letter is copied as its whole run.
                out.append(pattern.substr(i, count));
                break;
        }
        i += count;
    }
    return out;
}

std::string formatDateTime(std::string_view pattern, Date value)
{
    // A plain date is formatted at midnight, so time tokens print zeros.
    return formatDateTime(pattern, DateTime{value, 0});
}

std::string FormatPeriod(Date start, Date end)
{
    auto format = [](Date date) {
        if (!isEraDisplay()) {
            return formatDateTime("yyyy/mm/dd", date);
        }
        const auto era = DateToWareki(date);
        // Always uses the era sign, whatever the era style, with a two-digit year, month and day.
        return cFormat("%s %.2d/%.2d/%.2d", era.eraSign.c_str(), int{era.year}, int{era.month},
                       int{era.day});
    };
    return format(start) + " ～ " + format(end);
}

std::string FormatDisplayDate(std::string_view pattern, int eraStyle, Date date)
{
    try {
        if (isEraDisplay()) {
            const auto era = DateToWareki(date);
            const auto* row = findFormat(kEraDisplayFormats, pattern);
            if (row == nullptr) {
                return {};
            }
            auto text = eraFormat(*row, eraText(eraStyle, era, false), era);
            // With no era text the formatted string starts with a space, which trimming removes.
            return eraStyle == 0 ? trimmedBlank(text) : text;
        }
        const auto* row = findFormat(kGregorianDisplayFormats, pattern);
        return row != nullptr ? gregorianFormat(*row, date) : formatDateTime(pattern, date);
    } catch (const std::exception&) {
        // An exception from the era conversion or from the formatting falls back to this fixed
        // Gregorian form.
        return formatDateTime("yyyy年mm月dd日", date);
    }
}

std::string FormatDisplayDateSlash(std::string_view pattern, int eraStyle, Date date)
{
    try {
        if (isEraDisplay()) {
            const auto era = DateToWareki(date);
            const auto* row = findFormat(kEraSlashFormats, pattern);
            if (row == nullptr) {
                return {};
            }
            auto text = eraFormat(*row, eraText(eraStyle, era, true), era);
            if (eraStyle == 0) {
                return trimmedBlank(text);
            }
            // Style 3 removes both half-width and full-width spaces, so the padding from %2d goes
            // as well: "H  8/ 4/ 1" becomes "H8/4/1".
            return eraStyle == 3 ? withoutSpaces(text) : text;
        }
        // This pattern has no Gregorian slash row; it is mapped to the plain two-digit pattern.
        if (pattern == "yy2/mm/dd") {
            return formatDateTime("yy/mm/dd", date);
        }
        const auto* row = findFormat(kGregorianSlashFormats, pattern);
        return row != nullptr ? gregorianFormat(*row, date) : formatDateTime(pattern, date);
    } catch (const std::exception&) {
        return formatDateTime("yyyy/mm/dd", date);
    }
}

}  // namespace rendo
