#include "database/AppIniCreate.h"

#include <string_view>

#include "common/ApplicationSettings.h"
#include "common/ApplicationState.h"
#include "common/IniFile.h"
#include "common/StringUtils.h"
#include "common/TextHelpers.h"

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

namespace {

std::string_view sectionOf(ConnectionKind kind)
{
    return kind == ConnectionKind::Client ? settings::kServerSection : settings::kLocalSection;
}

bool blank(const std::string& text)
{
    return TrimAll(text).empty();
}

}  // namespace

bool readConnectionSettings(ConnectionKind kind, ConnectionSettings& settings)
{
    const IniFile file(ApplicationState().AppIniFile);
    if (file.hasReadError()) {
        return false;
    }
    const std::string_view section = sectionOf(kind);
    settings.hostName = file.readString(section, "HOSTNAME", "");
    settings.goGlobal = file.readString(section, "GOGLOBAL", "NO") == "YES";
    settings.groupMode = file.readString(section, "GROUP", "NO") == "YES";
    settings.systemDir = file.readString(section, "SYSDIR", "");
    settings.dbUser = readDbUser(file, section);
    settings.dbPassword = readDbPassword(file, section);
    return true;
}

std::string checkConnectionSettings(ConnectionKind kind, const ConnectionSettings& settings)
{
    if (kind == ConnectionKind::Client && blank(settings.hostName)) {
        return "コンピュータ名が指定されていません。\r入力してください。";
    }
    if (blank(settings.dbUser)) {
        return "データベースのユーザーが指定されていません。\r入力してください。";
    }
    if (blank(settings.dbPassword)) {
        return "データベースのパスワードが指定されていません。\r入力してください。";
    }
    return {};
}

bool writeConnectionSettings(ConnectionKind kind, const ConnectionSettings& settings,
                             std::string* errorText)
{
    TSystemDef& state = ApplicationState();
    state.HostName = kind == ConnectionKind::Client ? asciiLower(TrimAll(settings.hostName)) : "";
    // Linux folders tell letter case: the folder stays as entered.
    state.SystemDir = settings.systemDir;
    state.DbUser = asciiUpper(settings.dbUser);
    state.DbPassword = asciiLower(settings.dbPassword);
    state.GoGlobal = false;

    IniFile file(state.AppIniFile);
    if (file.hasReadError()) {
        if (errorText != nullptr) {
            *errorText = file.errorString();
        }
        return false;
    }
    const std::string_view section = sectionOf(kind);
    bool written = true;
    written &= file.writeString(section, "HOSTNAME", state.HostName);
    written &= file.writeString(section, "GOGLOBAL", yesNo(state.GoGlobal));
    written &= file.writeString(section, "GROUP", yesNo(settings.groupMode));
    written &= file.writeString(section, "SYSDIR", state.SystemDir);
    written &= file.writeString(section, settings::kUserKey, state.DbUser);
    writePassword(file, section, state.DbPassword);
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
