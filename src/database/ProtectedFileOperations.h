#pragma once

#include <string_view>

// Stand-alone deletes, copies and renames of data files and folders, with the
// guard that keeps them away from the root and the operating system's folders.

namespace rendo {

// True for a path a delete, copy or move must refuse: blank after trimming,
// a Windows drive root ("X:\", "X:", and "X:/", the form such a stored path
// takes here), or the root or a system folder (platform::isProtectedPath).
bool isProtectedFilePath(std::string_view path);

// Deletes a file or a folder with everything in it, into the user's Trash
// when toRecycleBin is set. A protected path is refused with an error box;
// another failure is shown as an error when showErrors is set. True when the
// path is gone.
bool protectedDelete(std::string_view path, bool toRecycleBin, bool showErrors);

// Copies a file or a folder with everything in it, without asking (see
// platform::copyPath). Refused with an error box when either path is
// protected; another failure is shown as an error when showErrors is set.
bool protectedCopy(std::string_view source, std::string_view target, bool showErrors);

// Renames a file or folder without replacing anything (see
// platform::renamePath). Refused with an error box when either path is
// protected; another failure is shown as an error when showErrors is set.
bool protectedRename(std::string_view source, std::string_view target, bool showErrors);

}  // namespace rendo
