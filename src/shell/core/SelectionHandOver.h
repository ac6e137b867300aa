#pragma once

#include <string>

namespace rendo {

class TComDataExport;
class THojinZeiGenkaDataExport;
struct ConnectedDataInfoRec;

// Gives the exporter the connected data set: its folder, company, fiscal
// year and period, the period slots of the whole year, the consumption-tax
// settings, the data and code kind and the income kind they imply.
void handOverSelection(TComDataExport& exporter, const ConnectedDataInfoRec& info,
                       const std::string& dataDir);
// The same, and the depreciation schedules' context from info.
void handOverSelection(THojinZeiGenkaDataExport& exporter, const ConnectedDataInfoRec& info,
                       const std::string& dataDir);

}  // namespace rendo
