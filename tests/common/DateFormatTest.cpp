/*
 * Checks the date formatters against the built-in era table. It covers formatDateTime's pattern
 * tokens, its era tokens at each era change and its weekdays before day zero, then
 * FormatDisplayDate and FormatDisplayDateSlash with the era display on and off in every era style,
 * and FormatPeriod. The DateFormatTest fixture saves ApplicationState().EraDisplay and EraTable(),
 * loads the built-in eras, and puts both back afterwards, so any test may set the switch or
 * replace the table. The parameterised suites derive from that fixture, take one DisplayCase each
 * and set EraDisplay before the call.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "common/ApplicationState.h"
#include "common/DateFormat.h"
#include "common/EraCalendar.h"
#include "support/Dates.h"
#include "support/ParamName.h"

namespace rendo {
namespace {

using rendo::test::ymd;

// The era switch and the era table are process-wide: every test restores them.
class DateFormatTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_savedEraDisplay = ApplicationState().EraDisplay;
        m_savedTable = EraTable();
        // Every test starts from the built-in table, whatever an earlier test or the program left
        // in it; the saved copy is taken first so TearDown restores that, not the built-in one.
        LoadBuiltinEras();
    }
    void TearDown() override
    {
        // The parameterised tests set EraDisplay per case and rely on this restore to keep it from
        // leaking into the next test.
        ApplicationState().EraDisplay = m_savedEraDisplay;
        EraTable() = m_savedTable;
    }

private:
    std::int32_t m_savedEraDisplay = 0;
    TGengoArray m_savedTable;
};

TEST_F(DateFormatTest, FormatDateTimeTokens)
{
    // Friday 1 April 2016, 09:05:07.
    const DateTime value{ymd(2016, 4, 1), 9 * 3600 + 5 * 60 + 7};
    // Tokens ignore case, and mm means minutes only right after an hour token: in "mm hh mm" the
    // first gives month 04 and the second minute 05, while in "dd hh dd mm" the last mm follows dd
    // and stays month 04. Text in either kind of quote is copied as is, an unclosed quote runs to
    // the end, and characters that form no token pass through.
    struct {
        const char* pattern;
        const char* expected;
    } cases[] = {
        {"yyyy/mm/dd", "2016/04/01"},
        {"yyyy年mm月dd日", "2016年04月01日"},
        {"yyyy年m月d日", "2016年4月1日"},
        {"yy/mm/dd", "16/04/01"},
        {"yyyymmdd", "20160401"},
        {"y", "16"},
        {"yyy", "2016"},
        {"YYYY/MM/DD", "2016/04/01"},
        {"yyyy/mm/dd hh:nn", "2016/04/01 09:05"},
        {"h:n:s", "9:5:7"},
        {"hh:nn:ss", "09:05:07"},
        {"hh:mm:ss", "09:05:07"},
        {"hh'時'mm'分'", "09時05分"},
        {"mm hh mm", "04 09 05"},
        {"dd hh dd mm", "01 09 01 04"},
        {"gg", "平成"},
        {"g", "平"},
        {"e", "28"},
        {"ee", "28"},
        {"ggee年mm月dd日", "平成28年04月01日"},
        {"mmm", "4月"},
        {"ddd", "金"},
        {"dddd", "金曜日"},
        {"ddddd", "2016/04/01"},
        {"dddddd", "2016年4月1日"},
        {"\"yyyy\"yyyy", "yyyy2016"},
        {"'mm/dd' mm/dd", "mm/dd 04/01"},
        {"yyyy'年", "2016年"},
        {"令和 xq", "令和 xq"},
        {"", ""},
    };
    // 2016 lies in Heisei, 2016 - 1989 + 1 = 28, so e and ee agree here; they differ only below
    // 10, where ee zero-pads.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(formatDateTime(c.pattern, value), c.expected);
    }
}

TEST_F(DateFormatTest, FormatDateTimeEraTokensAtEraChanges)
{
    // Each pair of rows is the last day of one era and the first of the next, where e gives 1 and
    // ee gives 01. Date() is day zero, 1899-12-30, which still formats as Meiji 32 (1899 - 1868 +
    // 1).
    struct {
        Date date;
        const char* expected;  // "gg g e ee"
    } cases[] = {
        {ymd(2019, 4, 30), "平成 平 31 31"},
        {ymd(2019, 5, 1), "令和 令 1 01"},
        {ymd(1989, 1, 7), "昭和 昭 64 64"},
        {ymd(1989, 1, 8), "平成 平 1 01"},
        {ymd(1926, 12, 24), "大正 大 15 15"},
        {ymd(1926, 12, 25), "昭和 昭 1 01"},
        {Date(), "明治 明 32 32"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(formatDateTime("gg g e ee", c.date), c.expected);
        // The era tokens must match officialEraDateParts piece for piece, so the token formatter
        // and the official calendar give the same era, year, month and day for every row.
        const auto parts = officialEraDateParts(c.date);
        EXPECT_EQ(parts.eraName + parts.eraYear + parts.month + parts.day,
                  formatDateTime("ggeemmdd", c.date));
    }
}

TEST_F(DateFormatTest, FormatDateTimeWeekdaysBeforeDayZero)
{
    // 1899-12-29 was a Friday, 1868-09-08 a Tuesday.
    EXPECT_EQ(formatDateTime("dddd", ymd(1899, 12, 29)), "金曜日");
    // A negative serial needs a floored weekday: 1868-09-08 is serial -11435, which is 3 mod 7
    // once floored, three days after day zero's Saturday; a truncating remainder of -3 would give
    // a Wednesday.
    EXPECT_EQ(formatDateTime("ddd", ymd(1868, 9, 8)), "火");
    EXPECT_EQ(formatDateTime("ddd", Date()), "土");
}

// One case for both display formatters: the era switch to set, the pattern, the era style, the
// date and the text expected.
struct DisplayCase {
    std::string name;
    int eraDisplay;
    std::string pattern;
    int eraStyle;
    Date date;
    std::string expected;
};

// Failures name the case instead of dumping its bytes.
void PrintTo(const DisplayCase& c, std::ostream* os)
{
    *os << c.name;
}

class FormatDisplayDateTest : public DateFormatTest,
                              public ::testing::WithParamInterface<DisplayCase> {};

TEST_P(FormatDisplayDateTest, Formats)
{
    const auto& c = GetParam();
    // Only the value 1 turns the era display on; OnlyOneMeansEra shows that 2 formats as 0 does.
    ApplicationState().EraDisplay = c.eraDisplay;
    EXPECT_EQ(FormatDisplayDate(c.pattern, c.eraStyle, c.date), c.expected);
}

const Date kApril2016 = ymd(2016, 4, 1);
const Date kApril2005 = ymd(2005, 4, 1);

// With the era display on, style 0 drops the era and trims leading spaces and style 2 writes the
// sign. Styles 1, 3 and any other style, such as 9, write the era name, and each of these puts a
// space before the year. One-digit year, month and day are space-padded, so Reiwa 1 shows the
// name, a space, a pad and 1. A pattern the function does not list gives empty text, and day zero,
// which has no era in the table, falls back to the Gregorian date.
INSTANTIATE_TEST_SUITE_P(
    EraDisplay, FormatDisplayDateTest,
    ::testing::Values(
        DisplayCase{"EraNameSpacePadded", 1, "yyyy年m月d日", 1, kApril2016, "平成 28年 4月 1日"},
        DisplayCase{"StyleZeroTrimmed", 1, "yyyy年mm月dd日", 0, kApril2016, "28年04月01日"},
        DisplayCase{"StyleTwoSign", 1, "yy年mm月dd日", 2, kApril2016, "H 28年04月01日"},
        DisplayCase{"StyleThreeName", 1, "yy年mm月dd日", 3, kApril2016, "平成 28年04月01日"},
        DisplayCase{"OtherStyleName", 1, "y年m月", 9, kApril2016, "平成 28年 4月"},
        DisplayCase{"YearMonthPadded", 1, "yyyy年mm月", 1, kApril2016, "平成 28年04月"},
        DisplayCase{"YearOnly", 1, "yy年", 2, kApril2016, "H 28年"},
        DisplayCase{"SingleY", 1, "y", 1, kApril2016, "平成 28年"},
        DisplayCase{"SpacedParts", 1, "yyyy年 m月 d日", 1, kApril2016, "平成 28年 4月 1日"},
        DisplayCase{"SpacedYearMonthTrimmed", 1, "y年 m月", 0, kApril2016, "28年 4月"},
        DisplayCase{"Reiwa", 1, "yyyy年m月d日", 1, ymd(2019, 5, 1), "令和  1年 5月 1日"},
        DisplayCase{"ReiwaSign", 1, "yyyy年mm月dd日", 2, ymd(2020, 3, 31), "R 02年03月31日"},
        DisplayCase{"DayZeroGregorianYear", 1, "yyyy年mm月dd日", 0, Date(), "1899年12月30日"},
        DisplayCase{"UnknownPatternEmpty", 1, "yyyy/mm/dd", 1, kApril2016, ""}),
    test::ParamName());

// With the era display off, yyyy prints all four digits. A one-digit two-digit year is
// space-padded by the unspaced year-month-day pattern (" 5年") but zero-padded by year-month and
// spaced patterns ("05年"). Other patterns go to the token formatter, so their output matches
// formatDateTime, era tokens included.
INSTANTIATE_TEST_SUITE_P(
    Gregorian, FormatDisplayDateTest,
    ::testing::Values(
        DisplayCase{"FourDigitPadded", 0, "yyyy年m月d日", 1, kApril2016, "2016年 4月 1日"},
        DisplayCase{"TwoDigitPaddedWithSpace", 0, "yy年m月d日", 1, kApril2005, " 5年 4月 1日"},
        DisplayCase{"SingleYLikeTwo", 0, "y年m月d日", 0, kApril2016, "16年 4月 1日"},
        DisplayCase{"YearMonth", 0, "yyyy年m月", 1, kApril2016, "2016年 4月"},
        DisplayCase{"TwoDigitYearMonthZero", 0, "yy年m月", 1, kApril2005, "05年 4月"},
        DisplayCase{"Spaced", 0, "yyyy年 m月 d日", 1, kApril2016, "2016年 4月 1日"},
        DisplayCase{"SpacedYearMonth", 0, "yyyy年 m月", 1, kApril2016, "2016年 4月"},
        DisplayCase{"SpacedTwoDigit", 0, "y年 m月 d日", 1, kApril2005, "05年 4月 1日"},
        DisplayCase{"SpacedTwoDigitYearMonth", 0, "yy年 m月", 1, kApril2016, "16年 4月"},
        DisplayCase{"OtherByPlatform", 0, "yyyy年mm月dd日", 1, kApril2016, "2016年04月01日"},
        DisplayCase{"EraTokensByPlatform", 0, "gge年m月d日", 1, kApril2016, "平成28年4月1日"},
        DisplayCase{"OnlyOneMeansEra", 2, "yyyy年m月d日", 1, kApril2016, "2016年 4月 1日"}),
    test::ParamName());

class FormatDisplayDateSlashTest : public DateFormatTest,
                                   public ::testing::WithParamInterface<DisplayCase> {};

TEST_P(FormatDisplayDateSlashTest, Formats)
{
    const auto& c = GetParam();
    ApplicationState().EraDisplay = c.eraDisplay;
    EXPECT_EQ(FormatDisplayDateSlash(c.pattern, c.eraStyle, c.date), c.expected);
}

// Style 3 writes the sign with no space, and its m and d are unpadded. Unlisted styles such as 7
// write the era name and space-pad m and d. The yy2 token joins the sign without a space, and a
// pattern that is not a slash one gives empty text.
INSTANTIATE_TEST_SUITE_P(
    EraDisplay, FormatDisplayDateSlashTest,
    ::testing::Values(DisplayCase{"StyleZeroTrimmed", 1, "yyyy/mm/dd", 0, kApril2016, "28/04/01"},
                      DisplayCase{"StyleOneName", 1, "yyyy/mm/dd", 1, kApril2016, "平成 28/04/01"},
                      DisplayCase{"StyleTwoSign", 1, "yy/mm/dd", 2, kApril2016, "H 28/04/01"},
                      DisplayCase{"StyleThreeNoSpaces", 1, "yyyy/m/d", 3, kApril2016, "H28/4/1"},
                      DisplayCase{"OtherStyleName", 1, "yyyy/m/d", 7, kApril2016, "平成 28/ 4/ 1"},
                      DisplayCase{"YearMonth", 1, "yy/mm", 1, kApril2016, "平成 28/04"},
                      DisplayCase{"Year", 1, "yyyy", 2, kApril2016, "H 28"},
                      DisplayCase{"YearMonthPadded", 1, "y/m", 1, kApril2016, "平成 28/ 4"},
                      DisplayCase{"SingleYTrimmed", 1, "y", 0, kApril2016, "28"},
                      DisplayCase{"Yy2NoSpace", 1, "yy2/mm/dd", 2, kApril2016, "H28/04/01"},
                      DisplayCase{"Reiwa", 1, "yyyy/mm/dd", 2, ymd(2019, 5, 1), "R 01/05/01"},
                      DisplayCase{"UnknownPatternEmpty", 1, "yyyy年", 1, kApril2016, ""}),
    test::ParamName());

// Without eras, y and yy both give two digits; 2005 is space-padded to " 5" by y/m/d and y/m but
// zero-padded by yy2. yyyy/mm/dd with style 3 goes to the token formatter.
INSTANTIATE_TEST_SUITE_P(
    Gregorian, FormatDisplayDateSlashTest,
    ::testing::Values(DisplayCase{"FourDigitPadded", 0, "yyyy/m/d", 1, kApril2016, "2016/ 4/ 1"},
                      DisplayCase{"TwoDigit", 0, "yy/m/d", 1, kApril2016, "16/ 4/ 1"},
                      DisplayCase{"TwoDigitSpacePadded", 0, "y/m/d", 1, kApril2005, " 5/ 4/ 1"},
                      DisplayCase{"YearMonth", 0, "yyyy/m", 1, kApril2016, "2016/ 4"},
                      DisplayCase{"TwoDigitYearMonth", 0, "y/m", 1, kApril2005, " 5/ 4"},
                      DisplayCase{"Yy2", 0, "yy2/mm/dd", 1, kApril2005, "05/04/01"},
                      DisplayCase{"OtherByPlatform", 0, "yyyy/mm/dd", 3, kApril2016, "2016/04/01"}),
    test::ParamName());

TEST_F(DateFormatTest, SlashStyleThreeDropsFullWidthSpacesToo)
{
    ApplicationState().EraDisplay = 1;
    // A one-row table whose sign ends in an ideographic space (U+3000): style 3 strips it along
    // with ASCII spaces, while style 2 keeps it and adds its own space.
    EraTable() = {{"平成", "Ｈ\u3000", ymd(1989, 1, 8), 1989}};
    EXPECT_EQ(FormatDisplayDateSlash("yyyy/mm/dd", 3, kApril2016), "Ｈ28/04/01");
    EXPECT_EQ(FormatDisplayDateSlash("yyyy/mm/dd", 2, kApril2016), "Ｈ\u3000 28/04/01");
}

TEST_F(DateFormatTest, StyleZeroTrimsEveryLeadingSpace)
{
    ApplicationState().EraDisplay = 1;
    // Reiwa 1 would read " 1年" once padded; style 0 trims that leading space but keeps the pad
    // inside " 5月".
    EXPECT_EQ(FormatDisplayDate("yyyy年m月d日", 0, ymd(2019, 5, 1)), "1年 5月 1日");
}

TEST_F(DateFormatTest, PeriodInBothDisplays)
{
    struct {
        int eraDisplay;
        Date start, end;
        const char* expected;
    } cases[] = {
        {0, kApril2016, ymd(2017, 3, 31), "2016/04/01 ～ 2017/03/31"},
        {1, kApril2016, ymd(2017, 3, 31), "H 28/04/01 ～ H 29/03/31"},
        {1, ymd(2019, 4, 1), ymd(2020, 3, 31), "H 31/04/01 ～ R 02/03/31"},
        {0, ymd(2019, 4, 1), ymd(2020, 3, 31), "2019/04/01 ～ 2020/03/31"},
    };
    // With the era display on, each end takes its own era, sign and two-digit year, so a period
    // across May 2019 reads H 31 then R 02 (2020 - 2019 + 1). The ends are joined by " ～ " in both
    // modes.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        ApplicationState().EraDisplay = c.eraDisplay;
        EXPECT_EQ(FormatPeriod(c.start, c.end), c.expected);
    }
}

}  // namespace
}  // namespace rendo
