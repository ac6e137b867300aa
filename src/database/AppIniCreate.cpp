/*
 * Writes and reads the application settings file named by ApplicationState().AppIniFile through
 * IniFile. Each writer opens the file, changes keys in memory and then flushes once through save.
 * An unwritable value or a failed flush becomes false together with an error text. Connection
 * sections hold the same keys for both LOCAL and SERVER. The writers also update the matching
 * fields of ApplicationState before writing.
 */
#include "database/AppIniCreate.h"

#include <string_view>
#include <utility>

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
    // Deleting rather than writing also removes an older password left in the section.
    if (password == settings::kDefaultDbPassword) {
        file.deleteKey(section, settings::kPasswordKey);
    } else {
        file.writeString(section, settings::kPasswordKey, password);
    }
}

// Stores the text only when a destination was given and always answers false, so callers can
// return its result directly.
bool fail(std::string* errorText, std::string text)
{
    if (errorText != nullptr) {
        *errorText = std::move(text);
    }
    return false;
}

// The six keys of a connection section; false when a value cannot be held.
bool writeConnectionSection(IniFile& file, std::string_view section, const std::string& hostName,
                            bool goGlobal, bool groupMode, const std::string& systemDir,
                            const std::string& dbUser, const std::string& dbPassword)
{
    // The &= keeps false once any write fails while the remaining keys are still attempted; the
    // password write's result is not counted.
    bool written = true;
    written &= file.writeString(section, "HOSTNAME", hostName);
    written &= file.writeString(section, "GOGLOBAL", yesNo(goGlobal));
    written &= file.writeString(section, "GROUP", yesNo(groupMode));
    written &= file.writeString(section, "SYSDIR", systemDir);
    written &= file.writeString(section, settings::kUserKey, dbUser);
    writePassword(file, section, dbPassword);
    return written;
}

bool save(IniFile& file, bool written, std::string* errorText)
{
    // Unwritable values are checked before flushing, so save never flushes a file in which a value
    // could not be held.
    if (!written) {
        return fail(errorText, "設定値に書き込めない文字が含まれています。");
    }
    if (!file.flush()) {
        return fail(errorText, file.errorString());
    }
    return true;
}

}  // namespace

bool writeInitialSettingsFile(std::string* errorText)
{
    TSystemDef& state = ApplicationState();
    // HostName is cleared in the shared state itself, so it stays empty for the rest of the run,
    // not just in the file.
    if (state.ServerMode == ServerModeKind::StandAlone) {
        state.HostName.clear();
    }
    IniFile file(state.AppIniFile);
    if (file.hasReadError()) {
        return fail(errorText, file.errorString());
    }
    // DATABASE and MAINFORM are dropped whole, and the window placement and CONNECT flag are reset
    // to fixed values.
    file.eraseSection("DATABASE");
    file.eraseSection("MAINFORM");
    file.writeString("APPLICATION", "TOP", "0");
    file.writeString("APPLICATION", "LEFT", "0");
    file.writeString("APPLICATION", "WIDTH", "1024");
    file.writeString("APPLICATION", "HEIGHT", "738");
    file.writeString("APPLICATION", "CONNECT", "0");

    bool written =
        writeConnectionSection(file, settings::kLocalSection, state.HostName, state.GoGlobal,
                               state.GroupMode, state.SystemDir, state.DbUser, state.DbPassword);
    // SERVER gets an empty host and folder with both flags off; it shares only the database
    // account with LOCAL.
    written &= writeConnectionSection(file, settings::kServerSection, "", false, false, "",
                                      state.DbUser, state.DbPassword);
    return save(file, written, errorText);
}

namespace {

std::string_view sectionOf(ConnectionKind kind)
{
    // Client settings live in the SERVER section; every other kind uses LOCAL.
    return kind == ConnectionKind::Client ? settings::kServerSection : settings::kLocalSection;
}

bool blank(const std::string& text)
{
    // Text made only of spaces counts as missing.
    return TrimAll(text).empty();
}

}  // namespace

bool readConnectionSettings(ConnectionKind kind, ConnectionSettings& settings)
{
    // Read only; nothing is written back.
    const IniFile file(ApplicationState().AppIniFile);
    if (file.hasReadError()) {
        return false;
    }
    const std::string_view section = sectionOf(kind);
    settings.hostName = file.readString(section, "HOSTNAME", "");
    // Only the exact text YES turns a flag on; any other value, or a missing key, reads as off.
    settings.goGlobal = file.readString(section, "GOGLOBAL", "NO") == "YES";
    settings.groupMode = file.readString(section, "GROUP", "NO") == "YES";
    settings.systemDir = file.readString(section, "SYSDIR", "");
    settings.dbUser = readDbUser(file, section);
    settings.dbPassword = readDbPassword(file, section);
    return true;
}

std::string checkConnectionSettings(ConnectionKind kind, const ConnectionSettings& settings)
{
    // Checks run in order and the first failure is returned. Only the Client kind needs a host
    // name.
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
    // The host is trimmed and lowered only for Client; every other kind stores an empty host.
    state.HostName = kind == ConnectionKind::Client ? asciiLower(TrimAll(settings.hostName)) : "";
    // Linux folders tell letter case: the folder stays as entered.
    state.SystemDir = settings.systemDir;
    state.DbUser = asciiUpper(settings.dbUser);
    // Case is normalised regardless of input: a user "abc" is stored as "ABC" and a password "Abc"
    // as "abc".
    state.DbPassword = asciiLower(settings.dbPassword);
    // GoGlobal is forced off, both in the state and in the written section, whatever the edited
    // settings held.
    state.GoGlobal = false;

    IniFile file(state.AppIniFile);
    if (file.hasReadError()) {
        return fail(errorText, file.errorString());
    }
    const bool written =
        writeConnectionSection(file, sectionOf(kind), state.HostName, state.GoGlobal,
                               settings.groupMode, state.SystemDir, state.DbUser, state.DbPassword);
    return save(file, written, errorText);
}

}  // namespace rendo
