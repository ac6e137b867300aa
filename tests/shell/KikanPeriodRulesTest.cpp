/*
 * Checks the two period rules, the mouse-up rule and the next-step rule, on a panel model with a
 * fixed fiscal year, a chosen start and end cell and a move flag. Each case runs one rule with a
 * context of variant, start slot and kaisino. It then compares the resulting start and end cells,
 * and any information message, with the case's expectations. The cases come in two groups: the
 * half-or-full-year variants and the other variants.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "shell/core/KikanPeriodRules.h"
#include "support/MessageRecorder.h"
#include "support/ParamName.h"

namespace rendo {
namespace {

// The two rules word their mid-year message differently, and both texts end in a carriage return,
// so the comparison is exact down to that character.
constexpr const char* kMouseUpMidYear = "期中開始のため、計算対象期間は「通期」を設定します。\r";
constexpr const char* kNextMidYear = "期中開始のため、計算対象期間は通期に設定します。\r";

// Picks which of the two rule functions the test calls.
enum class When { MouseUp, Next };

struct RuleCase {
    std::string name;
    When when;
    std::string variant;
    std::int32_t kaisino;
    // The cell where the data starts; the mid-year cases use 8 with kaisino 7.
    std::int32_t startSlot;
    // The fiscal year's last month, 12 for a whole year.
    int lastMonth;
    // False in the single-cell cases, where start and end are the same cell and the start is
    // expected to go back to startSlot (9..9 becomes 0..15 for RC, 4..9 for RC_G).
    bool kikanMove;
    std::int32_t stno;
    std::int32_t edno;
    std::int32_t expectedStno;
    std::int32_t expectedEdno;
    std::string message;  // "" when none is shown
};

// Lets gtest print a failing case by its name alone instead of by its raw bytes.
void PrintTo(const RuleCase& c, std::ostream* out)
{
    *out << c.name;
}

class KikanPeriodRulesTest : public ::testing::TestWithParam<RuleCase> {};

TEST_P(KikanPeriodRulesTest, ConstrainsTheChosenRange)
{
    const auto& c = GetParam();
    KikanPanelModel panel(*Date::fromYmd(2030, 1, 1));
    const Date start = *Date::fromYmd(2024, 1, 1);
    // The fiscal year runs from 2024-01-01 to the 28th of lastMonth, so lastMonth 6 gives a
    // half-year period.
    panel.SetKikan(99, start, *Date::fromYmd(2024, c.lastMonth, 28), start);
    panel.SetKikanMove(c.kikanMove);
    panel.SetStno(c.stno);
    panel.SetEdno(c.edno);

    // The recorder is created right before the rule call, so only what that call shows is checked.
    test::MessageRecorder messages;
    const KikanPeriodContext context{c.variant, c.startSlot, c.kaisino};
    if (c.when == When::MouseUp) {
        applyKikanMouseUpRules(panel, context);
    } else {
        applyKikanNextRules(panel, context);
    }

    EXPECT_EQ(panel.Stno(), c.expectedStno);
    EXPECT_EQ(panel.Edno(), c.expectedEdno);
    if (c.message.empty()) {
        EXPECT_TRUE(messages.shown().empty());
    } else {
        // ASSERT stops the test before index 0 is read when the count is not exactly one.
        ASSERT_EQ(messages.shown().size(), 1U);
        EXPECT_EQ(messages.shown()[0].text, c.message);
        EXPECT_EQ(messages.shown()[0].kind, MessageKind::Information);
        EXPECT_EQ(messages.shown()[0].buttons, MessageButtons::Ok);
    }
}

using enum When;

// Traced example: in EndInSecondHalfGivesFullYear the end 9 lies past the half-year closing cell
// 7, so the range becomes 0..15. In MidYearShortRangeTold, 8..12 is widened to 8..15 and the
// message is shown once.
INSTANTIATE_TEST_SUITE_P(
    HalfOrFullYear, KikanPeriodRulesTest,
    ::testing::Values(
        RuleCase{"EndInFirstHalfGivesFirstHalf", MouseUp, "HJ", 1, 0, 12, true, 2, 5, 0, 7, ""},
        RuleCase{"EndOnFirstHalfClosing", MouseUp, "RC", 1, 0, 12, true, 0, 7, 0, 7, ""},
        RuleCase{"EndInSecondHalfGivesFullYear", MouseUp, "HJ", 1, 0, 12, true, 0, 9, 0, 15, ""},
        RuleCase{"SingleCellStartsAtTheDataStart", MouseUp, "RC", 1, 0, 12, false, 9, 9, 0, 15, ""},
        RuleCase{"MidYearFullRangeNoMessage", MouseUp, "HJ", 7, 8, 12, true, 8, 15, 8, 15, ""},
        RuleCase{"MidYearShortRangeTold", MouseUp, "RC", 7, 8, 12, true, 8, 12, 8, 15,
                 kMouseUpMidYear},
        // The start is put back first, so only a short end is told.
        RuleCase{"MidYearLateStartPutBackQuietly", MouseUp, "HJ", 4, 4, 12, true, 9, 15, 4, 15, ""},
        RuleCase{"NextEndInFirstHalf", Next, "HJ", 1, 0, 12, true, 0, 3, 0, 7, ""},
        RuleCase{"NextMidYearShortRange", Next, "RC", 7, 8, 12, true, 8, 10, 8, 15, kNextMidYear},
        RuleCase{"NextMidYearFullRange", Next, "HJ", 7, 8, 12, true, 8, 15, 8, 15, ""}),
    test::ParamName());

// For SY, a start on a closing cell moves back one (7 to 6, or 11 to 10 on Next). For UG_G, an end
// just before a closing cell moves onto it (14 to 15, 6 to 7), while 5 stays. Next leaves UG_G
// alone, and ST keeps any range.
INSTANTIATE_TEST_SUITE_P(
    OtherVariants, KikanPeriodRulesTest,
    ::testing::Values(
        RuleCase{"SyStartOnClosingMovesBack", MouseUp, "SY", 1, 0, 12, true, 7, 12, 6, 12, ""},
        RuleCase{"SyStartOnMonthStays", MouseUp, "SY", 1, 0, 12, true, 6, 12, 6, 12, ""},
        RuleCase{"SyOnNext", Next, "SY", 1, 0, 12, true, 11, 15, 10, 15, ""},
        RuleCase{"UgEndBeforeLastGoesToYearEnd", MouseUp, "UG_G", 1, 0, 12, true, 0, 14, 0, 15, ""},
        RuleCase{"UgEndBeforeQuarterClosing", MouseUp, "UG_G", 1, 0, 12, true, 0, 6, 0, 7, ""},
        RuleCase{"UgEndMidQuarterStays", MouseUp, "UG_G", 1, 0, 12, true, 0, 5, 0, 5, ""},
        RuleCase{"UgHalfYearEndsOnItsLastCell", MouseUp, "UG_G", 1, 0, 6, true, 0, 6, 0, 7, ""},
        RuleCase{"UgUntouchedOnNext", Next, "UG_G", 1, 0, 12, true, 0, 6, 0, 6, ""},
        RuleCase{"OtherVariantKeepsTheRange", MouseUp, "ST", 1, 0, 12, true, 3, 9, 3, 9, ""},
        RuleCase{"OtherVariantSingleCellToDataStart", MouseUp, "RC_G", 1, 4, 12, false, 9, 9, 4, 9,
                 ""}),
    test::ParamName());

}  // namespace
}  // namespace rendo
