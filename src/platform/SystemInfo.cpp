/*
 * Reports who and where the program runs: the user name, the OS major version, the system folder
 * and the computer name. The user name, version and host name can be replaced by RENDO_ variables.
 * ComputerName passes the application state to computerNameFor, which holds the rule on its own so
 * it can be tested on given facts.
 */
#include "platform/SystemInfo.h"

#include <pwd.h>
#include <unistd.h>

#include <charconv>
#include <vector>

#include "common/ApplicationState.h"
#include "platform/Environment.h"

namespace rendo::platform {

std::string GetWindowsUserName()
{
    if (auto name = platform::environmentValue("RENDO_USER_NAME")) {
        return *name;
    }
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
        found != nullptr && found->pw_name != nullptr) {
        return found->pw_name;
    }
    return {};
}

std::int32_t GetOsMajorVersion()
{
    constexpr std::int32_t currentVersion = 10;
    const auto text = platform::environmentValue("RENDO_OS_MAJOR_VERSION");
    if (!text) {
        return currentVersion;
    }
    std::int32_t version = 0;
    const char* end = text->data() + text->size();
    // from_chars accepts a minus but no blanks or plus sign. "11" gives 11, while " 11", "11a" or
    // an overflowing number give 10.
    const auto [stop, error] = std::from_chars(text->data(), end, version);
    if (error != std::errc() || stop != end) {
        return currentVersion;
    }
    return version;
}

std::string GetSystemFolder()
{
    return "/usr";
}

std::string ComputerName()
{
    const auto& state = ApplicationState();
    // In Group mode the host name is never queried, because the rule uses only the user name
    // there.
    return platform::computerNameFor(
        state.ServerMode, state.WinUserName,
        state.ServerMode == ServerModeKind::Group ? std::nullopt : platform::hostName());
}

std::optional<std::string> hostName()
{
    if (auto name = environmentValue("RENDO_COMPUTER_NAME")) {
        return name;
    }
    // Host names are at most 64 bytes on Linux; a longer one would be cut
    // without a terminator, so the buffer leaves room for one.
    char buffer[256] = {};
    // Passing one byte less than the size of the zeroed buffer keeps its last byte as a
    // terminator.
    if (gethostname(buffer, sizeof buffer - 1) != 0 || buffer[0] == '\0') {
        return std::nullopt;
    }
    return std::string(buffer);
}

std::string computerNameFor(ServerModeKind serverMode, const std::string& userName,
                            const std::optional<std::string>& host)
{
    if (serverMode == ServerModeKind::Group) {
        return userName.empty() ? "ANONYMOUS" : userName;
    }
    return host && !host->empty() ? *host : "PCNAME-ERROR";
}

}  // namespace rendo::platform
