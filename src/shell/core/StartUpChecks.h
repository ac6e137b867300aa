#pragma once

#include <string>

namespace rendo {

class TComDataExport;

// Loads the application profile beside the program and publishes it; shows
// the missing or unreadable profile's message on a failure.
bool loadProfile(const std::string& executablePath);

// The installed accounting product reaches the exporter's lowest version;
// otherwise its message is shown.
bool checkProductVersion(const TComDataExport& exporter);

}  // namespace rendo
