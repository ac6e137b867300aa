/*
 * Moves files into the user's freedesktop.org Trash, by rename only. moveToTrash splits the path
 * into folder and name and checks that the item and the Trash's files folder are on the same
 * device. Then, for each candidate name, it first creates info/<name>.trashinfo exclusively and
 * only afterwards renames the item to files/<name>; a failed rename removes that info file again.
 * Errors come back as a Japanese message built by failTrash or otherFileSystem, with the path in
 * angle brackets.
 */
#include "platform/Trash.h"

#include <fcntl.h>
#include <pwd.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <system_error>
#include <vector>

#include "common/FileDescriptor.h"
#include "common/WriteAll.h"
#include "platform/Environment.h"
#include "platform/Paths.h"

namespace rendo::platform {
namespace {

constexpr std::string_view kCannotTrash = "ごみ箱へ移動できません。";

std::string otherFileSystem(std::string_view path)
{
    return "ごみ箱と別のファイルシステムにあるため、ごみ箱へ移動できません。<" + std::string(path) +
           ">";
}

bool failTrash(std::string& error, std::string_view path, int code)
{
    // "\r" is the line break these messages use. The function returns false so callers can return
    // its result directly.
    error = std::string(kCannotTrash) + "<" + std::string(path) + ">\r" +
            std::system_category().message(code);
    return false;
}

std::string homeFolderOrRoot()
{
    if (auto home = environmentValue("HOME")) {
        return *home;
    }
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
        found != nullptr && found->pw_dir != nullptr) {
        return found->pw_dir;
    }
    return {};
}

// mkdir -p with the Trash's private mode for what is created; 0 or the
// reason of the failure.
int makeFolders(const std::string& folder)
{
    struct stat status {};
    if (::stat(folder.c_str(), &status) == 0) {
        // An existing non-folder at any level stops the creation with ENOTDIR.
        return S_ISDIR(status.st_mode) ? 0 : ENOTDIR;
    }
    const auto slash = folder.rfind(pathDelimiter);
    if (slash != std::string::npos && slash > 0) {
        // Parents are made first, recursively; the walk stops at a name with no slash before it or
        // one directly below the root.
        if (const int reason = makeFolders(folder.substr(0, slash)); reason != 0) {
            return reason;
        }
    }
    // EEXIST counts as success, so a folder made meanwhile by another process does not fail the
    // call.
    return ::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST ? 0 : errno;
}

// "report.txt" -> "report.2.txt"; a leading dot does not start an extension.
std::string numberedName(const std::string& name, int number)
{
    if (number == 1) {
        return name;
    }
    // ("report.txt", 2) gives "report.2.txt". ("archive.tar.gz", 3) gives "archive.3.tar.gz",
    // since the first dot splits. (".bashrc", 2) gives ".bashrc.2".
    const auto dot = name.find('.', 1);
    if (dot == std::string::npos) {
        return name + "." + std::to_string(number);
    }
    return name.substr(0, dot) + "." + std::to_string(number) + name.substr(dot);
}

std::string deletionDate()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char text[32];
    // The format is local time as YYYY-MM-DDThh:mm:ss: 19 characters, with no zone.
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    return text;
}

}  // namespace

std::string trashFolder()
{
    auto data = environmentValue("XDG_DATA_HOME");
    // XDG base directories ignore a relative value.
    if (!data || data->front() != pathDelimiter) {
        data = joinPath(homeFolderOrRoot(), ".local/share");
    }
    return joinPath(*data, "Trash");
}

std::string trashInfoPath(std::string_view absolutePath)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string result;
    for (const char c : absolutePath) {
        const auto byte = static_cast<unsigned char>(c);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
            c == '-' || c == '.' || c == '_' || c == '~' || c == '/') {
            result += c;
        } else {
            // Every other byte, UTF-8 bytes included, becomes % and two uppercase hex digits; a
            // blank, for example, gives %20.
            result += '%';
            result += hex[byte >> 4];
            result += hex[byte & 0x0F];
        }
    }
    return result;
}

bool moveToTrash(std::string_view path, std::string& error)
{
    try {
        std::string item(path);
        // Trailing delimiters are dropped, but a lone "/" is kept. Its name is then empty and it
        // is refused with EINVAL, as are "." and "..". A bare name gets "." as its folder.
        while (item.size() > 1 && item.back() == pathDelimiter) {
            item.pop_back();
        }
        const auto slash = item.rfind(pathDelimiter);
        const std::string name = slash == std::string::npos ? item : item.substr(slash + 1);
        const std::string folder = slash == std::string::npos ? std::string(".")
                                   : slash == 0               ? std::string(1, pathDelimiter)
                                                              : item.substr(0, slash);
        if (name.empty() || name == "." || name == "..") {
            return failTrash(error, path, EINVAL);
        }
        struct stat status {};
        // lstat is used, so a symbolic link is trashed itself, and a missing item fails before
        // anything is created.
        if (::lstat(item.c_str(), &status) != 0) {
            return failTrash(error, path, errno);
        }

        const auto trash = trashFolder();
        const auto files = joinPath(trash, "files");
        const auto info = joinPath(trash, "info");
        if (const int reason = makeFolders(files); reason != 0) {
            return failTrash(error, files, reason);
        }
        if (const int reason = makeFolders(info); reason != 0) {
            return failTrash(error, info, reason);
        }
        struct stat trashStatus {};
        if (::stat(files.c_str(), &trashStatus) != 0) {
            return failTrash(error, files, errno);
        }
        // A rename cannot cross devices, so this check refuses the item before any info file is
        // written; the EXDEV branch below handles a rename that fails that way anyway.
        if (trashStatus.st_dev != status.st_dev) {
            error = otherFileSystem(path);
            return false;
        }

        // Path= holds the folder as realPath gives it, with the original name appended,
        // percent-encoded. The content is the same for every candidate name.
        const std::string content =
            "[Trash Info]\nPath=" + trashInfoPath(joinPath(realPath(folder), name)) +
            "\nDeletionDate=" + deletionDate() + "\n";
        // At most 10000 names are tried: "name", then "name.2" and so on. When all are taken, the
        // call fails with EEXIST.
        for (int number = 1; number <= 10000; ++number) {
            const auto trashName = numberedName(name, number);
            const auto infoFile = joinPath(info, trashName + ".trashinfo");
            const auto trashed = joinPath(files, trashName);
            // The info file claims the name; only then does the item move.
            FileDescriptor infoDescriptor(
                ::open(infoFile.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
            if (!infoDescriptor.isOpen()) {
                if (errno == EEXIST) {
                    continue;
                }
                return failTrash(error, infoFile, errno);
            }
            int failure = writeAll(infoDescriptor.get(), content);
            // A close error is reported only when the write itself succeeded.
            if (const int closed = infoDescriptor.close(); failure == 0) {
                failure = closed;
            }
            if (failure != 0) {
                ::unlink(infoFile.c_str());
                return failTrash(error, infoFile, failure);
            }
            int moved =
                ::renameat2(AT_FDCWD, item.c_str(), AT_FDCWD, trashed.c_str(), RENAME_NOREPLACE);
            // EINVAL or ENOSYS means RENAME_NOREPLACE is not available. The target is then checked
            // with lstat first, and an existing one is treated as EEXIST so the next name is
            // tried.
            if (moved != 0 && (errno == EINVAL || errno == ENOSYS)) {
                struct stat existing {};
                if (::lstat(trashed.c_str(), &existing) == 0) {
                    errno = EEXIST;
                } else {
                    moved = ::rename(item.c_str(), trashed.c_str());
                }
            }
            if (moved == 0) {
                return true;
            }
            const int reason = errno;
            ::unlink(infoFile.c_str());
            // ENOTEMPTY comes from renaming a folder onto an existing non-empty folder; in both
            // cases the loop moves on to the next number.
            if (reason == EEXIST || reason == ENOTEMPTY) {
                continue;
            }
            if (reason == EXDEV) {
                error = otherFileSystem(path);
                return false;
            }
            return failTrash(error, path, reason);
        }
        return failTrash(error, path, EEXIST);
    } catch (const std::exception& e) {
        // Any std::exception from the steps above becomes the same kind of message, carrying the
        // exception's text.
        error = std::string(kCannotTrash) + "<" + std::string(path) + ">\r" + e.what();
        return false;
    }
}

}  // namespace rendo::platform
