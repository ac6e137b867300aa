#pragma once

#include <string>
#include <string_view>

namespace rendo::platform {

// Add or remove one trailing delimiter. Removing never turns the root "/"
// into an empty path, since that would name the working folder instead.
std::string IncludeTrailingDelimiter(std::string_view path);
std::string ExcludeTrailingDelimiter(std::string_view path);
// The path without any trailing '/' or '\\' (a recorded path may carry
// either); the root keeps its one.
std::string withoutTrailingDelimiters(std::string_view path);

inline constexpr char pathDelimiter = '/';

// The "folder, delimiter, name" join used for every path. A folder that
// already ends in the delimiter (the root) gets no second one.
std::string joinPath(std::string_view folder, std::string_view name);

// A path stored by a Windows installation ("\" delimiters) in our form. Only
// the delimiters change, so a database name "host:path" keeps its "host:"
// and a universal name "\\server\share" becomes "//server/share". The text
// is UTF-8, where the byte of "\" never sits inside another character.
std::string normalizeStoredPath(std::string_view storedPath);

// The path made absolute against the working folder, with ".", "..", empty
// and duplicate delimiters removed. Purely textual: symbolic links are not
// followed. Empty for an empty path.
std::string absolutePath(std::string_view path);

// The absolute path at its real location: the symbolic links of the part that
// exists are followed, the rest is taken as written. Empty for an empty path.
std::string realPath(std::string_view path);

// True when the path names the root and nothing else ("/", "//").
bool isBareRoot(std::string_view path);

// The running executable (from /proc/self/exe) and its folder; empty when the
// system does not tell.
std::string executablePath();
std::string executableFolder();

}  // namespace rendo::platform
