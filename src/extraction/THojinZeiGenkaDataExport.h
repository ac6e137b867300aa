#pragma once

#include <cstdint>
#include <string>

#include "export/TComDataExport.h"

namespace rendo {

// The exporter of the depreciation link: its DATA node is the six
// depreciation schedules of the connected company (THojinZeiGenka19DataMake).
class THojinZeiGenkaDataExport : public TComDataExport {
public:
    THojinZeiGenkaDataExport(const std::string& outputFile, std::int32_t callerParam);

    // Throws EDataExportError 16 when the register holds no asset of the six
    // schedules and 7 when reading it failed (the builder has shown why).
    void ExportData(TXmlSaveDoc& writer) override;
};

}  // namespace rendo
