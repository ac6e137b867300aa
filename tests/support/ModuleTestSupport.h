#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/Date.h"
#include "support/DatabaseTestSupport.h"
#include "support/MessageRecorder.h"

namespace rendo::test {

// How long a bookkeeping write waits for a row another run holds, in module
// tests: shorter than the program's, so that a write that gives up on a held
// row costs a test little time.
inline constexpr std::chrono::milliseconds kTestConflictBound{1000};

// A clean process state for the database module and the error reporter:
// ApplicationState with the embedded engine's trusted user and a log folder
// of the test's own, no module, no data check, no fatal error, a fixed log
// clock, messages recorded, the bookkeeping writes' wait kTestConflictBound. Databases made with
// database() outlive the module, so that they can be dropped once it has let them go.
class ModuleTest : public ::testing::Test {
protected:
    // The clock of the log lines: 2024-04-01 09:05:03.
    static DateTime fixedTime();

    void SetUp() override;
    void TearDown() override;

    // A fresh database named fileName in a folder of its own.
    fb::test::ScratchDatabase& database(const std::string& fileName);
    static std::string folderOf(const fb::test::ScratchDatabase& database);

    std::string logFile(const char* extension) const;
    // The bytes of a file; empty when it cannot be read.
    static std::string readBytes(const std::filesystem::path& file);

    MessageRecorder messages;
    int terminateRequests = 0;

private:
    rendo::test::TemporaryFolder m_logs;
    std::vector<std::unique_ptr<fb::test::ScratchDatabase>> m_databases;
};

// A Firebird server of a test's own (scripts/firebird-test-server in a
// private folder), so that stopping it disturbs nobody else.
class OwnServer {
public:
    OwnServer();
    ~OwnServer();
    OwnServer(const OwnServer&) = delete;
    OwnServer& operator=(const OwnServer&) = delete;

    bool ok() const { return m_ok && !m_port.empty(); }
    // "127.0.0.1/<port>", the host a connection names.
    std::string host() const { return "127.0.0.1/" + m_port; }
    // A folder the server may create databases in.
    std::string dataFolder() const;

    bool stop();
    bool start();

private:
    int script(const char* command);

    rendo::test::TemporaryFolder m_folder;
    bool m_ok = false;
    std::string m_port;
};

}  // namespace rendo::test
