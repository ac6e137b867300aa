/*
 * Textual helpers for '/'-delimited paths, plus realPath, which applies
 * std::filesystem::weakly_canonical to absolutePath's result, and the executable's location from
 * /proc/self/exe. realPath runs absolutePath again on what it resolves, so both give one form:
 * absolute, with no trailing delimiter, and the root as "/".
 */
#include "platform/Paths.h"

#include <filesystem>
#include <system_error>
#include <vector>

namespace rendo::platform {

std::string IncludeTrailingDelimiter(std::string_view path)
{
    std::string result(path);
    if (result.empty() || result.back() != platform::pathDelimiter) {
        result += platform::pathDelimiter;
    }
    return result;
}

std::string ExcludeTrailingDelimiter(std::string_view path)
{
    std::string result(path);
    // A size above one keeps "/" intact, and only one delimiter goes, so "a//" becomes "a/".
    if (result.size() > 1 && result.back() == platform::pathDelimiter) {
        result.pop_back();
    }
    return result;
}

std::string withoutTrailingDelimiters(std::string_view path)
{
    while (path.size() > 1 && (path.back() == '/' || path.back() == '\\')) {
        path.remove_suffix(1);
    }
    return std::string(path);
}

std::string joinPath(std::string_view folder, std::string_view name)
{
    std::string result(folder);
    if (result.empty() || result.back() != pathDelimiter) {
        result += pathDelimiter;
    }
    result += name;
    return result;
}

std::string normalizeStoredPath(std::string_view storedPath)
{
    std::string result(storedPath);
    for (char& c : result) {
        if (c == '\\') {
            c = pathDelimiter;
        }
    }
    return result;
}

std::string absolutePath(std::string_view path)
{
    if (path.empty()) {
        return {};
    }
    std::string full;
    if (path.front() == pathDelimiter) {
        full = path;
    } else {
        std::error_code error;
        const auto current = std::filesystem::current_path(error);
        // When the working folder cannot be read, the path is taken against the root.
        full = joinPath(error ? std::string(1, pathDelimiter) : current.string(), path);
    }

    std::vector<std::string_view> parts;
    std::string_view rest(full);
    while (!rest.empty()) {
        const auto end = rest.find(pathDelimiter);
        const auto part = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (part.empty() || part == ".") {
            continue;
        }
        // A ".." at the root is dropped, so "/../a" is "/a"; with working folder "/home/u",
        // "a/../b/./c" becomes "/home/u/b/c".
        if (part == "..") {
            if (!parts.empty()) {
                parts.pop_back();
            }
            continue;
        }
        parts.push_back(part);
    }

    std::string result;
    for (const auto part : parts) {
        result += pathDelimiter;
        result += part;
    }
    // A path whose parts all cancel, such as "/./..", leaves the root.
    return result.empty() ? std::string(1, pathDelimiter) : result;
}

std::string realPath(std::string_view path)
{
    auto absolute = absolutePath(path);
    if (absolute.empty()) {
        return absolute;
    }
    std::error_code error;
    const auto resolved = std::filesystem::weakly_canonical(absolute, error);
    // On error the textual absolute form comes back; otherwise weakly_canonical's result goes
    // through absolutePath again to drop any trailing delimiter.
    return error ? absolute : absolutePath(resolved.string());
}

bool isBareRoot(std::string_view path)
{
    return !path.empty() && path.find_first_not_of(pathDelimiter) == std::string_view::npos;
}

std::string executablePath()
{
    std::error_code error;
    auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : path.string();
}

std::string executableFolder()
{
    const auto path = executablePath();
    if (path.empty()) {
        return {};
    }
    // The parent_path of "/opt/app/bin/tool" is "/opt/app/bin".
    return ExcludeTrailingDelimiter(std::filesystem::path(path).parent_path().string());
}

}  // namespace rendo::platform
