/*
 * Reads the DatabaseAccess setting into a list of normalised root folders and confines each client
 * path to lie strictly below one of them. Only a setting that starts with the word "Restrict"
 * yields roots; anything else gives an empty guard that refuses every path. confine makes the path
 * absolute, resolves the symbolic links of its existing part and compares it element by element
 * with each root. Roots are resolved again on every call.
 */
#include "DataFolderGuard.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <system_error>

namespace rendo::udr {
namespace fs = std::filesystem;

namespace {

std::string_view trimmed(std::string_view text)
{
    // A setting made only of white space trims to empty.
    const auto isSpace = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!text.empty() && isSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

// Case-insensitive and whole-word: "restrict /a" and "RESTRICT" match, "Restricted" does not.
bool startsWithWordIgnoringCase(std::string_view text, std::string_view word)
{
    if (text.size() < word.size())
        return false;
    for (std::size_t i = 0; i < word.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) !=
            std::tolower(static_cast<unsigned char>(word[i])))
            return false;
    }
    return text.size() == word.size() ||
           std::isspace(static_cast<unsigned char>(text[word.size()])) != 0;
}

// "/a/b/" and "/a/b" must compare as the same folder.
fs::path withoutTrailingSeparator(fs::path p)
{
    // "/a/b/" has an empty file name, so it becomes "/a/b"; "/" has no relative path, so the loop
    // stops there.
    while (!p.has_filename() && p.has_relative_path())
        p = p.parent_path();
    return p;
}

std::optional<fs::path> resolved(const fs::path& p)
{
    std::error_code ec;
    const fs::path absolute = fs::absolute(p, ec);
    if (ec)
        return std::nullopt;
    // weakly_canonical resolves links in the part that exists and only normalises a tail that does
    // not exist yet.
    fs::path canonical = fs::weakly_canonical(absolute, ec);
    if (ec)
        return std::nullopt;
    return withoutTrailingSeparator(canonical.lexically_normal());
}

// Example: with root "/srv/data", "/srv/data/x" is below it, "/srv/data" is not (nothing follows),
// and "/srv/database" is not ("data" differs from "database").
bool isStrictlyBelow(const fs::path& candidate, const fs::path& root)
{
    auto c = candidate.begin();
    for (auto r = root.begin(); r != root.end(); ++r, ++c) {
        if (c == candidate.end() || *c != *r)
            return false;
    }
    return c != candidate.end();
}

}  // namespace

DataFolderGuard::DataFolderGuard(std::vector<fs::path> roots) : m_roots(std::move(roots)) {}

DataFolderGuard DataFolderGuard::fromDatabaseAccess(std::string_view setting,
                                                    const fs::path& serverRoot)
{
    const std::string_view value = trimmed(setting);
    constexpr std::string_view restrict = "Restrict";
    if (!startsWithWordIgnoringCase(value, restrict))
        return DataFolderGuard();

    std::vector<fs::path> roots;
    // Example: "Restrict a; /b" with serverRoot "/opt/fb" yields the roots "/opt/fb/a" and "/b".
    std::string_view list = value.substr(restrict.size());
    while (!list.empty()) {
        const std::size_t end = list.find(';');
        const std::string_view entry = trimmed(list.substr(0, end));
        list = end == std::string_view::npos ? std::string_view() : list.substr(end + 1);
        // Empty entries, as from ";;" or a trailing ';', and entries with an embedded NUL are
        // skipped.
        if (entry.empty() || entry.find('\0') != std::string_view::npos)
            continue;
        fs::path root(entry);
        if (root.is_relative()) {
            // A relative entry cannot be placed without a server root, so it is dropped.
            if (serverRoot.empty())
                continue;
            root = serverRoot / root;
        }
        roots.push_back(withoutTrailingSeparator(root.lexically_normal()));
    }
    return DataFolderGuard(std::move(roots));
}

std::optional<fs::path> DataFolderGuard::confine(std::string_view path) const
{
    // Blank paths and paths with an embedded NUL are refused before any file-system call.
    if (trimmed(path).empty() || path.find('\0') != std::string_view::npos)
        return std::nullopt;
    const std::optional<fs::path> candidate = resolved(fs::path(path));
    if (!candidate)
        return std::nullopt;
    // With no roots, any_of is false and every path is refused.
    const bool inside = std::any_of(m_roots.begin(), m_roots.end(), [&](const fs::path& root) {
        // A root may itself be reached through a symbolic link.
        const std::optional<fs::path> realRoot = resolved(root);
        return realRoot && isStrictlyBelow(*candidate, *realRoot);
    });
    if (!inside)
        return std::nullopt;
    return candidate;
}

}  // namespace rendo::udr
