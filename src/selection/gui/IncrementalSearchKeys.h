#pragma once

#include <QString>
#include <functional>
#include <string>

class QKeyEvent;
class QLineEdit;
class QTimer;
class QWidget;

namespace rendo::gui {

// The character a key adds to the incremental search of a list's code
// column (letters, digits, the numeric pad and the punctuation keys of the
// Japanese keyboard); 0 for any other key.
char incrementalCharacter(const QKeyEvent* event);

// The incremental search of a list window: the typed characters shown in a
// highlighted box over the grid ("txtIncSerch"), and when typing pauses
// ("IncSerchTimer") the text handed to the window, which moves to the row.
class IncrementalSearch {
public:
    IncrementalSearch(QWidget* owner, const QWidget* grid,
                      std::function<void(const std::string& text)> pauseEnded);

    // One more character; more than eight are not taken.
    void add(char character);
    // The window closes: no pause ends any more.
    void stop();

    QLineEdit* edit() const { return m_edit; }
    QTimer* timer() const { return m_timer; }

private:
    void finish();

    QLineEdit* m_edit;
    QTimer* m_timer;
    QString m_text;
    std::function<void(const std::string& text)> m_pauseEnded;
};

}  // namespace rendo::gui
