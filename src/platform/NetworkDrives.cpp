/*
 * Decides whether a path lies on a network drive and what its universal name is. allDrives gathers
 * the folders declared by RENDO_SHARED_DRIVES, then adds one Drive per mountinfo line that
 * parseMountInfo accepts. findNetworkDrive picks the drive with the longest folder holding the
 * real path, and GetUniversalPath joins that drive's source with the rest of the path. Each public
 * call except parseMountInfo and isNetworkFileSystem reads the mount table again, and
 * isNetworkPath also skips it for a blank path. isNetworkPath turns a read failure into false,
 * while GetUniversalPath and networkFolders let the std::system_error through.
 */
#include "platform/NetworkDrives.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <fstream>
#include <iterator>
#include <optional>
#include <system_error>

#include "platform/Environment.h"
#include "platform/Paths.h"
#include "platform/SystemInfo.h"

namespace rendo::platform {
namespace {

// A mount of any kind or a declared shared drive: the one with the longest
// folder decides whether a path is local or on the network.
struct Drive {
    // The absolute folder as written in mountinfo, or for a declared drive its real location.
    std::string folder;
    std::string source;
    // Only a drive with this set yields a universal name; a local mount still counts, since it can
    // win over a network drive above it.
    bool network = false;
    // Set only for RENDO_SHARED_DRIVES entries; at equal folder length findNetworkDrive keeps a
    // declared drive over a later mount.
    bool declared = false;
};

bool isOctal(char c)
{
    return c >= '0' && c <= '7';
}

// The kernel writes space, tab, newline and backslash in mountinfo as "\ooo".
std::string decodeMountField(std::string_view field)
{
    std::string result;
    result.reserve(field.size());
    for (std::size_t i = 0; i < field.size(); ++i) {
        // Needs a backslash followed by three octal digits: "\040" gives 4*8 = 32, a space. A
        // shorter or non-octal sequence is copied as written.
        if (field[i] == '\\' && i + 3 < field.size() && isOctal(field[i + 1]) &&
            isOctal(field[i + 2]) && isOctal(field[i + 3])) {
            const int value =
                (field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0');
            // Three octal digits reach 0777 = 511, which does not fit a byte, so such a sequence
            // stays literal.
            if (value <= 0xFF) {
                result += static_cast<char>(value);
                i += 3;
                continue;
            }
        }
        result += field[i];
    }
    return result;
}

// Splits only on spaces, and a run of spaces yields no empty field.
std::vector<std::string_view> splitFields(std::string_view line)
{
    std::vector<std::string_view> fields;
    std::size_t pos = 0;
    while (pos < line.size()) {
        const auto start = line.find_first_not_of(' ', pos);
        if (start == std::string_view::npos) {
            break;
        }
        auto end = line.find(' ', start);
        if (end == std::string_view::npos) {
            end = line.size();
        }
        fields.push_back(line.substr(start, end - start));
        pos = end;
    }
    return fields;
}

std::string readMountTable()
{
    const auto location = environmentValue("RENDO_MOUNTINFO").value_or("/proc/self/mountinfo");
    std::ifstream file(location, std::ios::binary);
    if (!file) {
        // An ifstream that fails need not set errno, so ENOENT is reported when it is zero.
        const int error = errno != 0 ? errno : ENOENT;
        throw std::system_error(error, std::generic_category(), "cannot read " + location);
    }
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // bad() marks a read that failed part way; reaching the end of the file only sets eof and
    // fail.
    if (file.bad()) {
        throw std::system_error(EIO, std::generic_category(), "cannot read " + location);
    }
    return text;
}

std::string lastComponent(const std::string& folder)
{
    const auto last = folder.rfind(pathDelimiter);
    return last == std::string::npos ? folder : folder.substr(last + 1);
}

std::vector<Drive> declaredDrives()
{
    std::vector<Drive> drives;
    const auto setting = environmentValue("RENDO_SHARED_DRIVES");
    if (!setting) {
        return drives;
    }
    // Entries are split at ':'; an empty entry, as in "a::b", gives an empty folder and is skipped
    // below.
    std::string_view rest(*setting);
    while (!rest.empty()) {
        const auto end = rest.find(':');
        const auto entry = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);

        const auto equals = entry.find('=');
        const auto folder = entry.substr(0, equals);
        // Relative folders are ignored.
        if (folder.empty() || folder.front() != pathDelimiter) {
            continue;
        }
        Drive drive;
        // Stored at its real location so it compares with the real paths findNetworkDrive
        // receives.
        drive.folder = realPath(folder);
        drive.network = true;
        drive.declared = true;
        // "FOLDER=" with nothing after the '=' counts as no source.
        if (equals != std::string_view::npos && equals + 1 < entry.size()) {
            drive.source = entry.substr(equals + 1);
        } else {
            // For "/srv/projects" on host "build" the source is "//build/projects".
            drive.source =
                "//" + hostName().value_or("localhost") + "/" + lastComponent(drive.folder);
        }
        drives.push_back(std::move(drive));
    }
    return drives;
}

std::vector<Drive> allDrives()
{
    // Declared drives come first; findNetworkDrive relies on this order so that a declared folder
    // wins over a mount at the same folder.
    std::vector<Drive> drives = declaredDrives();
    for (auto& mount : parseMountInfo(readMountTable())) {
        const bool network = isNetworkFileSystem(mount.fileSystemType);
        drives.push_back({std::move(mount.mountPoint), std::move(mount.source), network, false});
    }
    return drives;
}

// The part of path below folder ("" for the folder itself, else starting with
// the delimiter), or nothing when path is not inside folder.
std::optional<std::string_view> pathBelow(std::string_view path, std::string_view folder)
{
    // The root holds every path, and the rest keeps its leading delimiter, so "/a/b" below "/" is
    // "/a/b".
    if (folder == "/") {
        return path == "/" ? std::string_view() : path;
    }
    if (!path.starts_with(folder)) {
        return std::nullopt;
    }
    const auto rest = path.substr(folder.size());
    // Keeps "/mnt/share2" from counting as inside "/mnt/share".
    if (!rest.empty() && rest.front() != pathDelimiter) {
        return std::nullopt;
    }
    return rest;
}

struct Location {
    const Drive* drive = nullptr;
    std::string_view rest;
};

// The network drive the path lies on, if any.
std::optional<Location> findNetworkDrive(const std::string& realLocation,
                                         const std::vector<Drive>& drives)
{
    std::optional<Location> best;
    for (const auto& drive : drives) {
        const auto rest = pathBelow(realLocation, drive.folder);
        if (!rest) {
            continue;
        }
        if (best) {
            const auto bestLength = best->drive->folder.size();
            if (drive.folder.size() < bestLength) {
                continue;
            }
            // Two holding folders of equal length are the same folder. A later entry replaces an
            // earlier one, so the last mount at a folder wins, unless the earlier entry is
            // declared.
            if (drive.folder.size() == bestLength && best->drive->declared) {
                continue;
            }
        }
        best = Location{&drive, *rest};
    }
    // The closest folder decides: with "/mnt/share" on cifs and a local disk at
    // "/mnt/share/local", "/mnt/share/local/x" is local and gets nothing.
    if (best && !best->drive->network) {
        return std::nullopt;
    }
    return best;
}

bool isBlank(std::string_view path)
{
    return path.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

}  // namespace

std::vector<MountEntry> parseMountInfo(std::string_view text)
{
    std::vector<MountEntry> entries;
    while (!text.empty()) {
        const auto end = text.find('\n');
        const auto line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);

        // id parent major:minor root mount-point options [optional fields] - type source ...
        const auto fields = splitFields(line);
        // Fields 0 to 5 are fixed; optional fields start at 6 and end at the lone "-".
        std::size_t separator = 6;
        while (separator < fields.size() && fields[separator] != "-") {
            ++separator;
        }
        // The length test comes first, so a line of fewer than five fields is skipped before
        // fields[4] is read. A line without both a type and a source after "-" is skipped too.
        if (separator + 2 >= fields.size() || fields[4].empty() ||
            fields[4].front() != pathDelimiter) {
            continue;
        }
        // The order matches MountEntry: mount point, then the type after "-", then the source.
        entries.push_back({decodeMountField(fields[4]), decodeMountField(fields[separator + 1]),
                           decodeMountField(fields[separator + 2])});
    }
    return entries;
}

bool isNetworkFileSystem(std::string_view fileSystemType)
{
    // Exact, case-sensitive match; other fuse subtypes count as local.
    static constexpr std::array<std::string_view, 17> types = {
        "cifs",        "smb3",          "smbfs",     "nfs",       "nfs4",
        "9p",          "ceph",          "glusterfs", "afs",       "ncpfs",
        "davfs",       "fuse.sshfs",    "sshfs",     "fuse.ceph", "fuse.glusterfs",
        "fuse.davfs2", "fuse.smbnetfs",
    };
    for (const auto type : types) {
        if (fileSystemType == type) {
            return true;
        }
    }
    return false;
}

bool isNetworkPath(std::string_view path)
{
    if (isBlank(path)) {
        return false;
    }
    try {
        const auto drives = allDrives();
        return findNetworkDrive(realPath(path), drives).has_value();
    } catch (const std::system_error&) {
        return false;
    }
}

std::vector<NetworkFolder> networkFolders()
{
    std::vector<NetworkFolder> folders;
    // Non-network mounts are left out. A folder seen twice keeps its first entry, so a declared
    // source wins over a mount's, and among mounts the earliest is kept.
    for (auto& drive : allDrives()) {
        if (!drive.network) {
            continue;
        }
        const bool known = std::any_of(folders.begin(), folders.end(), [&](const auto& seen) {
            return seen.folder == drive.folder;
        });
        if (!known) {
            folders.push_back({std::move(drive.folder), std::move(drive.source)});
        }
    }
    return folders;
}

std::string GetUniversalPath(std::string_view path)
{
    // A blank path comes back as given, spaces included, and the mount table is not read.
    if (platform::isBlank(path)) {
        return std::string(path);
    }
    const auto drives = platform::allDrives();
    const auto location = platform::realPath(path);
    const auto found = platform::findNetworkDrive(location, drives);
    if (!found) {
        return std::string(path);
    }
    std::string universal = found->drive->source;
    if (!found->rest.empty()) {
        while (universal.size() > 1 && universal.back() == platform::pathDelimiter) {
            universal.pop_back();
        }
        universal += found->rest;
    }
    // For the drive folder itself the rest is empty, and the source comes back untouched, trailing
    // delimiter included.
    return universal;
}

}  // namespace rendo::platform
