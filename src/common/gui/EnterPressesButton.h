#pragma once

#include <QObject>

class QWidget;

namespace rendo::gui {

// Enter (and the keypad's Enter) presses the focused push button of a window,
// as on the platform the users come from. Without it Qt presses a button on
// Enter only when it is the window's default, and the wizard's and the
// dialogs' buttons are not. Keys that a control of the window uses itself
// (a grid, an edit) never reach the window and keep their meaning.
class EnterPressesButton final : public QObject {
public:
    // Installs the filter on window, which owns it.
    static void install(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit EnterPressesButton(QWidget* window);
};

}  // namespace rendo::gui
