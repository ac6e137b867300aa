#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "DataFolderGuard.h"

namespace rendo::udr {

// The operations behind FILEOPERATION and DIRECTORYTEST. Each answers true on
// success and false on failure or when a path lies outside the data folders;
// nothing here throws, so no exception can cross into the server.
enum class FileMode { FExist, FCopy, FDel };
enum class DirectoryMode { DExist, MkDir, RmDir };

// Clients send the names in mixed case ("FExist", "MkDir").
std::optional<FileMode> parseFileMode(std::string_view mode);
std::optional<DirectoryMode> parseDirectoryMode(std::string_view mode);

bool runFileOperation(const DataFolderGuard& guard, FileMode mode, std::string_view path1,
                      std::string_view path2) noexcept;
bool runDirectoryOperation(const DataFolderGuard& guard, DirectoryMode mode,
                           std::string_view path) noexcept;

// The server's counterpart of a short path name: the canonical path when it
// lies in a data folder and exists, otherwise the name unchanged.
std::string longToShortFileName(const DataFolderGuard& guard, std::string_view longName) noexcept;

}  // namespace rendo::udr
