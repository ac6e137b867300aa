#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace rendo {

class TDM;

// The answers of LOGONUSERTEST (its NUM). Any other number is no answer.
enum class LogonAnswer : std::int32_t {
    LoggedOn = 0,
    // Logged on in place of a record of the same computer.
    LoggedOnAgain = 1,
    WrongCodeOrPassword = -1,
    AlreadyLoggedOn = -3,
};

// How a logon attempt ended; the logon dialog and the headless export pick
// their message from it (logonMessage).
enum class LogonOutcome {
    Success,
    // The settings file exists but cannot be read.
    SettingsUnreadable,
    // A connection setting holds bytes that are not CP932 text (errorMessage:
    // the key).
    SettingNotText,
    // An operator code of 9 or less, an unknown operator or a wrong password.
    WrongCodeOrPassword,
    // Client: no database server, or no system folder, in the settings.
    NoServerName,
    NoServerPath,
    // The system database could not be attached (errorCode, errorMessage).
    ConnectFailed,
    // The operator is logged on elsewhere.
    Refused,
    // Another run held the operator's logon record for longer than a logon
    // waits for it.
    Busy,
    // LOGONUSERTEST answered something else: no message, try again.
    Unanswered,
    // A failure during the check itself, already reported: the program ends.
    Failed,
};

enum class ConnectionKind { StandAlone = 0, Client = 1 };

// Whom a logon message speaks to: the logon dialog, with its buttons, or a
// command's user, who has the settings file instead.
enum class LogonMessageStyle { Dialog, Command };

// The operator a logon found: OperatorCode is GroupId × 10000 + number; job
// level 9 or the office flag (JIMUSHO) give full rights.
struct LogonOperator {
    std::int32_t code = 0;
    std::int32_t number = 0;
    std::string name;
    std::int32_t jobLevel = 0;
    bool jimusho = false;
    // The personal-number (マイナンバー) administrator flag.
    bool myNumberAdmin = false;
};

struct LogonResult {
    LogonOutcome outcome = LogonOutcome::Failed;
    std::int32_t errorCode = 0;
    std::string errorMessage;
    // The connection failed with a database error (errorCode is its code),
    // not with another failure.
    bool databaseError = false;
    // On success, the system database attachment the logon record names:
    // the close removes the record only while it still names this one.
    std::int64_t attachmentId = 0;
    // On success, the operator logged on.
    LogonOperator logonOperator{};
};

// The logon check: reads the settings section of the connection kind
// ("LOCAL" or "SERVER") of AppIniFile into ApplicationState (ServerMode,
// HostName, SystemDir, DbUser, DbPassword, GoGlobal), connects the system
// database afresh, runs LOGONUSERTEST for the operator number and password,
// and on success answers the operator, publishes it (publishLogonOperator)
// and remembers the connection kind (CONNECT of section APPLICATION). A
// refused password leaves no operator published. Nothing is
// shown except the report of a failure during the check (outcome Failed).
// A password that LOGONUSERTEST could not take (longer than its parameter,
// or without a CP932 form) is not sent: it cannot be anyone's password. The
// logon record is waited for a moment when another run is writing it.
LogonResult checkLogon(TDM& module, ConnectionKind kind, std::string_view operatorCode,
                       std::string_view password);

// Writes the operator into ApplicationState, where the framework's dialogs
// and the database settings read it; the one writer of its operator fields.
void publishLogonOperator(const LogonOperator& logonOperator);
// The operator as ApplicationState holds it.
LogonOperator publishedLogonOperator();

// The user's message of an outcome; "" for Success, Unanswered and Failed.
// The command style names the settings file where the dialog names its
// buttons.
std::string logonMessage(const LogonResult& result, ConnectionKind kind,
                         LogonMessageStyle style = LogonMessageStyle::Dialog);

// The longest password LOGONUSERTEST takes, in characters.
inline constexpr std::size_t kLogonPasswordMaxLength = 64;

}  // namespace rendo
