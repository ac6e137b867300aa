#include "shell/core/HeadlessExport.h"

#include <algorithm>
#include <exception>
#include <functional>
#include <iostream>
#include <optional>
#include <ostream>

#include "common/ApplicationState.h"
#include "common/StopRequest.h"
#include "common/UserMessages.h"
#include "database/CompanySettings.h"
#include "database/DataUse.h"
#include "database/DatabaseNames.h"
#include "database/TDM.h"
#include "database/TDataInfomation.h"
#include "database/TDataSentakuListCtl.h"
#include "export/TComDataExport.h"
#include "extraction/THojinZeiGenkaDataExport.h"
#include "platform/Paths.h"
#include "platform/SpecialFolders.h"
#include "session/Session.h"
#include "shell/core/ApplicationStartUp.h"
#include "shell/core/DataCheck.h"
#include "shell/core/DataListing.h"
#include "shell/core/ExportRun.h"
#include "shell/core/OutputChecks.h"
#include "shell/core/SelectionHandOver.h"
#include "shell/core/SharedDataTransfer.h"
#include "shell/core/StartUpChecks.h"
#include "shell/core/Summary.h"
#include "shell/core/TerminalProgress.h"

namespace rendo {
namespace {

constexpr const char* kProgramName = "ソルテ連動コンポーネント";

void showError(std::string_view text)
{
    showMessage(MessageKind::Error, text);
}

// Passes every message on, errors as warnings: once the file is written,
// what goes wrong in the close-down no longer fails the run.
class ErrorsAsWarnings final : public UserMessages {
public:
    ErrorsAsWarnings() : m_next(userMessages()) { m_previous = setUserMessages(this); }
    ~ErrorsAsWarnings() override { setUserMessages(m_previous); }
    ErrorsAsWarnings(const ErrorsAsWarnings&) = delete;
    ErrorsAsWarnings& operator=(const ErrorsAsWarnings&) = delete;

    MessageResult show(MessageKind kind, std::string_view text, MessageButtons buttons,
                       std::string_view caption) override
    {
        return m_next.show(kind == MessageKind::Error ? MessageKind::Warning : kind, text, buttons,
                           caption);
    }

private:
    UserMessages& m_next;
    UserMessages* m_previous = nullptr;
};

// The file page's checks, worded for the command line. The exporter keeps
// the checked path, so that the run writes where the check looked.
bool acceptOutputFile(TComDataExport& exporter, const std::string& documentsFolder)
{
    const OutputCheck check = checkOutputFile(exporter.ExportFile, documentsFolder);
    switch (check.problem) {
        case OutputProblem::NoFileName:
            showError("中間ﾌｧｲﾙが指定されていません。\rOUTPUT_FILE を指定してください。");
            return false;
        case OutputProblem::DirectlyInRoot:
            showError("ｼｽﾃﾑﾄﾞﾗｲﾌﾞ(/)直下にﾌｧｲﾙは指定できません。\r" + check.path);
            return false;
        case OutputProblem::NotAFile:
            showError(notAFileMessage(check.path));
            return false;
        case OutputProblem::None:
            break;
    }
    // A bare name stays one: it lies in the documents folder wherever the
    // next run starts.
    if (exporter.ExportFile.find(platform::pathDelimiter) != std::string::npos) {
        exporter.ExportFile = check.path;
    }
    return true;
}

std::string dataFolderOf(const HeadlessExportOptions& options)
{
    // A server's folder is the server's: only a folder on this computer is
    // made absolute here.
    const std::string folder =
        options.client ? options.dataFolder : platform::absolutePath(options.dataFolder);
    return platform::ExcludeTrailingDelimiter(folder);
}

void showStateRefusal(const std::string& folder, const TDataInfomationRec& status)
{
    const DataStateMessage box = stateMessageOf(folder, status);
    showMessage(MessageKind::Error, stateMessageText(box), MessageButtons::Ok, box.caption);
}

// Whether a data check marked the data set damaged in the list that the data
// selection shows; the selection offers no such row.
bool markedDamagedInList(TDM& module, const std::string& folder)
{
    TDataSentakuListCtl list(module);
    readSelectionList(list);
    const auto marked = [&folder](const TDataListRec& record) {
        return record.DATA_STATUS != 0 &&
               platform::ExcludeTrailingDelimiter(record.LocalPath) == folder;
    };
    for (const TDataSentakuRec& record : list.records) {
        if (marked(record) || std::any_of(record.Children.begin(), record.Children.end(), marked)) {
            return true;
        }
    }
    return false;
}

// The data selection's state check of a chosen folder: a state the mode does
// not accept (in use elsewhere stand-alone, locked, being copied, damaged)
// refuses the data set with the selection's box. A missing database is left
// to the connection, which says so.
bool acceptDataState(TDM& module, const std::string& folder, bool& unreadable)
{
    const TSystemDef& state = ApplicationState();
    if (!module.fileOps().DataFileExists(platform::joinPath(folder, kCompanyDatabaseFile),
                                         state.ServerMode)) {
        return true;
    }
    TDataInfomation information(module);
    information.ServerMode = state.ServerMode;
    TDataInfomationRec status;
    information.ReadDataInfo(folder, status);
    if (markedDamagedInList(module, folder)) {
        status.Status = DataStatusDamaged;
    }
    if (status.Status == DataStatusUnknown) {
        // The database did not open; the failure has been reported.
        showError("データの接続に失敗しました。");
        unreadable = true;
        return false;
    }
    if (isAcceptedState(state.ServerMode, status.Status)) {
        return true;
    }
    showStateRefusal(folder, status);
    return false;
}

// The data selection's checks, worded for the command line. A refusal is
// the data set's state or the operator's rights, a failure anything else.
DataSetOutcome connectData(Session& session, const TComDataExport& exporter,
                           const std::string& folder)
{
    bool unreadable = false;
    if (!acceptDataState(session.module(), folder, unreadable)) {
        return unreadable ? DataSetOutcome::Failed : DataSetOutcome::Refused;
    }
    switch (session.connectDataSet(folder, exporter.MinProgramVer)) {
        case DataConnection::Connected:
            return DataSetOutcome::Written;
        case DataConnection::InUse:
            // Taken up by another program since the check above.
            showStateRefusal(folder, session.refusedStatus());
            return DataSetOutcome::Refused;
        case DataConnection::Failed:
            showError("データの接続に失敗しました。");
            return DataSetOutcome::Failed;
        case DataConnection::InfoUnreadable:
            // Reported by the reader.
            return DataSetOutcome::Failed;
        case DataConnection::NoRights:
            showError("このデータを扱う権限がありません。");
            return DataSetOutcome::Refused;
        case DataConnection::OldDataVersion:
            showError(
                "このプログラムで処理できるデータバージョンに達していません。\r"
                "データバージョン:" +
                exporter.MinProgramVer + "以降のデータを選択して下さい。");
            return DataSetOutcome::Refused;
    }
    return DataSetOutcome::Failed;
}

// Between the steps before the export: a stop asked for during the start-up,
// the logon or the connection ends the run there.
void stopPoint()
{
    const StopPoints check;
}

DataSetOutcome outcomeOf(ExportResult result)
{
    switch (result) {
        case ExportResult::Written:
            showMessage(MessageKind::Information, "中間ファイルが作成されました。\r");
            return DataSetOutcome::Written;
        case ExportResult::Notice:
            return DataSetOutcome::Notice;
        case ExportResult::Failed:
        // A command has no window to stay open: a file it could not save
        // fails the run.
        case ExportResult::SaveFailed:
            break;
    }
    showError("中間ファイルの作成に失敗しました。\r");
    return DataSetOutcome::Failed;
}

// A data set of the shared server is taken before the export and kept back
// after it, however the run ends (a failure, a stop signal): the data set is
// released first, while the system database is still there for the lists.
class SharedDataRound {
public:
    SharedDataRound(Session& session, const std::string& folder)
        : m_session(session), m_list(session.module()), m_transfer(m_list)
    {
        m_session.chooseDataFolder(folder);
    }
    SharedDataRound(const SharedDataRound&) = delete;
    SharedDataRound& operator=(const SharedDataRound&) = delete;
    ~SharedDataRound()
    {
        try {
            sendBack();
        } catch (...) {
            // Told on the way; the data set stays here, marked as taken.
        }
    }

    bool receive()
    {
        m_received = m_transfer.ReceiveSharedData(ApplicationState().SharedAutoTransfer) == 1;
        return m_received;
    }
    void sendBack()
    {
        if (!m_received) {
            return;
        }
        m_received = false;
        if (m_session.dataConnected()) {
            m_session.releaseDataSet();
        }
        m_transfer.SendSharedData(ApplicationState().SharedAutoTransfer);
    }

private:
    Session& m_session;
    TDataSentakuListCtl m_list;
    SharedDataTransfer m_transfer;
    bool m_received = false;
};

HeadlessExit exitOf(DataSetOutcome outcome)
{
    switch (outcome) {
        case DataSetOutcome::Written:
            return HeadlessExit::Written;
        case DataSetOutcome::Notice:
            return HeadlessExit::Notice;
        case DataSetOutcome::Refused:
        case DataSetOutcome::Failed:
            break;
    }
    return HeadlessExit::Failed;
}

// The assets read, as a bar on the terminal while the export runs; a
// message clears the line first, so that it starts a line of its own.
class ReadProgressBar final : public UserMessages {
public:
    ReadProgressBar(THojinZeiGenkaDataExport& exporter, const HeadlessExportOptions& options)
        : m_exporter(exporter),
          m_line(options.progress != nullptr ? *options.progress : std::cerr,
                 options.progress != nullptr, options.progressWidth),
          m_next(userMessages())
    {
        if (options.progress == nullptr) {
            return;
        }
        const std::size_t columns = options.progressWidth > 1 ? options.progressWidth - 1 : 0;
        m_exporter.Progress = [this, columns](const ReadProgress& progress) {
            m_line.show(readProgressText(progress.read, progress.total, columns));
        };
        m_previous = setUserMessages(this);
        m_installed = true;
    }
    ~ReadProgressBar() override
    {
        if (m_installed) {
            setUserMessages(m_previous);
            m_exporter.Progress = nullptr;
        }
        m_line.clear();
    }
    ReadProgressBar(const ReadProgressBar&) = delete;
    ReadProgressBar& operator=(const ReadProgressBar&) = delete;

    MessageResult show(MessageKind kind, std::string_view text, MessageButtons buttons,
                       std::string_view caption) override
    {
        m_line.clear();
        return m_next.show(kind, text, buttons, caption);
    }

private:
    THojinZeiGenkaDataExport& m_exporter;
    ProgressLine m_line;
    UserMessages& m_next;
    UserMessages* m_previous = nullptr;
    bool m_installed = false;
};

HeadlessExit exportLoggedOn(Session& session, THojinZeiGenkaDataExport& exporter,
                            const HeadlessExportOptions& options, std::ostream& out)
{
    const ReadProgressBar bar(exporter, options);
    stopPoint();
    if (!session.loadOperatorSettings()) {
        return HeadlessExit::Failed;
    }
    return exitOf(exportDataSet(session, exporter, dataFolderOf(options), out, [&session] {
        if (!session.closeDown()) {
            showMessage(MessageKind::Warning,
                        "中間ファイルは作成されましたが、終了処理の一部に失敗しました。");
        }
    }));
}

// The output file is checked before anything is started, so that a wrong
// name ends the run at once.
bool checkOutputOption(THojinZeiGenkaDataExport& exporter, const HeadlessExportOptions& options)
{
    if (const std::string& text = options.outputFile; !text.empty()) {
        // A command-line user means the current folder, for a bare name too.
        exporter.ExportFile =
            text.find(platform::pathDelimiter) == std::string::npos ? "./" + text : text;
    }
    return acceptOutputFile(exporter, platform::GetDocumentsFolder());
}

HeadlessExit runWithExporter(THojinZeiGenkaDataExport& exporter,
                             const HeadlessExportOptions& options, std::ostream& out,
                             const HeadlessStep& step, bool checkOutput)
{
    if (exporter.TargetName.empty()) {
        showError("起動情報の初期化に失敗しました。アプリケーションを強制終了します。");
        return HeadlessExit::Failed;
    }
    if (!checkProductVersion(exporter)) {
        return HeadlessExit::Failed;
    }
    if (checkOutput && !checkOutputOption(exporter, options)) {
        return HeadlessExit::Failed;
    }
    if (!StartApplication()) {
        return HeadlessExit::Failed;
    }
    ApplicationState().AppDisplayName = kProgramName;

    stopPoint();
    TDM& module = DM();
    const DataCheckHookScope dataCheck(module);
    Session session(module);
    const ConnectionKind kind =
        options.client ? ConnectionKind::Client : ConnectionKind::StandAlone;
    if (!session.logOn(kind, options.operatorCode, options.password, LogonMessageStyle::Command)) {
        return HeadlessExit::Failed;
    }
    return step(session, exporter, options, out);
}

HeadlessExit runHeadlessWith(const HeadlessExportOptions& options, std::ostream& out,
                             const HeadlessStep& step, bool checkOutput)
{
    HeadlessExit exit = HeadlessExit::Failed;
    try {
        if (loadProfile(options.executablePath)) {
            THojinZeiGenkaDataExport exporter("", 0);
            exit = runWithExporter(exporter, options, out, step, checkOutput);
        }
    } catch (const StopRequested&) {
        // The session has closed down on the way out.
        showError(StopRequested::message());
        exit = HeadlessExit::Stopped;
    } catch (const std::exception& error) {
        showError(error.what());
        exit = HeadlessExit::Failed;
    }
    freeDM();
    return exit;
}

}  // namespace

int exitStatus(HeadlessExit exit, int stopSignal)
{
    if (exit == HeadlessExit::Stopped) {
        return 128 + stopSignal;
    }
    return static_cast<int>(exit);
}

DataSetOutcome exportDataSet(Session& session, THojinZeiGenkaDataExport& exporter,
                             const std::string& folder, std::ostream& out,
                             const std::function<void()>& afterWritten)
{
    const std::string documentsFolder = platform::GetDocumentsFolder();
    SharedDataRound shared(session, folder);
    if (!shared.receive()) {
        // Held by another computer, or not to be taken now: said on the way.
        return DataSetOutcome::Refused;
    }
    if (const DataSetOutcome connected = connectData(session, exporter, folder);
        connected != DataSetOutcome::Written) {
        return connected;
    }
    stopPoint();
    handOverSelection(exporter, session.companyInfo(), session.dataFolder());
    for (const std::string& line :
         BuildSummary(exporter, session.companyInfo(), false, documentsFolder)) {
        out << line << '\n';
    }
    out.flush();
    const DataSetOutcome outcome = outcomeOf(RunExport(exporter, documentsFolder));
    if (outcome == DataSetOutcome::Written) {
        const ErrorsAsWarnings warnings;
        shared.sendBack();
        if (afterWritten) {
            afterWritten();
        }
    }
    return outcome;
}

HeadlessExit runHeadlessExport(const HeadlessExportOptions& options, std::ostream& out)
{
    return runHeadlessWith(options, out, exportLoggedOn, true);
}

HeadlessExit runHeadless(const HeadlessExportOptions& options, std::ostream& out,
                         const HeadlessStep& step)
{
    return runHeadlessWith(options, out, step, false);
}

}  // namespace rendo
