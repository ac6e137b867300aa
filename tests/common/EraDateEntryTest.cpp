/*
 * Checks the era date entry helpers. convertEraDateEntry turns the texts of a date entry, and of
 * an optional time entry, into a DateTime or into a failure that names a message and the field to
 * focus. dateEntryStyleFormat, formatDateEntryText and changeDateEntryStyle cover the layout of
 * each style. EraTableFixture loads the built-in table around each test, and an input's era is a
 * row index into that table, newest first. dateEntry and timedEntry build inputs, with applies a
 * flag lambda to a copy, accepted and refused build the two kinds of case, and every conversion
 * takes 2024-06-15 as today.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "common/EraCalendar.h"
#include "common/EraDateEntry.h"
#include "support/Dates.h"
#include "support/ParamName.h"

namespace rendo {
namespace {

using namespace eraentry;
using Field = EraDateEntryField;

using rendo::test::ymd;

// Indexes into the built-in era table.
constexpr std::size_t kReiwa = 0;
// The built-in rows run Reiwa, Heisei, Showa, Taisho, Meiji, so Taisho, unused here, sits at 3.
constexpr std::size_t kHeisei = 1;
constexpr std::size_t kShowa = 2;
constexpr std::size_t kMeiji = 4;

class EraTableFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_saved = EraTable();
        LoadBuiltinEras();
    }
    void TearDown() override { EraTable() = m_saved; }

private:
    TGengoArray m_saved;
};

// An empty era means the year is Gregorian; the time fields keep their defaults.
EraDateEntryInput dateEntry(std::optional<std::size_t> era, std::string year, std::string month,
                            std::string day)
{
    EraDateEntryInput input;
    input.era = era;
    input.year = std::move(year);
    input.month = std::move(month);
    input.day = std::move(day);
    return input;
}

// Fixes the date to 1 June 2024 in Gregorian years so only the time parts vary.
EraDateEntryInput timedEntry(EraTimeMode mode, std::string hour, std::string minute,
                             std::string second)
{
    auto input = dateEntry(std::nullopt, "2024", "6", "1");
    input.timeMode = mode;
    input.hour = std::move(hour);
    input.minute = std::move(minute);
    input.second = std::move(second);
    return input;
}

// Takes the input by value, so one base entry can be reused with different flags and with() calls
// can be nested.
template <typename Change>
EraDateEntryInput with(EraDateEntryInput input, Change change)
{
    change(input);
    return input;
}

struct EntryCase {
    std::string name;
    EraDateEntryInput input;
    // Either the accepted value or the failure.
    std::optional<DateTime> value;
    std::optional<EraDateEntryFailure> failure;
};

// Failures name the case instead of dumping its bytes.
void PrintTo(const EntryCase& c, std::ostream* os)
{
    *os << c.name;
}

EntryCase accepted(std::string name, EraDateEntryInput input, DateTime value)
{
    return {std::move(name), std::move(input), value, std::nullopt};
}

EntryCase refused(std::string name, EraDateEntryInput input, std::string_view message, Field field)
{
    return {std::move(name), std::move(input), std::nullopt, EraDateEntryFailure{message, field}};
}

class ConvertEraDateEntryTest : public EraTableFixture,
                                public ::testing::WithParamInterface<EntryCase> {};

TEST_P(ConvertEraDateEntryTest, Converts)
{
    const auto& c = GetParam();
    // Today's date fixes the century for two-digit years.
    const auto result = convertEraDateEntry(c.input, ymd(2024, 6, 15));
    if (c.failure) {
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.failure->message, c.failure->message);
        EXPECT_EQ(result.failure->field, c.failure->field);
    } else {
        // The streamed message is built only when the assertion fails, and failure is set exactly
        // then.
        ASSERT_TRUE(result.ok()) << result.failure->message;
        EXPECT_EQ(result.value, *c.value);
    }
}

// Flags applied through with(): era-year display, a required entry and two-digit year entry.
const auto eraYears = [](EraDateEntryInput& in) { in.showsEraYears = true; };
const auto required = [](EraDateEntryInput& in) { in.required = true; };
const auto twoDigits = [](EraDateEntryInput& in) { in.twoDigitYear = true; };

// An era year maps to start year plus entry minus one: Meiji 6 is 1868 + 6 - 1 = 1873, the first
// year accepted, so Meiji 5 and Gregorian 1872 fail on the year. With era years shown, Heisei 99
// (2087) is the last: Heisei 100 and Reiwa 70, both 2088, fail, yet Heisei 100 passes without it.
// A bad day is reported before the year limit, and Showa 64 is not checked against Showa's end.
// Two-digit years take today's century (5 → 2005, 99 → 2099, past 2087) unless an era is chosen.
INSTANTIATE_TEST_SUITE_P(
    Dates, ConvertEraDateEntryTest,
    ::testing::Values(
        refused("Meiji5Before1873", dateEntry(kMeiji, "5", "12", "31"), kBeforeMeiji6, Field::Year),
        accepted("Meiji6FirstDay", dateEntry(kMeiji, "6", "1", "1"), {ymd(1873, 1, 1)}),
        refused("Gregorian1872", dateEntry(std::nullopt, "1872", "12", "31"), kBeforeMeiji6,
                Field::Year),
        refused("Heisei100InEraDisplay", with(dateEntry(kHeisei, "100", "1", "1"), eraYears),
                kBeyondHeisei99, Field::Year),
        accepted("Heisei99InEraDisplay", with(dateEntry(kHeisei, "99", "12", "31"), eraYears),
                 {ymd(2087, 12, 31)}),
        accepted("Heisei100WithoutEraDisplay", dateEntry(kHeisei, "100", "1", "1"),
                 {ymd(2088, 1, 1)}),
        refused("Reiwa70InEraDisplay", with(dateEntry(kReiwa, "70", "1", "1"), eraYears),
                kBeyondHeisei99, Field::Year),
        accepted("ReiwaFirstDay", dateEntry(kReiwa, "1", "5", "1"), {ymd(2019, 5, 1)}),
        accepted("ShowaYearsPastItsEndAreNotChecked", dateEntry(kShowa, "64", "1", "8"),
                 {ymd(1989, 1, 8)}),
        refused("NoLeapDay2023", dateEntry(std::nullopt, "2023", "2", "29"), kBadDate, Field::Day),
        accepted("LeapDay2024", dateEntry(std::nullopt, "2024", "02", "29"), {ymd(2024, 2, 29)}),
        refused("Month13", dateEntry(std::nullopt, "2024", "13", "1"), kBadDate, Field::Month),
        refused("DayZero", dateEntry(kHeisei, "28", "4", "0"), kBadDate, Field::Day),
        refused("MissingDateBeforeYearLimit", dateEntry(kMeiji, "5", "2", "30"), kBadDate,
                Field::Day),
        refused("NotANumber", dateEntry(std::nullopt, "20x4", "1", "1"), kBadDate, Field::Year),
        refused("HugeYear", dateEntry(std::nullopt, "99999999999", "1", "1"), kBadDate,
                Field::Year),
        refused("EraOutsideTheTable", dateEntry(std::size_t{9}, "1", "1", "1"), kBadDate,
                Field::Era),
        accepted("SpacesAroundDigits", dateEntry(std::nullopt, " 2016", "4 ", " 1 "),
                 {ymd(2016, 4, 1)}),
        accepted("TwoDigitYearTakesTodaysCentury",
                 with(dateEntry(std::nullopt, "5", "4", "1"), twoDigits), {ymd(2005, 4, 1)}),
        refused("TwoDigitYearStillLimitedInEraDisplay",
                with(with(dateEntry(std::nullopt, "99", "4", "1"), twoDigits), eraYears),
                kBeyondHeisei99, Field::Year),
        accepted("TwoDigitEntryIgnoredWithEra", with(dateEntry(kHeisei, "28", "4", "1"), twoDigits),
                 {ymd(2016, 4, 1)})),
    test::ParamName());

// A required entry whose date fields are all blank fails on the year with kAllEmpty, while an
// optional one gives an empty DateTime, a lone space counting as blank. A partly filled entry
// fails with kSomeEmpty on its first empty field, year before day and date before time, and the
// seconds field counts only while withSeconds is set.
INSTANTIATE_TEST_SUITE_P(
    EmptyFields, ConvertEraDateEntryTest,
    ::testing::Values(
        refused("AllEmptyRequired", with(dateEntry(kHeisei, "", "", ""), required), kAllEmpty,
                Field::Year),
        accepted("AllEmptyOptionalIsNoDate", dateEntry(kHeisei, "", " ", ""), DateTime{}),
        refused("MonthEmpty", with(dateEntry(kHeisei, "28", "", "1"), required), kSomeEmpty,
                Field::Month),
        refused("FirstEmptyIsFocused", dateEntry(std::nullopt, "", "4", ""), kSomeEmpty,
                Field::Year),
        refused("AllEmptyWithTimeRequired",
                with(timedEntry(EraTimeMode::TwentyFourHour, "", "", ""),
                     [](EraDateEntryInput& in) {
                         // Clears the date that timedEntry filled, so the whole entry is blank.
                         in.year = in.month = in.day = "";
                         in.required = true;
                     }),
                kAllEmpty, Field::Year),
        refused("DateWithoutTime", timedEntry(EraTimeMode::TwentyFourHour, "", "", ""), kSomeEmpty,
                Field::Hour),
        refused("SecondEmpty", timedEntry(EraTimeMode::TwentyFourHour, "1", "2", ""), kSomeEmpty,
                Field::Second),
        accepted("SecondNotAsked",
                 with(timedEntry(EraTimeMode::TwentyFourHour, "1", "2", ""),
                      [](EraDateEntryInput& in) { in.withSeconds = false; }),
                 {ymd(2024, 6, 1), 3600 + 120})),
    test::ParamName());

// In 24-hour mode hours run 0 to 23 and 12 is noon; in morning/afternoon mode 12 is refused and
// afternoon adds 12, so 11 becomes 23 * 3600 = 82800 seconds. Minutes and seconds run 0 to 59, a
// part out of range fails on its field with the mode's limit message, and text that is not a
// number gives kBadTime.
INSTANTIATE_TEST_SUITE_P(
    Times, ConvertEraDateEntryTest,
    ::testing::Values(
        accepted("LastSecondOfDay", timedEntry(EraTimeMode::TwentyFourHour, "23", "59", "59"),
                 {ymd(2024, 6, 1), 86399}),
        refused("Hour24", timedEntry(EraTimeMode::TwentyFourHour, "24", "0", "0"), kTimeLimit24,
                Field::Hour),
        accepted("Hour12In24HourEntry", timedEntry(EraTimeMode::TwentyFourHour, "12", "0", "0"),
                 {ymd(2024, 6, 1), 12 * 3600}),
        refused("Hour12InMorningAfternoon",
                timedEntry(EraTimeMode::MorningAfternoon, "12", "0", "0"), kTimeLimit12,
                Field::Hour),
        accepted("ElevenInTheMorning", timedEntry(EraTimeMode::MorningAfternoon, "11", "30", "0"),
                 {ymd(2024, 6, 1), 11 * 3600 + 1800}),
        accepted("ElevenInTheAfternoon",
                 with(timedEntry(EraTimeMode::MorningAfternoon, "11", "0", "0"),
                      [](EraDateEntryInput& in) { in.afternoon = true; }),
                 {ymd(2024, 6, 1), 23 * 3600}),
        refused("Minute60", timedEntry(EraTimeMode::TwentyFourHour, "10", "60", "0"), kTimeLimit24,
                Field::Minute),
        refused("Minute60MorningAfternoon",
                timedEntry(EraTimeMode::MorningAfternoon, "10", "60", "0"), kTimeLimit12,
                Field::Minute),
        refused("Second60", timedEntry(EraTimeMode::TwentyFourHour, "10", "0", "60"), kTimeLimit24,
                Field::Second),
        refused("HourNotANumber", timedEntry(EraTimeMode::TwentyFourHour, "1a", "0", "0"), kBadTime,
                Field::Hour),
        refused("TimeCheckedBeforeDate",
                with(timedEntry(EraTimeMode::TwentyFourHour, "25", "0", "0"),
                     [](EraDateEntryInput& in) {
                         // An impossible date, 29 February 2023, under a bad hour: the time check
                         // runs first, so the hour is what gets reported.
                         in.year = "2023";
                         in.month = "2";
                         in.day = "29";
                     }),
                kTimeLimit24, Field::Hour)),
    test::ParamName());

// Styles 0 to 2 start with a year of four digits, or two when twoDigitYear is set; styles 3 to 5
// have no year, style 3 being the same either way. An unknown style such as -1 falls back to style
// 0's layout.
TEST(DateEntryStyleTest, FormatsAndMasksPerStyle)
{
    struct {
        int style;
        bool twoDigitYear;
        const char* format;
        const char* mask;
    } cases[] = {
        {0, false, "%4.4d/%2.2d/%2.2d", "0000/99/99;1; "},
        {0, true, "%2.2d/%2.2d/%2.2d", "00/99/99;1; "},
        {1, false, "%4.4d/%2.2d", "0000/99;1; "},
        {1, true, "%2.2d/%2.2d", "00/99;1; "},
        {2, false, "%4.4d", "0000;1; "},
        {2, true, "%2.2d", "00;1; "},
        {3, false, "%2.2d/%2.2d", "99/99;1; "},
        {3, true, "%2.2d/%2.2d", "99/99;1; "},
        {4, false, "%2.2d", "99;1; "},
        {5, true, "%2.2d", "99;1; "},
        {-1, false, "%4.4d/%2.2d/%2.2d", "0000/99/99;1; "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.style << (c.twoDigitYear ? " two-digit" : ""));
        const auto format = dateEntryStyleFormat(c.style, c.twoDigitYear);
        EXPECT_EQ(format.textFormat, c.format);
        EXPECT_EQ(format.entryMask, c.mask);
    }
}

// With era years on, the year is the zero-padded era number, so Reiwa 1 gives 01 and 1989-01-07
// gives Showa's 64; a null Date gives empty text.
TEST_F(EraTableFixture, DateEntryTextPerStyle)
{
    struct {
        int style;
        bool eraYears;
        bool twoDigitYear;
        Date date;
        const char* expected;
    } cases[] = {
        {0, false, false, ymd(2016, 4, 1), "2016/04/01"},
        {0, false, true, ymd(2005, 4, 1), "05/04/01"},
        {0, true, false, ymd(2016, 4, 1), "28/04/01"},
        {0, true, false, ymd(2019, 5, 1), "01/05/01"},
        {1, true, false, ymd(2016, 4, 1), "28/04"},
        {1, false, false, ymd(2016, 4, 1), "2016/04"},
        {2, false, false, ymd(2016, 4, 1), "2016"},
        {2, true, false, ymd(1989, 1, 7), "64"},
        {3, true, false, ymd(2016, 4, 1), "04/01"},
        {4, false, false, ymd(2016, 4, 1), "04"},
        {5, false, false, ymd(2016, 4, 1), "01"},
        {0, true, false, Date(), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(formatDateEntryText(c.style, c.eraYears, c.twoDigitYear, c.date), c.expected);
    }
}

// With era years, a design-time request for the year-month style 1 keeps the current style and
// returns kOnlyDayOrMonthStyles, while a run-time request for 5 is ignored without a message; 0
// and 3 are taken. Without era years, 2 is taken, and requests outside 0 to 5, such as 6 or -1,
// keep the current style silently.
TEST(DateEntryStyleTest, EraYearEntryTakesOnlyDayAndMonthDayStyles)
{
    struct {
        int current;
        int requested;
        bool eraYears;
        bool designTime;
        int style;
        std::string_view message;
    } cases[] = {
        {0, 3, true, true, 3, {}},
        {3, 0, true, false, 0, {}},
        {0, 1, true, true, 0, kOnlyDayOrMonthStyles},
        {3, 5, true, false, 3, {}},
        {0, 2, false, true, 2, {}},
        {0, 6, false, true, 0, {}},
        {3, -1, true, true, 3, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.current << "->" << c.requested);
        const auto change = changeDateEntryStyle(c.current, c.requested, c.eraYears, c.designTime);
        EXPECT_EQ(change.style, c.style);
        EXPECT_EQ(change.designTimeMessage, c.message);
    }
}

}  // namespace
}  // namespace rendo
