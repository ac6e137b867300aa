#pragma once

#include <string_view>

namespace rendo::platform {

// Whether a file operation must refuse the path: a blank path, the root "/",
// one of the operating system's own top-level folders (/bin, /boot, /dev,
// /etc, /lib, /lib64, /proc, /run, /sbin, /sys, /usr, /var) or anything else
// directly in "/" that is not an existing folder (a file there, or a name a
// copy or move would create as a file there).
//
// The path is made absolute and "." , ".." and duplicate delimiters are
// removed; it is protected when either that form or its real location (the
// symbolic links of its existing part followed) is. A system folder counts by
// its real location too, so "/usr/lib" is protected where "/lib" links to it.
//
// Only the folders themselves are protected: what lies inside them is not a
// system folder (deleting "/usr/share/doc/x" is a matter of permissions, as
// deleting a file inside the Windows system directory is not refused either).
bool isProtectedPath(std::string_view path);

}  // namespace rendo::platform
