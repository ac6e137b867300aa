/*
 * Parses the operation names sent by clients and carries out file tests, copies and deletions and
 * folder tests, creation and recursive removal. Every path first passes through
 * DataFolderGuard::confine, and only the confined path is used. A copy is written to a hidden file
 * beside the target, flushed to disk and renamed over the target, so the target is either the old
 * file or the complete new one. The entry points catch every exception and report failure as
 * false, or as an empty string for longToShortFileName.
 */
#include "FileOperations.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <random>
#include <system_error>

namespace rendo::udr {
namespace fs = std::filesystem;

namespace {

bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Byte-wise comparison with toupper, after checking that the lengths match.
        if (std::toupper(static_cast<unsigned char>(a[i])) !=
            std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

bool isRegularFile(const fs::path& p)
{
    // The error_code overload makes a failed check read as false rather than throw.
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}

bool isDirectory(const fs::path& p)
{
    std::error_code ec;
    return fs::is_directory(p, ec);
}

// A rename would put a plain file in the place of a folder, device, FIFO or
// socket: only a regular file (or nothing) may stand at a copy's target.
bool mayBeReplaced(const fs::path& p)
{
    std::error_code ec;
    // fs::status follows symbolic links, so a link to a regular file counts as a regular file
    // here.
    const fs::file_status status = fs::status(p, ec);
    return !fs::exists(status) || fs::is_regular_file(status);
}

bool flushToDisk(const fs::path& p)
{
    // A read-only descriptor is enough to fsync the file's data.
    const int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    // close runs even when fsync failed; the result is true only if both succeeded.
    return ::close(fd) == 0 && synced;
}

// A data set's database must never be left half-copied: copy into a hidden
// file beside the target and rename it over the target only when complete.
bool copyWhole(const fs::path& source, const fs::path& target)
{
    if (!isRegularFile(source) || !mayBeReplaced(target))
        return false;
    std::error_code ec;
    // Missing parent folders of the target are created before copying.
    fs::create_directories(target.parent_path(), ec);
    if (ec)
        return false;

    std::random_device entropy;
    // copy_options::none fails when the name already exists, so a collision tries a new random
    // name; after 8 collisions the copy fails.
    for (int attempt = 0; attempt < 8; ++attempt) {
        // Example: target "/d/x.fdb" gives a temporary such as "/d/.x.fdb.copy-12345" in the same
        // folder, so the rename stays within one file system.
        const fs::path temporary = target.parent_path() / ("." + target.filename().string() +
                                                           ".copy-" + std::to_string(entropy()));
        if (!fs::copy_file(source, temporary, fs::copy_options::none, ec)) {
            if (ec == std::errc::file_exists)
                continue;
            // On any other copy error, a partly written temporary is removed.
            fs::remove(temporary, ec);
            return false;
        }
        if (!flushToDisk(temporary)) {
            fs::remove(temporary, ec);
            return false;
        }
        // The rename replaces the target in one step; if it fails, the temporary is removed and
        // the target is left as it was.
        fs::rename(temporary, target, ec);
        if (ec) {
            std::error_code ignored;
            fs::remove(temporary, ignored);
            return false;
        }
        return true;
    }
    return false;
}

}  // namespace

std::optional<FileMode> parseFileMode(std::string_view mode)
{
    // Any case matches: "fexist", "FExist" and "FEXIST" are all FExist.
    if (equalsIgnoringCase(mode, "FEXIST"))
        return FileMode::FExist;
    if (equalsIgnoringCase(mode, "FCOPY"))
        return FileMode::FCopy;
    if (equalsIgnoringCase(mode, "FDEL"))
        return FileMode::FDel;
    return std::nullopt;
}

std::optional<DirectoryMode> parseDirectoryMode(std::string_view mode)
{
    if (equalsIgnoringCase(mode, "DEXIST"))
        return DirectoryMode::DExist;
    if (equalsIgnoringCase(mode, "MKDIR"))
        return DirectoryMode::MkDir;
    if (equalsIgnoringCase(mode, "RMDIR"))
        return DirectoryMode::RmDir;
    return std::nullopt;
}

bool runFileOperation(const DataFolderGuard& guard, FileMode mode, std::string_view path1,
                      std::string_view path2) noexcept
{
    try {
        const std::optional<fs::path> first = guard.confine(path1);
        if (!first)
            return false;
        std::error_code ec;
        switch (mode) {
            case FileMode::FExist:
                return isRegularFile(*first);
            case FileMode::FDel:
                // Only a regular file is deleted; remove returns false when nothing was removed.
                return isRegularFile(*first) && fs::remove(*first, ec) && !ec;
            case FileMode::FCopy: {
                // For FCopy, path1 is the source and path2 the target, and both must be confined;
                // other modes ignore path2.
                const std::optional<fs::path> second = guard.confine(path2);
                return second && copyWhole(*first, *second);
            }
        }
    } catch (...) {
    }
    return false;
}

bool runDirectoryOperation(const DataFolderGuard& guard, DirectoryMode mode,
                           std::string_view path) noexcept
{
    try {
        const std::optional<fs::path> folder = guard.confine(path);
        if (!folder)
            return false;
        std::error_code ec;
        switch (mode) {
            case DirectoryMode::DExist:
                return isDirectory(*folder);
            case DirectoryMode::MkDir:
                fs::create_directories(*folder, ec);
                // An existing folder also succeeds: create_directories reports no error for it,
                // and isDirectory confirms it.
                return !ec && isDirectory(*folder);
            case DirectoryMode::RmDir:
                // Like the shell delete of the local case: the folder with its
                // contents. remove_all removes symbolic links, never their targets.
                if (!isDirectory(*folder))
                    return false;
                fs::remove_all(*folder, ec);
                return !ec;
        }
    } catch (...) {
    }
    return false;
}

std::string longToShortFileName(const DataFolderGuard& guard, std::string_view longName) noexcept
{
    try {
        const std::optional<fs::path> confined = guard.confine(longName);
        std::error_code ec;
        // Returns the canonical path only if it is confined and exists; otherwise the input comes
        // back unchanged, including names outside the data folders.
        if (confined && fs::exists(*confined, ec))
            return confined->string();
        return std::string(longName);
    } catch (...) {
    }
    // Reached only on an exception; the caller then gets an empty string.
    return {};
}

}  // namespace rendo::udr
