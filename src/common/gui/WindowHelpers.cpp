/*
 * Window utilities shared by the dialogs. They drop typed-ahead input through a temporary
 * application-wide filter, and hide a dialog while keeping its modal loop. They also place windows
 * inside the screen work area and close all visible dialogs as rejected. keptInside is the common
 * step of every placement: the caller first centres a frame, then clamps it to workArea().
 */
#include "common/gui/WindowHelpers.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QObject>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <vector>

namespace rendo::gui {

bool isInputEvent(QEvent::Type type)
{
    // Only these seven types count; touch, tablet and shortcut events pass through.
    switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            return true;
        default:
            return false;
    }
}

namespace {

class InputSwallower final : public QObject {
public:
    explicit InputSwallower(QWidget* window) : m_window(window) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!isInputEvent(event->type()) || !watched->isWidgetType()) {
            return false;
        }
        const auto* widget = static_cast<QWidget*>(watched);
        // Input is dropped only for the window and its descendants; other windows still receive
        // theirs.
        return widget == m_window || m_window->isAncestorOf(widget);
    }

private:
    QWidget* m_window;
};

}  // namespace

void flushInputMessages(QWidget* window)
{
    if (window == nullptr) {
        return;
    }
    InputSwallower swallower(window);
    // A filter on the application sees every event before delivery. The stack-owned filter is
    // removed before return, so it never outlives this call.
    qApp->installEventFilter(&swallower);
    // Queued input arrives through the event loop; what arrives now is old.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    qApp->removeEventFilter(&swallower);
}

void hideKeepingLoop(QDialog* dialog)
{
    if (dialog != nullptr) {
        dialog->QWidget::setVisible(false);
    }
}

void bringToFront(QWidget* window)
{
    if (window == nullptr) {
        return;
    }
    window->show();
    window->raise();
    window->activateWindow();
}

QRect workArea(const QWidget* widget)
{
    const QScreen* screen = widget != nullptr ? widget->screen() : nullptr;
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
    }
    // With no screen at all, the result is an empty rectangle, which keptInside treats as no
    // limit.
    return screen != nullptr ? screen->availableGeometry() : QRect();
}

QRect keptInside(const QRect& frame, const QRect& area)
{
    QRect placed = frame;
    if (area.isEmpty()) {
        // An empty area leaves the frame where it was.
        return placed;
    }
    // Right and bottom are clamped first, then left and top, so a frame larger than the area ends
    // at the area's top-left. For area x 0..1919 and a frame 2000 wide at x 100, moveRight gives
    // -80, and the max then gives 0.
    if (placed.right() > area.right()) {
        placed.moveRight(area.right());
    }
    if (placed.bottom() > area.bottom()) {
        placed.moveBottom(area.bottom());
    }
    placed.moveLeft(std::max(placed.left(), area.left()));
    placed.moveTop(std::max(placed.top(), area.top()));
    return placed;
}

void placeDialog(QWidget* dialog, int mode, const QWidget* mainForm)
{
    const QRect area = workArea(dialog);
    QRect frame = dialog->frameGeometry();
    if (mode == 2 && mainForm != nullptr && mainForm->isVisible()) {
        const QRect main = mainForm->frameGeometry();
        // Integer halves centre the frame over the main form; an odd difference rounds toward
        // zero.
        frame.moveLeft(main.left() + (main.width() - frame.width()) / 2);
        frame.moveTop(main.top() + (main.height() - frame.height()) / 2);
    } else {
        frame.moveCenter(area.center());
    }
    dialog->move(keptInside(frame, area).topLeft());
}

int closeOpenDialogs(const QWidget* except)
{
    // Closing one dialog may delete another.
    std::vector<QPointer<QDialog>> open;
    // The open dialogs are collected before any closes, so closing cannot disturb the iteration.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QDialog*>(window);
        if (dialog != nullptr && dialog != except && dialog->isVisible()) {
            open.emplace_back(dialog);
        }
    }
    int closed = 0;
    for (const QPointer<QDialog>& dialog : open) {
        // A QPointer becomes null when an earlier close deleted its dialog. A dialog hidden since
        // the collection is skipped and not counted.
        if (dialog && dialog->isVisible()) {
            // Rejected directly: a dialog's own reject may ask a question or
            // refuse. One that is still busy closes when it is done.
            dialog->done(QDialog::Rejected);
            ++closed;
        }
    }
    return closed;
}

}  // namespace rendo::gui
