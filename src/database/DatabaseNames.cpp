/*
 * Builds the names used to attach, drop and service databases, choosing between the server form
 * "host:path" and a plain local path.
 */
#include "database/DatabaseNames.h"

#include "platform/Paths.h"

namespace rendo {
namespace {

std::string serverForm(std::string_view host, std::string_view folder, std::string_view file)
{
    return std::string(host) + ":" + platform::joinPath(folder, file);
}

}  // namespace

bool connectsToServer(ServerModeKind serverMode, std::string_view host)
{
    return serverMode != ServerModeKind::StandAlone && host != kLocalHost;
}

std::string databaseName(ServerModeKind serverMode, std::string_view host, std::string_view folder,
                         std::string_view file)
{
    if (connectsToServer(serverMode, host)) {
        return serverForm(host, folder, file);
    }
    return platform::joinPath(folder, file);
}

std::string dropDatabaseName(ServerModeKind serverMode, std::string_view host,
                             std::string_view folder, std::string_view file)
{
    if (serverMode != ServerModeKind::StandAlone) {
        return serverForm(host, folder, file);
    }
    return platform::joinPath(folder, file);
}

std::string serviceManagerName(bool overTcp, std::string_view host)
{
    if (overTcp) {
        return std::string(host) + ":service_mgr";
    }
    return "service_mgr";
}

}  // namespace rendo
