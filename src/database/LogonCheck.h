#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace rendo {

class TDM;

// How a logon attempt ended; the logon dialog and the headless export pick
// their message from it (LogonMessage).
enum class LogonOutcome {
    Success,
    // The settings file exists but cannot be read.
    SettingsUnreadable,
    // An operator code of 9 or less, an unknown operator or a wrong password.
    WrongCodeOrPassword,
    // Client: no database server, or no system folder, in the settings.
    NoServerName,
    NoServerPath,
    // The system database could not be attached (errorCode, errorMessage).
    ConnectFailed,
    // The operator is logged on elsewhere.
    Refused,
    // LOGONUSERTEST answered something else: no message, try again.
    Unanswered,
    // A failure during the check itself, already reported: the program ends.
    Failed,
};

enum class ConnectionKind { StandAlone = 0, Client = 1 };

struct LogonResult {
    LogonOutcome outcome = LogonOutcome::Failed;
    std::int32_t errorCode = 0;
    std::string errorMessage;
};

// The logon check: reads the settings section of the connection kind
// ("LOCAL" or "SERVER") of AppIniFile into ApplicationState (ServerMode,
// HostName, SystemDir, DbUser, DbPassword, GoGlobal), connects the system
// database afresh, runs LOGONUSERTEST for the operator number and password,
// and on success fills the operator (OperatorCode = GroupId × 10000 +
// number, OperatorNo, OperatorName, JobLevel, Jimusho, MyNumberAdmin) and
// remembers the connection kind (CONNECT of section APPLICATION). Nothing is
// shown except the report of a failure during the check (outcome Failed).
LogonResult CheckLogon(TDM& module, ConnectionKind kind, std::string_view operatorCode,
                       std::string_view password);

// The user's message of an outcome; "" for Success and Unanswered.
std::string LogonMessage(const LogonResult& result, ConnectionKind kind);

}  // namespace rendo
