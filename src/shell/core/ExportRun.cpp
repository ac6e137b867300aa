#include "shell/core/ExportRun.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "common/StopRequest.h"
#include "common/UserMessages.h"
#include "export/EDataExportError.h"
#include "export/TComDataExport.h"
#include "export/XmlSaveDoc.h"
#include "shell/core/Summary.h"

namespace rendo {
namespace {

std::string spoolFolderFor(const std::string& path)
{
    const std::string folder = std::filesystem::path(path).parent_path().string();
    struct stat status {};
    if (folder.empty() || ::stat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode) ||
        ::access(folder.c_str(), W_OK | X_OK) != 0) {
        return {};
    }
    return folder;
}

}  // namespace

ExportResult RunExport(TComDataExport& exporter, const std::string& documentsFolder)
{
    ExportResult result = ExportResult::Failed;
    try {
        const StopPoints stopPoints;
        const std::string path = outputFilePath(exporter.ExportFile, documentsFolder);
        TXmlSaveDoc writer("1.0", "Shift_JIS", "");
        // The rows wait on the disk that must hold the file anyway; a folder
        // that cannot take them is said at the save, as ever.
        writer.SetSpoolFolder(spoolFolderFor(path));
        exporter.WriteHeaderNode(writer);
        exporter.WriteBasicNode(writer);
        exporter.ExportData(writer);
        // The last chance to stop before the old file is replaced.
        throwIfStopRequested();
        writer.SaveToFile(path);
        result = ExportResult::Written;
    } catch (const EDataExportError& error) {
        const std::string text = std::string(error.what()) + "\r" + error.Detail() + "\r";
        if (error.isNotice()) {
            showMessage(MessageKind::Information, text);
            result = ExportResult::Notice;
        } else {
            showMessage(MessageKind::Error, text);
        }
    } catch (const XmlSaveError& error) {
        // Not the exporter's error: the cause is said once, as the
        // application shows any error.
        showMessage(MessageKind::Error, error.what());
        result = ExportResult::SaveFailed;
    }
    return result;
}

}  // namespace rendo
