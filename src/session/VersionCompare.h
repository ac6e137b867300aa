#pragma once

#include <cstdint>
#include <string_view>

namespace rendo {

// "major.minor.revision" as the number of the text "%.2d%.2d%.2d": a part
// that is not a number counts 0, and a text of more than three parts counts
// as 0.0.0 ("8.0.0" gives 80000, "10.2" 100200, "8.0.0.1" 0).
std::int64_t versionNumber(std::string_view version);

// True when installed is a version at all (above 0.0.0) and not below
// required.
bool CompareVersions(std::string_view installed, std::string_view required);

}  // namespace rendo
