/*
 * Checks the derived values of a connected data record: derivePeriodValues turns the closing day
 * (SIME), the period dates (KISHU, KIMATU), the data start (KAISI) and KAISINO into month numbers,
 * slots, earlier fiscal years and the medical corporation flag. monthDateOf finds a closing date,
 * and CodeTypeName names a data and code kind or throws DataKindError. The first test is driven by
 * a table of PeriodCase rows.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "database/CompanySettings.h"
#include "database/ConnectedDataInfo.h"
#include "support/Dates.h"
#include "support/ParamName.h"

namespace rendo {
namespace {

using rendo::test::ymd;

// One row of the table: the inputs derivePeriodValues reads and the four values it is expected to
// set.
struct PeriodCase {
    const char* name;
    std::int32_t sime;
    Date kishu;
    Date kimatu;
    Date kaisi;
    std::int32_t kaisino;
    std::int32_t firstMonthNo;
    std::int32_t lastMonthNo;
    std::int32_t startSlot;
    std::int32_t endSlot;
};

// gtest prints a parameter through PrintTo, so a failing case is shown by its name instead of raw
// bytes.
void PrintTo(const PeriodCase& c, std::ostream* out)
{
    *out << c.name;
}

class PeriodValuesTest : public ::testing::TestWithParam<PeriodCase> {};

// In every row the start slot is firstMonthNo + firstMonthNo / 3 and the end slot is lastMonthNo +
// lastMonthNo / 3 + 1. For example, last month 11 gives 11 + 3 + 1 = 15 and month 5 gives 7, while
// a period whose last month number is 12 gets the end slot -1.
TEST_P(PeriodValuesTest, MonthNumbersAndSlots)
{
    const PeriodCase& c = GetParam();
    ConnectedDataInfoRec info;
    info.SIME = c.sime;
    info.KISHU = c.kishu;
    info.KIMATU = c.kimatu;
    info.KAISI = c.kaisi;
    info.KAISINO = c.kaisino;
    derivePeriodValues(info);
    EXPECT_EQ(info.FirstMonthNo, c.firstMonthNo);
    EXPECT_EQ(info.LastMonthNo, c.lastMonthNo);
    EXPECT_EQ(info.StartSlot, c.startSlot);
    EXPECT_EQ(info.EndSlot, c.endSlot);
}

// With closing day 20, a year starting on the 20th closes its first month on that very day, so it
// spans thirteen month numbers, 0 to 12. Closing day 0 falls back to the dates themselves. A
// KAISINO of 13 lies outside the year, and the first month number stays 0.
INSTANTIATE_TEST_SUITE_P(
    Years, PeriodValuesTest,
    ::testing::Values(PeriodCase{"TwelveMonthsMonthEnd", 99, ymd(2024, 4, 1), ymd(2025, 3, 31),
                                 ymd(2024, 4, 1), 1, 0, 11, 0, 15},
                      PeriodCase{"SixMonthsEndsOnSecondQuarterClosing", 99, ymd(2024, 4, 1),
                                 ymd(2024, 9, 30), ymd(2024, 4, 1), 1, 0, 5, 0, 7},
                      PeriodCase{"MidYearStartInSeventhMonth", 99, ymd(2024, 4, 1),
                                 ymd(2025, 3, 31), ymd(2024, 10, 1), 7, 6, 11, 8, 15},
                      PeriodCase{"ElevenMonthsEndBeforeClosingSlot", 99, ymd(2024, 4, 1),
                                 ymd(2025, 2, 28), ymd(2024, 4, 1), 1, 0, 10, 0, 14},
                      PeriodCase{"ClosingDay20YearFrom21st", 20, ymd(2024, 3, 21), ymd(2025, 3, 20),
                                 ymd(2024, 3, 21), 1, 0, 11, 0, 15},
                      PeriodCase{"ClosingDay20MidYearStart", 20, ymd(2024, 3, 21), ymd(2025, 3, 20),
                                 ymd(2024, 9, 21), 7, 6, 11, 8, 15},
                      PeriodCase{"ClosingDay20DayOnClosingStaysInMonth", 20, ymd(2024, 3, 20),
                                 ymd(2025, 3, 19), ymd(2024, 3, 20), 1, 0, 12, 0, -1},
                      PeriodCase{"ThirteenMonthsHasNoEndSlot", 99, ymd(2024, 4, 1),
                                 ymd(2025, 4, 30), ymd(2024, 4, 1), 1, 0, 12, 0, -1},
                      PeriodCase{"ClosingDayOutsideRangeUsesDates", 0, ymd(2024, 4, 15),
                                 ymd(2025, 3, 14), ymd(2024, 4, 15), 1, 0, 11, 0, 15},
                      PeriodCase{"StartMonthOutsideYearGivesSlotZero", 99, ymd(2024, 4, 1),
                                 ymd(2025, 3, 31), ymd(2024, 4, 1), 13, 0, 11, 0, 15},
                      PeriodCase{"FourthQuarterStart", 99, ymd(2024, 1, 1), ymd(2024, 12, 31),
                                 ymd(2024, 12, 1), 12, 11, 11, 14, 15}),
    test::ParamName());

TEST(MonthDateTest, ClampsToTheNextMonthsLength)
{
    // Closing day 28 after 31 January: February's 28th, leap year or not.
    EXPECT_EQ(monthDateOf(ymd(2023, 1, 31), 28), ymd(2023, 2, 28));
    // Closing day 99 means the month's last day; 10 February is before it, so the date stays in
    // February, which ends on the 29th in 2024.
    EXPECT_EQ(monthDateOf(ymd(2024, 2, 10), 99), ymd(2024, 2, 29));
    // The 25th is past closing day 20, so the date moves to the next month and into the next year.
    EXPECT_EQ(monthDateOf(ymd(2024, 12, 25), 20), ymd(2025, 1, 20));
    // An empty date passes through unchanged.
    EXPECT_EQ(monthDateOf(Date{}, 20), Date{});
}

// Without zKISHU and zzKISHU, each earlier year starts twelve months before the next one and ends
// the day before it. From 29 February 2024 this gives 28 February 2023, clamped because 2023 has
// no 29th, ending 28 February 2024. Only the current year takes its data start from KAISI.
TEST(FiscalYearsTest, PreviousYearsFromColumnsOrTwelveMonthsBack)
{
    ConnectedDataInfoRec info;
    info.SIME = 99;
    info.KISHU = ymd(2024, 2, 29);
    info.KIMATU = ymd(2025, 2, 28);
    info.KAISI = ymd(2024, 3, 1);
    derivePeriodValues(info);
    EXPECT_EQ(info.FiscalYears[0].start, ymd(2024, 2, 29));
    EXPECT_EQ(info.FiscalYears[0].dataStart, ymd(2024, 3, 1));
    EXPECT_EQ(info.FiscalYears[1].start, ymd(2023, 2, 28));
    EXPECT_EQ(info.FiscalYears[1].end, ymd(2024, 2, 28));
    EXPECT_EQ(info.FiscalYears[1].dataStart, ymd(2023, 2, 28));
    EXPECT_EQ(info.FiscalYears[2].start, ymd(2022, 2, 28));
    EXPECT_EQ(info.FiscalYears[2].end, ymd(2023, 2, 27));

    // Once these are set, the earlier years start on them, and year 2 ends the day before year 1
    // starts, 31 March 2023.
    info.zKISHU = ymd(2023, 4, 1);
    info.zzKISHU = ymd(2022, 1, 1);
    derivePeriodValues(info);
    EXPECT_EQ(info.FiscalYears[1].start, ymd(2023, 4, 1));
    EXPECT_EQ(info.FiscalYears[2].start, ymd(2022, 1, 1));
    EXPECT_EQ(info.FiscalYears[2].end, ymd(2023, 3, 31));
}

TEST(MedicalCorpTest, OnlyDataKindThreeWithCodeKindOne)
{
    // Of the three pairs, only data kind 3 with code kind 1 sets the flag.
    for (const auto& [dataType, codeType, expected] :
         {std::tuple{3, 1, true}, std::tuple{3, 2, false}, std::tuple{1, 1, false}}) {
        SCOPED_TRACE(testing::Message() << dataType << "/" << codeType);
        ConnectedDataInfoRec info;
        info.DATATYPE = dataType;
        info.CODETYPE = codeType;
        derivePeriodValues(info);
        EXPECT_EQ(info.IsMedicalCorp, expected);
    }
}

TEST(KindNamesTest, NamesAndFailures)
{
    // Code kind 2 is named with data kind 2 but refused with data kind 1, as the last case shows.
    // An unknown kind throws DataKindError, and its message names the refused value.
    EXPECT_EQ(CodeTypeName(1, 1, true), "法人");
    EXPECT_EQ(CodeTypeName(3, 1, true), "医療法人");
    EXPECT_EQ(CodeTypeName(2, 2, true), "個人／不動産");
    EXPECT_EQ(CodeTypeName(2, 4, false), "農業");
    try {
        CodeTypeName(4, 1, true);
        ADD_FAILURE() << "data kind 4 accepted";
    } catch (const DataKindError& error) {
        EXPECT_STREQ(
            error.what(),
            "このプログラムでは、該当のデータタイプを処理することが出来ません。(DataType=4)");
    }
    try {
        CodeTypeName(2, 5, false);
        ADD_FAILURE() << "code kind 5 accepted";
    } catch (const DataKindError& error) {
        EXPECT_STREQ(
            error.what(),
            "このプログラムでは、該当のコードタイプを処理することが出来ません。(CodeType=5)");
    }
    try {
        CodeTypeName(1, 2, false);
        ADD_FAILURE() << "code kind 2 of a corporation accepted";
    } catch (const DataKindError& error) {
        EXPECT_STREQ(
            error.what(),
            "このプログラムでは、該当のデータタイプを処理することが出来ません。(CodeType=2)");
    }
}

}  // namespace
}  // namespace rendo
