/*
 * Keeps each operator's automatic-transfer flag as the integer key AUTOTRANSFER in the section
 * "OPERATOR" followed by the code, in an INI file under IniDir.
 */
#include "database/SharedTransferSetting.h"

#include "common/ApplicationState.h"
#include "common/IniFile.h"
#include "platform/FileUtils.h"
#include "platform/Paths.h"

namespace rendo {
namespace {

constexpr const char* kKey = "AUTOTRANSFER";

std::string sectionOf(std::int32_t operatorCode)
{
    return "OPERATOR" + std::to_string(operatorCode);
}

}  // namespace

std::string sharedTransferSettingsFile()
{
    return platform::joinPath(ApplicationState().IniDir, "rendo-shared.ini");
}

bool loadSharedAutoTransfer(std::int32_t operatorCode)
{
    const IniFile file(sharedTransferSettingsFile());
    // Only the value 1 means automatic. A missing key reads as 0, and any other number is false.
    return file.readInteger(sectionOf(operatorCode), kKey, 0) == 1;
}

bool saveSharedAutoTransfer(std::int32_t operatorCode, bool automatic, std::string& error)
{
    // The folder is created first so that a first save on a fresh installation has somewhere to
    // write. flush decides success.
    platform::ForceFolder(ApplicationState().IniDir);
    IniFile file(sharedTransferSettingsFile());
    file.writeInteger(sectionOf(operatorCode), kKey, automatic ? 1 : 0);
    if (!file.flush()) {
        error = file.errorString();
        return false;
    }
    return true;
}

}  // namespace rendo
