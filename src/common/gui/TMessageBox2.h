#pragma once

#include <QDialog>
#include <QString>
#include <array>
#include <cstdint>

class QCheckBox;
class QLabel;
class QPushButton;
class QWidget;

namespace rendo::gui {

// One line of TMessageBox2: its text, colour (COLORREF, 0 black) and a link
// target that makes it clickable.
struct TMessage2Line {
    QString Text;
    std::uint32_t Color = 0;
    QString Link;
};

// The buttons of TMessageBox2, one bit each, with the result they return.
namespace message2 {
inline constexpr std::uint16_t Yes = 1u << 0;
inline constexpr std::uint16_t No = 1u << 1;
inline constexpr std::uint16_t Ok = 1u << 2;
inline constexpr std::uint16_t Cancel = 1u << 3;
inline constexpr std::uint16_t Abort = 1u << 4;
inline constexpr std::uint16_t Retry = 1u << 5;
inline constexpr std::uint16_t Ignore = 1u << 6;
inline constexpr std::uint16_t All = 1u << 7;
inline constexpr std::uint16_t NoToAll = 1u << 8;
inline constexpr std::uint16_t YesToAll = 1u << 9;
inline constexpr std::uint16_t Help = 1u << 10;
}  // namespace message2

struct TMessage2InfoRec {
    std::int32_t MsgCode = 0;
    // 0 warning, 1 error, 2 information, 3 confirmation.
    std::uint8_t Kind = 0;
    std::uint16_t Buttons = message2::Ok;
    QString Caption;
    std::array<TMessage2Line, 10> Lines;
    // 0 none; 1 check box, first button only while checked; else check box.
    std::int32_t AgreeMode = 0;
    QString AgreeCaption;
    bool AgreeChecked = false;
};

void InitMessage2InfoRec(int kind, TMessage2InfoRec& record);

// The general message box: up to ten coloured lines (a line may be a link),
// up to three buttons, an optional agreement check box. Esc answers 2;
// Ctrl+C copies the caption and the lines.
class TMessageBox2 : public QDialog {
    Q_OBJECT

public:
    explicit TMessageBox2(QWidget* parent = nullptr);

    void apply(const TMessage2InfoRec& record);
    bool agreeChecked() const;
    // The text Ctrl+C copies.
    QString clipboardText() const;

    QLabel* line(int index) const { return m_lines.at(static_cast<std::size_t>(index)); }
    QPushButton* button(int index) const { return m_buttons.at(static_cast<std::size_t>(index)); }
    QCheckBox* agreeBox() const { return m_agree; }

    // Esc and the window's close button answer Cancel's 2.
    void reject() override { done(2); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    void updateFirstButton();

    std::array<QLabel*, 10> m_lines{};
    std::array<QString, 10> m_links;
    std::array<QPushButton*, 3> m_buttons{};
    QLabel* m_icon = nullptr;
    QWidget* m_messagePanel = nullptr;
    QWidget* m_agreePanel = nullptr;
    QWidget* m_bottomPanel = nullptr;
    QCheckBox* m_agree = nullptr;
    int m_agreeMode = 0;
};

// Shows the box modally over the active window; AgreeChecked takes the
// check box's state. Answers the pressed button's result, 2 on Esc or close.
int ShowMessageBox2(TMessage2InfoRec& record);

}  // namespace rendo::gui
