#pragma once

#include <string>
#include <utility>
#include <vector>

namespace rendo {

struct ConnectedDataInfoRec;

// The key facts of the connected data set as the data page lists them:
// kind, company or data name, fiscal year and fiscal period, as key and
// value.
std::vector<std::pair<std::string, std::string>> dataInfoLines(const ConnectedDataInfoRec& info);

}  // namespace rendo
