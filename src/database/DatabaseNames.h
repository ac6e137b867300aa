#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/ApplicationState.h"

namespace rendo {

// The accounting product's database files.
inline constexpr std::string_view kSystemDatabaseFile = "ndaccdef.fdb";
inline constexpr std::string_view kCompanyDatabaseFile = "ndacc.fdb";
inline constexpr std::string_view kFileManagerDatabaseFile = "ndfileman.fdb";

// The host name that means this machine.
inline constexpr std::string_view kLocalHost = "127.0.0.1";

// Whether a connection goes to a database server over TCP: in every server
// mode, unless the host is exactly "127.0.0.1".
bool connectsToServer(ServerModeKind serverMode, std::string_view host);

// The name the database module attaches a database file by: "host:folder/file"
// for a server, "folder/file" for this machine. host may carry a port
// ("host/3051").
std::string databaseName(ServerModeKind serverMode, std::string_view host, std::string_view folder,
                         std::string_view file);

// Dropping a database goes through the server in every server mode, also for
// "127.0.0.1".
std::string dropDatabaseName(ServerModeKind serverMode, std::string_view host,
                             std::string_view folder, std::string_view file);

// The service manager on host over TCP, or the one of this process.
std::string serviceManagerName(bool overTcp, std::string_view host);
// Whom the service manager of this process runs a service for: the embedded
// engine trusts the name it is given and lets only SYSDBA or a database's
// owner validate, back up or restore it. A server checks the program's
// account instead.
inline constexpr std::string_view kEmbeddedServiceUser = "SYSDBA";

}  // namespace rendo
