#pragma once

#include <string>
#include <vector>

namespace rendo {

class TComDataExport;
struct ConnectedDataInfoRec;

// Where the intermediate file goes, as the summary shows it and the run
// writes it: a name without a folder lies in the documents folder.
std::string outputFilePath(const std::string& exportFile, const std::string& documentsFolder);

// The confirmation summary of a link without calculation conditions, one
// text per line: the source section, and the output section unless the
// calling program named the file. Gives the exporter the period of the
// whole fiscal year first.
std::vector<std::string> BuildSummary(TComDataExport& exporter, const ConnectedDataInfoRec& info,
                                      bool callerMode, const std::string& documentsFolder);

}  // namespace rendo
