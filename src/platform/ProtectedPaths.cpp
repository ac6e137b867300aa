/*
 * Refuses the paths a file operation must not touch. It compares the normalized form and the real
 * location against a fixed list of system folders, which is built once and includes their symlink
 * targets. Any entry directly under "/" that is not an existing folder is protected as well.
 */
#include "platform/ProtectedPaths.h"

#include <array>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "platform/Paths.h"

namespace rendo::platform {
namespace {

constexpr std::array<std::string_view, 12> systemFolders = {
    "/bin",  "/boot", "/dev",  "/etc", "/lib", "/lib64",
    "/proc", "/run",  "/sbin", "/sys", "/usr", "/var",
};

const std::vector<std::string>& protectedFolders()
{
    // Built on first use and kept; where "/lib" links to "/usr/lib", "/usr/lib" is added too.
    static const std::vector<std::string> folders = [] {
        std::vector<std::string> list{"/"};
        for (const auto folder : systemFolders) {
            list.emplace_back(folder);
            if (auto real = realPath(folder); real != folder) {
                list.push_back(std::move(real));
            }
        }
        return list;
    }();
    return folders;
}

bool isProtectedForm(const std::string& absolute)
{
    for (const auto& folder : protectedFolders()) {
        if (absolute == folder) {
            return true;
        }
    }
    const auto last = absolute.rfind(pathDelimiter);
    // A single component under the root, as "/foo", is protected unless it is an existing folder;
    // an error counts as not a folder.
    if (last == 0) {
        std::error_code error;
        return !std::filesystem::is_directory(absolute, error);
    }
    return false;
}

}  // namespace

bool isProtectedPath(std::string_view path)
{
    if (path.find_first_not_of(" \t\r\n") == std::string_view::npos) {
        return true;
    }
    const auto absolute = absolutePath(path);
    return isProtectedForm(absolute) || isProtectedForm(realPath(absolute));
}

}  // namespace rendo::platform
