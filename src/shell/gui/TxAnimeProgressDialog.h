#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;

namespace rendo::gui {

// The busy dialog over the owner form while a long step runs: a caption, an
// information text and a moving bar in place of the animation clip. It
// offers no cancel: the user cannot stop the step and the window cannot be
// closed until its caller finishes it.
class TxAnimeProgressDialog : public QDialog {
    Q_OBJECT

public:
    TxAnimeProgressDialog(const QString& caption, const QString& info, QWidget* owner);

    // Closes the dialog for its caller.
    void finish();

protected:
    void reject() override;
    void closeEvent(QCloseEvent* event) override;

private:
    QLabel* m_info;
    QProgressBar* m_bar;
    bool m_finishing = false;
};

}  // namespace rendo::gui
