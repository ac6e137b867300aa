/*
 * Implements the database module. One process-wide TDM, created lazily by DM in a function-local
 * static, holds four connections, each an attachment plus the options it was last attached with,
 * and the transactions bound to them at construction. Connect methods store the options and
 * attach. Closing detaches quietly, and the options stay so that reattach can reconnect with the
 * same settings until AccDatDisconnect or a refused open-record clears them. Each operation
 * catches its failures and turns them into reports and a false or empty result; fnAccDefConnected
 * with Propagate rethrows instead. File checks and short names go through the replaceable
 * DataFileOps.
 */
#include "database/TDM.h"

#include <algorithm>
#include <charconv>
#include <exception>
#include <stdexcept>
#include <utility>
#include <vector>

#include "common/ApplicationState.h"
#include "common/StringUtils.h"
#include "common/TextHelpers.h"
#include "database/DataCheckHook.h"
#include "database/DataFileOperations.h"
#include "database/DatabaseNames.h"
#include "database/ErrorReporter.h"
#include "database/FirebirdEnvironment.h"
#include "firebird/Cursor.h"
#include "firebird/DatabaseError.h"
#include "firebird/Service.h"
#include "firebird/Statement.h"
#include "firebird/TransactionScope.h"
#include "platform/Paths.h"

namespace rendo {
namespace {

using fb::TransactionKind;

// Compared with DatabaseError::errorCode in fnAccDatConnected; a match skips the automatic data
// check.
constexpr std::int32_t kIoError = 335544344;

constexpr std::string_view kDefConnectMessage = "システムデータベースの接続処理に失敗しました。";
constexpr std::string_view kDatConnectMessage =
    "ユーザーデータベースの接続処理に失敗しました。\rDBファイルが削除、破損 または "
    "使用中の可能性がありますので接続パスを確認して下さい。";
constexpr std::string_view kInConnectionMessage = "データベースの使用情報の取得に失敗しました。";
constexpr std::string_view kDropMessage =
    "ユーザーデータベースの削除処理に失敗しました。\r接続パスを確認して下さい。";

// The number of a path segment; 0 when it is not one.
std::int32_t segmentNumber(const std::string& segment)
{
    std::int32_t value = 0;
    const char* begin = segment.data();
    const char* end = begin + segment.size();
    // The '+' is skipped because from_chars does not accept it. So "+12" gives 12 and "-3" gives
    // -3, while "12a", "", a lone "+" and any value beyond int32 (result_out_of_range) give 0.
    if (begin != end && *begin == '+') {
        ++begin;
    }
    const auto [next, error] = std::from_chars(begin, end, value);
    if (error != std::errc() || next != end || begin == end) {
        return 0;
    }
    return value;
}

// Service-manager attaches use the logon's database user and password from ApplicationState, with
// no character set.
fb::ServiceOptions serviceOptions()
{
    const TSystemDef& state = ApplicationState();
    return fb::ServiceOptions{state.DbUser, state.DbPassword};
}

std::unique_ptr<TDM>& moduleSlot()
{
    // A function-local static, so the slot exists on first use; DM, existingDM and freeDM all
    // share it.
    static std::unique_ptr<TDM> module;
    return module;
}

}  // namespace

// The connections are declared before the transactions, and the transactions before m_fileOps, so
// each attachment or transaction referenced here is already built when it is used.
TDM::TDM()
    : m_transactionDef(m_def.attachment, TransactionKind::ReadCommitted),
      m_transactionDat(m_dat.attachment, TransactionKind::ReadCommitted),
      m_transactionDatSnapshot(m_dat.attachment, TransactionKind::Snapshot),
      m_transactionDatStable(m_dat.attachment, TransactionKind::Consistency),
      m_transactionDatThread(m_dat.attachment, TransactionKind::ReadCommitted),
      m_transactionFileMan(m_fileMan.attachment, TransactionKind::ReadCommitted),
      m_transactionZen(m_zen.attachment, TransactionKind::ReadCommitted),
      m_transactionZenStable(m_zen.attachment, TransactionKind::Consistency),
      m_fileOps(std::make_unique<DataFileOperations>(m_transactionDef))
{
    // Runs after the members are built but before any attach can happen.
    prepareFirebirdEnvironment(ApplicationState().DataRoot);
}

TDM::~TDM() = default;

// Built afresh from ApplicationState on each call, so changed credentials apply to the next
// attach.
fb::AttachOptions TDM::attachOptions()
{
    const TSystemDef& state = ApplicationState();
    fb::AttachOptions options;
    options.userName = state.DbUser;
    options.password = state.DbPassword;
    options.characterSet = "SJIS_0208";
    return options;
}

void TDM::attachConnection(Connection& connection, const std::string& databaseName)
{
    // The options are stored before attaching, so they survive an attach that throws; hasDatParams
    // and reattach depend on that.
    connection.options = attachOptions();
    connection.attachment.attach(databaseName, *connection.options);
}

void TDM::closeQuietly(Connection& connection) noexcept
{
    try {
        // A detach that fails still gives the handle up.
        connection.attachment.detach();
    } catch (const std::exception&) {
    }
}

// Answers true if already connected and false if no options were ever stored. Otherwise it
// attaches again to the name the attachment last held, turning any exception into false.
bool TDM::reattach(Connection& connection) noexcept
{
    if (connection.attachment.isConnected()) {
        return true;
    }
    if (!connection.options) {
        return false;
    }
    try {
        connection.attachment.attach(connection.attachment.databaseName(), *connection.options);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void TDM::setFileOps(std::unique_ptr<DataFileOps> fileOps)
{
    // A null argument restores the default implementation bound to the system transaction.
    m_fileOps =
        fileOps ? std::move(fileOps) : std::make_unique<DataFileOperations>(m_transactionDef);
}

std::string TDM::shortPathName(const std::string& path)
{
    // The result starts as the given path and DataShortPathName writes into it; that call's return
    // value is ignored.
    std::string shortPath = path;
    m_fileOps->DataShortPathName(path, ApplicationState().ServerMode, shortPath);
    return shortPath;
}

bool TDM::fnAccDefConnected(const std::string& host, ConnectFailure report)
{
    // An existing connection wins, whatever host is passed; the host is not compared.
    if (m_def.attachment.isConnected()) {
        return true;
    }
    const TSystemDef& state = ApplicationState();
    const std::string& server = host.empty() ? state.HostName : host;
    try {
        attachConnection(
            m_def, databaseName(state.ServerMode, server, state.SystemDir, kSystemDatabaseFile));
        return m_def.attachment.isConnected();
    } catch (const fb::DatabaseError& error) {
        // With Propagate, both kinds of error rethrow unchanged. With Report they are shown, and
        // control falls through to the false below.
        if (report != ConnectFailure::Report) {
            throw;
        }
        ReportDbError(error, "TDM.fnAccDefConnected", kDefConnectMessage, false);
    } catch (const std::exception& error) {
        if (report != ConnectFailure::Report) {
            throw;
        }
        ShowErrorDetail(kDefConnectMessage, error.what(), MessageKind::Error);
    }
    return false;
}

bool TDM::fnFileManConnected(const std::string& host)
{
    try {
        const TSystemDef& state = ApplicationState();
        // The file check comes before the connected check, so once the file is gone this answers
        // false even while a connection is still open.
        if (!m_fileOps->DataFileExists(
                platform::joinPath(state.SystemDir, kFileManagerDatabaseFile), state.ServerMode)) {
            return false;
        }
        if (m_fileMan.attachment.isConnected()) {
            return true;
        }
        // The host is passed as given; unlike fnAccDefConnected, an empty host does not fall back
        // to HostName.
        attachConnection(m_fileMan, databaseName(state.ServerMode, host, state.SystemDir,
                                                 kFileManagerDatabaseFile));
        return m_fileMan.attachment.isConnected();
    } catch (const std::exception&) {
        return false;
    }
}

bool TDM::fnAccDatConnected(const std::string& host, const std::string& folder, bool recordOpen)
{
    const TSystemDef& state = ApplicationState();
    const std::string dataFolder = folder.empty() ? state.DataDir : folder;
    // Releasing first means every attach starts from a fresh handle. A failed attach still leaves
    // the new options stored.
    closeQuietly(m_dat);
    try {
        attachConnection(m_dat,
                         databaseName(state.ServerMode, host, dataFolder, kCompanyDatabaseFile));
    } catch (const fb::DatabaseError& error) {
        ReportDbError(error, "TDM.fnAccDatConnected", kDatConnectMessage, false);
        // A missing or locked file is no sign of damage.
        if (error.errorCode() != kIoError) {
            // The result is ignored; with AsSet the hook runs only when DataCheckSetting is 1.
            RunDataCheck(host, dataFolder, true, DataCheckRun::AsSet);
        }
        return false;
    } catch (const std::exception& error) {
        ShowErrorDetail(kDatConnectMessage, error.what(), MessageKind::Error);
        return false;
    }
    // The database attached; a failure of the use recording is reported but
    // is no sign of damage. Only a mark that could not be written undoes the
    // connection.
    if (recordOpen && m_bookkeeping.recordOpen) {
        try {
            if (!m_bookkeeping.recordOpen(*this, dataFolder)) {
                closeQuietly(m_dat);
                m_dat.options.reset();
                return false;
            }
        } catch (const fb::DatabaseError& error) {
            ReportDbError(error, "TDM.fnAccDatConnected", kDatConnectMessage, false);
        } catch (const std::exception& error) {
            ShowErrorDetail(kDatConnectMessage, error.what(), MessageKind::Error);
        }
    }
    return m_dat.attachment.isConnected();
}

bool TDM::AccDatDisconnect(const std::string& folder, bool recordClose, bool updateList)
{
    const std::string dataFolder = folder.empty() ? ApplicationState().DataDir : folder;
    // The hook runs only when a flag is set and the slot is filled. Errors that are not database
    // errors are swallowed without a message.
    if ((recordClose || updateList) && m_bookkeeping.recordClose) {
        // The bookkeeping reports its own failures; the connection is
        // released whatever happened there.
        try {
            m_bookkeeping.recordClose(*this, dataFolder, recordClose, updateList);
        } catch (const fb::DatabaseError& error) {
            ReportDbError(error, "TDM.AccDatDisconnect", {}, false);
        } catch (const std::exception&) {
        }
    }
    closeQuietly(m_dat);
    // Clearing the options makes reattach answer false and hasDatParams false until the next
    // connect.
    m_dat.options.reset();
    return true;
}

bool TDM::AccDatDropDatabase(const std::string& host, const std::string& folder)
{
    // The folder is not trimmed here, so a folder of spaces passes this check.
    if (folder.empty()) {
        return false;
    }
    const TSystemDef& state = ApplicationState();
    try {
        // A separate local connection leaves the module's own company connection untouched; it is
        // destroyed when the try block ends.
        Connection fresh;
        attachConnection(fresh,
                         dropDatabaseName(state.ServerMode, host, folder, kCompanyDatabaseFile));
        fresh.attachment.drop();
        return true;
    } catch (const fb::DatabaseError& error) {
        ReportDbError(error, "TDM.AccDatDropDatabase", kDropMessage, true);
    } catch (const std::exception& error) {
        ShowErrorDetail(kDropMessage, error.what(), MessageKind::Error);
    }
    return false;
}

bool TDM::AccDatInConnection(DatabaseKind kind, const std::string& host, bool keepOwn,
                             const std::string& folder)
{
    // Only the System and Company kinds are answered. A folder that is blank after trimming gives
    // false without contacting the server.
    if (TrimAll(folder).empty() ||
        (kind != DatabaseKind::System && kind != DatabaseKind::Company)) {
        return false;
    }
    const TSystemDef& state = ApplicationState();
    Connection& own = kind == DatabaseKind::System ? m_def : m_dat;
    const std::string_view file =
        kind == DatabaseKind::System ? kSystemDatabaseFile : kCompanyDatabaseFile;
    // Short names are resolved before the case is folded: on this system the
    // case of a path matters for finding it.
    const auto comparable = [this](const std::string& path) {
        return asciiLower(shortPathName(path));
    };

    std::string target;
    std::vector<std::string> names;
    bool listed = false;
    bool closedOwn = false;
    try {
        // The target name is resolved while the module's own connection is still open, since in
        // server modes short names are resolved through the system database.
        target = comparable(platform::joinPath(folder, file));
        fb::Service service;
        // closedOwn marks only a close made here, so the reopen below undoes nothing else.
        if (!keepOwn && own.attachment.isConnected()) {
            closeQuietly(own);
            closedOwn = true;
        }
        // connectsToServer decides from ServerMode and host whether the service manager is reached
        // remotely.
        service.attach(serviceManagerName(connectsToServer(state.ServerMode, host), host),
                       serviceOptions());
        names = service.attachedDatabases();
        service.detach();
        listed = true;
    } catch (const fb::DatabaseError& error) {
        ReportDbError(error, "TDM.AccDatInConnection", kInConnectionMessage, true);
    } catch (const std::exception& error) {
        ShowErrorDetail(kInConnectionMessage, error.what(), MessageKind::Error);
    }
    // Reopened before the names are compared: in server modes the short
    // names come from the system database.
    if (closedOwn && !own.attachment.isConnected()) {
        try {
            own.attachment.attach(own.attachment.databaseName(), own.options.value());
        } catch (const fb::DatabaseError& error) {
            ReportDbError(error, "TDM.AccDatInConnection", kInConnectionMessage, true);
        } catch (const std::exception& error) {
            ShowErrorDetail(kInConnectionMessage, error.what(), MessageKind::Error);
        }
    }
    // A listing that failed answers false, and this happens only after the module's own connection
    // has been restored.
    if (!listed) {
        return false;
    }
    // Each attached name goes through the same short-name and lower-case folding as the target, so
    // differences in case or long and short forms still match.
    return std::any_of(names.begin(), names.end(),
                       [&](const std::string& name) { return comparable(name) == target; });
}

DatabaseValidation TDM::ValidateDatabase(ServiceProtocol protocol, const std::string& host,
                                         const std::string& databasePath)
{
    // The state is recorded before closing, so only a connection that was open gets reopened.
    const bool companyWasOpen = m_dat.attachment.isConnected();
    closeQuietly(m_dat);
    DatabaseValidation result;
    try {
        // The check sits inside the try, so an unknown protocol value ends up in result.reason
        // rather than escaping.
        if (protocol != ServiceProtocol::Tcp && protocol != ServiceProtocol::Local) {
            throw std::invalid_argument("unknown service protocol");
        }
        const bool tcp = protocol == ServiceProtocol::Tcp;
        // The embedded engine lets only SYSDBA or the owner validate, and
        // trusts the name it is given; a server checks the account.
        fb::Service service;
        service.attach(
            serviceManagerName(tcp, host),
            tcp ? serviceOptions() : fb::ServiceOptions{std::string(kEmbeddedServiceUser), {}});
        const std::vector<std::string> lines = service.validateFull(databasePath);
        service.detach();
        result.outcome = validationOutputFindsDamage(lines) ? ValidationOutcome::Damaged
                                                            : ValidationOutcome::Sound;
    } catch (const fb::DatabaseError& error) {
        // A service error can itself mean damage. Otherwise only the reason is set and the outcome
        // keeps its default.
        if (validationErrorFindsDamage(error)) {
            result.outcome = ValidationOutcome::Damaged;
        } else {
            result.reason = error.what();
        }
    } catch (const std::exception& error) {
        result.reason = error.what();
    }
    // Also after a failed check, so that the caller keeps its connection.
    if (companyWasOpen) {
        // The result of reattach is ignored; a failed reopen leaves the company connection closed
        // while the options stay stored.
        reattach(m_dat);
    }
    return result;
}

std::int32_t TDM::RunDataCheck(const std::string& host, const std::string& folder, bool quiet,
                               DataCheckRun force)
{
    const DataCheckFunction& hook = DataCheckHook();
    // An empty hook, or a setting other than 1 without Always, answers 1. An exception from the
    // hook also answers 1.
    if ((force == DataCheckRun::Always || ApplicationState().DataCheckSetting == 1) && hook) {
        try {
            return hook(host, folder, quiet);
        } catch (const std::exception&) {
            // A check that could not run finds nothing.
        }
    }
    return 1;
}

void TDM::GetDataListRecNo(const std::string& folder, std::int32_t& rec, std::int32_t& childRow)
{
    // Both outputs are zeroed first, so every early return and every failure yields 0 and 0.
    rec = 0;
    childRow = 0;
    if (folder.empty()) {
        return;
    }
    const TSystemDef& state = ApplicationState();
    // Stand-alone mode reads the numbers from the path itself and never touches the database.
    if (state.ServerMode == ServerModeKind::StandAlone) {
        SplitLocalDataPath(folder, rec, childRow);
        return;
    }
    try {
        // The scope commits rather than rolls back even when an exception leaves it; the
        // transaction only reads here.
        fb::TransactionScope scope(m_transactionDef, fb::TransactionScope::OnFailure::Commit);
        fb::Statement select(m_transactionDef,
                             "SELECT REC FROM DATALIST\n"
                             "WHERE (GROUPID=:GROUPID) AND (UPPER(PASNAME)=:PASNAME)");
        select.setInt32("GROUPID", state.GroupId);
        // The match ignores ASCII case: the folder is upper-cased here and PASNAME through UPPER.
        select.setString("PASNAME", asciiUpper(folder));
        fb::Cursor cursor = select.openCursor();
        // With several matching rows the last one fetched wins. childRow is never set on this
        // path, so it stays 0.
        while (cursor.fetch()) {
            rec = cursor.getInt32("REC").value_or(0);
        }
        scope.commit();
    } catch (const std::exception&) {
        // An unknown row is as good as none.
    }
}

std::unique_ptr<AccQuery> TDM::CreateAccQuery(std::string_view databaseName, bool snapshot)
{
    // This is an exact, case-sensitive match; any other name, "accdef" included, gets the company
    // database.
    if (databaseName == "ACCDEF") {
        return std::make_unique<AccQuery>(m_transactionDef);
    }
    return std::make_unique<AccQuery>(snapshot ? m_transactionDatSnapshot : m_transactionDat);
}

std::unique_ptr<AccQuery> TDM::CreateAccSQL(std::string_view databaseName, std::int32_t snapshot)
{
    // Only 1 selects the snapshot transaction; 0, 2 and -1 all get read-committed.
    return CreateAccQuery(databaseName, snapshot == 1);
}

void SplitLocalDataPath(std::string_view path, std::int32_t& rec, std::int32_t& childRow)
{
    rec = 0;
    childRow = 0;
    const std::string text = platform::normalizeStoredPath(RemoveSpaces(path));
    std::vector<std::string> segments;
    std::size_t start = 0;
    for (;;) {
        // When find returns npos, substr takes the rest of the text. Empty segments from doubled
        // delimiters are kept. For example, "C:/Acc/DATA/12/3" gives C:, Acc, DATA, 12, 3, so rec
        // is 12 and childRow is 3.
        const std::size_t end = text.find(platform::pathDelimiter, start);
        segments.push_back(text.substr(start, end - start));
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const std::string name = asciiUpper(segments[i]);
        // Only the first DATA or CB_DATA segment counts. When it is the last segment, both outputs
        // stay 0.
        if (name == "DATA" || name == "CB_DATA") {
            if (i + 1 < segments.size()) {
                rec = segmentNumber(segments[i + 1]);
            }
            if (i + 2 < segments.size()) {
                childRow = segmentNumber(segments[i + 2]);
            }
            return;
        }
    }
}

TDM& DM()
{
    auto& module = moduleSlot();
    if (!module) {
        // Created on the first call; later calls return the same instance until freeDM.
        module = std::make_unique<TDM>();
    }
    return *module;
}

TDM* existingDM()
{
    // Gives null before DM has run or after freeDM, and never creates a module.
    return moduleSlot().get();
}

void freeDM()
{
    // Destroys the module; the next DM call builds a new one, running prepareFirebirdEnvironment
    // again.
    moduleSlot().reset();
}

}  // namespace rendo
