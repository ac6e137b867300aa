#pragma once

#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace rendo::udr {

// The folders in which the server-side file procedures may act: the data
// folders that the server's DatabaseAccess setting names. The procedures run
// with the server's own rights, so every path a client sends is confined to
// them; "Full", "None" or an unreadable setting name no folder, and then every
// path is refused.
class DataFolderGuard {
public:
    DataFolderGuard() = default;
    explicit DataFolderGuard(std::vector<std::filesystem::path> roots);

    // "Restrict dir1;dir2" as firebird.conf writes it; relative entries are
    // taken relative to serverRoot, as the server itself does.
    static DataFolderGuard fromDatabaseAccess(std::string_view setting,
                                              const std::filesystem::path& serverRoot);

    // The path made absolute, with "..", "." and the symbolic links of its
    // existing part resolved, when that lies strictly below one of the roots.
    // A root itself is refused: clients never need to test, create or remove
    // it, and removing it would take every data set with it.
    std::optional<std::filesystem::path> confine(std::string_view path) const;

    const std::vector<std::filesystem::path>& roots() const { return m_roots; }

private:
    std::vector<std::filesystem::path> m_roots;
};

}  // namespace rendo::udr
