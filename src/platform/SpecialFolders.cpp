/*
 * Finds the user's and the machine's standard folders on a Linux desktop. Each public function
 * tries its own RENDO_ environment variable first, then the XDG variable, and for documents and
 * desktop also the user-dirs.dirs file in the configuration folder. Only after all of these does
 * it fall back to a fixed name below the home folder. homeFolder, configFolderOf and userDirsEntry
 * are the shared steps, and userDirectory chains them for documents and desktop. When no home
 * folder can be found, the executable's folder takes its place.
 */
#include "platform/SpecialFolders.h"

#include <pwd.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <system_error>
#include <vector>

#include "platform/Environment.h"
#include "platform/Paths.h"

namespace rendo::platform {
namespace {

std::optional<std::string> homeFolder()
{
    // HOME wins over the passwd entry. The lookup uses the real user id and a 16 KiB buffer for
    // the entry's strings, and a passwd entry with an empty home field counts as no home.
    if (auto home = platform::environmentValue("HOME")) {
        return home;
    }
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
        found != nullptr && found->pw_dir != nullptr && *found->pw_dir != '\0') {
        return std::string(found->pw_dir);
    }
    return std::nullopt;
}

// The value of one line of user-dirs.dirs: a double-quoted text that is either
// absolute or starts with $HOME; backslash escapes the next character. Other
// forms are not valid there and are ignored.
std::optional<std::string> userDirsValue(std::string_view quoted, const std::string& home)
{
    // With home /home/u, "$HOME/Work" gives /home/u/Work and "/srv/docs" stays as it is.
    // "$HOMEWORK" and "Work" give nothing, because the prefix must end at a '/' or at the end of
    // the text, and any other value must be absolute.
    if (quoted.size() < 2 || quoted.front() != '"') {
        return std::nullopt;
    }
    std::string value;
    bool closed = false;
    for (std::size_t i = 1; i < quoted.size(); ++i) {
        const char c = quoted[i];
        // A backslash as the last character is kept as a plain character; the quote then stays
        // unclosed and the line is dropped.
        if (c == '\\' && i + 1 < quoted.size()) {
            value += quoted[++i];
        } else if (c == '"') {
            closed = true;
            break;
        } else {
            value += c;
        }
    }
    // Text after the closing quote is ignored.
    if (!closed) {
        return std::nullopt;
    }
    for (std::string_view prefix : {"${HOME}", "$HOME"}) {
        if (value.starts_with(prefix) &&
            (value.size() == prefix.size() || value[prefix.size()] == '/')) {
            return home + value.substr(prefix.size());
        }
    }
    if (value.starts_with('/')) {
        return value;
    }
    return std::nullopt;
}

std::string configFolderOf(const std::string& home)
{
    // The XDG base directory rules ignore a relative XDG_CONFIG_HOME.
    if (auto config = platform::environmentValue("XDG_CONFIG_HOME");
        config && config->starts_with('/')) {
        return ExcludeTrailingDelimiter(*config);
    }
    return platform::joinPath(home, ".config");
}

std::optional<std::string> userDirsEntry(std::string_view key, const std::string& home)
{
    // A missing or unreadable file yields no lines and so no entry.
    std::ifstream file(platform::joinPath(configFolderOf(home), "user-dirs.dirs"));
    std::optional<std::string> result;
    std::string line;
    while (std::getline(file, line)) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        const auto start = line.find_first_not_of(" \t");
        // Leading blanks are skipped, so indented assignments and comments are still recognised;
        // CR was stripped just before, so CRLF files parse the same way.
        if (start == std::string::npos || line[start] == '#') {
            continue;
        }
        const std::string_view text = std::string_view(line).substr(start);
        // The '=' check stops a key that merely begins with this one, such as XDG_DESKTOP_DIR_OLD,
        // from matching.
        if (text.starts_with(key) && text.size() > key.size() && text[key.size()] == '=') {
            // As the shell that sources this file would, the last assignment wins.
            if (auto value = userDirsValue(text.substr(key.size() + 1), home)) {
                result = std::move(value);
            }
        }
    }
    return result;
}

std::string userDirectory(const char* overrideName, const char* xdgName,
                          std::string_view defaultName)
{
    // The order is: the RENDO_ variable, then the XDG variable from the environment, then that key
    // in user-dirs.dirs, then the home folder joined with defaultName.
    if (auto folder = platform::environmentValue(overrideName)) {
        return ExcludeTrailingDelimiter(*folder);
    }
    if (auto folder = platform::environmentValue(xdgName)) {
        return ExcludeTrailingDelimiter(*folder);
    }
    const auto found = homeFolder();
    // Without a home folder, neither user-dirs.dirs nor the default name is tried.
    if (!found) {
        return platform::executableFolder();
    }
    const auto home = ExcludeTrailingDelimiter(*found);
    if (auto folder = userDirsEntry(xdgName, home)) {
        return ExcludeTrailingDelimiter(*folder);
    }
    return platform::joinPath(home, defaultName);
}

std::string desktopFolder()
{
    return userDirectory("RENDO_DESKTOP_DIR", "XDG_DESKTOP_DIR", "Desktop");
}

}  // namespace

std::string GetDocumentsFolder()
{
    return userDirectory("RENDO_DOCUMENTS_DIR", "XDG_DOCUMENTS_DIR", "Documents");
}

std::string GetAppDataFolder(bool common)
{
    if (common) {
        if (auto folder = platform::environmentValue("RENDO_COMMON_APPDATA")) {
            return ExcludeTrailingDelimiter(*folder);
        }
        // The machine-wide folder is fixed; only RENDO_COMMON_APPDATA moves it.
        return "/var/lib/rendo";
    }
    if (auto folder = platform::environmentValue("RENDO_USER_APPDATA")) {
        return ExcludeTrailingDelimiter(*folder);
    }
    // The XDG base directory rules ignore a relative XDG_DATA_HOME.
    if (auto folder = platform::environmentValue("XDG_DATA_HOME");
        folder && folder->starts_with('/')) {
        return ExcludeTrailingDelimiter(*folder);
    }
    if (const auto home = homeFolder()) {
        return platform::joinPath(platform::joinPath(ExcludeTrailingDelimiter(*home), ".local"),
                                  "share");
    }
    return platform::executableFolder();
}

std::string GetUserConfigFolder()
{
    const auto home = homeFolder();
    // Without a home, configFolderOf still prefers an absolute XDG_CONFIG_HOME; only otherwise
    // does it use .config inside the executable's folder.
    return configFolderOf(home ? ExcludeTrailingDelimiter(*home) : platform::executableFolder());
}

std::string GetSpecialFolderByName(std::string_view name)
{
    std::string lower(name);
    // Only ASCII letters are lowered, so "Desktop" and "DESKTOP" both match, while other bytes
    // compare unchanged.
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    if (lower == "desktop") {
        return desktopFolder();
    }
    if (lower == "mydocument") {
        return GetDocumentsFolder();
    }
    return platform::executableFolder();
}

std::string GetTempFolder(std::string_view defaultFolder)
{
    if (auto folder = platform::environmentValue("TEMP")) {
        std::error_code error;
        // The error_code overload keeps a missing or unreadable TEMP from throwing, so it falls
        // back like an unset one. defaultFolder is then returned without trimming.
        if (std::filesystem::is_directory(*folder, error)) {
            return ExcludeTrailingDelimiter(*folder);
        }
    }
    return std::string(defaultFolder);
}

}  // namespace rendo::platform
