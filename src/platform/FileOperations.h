#pragma once

#include <string>
#include <string_view>

// Deleting, copying and renaming on the local file system, as the Windows
// shell and MoveFile do them. Each answers true when done; on failure error
// gets a Japanese text for the user (the item that failed and the system's
// reason) and the answer is false. None throws, except that a stop request
// ends a long copy inside an armed scope (StopRequested, see common/StopRequest.h),
// leaving the file being copied as it was.

namespace rendo::platform {

// Removes a file, a symbolic link (not what it points to) or a folder with
// everything in it. A path that is not there is a failure.
bool removePath(std::string_view path, std::string& error);

// Copies a file or a folder with everything in it, without asking: into an
// existing folder as folder/name, otherwise as the target itself, creating
// the target's missing parent folders and replacing files that are there.
// Every file is written whole or not at all (a temporary file beside it,
// renamed over it), so a failed copy leaves an existing target as it was.
// A source that is a symbolic link is followed; links inside a folder are
// copied as links. A last source component with "*" or "?" that names no
// file copies every match into the target folder. A folder is never copied
// into itself.
bool copyPath(std::string_view source, std::string_view target, std::string& error);

// One regular file to exactly target, atomically as above.
bool copyFileAtomically(const std::string& source, const std::string& target, std::string& error);

// Renames a file or folder; an existing target is never replaced. A file on
// another file system is copied and its source removed afterwards.
bool renamePath(std::string_view source, std::string_view target, std::string& error);

}  // namespace rendo::platform
