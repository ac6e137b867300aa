/*
 * Builds the refusal message for text that CP932 cannot represent. The message names the field and
 * the first such character, and is empty when there is none.
 */
#include "selection/core/TypedText.h"

#include "common/Cp932.h"

namespace rendo {

std::string cp932Refusal(const std::string& field, const std::string& text)
{
    const std::string character = cp932::firstUnrepresentable(text);
    if (character.empty()) {
        return {};
    }
    return field + "に使用できない文字「" + character +
           "」が含まれています。\r入力し直して下さい。";
}

}  // namespace rendo
