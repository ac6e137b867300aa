#pragma once

#include <string>
#include <string_view>

// The recycle bin: the user's Trash as freedesktop.org describes it, so that
// the desktop's file manager lists what was put there and can restore it.

namespace rendo::platform {

// $XDG_DATA_HOME/Trash, else ~/.local/share/Trash. Not created here.
std::string trashFolder();

// Moves a file or folder (a symbolic link itself, not what it points to)
// into the Trash as files/<name>, with info/<name>.trashinfo holding its
// original location and the time of deletion. A name the Trash holds already
// gets a number before its extension ("report.2.txt"). The Trash folders are
// created when missing.
//
// Only a rename is done: an item on another file system than the Trash is
// refused and stays where it is (copying it across and deleting it would
// make a large delete slow and a failure halfway hard to undo). On failure
// error gets a Japanese text for the user and nothing is moved.
bool moveToTrash(std::string_view path, std::string& error);

// The Path= value of a .trashinfo: the absolute path, every byte other than
// ASCII letters, digits, "-._~" and "/" written as %XX.
std::string trashInfoPath(std::string_view absolutePath);

}  // namespace rendo::platform
