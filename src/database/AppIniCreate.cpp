#include "database/AppIniCreate.h"

#include <string_view>

#include "common/ApplicationSettings.h"
#include "common/ApplicationState.h"
#include "common/IniFile.h"

namespace rendo {
namespace {

std::string_view yesNo(bool flag)
{
    return flag ? "YES" : "NO";
}

// A password the file would read back anyway is not written, so the file
// never holds the default account's password in the clear.
void writePassword(IniFile& file, std::string_view section, const std::string& password)
{
    if (password == settings::kDefaultDbPassword) {
        file.deleteKey(section, settings::kPasswordKey);
    } else {
        file.writeString(section, settings::kPasswordKey, password);
    }
}

}  // namespace

bool writeInitialSettingsFile(std::string* errorText)
{
    TSystemDef& state = ApplicationState();
    if (state.ServerMode == ServerModeKind::StandAlone) {
        state.HostName.clear();
    }
    IniFile file(state.AppIniFile);
    if (file.hasReadError()) {
        if (errorText != nullptr) {
            *errorText = file.errorString();
        }
        return false;
    }
    file.eraseSection("DATABASE");
    file.eraseSection("MAINFORM");
    file.writeString("APPLICATION", "TOP", "0");
    file.writeString("APPLICATION", "LEFT", "0");
    file.writeString("APPLICATION", "WIDTH", "1024");
    file.writeString("APPLICATION", "HEIGHT", "738");
    file.writeString("APPLICATION", "CONNECT", "0");

    bool written = true;
    const std::string_view local = settings::kLocalSection;
    written &= file.writeString(local, "HOSTNAME", state.HostName);
    written &= file.writeString(local, "GOGLOBAL", yesNo(state.GoGlobal));
    written &= file.writeString(local, "GROUP", yesNo(state.GroupMode));
    written &= file.writeString(local, "SYSDIR", state.SystemDir);
    written &= file.writeString(local, settings::kUserKey, state.DbUser);
    writePassword(file, local, state.DbPassword);

    const std::string_view server = settings::kServerSection;
    file.writeString(server, "HOSTNAME", "");
    file.writeString(server, "GOGLOBAL", "NO");
    file.writeString(server, "GROUP", "NO");
    file.writeString(server, "SYSDIR", "");
    written &= file.writeString(server, settings::kUserKey, state.DbUser);
    writePassword(file, server, state.DbPassword);

    if (!written) {
        if (errorText != nullptr) {
            *errorText = "設定値に書き込めない文字が含まれています。";
        }
        return false;
    }
    if (!file.flush()) {
        if (errorText != nullptr) {
            *errorText = file.errorString();
        }
        return false;
    }
    return true;
}

}  // namespace rendo
