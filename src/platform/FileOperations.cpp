/*
 * Removes, copies and renames files, reporting failure as a text in error and answering false.
 * copyPath trims trailing delimiters and expands a wildcard last component when the source itself
 * is absent. It hands each item to copyItem, which dispatches on the file type: a link is
 * recreated beside the target and renamed over it, a folder is walked in sorted name order, and a
 * regular file goes through copyFileAtomically, which streams the source into writeCopyAtomically.
 * renamePath tries a no-replace rename and falls back to copy-then-unlink across file systems.
 * removePath, copyPath and renamePath turn any std::exception into the error text.
 */
#include "platform/FileOperations.h"

#include <fcntl.h>
#include <fnmatch.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <filesystem>
#include <system_error>
#include <vector>

#include "common/AtomicFile.h"
#include "common/FileDescriptor.h"
#include "platform/Paths.h"

namespace rendo::platform {
namespace {

namespace fs = std::filesystem;

// kNotARegularFile is worded by writeFailureReason. Every other code is taken as an errno value
// and worded by the system category.
std::string systemReason(int code)
{
    if (code == kNotARegularFile) {
        return writeFailureReason(code);
    }
    return std::system_category().message(code);
}

bool fail(std::string& error, std::string text)
{
    error = std::move(text);
    return false;
}

// Builds what<path>, a carriage return, then the reason. For example, kCannotCopy for "/a" with
// ENOENT gives the copy text, "</a>", a CR and the system's text for ENOENT.
bool failWithCode(std::string& error, std::string_view what, std::string_view path, int code)
{
    return fail(error, std::string(what) + "<" + std::string(path) + ">\r" + systemReason(code));
}

constexpr std::string_view kCannotCopy = "ファイルを複写できません。";
constexpr std::string_view kCannotDelete = "ファイルを削除できません。";
constexpr std::string_view kCannotRename = "ファイルの名前を変更できません。";

std::string withoutTrailingSlashes(std::string_view path)
{
    // Stops at one character, so a path made only of delimiters keeps one and the root stays the
    // root, while "a//" becomes "a".
    while (path.size() > 1 && path.back() == pathDelimiter) {
        path.remove_suffix(1);
    }
    return std::string(path);
}

// The last component and the folder before it ("." for a bare name).
std::pair<std::string, std::string> splitLast(const std::string& path)
{
    const auto slash = path.rfind(pathDelimiter);
    if (slash == std::string::npos) {
        return {".", path};
    }
    // A name directly under the root keeps the root as its folder, so "/x" gives the root and "x",
    // and "a/b/c" gives "a/b" and "c".
    return {slash == 0 ? std::string(1, pathDelimiter) : path.substr(0, slash),
            path.substr(slash + 1)};
}

// Compares component by component after weakly_canonical resolves links, "." and "..". So "/a/b"
// is inside "/a", "/a" is inside itself, and "/ab" is not inside "/a". A resolution error on
// either side answers false, and the copy then goes ahead.
bool isInside(const fs::path& inner, const fs::path& outer)
{
    std::error_code innerError;
    std::error_code outerError;
    const auto innerReal = fs::weakly_canonical(inner, innerError);
    const auto outerReal = fs::weakly_canonical(outer, outerError);
    if (innerError || outerError) {
        return false;
    }
    auto i = innerReal.begin();
    for (auto o = outerReal.begin(); o != outerReal.end(); ++o, ++i) {
        if (i == innerReal.end() || *i != *o) {
            return false;
        }
    }
    return true;
}

// Declared ahead because copyFolder and copyItem call each other for nested folders.
bool copyItem(const std::string& source, const std::string& target, bool followLink,
              std::string& error);

bool copyFolder(const std::string& source, const std::string& target, std::string& error)
{
    // A target at or under the source is refused, since walking the source would then meet the
    // copies being made.
    if (isInside(target, source)) {
        return fail(error,
                    "複写先が複写元のフォルダの中にあります。[" + source + "->" + target + "]");
    }
    std::error_code code;
    if (!fs::is_directory(target, code)) {
        // The parents' creation errors are not checked here. create_directory with a second path
        // gives the new folder the source folder's attributes.
        fs::create_directories(fs::path(target).parent_path(), code);
        const bool created = fs::create_directory(target, source, code);
        std::error_code ignored;
        // A folder that appeared meanwhile is accepted. The copy fails only when the target still
        // is no folder, with EEXIST when no code was set.
        if (!created && !fs::is_directory(target, ignored)) {
            return failWithCode(error, kCannotCopy, target, code ? code.value() : EEXIST);
        }
        code.clear();
    }
    std::vector<std::string> names;
    // Names are collected before any copying, so the walk never sees entries this copy adds. The
    // sort makes the copy order independent of the file system.
    for (fs::directory_iterator it(source, code), end; !code && it != end; it.increment(code)) {
        names.push_back(it->path().filename().string());
    }
    if (code) {
        return failWithCode(error, kCannotCopy, source, code.value());
    }
    std::sort(names.begin(), names.end());
    for (const auto& name : names) {
        // false keeps links inside the folder as links instead of copying what they point to.
        if (!copyItem(joinPath(source, name), joinPath(target, name), false, error)) {
            return false;
        }
    }
    return true;
}

bool copyLink(const std::string& source, const std::string& target, std::string& error)
{
    std::error_code code;
    // The link's own text is copied, not what it points to, so a relative link keeps the same text
    // at its new place.
    const auto linkTarget = fs::read_symlink(source, code);
    if (code) {
        return failWithCode(error, kCannotCopy, source, code.value());
    }
    // Made beside the target and renamed over it, as a file would be.
    const auto [folder, name] = splitLast(target);
    // Tries ".name.link0" to ".name.link99" in the target's folder, so "/d/x" first tries
    // "/d/.x.link0". A name already taken is skipped, and when all 100 are taken the copy fails
    // with EEXIST.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const auto temporary = joinPath(folder, "." + name + ".link" + std::to_string(attempt));
        if (::symlink(linkTarget.c_str(), temporary.c_str()) != 0) {
            if (errno == EEXIST) {
                continue;
            }
            return failWithCode(error, kCannotCopy, target, errno);
        }
        if (::rename(temporary.c_str(), target.c_str()) != 0) {
            // errno is saved before unlink can change it, and the temporary link is removed so no
            // leftover stays beside the target.
            const int reason = errno;
            ::unlink(temporary.c_str());
            return failWithCode(error, kCannotCopy, target, reason);
        }
        return true;
    }
    return failWithCode(error, kCannotCopy, target, EEXIST);
}

bool copyItem(const std::string& source, const std::string& target, bool followLink,
              std::string& error)
{
    struct stat status {};
    // followLink is true only for a source named by the caller, through copyPath or copyMatches,
    // so a link given directly is copied as what it points to. copyFolder passes false.
    const int found =
        followLink ? ::stat(source.c_str(), &status) : ::lstat(source.c_str(), &status);
    if (found != 0) {
        return failWithCode(error, kCannotCopy, source, errno);
    }
    if (S_ISLNK(status.st_mode)) {
        return copyLink(source, target, error);
    }
    if (S_ISDIR(status.st_mode)) {
        return copyFolder(source, target, error);
    }
    if (S_ISREG(status.st_mode)) {
        return copyFileAtomically(source, target, error);
    }
    // Sockets, FIFOs and device files end here.
    return fail(error, "複写できない種類のファイルです。<" + source + ">");
}

bool hasWildcard(std::string_view name)
{
    // Only '*' and '?' count. A name with a '[' set alone is not treated as a pattern, even though
    // fnmatch would read one.
    return name.find_first_of("*?") != std::string_view::npos;
}

// With no flags fnmatch lets '*' match a leading dot, so hidden files are copied too. A folder
// that cannot be read yields no names and fails as not found.
bool copyMatches(const std::string& folder, const std::string& pattern, const std::string& target,
                 std::string& error)
{
    std::vector<std::string> names;
    std::error_code code;
    for (fs::directory_iterator it(folder, code), end; !code && it != end; it.increment(code)) {
        auto name = it->path().filename().string();
        if (::fnmatch(pattern.c_str(), name.c_str(), 0) == 0) {
            names.push_back(std::move(name));
        }
    }
    if (names.empty()) {
        return fail(error, "複写元が見つかりません。<" + joinPath(folder, pattern) + ">");
    }
    std::sort(names.begin(), names.end());
    // The target is made a folder, with its parents, whenever it is not one already, and each
    // match is copied into it under its own name.
    if (!fs::is_directory(target, code)) {
        fs::create_directories(target, code);
        if (code) {
            return failWithCode(error, kCannotCopy, target, code.value());
        }
    }
    for (const auto& name : names) {
        if (!copyItem(joinPath(folder, name), joinPath(target, name), true, error)) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool removePath(std::string_view path, std::string& error)
{
    try {
        const std::string item(path);
        struct stat status {};
        // An empty path fails with ENOENT without a system call. lstat examines a link itself, so
        // a missing path fails here even when a link to it would not.
        if (item.empty() || ::lstat(item.c_str(), &status) != 0) {
            return failWithCode(error, kCannotDelete, item, item.empty() ? ENOENT : errno);
        }
        std::error_code code;
        // remove_all removes a link itself without following it and removes a folder with all its
        // contents.
        fs::remove_all(item, code);
        if (code) {
            return failWithCode(error, kCannotDelete, item, code.value());
        }
        return true;
    } catch (const std::exception& e) {
        return fail(error, std::string(kCannotDelete) + "<" + std::string(path) + ">\r" + e.what());
    }
}

bool copyFileAtomically(const std::string& source, const std::string& target, std::string& error)
{
    // The type check and the read both use this one descriptor, so they refer to the same file
    // even if the path is replaced in between.
    const FileDescriptor input(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
    if (!input.isOpen()) {
        return failWithCode(error, kCannotCopy, source, errno);
    }
    struct stat status {};
    if (::fstat(input.get(), &status) != 0) {
        return failWithCode(error, kCannotCopy, source, errno);
    }
    if (!S_ISREG(status.st_mode)) {
        return fail(error, "複写できない種類のファイルです。<" + source + ">");
    }
    struct stat existing {};
    // stat follows links, so a target that is a folder, or a link to one, is refused with EISDIR.
    if (::stat(target.c_str(), &existing) == 0 && S_ISDIR(existing.st_mode)) {
        return failWithCode(error, kCannotCopy, target, EISDIR);
    }

    std::error_code code;
    // The result of creating the parents is not checked here.
    fs::create_directories(splitLast(target).first, code);
    // The copy keeps the source's permissions and time of last change, as
    // the shell's copy does.
    const CopiedAttributes attributes{status.st_mode, status.st_atim, status.st_mtim};
    // A read error ends the producer by an exception, so that nothing of the
    // part read takes the target's place.
    struct ReadFailed {
        int code;
    };
    // writeCopyAtomically answers 0 when the target was written, otherwise an error code worded
    // like an errno.
    int writeError = 0;
    try {
        writeError = writeCopyAtomically(
            target,
            [&](FileSink& sink) {
                // Pieces of the sink's size go to the file without a copy.
                std::vector<char> buffer(std::size_t{1} << 20);
                // The buffer is 1 << 20 bytes (1 MiB), so a 3 MiB file takes three reads plus a
                // final read of 0. The loop stops as soon as the sink reports a failure.
                while (!sink.failed()) {
                    const auto count = ::read(input.get(), buffer.data(), buffer.size());
                    if (count < 0) {
                        if (errno == EINTR) {
                            continue;
                        }
                        throw ReadFailed{errno};
                    }
                    if (count == 0) {
                        return;
                    }
                    sink.append(std::string_view(buffer.data(), static_cast<std::size_t>(count)));
                }
            },
            attributes);
    } catch (const ReadFailed& failure) {
        // A read failure names the source, while a write failure below names the target.
        return failWithCode(error, kCannotCopy, source, failure.code);
    }
    if (writeError != 0) {
        return failWithCode(error, kCannotCopy, target, writeError);
    }
    return true;
}

bool copyPath(std::string_view source, std::string_view target, std::string& error)
{
    try {
        // For example, "/src/a.txt" copied to "/dst" with /dst a folder lands at "/dst/a.txt".
        // When /dst is not a folder, /dst itself becomes the copy.
        const auto from = withoutTrailingSlashes(source);
        auto to = withoutTrailingSlashes(target);
        if (from.empty() || to.empty()) {
            return fail(error, "複写元または複写先がありません。");
        }
        struct stat status {};
        if (::lstat(from.c_str(), &status) != 0) {
            const auto [folder, pattern] = splitLast(from);
            if (errno == ENOENT && hasWildcard(pattern) && !hasWildcard(folder)) {
                return copyMatches(folder, pattern, to, error);
            }
            return fail(error, "複写元が見つかりません。<" + from + ">");
        }
        std::error_code code;
        // is_directory follows links, so a link to a folder also receives the source under its own
        // name.
        if (fs::is_directory(to, code)) {
            to = joinPath(to, splitLast(from).second);
        }
        return copyItem(from, to, true, error);
    } catch (const std::exception& e) {
        return fail(error, std::string(kCannotCopy) + "[" + std::string(source) + "->" +
                               std::string(target) + "]\r" + e.what());
    }
}

bool renamePath(std::string_view source, std::string_view target, std::string& error)
{
    try {
        const std::string from(source);
        const std::string to(target);
        if (from.empty() || to.empty()) {
            return fail(error, std::string(kCannotRename));
        }
        // RENAME_NOREPLACE makes checking and renaming one step, so an existing target fails with
        // EEXIST.
        if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
            return true;
        }
        int reason = errno;
        if (reason == EINVAL || reason == ENOSYS) {
            // A file system without the no-replace form.
            struct stat existing {};
            // Plain rename would replace an existing target, so the target is looked up first.
            if (::lstat(to.c_str(), &existing) == 0) {
                return failWithCode(error, kCannotRename, to, EEXIST);
            }
            if (::rename(from.c_str(), to.c_str()) == 0) {
                return true;
            }
            reason = errno;
        }
        struct stat status {};
        // Only a regular file is moved across file systems (EXDEV). Folders and links there fail
        // with the rename's own reason.
        if (reason != EXDEV || ::lstat(from.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) {
            return failWithCode(error, kCannotRename, from, reason);
        }
        struct stat existing {};
        if (::lstat(to.c_str(), &existing) == 0) {
            return failWithCode(error, kCannotRename, to, EEXIST);
        }
        // copyFileAtomically fills error itself, and the source stays untouched when the copy
        // fails.
        if (!copyFileAtomically(from, to, error)) {
            return false;
        }
        if (::unlink(from.c_str()) != 0) {
            reason = errno;
            // Either moved or not at all: the copy goes again.
            ::unlink(to.c_str());
            return failWithCode(error, kCannotRename, from, reason);
        }
        return true;
    } catch (const std::exception& e) {
        return fail(error,
                    std::string(kCannotRename) + "<" + std::string(source) + ">\r" + e.what());
    }
}

}  // namespace rendo::platform
