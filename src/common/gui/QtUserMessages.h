#pragma once

#include "common/UserMessages.h"

class QWidget;

namespace rendo::gui {

// The message interface as message boxes: the kind's icon, the button set,
// "\r" as line break, the caption (default: the application's title). The
// boxes are modal over parent (or the active window).
class QtUserMessages final : public UserMessages {
public:
    explicit QtUserMessages(QWidget* parent = nullptr);
    MessageResult show(MessageKind kind, std::string_view text, MessageButtons buttons,
                       std::string_view caption) override;
    // TMessageBox2 with one line per "\r"-separated line (ten at most).
    MessageResult showFramed(MessageKind kind, std::string_view text, MessageButtons buttons,
                             std::string_view caption) override;
    // TMessageBox in its first style: the main text in red over the memo.
    void showDetailed(MessageKind kind, std::string_view caption, std::string_view mainText,
                      const std::vector<std::string>& details) override;

private:
    QWidget* m_parent;
};

}  // namespace rendo::gui
