/*
 * Keeps a process-wide registry of dialog factories under case-folded names and starts one dialog
 * by name. ProcessHook refuses a nested start through a flag that a scoped guard holds, builds the
 * form from its factory, hands it the parameter lines and returns its Execute value. Registration
 * and lookup both fold the name, so "Edit" and "EDIT" reach the same factory.
 */
#include "session/ProcessHook.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <utility>

#include "common/UserMessages.h"

namespace rendo {
namespace {

std::string folded(std::string_view name)
{
    // Each byte goes through unsigned char before std::tolower, which keeps bytes above 127 from
    // being passed as negative values.
    std::string key(name);
    std::transform(key.begin(), key.end(), key.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return key;
}

std::map<std::string, ProcessFactory>& registry()
{
    // A function-local static is built on first use, so a registration made from another static
    // initializer finds the map constructed.
    static std::map<std::string, ProcessFactory> processes;
    return processes;
}

// The hourglass of the original: a start while another runs is refused.
bool s_starting = false;

class StartingGuard {
public:
    StartingGuard() { s_starting = true; }
    // Resetting in the destructor clears the flag even when the factory, SetParams or Execute
    // throws.
    ~StartingGuard() { s_starting = false; }
    StartingGuard(const StartingGuard&) = delete;
    StartingGuard& operator=(const StartingGuard&) = delete;
};

std::vector<std::string> parameterLines(std::string_view text, std::int32_t mode)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    // Splits on '\r' only: "A\r\rB" gives "A", "" and "B", while a trailing "\r" adds no empty
    // line because the loop stops at the end of the text; empty text gives no lines.
    while (start < text.size()) {
        const std::size_t end = text.find('\r', start);
        lines.emplace_back(text.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos) {
            break;
        }
        start = end + 1;
    }
    // Modes other than 0 and 1 add no FormStyle line.
    if (mode == 0 || mode == 1) {
        lines.push_back("FormStyle=" + std::to_string(mode == 0 ? 0 : 2));
    }
    return lines;
}

}  // namespace

void registerProcess(const std::string& name, ProcessFactory factory)
{
    registry()[folded(name)] = std::move(factory);
}

void unregisterProcess(const std::string& name)
{
    registry().erase(folded(name));
}

std::int32_t ProcessHook(std::string_view name, std::int32_t mode, std::string_view parameterText)
{
    // The flag stays set for the whole of another start, including its Execute, so a dialog that
    // calls ProcessHook while it runs gets -1.
    if (name.empty() || s_starting) {
        return -1;
    }
    const StartingGuard guard;
    std::unique_ptr<IProcessForm> form;
    if (const auto found = registry().find(folded(name)); found != registry().end()) {
        form = found->second();
    }
    if (!form) {
        showMessage(MessageKind::Error, kNoProcessInterfaceMessage);
        return -1;
    }
    form->SetParams(parameterLines(parameterText, mode));
    // The mode is narrowed to 8 bits, so values outside 0 to 255 wrap.
    return form->Execute(static_cast<std::uint8_t>(mode));
}

}  // namespace rendo
