#pragma once

#include <cstdint>
#include <string>

namespace rendo {

class TComDataExport;

// What RunExport answers, numbered as the wizard's finish step reads them.
enum class ExportResult : std::int32_t {
    Written = 1,
    // The exporter stopped with a notice (shown as information).
    Notice = 3,
    Failed = 4,
    // The file could not be saved: the cause has been shown; no outcome
    // message follows and the wizard stays on its last page.
    SaveFailed = 5,
};

// Builds the intermediate file in memory (head, BASIC, DATA) and saves it
// only when all of it was built: Written; Notice when the exporter stopped
// with a notice (shown as information); Failed with the exporter's error
// shown as an error; SaveFailed with the failure to save shown as an error. An existing file is
// left as it was unless the run writes it whole.
//
// Building and saving are stop points: a stop request ends the run with
// StopRequested, and the file is left as it was.
ExportResult RunExport(TComDataExport& exporter, const std::string& documentsFolder);

}  // namespace rendo
