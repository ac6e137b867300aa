#pragma once

#include <string>
#include <string_view>

#include "common/UserMessages.h"

namespace rendo {

// The text of a comma message: everything from the first "//" on is dropped,
// the rest is cut at each "," and every part ends in "\r". An empty text
// (after the cut) stays empty.
std::string commaMessageText(std::string_view text);

// Shows commaMessageText(text) in a box of the given kind with one OK button.
void ShowCommaMessage(std::string_view text, MessageKind kind);

}  // namespace rendo
