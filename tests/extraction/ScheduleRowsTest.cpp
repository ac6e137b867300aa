/*
 * Unit tests of the schedule-row builder. buildScheduleRow(section, asset, context) returns one
 * text per element listed by scheduleElementNames(section). Most cases compare only the non-empty
 * texts, keyed by element suffix, against an expected map. Sections 1 to 6 take straight-line,
 * declining-balance, lease, deferred, small-amount and lump-sum assets. Each family starts from a
 * baseline asset and expected map; a case changes a few fields through an adjust callback and a
 * few cells through with(). Further tests cover rate-table choice, era date parts, name fitting,
 * control characters, lump-sum thirds, amount range errors and the element lists.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "export/EDataExportError.h"
#include "extraction/ScheduleRows.h"
#include "support/Dates.h"
#include "support/ParamName.h"

namespace rendo {
namespace {

// The non-empty elements of a row by suffix ("2400"); every other element of
// the row is empty.
using Cells = std::map<std::string, std::string>;

// Takes the text after the last '_'. For example, "TEIGAKU_MEISAI_19_0100" gives "0100". With no
// '_', rfind gives npos, npos+1 wraps to 0, and the whole name is returned.
std::string suffixOf(const std::string& elementName)
{
    return elementName.substr(elementName.rfind('_') + 1);
}

// A size mismatch is recorded but the loop still stops at the shorter length. Empty texts are left
// out, so the map comparison fails both on a missing element and on an unexpected filled one.
Cells filledCells(int section, const ScheduleRow& row)
{
    const auto names = scheduleElementNames(section);
    EXPECT_EQ(row.size(), names.size());
    Cells cells;
    for (std::size_t i = 0; i < row.size() && i < names.size(); ++i) {
        if (!row[i].empty())
            cells[suffixOf(names[i])] = row[i];
    }
    return cells;
}

// Returns the first element whose suffix matches. An unknown suffix records a failure and yields
// an empty text, so the caller's comparison fails as well.
std::string cellOf(int section, const ScheduleRow& row, const std::string& suffix)
{
    const auto names = scheduleElementNames(section);
    for (std::size_t i = 0; i < names.size() && i < row.size(); ++i) {
        if (suffixOf(names[i]) == suffix)
            return row[i];
    }
    ADD_FAILURE() << "no element " << suffix << " in section " << section;
    return {};
}

// Cells with changes: an empty text removes the element.
Cells with(Cells cells, const Cells& changes)
{
    for (const auto& [suffix, text] : changes) {
        if (text.empty())
            cells.erase(suffix);
        else
            cells[suffix] = text;
    }
    return cells;
}

using rendo::test::ymd;

Amount yen(std::int64_t value)
{
    return Amount::fromYen(value);
}

const std::string kKind = "器具備品";
const std::string kDetail = "パソコン";
// Fitted names are 16 bytes: the four double-byte characters take 8 bytes and 8 spaces fill the
// rest.
const std::string kKindFitted = "器具備品        ";
const std::string kDetailFitted = "パソコン        ";

// An asset acquired on a date, depreciated from month 4 to 12 of the year,
// with the changes of a case applied.
AssetRecord assetOf(Date acquired, const std::function<void(AssetRecord&)>& adjust = {})
{
    AssetRecord asset;
    asset.KNAME = kKind;
    asset.MEISYOU = kDetail;
    asset.SYUTODATE = acquired;
    asset.SYOUKIKANSTR = 4;
    asset.SYOUKIKANEND = 12;
    if (adjust)
        adjust(asset);
    return asset;
}

// Months 1 to 12 make element 0550 read "12". PeriodOfSixMonths sets 7 to 12 and gets "6".
ScheduleContext fiscalYear(Date start, Date end)
{
    ScheduleContext context;
    context.fiscalStart = start;
    context.fiscalEnd = end;
    context.firstMonthNo = 1;
    context.lastMonthNo = 12;
    return context;
}

const ScheduleContext kYear2016 = fiscalYear(ymd(2016, 4, 1), ymd(2017, 3, 31));

struct RowCase {
    std::string name;
    int section;
    AssetRecord asset;
    ScheduleContext context;
    Cells expected;
};

void PrintTo(const RowCase& c, std::ostream* os)
{
    *os << c.name;
}

class ScheduleRowTest : public ::testing::TestWithParam<RowCase> {};

TEST_P(ScheduleRowTest, FillsExactlyTheseElements)
{
    const auto& c = GetParam();
    EXPECT_EQ(filledCells(c.section, buildScheduleRow(c.section, c.asset, c.context)), c.expected);
}

// --- Straight-line method ---------------------------------------------------

// Acquired 2006-05-10, cost 1000000, life 8; the year's depreciation 10000.
AssetRecord oldStraightLine(const std::function<void(AssetRecord&)>& adjust = {})
{
    // Rate{125, 3} is shown as 0.125, so the second field is the number of decimals.
    return assetOf(ymd(2006, 5, 10), [&](AssetRecord& a) {
        a.TAIYOUYY = 8;
        a.SYUTOKIN = yen(1000000);
        a.KISOKIN = yen(900000);
        a.SYOURITU = Rate{125, 3};
        a.MATUMISYOUKIN = yen(40000);
        a.FUTUSYOUKIN = yen(9500);
        a.WARISYOUKIN = yen(500);
        a.SYOUKINKEI = yen(10000);
        if (adjust)
            adjust(a);
    });
}

// 1600 is the book value plus the year's depreciation, 40000 + 10000 = 50000. 1700 and 1800 are
// ten and five percent of the 1000000 cost.
const Cells kOldStraightLineCommon{
    {"ZOKUSEI", "2"},  {"0100", kKindFitted}, {"0300", kDetailFitted}, {"0410", "平成"},
    {"0420", "18"},    {"0430", "05"},        {"0440", "10"},          {"0510", "平成"},
    {"0520", "18"},    {"0530", "05"},        {"0540", "9"},           {"0550", "12"},
    {"0600", "8"},     {"0700", "1000000"},   {"0900", "1000000"},     {"1000", "40000"},
    {"1300", "40000"}, {"1400", "10000"},     {"1600", "50000"},       {"1700", "100000"},
    {"1800", "50000"}};

// At five percent, book value plus depreciation (50000) does not exceed the five-percent figure
// (50000), so the amount goes to 2400 and the depreciation breakdown stays empty.
const Cells kOldStraightLineAtFivePercent =
    with(kOldStraightLineCommon,
         {{"2400", "10000"}, {"3000", "10000"}, {"3400", "10000"}, {"3500", "10000"}});

// One yen more puts book value plus depreciation above five percent. The row then lists the basis
// 1900, rate, ordinary and increased amounts, and the literal "(21)+(22)".
const Cells kOldStraightLineDepreciating = with(kOldStraightLineCommon, {{"1900", "900000"},
                                                                         {"2000", "0.125"},
                                                                         {"2100", "9500"},
                                                                         {"2220", "500"},
                                                                         {"2310", "(21)+(22)"},
                                                                         {"2320", "10000"},
                                                                         {"3000", "10000"},
                                                                         {"3400", "10000"},
                                                                         {"3500", "10000"}});

// Acquired 2007-04-01, life 8, depreciation 125000 + 5000.
AssetRecord newStraightLine(const std::function<void(AssetRecord&)>& adjust = {})
{
    return assetOf(ymd(2007, 4, 1), [&](AssetRecord& a) {
        a.TAIYOUYY = 8;
        a.SYUTOKIN = yen(1000000);
        a.KISOKIN = yen(1000000);
        a.SYOURITU = Rate{125, 3};
        a.MATUMISYOUKIN = yen(500000);
        a.FUTUSYOUKIN = yen(125000);
        a.WARISYOUKIN = yen(5000);
        a.SYOUKINKEI = yen(130000);
        if (adjust)
            adjust(a);
    });
}

// 1600 = 500000 + 130000. 2700 and 2820 carry the ordinary 125000 and the increased 5000, and 2900
// their total 130000.
const Cells kNewStraightLine{
    {"ZOKUSEI", "2"},   {"0100", kKindFitted}, {"0300", kDetailFitted}, {"0410", "平成"},
    {"0420", "19"},     {"0430", "04"},        {"0440", "01"},          {"0510", "平成"},
    {"0520", "19"},     {"0530", "04"},        {"0540", "9"},           {"0550", "12"},
    {"0600", "8"},      {"0700", "1000000"},   {"0900", "1000000"},     {"1000", "500000"},
    {"1300", "500000"}, {"1400", "130000"},    {"1600", "630000"},      {"2500", "1000000"},
    {"2600", "0.125"},  {"2700", "125000"},    {"2820", "5000"},        {"2900", "130000"},
    {"3000", "130000"}, {"3400", "130000"},    {"3500", "130000"}};

INSTANTIATE_TEST_SUITE_P(
    StraightLine, ScheduleRowTest,
    ::testing::Values(
        RowCase{"OldAtFivePercent", 1, oldStraightLine(), kYear2016,
                kOldStraightLineAtFivePercent},
        RowCase{"OldOneYenAboveFivePercent", 1,
                oldStraightLine([](AssetRecord& a) { a.MATUMISYOUKIN = yen(40001); }),
                kYear2016,
                with(kOldStraightLineDepreciating,
                     {{"1000", "40001"}, {"1300", "40001"}, {"1600", "50001"}})},
        // The five percent are truncated before the comparison: 50000.95
        // would reach 50000.5, 50000 does not.
        RowCase{"OldFivePercentTruncatedBeforeTest", 1,
                oldStraightLine([](AssetRecord& a) {
                    // Five percent of 1000019 is 50000.95, compared after truncation as 50000.
                    // 40000.5 + 10000 = 50000.5 lies above it, and 1600 shows it rounded as 50001.
                    // 1900 follows cost less 1700: 1000019 − 100001 = 900018.
                    a.SYUTOKIN = yen(1000019);
                    a.MATUMISYOUKIN = *Amount::parse("40000.5");
                }),
                kYear2016,
                with(kOldStraightLineDepreciating, {{"0700", "1000019"},
                                                    {"0900", "1000019"},
                                                    {"1000", "40001"},
                                                    {"1300", "40001"},
                                                    {"1600", "50001"},
                                                    {"1700", "100001"},
                                                    {"1900", "900018"}})},
        RowCase{"OldInFiscalYearBefore2007", 1, oldStraightLine(),
                fiscalYear(ymd(2006, 4, 1), ymd(2007, 3, 31)), kOldStraightLineDepreciating},
        RowCase{"OldInFiscalYearAcross2007", 1, oldStraightLine(),
                fiscalYear(ymd(2006, 10, 1), ymd(2007, 9, 30)), kOldStraightLineDepreciating},
        RowCase{"OldInFiscalYearStarting2007", 1, oldStraightLine(),
                fiscalYear(ymd(2007, 4, 1), ymd(2008, 3, 31)), kOldStraightLineAtFivePercent},
        RowCase{"OldAtFivePercentWithoutDepreciation", 1,
                oldStraightLine([](AssetRecord& a) {
                    // With no depreciation the book value alone is 50000, still at five percent.
                    // 2400 and the totals print "0" while 1400 stays empty.
                    a.MATUMISYOUKIN = yen(50000);
                    a.FUTUSYOUKIN = {};
                    a.WARISYOUKIN = {};
                    a.SYOUKINKEI = {};
                }),
                kYear2016,
                with(kOldStraightLineAtFivePercent, {{"1000", "50000"},
                                                     {"1300", "50000"},
                                                     {"1400", ""},
                                                     {"2400", "0"},
                                                     {"3000", "0"},
                                                     {"3400", "0"},
                                                     {"3500", "0"}})},
        RowCase{"OldAcquiredDayBeforeNewMethods", 1,
                oldStraightLine([](AssetRecord& a) { a.SYUTODATE = ymd(2007, 3, 31); }),
                kYear2016,
                with(kOldStraightLineAtFivePercent, {{"0420", "19"},
                                                     {"0430", "03"},
                                                     {"0440", "31"},
                                                     {"0520", "19"},
                                                     {"0530", "03"}})},
        RowCase{"New", 1, newStraightLine(), kYear2016, kNewStraightLine},
        RowCase{"NewWithoutDepreciation", 1, newStraightLine([](AssetRecord& a) {
                    // The new method without amounts leaves 1400, 2700 and 2820 empty, prints "0"
                    // for 2900 and the totals, and 1600 falls to the book value 500000.
                    a.FUTUSYOUKIN = {};
                    a.WARISYOUKIN = {};
                    a.SYOUKINKEI = {};
                }),
                kYear2016,
                with(kNewStraightLine, {{"1400", ""},
                                        {"1600", "500000"},
                                        {"2700", ""},
                                        {"2820", ""},
                                        {"2900", "0"},
                                        {"3000", "0"},
                                        {"3400", "0"},
                                        {"3500", "0"}})},
        RowCase{"NewWithNegativeAmounts", 1, newStraightLine([](AssetRecord& a) {
                    // Negative amounts pass through with their sign, and the sum 1600 is −500000 −
                    // 130000 = −630000.
                    a.WARISYOUKIN = yen(-5000);
                    a.SYOUKINKEI = yen(-130000);
                    a.MATUMISYOUKIN = yen(-500000);
                }),
                kYear2016,
                with(kNewStraightLine, {{"1000", "-500000"},
                                        {"1300", "-500000"},
                                        {"1400", "-130000"},
                                        {"1600", "-630000"},
                                        {"2820", "-5000"},
                                        {"2900", "-130000"},
                                        {"3000", "-130000"},
                                        {"3400", "-130000"},
                                        {"3500", "-130000"}})},
        // A rate stored with five decimals is shown with three as the
        // floating value prints: 0.12350 lies just below the tie, 0.12351
        // above it.
        RowCase{"NewRateTieShownAsFloatingValuePrints", 1,
                newStraightLine([](AssetRecord& a) { a.SYOURITU = Rate{12350, 5}; }), kYear2016,
                with(kNewStraightLine, {{"2600", "0.123"}})},
        RowCase{"NewRateAboveTieRoundsUp", 1,
                newStraightLine([](AssetRecord& a) { a.SYOURITU = Rate{12351, 5}; }), kYear2016,
                with(kNewStraightLine, {{"2600", "0.124"}})},
        RowCase{"PeriodOfSixMonths", 1, newStraightLine(),
                [] {
                    // Only the month span of the year changes, so only element 0550 differs.
                    auto context = kYear2016;
                    context.firstMonthNo = 7;
                    context.lastMonthNo = 12;
                    return context;
                }(),
                with(kNewStraightLine, {{"0550", "6"}})}),
    test::ParamName());

// --- Declining-balance method -----------------------------------------------

// Acquired 2013-06-01, life 10, cost 1000000, KISOKIN 200000 at 0.200: the
// guarantee amount 65520 (200% table) exceeds the 40000 of the rate.
AssetRecord newDecliningBalance(const std::function<void(AssetRecord&)>& adjust = {})
{
    // Guarantee 0.06552 × 1000000 = 65520 exceeds 200000 × 0.200 = 40000, so the revised part is
    // filled: 2900 (300000), 3000 (0.250) and 3100 (75000).
    return assetOf(ymd(2013, 6, 1), [&](AssetRecord& a) {
        a.TAIYOUYY = 10;
        a.SYUTOKIN = yen(1000000);
        a.KISOKIN = yen(200000);
        a.SYOURITU = Rate{200, 3};
        a.KAITEISYUTOKUKAGAKU = yen(300000);
        a.MATUMISYOUKIN = yen(120000);
        a.FUTUSYOUKIN = yen(75000);
        a.WARISYOUKIN = yen(5000);
        a.SYOUKINKEI = yen(80000);
        if (adjust)
            adjust(a);
    });
}

const Cells kNewDecliningBalance{
    {"ZOKUSEI", "2"},   {"0100", kKindFitted}, {"0300", kDetailFitted}, {"0410", "平成"},
    {"0420", "25"},     {"0430", "06"},        {"0440", "01"},          {"0450", "0"},
    {"0510", "平成"},   {"0520", "25"},        {"0530", "06"},          {"0540", "9"},
    {"0550", "12"},     {"0600", "10"},        {"0700", "1000000"},     {"0900", "1000000"},
    {"1000", "120000"}, {"1300", "120000"},    {"1400", "80000"},       {"1600", "200000"},
    {"1800", "200000"}, {"2500", "0.200"},     {"2600", "40000"},       {"2700", "0.06552"},
    {"2800", "65520"},  {"2900", "300000"},    {"3000", "0.250"},       {"3100", "75000"},
    {"3220", "5000"},   {"3300", "80000"},     {"3400", "80000"},       {"3800", "80000"},
    {"3900", "80000"}};

// Removed whenever the guarantee amount does not exceed the rate amount.
const Cells kWithoutRevisedPart{{"2900", ""}, {"3000", ""}, {"3100", ""}};

// Acquired 2010-06-01 and moved to the 200% rates on an adjusted cost of
// 600000.
AssetRecord transitionTo200(const std::function<void(AssetRecord&)>& adjust = {})
{
    // Guarantee on the adjusted cost is 600000 × 0.06552 = 39312, above 150000 × 0.250 = 37500.
    // 0910 shows cost less adjusted cost, 1000000 − 600000 = 400000.
    return newDecliningBalance([&](AssetRecord& a) {
        a.SYUTODATE = ymd(2010, 6, 1);
        a.TEIRITU200 = 1;
        a.SYUTOKUKAGAKUCHOSEI = yen(600000);
        a.KISOKIN = yen(150000);
        a.SYOURITU = Rate{250, 3};
        if (adjust)
            adjust(a);
    });
}

const Cells kTransitionTo200 = with(kNewDecliningBalance, {{"0420", "22"},
                                                           {"0520", "22"},
                                                           {"0910", "400000"},
                                                           {"1800", "150000"},
                                                           {"2500", "0.250"},
                                                           {"2600", "37500"},
                                                           {"2800", "39312"}});

// Acquired 2005-01-01, life 10, at the old rate 0.206.
AssetRecord oldDecliningBalance(const std::function<void(AssetRecord&)>& adjust = {})
{
    // The old rate 0.206 applies to this 2005 acquisition; the new-method 2500–3100 part stays
    // empty.
    return assetOf(ymd(2005, 1, 1), [&](AssetRecord& a) {
        a.TAIYOUYY = 10;
        a.SYUTOKIN = yen(1000000);
        a.KISOKIN = yen(300000);
        a.SYOURITU = Rate{206, 3};
        a.KAITEISYUTOKUKAGAKU = yen(300000);
        a.MATUMISYOUKIN = yen(238200);
        a.FUTUSYOUKIN = yen(61800);
        a.SYOUKINKEI = yen(61800);
        if (adjust)
            adjust(a);
    });
}

// Here the five-percent figure sits in 1900 (50000 of 1000000), and 1800 holds the basis 300000.
const Cells kOldDecliningBalanceCommon{
    {"ZOKUSEI", "2"},   {"0100", kKindFitted}, {"0300", kDetailFitted}, {"0410", "平成"},
    {"0420", "17"},     {"0430", "01"},        {"0440", "01"},          {"0450", "0"},
    {"0510", "平成"},   {"0520", "17"},        {"0530", "01"},          {"0540", "9"},
    {"0550", "12"},     {"0600", "10"},        {"0700", "1000000"},     {"0900", "1000000"},
    {"1800", "300000"}, {"1900", "50000"}};

INSTANTIATE_TEST_SUITE_P(
    DecliningBalance, ScheduleRowTest,
    ::testing::Values(
        RowCase{"GuaranteeAboveRateAmount", 2, newDecliningBalance(), kYear2016,
                kNewDecliningBalance},
        RowCase{"Keeps250PercentRates", 2,
                newDecliningBalance([](AssetRecord& a) { a.TEIRITU250 = 1; }), kYear2016,
                with(kNewDecliningBalance,
                     {{"0450", "1"}, {"2700", "0.04448"}, {"2800", "44480"}, {"3000", "0.334"}})},
        RowCase{"GuaranteeBelowRateAmount", 2,
                newDecliningBalance([](AssetRecord& a) { a.KISOKIN = yen(400000); }), kYear2016,
                with(with(kNewDecliningBalance, {{"1800", "400000"}, {"2600", "80000"}}),
                     kWithoutRevisedPart)},
        RowCase{"GuaranteeEqualToRateAmount", 2,
                newDecliningBalance([](AssetRecord& a) { a.KISOKIN = yen(327600); }), kYear2016,
                with(with(kNewDecliningBalance, {{"1800", "327600"}, {"2600", "65520"}}),
                     kWithoutRevisedPart)},
        // 65520.0655 against 65520: equal once truncated, yet above.
        RowCase{"GuaranteeAboveOnlyByFraction", 2, newDecliningBalance([](AssetRecord& a) {
                    a.SYUTOKIN = yen(1000001);
                    a.KISOKIN = yen(327600);
                }),
                kYear2016,
                with(kNewDecliningBalance, {{"0700", "1000001"},
                                            {"0900", "1000001"},
                                            {"1800", "327600"},
                                            {"2600", "65520"}})},
        // 65520 against 65520.0001.
        RowCase{"RateAmountAboveOnlyByFraction", 2, newDecliningBalance([](AssetRecord& a) {
                    // 327600.0005 × 0.2 = 65520.0001, just above the guarantee, so no revised
                    // part; 1800 shows whole yen.
                    a.KISOKIN = *Amount::parse("327600.0005");
                }),
                kYear2016,
                with(with(kNewDecliningBalance, {{"1800", "327600"}, {"2600", "65520"}}),
                     kWithoutRevisedPart)},
        RowCase{"HandEnteredRevisedCost", 2, newDecliningBalance([](AssetRecord& a) {
                    // ISINPKAITEISYUTOKUKAGAKU = 1 puts the hand-entered cost into 2900. The value
                    // 2 in the next case keeps the computed 300000.
                    a.ISINPKAITEISYUTOKUKAGAKU = 1;
                    a.KAITEISYUTOKUKAGAKU_INPUT = yen(280000);
                }),
                kYear2016, with(kNewDecliningBalance, {{"2900", "280000"}})},
        RowCase{"HandEnteredCostNotChosen", 2, newDecliningBalance([](AssetRecord& a) {
                    a.ISINPKAITEISYUTOKUKAGAKU = 2;
                    a.KAITEISYUTOKUKAGAKU_INPUT = yen(280000);
                }),
                kYear2016, kNewDecliningBalance},
        RowCase{"TransitionOnAdjustedCost", 2, transitionTo200(), kYear2016, kTransitionTo200},
        // The guarantee amount on the adjusted cost is truncated before the
        // comparison: 39312 is below 39312.04.
        RowCase{"TransitionGuaranteeTruncated", 2, transitionTo200([](AssetRecord& a) {
                    // 600001 × 0.06552 = 39312.06552, truncated to 39312. 157248.16 × 0.25 =
                    // 39312.04 is above it, and 0910 becomes 1000000 − 600001 = 399999.
                    a.SYUTOKUKAGAKUCHOSEI = yen(600001);
                    a.KISOKIN = *Amount::parse("157248.16");
                }),
                kYear2016,
                with(with(kTransitionTo200,
                          {{"0910", "399999"}, {"1800", "157248"}, {"2600", "39312"}}),
                     kWithoutRevisedPart)},
        RowCase{
            "LifeAboveTable", 2, newDecliningBalance([](AssetRecord& a) { a.TAIYOUYY = 101; }),
            kYear2016,
            with(with(kNewDecliningBalance, {{"0600", "101"}, {"2700", "0.00000"}, {"2800", ""}}),
                 kWithoutRevisedPart)},
        RowCase{
            "NegativeLife", 2, newDecliningBalance([](AssetRecord& a) { a.TAIYOUYY = -1; }),
            kYear2016,
            with(with(kNewDecliningBalance, {{"0600", "-1"}, {"2700", "0.00000"}, {"2800", ""}}),
                 kWithoutRevisedPart)},
        RowCase{"LifeTwoHasNoGuarantee", 2,
                newDecliningBalance([](AssetRecord& a) { a.TAIYOUYY = 2; }), kYear2016,
                with(with(kNewDecliningBalance, {{"0600", "2"}, {"2700", "0.00000"}, {"2800", ""}}),
                     kWithoutRevisedPart)},
        RowCase{"WithoutDepreciation", 2, newDecliningBalance([](AssetRecord& a) {
                    // 1600 drops to the book value 120000, 3100 and 3220 stay empty, and 3300–3900
                    // print "0".
                    a.FUTUSYOUKIN = {};
                    a.WARISYOUKIN = {};
                    a.SYOUKINKEI = {};
                }),
                kYear2016,
                with(kNewDecliningBalance, {{"1400", ""},
                                            {"1600", "120000"},
                                            {"3100", ""},
                                            {"3220", ""},
                                            {"3300", "0"},
                                            {"3400", "0"},
                                            {"3800", "0"},
                                            {"3900", "0"}})},
        RowCase{"OldDepreciating", 2, oldDecliningBalance(), kYear2016,
                with(kOldDecliningBalanceCommon, {{"1000", "238200"},
                                                  {"1300", "238200"},
                                                  {"1400", "61800"},
                                                  {"1600", "300000"},
                                                  {"2000", "0.206"},
                                                  {"2100", "61800"},
                                                  {"2310", "(21)+(22)"},
                                                  {"2320", "61800"},
                                                  {"3400", "61800"},
                                                  {"3800", "61800"},
                                                  {"3900", "61800"}})},
        RowCase{"OldAtFivePercent", 2, oldDecliningBalance([](AssetRecord& a) {
                    // 40000 + 10000 does not exceed the 50000 in 1900, so the old
                    // declining-balance asset uses 2400 instead of the depreciation breakdown.
                    a.MATUMISYOUKIN = yen(40000);
                    a.FUTUSYOUKIN = yen(10000);
                    a.SYOUKINKEI = yen(10000);
                }),
                kYear2016,
                with(kOldDecliningBalanceCommon, {{"1000", "40000"},
                                                  {"1300", "40000"},
                                                  {"1400", "10000"},
                                                  {"1600", "50000"},
                                                  {"2400", "10000"},
                                                  {"3400", "10000"},
                                                  {"3800", "10000"},
                                                  {"3900", "10000"}})},
        RowCase{"OldAtFivePercentInFiscalYearBefore2007", 2,
                oldDecliningBalance([](AssetRecord& a) {
                    // In the fiscal year ending 2007-03-31 the same at-five-percent figures still
                    // take the depreciating form.
                    a.MATUMISYOUKIN = yen(40000);
                    a.FUTUSYOUKIN = yen(10000);
                    a.SYOUKINKEI = yen(10000);
                }),
                fiscalYear(ymd(2006, 4, 1), ymd(2007, 3, 31)),
                with(kOldDecliningBalanceCommon, {{"1000", "40000"},
                                                  {"1300", "40000"},
                                                  {"1400", "10000"},
                                                  {"1600", "50000"},
                                                  {"2000", "0.206"},
                                                  {"2100", "10000"},
                                                  {"2310", "(21)+(22)"},
                                                  {"2320", "10000"},
                                                  {"3400", "10000"},
                                                  {"3800", "10000"},
                                                  {"3900", "10000"}})}),
    test::ParamName());

// Which rate table a new declining-balance asset of life 10 gets, seen in the
// guarantee rate and the revised rate.
struct TableCase {
    // rates200 true expects the 200% table (0.06552, 65520, 0.250); false expects the 250% table
    // (0.04448, 44480, 0.334).
    std::string name;
    Date acquired;
    ScheduleContext context;
    std::int32_t teiritu250;
    std::int32_t teiritu200;
    bool rates200;
};

void PrintTo(const TableCase& c, std::ostream* os)
{
    *os << c.name;
}

class RateTableChoiceTest : public ::testing::TestWithParam<TableCase> {};

TEST_P(RateTableChoiceTest, ChoosesTable)
{
    const auto& c = GetParam();
    const auto asset = newDecliningBalance([&](AssetRecord& a) {
        a.SYUTODATE = c.acquired;
        a.TEIRITU250 = c.teiritu250;
        a.TEIRITU200 = c.teiritu200;
        // The adjusted cost equals the cost, so 2800 is 1000000 times the chosen guarantee rate
        // whether the asset takes the transition path or not.
        a.SYUTOKUKAGAKUCHOSEI = a.SYUTOKIN;
    });
    const auto row = buildScheduleRow(2, asset, c.context);
    EXPECT_EQ(cellOf(2, row, "2700"), c.rates200 ? "0.06552" : "0.04448");
    EXPECT_EQ(cellOf(2, row, "2800"), c.rates200 ? "65520" : "44480");
    EXPECT_EQ(cellOf(2, row, "3000"), c.rates200 ? "0.250" : "0.334");
}

const ScheduleContext kYearEndingBefore2007 = fiscalYear(ymd(2006, 4, 1), ymd(2007, 3, 31));
const ScheduleContext kYearEndingOn2007 = fiscalYear(ymd(2006, 4, 2), ymd(2007, 4, 1));

// From 2012-04-01 the 200% table applies unless TEIRITU250 is 1 and TEIRITU200 is not; a flag of 2
// counts as unset. Earlier acquisitions keep 250% unless TEIRITU200 is 1, which wins over
// TEIRITU250. A fiscal year ending 2007-03-31 keeps 250% even with TEIRITU200 set, while one
// ending 2007-04-01 uses 200%.
INSTANTIATE_TEST_SUITE_P(
    Choices, RateTableChoiceTest,
    ::testing::Values(
        TableCase{"From2012", ymd(2012, 4, 1), kYear2016, 0, 0, true},
        TableCase{"From2012Keeping250", ymd(2012, 4, 1), kYear2016, 1, 0, false},
        TableCase{"From2012Keeping250But200Set", ymd(2012, 4, 1), kYear2016, 1, 1, true},
        TableCase{"From2012With200Only", ymd(2013, 6, 1), kYear2016, 0, 1, true},
        TableCase{"From2012FlagOtherThanOne", ymd(2013, 6, 1), kYear2016, 2, 0, true},
        TableCase{"Before2012", ymd(2012, 3, 31), kYear2016, 0, 0, false},
        TableCase{"Before2012Moved200", ymd(2010, 6, 1), kYear2016, 0, 1, true},
        TableCase{"Before2012Keeping250", ymd(2010, 6, 1), kYear2016, 1, 0, false},
        TableCase{"Before2012BothFlags", ymd(2010, 6, 1), kYear2016, 1, 1, true},
        TableCase{"YearEndingOnChangeDate", ymd(2013, 6, 1), kYearEndingOn2007, 0, 0, true},
        TableCase{"YearEndingBeforeChange", ymd(2013, 6, 1), kYearEndingBefore2007, 0, 0, false},
        TableCase{"YearEndingBeforeChangeWith200", ymd(2013, 6, 1), kYearEndingBefore2007, 0, 1,
                  false}),
    test::ParamName());

// --- Lease, deferred, small-amount and lump-sum assets ----------------------

AssetRecord leaseAsset(const std::function<void(AssetRecord&)>& adjust = {})
{
    // SYOUKIKANEND 9 narrows the months to 4 through 9, the 6 in element 2500.
    return assetOf(ymd(2019, 5, 1), [&](AssetRecord& a) {
        a.TAIYOUYY = 5;
        a.SYOUKIKANEND = 9;
        a.SYUTOKIN = yen(600000);
        a.ZANKAHOSYOUGAKU = yen(50000);
        a.FUTUSYOUKIN = yen(110000);
        a.SYOUKINKEI = yen(110000);
        a.KISOKIN = yen(600000);
        if (adjust)
            adjust(a);
    });
}

// 1900 is cost less residual guarantee, 600000 − 50000 = 550000, and 2420 repeats the life of 5.
const Cells kLease{
    {"ZOKUSEI", "1"},   {"0100", kKindFitted}, {"0300", kDetailFitted}, {"0410", "令和"},
    {"0420", "01"},     {"0430", "05"},        {"0440", "01"},          {"0510", "令和"},
    {"0520", "01"},     {"0530", "05"},        {"1700", "600000"},      {"1800", "50000"},
    {"1900", "550000"}, {"2420", "5"},         {"2500", "6"},           {"2600", "110000"}};

AssetRecord deferredAsset()
{
    // Acquired 2019-04-30, the last day of Heisei, so the deferred row shows Heisei 31.
    return assetOf(ymd(2019, 4, 30), [](AssetRecord& a) {
        a.TAIYOUYY = 5;
        a.SYUTOKIN = yen(300000);
        a.KISOKIN = yen(300000);
        a.SYOUKINKEI = yen(45000);
        a.FUTUSYOUKIN = yen(45000);
    });
}

AssetRecord smallAsset()
{
    return assetOf(ymd(2016, 7, 15), [](AssetRecord& a) {
        a.SYUTOKIN = yen(250000);
        a.KISOKIN = yen(250000);
        a.SYOUKINKEI = yen(250000);
    });
}

AssetRecord lumpSumAsset()
{
    // The lump-sum row has no date or name elements, which is why a missing date does not stop
    // section 6.
    return assetOf(ymd(2016, 7, 15), [](AssetRecord& a) {
        a.TAIYOUYY = 3;
        a.SYUTOKIN = yen(300000);
        a.KISOKIN = yen(300000);
        a.SYOUKINKEI = yen(75000);
    });
}

INSTANTIATE_TEST_SUITE_P(
    OtherSchedules, ScheduleRowTest,
    ::testing::Values(
        RowCase{"Lease", 3, leaseAsset(), kYear2016, kLease},
        RowCase{"LeaseGuaranteeAboveCost", 3,
                leaseAsset([](AssetRecord& a) { a.ZANKAHOSYOUGAKU = yen(700000); }), kYear2016,
                with(kLease, {{"1800", "700000"}, {"1900", "-100000"}})},
        RowCase{"LeaseWithoutGuarantee", 3,
                leaseAsset([](AssetRecord& a) { a.ZANKAHOSYOUGAKU = {}; }), kYear2016,
                with(kLease, {{"1800", ""}, {"1900", "600000"}})},
        RowCase{"Deferred", 4, deferredAsset(), kYear2016,
                Cells{{"ZOKUSEI", "1"},
                      {"0110", kKindFitted},
                      {"0130", kDetailFitted},
                      {"0210", "平成"},
                      {"0220", "31"},
                      {"0230", "04"},
                      {"0300", "300000"},
                      {"0400", "60"},
                      {"0500", "9"},
                      {"0600", "45000"},
                      {"0700", "45000"}}},
        RowCase{"SmallAmount", 5, smallAsset(), kYear2016,
                Cells{{"0110", kKind},
                      {"0310", kDetail},
                      {"0410", "平成"},
                      {"0420", "28"},
                      {"0430", "07"},
                      {"0500", "250000"},
                      {"0700", "250000"}}},
        RowCase{"LumpSum", 6, lumpSumAsset(), kYear2016,
                Cells{{"0200", "300000"}, {"0300", "9"}, {"0400", "75000"}, {"0500", "75000"}}},
        RowCase{"LumpSumWithoutAcquisitionDate", 6,
                [] {
                    auto asset = lumpSumAsset();
                    asset.SYUTODATE = {};
                    return asset;
                }(),
                kYear2016,
                Cells{{"0200", "300000"}, {"0300", "9"}, {"0400", "75000"}, {"0500", "75000"}}}),
    test::ParamName());

// --- What every schedule shares ---------------------------------------------

AssetRecord assetOfSection(int section)
{
    // Section 6 and any other number fall to the lump-sum asset.
    switch (section) {
        case 1:
            return newStraightLine();
        case 2:
            return newDecliningBalance();
        case 3:
            return leaseAsset();
        case 4:
            return deferredAsset();
        case 5:
            return smallAsset();
        default:
            return lumpSumAsset();
    }
}

// Sections 1 to 5 stop with code 4 when the date is missing. The error detail carries the name
// exactly as read, trailing space included; section 6 is left out because it builds without a
// date.
TEST(ScheduleRowsTest, AssetWithoutAcquisitionDateStopsSectionsOneToFive)
{
    // The detail carries the name as read, neither cut nor padded.
    const std::string name = "ノートパソコン一式 ";
    for (int section = 1; section <= 5; ++section) {
        SCOPED_TRACE(section);
        auto asset = assetOfSection(section);
        asset.SYUTODATE = {};
        asset.MEISYOU = name;
        try {
            buildScheduleRow(section, asset, kYear2016);
            ADD_FAILURE() << "no error";
        } catch (const EDataExportError& error) {
            EXPECT_STREQ(error.what(), "取得年月が設定されていません。");
            EXPECT_EQ(error.Detail(), "資産名:" + name);
            EXPECT_EQ(static_cast<int>(error.Code()), 4);
        }
    }
}

struct NameSlots {
    int section;
    std::string kind;
    std::string detail;
};

// Sections 1 to 4 fit both names to 16 bytes. "0123456789" gains six spaces; the detail keeps its
// first 15 bytes and pads the last byte with a space.
TEST(ScheduleRowsTest, NamesFitSixteenBytes)
{
    const std::vector<NameSlots> slots{
        {1, "0100", "0300"}, {2, "0100", "0300"}, {3, "0100", "0300"}, {4, "0110", "0130"}};
    // "漢" starts at byte 16 of the detail: it becomes a space.
    const std::string kind = "0123456789";
    const std::string detail = "abcdefghijklmno漢字ab";
    for (const auto& slot : slots) {
        SCOPED_TRACE(slot.section);
        auto asset = assetOfSection(slot.section);
        asset.KNAME = kind;
        asset.MEISYOU = detail;
        const auto row = buildScheduleRow(slot.section, asset, kYear2016);
        EXPECT_EQ(cellOf(slot.section, row, slot.kind), "0123456789      ");
        EXPECT_EQ(cellOf(slot.section, row, slot.detail), "abcdefghijklmno ");
    }
}

// A name reaches the file in every section but the lump-sum one; a control
// character XML cannot carry stops the run naming the asset and the field.
TEST(ScheduleRowsTest, NamesWithAControlCharacterAreRefused)
{
    struct Field {
        std::string label;
        // A pointer to member, so one loop body can set either KNAME or MEISYOU.
        std::string AssetRecord::*member;
    };
    const Field fields[] = {{"種類（勘定科目名）", &AssetRecord::KNAME},
                            {"名称", &AssetRecord::MEISYOU}};
    // NUL, 0x01 and 0x1F, the lowest and highest control bytes below space besides a middle one.
    const std::string characters[] = {std::string(1, '\0'), "\x01", "\x1F"};
    for (int section = 1; section <= 6; ++section) {
        for (const Field& field : fields) {
            for (const std::string& character : characters) {
                SCOPED_TRACE(std::to_string(section) + " " + field.label + " byte " +
                             std::to_string(static_cast<int>(character[0])));
                auto asset = assetOfSection(section);
                asset.KANRI = 77;
                asset.*field.member = "ab" + character + "c";
                // Section 6 writes no names, so a control character there must not stop the build.
                if (section == 6) {
                    EXPECT_NO_THROW(buildScheduleRow(section, asset, kYear2016));
                    continue;
                }
                try {
                    buildScheduleRow(section, asset, kYear2016);
                    ADD_FAILURE() << "no error";
                } catch (const EDataExportError& error) {
                    // The message names the management number 77 and the field's label; the code
                    // is UnwritableText.
                    EXPECT_EQ(std::string(error.what()),
                              "管理番号 77 の資産の" + field.label +
                                  "に使用できない制御文字が含まれています。");
                    EXPECT_EQ(error.Code(), EDataExportError::ErrorCode::UnwritableText);
                }
            }
        }
    }
}

TEST(ScheduleRowsTest, NamesKeepTabsAndLineEndsAndWhatIsCutOff)
{
    struct Case {
        std::string name;
        int section;
        std::string meisyou;
        std::string suffix;
        std::string expected;
    };
    // In section 1, "a\tb\r\nc" is 7 bytes padded with 9 spaces to 16. Section 5 keeps it
    // unpadded. A control byte at position 17 falls beyond the 16 kept bytes and so raises no
    // error.
    const Case cases[] = {
        {"TabAndLineEnds", 1, "a\tb\r\nc", "0300", "a\tb\r\nc          "},
        {"TabAndLineEndsOverTwoLines", 5, "a\tb\r\nc", "0310", "a\tb\r\nc"},
        // Only the first sixteen bytes reach the file.
        {"ControlCharacterCutOff", 1, "0123456789abcdef\x01", "0300", "0123456789abcdef"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto asset = assetOfSection(c.section);
        asset.MEISYOU = c.meisyou;
        EXPECT_EQ(cellOf(c.section, buildScheduleRow(c.section, asset, kYear2016), c.suffix),
                  c.expected);
    }
}

struct EraCase {
    std::string name;
    Date date;
    std::string era;
    std::string year;
    std::string month;
    std::string day;
};

void PrintTo(const EraCase& c, std::ostream* os)
{
    *os << c.name;
}

class EraPartsTest : public ::testing::TestWithParam<EraCase> {};

TEST_P(EraPartsTest, InEverySectionWithADate)
{
    const auto& c = GetParam();
    struct Slots {
        int section;
        std::vector<std::string> withDay;
        std::vector<std::string> withoutDay;
    };
    // Sections 1 to 3 write the acquisition date twice, once with a day and once without. Sections
    // 4 and 5 have only the form without a day, which takes era, year and month from expected.
    const std::vector<Slots> sections{
        {1, {"0410", "0420", "0430", "0440"}, {"0510", "0520", "0530"}},
        {2, {"0410", "0420", "0430", "0440"}, {"0510", "0520", "0530"}},
        {3, {"0410", "0420", "0430", "0440"}, {"0510", "0520", "0530"}},
        {4, {}, {"0210", "0220", "0230"}},
        {5, {}, {"0410", "0420", "0430"}}};
    for (const auto& s : sections) {
        SCOPED_TRACE(s.section);
        auto asset = assetOfSection(s.section);
        asset.SYUTODATE = c.date;
        const auto row = buildScheduleRow(s.section, asset, kYear2016);
        std::vector<std::string> expected{c.era, c.year, c.month, c.day};
        for (std::size_t i = 0; i < s.withDay.size(); ++i)
            EXPECT_EQ(cellOf(s.section, row, s.withDay[i]), expected[i]);
        for (std::size_t i = 0; i < s.withoutDay.size(); ++i)
            EXPECT_EQ(cellOf(s.section, row, s.withoutDay[i]), expected[i]);
    }
}

// 2019-04-30 and 2019-05-01 pin the era change. The first Reiwa year is written "01", and
// 1988-12-31 gives Showa 63.
INSTANTIATE_TEST_SUITE_P(
    Dates, EraPartsTest,
    ::testing::Values(EraCase{"Heisei24", ymd(2012, 4, 1), "平成", "24", "04", "01"},
                      EraCase{"LastDayOfHeisei", ymd(2019, 4, 30), "平成", "31", "04", "30"},
                      EraCase{"FirstDayOfReiwa", ymd(2019, 5, 1), "令和", "01", "05", "01"},
                      EraCase{"Showa", ymd(1988, 12, 31), "昭和", "63", "12", "31"}),
    test::ParamName());

// --- Small-amount names -------------------------------------------------------

struct NameCase {
    std::string name;
    std::string text;
    std::string firstLine;
    std::string secondLine;
};

void PrintTo(const NameCase& c, std::ostream* os)
{
    *os << c.name;
}

class SmallAmountNameTest : public ::testing::TestWithParam<NameCase> {};

// The kind and the detail split alike: the first line up to 16 bytes, the second line the whole
// rest, and the third element always empty.
TEST_P(SmallAmountNameTest, KindAndDetailOverTwoLines)
{
    const auto& c = GetParam();
    auto asset = smallAsset();
    asset.KNAME = c.text;
    asset.MEISYOU = c.text;
    const auto row = buildScheduleRow(5, asset, kYear2016);
    EXPECT_EQ(cellOf(5, row, "0110"), c.firstLine);
    EXPECT_EQ(cellOf(5, row, "0120"), c.secondLine);
    EXPECT_EQ(cellOf(5, row, "0310"), c.firstLine);
    EXPECT_EQ(cellOf(5, row, "0320"), c.secondLine);
    EXPECT_EQ(cellOf(5, row, "0130"), "");
    EXPECT_EQ(cellOf(5, row, "0330"), "");
}

// The cut backs off one byte when a double-byte character would straddle it. "a" plus seven
// double-byte characters is 15 bytes, so the eighth character starts the second line, and the
// first line gets no padding. Sixty double-byte characters leave 8 (16 bytes) on the first line.
INSTANTIATE_TEST_SUITE_P(
    Names, SmallAmountNameTest,
    ::testing::Values(NameCase{"Fits", "器具備品", "器具備品", ""},
                      NameCase{"FillsSixteenBytes", "器具備品器具備品", "器具備品器具備品", ""},
                      NameCase{"TwentyBytes", "abcdefghijklmnopqrst", "abcdefghijklmnop", "qrst"},
                      NameCase{"DoubleByteAtCut", "a漢字漢字漢字漢字ab", "a漢字漢字漢字漢", "字ab"},
                      // Over two lines the second line takes the whole rest.
                      NameCase{"ThreePieces", "0123456789abcdefghijklmnopqrstuvwxyzABCD",
                               "0123456789abcdef", "ghijklmnopqrstuvwxyzABCD"},
                      NameCase{"SixtyDoubleByteCharacters",
                               "一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十"
                               "一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十",
                               "一二三四五六七八",
                               "九十一二三四五六七八九十一二三四五六七八九十"
                               "一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十"},
                      NameCase{"Empty", "", "", ""}),
    test::ParamName());

// --- Lump-sum totals ----------------------------------------------------------

struct TotalsCase {
    std::string name;
    std::string sum;
    std::int32_t mode;
    std::string sumText;
    std::string share;
};

void PrintTo(const TotalsCase& c, std::ostream* os)
{
    *os << c.name;
}

class IkkatuToukiTest : public ::testing::TestWithParam<TotalsCase> {};

TEST_P(IkkatuToukiTest, Texts)
{
    const auto& c = GetParam();
    // ikkatuToukiTexts returns nine texts: the sum, "12", the share twice, then five empty ones.
    const std::vector<std::string> expected{c.sumText, "12", c.share, c.share, "", "", "", "", ""};
    EXPECT_EQ(ikkatuToukiTexts(*Amount::parse(c.sum), c.mode), expected);
}

// Mode 0 truncates, mode 1 rounds half up, and mode 2 rounds away from zero, so −100000 / 3 gives
// −33334. Any other mode, negative ones included, rounds half up. A sum that is zero in whole yen
// leaves the sum text empty.
INSTANTIATE_TEST_SUITE_P(
    Totals, IkkatuToukiTest,
    ::testing::Values(TotalsCase{"ThirdIsWhole", "300000", 0, "300000", "100000"},
                      // S × 0.3333 would give 33330.
                      TotalsCase{"ExactThirdTruncated", "100000", 0, "100000", "33333"},
                      TotalsCase{"ExactThirdHalfUp", "100000", 1, "100000", "33333"},
                      TotalsCase{"ExactThirdRoundedUp", "100000", 2, "100000", "33334"},
                      TotalsCase{"TwoThirdsTruncated", "200000", 0, "200000", "66666"},
                      TotalsCase{"TwoThirdsHalfUp", "200000", 1, "200000", "66667"},
                      TotalsCase{"TwoThirdsRoundedUp", "200000", 2, "200000", "66667"},
                      TotalsCase{"UnknownModeRoundsHalfUp", "200000", 3, "200000", "66667"},
                      TotalsCase{"NegativeModeRoundsHalfUp", "200000", -1, "200000", "66667"},
                      TotalsCase{"NegativeSumTruncated", "-200000", 0, "-200000", "-66666"},
                      TotalsCase{"NegativeSumHalfUp", "-200000", 1, "-200000", "-66667"},
                      TotalsCase{"NegativeSumRoundedUp", "-100000", 2, "-100000", "-33334"},
                      TotalsCase{"NegativeSumUnknownMode", "-200000", 9, "-200000", "-66667"},
                      // The third is taken to four decimals first: 0.0000666…
                      // becomes 0.0001, which rounds up to one yen.
                      TotalsCase{"ThirdRoundedAtFourDecimals", "0.0002", 2, "", "1"},
                      TotalsCase{"ThirdBelowFourDecimals", "0.0001", 2, "", ""},
                      TotalsCase{"Zero", "0", 1, "", ""}),
    test::ParamName());

// --- Figures beyond the range of an amount ---------------------------------

const Amount kLargest = Amount::fromUnits(INT64_MAX);
// Amounts are counted in units; the texts below show INT64_MAX units as 922337203685477.5807 yen.
const Amount kSmallest = Amount::fromUnits(INT64_MIN);
const Amount kUnit = Amount::fromUnits(1);

struct RangeCase {
    std::string name;
    int section;
    AssetRecord asset;
    // The figure the message names; empty when the row is built.
    std::string figure;
    // For a row that is built: an element and its text.
    std::string suffix = {};
    std::string text = {};
};

void PrintTo(const RangeCase& c, std::ostream* os)
{
    *os << c.name;
}

class AmountRangeTest : public ::testing::TestWithParam<RangeCase> {};

TEST_P(AmountRangeTest, AFigureBeyondTheRangeNamesTheAssetAndTheFigure)
{
    const auto& c = GetParam();
    AssetRecord asset = c.asset;
    // The message must carry this management number.
    asset.KANRI = 123;
    // An empty figure marks a case that must build; only the named element's text is then
    // compared.
    if (c.figure.empty()) {
        EXPECT_EQ(cellOf(c.section, buildScheduleRow(c.section, asset, kYear2016), c.suffix),
                  c.text);
        return;
    }
    try {
        buildScheduleRow(c.section, asset, kYear2016);
        ADD_FAILURE() << "no error";
    } catch (const EDataExportError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "管理番号 123 の資産で、" + c.figure + "が扱える金額の範囲を超えました。");
        EXPECT_EQ(error.Code(), EDataExportError::ErrorCode::AmountOutOfRange);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Limits, AmountRangeTest,
    ::testing::Values(
        RangeCase{"BookValuePlusDepreciationAtTheLimit", 1, newStraightLine([](AssetRecord& a) {
                      // (largest − 1 unit) + 1 unit is exactly the largest amount, which fits;
                      // 1600 shows it rounded up to 922337203685478.
                      a.MATUMISYOUKIN = kLargest - kUnit;
                      a.SYOUKINKEI = kUnit;
                  }),
                  "", "1600", "922337203685478"},
        RangeCase{"BookValuePlusDepreciationAboveTheLimit", 1, newStraightLine([](AssetRecord& a) {
                      // The largest amount plus one unit cannot be held, so the row stops with the
                      // figure for 1600.
                      a.MATUMISYOUKIN = kLargest;
                      a.SYOUKINKEI = kUnit;
                  }),
                  "期末帳簿価額と当期償却額の合計", "", ""},
        RangeCase{"OldMethodBookValuePlusDepreciationBelowTheLimit", 1,
                  oldStraightLine([](AssetRecord& a) {
                      // The smallest amount less one unit fails the same sum on the negative side.
                      a.MATUMISYOUKIN = kSmallest;
                      a.SYOUKINKEI = -kUnit;
                  }),
                  "期末帳簿価額と当期償却額の合計", "", ""},
        RangeCase{"UnadjustedDepreciationAtTheLimit", 2, newDecliningBalance([](AssetRecord& a) {
                      // INT64_MAX/2 units × 2 is INT64_MAX − 1 units, which fits. 2600 shows it
                      // truncated to 922337203685477, unlike the rounded 1600.
                      a.KISOKIN = Amount::fromUnits(INT64_MAX / 2);
                      a.SYOURITU = Rate{2, 0};
                  }),
                  "", "2600", "922337203685477"},
        RangeCase{"UnadjustedDepreciationAboveTheLimit", 2, newDecliningBalance([](AssetRecord& a) {
                      // One unit more makes the product INT64_MAX + 1 units, beyond the range.
                      a.KISOKIN = Amount::fromUnits(INT64_MAX / 2 + 1);
                      a.SYOURITU = Rate{2, 0};
                  }),
                  "償却基礎金額×償却率（調整前償却額）", "", ""},
        RangeCase{"CostLessAdjustedCostAboveTheLimit", 2, transitionTo200([](AssetRecord& a) {
                      // Subtracting a negative adjustment from the largest cost overflows.
                      a.SYUTOKIN = kLargest;
                      a.SYUTOKUKAGAKUCHOSEI = -kUnit;
                  }),
                  "取得価額と取得価額調整額の差", "", ""},
        RangeCase{"CostLessGuaranteeAtTheLimit", 3, leaseAsset([](AssetRecord& a) {
                      // (largest − 1 unit) − (−1 unit) lands exactly on the largest amount and is
                      // shown rounded.
                      a.SYUTOKIN = kLargest - kUnit;
                      a.ZANKAHOSYOUGAKU = -kUnit;
                  }),
                  "", "1900", "922337203685478"},
        RangeCase{"CostLessGuaranteeAboveTheLimit", 3, leaseAsset([](AssetRecord& a) {
                      a.SYUTOKIN = kLargest;
                      a.ZANKAHOSYOUGAKU = -kUnit;
                  }),
                  "取得価額から残価保証額を引いた額"}),
    test::ParamName());

// 24 lump-sum assets of 99,999,999,999,999.9999 yen used to total
// 555,325,592,629,045 yen; the tenth asset takes the sum out of the range.
TEST(ScheduleRowsTest, LumpSumTotalNamesTheAssetThatTakesItOutOfTheRange)
{
    // addToLumpSumTotal returns the new total or throws naming the asset's KANRI. On the throw,
    // total keeps the nine sums already added, which the last check confirms.
    Amount total;
    AssetRecord asset = lumpSumAsset();
    asset.KISOKIN = *Amount::parse("99999999999999.9999");
    try {
        for (asset.KANRI = 1; asset.KANRI <= 24; ++asset.KANRI) {
            total = addToLumpSumTotal(total, asset);
        }
        ADD_FAILURE() << "the total did not overflow: " << total.toText();
    } catch (const EDataExportError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "管理番号 10 の資産で、一括償却資産の償却基礎金額の合計が扱える金額の範囲を超え"
                  "ました。");
        EXPECT_EQ(error.Code(), EDataExportError::ErrorCode::AmountOutOfRange);
        EXPECT_EQ(total.units(), 9 * asset.KISOKIN.units());
    }
}

// --- Element lists ------------------------------------------------------------

TEST(ScheduleRowsTest, ElementListsOfTheSections)
{
    struct Expected {
        int section;
        std::string prefix;
        std::size_t size;
        std::string first;
        std::string last;
    };
    // Element counts per section, with the first and last suffix. Only sections 5 and 6 begin
    // without a ZOKUSEI element.
    const std::vector<Expected> sections{{1, "TEIGAKU_MEISAI_19_", 61, "ZOKUSEI", "4700"},
                                         {2, "TEIRITU_MEISAI_19_", 69, "ZOKUSEI", "5100"},
                                         {3, "LEASE_MEISAI_", 60, "ZOKUSEI", "4300"},
                                         {4, "KINTOUSHOUKYAKU_MEISAI_", 17, "ZOKUSEI", "1200"},
                                         {5, "SHOUGAKU_MEISAI_", 15, "0110", "0700"},
                                         {6, "IKKATU_MEISAI_", 15, "0110", "1000"}};
    for (const auto& e : sections) {
        SCOPED_TRACE(e.section);
        const auto names = scheduleElementNames(e.section);
        ASSERT_EQ(names.size(), e.size);
        EXPECT_EQ(names.front(), e.prefix + e.first);
        EXPECT_EQ(names.back(), e.prefix + e.last);
        std::set<std::string> distinct;
        for (const auto& name : names) {
            EXPECT_EQ(name.rfind(e.prefix, 0), 0u) << name;
            distinct.insert(name);
        }
        // No element name may repeat within a section.
        EXPECT_EQ(distinct.size(), names.size());
        // Every row of a section has one text per element.
        EXPECT_EQ(buildScheduleRow(e.section, assetOfSection(e.section), kYear2016).size(), e.size);
    }
    // Sections outside 1 to 6 have no element list.
    EXPECT_TRUE(scheduleElementNames(0).empty());
    EXPECT_TRUE(scheduleElementNames(7).empty());
}

TEST(ScheduleRowsTest, DecliningBalanceListsSubdivisionsBeforeTheirTotals)
{
    const auto names = scheduleElementNames(2);
    std::vector<std::string> suffixes;
    for (const auto& name : names)
        suffixes.push_back(suffixOf(name));
    // In the declining-balance list each subdivision precedes its total: 2510 before 2500 and 2610
    // before 2600.
    const std::vector<std::string> expected{"2400", "2510", "2500", "2610", "2600", "2700"};
    const auto at = std::find(suffixes.begin(), suffixes.end(), "2400");
    ASSERT_NE(at, suffixes.end());
    ASSERT_GE(suffixes.end() - at, 6);
    EXPECT_EQ(std::vector<std::string>(at, at + 6), expected);
}

TEST(ScheduleRowsTest, LumpSumTotalsElements)
{
    const auto names = ikkatuToukiElementNames();
    // Nine names, one for each text that ikkatuToukiTexts returns.
    const std::vector<std::string> expected{
        "IKKATU_TOUKI_0200", "IKKATU_TOUKI_0300", "IKKATU_TOUKI_0400",
        "IKKATU_TOUKI_0500", "IKKATU_TOUKI_0600", "IKKATU_TOUKI_0700",
        "IKKATU_TOUKI_0800", "IKKATU_TOUKI_0900", "IKKATU_TOUKI_1000"};
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.end()), expected);
}

TEST(ScheduleRowsTest, MethodCodesOfTheSections)
{
    // Maps each section to the method code kept in GSHOUHOU: sections 3 to 6 take codes 6, 3, 5
    // and 4, and any other section gives 0. This is the same pairing the export tests insert.
    const std::vector<std::pair<int, std::int32_t>> methods{{1, 1}, {2, 2}, {3, 6}, {4, 3},
                                                            {5, 5}, {6, 4}, {0, 0}, {7, 0}};
    for (const auto& [section, method] : methods)
        EXPECT_EQ(methodOfSection(section), method) << section;
}

TEST(ScheduleRowsTest, UnknownSectionGivesNoRow)
{
    // An unknown section returns an empty row rather than throwing.
    EXPECT_TRUE(buildScheduleRow(0, newStraightLine(), kYear2016).empty());
    EXPECT_TRUE(buildScheduleRow(7, newStraightLine(), kYear2016).empty());
}

}  // namespace
}  // namespace rendo
