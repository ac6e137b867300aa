/*
 * Loads location variables from settings files into the process environment when the program runs
 * from the installed folder. Each file is read line by line, and a name must pass a filter before
 * setenv. A variable that already has a non-empty value is left alone, which is what lets the
 * environment and the earlier file win.
 */
#include "platform/InstalledSettings.h"

#include <cstdlib>
#include <fstream>

#include "common/InstallLayout.h"
#include "platform/Environment.h"
#include "platform/Paths.h"
#include "platform/SpecialFolders.h"

namespace rendo::platform {
namespace {

// Only the variables that move a location: a settings file must not reach
// the loader's or the database client's variables, nor hold a password.
bool isLocationVariable(const std::string& name)
{
    // "RENDO_" alone is refused by the length test, as is the password variable. TEMP is the one
    // name allowed without the prefix.
    return (name.starts_with("RENDO_") && name.size() > 6 && name != "RENDO_PASSWORD") ||
           name == "TEMP";
}

}  // namespace

std::string userSettingsFile()
{
    return joinPath(joinPath(GetUserConfigFolder(), "rendo"), "rendo.conf");
}

void applySettingsFiles(const std::vector<std::string>& files)
{
    for (const std::string& path : files) {
        std::ifstream file(path);
        std::string line;
        while (std::getline(file, line)) {
            // Dropping a trailing CR makes a file saved with CRLF line ends give the same values.
            if (!line.empty() && line.back() == '\r') {
                line.pop_back();
            }
            const auto equals = line.find('=');
            if (line.empty() || line.front() == '#' || equals == std::string::npos) {
                continue;
            }
            const std::string name = line.substr(0, equals);
            const std::string value = line.substr(equals + 1);
            // environmentValue treats an empty variable as unset, so a file can fill in a variable
            // that the environment set to "".
            if (isLocationVariable(name) && !value.empty() && !environmentValue(name.c_str())) {
                setenv(name.c_str(), value.c_str(), 1);
            }
        }
    }
}

void applyInstalledSettings()
{
    if (isInstalledProgramFolder(executableFolder())) {
        applySettingsFiles(
            {userSettingsFile(), joinPath(installLayout().configFolder, "rendo.conf")});
    }
}

}  // namespace rendo::platform
