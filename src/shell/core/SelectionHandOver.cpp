/*
 * Copies the fields of a connected data set's record onto an exporter; the depreciation exporter's
 * overload runs the plain one first and then adds the schedule context. The income kind is not
 * read from the record but worked out from its data and code types.
 */
#include "shell/core/SelectionHandOver.h"

#include "database/ConnectedDataInfo.h"
#include "export/TComDataExport.h"
#include "extraction/THojinZeiGenka19DataMake.h"
#include "extraction/THojinZeiGenkaDataExport.h"

namespace rendo {
namespace {

// Any data type but 2 gives 0; with data type 2, code type 2 gives 3, code type 4 gives 4 and any
// other code type gives 1.
std::int32_t incomeKindOf(std::int32_t dataType, std::int32_t codeType)
{
    if (dataType != 2) {
        return 0;
    }
    switch (codeType) {
        case 2:
            return 3;
        case 4:
            return 4;
        default:
            return 1;
    }
}

}  // namespace

void handOverSelection(TComDataExport& exporter, const ConnectedDataInfoRec& info,
                       const std::string& dataDir)
{
    exporter.DataId = dataDir;
    exporter.KomonsakiName = info.SHOUGOU;
    exporter.FiscalNo = info.NENDO;
    exporter.FiscalStart = info.KISHU;
    exporter.FiscalEnd = info.KIMATU;
    exporter.ClosingDay = info.SIME;
    exporter.PeriodStartSlot = info.StartSlot;
    exporter.PeriodEndSlot = info.EndSlot;
    // The last slot is the record's end slot as well, so the period runs over the whole year.
    exporter.PeriodLastSlot = info.EndSlot;
    exporter.TaxExcluded = info.CALCU;
    exporter.SimplifiedTax = info.TAXKANNI;
    exporter.TaxBusinessKind = info.TAXJIGYOU;
    exporter.AccumulateMethod = 0;
    exporter.DataType = info.DATATYPE;
    exporter.CodeType = info.CODETYPE;
    exporter.IncomeKind = incomeKindOf(info.DATATYPE, info.CODETYPE);
}

void handOverSelection(THojinZeiGenkaDataExport& exporter, const ConnectedDataInfoRec& info,
                       const std::string& dataDir)
{
    handOverSelection(static_cast<TComDataExport&>(exporter), info, dataDir);
    exporter.Schedule = scheduleContextOf(info);
}

}  // namespace rendo
