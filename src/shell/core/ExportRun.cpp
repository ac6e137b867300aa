#include "shell/core/ExportRun.h"

#include "common/UserMessages.h"
#include "export/EDataExportError.h"
#include "export/TComDataExport.h"
#include "export/XmlSaveDoc.h"
#include "shell/core/Summary.h"

namespace rendo {

std::int32_t RunExport(TComDataExport& exporter, const std::string& documentsFolder)
{
    std::int32_t result = export_result::kFailed;
    try {
        TXmlSaveDoc writer("1.0", "Shift_JIS", "");
        exporter.WriteHeaderNode(writer);
        exporter.WriteBasicNode(writer);
        exporter.ExportData(writer);
        writer.SaveToFile(OutputFilePath(exporter.ExportFile, documentsFolder));
        result = export_result::kWritten;
    } catch (const EDataExportError& error) {
        const std::string text = std::string(error.what()) + "\r" + error.Detail() + "\r";
        if (error.isNotice()) {
            showMessage(MessageKind::Information, text);
            result = export_result::kNotice;
        } else {
            showMessage(MessageKind::Error, text);
        }
    } catch (const XmlSaveError& error) {
        // Without windows there is no default error display: the cause is
        // said once and the run counts as failed.
        showMessage(MessageKind::Error, error.what());
    }
    return result;
}

}  // namespace rendo
