#pragma once

#include <QString>

#include "common/gui/TBSDI.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace rendo::gui {

// The input box: a title, a prompt, one line of text of limited length and
// its hint; OK answers 1, キャンセル and Esc 2.
class TInputDlgBox : public TBSDI {
    Q_OBJECT
public:
    explicit TInputDlgBox(QWidget* parent = nullptr);

    void prepare(const QString& title, const QString& prompt, const QString& text, int maxLength,
                 const QString& hint);
    QString text() const;

    QLabel* prompt() const { return m_prompt; }
    QLineEdit* edit() const { return m_edit; }
    QPushButton* OKBtn() const { return m_ok; }
    QPushButton* CancelBtn() const { return m_cancel; }

    void reject() override { done(2); }

    // Shows the box modally; true with the text on OK.
    static bool ask(QWidget* parent, const QString& title, const QString& prompt, QString& text,
                    int maxLength, const QString& hint);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLabel* m_prompt = nullptr;
    QLineEdit* m_edit = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};

}  // namespace rendo::gui
