#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace rendo {

// What the calling tax program passes: its window, the message it waits for,
// the function number it gets back and the file to write. All zero and empty
// when the wizard was started from the desktop.
struct CallerArguments {
    std::uint32_t callerWindow = 0;
    std::int32_t callerMessage = 0;
    std::int32_t callerParam = 0;
    std::string outputFileArg;
    // The argument was given: the calling program waits for the end.
    bool callerMode = false;
};

// A command line the wizard cannot run with; the text is shown before the
// process ends.
struct ArgumentRefusal {
    std::string text;
};

inline constexpr const char* kInvalidArgumentMessage =
    "不正な引数が渡されました。\r\rアプリケーションを強制終了します。";

// The arguments after the program name: none, or one text of four
// comma-separated fields (window, message, function number as decimal
// numbers, then the output path up to the next comma). More arguments, fewer
// fields, a field that is no number or does not fit, or an empty path are
// refused with the invalid-argument message: a caller that passes them would
// otherwise wait for a message that never names its window or file.
std::variant<CallerArguments, ArgumentRefusal> parseCallerArguments(
    const std::vector<std::string>& arguments);

}  // namespace rendo
