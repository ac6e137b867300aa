/*
 * Gives module tests a clean process state and runs a private Firebird server through the test
 * server script. SetUp resets the application state, fatal-error flag, data check, terminate hook,
 * log clock and conflict wait. TearDown frees the module before restoring these, and drops the
 * scratch databases last. OwnServer starts its server when built and stops it when destroyed,
 * reading the port the script leaves in its folder.
 */
#include "support/ModuleTestSupport.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "common/ApplicationState.h"
#include "database/DataCheckHook.h"
#include "database/ErrorReporter.h"
#include "database/TDM.h"
#include "firebird/ConflictRetry.h"

namespace rendo::test {

DateTime ModuleTest::fixedTime()
{
    // The time of day in seconds: 9*3600 + 5*60 + 3 = 32703, that is 09:05:03.
    return DateTime{*Date::fromYmd(2024, 4, 1), 9 * 3600 + 5 * 60 + 3};
}

void ModuleTest::SetUp()
{
    // The engine's lock folder, as every database test has it.
    fb::test::embeddedOptions();
    TSystemDef& state = ApplicationState();
    // The whole state is replaced first, so nothing an earlier test set carries over.
    state = TSystemDef{};
    state.DbUser = "SYSDBA";
    state.DbPassword.clear();
    state.LogDir = m_logs.path().string();
    state.PcName = "PC-01";
    resetFatalDbErrorForTesting();
    DataCheckHook() = nullptr;
    // Counts termination requests instead of ending the test process.
    setTerminateApplication([this] { ++terminateRequests; });
    setErrorLogClock(fixedTime);
    fb::setDefaultConflictRetry(fb::ConflictRetry{kTestConflictBound});
}

void ModuleTest::TearDown()
{
    freeDM();
    DataCheckHook() = nullptr;
    setTerminateApplication({});
    setErrorLogClock({});
    fb::setDefaultConflictRetry(fb::ConflictRetry{});
    resetFatalDbErrorForTesting();
    ApplicationState() = TSystemDef{};
    // Last, after freeDM, because a database the module still holds cannot be dropped.
    m_databases.clear();
}

fb::test::ScratchDatabase& ModuleTest::database(const std::string& fileName)
{
    m_databases.push_back(std::make_unique<fb::test::ScratchDatabase>(fileName));
    return *m_databases.back();
}

std::string ModuleTest::folderOf(const fb::test::ScratchDatabase& database)
{
    return std::filesystem::path(database.path()).parent_path().string();
}

std::string ModuleTest::logFile(const char* extension) const
{
    return (m_logs.path() / (std::string("ErrFbAccess") + extension)).string();
}

std::string ModuleTest::readBytes(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

OwnServer::OwnServer()
{
    start();
}

OwnServer::~OwnServer()
{
    script("stop");
}

std::string OwnServer::dataFolder() const
{
    return (m_folder.path() / "data").string();
}

bool OwnServer::stop()
{
    return script("stop") == 0;
}

bool OwnServer::start()
{
    m_ok = script("start") == 0;
    // Cleared before reading, so a failed start or missing port file leaves it empty and ok()
    // false.
    m_port.clear();
    std::ifstream(m_folder.path() / "server.port") >> m_port;
    return ok();
}

int OwnServer::script(const char* command)
{
    // The folder and script path are single-quoted for the shell; the result is system()'s status,
    // 0 on success.
    const std::string line = "RENDO_FB_SERVER_DIR='" + m_folder.path().string() + "' '" +
                             RENDO_SOURCE_DIR "/scripts/firebird-test-server' " + command +
                             " >/dev/null";
    return std::system(line.c_str());
}

}  // namespace rendo::test
