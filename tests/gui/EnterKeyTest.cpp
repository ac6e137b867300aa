/*
 * Checks that Return and keypad Enter click the focused push button rather than the dialog's
 * default button. This is checked in two windows: a bare dialog on the framework base and the
 * framework's message box. Each EnterCase builds a fresh Window. The test shows it, waits for
 * activation, focuses the chosen button, and then counts clicked signals on both buttons.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <functional>
#include <memory>
#include <string>

#include "common/gui/TBSDI.h"
#include "common/gui/TMessageBox.h"
#include "support/ParamName.h"

namespace rendo::gui {
namespace {

// A window with a default button and a focused button that is not the default.
struct Window {
    // Owns both buttons as Qt children, so the raw pointers are valid as long as the dialog is.
    std::unique_ptr<QDialog> dialog;
    QPushButton* focused = nullptr;
    QPushButton* other = nullptr;
};

struct EnterCase {
    std::string name;
    std::function<Window()> make;
};

// A dialog of the framework's base, made as its dialogs are.
class BaseDialog final : public TBSDI {
public:
    BaseDialog() { setInitOk(true); }
};

Window dialogBase()
{
    Window window;
    window.dialog = std::make_unique<BaseDialog>();
    window.other = new QPushButton(QStringLiteral("閉じる"), window.dialog.get());
    // The other button is the explicit default that Enter must not reach.
    window.other->setDefault(true);
    window.focused = new QPushButton(QStringLiteral("情報"), window.dialog.get());
    // Moved clear of the first button so the two do not overlap.
    window.focused->move(0, 40);
    // Without auto-default, taking focus cannot make it the default, so only the dialog's Enter
    // handling can click it.
    window.focused->setAutoDefault(false);
    return window;
}

// The framework's message box: Cancel is its default, OK gets the focus.
Window frameworkBox()
{
    Window window;
    auto box = std::make_unique<TMessageBox>();
    TMessageBoxInfoRec record;
    InitMessageBoxInfoRec(record);
    record.Text = QStringLiteral("よろしいですか？");
    // apply builds the buttons from the record; the pointers are read from the box before it is
    // moved into the window.
    box->apply(record);
    window.focused = box->OKBtn();
    window.other = box->CancelBtn();
    window.dialog = std::move(box);
    return window;
}

class EnterKeyTest : public ::testing::TestWithParam<EnterCase> {};

TEST_P(EnterKeyTest, EnterPressesTheFocusedButton)
{
    // Every key gets a new window and new spies, so clicks from Return are not counted for Enter.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        SCOPED_TRACE(key == Qt::Key_Return ? "Return" : "keypad Enter");
        Window window = GetParam().make();
        window.dialog->show();
        window.dialog->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.dialog.get()));
        window.focused->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), window.focused);
        QSignalSpy focused(window.focused, &QPushButton::clicked);
        QSignalSpy other(window.other, &QPushButton::clicked);
        // Keypad Enter is sent with KeypadModifier, as a real keypad key arrives.
        QTest::keyClick(window.focused, key,
                        key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        EXPECT_EQ(focused.size(), 1);
        EXPECT_EQ(other.size(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, EnterKeyTest,
                         ::testing::Values(EnterCase{"DialogBase", dialogBase},
                                           EnterCase{"FrameworkMessageBox", frameworkBox}),
                         test::ParamName());

}  // namespace
}  // namespace rendo::gui
