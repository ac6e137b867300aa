/*
 * Builds the confirmation summary's lines and the output path that they show.
 */
#include "shell/core/Summary.h"

#include "common/DateFormat.h"
#include "database/ConnectedDataInfo.h"
#include "export/TComDataExport.h"
#include "platform/Paths.h"

namespace rendo {

std::string outputFilePath(const std::string& exportFile, const std::string& documentsFolder)
{
    // Any delimiter makes the text a path of its own and leaves it unchanged, whether it is
    // relative or not; only a bare name such as "out.xml" goes into the documents folder.
    if (exportFile.find(platform::pathDelimiter) != std::string::npos) {
        return exportFile;
    }
    return platform::joinPath(documentsFolder, exportFile);
}

std::vector<std::string> BuildSummary(TComDataExport& exporter, const ConnectedDataInfoRec& info,
                                      bool callerMode, const std::string& documentsFolder)
{
    // Before any line is built, the exporter's period is set to the whole year, with both the end
    // and the last slot taken from the record's end slot.
    exporter.PeriodStartSlot = info.StartSlot;
    exporter.PeriodEndSlot = info.EndSlot;
    exporter.PeriodLastSlot = info.EndSlot;

    std::vector<std::string> lines;
    lines.push_back("【連動元情報】");
    lines.push_back(" 会社名        : " + exporter.KomonsakiName);
    // A fiscal number of 0 or below is shown as "-".
    const std::string fiscalNo = exporter.FiscalNo > 0 ? std::to_string(exporter.FiscalNo) : "-";
    lines.push_back(" 会計年度      : " + fiscalNo + " 期");
    lines.push_back(
        " 会計期間      : " + FormatDisplayDate("yyyy年m月d日", 1, exporter.FiscalStart) + " ～ " +
        FormatDisplayDate("yyyy年m月d日", 1, exporter.FiscalEnd));
    // An empty line comes before the output section, which is left out when the calling program
    // named the file.
    if (!callerMode) {
        lines.emplace_back();
        lines.push_back("【中間ﾌｧｲﾙ】");
        lines.push_back(" " + outputFilePath(exporter.ExportFile, documentsFolder));
    }
    return lines;
}

}  // namespace rendo
