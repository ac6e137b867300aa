#pragma once

#include <QEvent>
#include <QRect>

class QDialog;
class QWidget;

namespace rendo::gui {

// A mouse, wheel or key event.
bool isInputEvent(QEvent::Type type);

// Drops the mouse and key input still queued for window and its children, so
// that clicks and keys typed ahead of a dialog do not reach it.
void flushInputMessages(QWidget* window);

// Hides dialog while another window takes its place, without ending the
// modal loop it may run (QDialog's own hide ends it): show() brings it back.
void hideKeepingLoop(QDialog* dialog);
// Shows window again in front of the others, active.
void bringToFront(QWidget* window);

// The desktop work area of the screen the widget is on (the primary screen
// when it has none).
QRect workArea(const QWidget* widget);

// Moves a window of the given frame into area: left and top not below the
// area's, right and bottom not beyond it.
QRect keptInside(const QRect& frame, const QRect& area);

// Centres dialog over mainForm (mode 2 with a visible main form) or else on
// the screen, kept inside the work area.
void placeDialog(QWidget* dialog, int mode, const QWidget* mainForm);

// Closes every visible dialog but except as rejected, ending the modal loops
// they run, so that the code that opened them goes on; answers how many were
// open. A dialog busy with work of its own may close only when it is done.
int closeOpenDialogs(const QWidget* except);

}  // namespace rendo::gui
