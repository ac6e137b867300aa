#pragma once

#include <cstdint>
#include <string>

namespace rendo {

class TComDataExport;

// What RunExport answers.
namespace export_result {
inline constexpr std::int32_t kWritten = 1;
inline constexpr std::int32_t kNotice = 3;
inline constexpr std::int32_t kFailed = 4;
}  // namespace export_result

// Builds the intermediate file in memory (head, BASIC, DATA) and saves it
// only when all of it was built: 1 written; 3 the exporter stopped with a
// notice (shown as information); 4 failed, the exporter's error or the
// failure to save shown as an error. An existing file is left as it was
// unless the run writes it whole.
std::int32_t RunExport(TComDataExport& exporter, const std::string& documentsFolder);

}  // namespace rendo
