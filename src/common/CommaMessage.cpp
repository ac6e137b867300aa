/*
 * Turns a comma-separated message text into lines that each end in a carriage return, then shows
 * the result through showMessage in a box with a single OK button.
 */
#include "common/CommaMessage.h"

namespace rendo {

std::string commaMessageText(std::string_view text)
{
    text = text.substr(0, text.find("//"));
    std::string message;
    if (text.empty()) {
        return message;
    }
    // Neither "," nor "/" occurs inside a multi-byte UTF-8 character.
    for (;;) {
        // For "a,b//x" the cut leaves "a,b", which becomes "a\rb\r".
        const auto comma = text.find(',');
        message.append(text.substr(0, comma));
        message += '\r';
        if (comma == std::string_view::npos) {
            return message;
        }
        text.remove_prefix(comma + 1);
    }
}

void ShowCommaMessage(std::string_view text, MessageKind kind)
{
    showMessage(kind, commaMessageText(text), MessageButtons::Ok);
}

}  // namespace rendo
