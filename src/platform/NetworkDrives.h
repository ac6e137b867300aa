#pragma once

#include <string>
#include <string_view>
#include <vector>

// Network drives: the folders through which this computer reaches another
// computer's files, and their universal names (the name the other computer's
// share has for every computer).
//
// They are the mount points of network file systems listed in the mount table
// (RENDO_MOUNTINFO, else /proc/self/mountinfo): cifs, smb3, smbfs, nfs, nfs4,
// 9p, ceph, glusterfs, afs, ncpfs, davfs and FUSE file systems over sshfs,
// glusterfs, ceph, davfs2 or smbnetfs. The universal name of a path on one of
// them is the mount source ("//server/share", "server:/export") joined with
// the rest of the path.
//
// RENDO_SHARED_DRIVES declares further folders to be network drives, mainly so
// that an installation or a test can use a local folder as its shared server.
// Entries are separated by ':'; each is FOLDER or FOLDER=SOURCE, FOLDER being
// absolute. Without a SOURCE the universal name is "//<computer name>/<last
// component of FOLDER>", the computer name from RENDO_COMPUTER_NAME or the
// host name ("localhost" when there is none). Since ':' separates entries,
// neither part can contain one.
//
// A path belongs to the mount or declared folder with the longest folder that
// holds it: a local disk mounted inside a network drive is local again. A
// declared drive wins over a mount at the same folder, and among mounts at the
// same folder the latest (the one on top).

namespace rendo::platform {

// The universal name of a path on a network drive; any other path, and a blank
// one, unchanged. A path is taken as absolute against the working folder and
// at its real location (symbolic links of its existing part followed) to find
// its drive. Throws std::system_error when the mount table cannot be read.
std::string GetUniversalPath(std::string_view path);

struct MountEntry {
    std::string mountPoint;
    std::string fileSystemType;
    std::string source;
};

// The entries of a mountinfo text, escapes such as "\040" decoded; lines that
// do not have the form are skipped.
std::vector<MountEntry> parseMountInfo(std::string_view text);

bool isNetworkFileSystem(std::string_view fileSystemType);

// A folder that counts as a network drive and its universal name.
struct NetworkFolder {
    std::string folder;
    std::string source;
};

// The declared folders (at their real location) and the mount points of
// network file systems, declared ones first, each folder once. Throws
// std::system_error when the mount table cannot be read.
std::vector<NetworkFolder> networkFolders();

// Whether the path lies on a network drive. False for a blank path, and when
// the mount table cannot be read.
bool isNetworkPath(std::string_view path);

}  // namespace rendo::platform
