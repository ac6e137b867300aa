#include "selection/gui/IncrementalSearchKeys.h"

#include <QKeyEvent>

namespace rendo::gui {

char incrementalCharacter(const QKeyEvent* event)
{
    const int key = event->key();
    if (key >= Qt::Key_A && key <= Qt::Key_Z) {
        return static_cast<char>('A' + (key - Qt::Key_A));
    }
    if (key >= Qt::Key_0 && key <= Qt::Key_9) {
        return static_cast<char>('0' + (key - Qt::Key_0));
    }
    switch (key) {
        case Qt::Key_Asterisk:
            return '*';
        case Qt::Key_Plus:
            return '+';
        case Qt::Key_Comma:
            return ',';
        case Qt::Key_Minus:
            return '-';
        case Qt::Key_Period:
            return '.';
        case Qt::Key_Slash:
            return '/';
        case Qt::Key_Colon:
            return ':';
        case Qt::Key_Semicolon:
            return ';';
        case Qt::Key_At:
            return '@';
        case Qt::Key_BracketLeft:
            return '[';
        case Qt::Key_Backslash:
        case Qt::Key_yen:
            return '\\';
        case Qt::Key_BracketRight:
            return ']';
        case Qt::Key_AsciiCircum:
            return '^';
        default:
            return 0;
    }
}

}  // namespace rendo::gui
