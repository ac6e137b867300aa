#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace rendo {

// The four icons of the standard message dialog.
enum class MessageKind { Warning, Error, Information, Confirmation };

// The button sets the system uses.
enum class MessageButtons { Ok, OkCancel, YesNo, Yes };

// The answers, numbered as the dialog numbers them.
enum class MessageResult { Ok = 1, Cancel = 2, Yes = 6, No = 7 };

// How the core reaches the user. The windows show message boxes, the
// headless export writes to standard error, tests record and answer from a
// script. Texts are UTF-8 with "\r" as line break, as the system writes them.
class UserMessages {
public:
    virtual ~UserMessages() = default;
    virtual MessageResult show(MessageKind kind, std::string_view text, MessageButtons buttons,
                               std::string_view caption) = 0;
    // A message of several lines that a window shows in the framework's own
    // line-by-line message box; elsewhere it is an ordinary message.
    virtual MessageResult showFramed(MessageKind kind, std::string_view text,
                                     MessageButtons buttons, std::string_view caption)
    {
        return show(kind, text, buttons, caption);
    }
    // A state box: a main text shown in red and detail lines below it, which
    // a window shows in the framework's box with a memo; elsewhere the lines
    // follow the main text.
    virtual void showDetailed(MessageKind kind, std::string_view caption, std::string_view mainText,
                              const std::vector<std::string>& details)
    {
        std::string text(mainText);
        for (const std::string& line : details) {
            text += "\r" + line;
        }
        show(kind, text, MessageButtons::Ok, caption);
    }
};

// The process's message sink. Until one is installed, messages go to
// standard error and questions get the cautious answer.
UserMessages& userMessages();
// Installs a sink (nullptr restores the default); returns the previous one.
UserMessages* setUserMessages(UserMessages* sink);

// The answer that changes nothing: Cancel of OK+Cancel, No of Yes+No.
MessageResult cautiousAnswer(MessageButtons buttons);

// Shorthand for the usual calls. After a stop request they show nothing:
// the text goes to standard error and a question gets the cautious answer.
MessageResult showMessage(MessageKind kind, std::string_view text,
                          MessageButtons buttons = MessageButtons::Ok,
                          std::string_view caption = {});

void showDetailedMessage(MessageKind kind, std::string_view caption, std::string_view mainText,
                         const std::vector<std::string>& details);
MessageResult showFramedMessage(MessageKind kind, std::string_view text,
                                MessageButtons buttons = MessageButtons::Ok,
                                std::string_view caption = {});

// Writes messages to standard error, one "\r" as one line break. A program
// without windows cannot ask: OK+Cancel answers Cancel and Yes+No answers
// No, so nothing is done that the user did not confirm.
class StandardErrorMessages final : public UserMessages {
public:
    MessageResult show(MessageKind kind, std::string_view text, MessageButtons buttons,
                       std::string_view caption) override;
    // The text as a terminal shows it: "\r" (and "\r\n") become "\n", other
    // control characters are escaped (escapeControls).
    static std::string terminalText(std::string_view text);
};

}  // namespace rendo
