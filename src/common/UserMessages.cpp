/*
 * Routes the core's messages either to the sink installed through setUserMessages or to a
 * standard-error sink that is always available. The wrappers check the stop signal twice. Before
 * showing, a stop sends the text to standard error. After showing, a stop that arrived while the
 * box was open replaces the user's answer with the cautious one. StandardErrorMessages turns "\r"
 * line breaks into terminal lines and answers every question without asking.
 */
#include "common/UserMessages.h"

#include <atomic>
#include <cstdio>

#include "common/StopRequest.h"
#include "common/StringUtils.h"

namespace rendo {
namespace {

StandardErrorMessages& defaultSink()
{
    // A function-local static, so the fallback exists on first use and needs no set-up order.
    static StandardErrorMessages sink;
    return sink;
}

std::atomic<UserMessages*>& installedSink()
{
    // Atomic so that installing and reading a sink from different threads see a whole pointer;
    // null means none is installed.
    static std::atomic<UserMessages*> sink{nullptr};
    return sink;
}

const char* kindLabel(MessageKind kind)
{
    switch (kind) {
        case MessageKind::Warning:
            return "警告";
        case MessageKind::Error:
            return "エラー";
        case MessageKind::Information:
            return "情報";
        case MessageKind::Confirmation:
            return "確認";
    }
    // Reached only for a value outside the enumeration, which then gets no label.
    return "";
}

}  // namespace

UserMessages& userMessages()
{
    UserMessages* sink = installedSink().load();
    // With nothing installed, the standard-error sink answers, so a caller always gets a sink.
    return sink != nullptr ? *sink : defaultSink();
}

UserMessages* setUserMessages(UserMessages* sink)
{
    return installedSink().exchange(sink);
}

MessageResult cautiousAnswer(MessageButtons buttons)
{
    switch (buttons) {
        case MessageButtons::Ok:
            return MessageResult::Ok;
        case MessageButtons::OkCancel:
            return MessageResult::Cancel;
        case MessageButtons::YesNo:
            return MessageResult::No;
        case MessageButtons::Yes:
            // A lone Yes button has no other answer, so Yes is the cautious one.
            return MessageResult::Yes;
    }
    return MessageResult::Ok;
}

MessageResult showMessage(MessageKind kind, std::string_view text, MessageButtons buttons,
                          std::string_view caption)
{
    // A process asked to stop waits for nobody: what it still has to say goes
    // to standard error, and a question closed by the stop changes nothing.
    if (stopSignal() != 0) {
        // Bypasses the installed sink, so no box opens once a stop is requested.
        return defaultSink().show(kind, text, buttons, caption);
    }
    const MessageResult result = userMessages().show(kind, text, buttons, caption);
    // The stop is checked again because it may arrive while a box is open; then the answer is
    // replaced, e.g. Yes of Yes+No becomes No.
    return stopSignal() != 0 ? cautiousAnswer(buttons) : result;
}

MessageResult showFramedMessage(MessageKind kind, std::string_view text, MessageButtons buttons,
                                std::string_view caption)
{
    if (stopSignal() != 0) {
        return defaultSink().show(kind, text, buttons, caption);
    }
    const MessageResult result = userMessages().showFramed(kind, text, buttons, caption);
    return stopSignal() != 0 ? cautiousAnswer(buttons) : result;
}

void showDetailedMessage(MessageKind kind, std::string_view caption, std::string_view mainText,
                         const std::vector<std::string>& details)
{
    if (stopSignal() != 0) {
        defaultSink().showDetailed(kind, caption, mainText, details);
        return;
    }
    userMessages().showDetailed(kind, caption, mainText, details);
}

std::string StandardErrorMessages::terminalText(std::string_view text)
{
    std::string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Both "\r" and "\r\n" become one "\n": "a\r\nb\rc" gives "a\nb\nc" before escaping.
        if (text[i] == '\r') {
            result.push_back('\n');
            if (i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
        } else {
            result.push_back(text[i]);
        }
    }
    // Names from files and databases reach the terminal in messages too.
    return escapeControls(result);
}

MessageResult StandardErrorMessages::show(MessageKind kind, std::string_view text,
                                          MessageButtons buttons, std::string_view caption)
{
    std::string line = "[" + std::string(kindLabel(kind)) + "]";
    if (!caption.empty()) {
        line += " " + std::string(caption) + ":";
    }
    std::string body = terminalText(text);
    // Trailing breaks are dropped, so "x\r" ends in exactly one newline.
    while (!body.empty() && body.back() == '\n') {
        body.pop_back();
    }
    // A one-line body follows the header on the same line, e.g. "[label] Open: x"; a longer body
    // starts on the next line.
    line += body.find('\n') == std::string::npos ? " " : "\n";
    line += body + "\n";
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
    // Nothing is asked on a terminal, so the result is the cautious answer for the button set.
    return cautiousAnswer(buttons);
}

}  // namespace rendo
