// The one busy dialog of the wizard, the data selection and the detail box.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QPushButton>
#include <QTest>
#include <QWidget>
#include <string>

#include "common/gui/TxAnimeProgressDialog.h"
#include "common/gui/WindowHelpers.h"
#include "support/ParamName.h"

namespace rendo::gui {
namespace {

struct BusyCase {
    std::string name;
    QString caption;
    QString info;
    TxAnimeProgressDialog::Cancel cancel;
};

class ProgressDialogTest : public ::testing::TestWithParam<BusyCase> {
protected:
    void SetUp() override
    {
        m_owner.setGeometry(140, 90, 677, 439);
        m_owner.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_owner));
    }
    void TearDown() override
    {
        while (QApplication::overrideCursor() != nullptr) {
            ADD_FAILURE() << "a busy cursor was left behind";
            QApplication::restoreOverrideCursor();
        }
    }

    static Qt::CursorShape cursorShape()
    {
        const QCursor* cursor = QApplication::overrideCursor();
        return cursor != nullptr ? cursor->shape() : Qt::ArrowCursor;
    }

    QWidget m_owner;
};

// Caption, text and cancel as the use gives them, centred over the owner,
// the busy cursor while it shows, Esc and the close command refused, and
// its caller's finish ending it.
TEST_P(ProgressDialogTest, ShowsOverItsOwnerWithTheBusyCursorUntilFinished)
{
    const BusyCase& c = GetParam();
    const bool offered = c.cancel == TxAnimeProgressDialog::Cancel::Offered;
    TxAnimeProgressDialog dialog(c.caption, c.info, &m_owner, c.cancel);
    dialog.start();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(dialog.isModal());
    EXPECT_EQ(dialog.windowTitle(), c.caption);
    EXPECT_EQ(dialog.info(), c.info);
    ASSERT_EQ(dialog.cancelButton() != nullptr, offered);
    if (offered) {
        EXPECT_EQ(dialog.cancelButton()->text(), QStringLiteral("キャンセル"));
        EXPECT_TRUE(dialog.cancelButton()->isVisible());
    }
    // The insides line up whether or not a window manager framed them yet.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    const QPoint offset = dialog.geometry().center() - m_owner.geometry().center();
    EXPECT_LE(offset.manhattanLength(), 2) << offset.x() << "," << offset.y();
    EXPECT_EQ(cursorShape(), offered ? Qt::BusyCursor : Qt::WaitCursor);
    if (const QString folder = qEnvironmentVariable("RENDO_SCREENSHOT_DIR"); !folder.isEmpty()) {
        QDir().mkpath(folder);
        dialog.grab().save(folder + "/busy-" + QString::fromStdString(c.name) + ".png");
    }

    QTest::keyClick(&dialog, Qt::Key_Escape);
    dialog.close();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(dialog.cancelled());
    if (offered) {
        QTest::mouseClick(dialog.cancelButton(), Qt::LeftButton);
        EXPECT_TRUE(dialog.cancelled());
        EXPECT_TRUE(dialog.isVisible()) << "the caller ends the step after the current part";
    }
    dialog.finish();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// A stop request closes every open dialog: the busy dialog goes with its
// cursor, and a loop that asks whether to go on is told to stop.
TEST_P(ProgressDialogTest, AStopClosesItAndCountsAsCancelled)
{
    const BusyCase& c = GetParam();
    TxAnimeProgressDialog dialog(c.caption, c.info, &m_owner, c.cancel);
    dialog.start();
    ASSERT_TRUE(dialog.isVisible());
    EXPECT_EQ(closeOpenDialogs(nullptr), 1);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(dialog.cancelled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // The caller's finish afterwards does no harm.
    dialog.finish();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Uses, ProgressDialogTest,
    ::testing::Values(
        BusyCase{"Connecting", QStringLiteral("接続中"), QStringLiteral("会計データに接続中です…"),
                 TxAnimeProgressDialog::Cancel::Hidden},
        BusyCase{"Export", QStringLiteral("連動データの作成中"),
                 QStringLiteral("連動データの作成中です…"), TxAnimeProgressDialog::Cancel::Hidden},
        BusyCase{"ListUpdate", QStringLiteral("更新中"), QStringLiteral("データリストの更新中…"),
                 TxAnimeProgressDialog::Cancel::Offered},
        BusyCase{"Rebuild", QStringLiteral("再構築中"),
                 QStringLiteral("再構築中、しばらくお待ちください…"),
                 TxAnimeProgressDialog::Cancel::Hidden}),
    test::ParamName());

}  // namespace
}  // namespace rendo::gui
