#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "firebird/Attachment.h"
#include "support/TemporaryFolder.h"

namespace rendo::fb::test {

// Options for the embedded engine: the user name is trusted there.
AttachOptions embeddedOptions();

// A fresh SJIS_0208 database file opened with the embedded engine, dropped
// at the end of the test.
class ScratchDatabase {
public:
    explicit ScratchDatabase(const std::string& fileName = "test.fdb");
    ~ScratchDatabase();
    ScratchDatabase(const ScratchDatabase&) = delete;
    ScratchDatabase& operator=(const ScratchDatabase&) = delete;

    const std::string& path() const { return m_path; }
    Attachment& attachment() { return m_attachment; }
    // A second connection to the same file.
    Attachment attachAgain() const;
    // Runs DDL or DML in a transaction of its own.
    void run(const std::string& sql);

private:
    rendo::test::TemporaryFolder m_folder;
    std::string m_path;
    Attachment m_attachment;
};

// The private server started by scripts/firebird-test-server.
struct TestServer {
    std::string host;
    std::string port;
    // A folder where the server may create databases.
    std::string dataDir;

    std::string databaseName(const std::string& fileName) const
    {
        return host + "/" + port + ":" + dataDir + "/" + fileName;
    }
    std::string serviceManager() const { return host + "/" + port + ":service_mgr"; }
};
std::optional<TestServer> testServer();
constexpr const char* kNoServerReason =
    "no private Firebird server: run scripts/firebird-test-server start and export what "
    "scripts/firebird-test-server env prints (scripts/test does both)";

AttachOptions serverOptions(const std::string& user = "SYSDBA",
                            const std::string& password = "masterkey");

// Breaks the first data page of a user table in a database file nobody has
// open (its page header overwritten), as a disk fault would; the engine
// finds the damage when it validates the file. Fails the test when the file
// has no such page.
void damageDataPage(const std::string& path);

// A file name no other test process uses.
std::string uniqueName(const std::string& stem);

}  // namespace rendo::fb::test
