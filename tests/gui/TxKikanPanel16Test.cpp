/*
 * Tests the sixteen-cell period strip TxKikanPanel16 as a widget: its cell geometry and defaults,
 * how mouse presses, drags, keys and focus changes set the start and end cells (Stno, Edno), and
 * which colour each cell is painted in. The helpers send raw events where the test framework's own
 * events would lose a held button or modifier. They read colours back from a fresh grab of the
 * widget. Most tests first set an April-to-March year with SetKikan. The mouse and key tests count
 * mouseUp signals and expect one for each committed choice.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <ostream>
#include <string>
#include <vector>

#include "shell/core/KikanPeriodRules.h"
#include "shell/gui/TxKikanPanel16.h"
#include "support/Dates.h"
#include "support/MessageRecorder.h"
#include "support/ParamName.h"

namespace rendo::gui {
namespace {

using rendo::test::ymd;

// Sets a twelve-month year from 1 April 2024 to 31 March 2025 that starts on its first day; the
// colour and key tests rely on this year.
void setAprilYear(TxKikanPanel16& panel)
{
    panel.SetKikan(99, ymd(2024, 4, 1), ymd(2025, 3, 31), ymd(2024, 4, 1));
}

QPoint cellCentre(const TxKikanPanel16& panel, std::int32_t slot)
{
    // The centre of a cell, in the panel's own coordinates, is where the mouse helpers press and
    // release, so no event lands on the edge between two cells.
    return panel.cellRect(slot).center();
}

// A move with the left button held, sent directly: the test framework's own
// move does not reliably carry the held button to a widget.
void dragTo(TxKikanPanel16& panel, std::int32_t slot)
{
    const QPoint local = cellCentre(panel, slot);
    // The changing button is NoButton while the held buttons carry LeftButton, as in a real move
    // during a drag.
    QMouseEvent move(QEvent::MouseMove, QPointF(local), QPointF(panel.mapToGlobal(local)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&panel, &move);
}

// A key pressed while Shift stays down: the test framework's own click with a
// modifier would press and release Shift around it.
void keyWithShiftHeld(TxKikanPanel16& panel, Qt::Key key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::ShiftModifier);
    QApplication::sendEvent(&panel, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::ShiftModifier);
    QApplication::sendEvent(&panel, &release);
}

// The colour inside a cell, away from its bevel and text.
QColor groundOf(TxKikanPanel16& panel, std::int32_t slot)
{
    // Each call grabs a new picture, so the colour follows any setter called since the previous
    // call.
    const QImage image = panel.grab().toImage();
    const QRect cell = panel.cellRect(slot);
    return image.pixelColor(cell.left() + 2, cell.top() + 2);
}

TEST(TxKikanPanel16Test, SixteenCellsAcrossTheStrip)
{
    TxKikanPanel16 panel;
    // 242 by 22 pixels: a border of 4 pixels on each side leaves 234 by 14 pixels for the cells.
    EXPECT_EQ(panel.size(), QSize(242, 22));
    EXPECT_EQ(panel.focusPolicy(), Qt::StrongFocus);
    // 234 pixels for sixteen cells: the first ten get the spare pixels.
    EXPECT_EQ(panel.cellRect(0), QRect(4, 4, 15, 14));
    // 234 = 16 × 14 + 10, so cells 0 to 9 are 15 wide and cells 10 to 15 are 14 wide: cell 9
    // starts at 4 + 9 × 15 = 139, cell 10 at 154, and cell 15 ends at 154 + 6 × 14 − 1 = 237.
    EXPECT_EQ(panel.cellRect(9), QRect(139, 4, 15, 14));
    EXPECT_EQ(panel.cellRect(10), QRect(154, 4, 14, 14));
    EXPECT_EQ(panel.cellRect(15).right(), 237);
    // x = 2 lies in the left border, so no cell is hit and slotAt gives −1; x = 160 falls inside
    // cell 10, which spans 154 to 167.
    EXPECT_EQ(panel.slotAt(QPoint(2, 10)), -1);
    EXPECT_EQ(panel.slotAt(QPoint(160, 10)), 10);
}

TEST(TxKikanPanel16Test, StartsWithTheWholeCalendarYear)
{
    TxKikanPanel16 panel;
    // Without SetKikan the strip starts with all sixteen cells chosen, 0 to 15.
    EXPECT_EQ(panel.Stno(), 0);
    EXPECT_EQ(panel.Edno(), 15);
    EXPECT_EQ(panel.GetLastNo(), 15);
    // These default colours for selection, disabled and finalised cells are the same values the
    // painting test reads back from the grabbed picture.
    EXPECT_EQ(panel.BackColor(), QColor(0, 0, 0x80));
    EXPECT_EQ(panel.DisabelColor(), QColor(0xC0, 0xC0, 0xC0));
    EXPECT_EQ(panel.KakuteiBackColor(), QColor(0xFF, 0x80, 0x40));
}

struct MouseCase {
    std::string name;
    // The year: months from April, 12 or 6.
    int months;
    // With false, the press alone decides the range and later moves are ignored:
    // NoDragWithoutFreeMoving presses 4, drags over 5 and 6, and still gets 4 to 4.
    bool kikanMove;
    // The cell pressed; the release happens over the last cell of dragOver, or over this cell when
    // dragOver is empty.
    std::int32_t press;
    std::vector<std::int32_t> dragOver;
    // The range expected after the release.
    std::int32_t stno;
    std::int32_t edno;
};

// gtest prints a parameter through this overload, so a failing case is reported by its name.
void PrintTo(const MouseCase& c, std::ostream* out)
{
    *out << c.name;
}

class TxKikanPanel16MouseTest : public ::testing::TestWithParam<MouseCase> {};

TEST_P(TxKikanPanel16MouseTest, PressDragRelease)
{
    const auto& c = GetParam();
    TxKikanPanel16 panel;
    panel.SetKikanMove(c.kikanMove);
    // A months value of 12 gives April 2024 to March 2025; any other value gives April to
    // September 2024.
    panel.SetKikan(99, ymd(2024, 4, 1), c.months == 12 ? ymd(2025, 3, 31) : ymd(2024, 9, 30),
                   ymd(2024, 4, 1));
    panel.show();
    // The spy is created after SetKikan and show, so it counts only the signal the press and
    // release below cause.
    QSignalSpy mouseUps(&panel, &TxKikanPanel16::mouseUp);

    QTest::mousePress(&panel, Qt::LeftButton, Qt::NoModifier, cellCentre(panel, c.press));
    for (const std::int32_t slot : c.dragOver) {
        dragTo(panel, slot);
    }
    QTest::mouseRelease(&panel, Qt::LeftButton, Qt::NoModifier,
                        cellCentre(panel, c.dragOver.empty() ? c.press : c.dragOver.back()));

    EXPECT_EQ(panel.Stno(), c.stno);
    EXPECT_EQ(panel.Edno(), c.edno);
    // Exactly one mouseUp for each press and release, whether or not the drag changed anything.
    EXPECT_EQ(mouseUps.count(), 1);
}

// DragLeft shows that the range is ordered whichever way the drag runs: a press on 12 and a drag
// back to 9 gives 9 to 12. In the six-month year, a press on cell 10 leaves 0 to 7 in place, and a
// drag past cell 6 over 9 and 12 leaves the end at 6.
INSTANTIATE_TEST_SUITE_P(
    Cases, TxKikanPanel16MouseTest,
    ::testing::Values(MouseCase{"OneCell", 12, true, 5, {}, 5, 5},
                      MouseCase{"DragRight", 12, true, 2, {3, 4, 5}, 2, 5},
                      MouseCase{"DragLeft", 12, true, 12, {11, 9}, 9, 12},
                      MouseCase{"NoDragWithoutFreeMoving", 12, false, 4, {5, 6}, 4, 4},
                      MouseCase{"BeyondTheYearKeepsTheRange", 6, true, 10, {}, 0, 7},
                      MouseCase{"DragIntoHiddenCellsStops", 6, true, 5, {6, 9, 12}, 5, 6}),
    test::ParamName());

TEST(TxKikanPanel16Test, SelectedCellsAreDrawnInTheSelectionColours)
{
    TxKikanPanel16 panel;
    setAprilYear(panel);
    // The setters choose cells 2 to 5 directly and emit no mouseUp; cells 1 and 6, just outside
    // the range, keep the button colour.
    panel.SetStno(2);
    panel.SetEdno(5);
    const QColor buttonFace = panel.palette().color(QPalette::Button);
    EXPECT_EQ(groundOf(panel, 1), buttonFace);
    EXPECT_EQ(groundOf(panel, 2), QColor(0, 0, 0x80));
    EXPECT_EQ(groundOf(panel, 5), QColor(0, 0, 0x80));
    EXPECT_EQ(groundOf(panel, 6), buttonFace);

    panel.SetKakuteiMode(true);
    // With finalised mode and number 3, cell 0 shows the finalised colour, while cell 2, which is
    // also selected, keeps the selection colour.
    panel.SetKakuteiMNo(3);
    EXPECT_EQ(groundOf(panel, 0), QColor(0xFF, 0x80, 0x40));
    EXPECT_EQ(groundOf(panel, 2), QColor(0, 0, 0x80)) << "the selection wins";

    // Disabling overrides both: cell 3, which is selected, turns grey.
    panel.setEnabled(false);
    EXPECT_EQ(groundOf(panel, 3), QColor(0xC0, 0xC0, 0xC0));
}

// The owner's period rules run on mouse-up and the strip shows their result.
TEST(TxKikanPanel16Test, OwnerRulesApplyOnMouseUp)
{
    TxKikanPanel16 panel;
    setAprilYear(panel);
    panel.show();
    test::MessageRecorder messages;
    // The rules run inside the mouseUp emission, before the release returns. update() repaints the
    // strip so that the grab shows the range the rules wrote into the model.
    QObject::connect(&panel, &TxKikanPanel16::mouseUp, [&panel] {
        applyKikanMouseUpRules(panel.model(), KikanPeriodContext{"HJ", 0, 1});
        panel.update();
    });

    QTest::mousePress(&panel, Qt::LeftButton, Qt::NoModifier, cellCentre(panel, 2));
    dragTo(panel, 5);
    QTest::mouseRelease(&panel, Qt::LeftButton, Qt::NoModifier, cellCentre(panel, 5));
    // The rules widen the dragged 2 to 5 into 0 to 7 without showing any message; the grab
    // confirms both ends and that cell 8 lies outside.
    EXPECT_EQ(panel.Stno(), 0);
    EXPECT_EQ(panel.Edno(), 7);
    EXPECT_EQ(groundOf(panel, 0), QColor(0, 0, 0x80));
    EXPECT_EQ(groundOf(panel, 7), QColor(0, 0, 0x80));
    EXPECT_NE(groundOf(panel, 8), QColor(0, 0, 0x80));
    EXPECT_TRUE(messages.shown().empty());
}

// The strip between two fields, as on a page.
class TxKikanPanel16KeyTest : public ::testing::Test {
protected:
    // The focus chain follows the order in which the three children are created below (before,
    // panel, after); the Return and Up tests rely on that order.
    void SetUp() override
    {
        auto* layout = new QVBoxLayout(&page);
        layout->addWidget(before);
        layout->addWidget(panel);
        layout->addWidget(after);
        setAprilYear(*panel);
        page.show();
        // Activating the window and processing events lets the panel really hold focus before each
        // test starts.
        QApplication::setActiveWindow(&page);
        panel->setFocus();
        QApplication::processEvents();
    }

    // The page is declared first, so it exists when the three children are created with it as
    // parent, and it deletes them when the fixture ends.
    QWidget page;
    QLineEdit* before = new QLineEdit(&page);
    TxKikanPanel16* panel = new TxKikanPanel16(&page);
    QLineEdit* after = new QLineEdit(&page);
};

TEST_F(TxKikanPanel16KeyTest, EnterCommitsAndMovesOn)
{
    ASSERT_TRUE(panel->hasFocus());
    QSignalSpy mouseUps(panel, &TxKikanPanel16::mouseUp);
    // Each Right moves a key cursor one cell, from 0 to 2; the cursor is painted like a selection,
    // but Stno and Edno change only when it is committed.
    QTest::keyClick(panel, Qt::Key_Right);
    QTest::keyClick(panel, Qt::Key_Right);
    EXPECT_EQ(panel->Stno(), 0) << "not committed yet";
    EXPECT_EQ(groundOf(*panel, 2), QColor(0, 0, 0x80));
    EXPECT_NE(groundOf(*panel, 0), QColor(0, 0, 0x80));
    // Return commits cell 2 as both start and end, emits mouseUp and passes focus to the next
    // field.
    QTest::keyClick(panel, Qt::Key_Return);
    EXPECT_EQ(panel->Stno(), 2);
    EXPECT_EQ(panel->Edno(), 2);
    EXPECT_EQ(mouseUps.count(), 1);
    EXPECT_TRUE(after->hasFocus());
}

TEST_F(TxKikanPanel16KeyTest, ShiftMovesTheEndUntilReleased)
{
    QSignalSpy mouseUps(panel, &TxKikanPanel16::mouseUp);
    // Shift is pressed on its own first, so the panel sees it held; each Left then moves the end,
    // 15 to 14 to 13, but Edno stays 15 and no mouseUp comes until Shift is released.
    QTest::keyPress(panel, Qt::Key_Shift);
    keyWithShiftHeld(*panel, Qt::Key_Left);
    keyWithShiftHeld(*panel, Qt::Key_Left);
    EXPECT_EQ(panel->Edno(), 15);
    EXPECT_EQ(mouseUps.count(), 0);
    // Releasing Shift commits 0 to 13 with a single mouseUp.
    QTest::keyRelease(panel, Qt::Key_Shift);
    EXPECT_EQ(panel->Stno(), 0);
    EXPECT_EQ(panel->Edno(), 13);
    EXPECT_EQ(mouseUps.count(), 1);
}

TEST_F(TxKikanPanel16KeyTest, LeavingCommitsAKeyChoice)
{
    QTest::keyClick(panel, Qt::Key_Right);
    // Losing focus commits the cursor's cell 1 as both start and end; processEvents delivers the
    // focus change.
    after->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(panel->Stno(), 1);
    EXPECT_EQ(panel->Edno(), 1);
}

TEST_F(TxKikanPanel16KeyTest, UpGoesBack)
{
    // Up hands focus to the previous field and leaves the committed whole-year range unchanged.
    QTest::keyClick(panel, Qt::Key_Up);
    EXPECT_TRUE(before->hasFocus());
    EXPECT_EQ(panel->Stno(), 0);
    EXPECT_EQ(panel->Edno(), 15);
}

TEST_F(TxKikanPanel16KeyTest, FocusShowsAGreyGround)
{
    const QImage focused = panel->grab().toImage();
    const QString folder = qEnvironmentVariable("RENDO_SCREENSHOT_DIR");
    if (!folder.isEmpty()) {
        QDir().mkpath(folder);
        EXPECT_TRUE(focused.save(folder + "/TxKikanPanel16-focused.png"));
    }
    // Pixel (3, 10) lies in the 4-pixel border left of cell 0: grey while the panel has focus, the
    // button colour once focus has moved away.
    EXPECT_EQ(focused.pixelColor(3, 10), QColor(0x80, 0x80, 0x80));
    before->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(panel->grab().toImage().pixelColor(3, 10), panel->palette().color(QPalette::Button));
}

// Pictures of the control for a look by eye, written when
// RENDO_SCREENSHOT_DIR names a folder.
TEST(TxKikanPanel16Test, Screenshots)
{
    const QString folder = qEnvironmentVariable("RENDO_SCREENSHOT_DIR");
    // Without the folder nothing is written and the test is reported as skipped.
    if (folder.isEmpty()) {
        GTEST_SKIP() << "RENDO_SCREENSHOT_DIR not set";
    }
    QDir().mkpath(folder);
    const auto save = [&](TxKikanPanel16& panel, const char* name) {
        EXPECT_TRUE(panel.grab().save(folder + "/TxKikanPanel16-" + name + ".png"));
    };

    TxKikanPanel16 panel;
    setAprilYear(panel);
    save(panel, "whole-year");

    // Each save records the state set by the calls before it; the same panel goes from the whole
    // year to the first eight cells, then to one cell with free moving off.
    panel.SetStno(0);
    panel.SetEdno(7);
    save(panel, "first-half");

    panel.SetKikanMove(false);
    panel.SetStno(4);
    panel.SetEdno(4);
    save(panel, "single-cell");

    TxKikanPanel16 midYear;
    midYear.SetKikan(99, ymd(2024, 4, 1), ymd(2025, 3, 31), ymd(2024, 10, 15));
    save(midYear, "mid-year-start");

    TxKikanPanel16 halfYear;
    halfYear.SetKikan(20, ymd(2024, 4, 21), ymd(2024, 10, 20), ymd(2024, 4, 21));
    save(halfYear, "six-months-closing-20th");

    TxKikanPanel16 finalised;
    setAprilYear(finalised);
    finalised.SetKakuteiMode(true);
    // A finalised strip with number 6 and a start cell of 8, then the same strip disabled.
    finalised.SetKakuteiMNo(6);
    finalised.SetStno(8);
    save(finalised, "finalised");

    finalised.setEnabled(false);
    save(finalised, "disabled");
}

}  // namespace
}  // namespace rendo::gui
