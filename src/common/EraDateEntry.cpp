/*
 * Turns the text fields of a date entry, with an optional era and time of day, into a DateTime or
 * into a failure naming a message and the field to focus, and formats and restyles single-field
 * date entries. convertEraDateEntry checks blank fields across all fields first, then the time
 * fields, then the date fields in a fixed order, so the first failing check decides the message.
 * The style functions share the kStyles table, indexed by style number, and fall back to row 0 for
 * numbers outside it.
 */
#include "common/EraDateEntry.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "common/EraCalendar.h"

namespace rendo {
namespace {

using namespace eraentry;

struct Field {
    EraDateEntryField id;
    std::string_view text;
};

// Strips only the space character, not tabs, so a field of spaces trims to empty and counts as
// blank.
std::string_view trimSpaces(std::string_view text)
{
    while (!text.empty() && text.front() == ' ') {
        text.remove_prefix(1);
    }
    while (!text.empty() && text.back() == ' ') {
        text.remove_suffix(1);
    }
    return text;
}

// nullopt for text that is not a plain decimal number; more than nine digits
// count as not a number rather than overflow.
std::optional<int> fieldNumber(std::string_view text)
{
    // Spaces around the digits are allowed, but a space between digits makes the text not a
    // number.
    text = trimSpaces(text);
    if (text.empty() || text.size() > 9) {
        return std::nullopt;
    }
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + (c - '0');
    }
    return value;
}

EraDateEntryResult failure(std::string_view message, EraDateEntryField field)
{
    EraDateEntryResult result;
    result.failure = EraDateEntryFailure{message, field};
    return result;
}

// One row per display style, holding the printf format and the entry mask for four-digit and for
// two-digit years.
struct StyleRow {
    const char* fourDigitFormat;
    const char* twoDigitFormat;
    const char* fourDigitMask;
    const char* twoDigitMask;
};

// Indexed by style number 0-5; styles 3-5 show no year, so their two columns are the same.
constexpr std::array<StyleRow, 6> kStyles{{
    {"%4.4d/%2.2d/%2.2d", "%2.2d/%2.2d/%2.2d", "0000/99/99;1; ", "00/99/99;1; "},
    {"%4.4d/%2.2d", "%2.2d/%2.2d", "0000/99;1; ", "00/99;1; "},
    {"%4.4d", "%2.2d", "0000;1; ", "00;1; "},
    {"%2.2d/%2.2d", "%2.2d/%2.2d", "99/99;1; ", "99/99;1; "},
    {"%2.2d", "%2.2d", "99;1; ", "99;1; "},
    {"%2.2d", "%2.2d", "99;1; ", "99;1; "},
}};

bool isStyle(int style)
{
    return style >= 0 && style < static_cast<int>(kStyles.size());
}

}  // namespace

EraDateEntryResult convertEraDateEntry(const EraDateEntryInput& input, Date today)
{
    // Time fields follow the three date fields in Hour, Minute, Second order, which the time loop
    // relies on when it reads fields[3 + i].
    std::vector<Field> fields{{EraDateEntryField::Year, input.year},
                              {EraDateEntryField::Month, input.month},
                              {EraDateEntryField::Day, input.day}};
    const bool hasTime = input.timeMode != EraTimeMode::None;
    if (hasTime) {
        fields.push_back({EraDateEntryField::Hour, input.hour});
        fields.push_back({EraDateEntryField::Minute, input.minute});
        if (input.withSeconds) {
            fields.push_back({EraDateEntryField::Second, input.second});
        }
    }

    // Finds both the first blank field, which a partly filled entry reports, and whether every
    // field is blank, which decides between an empty value and kAllEmpty.
    const Field* firstEmpty = nullptr;
    bool allEmpty = true;
    for (const auto& field : fields) {
        if (trimSpaces(field.text).empty()) {
            if (firstEmpty == nullptr) {
                firstEmpty = &field;
            }
        } else {
            allEmpty = false;
        }
    }
    if (allEmpty) {
        if (input.required) {
            return failure(kAllEmpty, fields.front().id);
        }
        // A blank entry that is not required succeeds with a default DateTime and no failure.
        return {};
    }
    if (firstEmpty != nullptr) {
        return failure(kSomeEmpty, firstEmpty->id);
    }

    int secondsOfDay = 0;
    if (hasTime) {
        const bool twelveHour = input.timeMode == EraTimeMode::MorningAfternoon;
        const auto limitMessage = twelveHour ? kTimeLimit12 : kTimeLimit24;
        // The limits are exclusive: 24 allows hours 0-23, 12 allows 0-11.
        const std::array<std::pair<EraDateEntryField, int>, 3> limits{{
            {EraDateEntryField::Hour, twelveHour ? 12 : 24},
            {EraDateEntryField::Minute, 60},
            {EraDateEntryField::Second, 60},
        }};
        std::array<int, 3> parts{0, 0, 0};
        for (std::size_t i = 0; i < limits.size(); ++i) {
            const auto [id, limit] = limits[i];
            // Without seconds the Second field was never pushed, so stopping here keeps fields[5]
            // from being read, and parts[2] stays 0.
            if (id == EraDateEntryField::Second && !input.withSeconds) {
                break;
            }
            const auto value = fieldNumber(fields[3 + i].text);
            if (!value) {
                return failure(kBadTime, id);
            }
            if (*value >= limit) {
                return failure(limitMessage, id);
            }
            parts[i] = *value;
        }
        // Afternoon shifts the 0-11 hour by 12, so 0 becomes 12 and 11 becomes 23.
        if (twelveHour && input.afternoon) {
            parts[0] += 12;
        }
        // For example, 13:05:30 gives 13*3600 + 5*60 + 30 = 47130.
        secondsOfDay = parts[0] * 3600 + parts[1] * 60 + parts[2];
    }

    // The date parts are parsed only after every time field has passed, so a bad time is reported
    // even when the date is bad too.
    const auto enteredYear = fieldNumber(input.year);
    if (!enteredYear) {
        return failure(kBadDate, EraDateEntryField::Year);
    }
    std::int64_t year = *enteredYear;
    if (input.era) {
        const auto& table = EraTable();
        if (*input.era >= table.size()) {
            return failure(kBadDate, EraDateEntryField::Era);
        }
        // An era year counts from 1 in the era's start year: with a startYear of 1989, year 3
        // becomes 1991.
        year += table[*input.era].startYear - 1;
    } else if (input.twoDigitYear) {
        // Adds today's century: a today.year() of 2137 makes 7 into 2107.
        year += today.year() / 100 * 100;
    }
    const auto month = fieldNumber(input.month);
    if (!month) {
        return failure(kBadDate, EraDateEntryField::Month);
    }
    const auto day = fieldNumber(input.day);
    if (!day) {
        return failure(kBadDate, EraDateEntryField::Day);
    }
    // Month and day are parsed before this range check, so non-numeric month or day text is
    // reported before an out-of-range year.
    if (year < 1 || year > 9999) {
        return failure(kBadDate, EraDateEntryField::Year);
    }
    const int gregorianYear = static_cast<int>(year);
    if (*month < 1 || *month > 12) {
        return failure(kBadDate, EraDateEntryField::Month);
    }
    // A day outside the month is left to fromYmd, and its refusal is reported against Day.
    const auto date = Date::fromYmd(gregorianYear, *month, *day);
    if (!date) {
        return failure(kBadDate, EraDateEntryField::Day);
    }
    // This follows the date check, so an impossible date in an early year still reports kBadDate.
    if (gregorianYear <= 1872) {
        return failure(kBeforeMeiji6, EraDateEntryField::Year);
    }
    // Applies only to entries that show era years; a Gregorian entry keeps years up to 9999.
    if (input.showsEraYears && gregorianYear >= 2088) {
        return failure(kBeyondHeisei99, EraDateEntryField::Year);
    }
    // Fields within their limits always make a time of day; the check stays
    // for the message the entry owes when they do not.
    if (secondsOfDay < 0 || secondsOfDay >= 24 * 3600) {
        return failure(kBadDateTime, hasTime ? EraDateEntryField::Hour : EraDateEntryField::Day);
    }
    EraDateEntryResult result;
    result.value = DateTime{*date, secondsOfDay};
    return result;
}

DateEntryStyleFormat dateEntryStyleFormat(int style, bool twoDigitYear)
{
    const auto& row = kStyles[isStyle(style) ? static_cast<std::size_t>(style) : 0];
    return twoDigitYear ? DateEntryStyleFormat{row.twoDigitFormat, row.twoDigitMask}
                        : DateEntryStyleFormat{row.fourDigitFormat, row.fourDigitMask};
}

std::string formatDateEntryText(int style, bool showsEraYears, bool twoDigitYear, Date date)
{
    if (date.isNull()) {
        return {};
    }
    const auto ymd = date.ymd();
    int year = ymd.year;
    // Era years use the two-digit row, so an era year under 10 shows with a leading zero.
    if (showsEraYears) {
        year = DateToWareki(date).year;
    } else if (twoDigitYear) {
        // For example, 2005 becomes 5, which %2.2d shows as 05.
        year %= 100;
    }
    const char* format =
        dateEntryStyleFormat(style, showsEraYears || twoDigitYear).textFormat.data();
    char buffer[64];
    // printf ignores the arguments a style does not show.
    if (!isStyle(style) || style <= 2) {
        std::snprintf(buffer, sizeof buffer, format, year, ymd.month, ymd.day);
    } else if (style <= 4) {
        std::snprintf(buffer, sizeof buffer, format, ymd.month, ymd.day);
    } else {
        std::snprintf(buffer, sizeof buffer, format, ymd.day);
    }
    return buffer;
}

DateEntryStyleChange changeDateEntryStyle(int current, int requested, bool showsEraYears,
                                          bool designTime)
{
    // An entry showing era years accepts only styles 0 and 3; any other entry accepts every style
    // 0-5.
    const bool accepted =
        isStyle(requested) && (!showsEraYears || requested == 0 || requested == 3);
    if (accepted) {
        return {requested, {}};
    }
    // A style number outside 0-5 is refused without a message even at design time; only an
    // in-range style refused by an era entry gets kOnlyDayOrMonthStyles.
    const bool eraRefusal = showsEraYears && isStyle(requested);
    return {current, eraRefusal && designTime ? kOnlyDayOrMonthStyles : std::string_view{}};
}

}  // namespace rendo
