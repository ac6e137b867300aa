#pragma once

#include <string>
#include <string_view>

namespace rendo {

// Writes the bytes beside the target, syncs them and renames them over the
// target, so that a reader sees the old file or the new one, never a part.
// A new file gets 0666 less the umask; a replaced file keeps its owner, group
// and permissions, and a symbolic link keeps pointing at it (the new file goes
// beside the real target). On failure the target is as it was and no
// temporary file remains. Returns 0, or the errno of the step that failed.
int writeFileAtomically(const std::string& path, std::string_view bytes);

}  // namespace rendo
