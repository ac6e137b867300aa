#pragma once

#include <string_view>

#include "common/UserMessages.h"
#include "database/firebird/DatabaseError.h"

namespace rendo {

// The one way database failures reach the log and the user. A database
// error goes to ReportDbError with the operation's location ("TDM." and the
// operation name) and its own Japanese message; it is logged to
// "ErrFbAccess.log"/".txt" in the log folder, shown with its explanation, and,
// when reconnect is allowed and the network connection was lost, both
// databases are attached again. After a fatal error the application ends.
void ReportDbError(const fb::DatabaseError& error, std::string_view where, std::string_view message,
                   bool reconnect);

// Other failures of database operations: the message, then "[詳細情報]" and
// the detail, in a box of the given kind with one OK button.
void ShowErrorDetail(std::string_view message, std::string_view detail, MessageKind kind);

// Set once a database error was judged fatal; the application is ending.
bool FatalDbError();

}  // namespace rendo
