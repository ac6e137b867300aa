#include "common/gui/EnterPressesButton.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>

namespace rendo::gui {

EnterPressesButton::EnterPressesButton(QWidget* window) : QObject(window) {}

void EnterPressesButton::install(QWidget* window)
{
    window->installEventFilter(new EnterPressesButton(window));
}

bool EnterPressesButton::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress) {
        return false;
    }
    const auto* key = static_cast<QKeyEvent*>(event);
    if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) ||
        (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
        return false;
    }
    // A focused button that is not the default passes Enter on to its
    // window, which would press the default button instead.
    auto* button = qobject_cast<QPushButton*>(QApplication::focusWidget());
    if (button == nullptr || button->window() != watched || !button->isEnabled() ||
        !button->isVisible()) {
        return false;
    }
    button->click();
    return true;
}

}  // namespace rendo::gui
