#pragma once

#include <cstdint>
#include <string>

#include "export/TComDataExport.h"
#include "extraction/AssetRecord.h"
#include "extraction/ReadProgress.h"

namespace rendo {

// The exporter of the depreciation link: its DATA node is the six
// depreciation schedules of the connected company (THojinZeiGenka19DataMake).
class THojinZeiGenkaDataExport : public TComDataExport {
public:
    THojinZeiGenkaDataExport(const std::string& outputFile, std::int32_t callerParam);

    // Throws EDataExportError NoAssets when the register holds no asset of
    // the six schedules and ReadFailed when reading it failed (the builder
    // has shown why).
    void ExportData(TXmlSaveDoc& writer) override;

    // The connected data set's fiscal year, period and rounding, handed over
    // with the selection (scheduleContextOf).
    ScheduleContext Schedule;
    // Told how far the reading of the register is; none by default.
    ReadProgressSink Progress;
};

}  // namespace rendo
