/*
 * Text conversions for dates, amounts, booleans, spaces and fixed-width CP932 fields. Dates are
 * read by TextCursor, a forward-only reader over the trimmed text: parseDate takes year, month and
 * day, isTimeOfDay the optional time, and the numbers go unchecked to Date::fromYmd. Fixed-width
 * work converts UTF-8 to CP932, cuts or pads bytes, repairs split double-byte characters and
 * converts back; unitLength and spaceAt let the walkers step by whole characters.
 */
#include "common/TextHelpers.h"

#include <cstdio>
#include <optional>

#include "common/Cp932.h"

namespace rendo {
namespace {

// U+3000 in UTF-8; the space helpers work on UTF-8 text, so it is matched as these three bytes.
constexpr std::string_view kFullWidthSpace = "\xE3\x80\x80";

// Length of the space (half- or full-width) that starts at pos, 0 if none.
std::size_t spaceAt(std::string_view text, std::size_t pos)
{
    if (text[pos] == ' ') {
        return 1;
    }
    return text.substr(pos, kFullWidthSpace.size()) == kFullWidthSpace ? kFullWidthSpace.size() : 0;
}

// Length of the character unit at pos: a lead byte takes the next byte along.
std::size_t unitLength(std::string_view cp932Bytes, std::size_t pos)
{
    // A lead byte at the last position counts as one byte, so the walkers never step past the end.
    return cp932::isLeadByte(static_cast<unsigned char>(cp932Bytes[pos])) &&
                   pos + 1 < cp932Bytes.size()
               ? 2
               : 1;
}

// A small reader for the date texts: digits, separators, blanks.
class TextCursor {
public:
    struct Number {
        int value = 0;
        std::size_t digits = 0;
    };

    explicit TextCursor(std::string_view text) : m_text(text) {}

    bool atEnd() const { return m_pos == m_text.size(); }
    char peek() const { return atEnd() ? '\0' : m_text[m_pos]; }
    bool take(char c)
    {
        if (atEnd() || m_text[m_pos] != c) {
            return false;
        }
        ++m_pos;
        return true;
    }
    std::size_t skipBlanks()
    {
        std::size_t start = m_pos;
        while (!atEnd() && m_text[m_pos] == ' ') {
            ++m_pos;
        }
        return m_pos - start;
    }
    // A run of minDigits to maxDigits decimal digits, not followed by another.
    std::optional<Number> number(std::size_t minDigits, std::size_t maxDigits)
    {
        Number result;
        while (!atEnd() && isDigit(m_text[m_pos])) {
            // One digit more than maxDigits rejects the whole number, so '12345' is no year; the
            // cursor has moved, but every caller gives up then.
            if (result.digits == maxDigits) {
                return std::nullopt;
            }
            result.value = result.value * 10 + (m_text[m_pos] - '0');
            ++result.digits;
            ++m_pos;
        }
        if (result.digits < minDigits) {
            return std::nullopt;
        }
        return result;
    }

private:
    static bool isDigit(char c) { return c >= '0' && c <= '9'; }

    std::string_view m_text;
    std::size_t m_pos = 0;
};

// The time after a date is checked but not kept.
bool isTimeOfDay(TextCursor& cursor)
{
    auto hour = cursor.number(1, 2);
    // Hours take one or two digits, minutes and seconds exactly two: '9:05' passes, '9:5' fails.
    if (!hour || hour->value > 23 || !cursor.take(':')) {
        return false;
    }
    auto minute = cursor.number(2, 2);
    if (!minute || minute->value > 59) {
        return false;
    }
    if (cursor.take(':')) {
        auto second = cursor.number(2, 2);
        if (!second || second->value > 59) {
            return false;
        }
    }
    // Anything left after the time rejects the date.
    return cursor.atEnd();
}

std::optional<Date> parseDate(std::string_view text)
{
    TextCursor cursor(text);
    auto year = cursor.number(1, 4);
    // The first separator fixes the second: '2024/1-5' fails because take(separator) wants '/'
    // again.
    const char separator = cursor.peek();
    if (!year || (separator != '/' && separator != '-') || !cursor.take(separator)) {
        return std::nullopt;
    }
    auto month = cursor.number(1, 2);
    if (!month || !cursor.take(separator)) {
        return std::nullopt;
    }
    auto day = cursor.number(1, 2);
    if (!day) {
        return std::nullopt;
    }
    // Text after the day needs at least one blank and then a valid time; '2024/1/5x' and '2024/1/5
    // 10' both fail.
    if (!cursor.atEnd() && (cursor.skipBlanks() == 0 || !isTimeOfDay(cursor))) {
        return std::nullopt;
    }
    int fullYear = year->value;
    // Only one- or two-digit years are shifted: '49' gives 2049, '50' gives 1950, while '049'
    // stays year 49.
    if (year->digits <= 2) {
        fullYear += fullYear < 50 ? 2000 : 1900;
    }
    return Date::fromYmd(fullYear, month->value, day->value);
}

}  // namespace

bool IsTrueText(std::string_view text)
{
    constexpr std::string_view kTrue = "TRUE";
    // Length is checked first and nothing is trimmed, so ' TRUE' or 'TRUEx' is false.
    if (text.size() != kTrue.size()) {
        return false;
    }
    for (std::size_t i = 0; i < kTrue.size(); ++i) {
        char c = text[i];
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
        if (c != kTrue[i]) {
            return false;
        }
    }
    return true;
}

std::string BoolText(bool value)
{
    return value ? "TRUE" : "FALSE";
}

std::string DateText(int kind, Date date)
{
    return DateText(kind, DateTime{date, 0});
}

std::string DateText(int kind, const DateTime& dateTime)
{
    if (dateTime.date.isNull()) {
        return {};
    }
    const auto ymd = dateTime.date.ymd();
    char buffer[64];
    if (kind == 2) {
        // The year is brought into 0-99 even when negative: -5 % 100 is -5, and adding 100 gives
        // 95.
        std::snprintf(buffer, sizeof buffer, "%.2d/%.2d/%.2d", (ymd.year % 100 + 100) % 100,
                      ymd.month, ymd.day);
    } else if (kind == 4) {
        std::snprintf(buffer, sizeof buffer, "%.4d/%.2d/%.2d", ymd.year, ymd.month, ymd.day);
    } else {
        // Any kind other than 2 and 4, 0 included, adds hour and minute.
        std::snprintf(buffer, sizeof buffer, "%.4d/%.2d/%.2d %.2d:%.2d", ymd.year, ymd.month,
                      ymd.day, dateTime.hour(), dateTime.minute());
    }
    return buffer;
}

Amount TextToAmount(std::string_view text)
{
    return Amount::parse(text).value_or(Amount());
}

Date TextToDate(std::string_view text)
{
    // Trimmed first, full-width spaces included, so the cursor never sees surrounding blanks; a
    // failure gives the default Date.
    return parseDate(TrimAll(text)).value_or(Date());
}

std::string TrimAll(std::string_view text)
{
    std::size_t begin = 0;
    while (begin < text.size()) {
        std::size_t length = spaceAt(text, begin);
        if (length == 0) {
            break;
        }
        begin += length;
    }
    std::size_t end = text.size();
    while (end > begin) {
        // From the end, a trailing full-width space is recognised by its last three bytes; the end
        // - begin check keeps the comparison inside the kept part.
        if (text[end - 1] == ' ') {
            --end;
        } else if (end - begin >= kFullWidthSpace.size() &&
                   text.substr(end - kFullWidthSpace.size(), kFullWidthSpace.size()) ==
                       kFullWidthSpace) {
            end -= kFullWidthSpace.size();
        } else {
            break;
        }
    }
    return std::string(text.substr(begin, end - begin));
}

std::string RemoveSpaces(std::string_view text)
{
    std::string result;
    result.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t length = spaceAt(text, pos);
        if (length > 0) {
            pos += length;
        } else {
            result.push_back(text[pos++]);
        }
    }
    return result;
}

std::string Spaces(int count)
{
    // Counts above 510 give '' too, not a shortened run.
    if (count < 1 || count > 510) {
        return {};
    }
    return std::string(static_cast<std::size_t>(count), ' ');
}

std::string FitLeft(std::string_view text, int cp932Width)
{
    if (cp932Width < 1) {
        return {};
    }
    std::string bytes = cp932::fromUtf8Lenient(text);
    // resize pads with spaces or cuts at exactly cp932Width bytes, possibly between the halves of
    // a character, which RepairDoubleByte then turns into a space.
    bytes.resize(static_cast<std::size_t>(cp932Width), ' ');
    return cp932::toUtf8Lenient(RepairDoubleByte(bytes));
}

std::string FitRight(std::string_view text, int cp932Width)
{
    if (cp932Width < 1) {
        return {};
    }
    const auto width = static_cast<std::size_t>(cp932Width);
    std::string bytes = cp932::fromUtf8Lenient(text);
    // Short text: spaces in front make it exactly width bytes.
    if (bytes.size() <= width) {
        return cp932::toUtf8Lenient(std::string(width - bytes.size(), ' ') + bytes);
    }
    const std::size_t start = bytes.size() - width;
    std::size_t pos = 0;
    // Walks whole units from the start; pos ends past start only when start falls on a second
    // half, as with 'あ' at width 1: start 1, pos 2.
    while (pos < start) {
        pos += unitLength(bytes, pos);
    }
    std::string tail = bytes.substr(start);
    if (pos > start) {
        // The cut took the first half of a character; its orphaned second
        // half would pair up with whatever follows it.
        tail[0] = ' ';
    }
    return cp932::toUtf8Lenient(tail);
}

std::string RepairDoubleByte(std::string_view cp932Bytes)
{
    std::string result(cp932Bytes);
    std::size_t pos = 0;
    while (pos < result.size()) {
        // Each step starts on a character boundary, so a trail byte that looks like a lead byte is
        // never examined as one.
        if (!cp932::isLeadByte(static_cast<unsigned char>(result[pos]))) {
            ++pos;
        } else if (pos + 1 == result.size()) {
            result[pos] = ' ';
            ++pos;
        } else {
            // Either way pos skips both bytes; an invalid pair becomes two spaces, so the text
            // keeps its length.
            if (!cp932::isTrailByte(static_cast<unsigned char>(result[pos + 1]))) {
                result[pos] = ' ';
                result[pos + 1] = ' ';
            }
            pos += 2;
        }
    }
    return result;
}

bool IsLeadByteAt(std::string_view cp932Bytes, int position)
{
    if (position < 1 || static_cast<std::size_t>(position) > cp932Bytes.size()) {
        return false;
    }
    const auto target = static_cast<std::size_t>(position - 1);
    std::size_t pos = 0;
    // The walk jumps over target when it lies inside a double-byte unit, leaving pos one past it;
    // that second half then gives false.
    while (pos < target) {
        pos += unitLength(cp932Bytes, pos);
    }
    return pos == target && cp932::isLeadByte(static_cast<unsigned char>(cp932Bytes[pos]));
}

}  // namespace rendo
