/*
 * Sets up the process-wide application state at start-up. It derives the program, install, data
 * and work folders, creates the writable ones, then reads the settings file's LOCAL section into
 * the state. The initial settings are written when the file is missing or garbled, or when a
 * client setting lacks a server name. Failures that end the start-up are thrown as StartUpError
 * with their message; StartApplication catches them, shows the message and returns false.
 * InitApplicationFolders must run before loadSettings, which needs the settings path and the
 * defaults set there.
 */
#include "shell/core/ApplicationStartUp.h"

#include <exception>
#include <filesystem>
#include <system_error>

#include "common/ApplicationProfile.h"
#include "common/ApplicationSettings.h"
#include "common/ApplicationState.h"
#include "common/IniFile.h"
#include "common/StringUtils.h"
#include "common/UserMessages.h"
#include "database/AppIniCreate.h"
#include "database/DataBookkeeping.h"
#include "database/TDM.h"
#include "platform/FileUtils.h"
#include "platform/Paths.h"
#include "platform/SpecialFolders.h"
#include "platform/SystemInfo.h"
#include "shell/core/StartUpError.h"

namespace rendo {
namespace {

using platform::joinPath;

std::string withProgramName(std::string_view format)
{
    std::string text(format);
    // Only the first "%s" is replaced, with whatever display name the state holds at that moment.
    const auto at = text.find("%s");
    if (at != std::string::npos) {
        text.replace(at, 2, ApplicationState().AppDisplayName);
    }
    return text;
}

std::string parentFolder(const std::string& folder)
{
    // "/opt/app/bin" gives "/opt/app", "/bin" gives the root delimiter itself, and a path without
    // a delimiter gives an empty string.
    const auto at = folder.find_last_of(platform::pathDelimiter);
    if (at == std::string::npos) {
        return {};
    }
    return at == 0 ? std::string(1, platform::pathDelimiter) : folder.substr(0, at);
}

bool fileExists(const std::string& path)
{
    // The error_code overload makes an unreadable path count as missing instead of throwing.
    std::error_code error;
    return std::filesystem::exists(path, error);
}

std::string initialSettingsFailure()
{
    return withProgramName("アプリケーションの初期設定がおこなわれていないため\r%sを終了します。");
}

void writeInitialSettings()
{
    if (!writeInitialSettingsFile()) {
        throw StartUpError(initialSettingsFailure());
    }
}

// A settings file that has text but no LOCAL line is garbled, not new: the
// user's other settings are kept in a copy beside it before the initial
// settings replace its sections, and the user is told where. Without the copy
// the file is not touched and the start-up ends.
void keepGarbledSettings(const IniFile& file)
{
    // A file that read without error and holds only whitespace is taken as new and is replaced
    // without a copy; a read error or any text makes it garbled.
    if (!file.hasReadError() && file.toBytes().find_first_not_of(" \t\r\n") == std::string::npos) {
        return;
    }
    std::string errorText;
    const std::string backup = keepSettingsBackup(file.fileName(), errorText);
    if (backup.empty()) {
        showMessage(MessageKind::Error,
                    "設定ファイル(" + file.fileName() +
                        ")を読み取れませんでした。\r"
                        "控えを作成できないため、ファイルはそのままにします。\r" +
                        errorText);
        throw StartUpError(initialSettingsFailure());
    }
    showMessage(MessageKind::Warning, "設定ファイル(" + file.fileName() +
                                          ")を読み取れなかったため、初期設定で作り直しました。\r"
                                          "元のファイルは次の名前で残しています。\r" +
                                          backup);
}

// Every line of a section reads "Name=Value", so its text is blank only when
// it has no line.
bool localSectionEmpty(const IniFile& file)
{
    return file.sectionValues(settings::kLocalSection).empty();
}

bool isYes(const std::string& value)
{
    return asciiUpper(value) == "YES";
}

// Reads the settings file, writing the initial one where needed, and stores
// the LOCAL section. Without a way to ask for the server's name here, a
// client setting that stays without one after the rewrite ends the start-up
// instead of asking forever.
void loadSettings()
{
    TSystemDef& state = ApplicationState();
    bool rewrite = false;
    // A client without a host name sets rewrite on the first pass; on the second pass the same
    // lack throws. Every other path returns from within the first pass that gets past the checks.
    for (int attempt = 0;; ++attempt) {
        if (rewrite || !fileExists(state.AppIniFile)) {
            writeInitialSettings();
        }
        IniFile file(state.AppIniFile);
        if (localSectionEmpty(file)) {
            keepGarbledSettings(file);
            writeInitialSettings();
            // The file is opened again so the values below come from the freshly written settings.
            file = IniFile(state.AppIniFile);
        }
        const std::string_view local = settings::kLocalSection;
        state.HostName = file.readString(local, "HOSTNAME");
        state.GoGlobal = isYes(file.readString(local, "GOGLOBAL"));
        state.GroupMode = isYes(file.readString(local, "GROUP"));
        state.SystemDir = platform::normalizeStoredPath(file.readString(local, "SYSDIR"));
        state.DbUser = readDbUser(file, local);
        state.DbPassword = readDbPassword(file, local);

        // ServerMode is not read here; it must be set in the state before the start-up runs.
        switch (state.ServerMode) {
            case ServerModeKind::StandAlone:
                state.HostName.clear();
                state.GoGlobal = false;
                // Stand-alone and client both use group 10000; group mode uses 0 only when GROUP
                // is YES.
                state.GroupId = 10000;
                return;
            case ServerModeKind::Client:
                if (state.HostName.empty()) {
                    if (attempt > 0) {
                        throw StartUpError(initialSettingsFailure());
                    }
                    showMessage(MessageKind::Information,
                                "データベースサーバーのコンピュータ名が設定されていません。\r"
                                "初期設定画面を開きます。");
                    rewrite = true;
                    continue;
                }
                state.GoGlobal = false;
                state.GroupMode = false;
                state.GroupId = 10000;
                return;
            case ServerModeKind::Group:
                state.GroupId = state.GroupMode ? 0 : 10000;
                return;
            // Other modes keep the values just read from the file unchanged.
            default:
                return;
        }
    }
}

}  // namespace

std::string startUpFailureMessage()
{
    return withProgramName("アプリケーションの初期化に失敗しました。\r%sを終了します。");
}

void InitApplicationFolders()
{
    TSystemDef& state = ApplicationState();
    const TAppInfoRec& profile = ApplicationProfile();

    state.AppDisplayName.clear();
    // No screen here: the metrics of the dialogs stay 0.
    state.OsMajorVersion = platform::GetOsMajorVersion();
    state.MenuHeight = 0;
    state.CaptionHeight = 0;
    state.FrameHeight = 0;
    state.FrameAdjust = 0;
    state.WinUserName = platform::GetWindowsUserName();
    state.PcName = platform::ComputerName();

    state.ProgramDir = platform::executableFolder();
    // The install folder is the parent of the program folder, "/opt/app/bin" giving "/opt/app",
    // and print, help and sql sit beneath it.
    state.InstallDir = parentFolder(state.ProgramDir);
    state.PrintDir = joinPath(state.InstallDir, "print");
    state.HelpDir = joinPath(state.InstallDir, "help");
    state.SqlDir = joinPath(state.InstallDir, "sql");

    const std::string common = platform::GetAppDataFolder(true);
    // An empty application data folder ends the start-up with its own message.
    if (common.empty()) {
        throw StartUpError(
            withProgramName("アプリケーションの初期化に失敗しました。\r%sを終了します。\r"
                            "データフォルダの取得に失敗しました。"));
    }
    const std::string homeDir = platform::normalizeStoredPath(profile.HomeDir);
    state.DataRoot = joinPath(common, homeDir);
    state.IniDir = joinPath(state.DataRoot, "ini");
    state.LogDir = joinPath(state.DataRoot, "log");
    state.WorkDir = joinPath(state.DataRoot, "temp");

    state.TempDir = platform::GetTempFolder("");
    state.WinSystemDir = platform::GetSystemFolder();
    state.DocHomeDir = joinPath(platform::GetDocumentsFolder(), homeDir);
    state.EChoboDir = joinPath(state.TempDir, platform::normalizeStoredPath(profile.EChoboDataDir));
    // A default only: loadSettings replaces it with the file's SYSDIR value.
    state.SystemDir = joinPath(state.DataRoot, "data");

    state.DataDir.clear();
    // The host name defaults to this computer until loadSettings reads HOSTNAME, which stand-alone
    // mode then clears.
    state.HostName = state.PcName;
    state.DbUser = settings::kDefaultDbUser;
    state.DbPassword = settings::kDefaultDbPassword;

    // A folder that cannot be made shows up later, where it is used.
    for (const std::string* folder :
         {&state.IniDir, &state.LogDir, &state.WorkDir, &state.DocHomeDir}) {
        // A folder that is only a root is not created.
        if (!platform::isBareRoot(*folder)) {
            platform::ForceFolder(*folder);
        }
    }

    state.AppIniFile = joinPath(state.DataRoot, profile.AppName + ".ini");
    loadSettings();
}

bool StartApplication()
{
    // The generic message stays for any std::exception other than StartUpError; exceptions of
    // other types are not caught here.
    std::string failure = startUpFailureMessage();
    try {
        InitApplicationFolders();
        installDataBookkeeping(DM());
        return true;
    } catch (const StartUpError& error) {
        failure = error.what();
    } catch (const std::exception&) {
    }
    // Every failure is shown with a single Yes button before false is returned.
    showMessage(MessageKind::Error, failure, MessageButtons::Yes);
    return false;
}

}  // namespace rendo
