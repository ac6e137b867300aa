#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

namespace rendo::gui {

// The busy dialog over its owner while a long step runs: a caption, an
// information text, a moving bar in place of the animation clip and, where
// the step can be stopped, "キャンセル". It sits centred over its owner and
// keeps the busy cursor while it shows. Esc and the close command do not end
// the step: its caller finishes it. Closed from outside (a stop request
// closes every open dialog) it counts as cancelled, so a loop that asks ends.
class TxAnimeProgressDialog : public QDialog {
    Q_OBJECT

public:
    enum class Cancel { Hidden, Offered };

    TxAnimeProgressDialog(const QString& caption, const QString& info, QWidget* owner,
                          Cancel cancel = Cancel::Hidden);
    ~TxAnimeProgressDialog() override;

    // Shows the dialog without a modal loop and lets it paint before the
    // step runs; exec() shows it with one.
    void start();
    void setInfo(const QString& info);
    QString info() const;
    // "キャンセル" was pressed, or the dialog was closed from outside.
    bool cancelled() const { return m_cancelled; }
    QPushButton* cancelButton() const { return m_cancel; }

    // Closes the dialog for its caller.
    void finish();

    void done(int result) override;

protected:
    void reject() override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void releaseCursor();

    QLabel* m_info;
    QProgressBar* m_bar;
    QPushButton* m_cancel = nullptr;
    bool m_finishing = false;
    bool m_cancelled = false;
    bool m_cursorHeld = false;
};

}  // namespace rendo::gui
