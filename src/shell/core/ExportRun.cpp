#include "shell/core/ExportRun.h"

#include "common/StopRequest.h"
#include "common/UserMessages.h"
#include "export/EDataExportError.h"
#include "export/TComDataExport.h"
#include "export/XmlSaveDoc.h"
#include "shell/core/Summary.h"

namespace rendo {

ExportResult RunExport(TComDataExport& exporter, const std::string& documentsFolder)
{
    ExportResult result = ExportResult::Failed;
    try {
        const StopPoints stopPoints;
        TXmlSaveDoc writer("1.0", "Shift_JIS", "");
        exporter.WriteHeaderNode(writer);
        exporter.WriteBasicNode(writer);
        exporter.ExportData(writer);
        // The last chance to stop before the old file is replaced.
        throwIfStopRequested();
        writer.SaveToFile(outputFilePath(exporter.ExportFile, documentsFolder));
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
