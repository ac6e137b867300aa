/*
 * Exercises KikanPanelModel, a strip of sixteen slots that holds a year's months, a "・" marker
 * after every third month and a final "決" cell, together with the start and end slots (Stno, Edno)
 * chosen on it. SetKikan fills the strip from a closing day and the year's dates. It uses the
 * static monthDate to find each month's closing date, and it marks slots before the first data or
 * past the year as unusable or hidden. Mouse presses, drags and arrow keys build a pending range
 * that replaces Stno and Edno only on releaseMouse or commitPending, and a later SetKikan drops
 * it. The helpers below flatten the strip into strings, so each case compares a single line.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "shell/core/KikanPanelModel.h"
#include "support/Dates.h"
#include "support/ParamName.h"

namespace rendo {
namespace {

using rendo::test::ymd;

// The sixteen cell texts joined by spaces, "-" for a cell without text.
std::string cellTexts(const KikanPanelModel& panel)
{
    std::string joined;
    for (int slot = 0; slot < KikanPanelModel::kSlotCount; ++slot) {
        const std::string& text = panel.cellText(slot);
        // The first slot gets no leading space, so sixteen slots give exactly fifteen separators,
        // and a six-month year ends in eight dashes.
        joined += (slot == 0 ? "" : " ") + (text.empty() ? std::string("-") : text);
    }
    return joined;
}

// One letter a cell: N normal, S selected, F finalised, U unusable, H hidden.
std::string cellLooks(const KikanPanelModel& panel)
{
    std::string looks;
    for (int slot = 0; slot < KikanPanelModel::kSlotCount; ++slot) {
        // A look not listed adds no letter, so the string comes out shorter than sixteen and the
        // comparison fails instead of passing silently.
        switch (panel.cellLook(slot)) {
            case KikanPanelModel::CellLook::Normal:
                looks += 'N';
                break;
            case KikanPanelModel::CellLook::Selected:
                looks += 'S';
                break;
            case KikanPanelModel::CellLook::Finalised:
                looks += 'F';
                break;
            case KikanPanelModel::CellLook::Unusable:
                looks += 'U';
                break;
            case KikanPanelModel::CellLook::Hidden:
                looks += 'H';
                break;
        }
    }
    return looks;
}

// Bundles the four arguments SetKikan takes, in its order: closing day, year start, year end and
// the first date with data.
struct Year {
    std::int32_t closingDay;
    Date start;
    Date end;
    Date firstData;
};

// Every fixture uses closing day 99, which the MonthDate cases show gives month-end closing: April
// 2024 with 99 closes on 30 April.
const Year kCalendarYear{99, ymd(2024, 1, 1), ymd(2024, 12, 31), ymd(2024, 1, 1)};
const Year kAprilYear{99, ymd(2024, 4, 1), ymd(2025, 3, 31), ymd(2024, 4, 1)};
const Year kHalfYear{99, ymd(2024, 1, 1), ymd(2024, 6, 30), ymd(2024, 1, 1)};
// Data begins on 15 October, which falls in slot 8 (4 5 6 ・ 7 8 9 ・ 10), so slots 0 to 7 become
// unusable.
const Year kMidYearStart{99, ymd(2024, 4, 1), ymd(2025, 3, 31), ymd(2024, 10, 15)};

// The fixed today lies after every fixture year, so no case depends on the clock; KikanMove is set
// before SetKikan, and with it off the initial range starts as a single cell (8 to 8 in the
// mid-year case).
KikanPanelModel panelFor(const Year& year, bool kikanMove = true)
{
    KikanPanelModel panel(ymd(2030, 6, 1));
    panel.SetKikanMove(kikanMove);
    panel.SetKikan(year.closingDay, year.start, year.end, year.firstData);
    return panel;
}

TEST(KikanPanelModelTest, CreatedForTheCalendarYearOfToday)
{
    // Without SetKikan the panel takes the calendar year of the date given, so August 2023 still
    // shows months 1 to 12 and selects all slots from 0 to 15.
    const KikanPanelModel panel(ymd(2023, 8, 9));
    EXPECT_EQ(panel.Stno(), 0);
    EXPECT_EQ(panel.Edno(), 15);
    EXPECT_EQ(panel.LastNo(), 15);
    EXPECT_TRUE(panel.KikanMove());
    EXPECT_EQ(cellTexts(panel), "1 2 3 ・ 4 5 6 ・ 7 8 9 ・ 10 11 12 決");
}

// k counts closing dates from the start, zero-based: k=0 is the first closing date on or after the
// start date.
struct MonthDateCase {
    std::string name;
    Date start;
    std::int32_t k;
    std::int32_t closingDay;
    Date expected;
};

void PrintTo(const MonthDateCase& c, std::ostream* out)
{
    *out << c.name;
}

class MonthDateTest : public ::testing::TestWithParam<MonthDateCase> {};

TEST_P(MonthDateTest, ClosingDateOfTheKthMonth)
{
    const auto& c = GetParam();
    // Traces: a start on 25 January with closing day 20 has passed January's 20th, so k=0 gives 20
    // February; a start on 31 January with closing day 25 gives 25 February for k=0 and 25 March
    // for k=1; closing day 0 or 31 returns the start date unchanged for any k.
    EXPECT_EQ(KikanPanelModel::monthDate(c.start, c.k, c.closingDay), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MonthDateTest,
    ::testing::Values(
        MonthDateCase{"MonthEndFirstMonth", ymd(2024, 4, 1), 0, 99, ymd(2024, 4, 30)},
        MonthDateCase{"LeapFebruary", ymd(2024, 1, 1), 1, 99, ymd(2024, 2, 29)},
        MonthDateCase{"CommonFebruary", ymd(2023, 1, 1), 1, 99, ymd(2023, 2, 28)},
        MonthDateCase{"AcrossTheYear", ymd(2024, 11, 1), 2, 99, ymd(2025, 1, 31)},
        MonthDateCase{"ClosingBeforeStartDay", ymd(2024, 1, 25), 0, 20, ymd(2024, 2, 20)},
        MonthDateCase{"ClosingAfterStartDay", ymd(2024, 1, 15), 0, 20, ymd(2024, 1, 20)},
        MonthDateCase{"ClosingOnStartDay", ymd(2024, 1, 20), 3, 20, ymd(2024, 4, 20)},
        MonthDateCase{"LongMonthIntoShort", ymd(2024, 1, 31), 1, 25, ymd(2024, 3, 25)},
        MonthDateCase{"ClosingDayZero", ymd(2024, 1, 15), 3, 0, ymd(2024, 1, 15)},
        MonthDateCase{"ClosingDayThirtyOne", ymd(2024, 1, 15), 3, 31, ymd(2024, 1, 15)}),
    test::ParamName());

// lastNo is the slot of the closing cell, highest the last slot a press may select, firstUsable
// the first slot at or after the data start, stno and edno the initial range, and texts and looks
// the flattened strip.
struct SetKikanCase {
    std::string name;
    Year year;
    bool kikanMove;
    std::int32_t lastNo;
    std::int32_t highest;
    std::int32_t firstUsable;
    std::int32_t stno;
    std::int32_t edno;
    std::string texts;
    std::string looks;
};

void PrintTo(const SetKikanCase& c, std::ostream* out)
{
    *out << c.name;
}

class SetKikanTest : public ::testing::TestWithParam<SetKikanCase> {};

TEST_P(SetKikanTest, FillsTheCellsOfTheYear)
{
    const auto& c = GetParam();
    const KikanPanelModel panel = panelFor(c.year, c.kikanMove);
    EXPECT_EQ(panel.LastNo(), c.lastNo);
    EXPECT_EQ(panel.highestSelectableSlot(), c.highest);
    EXPECT_EQ(panel.firstUsableSlot(), c.firstUsable);
    EXPECT_EQ(panel.Stno(), c.stno);
    EXPECT_EQ(panel.Edno(), c.edno);
    EXPECT_EQ(cellTexts(panel), c.texts);
    EXPECT_EQ(cellLooks(panel), c.looks);
    EXPECT_FALSE(panel.closingDayRejected());
}

// Six months take slots 0 to 6 with one marker, so the closing cell lands on slot 7 and slots 8 to
// 15 are hidden; five months end at slot 6. Labels follow the month of each closing date: with
// closing day 20 and a year from 21 April, the first month closes on 20 May, so the strip starts
// at 5.
INSTANTIATE_TEST_SUITE_P(
    Cases, SetKikanTest,
    ::testing::Values(
        SetKikanCase{"CalendarYear", kCalendarYear, true, 15, 15, 0, 0, 15,
                     "1 2 3 ・ 4 5 6 ・ 7 8 9 ・ 10 11 12 決", "SSSSSSSSSSSSSSSS"},
        SetKikanCase{"AprilYear", kAprilYear, true, 15, 15, 0, 0, 15,
                     "4 5 6 ・ 7 8 9 ・ 10 11 12 ・ 1 2 3 決", "SSSSSSSSSSSSSSSS"},
        SetKikanCase{"ClosingOnTheTwentieth",
                     Year{20, ymd(2024, 4, 21), ymd(2025, 4, 20), ymd(2024, 4, 21)}, true, 15, 15,
                     0, 0, 15, "5 6 7 ・ 8 9 10 ・ 11 12 1 ・ 2 3 4 決", "SSSSSSSSSSSSSSSS"},
        SetKikanCase{"SixMonthYear", kHalfYear, true, 7, 7, 0, 0, 7,
                     "1 2 3 ・ 4 5 6 決 - - - - - - - -", "SSSSSSSSHHHHHHHH"},
        SetKikanCase{"FiveMonthYear", Year{99, ymd(2024, 1, 1), ymd(2024, 5, 31), ymd(2024, 1, 1)},
                     true, 6, 6, 0, 0, 6, "1 2 3 ・ 4 5 決 - - - - - - - - -", "SSSSSSSHHHHHHHHH"},
        SetKikanCase{"DataStartsMidYear", kMidYearStart, true, 15, 15, 8, 8, 15,
                     "4 5 6 ・ 7 8 9 ・ 10 11 12 ・ 1 2 3 決", "UUUUUUUUSSSSSSSS"},
        SetKikanCase{"OneCellWithoutFreeMoving", kMidYearStart, false, 15, 15, 8, 8, 8,
                     "4 5 6 ・ 7 8 9 ・ 10 11 12 ・ 1 2 3 決", "UUUUUUUUSNNNNNNN"}),
    test::ParamName());

TEST(KikanPanelModelTest, UnusableClosingDayKeepsTheStartDate)
{
    // Closing day 31 is rejected, so every month reuses the start date: slot 0 and slot 14 both
    // read 4, yet the strip keeps its full length up to slot 15.
    KikanPanelModel panel(ymd(2030, 6, 1));
    panel.SetKikan(31, ymd(2024, 4, 1), ymd(2025, 3, 31), ymd(2024, 4, 1));
    EXPECT_TRUE(panel.closingDayRejected());
    EXPECT_EQ(panel.cellText(0), "4");
    EXPECT_EQ(panel.cellText(14), "4");
    EXPECT_EQ(panel.LastNo(), 15);
}

TEST(KikanPanelModelTest, WithoutTheClosingColumnTheLastCellIsNotSelectable)
{
    // The 決 cell still exists at slot 7 for LastNo but cannot be pressed, so the selection ends at
    // 6, and slots past the year show as unusable rather than hidden.
    KikanPanelModel panel(ymd(2030, 6, 1));
    panel.setClosingColumn(false);
    panel.SetKikan(99, kHalfYear.start, kHalfYear.end, kHalfYear.firstData);
    EXPECT_EQ(panel.highestSelectableSlot(), 6);
    EXPECT_EQ(panel.LastNo(), 7);
    EXPECT_EQ(panel.Edno(), 6);
    EXPECT_EQ(cellLooks(panel), "SSSSSSSNUUUUUUUU");
    EXPECT_FALSE(panel.pressCell(7));
}

TEST(KikanPanelModelTest, SettersClampAndReportChanges)
{
    // kHalfYear ends at slot 7, so SetEdno(15) clamps to 7 and returns false because nothing
    // changed. Slot 2 is the third month and slot 5 the fifth, because the marker at slot 3 is not
    // counted as a month.
    KikanPanelModel panel = panelFor(kHalfYear);
    EXPECT_FALSE(panel.SetEdno(15)) << "already at the last usable slot";
    EXPECT_EQ(panel.Edno(), 7);
    EXPECT_TRUE(panel.SetEdno(5));
    EXPECT_TRUE(panel.SetStno(2));
    EXPECT_FALSE(panel.SetStno(2));
    EXPECT_EQ(panel.startMonthNo(), 3);
    EXPECT_EQ(panel.endMonthNo(), 5);

    EXPECT_TRUE(panel.SetKikanMove(false));
    EXPECT_EQ(panel.Edno(), 2) << "a single cell: the end follows the start";
    EXPECT_FALSE(panel.SetKikanMove(false));

    panel.SetStno(16);
    EXPECT_EQ(panel.startMonthNo(), 16) << "outside the strip the value itself";
    panel.SetStno(-1);
    EXPECT_EQ(panel.startMonthNo(), -1);
}

TEST(KikanPanelModelTest, FinalisedCellsOutsideTheSelection)
{
    // In finalised mode the slots before the start (0 to 2) show F instead of N; turning the mode
    // off turns them back to N and leaves the selection as it was.
    KikanPanelModel panel = panelFor(kCalendarYear);
    panel.SetKakuteiMode(true);
    panel.SetKakuteiMNo(5);
    panel.SetStno(3);
    EXPECT_EQ(cellLooks(panel), "FFFSSSSSSSSSSSSS");
    panel.SetKakuteiMode(false);
    EXPECT_EQ(cellLooks(panel), "NNNSSSSSSSSSSSSS");
}

// A gesture on the strip: what happens and on which cell.
enum class Act { Press, Drag, Release, Left, Right, ShiftLeft, ShiftRight, Commit };

// slot is read only for Press and Drag; the other acts ignore it, which is why it defaults to 0.
struct PanelStep {
    Act act;
    std::int32_t slot = 0;
};

struct GestureCase {
    std::string name;
    Year year;
    bool kikanMove;
    std::vector<PanelStep> steps;
    std::int32_t stno;
    std::int32_t edno;
};

void PrintTo(const GestureCase& c, std::ostream* out)
{
    *out << c.name;
}

class GestureTest : public ::testing::TestWithParam<GestureCase> {};

// Steps run in order. Every Release must report true, even after an ignored press or drag, and no
// pending range may remain at the end.
TEST_P(GestureTest, ChoosesTheRange)
{
    const auto& c = GetParam();
    KikanPanelModel panel = panelFor(c.year, c.kikanMove);
    for (const PanelStep& step : c.steps) {
        switch (step.act) {
            case Act::Press:
                panel.pressCell(step.slot);
                break;
            case Act::Drag:
                panel.dragOverCell(step.slot);
                break;
            case Act::Release:
                EXPECT_TRUE(panel.releaseMouse());
                break;
            case Act::Left:
                panel.moveLeft(false);
                break;
            case Act::Right:
                panel.moveRight(false);
                break;
            case Act::ShiftLeft:
                panel.moveLeft(true);
                break;
            case Act::ShiftRight:
                panel.moveRight(true);
                break;
            case Act::Commit:
                panel.commitPending();
                break;
        }
    }
    EXPECT_EQ(panel.Stno(), c.stno);
    EXPECT_EQ(panel.Edno(), c.edno);
    EXPECT_FALSE(panel.hasPending());
}

using enum Act;

// A press on a hidden cell (9 in the half year) or an unusable one (3, before the October data)
// leaves the committed range untouched. Dragging onto such a cell keeps the range at the pressed
// cell alone: press 10, drag 5 gives 10 to 10.
INSTANTIATE_TEST_SUITE_P(
    Mouse, GestureTest,
    ::testing::Values(
        GestureCase{
            "PressDragRelease", kCalendarYear, true, {{Press, 2}, {Drag, 5}, {Release}}, 2, 5},
        GestureCase{"DragBackwards", kCalendarYear, true, {{Press, 9}, {Drag, 4}, {Release}}, 4, 9},
        GestureCase{"ClickOneCell", kCalendarYear, true, {{Press, 6}, {Release}}, 6, 6},
        GestureCase{"BeyondTheYearKeepsTheRange", kHalfYear, true, {{Press, 9}, {Release}}, 0, 7},
        GestureCase{
            "BeforeTheDataKeepsTheRange", kMidYearStart, true, {{Press, 3}, {Release}}, 8, 15},
        GestureCase{"DragIgnoredWithoutFreeMoving",
                    kCalendarYear,
                    false,
                    {{Press, 2}, {Drag, 6}, {Release}},
                    2,
                    2},
        GestureCase{"DragOverUnusableCellIgnored",
                    kMidYearStart,
                    true,
                    {{Press, 10}, {Drag, 5}, {Release}},
                    10,
                    10},
        GestureCase{"DragOverHiddenCellIgnored",
                    kHalfYear,
                    true,
                    {{Press, 2}, {Drag, 12}, {Release}},
                    2,
                    2},
        GestureCase{"DragWithoutPressIgnored", kCalendarYear, true, {{Drag, 4}, {Release}}, 0, 15}),
    test::ParamName());

// A plain arrow moves a single start cell and collapses the range onto it, so from 0 to 15 one
// Right gives 1 to 1. Shift moves the end with the start as its anchor, so from 3 to 3 three
// ShiftLefts give 0 to 3. Without free moving, Shift acts like a plain arrow. Moves stop at slot
// 0, at the data start (8) and at the closing cell (7 in the half year).
INSTANTIATE_TEST_SUITE_P(
    Keys, GestureTest,
    ::testing::Values(
        GestureCase{"RightMovesTheStartCell", kCalendarYear, true, {{Right}, {Commit}}, 1, 1},
        GestureCase{
            "RightRightLeft", kCalendarYear, true, {{Right}, {Right}, {Left}, {Commit}}, 1, 1},
        GestureCase{"LeftStopsAtTheFirstCell", kCalendarYear, true, {{Left}, {Commit}}, 0, 0},
        GestureCase{
            "LeftStopsAtTheDataStart", kMidYearStart, true, {{Left}, {Left}, {Commit}}, 8, 8},
        GestureCase{"RightStopsAtTheYearEnd",
                    kHalfYear,
                    true,
                    {{Right},
                     {Right},
                     {Right},
                     {Right},
                     {Right},
                     {Right},
                     {Right},
                     {Right},
                     {Right},
                     {Commit}},
                    7,
                    7},
        GestureCase{"ShiftLeftMovesTheEnd",
                    kCalendarYear,
                    true,
                    {{ShiftLeft}, {ShiftLeft}, {Commit}},
                    0,
                    13},
        GestureCase{
            "ShiftRightStopsAtTheYearEnd", kCalendarYear, true, {{ShiftRight}, {Commit}}, 0, 15},
        GestureCase{"ShiftAcrossTheAnchor",
                    kCalendarYear,
                    true,
                    {{Right}, {Right}, {Right}, {ShiftLeft}, {ShiftLeft}, {ShiftLeft}, {Commit}},
                    0,
                    3},
        GestureCase{"ShiftWithoutFreeMovingMovesOneCell",
                    kCalendarYear,
                    false,
                    {{ShiftRight}, {ShiftRight}, {Commit}},
                    2,
                    2},
        GestureCase{"PressDropsAPendingKeyRange",
                    kCalendarYear,
                    true,
                    {{Right}, {Press, 9}, {Release}},
                    9,
                    9}),
    test::ParamName());

TEST(KikanPanelModelTest, DragShowsTheRangeBeforeItIsCommitted)
{
    // Press and drag repaint only the looks: Stno and Edno stay 0 to 15 until releaseMouse commits
    // 4 to 6.
    KikanPanelModel panel = panelFor(kCalendarYear);
    ASSERT_TRUE(panel.pressCell(4));
    EXPECT_EQ(cellLooks(panel), "NNNNSNNNNNNNNNNN") << "only the pressed cell at first";
    ASSERT_TRUE(panel.dragOverCell(6));
    EXPECT_EQ(cellLooks(panel), "NNNNSSSNNNNNNNNN");
    EXPECT_EQ(panel.Stno(), 0);
    EXPECT_EQ(panel.Edno(), 15);
    EXPECT_FALSE(panel.dragOverCell(6)) << "the same cell again changes nothing";
    panel.releaseMouse();
    EXPECT_EQ(cellLooks(panel), "NNNNSSSNNNNNNNNN");
}

TEST(KikanPanelModelTest, NewYearDropsAHalfDoneChoice)
{
    // SetKikan drops both the pending key move and the open press, so the later releaseMouse
    // commits nothing and the new year's full range of 0 to 15 stands.
    KikanPanelModel panel = panelFor(kCalendarYear);
    panel.moveRight(false);
    panel.pressCell(4);
    panel.SetKikan(99, kAprilYear.start, kAprilYear.end, kAprilYear.firstData);
    EXPECT_FALSE(panel.hasPending());
    panel.releaseMouse();
    EXPECT_EQ(panel.Stno(), 0);
    EXPECT_EQ(panel.Edno(), 15);
}

}  // namespace
}  // namespace rendo
