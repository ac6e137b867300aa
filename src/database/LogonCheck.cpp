/*
 * Logs an operator on to the system database and turns each result into a user message. checkLogon
 * reads the connection settings of the chosen kind into ApplicationState and rejects unusable
 * settings or operator codes. It then attaches the system database afresh and hands over to
 * runLogon. runLogon calls LOGONUSERTEST under fb::retryWriteConflicts, reads the operator's
 * details and publishes them into ApplicationState. It also records the connection kind in the ini
 * file. Every failure becomes a LogonOutcome in the LogonResult, and logonMessage maps that
 * outcome to text.
 */
#include "database/LogonCheck.h"

#include <charconv>
#include <optional>
#include <utility>

#include "common/ApplicationSettings.h"
#include "common/ApplicationState.h"
#include "common/Cp932.h"
#include "common/IniFile.h"
#include "common/StringUtils.h"
#include "database/ErrorReporter.h"
#include "database/TDM.h"
#include "firebird/ConflictRetry.h"
#include "firebird/Cursor.h"
#include "firebird/DatabaseError.h"
#include "firebird/Statement.h"
#include "firebird/TransactionScope.h"

namespace rendo {
namespace {

// These two codes make logonMessage list likely causes instead of showing the raw error.
constexpr std::int32_t kFileAccessError = 335544344;
constexpr std::int32_t kNetworkRequestFailed = 335544721;
constexpr const char* kServerSettingsHint =
    "[サーバー設定]ボタンを押して正しい情報を入力して下さい。";

// Any text that is not a whole int32 reads as 0, which checkLogon rejects with everything up to 9.
// "12a", "" and "-5" therefore all end as WrongCodeOrPassword.
std::int32_t operatorNumber(std::string_view text)
{
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size()) {
        return 0;
    }
    return value;
}

std::optional<LogonAnswer> logonAnswerOf(std::int32_t number)
{
    // An unknown NUM gives nullopt, which runLogon reports as Unanswered.
    switch (number) {
        case static_cast<std::int32_t>(LogonAnswer::LoggedOn):
        case static_cast<std::int32_t>(LogonAnswer::LoggedOnAgain):
        case static_cast<std::int32_t>(LogonAnswer::WrongCodeOrPassword):
        case static_cast<std::int32_t>(LogonAnswer::AlreadyLoggedOn):
            return static_cast<LogonAnswer>(number);
        default:
            return std::nullopt;
    }
}

// Whether LOGONUSERTEST can take the password: a CP932 text of at most its
// parameter's length in characters.
bool fitsLogonParameter(std::string_view password)
{
    std::string bytes;
    try {
        bytes = cp932::fromUtf8(password);
    } catch (const Cp932Error&) {
        return false;
    }
    std::size_t characters = 0;
    // A CP932 lead byte and the byte after it count as one character. For example, three ASCII
    // letters and one double-byte character make five bytes but four characters.
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        if (cp932::isLeadByte(static_cast<unsigned char>(bytes[at]))) {
            ++at;
        }
        ++characters;
    }
    // A password that cannot be converted, or is too long, is answered as a wrong code or password
    // and never sent.
    return characters <= kLogonPasswordMaxLength;
}

// The connection settings that name a place; a byte that is not CP932 reads
// as U+FFFD and would name another place.
std::optional<std::string> settingNotText(const TSystemDef& state)
{
    constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
    const std::pair<const char*, const std::string*> settings[] = {
        {"HOSTNAME", &state.HostName},
        {"SYSDIR", &state.SystemDir},
    };
    for (const auto& [key, value] : settings) {
        if (value->find(kReplacement) != std::string::npos) {
            // Returns the ini key, which logonMessage puts into its text.
            return key;
        }
    }
    return std::nullopt;
}

// Logon steps on the system database; database errors propagate.
LogonResult runLogon(TDM& module, std::int32_t number, std::string_view password,
                     ConnectionKind kind)
{
    const TSystemDef& state = ApplicationState();
    auto query = module.CreateAccQuery("ACCDEF", false);
    std::optional<LogonAnswer> answer;
    std::int32_t loginCode = 0;
    std::int32_t jobLevel = 0;
    // The logon record is the procedure's to write; another run of the
    // operator writing it at this moment holds it only briefly.
    fb::retryWriteConflicts(module.IBTransactionDEF(), [&] {
        // Each attempt first clears the published operator, so a refused or failed logon leaves no
        // operator in ApplicationState.
        publishLogonOperator({});
        auto& logon = query->prepare(
            "SELECT NUM,LOGINCODE,JOBLEVEL FROM "
            "LOGONUSERTEST(:PCNAME,:GROUPID,:OPCODE,:APPVERSION,:PASWORD)");
        logon.setString("PCNAME", state.PcName);
        logon.setInt32("GROUPID", state.GroupId);
        logon.setInt32("OPCODE", number);
        logon.setInt32("APPVERSION", 2);
        logon.setString("PASWORD", password);
        auto cursor = logon.openCursor();
        // Cleared on every attempt, so a retry does not keep an answer read by an earlier attempt.
        answer.reset();
        if (cursor.fetch()) {
            answer = logonAnswerOf(cursor.getInt32("NUM").value_or(0));
            loginCode = cursor.getInt32("LOGINCODE").value_or(0);
            jobLevel = cursor.getInt32("JOBLEVEL").value_or(0);
        }
    });

    LogonResult result;
    // No row, or a NUM outside the four known answers.
    if (!answer) {
        result.outcome = LogonOutcome::Unanswered;
        return result;
    }
    switch (*answer) {
        case LogonAnswer::AlreadyLoggedOn:
            result.outcome = LogonOutcome::Refused;
            return result;
        case LogonAnswer::WrongCodeOrPassword:
            result.outcome = LogonOutcome::WrongCodeOrPassword;
            return result;
        case LogonAnswer::LoggedOn:
        case LogonAnswer::LoggedOnAgain:
            break;
    }

    fb::TransactionScope operatorScope(module.IBTransactionDEF());
    LogonOperator logonOperator;
    // The operator code combines the group and the login code: group 3 with login code 25 gives
    // 30025.
    logonOperator.code = state.GroupId * 10000 + loginCode;
    logonOperator.number = loginCode;
    logonOperator.jobLevel = jobLevel;
    auto& select = query->prepare(
        "SELECT OPNAME,JIMUSHO,OKINIIRI FROM OPERATOR\n"
        "WHERE GROUPID=:GROUPID\nAND OPCODE=:OPCODE");
    select.setInt32("GROUPID", state.GroupId);
    select.setInt32("OPCODE", loginCode);
    {
        auto cursor = select.openCursor();
        // A missing operator row leaves the name empty and Jimusho false while the logon still
        // succeeds.
        if (cursor.fetch()) {
            logonOperator.name = cursor.getString("OPNAME").value_or(std::string());
            logonOperator.jimusho = cursor.getInt32("JIMUSHO").value_or(0) == 1;
        }
    }
    try {
        auto& admin = query->prepare(
            "SELECT MYNUMBER_ADM FROM OPERATOR\n"
            "WHERE (GROUPID=:GROUPID) AND (OPCODE=:OPCODE)");
        admin.setInt32("GROUPID", state.GroupId);
        admin.setInt32("OPCODE", loginCode);
        auto cursor = admin.openCursor();
        if (cursor.fetch()) {
            logonOperator.myNumberAdmin = cursor.getInt32("MYNUMBER_ADM").value_or(0) == 1;
        }
    } catch (const fb::DatabaseError&) {
        // An older system database without the column: not an administrator.
    }
    // The server's id for this attachment, returned to the caller in attachmentId.
    auto& attachment = query->prepare("SELECT CURRENT_CONNECTION FROM RDB$DATABASE");
    std::int64_t attachmentId = 0;
    {
        auto cursor = attachment.openCursor();
        if (cursor.fetch()) {
            attachmentId = cursor.getInt64(0U).value_or(0);
        }
    }
    // Published before the commit, inside the same transaction scope as the reads above.
    publishLogonOperator(logonOperator);
    operatorScope.commit();
    // Stores the connection kind's numeric value under APPLICATION/CONNECT.
    WriteIniValue(state.AppIniFile, "APPLICATION", "CONNECT", false,
                  static_cast<std::int32_t>(kind));
    result.outcome = LogonOutcome::Success;
    result.attachmentId = attachmentId;
    result.logonOperator = std::move(logonOperator);
    return result;
}

}  // namespace

void publishLogonOperator(const LogonOperator& logonOperator)
{
    TSystemDef& state = ApplicationState();
    state.OperatorCode = logonOperator.code;
    state.OperatorNo = logonOperator.number;
    state.OperatorName = logonOperator.name;
    state.JobLevel = logonOperator.jobLevel;
    state.Jimusho = logonOperator.jimusho;
    state.MyNumberAdmin = logonOperator.myNumberAdmin;
}

LogonOperator publishedLogonOperator()
{
    const TSystemDef& state = ApplicationState();
    LogonOperator logonOperator;
    logonOperator.code = state.OperatorCode;
    logonOperator.number = state.OperatorNo;
    logonOperator.name = state.OperatorName;
    logonOperator.jobLevel = state.JobLevel;
    logonOperator.jimusho = state.Jimusho;
    logonOperator.myNumberAdmin = state.MyNumberAdmin;
    return logonOperator;
}

LogonResult checkLogon(TDM& module, ConnectionKind kind, std::string_view operatorCode,
                       std::string_view password)
{
    TSystemDef& state = ApplicationState();
    LogonResult result;

    // The ini file is read fresh on every logon, so edited settings take effect without a restart.
    const IniFile settings(state.AppIniFile);
    if (settings.hasReadError()) {
        result.outcome = LogonOutcome::SettingsUnreadable;
        return result;
    }
    const std::string_view section =
        kind == ConnectionKind::Client ? settings::kServerSection : settings::kLocalSection;
    // The mode and connection settings are written into ApplicationState before any check. They
    // stay there even when the logon fails.
    state.ServerMode =
        kind == ConnectionKind::Client ? ServerModeKind::Client : ServerModeKind::StandAlone;
    state.HostName = settings.readString(section, "HOSTNAME", "");
    state.GoGlobal = settings.readString(section, "GOGLOBAL", "NO") == "YES";
    // Kept as written: the database server's file system tells letter case.
    state.SystemDir = settings.readString(section, "SYSDIR", "");
    state.DbUser = readDbUser(settings, section);
    state.DbPassword = readDbPassword(settings, section);
    state.GroupMode = false;
    if (const auto key = settingNotText(state)) {
        result.outcome = LogonOutcome::SettingNotText;
        result.errorMessage = *key;
        return result;
    }

    const std::int32_t number = operatorNumber(operatorCode);
    // Checked before the server settings, so a bad code is reported even when the settings are
    // incomplete.
    if (number <= 9) {
        result.outcome = LogonOutcome::WrongCodeOrPassword;
        return result;
    }
    // Only a client needs a host and a path; a stand-alone logon may leave both empty.
    if (kind == ConnectionKind::Client) {
        if (state.HostName.empty()) {
            result.outcome = LogonOutcome::NoServerName;
            return result;
        }
        if (state.SystemDir.empty()) {
            result.outcome = LogonOutcome::NoServerPath;
            return result;
        }
    }

    try {
        // Any open transaction is rolled back and the system database is detached before attaching
        // again. The new attachment uses the settings just read.
        if (module.IBTransactionDEF().isActive()) {
            module.IBTransactionDEF().rollback();
        }
        if (module.IBDatabaseDEF().isConnected()) {
            module.IBDatabaseDEF().detach();
        }
        // Propagate makes a failed attachment come back here as an exception instead of being
        // reported.
        module.fnAccDefConnected(state.HostName, ConnectFailure::Propagate);
    } catch (const fb::DatabaseError& error) {
        result.outcome = LogonOutcome::ConnectFailed;
        result.errorCode = error.errorCode();
        result.errorMessage = error.what();
        // Marks the error code as meaningful; logonMessage shows the code only when this is set.
        result.databaseError = true;
        return result;
    } catch (const std::exception& error) {
        result.outcome = LogonOutcome::ConnectFailed;
        result.errorMessage = error.what();
        return result;
    }

    // Checked only after the attachment succeeds, so a connection problem is reported before a
    // password problem.
    if (!fitsLogonParameter(password)) {
        publishLogonOperator({});
        result.outcome = LogonOutcome::WrongCodeOrPassword;
        return result;
    }

    const std::string failure =
        "ログイン処理に失敗しました。\r" + state.AppDisplayName + "を終了します。";
    try {
        return runLogon(module, number, password, kind);
    } catch (const fb::DatabaseError& error) {
        // A write conflict that reaches here is answered as Busy and not logged, since another
        // logon of the same operator holds the record.
        if (fb::isWriteConflict(error)) {
            result.outcome = LogonOutcome::Busy;
            result.errorCode = error.errorCode();
            result.errorMessage = error.what();
            return result;
        }
        // The user has already been shown this failure, so logonMessage returns an empty text for
        // Failed.
        ReportDbError(error, "TLogonBox.OKBtnClick", failure, false);
        result.errorCode = error.errorCode();
        result.errorMessage = error.what();
    } catch (const std::exception& error) {
        ShowErrorDetail(failure, error.what(), MessageKind::Error);
        result.errorMessage = error.what();
    }
    result.outcome = LogonOutcome::Failed;
    return result;
}

std::string logonMessage(const LogonResult& result, ConnectionKind kind, LogonMessageStyle style)
{
    const bool command = style == LogonMessageStyle::Command;
    switch (result.outcome) {
        case LogonOutcome::Success:
        // Failed was already shown while checking. For Unanswered no text is given, and the caller
        // decides what to show.
        case LogonOutcome::Unanswered:
        case LogonOutcome::Failed:
            return {};
        case LogonOutcome::SettingsUnreadable:
            return "iniファイルよりデータベース情報の取得に失敗しました。";
        case LogonOutcome::SettingNotText:
            return "iniファイルの[" +
                   std::string(kind == ConnectionKind::Client ? settings::kServerSection
                                                              : settings::kLocalSection) +
                   "]の" + result.errorMessage +
                   "に、文字として読めないバイトが含まれています。\r"
                   "iniファイルの設定を確認して下さい。";
        case LogonOutcome::WrongCodeOrPassword:
            return "コードまたはパスワードが違います。\r正しいコードまたはパスワードを入力して下さ"
                   "い。";
        case LogonOutcome::NoServerName:
            // The Command style names the ini keys to edit; the other style points at the server
            // settings button.
            return command ? "データサーバーのコンピュータ名が設定されていません。\r"
                             "iniファイルの[SERVER]のHOSTNAMEに正しい情報を設定して下さい。"
                           : std::string("データサーバーのコンピュータ名が設定されていません。\r") +
                                 kServerSettingsHint;
        case LogonOutcome::NoServerPath:
            return command ? "データサーバー上のデータパスが設定されていません。\r"
                             "iniファイルの[SERVER]のSYSDIRに正しい情報を設定して下さい。"
                           : std::string("データサーバー上のデータパスが設定されていません。\r") +
                                 kServerSettingsHint;
        case LogonOutcome::Refused:
            return "指定したユーザーは既にシステムへログインしているため、ログインできませんでした"
                   "。";
        case LogonOutcome::Busy:
            return "このオペレータのログイン情報を他の処理が使用中のため、ログインできませんでした"
                   "。\rしばらく待ってから、もう一度実行して下さい。";
        case LogonOutcome::ConnectFailed:
            if (result.errorCode == kFileAccessError || result.errorCode == kNetworkRequestFailed) {
                // Stand-alone connections have no server, so the causes name the data file
                // instead.
                if (kind == ConnectionKind::StandAlone) {
                    return "ログイン処理に失敗しました。以下の理由が考えられます。\r"
                           "１）データファイルが見つからない。\r"
                           "２）別のプロセスがデータファイルを使用中。";
                }
                if (command) {
                    return "ログイン処理に失敗しました。以下の理由が考えられます。\r"
                           "１）サーバー上でFireBirdサービスが起動しているか確認して下さい。\r"
                           "２）iniファイルの[SERVER]のHOSTNAMEとSYSDIRに正しい情報が設定されて"
                           "いるか確認して下さい。\r"
                           "３）ファイアウォールが有効の場合は、このコンピュータがサーバーと通信"
                           "できる状態か確認して下さい。";
                }
                return "ログイン処理に失敗しました。以下の理由が考えられます。\r"
                       "１）サーバー上でFireBirdサービスが起動しているか確認して下さい。\r"
                       "２）ログイン画面の[サーバー設定]"
                       "ボタンを押して正しい情報が設定されているか確認"
                       "して下さい。\r"
                       "３）Windowsファイヤーウォール(市販のセキュリティソフト含む)が有効の場合は、"
                       "このアプリケーションがサーバーと通信できる状態か確認して下さい。";
            }
            // A failure that is not a database error has no error code to show.
            if (!result.databaseError) {
                return "財務システムデータベースの接続処理に失敗しました。\r[例外内容]\r" +
                       result.errorMessage;
            }
            return "財務システムデータベースの接続処理に失敗しました。\r[例外内容]\r("
                   "IBXエラーコード:" +
                   std::to_string(result.errorCode) + ") " + result.errorMessage;
    }
    // Reached only for a value outside the listed outcomes.
    return {};
}

}  // namespace rendo
