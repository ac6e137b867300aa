/*
 * Turns key presses into incremental-search characters and collects them in a read-only box over
 * the grid. Each accepted character restarts a single-shot timer. When the timer fires, finish
 * clears and hides the box and passes the collected text to the pauseEnded callback.
 */
#include "selection/gui/IncrementalSearchKeys.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPalette>
#include <QTimer>
#include <QWidget>
#include <utility>

#include "selection/core/DataSentakuRows.h"

namespace rendo::gui {

// Qt's letter key codes are the upper-case ones, so letters always give upper case. Modifiers are
// not consulted, so keypad digits give the same characters as the top row. Key_yen and
// Key_Backslash both give '\\'.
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

// The edit and the timer have owner as their Qt parent, so they are deleted with it. The timeout
// connection uses owner as its context, so it ends when owner is destroyed.
IncrementalSearch::IncrementalSearch(QWidget* owner, const QWidget* grid,
                                     std::function<void(const std::string& text)> pauseEnded)
    : m_edit(new QLineEdit(owner)), m_timer(new QTimer(owner)), m_pauseEnded(std::move(pauseEnded))
{
    m_edit->setObjectName(QStringLiteral("txtIncSerch"));
    m_edit->setReadOnly(true);
    m_edit->setMaxLength(8);
    m_edit->setFocusPolicy(Qt::NoFocus);
    QPalette highlight = m_edit->palette();
    highlight.setColor(QPalette::Base, owner->palette().color(QPalette::Highlight));
    highlight.setColor(QPalette::Text, owner->palette().color(QPalette::HighlightedText));
    m_edit->setPalette(highlight);
    // The box sits left-aligned a tenth of the way into the grid, just above it. Example: a grid
    // at x 10 and 500 wide puts the box at x 64.
    m_edit->setGeometry(grid->x() + 4 + grid->width() / 10, grid->y() - 12, 90, 22);
    m_edit->hide();
    m_timer->setObjectName(QStringLiteral("IncSerchTimer"));
    m_timer->setSingleShot(true);
    // The interval starts at 0. add derives each next interval from the current one, and finish
    // resets it to 0 for the next search.
    m_timer->setInterval(0);
    QObject::connect(m_timer, &QTimer::timeout, owner, [this] { finish(); });
}

void IncrementalSearch::add(char character)
{
    m_text += QLatin1Char(character);
    // The character is appended even beyond eight. Showing the box and restarting the timer happen
    // only while the text is eight characters or fewer.
    if (m_text.size() <= 8) {
        m_edit->setText(m_text);
        m_edit->show();
        m_edit->raise();
        m_timer->setInterval(incrementalSearchInterval(m_timer->interval()));
        m_timer->start();
    }
}

void IncrementalSearch::stop()
{
    // Only the timer is stopped; the collected text and the box remain.
    m_timer->stop();
}

void IncrementalSearch::finish()
{
    // The text is copied before clearing, so the callback receives it after the box is already
    // empty and hidden.
    const std::string text = m_text.toStdString();
    m_timer->stop();
    m_timer->setInterval(0);
    m_text.clear();
    m_edit->clear();
    m_edit->hide();
    if (m_pauseEnded) {
        m_pauseEnded(text);
    }
}

}  // namespace rendo::gui
