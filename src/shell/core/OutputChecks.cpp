/*
 * Checks where the intermediate file would be written before the export runs. checkOutputFile
 * refuses a name that names no file and resolves the rest to an absolute path whose folder is made
 * real. It then refuses a file placed directly in a root, or an existing entry that is not a
 * regular file, and answers the problem together with the resolved path.
 */
#include "shell/core/OutputChecks.h"

#include <filesystem>
#include <system_error>

#include "platform/Paths.h"
#include "shell/core/Summary.h"

namespace rendo {
namespace {

namespace fs = std::filesystem;

bool namesNoFile(const std::string& text)
{
    // Empty, ending in the path delimiter, or ending in "." or ".." all name a folder rather than
    // a file.
    if (text.empty() || text.back() == platform::pathDelimiter) {
        return true;
    }
    const std::string name = fs::path(text).filename().string();
    return name == "." || name == "..";
}

}  // namespace

OutputCheck checkOutputFile(const std::string& exportFile, const std::string& documentsFolder)
{
    OutputCheck check;
    if (namesNoFile(exportFile)) {
        check.problem = OutputProblem::NoFileName;
        return check;
    }
    const fs::path absolute = platform::absolutePath(outputFilePath(exportFile, documentsFolder));
    // The folder as it really is, where it exists; a missing rest stays as
    // written and the write then fails with its own cause.
    const fs::path folder = platform::realPath(absolute.parent_path().string());
    check.path = (folder / absolute.filename()).string();
    if (platform::isBareRoot(folder.string())) {
        check.problem = OutputProblem::DirectlyInRoot;
        return check;
    }
    std::error_code error;
    // The error_code form raises no exception for a missing file or an unreadable status, and a
    // missing file counts as no problem.
    const fs::file_status status = fs::status(check.path, error);
    if (fs::exists(status) && !fs::is_regular_file(status)) {
        check.problem = OutputProblem::NotAFile;
    }
    return check;
}

std::string notAFileMessage(const std::string& path)
{
    return "中間ﾌｧｲﾙに指定された場所は通常のファイルではありません（フォルダ、デバイス、FIFO、"
           "ソケットなど）。\r" +
           path;
}

}  // namespace rendo
