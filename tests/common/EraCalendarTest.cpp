/*
 * Checks the era calendar. It covers LoadBuiltinEras' table and DateToWareki, which converts by
 * whatever EraTable() holds, then officialEraOf and officialEraDateParts, which follow fixed era
 * start days and ignore the table. EraTableTest saves the process-wide table, loads the built-in
 * one for each test and restores the saved one afterwards, so tests may clear or replace it. The
 * parameterised fixtures inherit that and take one named case each.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "common/EraCalendar.h"
#include "support/Dates.h"
#include "support/ParamName.h"

namespace rendo {
namespace {

using rendo::test::ymd;

// The era table is process-wide: every test leaves it as it found it.
class EraTableTest : public ::testing::Test {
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

// The five built-in rows run newest first, each with its name, one-letter sign and start day, and
// startYear equal to that day's year.
TEST_F(EraTableTest, BuiltinTableRunsNewestFirstFromReiwa)
{
    const auto& table = EraTable();
    ASSERT_EQ(table.size(), 5u);
    const char* names[] = {"令和", "平成", "昭和", "大正", "明治"};
    const char* signs[] = {"R", "H", "S", "T", "M"};
    const Date starts[] = {ymd(2019, 5, 1), ymd(1989, 1, 8), ymd(1926, 12, 25), ymd(1912, 7, 30),
                           ymd(1868, 9, 8)};
    for (std::size_t i = 0; i < table.size(); ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(table[i].eraName, names[i]);
        EXPECT_EQ(table[i].eraSign, signs[i]);
        EXPECT_EQ(table[i].startDate, starts[i]);
        EXPECT_EQ(table[i].startYear, starts[i].year());
    }
}

// Loading replaces the rows rather than adding to them, so a table grown by one row is back to
// five, with Reiwa first.
TEST_F(EraTableTest, LoadingReplacesWhatTheTableHeld)
{
    EraTable().push_back({"元号", "X", ymd(2100, 1, 1), 2100});
    LoadBuiltinEras();
    EXPECT_EQ(EraTable().size(), 5u);
    EXPECT_EQ(EraTable().front().eraName, "令和");
}

struct WarekiCase {
    std::string name;
    Date date;
    std::string eraName;
    std::string eraSign;
    int year, month, day;
};

// Failures name the case instead of dumping its bytes.
void PrintTo(const WarekiCase& c, std::ostream* os)
{
    *os << c.name;
}

class DateToWarekiTest : public EraTableTest, public ::testing::WithParamInterface<WarekiCase> {};

TEST_P(DateToWarekiTest, ConvertsByTheEraTable)
{
    const auto& c = GetParam();
    const auto result = DateToWareki(c.date);
    EXPECT_EQ(result.eraName, c.eraName);
    EXPECT_EQ(result.eraSign, c.eraSign);
    EXPECT_EQ(result.year, c.year);
    EXPECT_EQ(result.month, c.month);
    EXPECT_EQ(result.day, c.day);
}

// The era year is the date's year minus the era's start year plus one, e.g. 2016 - 1989 + 1 = 28.
// A date before Meiji's start still gets Meiji: 1868-01-01 is year 1 and 1850 is 1850 - 1868 + 1 =
// -17. Only the null Date() gets no era and keeps its Gregorian year, while 1899-12-29, one day
// earlier, is an ordinary Meiji 32.
INSTANTIATE_TEST_SUITE_P(
    Boundaries, DateToWarekiTest,
    ::testing::Values(
        WarekiCase{"Taisho15", ymd(1926, 12, 24), "大正", "T", 15, 12, 24},
        WarekiCase{"Showa1", ymd(1926, 12, 25), "昭和", "S", 1, 12, 25},
        WarekiCase{"Showa64", ymd(1989, 1, 7), "昭和", "S", 64, 1, 7},
        WarekiCase{"Heisei1", ymd(1989, 1, 8), "平成", "H", 1, 1, 8},
        WarekiCase{"Heisei28", ymd(2016, 4, 1), "平成", "H", 28, 4, 1},
        WarekiCase{"Heisei31", ymd(2019, 4, 30), "平成", "H", 31, 4, 30},
        WarekiCase{"Reiwa1", ymd(2019, 5, 1), "令和", "R", 1, 5, 1},
        WarekiCase{"Meiji45", ymd(1912, 7, 29), "明治", "M", 45, 7, 29},
        WarekiCase{"Taisho1", ymd(1912, 7, 30), "大正", "T", 1, 7, 30},
        WarekiCase{"Meiji33FirstPositiveYear", ymd(1900, 1, 1), "明治", "M", 33, 1, 1},
        WarekiCase{"DayBeforeDayZeroIsARealDate", ymd(1899, 12, 29), "明治", "M", 32, 12, 29},
        WarekiCase{"Meiji1Start", ymd(1868, 9, 8), "明治", "M", 1, 9, 8},
        WarekiCase{"BeforeMeijiStartSameYear", ymd(1868, 1, 1), "明治", "M", 1, 1, 1},
        WarekiCase{"YearsBeforeMeijiCountBackwards", ymd(1850, 6, 1), "明治", "M", -17, 6, 1},
        WarekiCase{"DayZeroHasNoEra", Date(), "", "", 1899, 12, 30}),
    test::ParamName());

// With no rows there is no era to take, and the Gregorian year, month and day come back unchanged.
TEST_F(EraTableTest, EmptyTableGivesGregorianYears)
{
    EraTable().clear();
    const auto result = DateToWareki(ymd(2016, 4, 1));
    EXPECT_EQ(result.eraName, "");
    EXPECT_EQ(result.year, 2016);
    EXPECT_EQ(result.month, 4);
    EXPECT_EQ(result.day, 1);
}

TEST_F(EraTableTest, RowWithoutNameEndsTheWalk)
{
    // A database table may carry a blank row; eras after it are not reached.
    EraTable() = {{"平成", "H", ymd(1989, 1, 8), 1989},
                  {"", "", ymd(1926, 12, 25), 1926},
                  {"昭和", "S", ymd(1926, 12, 25), 1926}};
    // The blank row stops the walk while the date is still before Heisei, so Heisei is used and
    // counts back: 1980 - 1989 + 1 = -8.
    const auto result = DateToWareki(ymd(1980, 1, 1));
    EXPECT_EQ(result.eraName, "平成");
    EXPECT_EQ(result.year, -8);
}

// The expected era name, one-character initial and number from officialEraOf, and the zero-padded
// text parts from officialEraDateParts.
struct OfficialCase {
    std::string name;
    Date date;
    std::string eraName;
    std::string eraInitial;
    int eraYear;
    EraDateParts parts;
};

// Failures name the case instead of dumping its bytes.
void PrintTo(const OfficialCase& c, std::ostream* os)
{
    *os << c.name;
}

class OfficialEraTest : public EraTableTest, public ::testing::WithParamInterface<OfficialCase> {};

TEST_P(OfficialEraTest, FollowsTheOfficialCalendar)
{
    const auto& c = GetParam();
    const auto era = officialEraOf(c.date);
    EXPECT_EQ(era.eraName, c.eraName);
    EXPECT_EQ(era.eraInitial, c.eraInitial);
    EXPECT_EQ(era.eraYear, c.eraYear);
    const auto parts = officialEraDateParts(c.date);
    EXPECT_EQ(parts.eraName, c.parts.eraName);
    EXPECT_EQ(parts.eraYear, c.parts.eraYear);
    EXPECT_EQ(parts.month, c.parts.month);
    EXPECT_EQ(parts.day, c.parts.day);
}

// Unlike the table, the official calendar starts Meiji on 1 January 1868 and gives no era before
// it, returning the Gregorian year as number and text; the later eras switch on their exact first
// days and Reiwa runs on with no end.
INSTANTIATE_TEST_SUITE_P(
    Boundaries, OfficialEraTest,
    ::testing::Values(
        OfficialCase{"Heisei31", ymd(2019, 4, 30), "平成", "平", 31, {"平成", "31", "04", "30"}},
        OfficialCase{"Reiwa1", ymd(2019, 5, 1), "令和", "令", 1, {"令和", "01", "05", "01"}},
        OfficialCase{"Showa64", ymd(1989, 1, 7), "昭和", "昭", 64, {"昭和", "64", "01", "07"}},
        OfficialCase{"Heisei1", ymd(1989, 1, 8), "平成", "平", 1, {"平成", "01", "01", "08"}},
        OfficialCase{"Taisho15", ymd(1926, 12, 24), "大正", "大", 15, {"大正", "15", "12", "24"}},
        OfficialCase{"Showa1", ymd(1926, 12, 25), "昭和", "昭", 1, {"昭和", "01", "12", "25"}},
        OfficialCase{"Meiji45", ymd(1912, 7, 29), "明治", "明", 45, {"明治", "45", "07", "29"}},
        OfficialCase{"Taisho1", ymd(1912, 7, 30), "大正", "大", 1, {"大正", "01", "07", "30"}},
        OfficialCase{
            "Meiji1FromNewYear", ymd(1868, 1, 1), "明治", "明", 1, {"明治", "01", "01", "01"}},
        OfficialCase{"BeforeMeijiNoEra", ymd(1867, 12, 31), "", "", 1867, {"", "1867", "12", "31"}},
        OfficialCase{"Reiwa10", ymd(2028, 12, 31), "令和", "令", 10, {"令和", "10", "12", "31"}}),
    test::ParamName());

// Neither clearing nor shrinking the table changes the result: 2020 is still Reiwa 02 when the
// table holds only Heisei.
TEST_F(EraTableTest, OfficialCalendarIgnoresTheEraTable)
{
    EraTable().clear();
    EXPECT_EQ(officialEraOf(ymd(2019, 5, 1)).eraName, "令和");
    EraTable() = {{"平成", "H", ymd(1989, 1, 8), 1989}};
    EXPECT_EQ(officialEraDateParts(ymd(2020, 1, 1)).eraYear, "02");
}

}  // namespace
}  // namespace rendo
