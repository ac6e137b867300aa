#pragma once

#include <functional>
#include <string_view>

#include "common/Date.h"
#include "common/UserMessages.h"
#include "firebird/DatabaseError.h"

namespace rendo {

// The one way database failures reach the log and the user. A database
// error goes to ReportDbError with the operation's location ("TDM." and the
// operation name) and its own Japanese message; it is logged to
// "ErrFbAccess.log"/".txt" in the log folder, shown with its explanation, and,
// when reconnect is allowed and the network connection was lost, both
// databases are attached again. After a fatal error the application ends.
// An empty message logs the error without showing it.
void ReportDbError(const fb::DatabaseError& error, std::string_view where, std::string_view message,
                   bool reconnect);

// Other failures of database operations: the message, then "[詳細情報]" and
// the detail, in a box of the given kind with one OK button.
void ShowErrorDetail(std::string_view message, std::string_view detail, MessageKind kind);

// Set once a database error was judged fatal; the application is ending.
bool FatalDbError();

// Whether an error code tells that the connection to the server was lost or
// could not be made: "network request failed" (335544721), and the read and
// write errors (335544726, 335544727) that a broken connection gives here.
bool isNetworkError(std::int32_t errorCode);

// How the reporter asks the application to end after a fatal error. The
// programs install their way of ending; until then nothing happens, so that a
// library user (or a test) decides for itself.
void setTerminateApplication(std::function<void()> terminate);

// The clock that stamps the log lines; an empty function restores the
// system clock.
void setErrorLogClock(std::function<DateTime()> clock);

// For tests: forget a fatal error, as a new process would.
void resetFatalDbErrorForTesting();

}  // namespace rendo
