/*
 * Builds the data page's key and value lines from the connected data set's record, in a fixed
 * order.
 */
#include "shell/core/DataInfoLines.h"

#include "common/DateFormat.h"
#include "database/ConnectedDataInfo.h"

namespace rendo {

std::vector<std::pair<std::string, std::string>> dataInfoLines(const ConnectedDataInfoRec& info)
{
    std::vector<std::pair<std::string, std::string>> lines;
    // The code kind name already carries the data kind name in front.
    lines.emplace_back("データ区分",
                       info.CodeTypeName.empty() ? info.DataTypeName : info.CodeTypeName);
    // Only data kinds 1 and 2 get a name line; any other kind lists kind, year and period alone.
    if (info.DATATYPE == 1) {
        lines.emplace_back("会社名", info.SHOUGOU);
    } else if (info.DATATYPE == 2) {
        lines.emplace_back("データ名", info.SHOUGOU);
    }
    // NENDO 12 gives "12期".
    lines.emplace_back("会計年度", std::to_string(info.NENDO) + "期");
    lines.emplace_back("会計期間", FormatPeriod(info.KISHU, info.KIMATU));
    return lines;
}

}  // namespace rendo
