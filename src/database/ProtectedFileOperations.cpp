/*
 * Each operation first checks every path it touches with isProtectedFilePath and refuses with an
 * error box naming the path. Only then does it call the platform file operation, which fills an
 * error string when it fails. reportFailure shows that string only when showErrors is set and
 * always yields false, so `done || reportFailure(...)` passes the operation's own result through.
 * The protected-path refusal is shown whatever showErrors says.
 */
#include "database/ProtectedFileOperations.h"

#include <string>

#include "common/CommaMessage.h"
#include "common/UserMessages.h"
#include "platform/FileOperations.h"
#include "platform/ProtectedPaths.h"
#include "platform/Trash.h"

namespace rendo {
namespace {

// A root is exactly two or three characters: an ASCII letter, a colon, then nothing, a backslash
// or a slash. For example, "C:" and "c:/" match, while "C:\x" (four characters) and "1:\" do not.
bool isDriveRoot(std::string_view path)
{
    if (path.size() < 2 || path.size() > 3 || path[1] != ':') {
        return false;
    }
    const char letter = path[0];
    const bool isLetter = (letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z');
    return isLetter && (path.size() == 2 || path[2] == '\\' || path[2] == '/');
}

bool isBlank(std::string_view path)
{
    for (const char c : path) {
        // The cast to unsigned char puts each byte of a multibyte character above ' ', so such
        // bytes count as content. Every control byte and space counts as blank, and an empty path
        // is blank too.
        if (static_cast<unsigned char>(c) > ' ') {
            return false;
        }
    }
    return true;
}

// This always answers false, so a caller can end with `ok || reportFailure(...)` and return the
// operation's result directly.
bool reportFailure(bool showErrors, const std::string& error)
{
    if (showErrors) {
        showMessage(MessageKind::Error, error);
    }
    return false;
}

}  // namespace

bool isProtectedFilePath(std::string_view path)
{
    // Short-circuit order means the drive-root and platform checks only see paths that have some
    // visible character.
    return isBlank(path) || isDriveRoot(path) || platform::isProtectedPath(path);
}

bool protectedDelete(std::string_view path, bool toRecycleBin, bool showErrors)
{
    if (isProtectedFilePath(path)) {
        ShowCommaMessage(
            "ルート・システムディレクトリは、削除できません。<" + std::string(path) + "> ",
            MessageKind::Error);
        return false;
    }
    std::string error;
    // The platform call fills error only when it fails; that text is what reportFailure shows.
    const bool done =
        toRecycleBin ? platform::moveToTrash(path, error) : platform::removePath(path, error);
    return done || reportFailure(showErrors, error);
}

bool protectedCopy(std::string_view source, std::string_view target, bool showErrors)
{
    // Both ends are checked, so a protected source is never copied from and a protected target is
    // never written into. The message names both paths.
    if (isProtectedFilePath(source) || isProtectedFilePath(target)) {
        ShowCommaMessage("指定ディレクトリ[" + std::string(source) + "->" + std::string(target) +
                             "]の複写・移動はできません。 ",
                         MessageKind::Error);
        return false;
    }
    std::string error;
    return platform::copyPath(source, target, error) || reportFailure(showErrors, error);
}

bool protectedRename(std::string_view source, std::string_view target, bool showErrors)
{
    // Source is checked before target; the first protected one is named in the message and stops
    // the rename.
    for (const std::string_view path : {source, target}) {
        if (isProtectedFilePath(path)) {
            ShowCommaMessage(
                "ルート・システムディレクトリは、変更できません。<" + std::string(path) + "> ",
                MessageKind::Error);
            return false;
        }
    }
    std::string error;
    return platform::renamePath(source, target, error) || reportFailure(showErrors, error);
}

}  // namespace rendo
