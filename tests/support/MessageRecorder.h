#pragma once

#include <deque>
#include <string>
#include <vector>

#include "common/UserMessages.h"

namespace rendo::test {

// Records every message the core shows and answers questions from a script
// (the first scripted answer first; OK, or the first button, when the script
// is empty). Installed for its lifetime.
class MessageRecorder final : public UserMessages {
public:
    struct Shown {
        MessageKind kind;
        std::string text;
        MessageButtons buttons;
        std::string caption;
        // Asked for the framework's line-by-line box.
        bool framed = false;
    };

    MessageRecorder() : m_previous(setUserMessages(this)) {}
    ~MessageRecorder() override { setUserMessages(m_previous); }
    MessageRecorder(const MessageRecorder&) = delete;
    MessageRecorder& operator=(const MessageRecorder&) = delete;

    void answer(MessageResult result) { m_answers.push_back(result); }
    const std::vector<Shown>& shown() const { return m_shown; }
    void clear() { m_shown.clear(); }

    MessageResult show(MessageKind kind, std::string_view text, MessageButtons buttons,
                       std::string_view caption) override
    {
        m_shown.push_back({kind, std::string(text), buttons, std::string(caption)});
        if (!m_answers.empty()) {
            MessageResult result = m_answers.front();
            m_answers.pop_front();
            return result;
        }
        switch (buttons) {
            case MessageButtons::YesNo:
            case MessageButtons::Yes:
                return MessageResult::Yes;
            default:
                return MessageResult::Ok;
        }
    }

    MessageResult showFramed(MessageKind kind, std::string_view text, MessageButtons buttons,
                             std::string_view caption) override
    {
        const MessageResult result = show(kind, text, buttons, caption);
        m_shown.back().framed = true;
        return result;
    }

private:
    UserMessages* m_previous;
    std::deque<MessageResult> m_answers;
    std::vector<Shown> m_shown;
};

}  // namespace rendo::test
