#include "shell/core/HeadlessExport.h"

#include <cerrno>
#include <cstring>
#include <exception>
#include <fstream>
#include <memory>
#include <ostream>

#include "common/ApplicationProfile.h"
#include "common/ApplicationState.h"
#include "common/UserMessages.h"
#include "database/CompanySettings.h"
#include "database/ConnectedDataInfo.h"
#include "database/LogonCheck.h"
#include "database/OperatorSettings.h"
#include "database/TDM.h"
#include "export/TComDataExport.h"
#include "extraction/THojinZeiGenkaDataExport.h"
#include "platform/Paths.h"
#include "platform/SpecialFolders.h"
#include "shell/core/ApplicationStartUp.h"
#include "shell/core/ExportRun.h"
#include "shell/core/SelectionHandOver.h"
#include "shell/core/Summary.h"
#include "shell/core/VersionCompare.h"

namespace rendo {
namespace {

constexpr const char* kProgramName = "ソルテ連動コンポーネント";

void showError(std::string_view text)
{
    showMessage(MessageKind::Error, text);
}

// The profile beside the program, as the wizard loads it at creation.
bool loadProfile(const std::string& executablePath)
{
    TAppInfoRec& profile = ApplicationProfile();
    const std::int32_t loaded = LoadApplicationProfile(executablePath, profile);
    if (loaded == 0) {
        showError(
            "アプリケーションの設定ファイル(AppInfo.ini)が見つかりませんでした。\r"
            "アプリケーションを強制終了します。");
        return false;
    }
    if (loaded < 0) {
        showError(
            "アプリケーションの設定ファイル(AppInfo.ini)を参照できませんでした。\r"
            "アプリケーションを強制終了します。");
        return false;
    }
    TSystemDef& state = ApplicationState();
    state.OemFlag = profile.OEM == "MeridiaData" ? 1 : 0;
    PublishProfile(profile, state.OemFlag);
    return true;
}

bool checkProductVersion(const TComDataExport& exporter)
{
    if (CompareVersions(exporter.ProgramVer, exporter.MinProgramVer)) {
        return true;
    }
    showError("このアプリケーションはインストールされている「" + ApplicationProfile().AppTitle +
              "」のバージョンに対応していません。\rバージョン:" + exporter.MinProgramVer +
              "以降をインストールしてください。\r\rアプリケーションを強制終了します。");
    return false;
}

// The output-file checks of the wizard's file page, without its buttons.
bool checkOutputFile(const std::string& exportFile)
{
    if (exportFile.empty() || exportFile.back() == platform::pathDelimiter) {
        showError("中間ﾌｧｲﾙが指定されていません。\rOUTPUT_FILE を指定してください。");
        return false;
    }
    const auto at = exportFile.rfind(platform::pathDelimiter);
    if (at == 0) {
        showError("ｼｽﾃﾑﾄﾞﾗｲﾌﾞ(/)直下にﾌｧｲﾙは指定できません。");
        return false;
    }
    return true;
}

std::string dataFolderOf(const HeadlessExportOptions& options)
{
    // A server's folder is the server's: only a folder on this computer is
    // made absolute here.
    const std::string folder =
        options.client ? options.dataFolder : platform::absolutePath(options.dataFolder);
    return ExcludeTrailingDelimiter(folder);
}

// What the wizard's close-down does: release the data set with the close
// recorded, remove the logon record, disconnect the system database.
class Session {
public:
    explicit Session(TDM& module) : m_module(module) {}
    ~Session() { closeDown(); }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    void setLoggedOn() { m_loggedOn = true; }
    void setDataConnected(bool connected) { m_dataConnected = connected; }

    void releaseData()
    {
        m_module.AccDatDisconnect(ApplicationState().DataDir, true, false);
        m_dataConnected = false;
    }

    void closeDown() noexcept
    {
        const TSystemDef& state = ApplicationState();
        try {
            if (m_dataConnected) {
                if (!m_module.IBDatabaseDAT().isConnected()) {
                    m_module.fnAccDatConnected(state.HostName, state.DataDir, false);
                }
                m_module.AccDatDisconnect("", true, false);
                m_dataConnected = false;
            }
            if (m_loggedOn) {
                m_loggedOn = false;
                if (m_module.IBDatabaseDEF().isConnected() ||
                    m_module.fnAccDefConnected(state.HostName, ConnectFailure::Report)) {
                    DeleteLogonInfo(m_module);
                }
                disconnectSystem();
            }
        } catch (const std::exception& error) {
            showError(error.what());
        }
    }

    void disconnectSystem() noexcept
    {
        try {
            if (m_module.IBTransactionDEF().isActive()) {
                m_module.IBTransactionDEF().commit();
            }
            if (m_module.IBDatabaseDEF().isConnected()) {
                m_module.IBDatabaseDEF().detach();
            }
        } catch (const std::exception&) {
            // Detaching gives the connection up even when the server did
            // not answer; nothing is left to do.
        }
    }

private:
    TDM& m_module;
    bool m_loggedOn = false;
    bool m_dataConnected = false;
};

bool logOn(TDM& module, const HeadlessExportOptions& options)
{
    const ConnectionKind kind =
        options.client ? ConnectionKind::Client : ConnectionKind::StandAlone;
    const LogonResult result = CheckLogon(module, kind, options.operatorCode, options.password);
    if (result.outcome == LogonOutcome::Success) {
        return true;
    }
    std::string text = LogonMessage(result, kind);
    if (text.empty() && result.outcome == LogonOutcome::Unanswered) {
        text = "ログイン処理に失敗しました。";
    }
    // A failure during the check has been reported already.
    if (!text.empty()) {
        showError(text);
    }
    return false;
}

// Connects the data set and checks the operator's right to it and its
// version, as the wizard does after the data selection.
bool connectData(Session& session, TDM& module, const TComDataExport& exporter)
{
    TSystemDef& state = ApplicationState();
    state.DataVersion.clear();
    const bool connected = module.fnAccDatConnected(state.HostName, state.DataDir, true);
    session.setDataConnected(connected);
    if (!connected) {
        showError("データの接続に失敗しました。");
        return false;
    }
    if (!HasDataRights(module)) {
        showError("このデータを扱う権限がありません。");
        session.releaseData();
        return false;
    }
    state.DataVersion = fnGetDataBaseVer(module);
    if (!CompareVersions(state.DataVersion, exporter.MinProgramVer)) {
        showError(
            "このプログラムで処理できるデータバージョンに達していません。\r"
            "データバージョン:" +
            exporter.MinProgramVer + "以降のデータを選択して下さい。");
        session.releaseData();
        return false;
    }
    return true;
}

int exportStatus(std::int32_t result)
{
    switch (result) {
        case export_result::kWritten:
            showMessage(MessageKind::Information, "中間ファイルが作成されました。\r");
            return headless_exit::kWritten;
        case export_result::kNotice:
            return headless_exit::kNotice;
        default:
            showError("中間ファイルの作成に失敗しました。\r");
            return headless_exit::kFailed;
    }
}

int runLoggedOn(Session& session, TDM& module, THojinZeiGenkaDataExport& exporter,
                const HeadlessExportOptions& options, const std::string& documentsFolder,
                std::ostream& out)
{
    if (!fnGetSysDef(module)) {
        return headless_exit::kFailed;
    }
    LoadEraTable(module);

    TSystemDef& state = ApplicationState();
    state.DataDir = dataFolderOf(options);
    if (!connectData(session, module, exporter)) {
        return headless_exit::kFailed;
    }
    ConnectedDataInfoRec& info = ConnectedDataInfo();
    if (!fnGetAccInfo(module, info)) {
        return headless_exit::kFailed;
    }
    HandOverSelection(exporter, info, state.DataDir);
    for (const std::string& line : BuildSummary(exporter, info, false, documentsFolder)) {
        out << line << '\n';
    }
    out.flush();
    return exportStatus(RunExport(exporter, documentsFolder));
}

int runWithExporter(THojinZeiGenkaDataExport& exporter, const HeadlessExportOptions& options,
                    std::ostream& out)
{
    if (exporter.TargetName.empty()) {
        showError("起動情報の初期化に失敗しました。アプリケーションを強制終了します。");
        return headless_exit::kFailed;
    }
    if (!checkProductVersion(exporter)) {
        return headless_exit::kFailed;
    }
    const std::string documentsFolder = GetDocumentsFolder();
    if (!options.outputFile.empty()) {
        // A command-line user means the current folder.
        exporter.ExportFile = platform::absolutePath(options.outputFile);
    }
    if (!checkOutputFile(exporter.ExportFile)) {
        return headless_exit::kFailed;
    }
    if (!StartApplication()) {
        return headless_exit::kFailed;
    }
    ApplicationState().AppDisplayName = kProgramName;

    TDM& module = DM();
    Session session(module);
    if (!logOn(module, options)) {
        session.disconnectSystem();
        return headless_exit::kFailed;
    }
    session.setLoggedOn();
    return runLoggedOn(session, module, exporter, options, documentsFolder, out);
}

}  // namespace

int RunHeadlessExport(const HeadlessExportOptions& options, std::ostream& out)
{
    int status = headless_exit::kFailed;
    try {
        if (loadProfile(options.executablePath)) {
            THojinZeiGenkaDataExport exporter("", 0);
            status = runWithExporter(exporter, options, out);
        }
    } catch (const std::exception& error) {
        showError(error.what());
        status = headless_exit::kFailed;
    }
    FreeDM();
    return status;
}

std::optional<std::string> ReadPasswordFile(const std::string& path, std::string& errorText)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        errorText = path + ": " + std::strerror(errno);
        return std::nullopt;
    }
    std::string line;
    std::getline(in, line);
    if (in.bad()) {
        errorText = path + ": " + std::strerror(errno);
        return std::nullopt;
    }
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    return line;
}

}  // namespace rendo
