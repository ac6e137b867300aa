#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>
#include <cstdint>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace rendo::gui {

struct TMessageBoxInfoRec {
    // 0 OK and Cancel; 1 a single OK; 2 agreement required; 3 check box only.
    std::int32_t Style = 0;
    // 0 centred over the owner, else on the screen.
    std::uint8_t Position = 0;
    QString Caption;
    QString Text;
    std::uint32_t TextColor = 0x0000FFu;
    QStringList Details;
    QString CheckCaption;
};

void InitMessageBoxInfoRec(TMessageBoxInfoRec& record);

// A message box with a main text, a scrolling detail area and an agreement
// check box.
class TMessageBox : public QDialog {
    Q_OBJECT

public:
    explicit TMessageBox(QWidget* parent = nullptr);

    void apply(const TMessageBoxInfoRec& record);

    QLabel* lblMain() const { return m_main; }
    QPlainTextEdit* MessageArea() const { return m_details; }
    QCheckBox* cboxAgree() const { return m_agree; }
    QPushButton* OKBtn() const { return m_ok; }
    QPushButton* CancelBtn() const { return m_cancel; }

    void reject() override { done(2); }

private:
    QLabel* m_icon = nullptr;
    QLabel* m_main = nullptr;
    QPlainTextEdit* m_details = nullptr;
    QCheckBox* m_agree = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    int m_cancelResult = 2;
};

int ShowMessageBox(const TMessageBoxInfoRec& record);

}  // namespace rendo::gui
