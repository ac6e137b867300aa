#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace rendo::platform {

// True when the folder exists or could be created with all its missing
// parents. An empty path, a path under a file or a refused creation gives
// false. Never throws.
bool ForceFolder(std::string_view path);

// Replaces list with the subfolders of folder: bare names when namesOnly is 1,
// else "folder/name". "." and ".." are left out; hidden folders and symbolic
// links to folders count. Sorted by name (bytes of the UTF-8 text) so the
// order does not depend on the file system. A blank or missing folder gives
// an empty list. Never throws.
void ListSubfolders(std::string_view folder, int namesOnly, std::vector<std::string>& list);

// The path made absolute and canonical (symbolic links, "." and ".." resolved).
// Throws ConversionError "ファイルが見つかりません。" when nothing is there.
std::string GetShortPath(std::string_view path);

}  // namespace rendo::platform
