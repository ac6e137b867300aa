// The data information of a data set on a Firebird server over TCP.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "common/ApplicationProfile.h"
#include "common/ApplicationState.h"
#include "database/TDM.h"
#include "database/TDataInfomation.h"
#include "firebird/Attachment.h"
#include "firebird/DatabaseError.h"
#include "firebird/Statement.h"
#include "firebird/Transaction.h"
#include "firebird/TransactionScope.h"
#include "support/ModuleTestSupport.h"

namespace rendo {
namespace {

namespace fs = std::filesystem;

// Fixture for a Firebird server reached over TCP in client mode. It skips when there is no test
// server or no file plugin. Otherwise it makes a system and a company database in fresh folders on
// the server with the schema script and connects the system database before each test.
class DataInfomationServerTest : public test::ModuleTest {
protected:
    void SetUp() override
    {
        test::ModuleTest::SetUp();
        auto found = fb::test::testServer();
        if (!found) {
            GTEST_SKIP() << fb::test::kNoServerReason;
        }
        m_server = *found;
        FillDefaultProfile(ApplicationProfile());
        TSystemDef& state = ApplicationState();
        state.ServerMode = ServerModeKind::Client;
        // Firebird's host/port form, so the client reaches the test server on its own port.
        state.HostName = m_server.host + "/" + m_server.port;
        state.DbUser = "SYSDBA";
        state.DbPassword = "masterkey";
        state.GroupId = 10000;
        // The plugin folder sits beside the server's data folder and the system database is made
        // with it, so without the library the test cannot run.
        m_udr = fs::path(m_server.dataDir).parent_path() / "udr";
        if (!fs::exists(m_udr / "librendo_fileop.so")) {
            GTEST_SKIP() << "the test server has no file plugin";
        }
        state.SystemDir =
            createDatabase("system", "ndaccdef.fdb", "--udr '" + m_udr.string() + "'");
        m_companyFolder = createDatabase("company", "ndacc.fdb", "--base");
        ASSERT_TRUE(DM().fnAccDefConnected("", ConnectFailure::Report));
    }

    void TearDown() override
    {
        freeDM();
        // Removal errors are ignored so that a leftover folder does not fail the teardown.
        std::error_code ignored;
        for (const std::string& folder : m_folders) {
            fs::remove_all(folder, ignored);
        }
        test::ModuleTest::TearDown();
    }

    // A folder on the server with a database of kind made by the schema
    // scripts.
    std::string createDatabase(const std::string& kind, const std::string& file,
                               const std::string& options)
    {
        // Each database gets its own uniquely named folder under the server's data folder, a path
        // the server itself can open; every folder is recorded in m_folders for TearDown.
        const std::string folder = m_server.dataDir + "/" + fb::test::uniqueName(kind);
        fs::create_directories(folder);
        m_folders.push_back(folder);
        const std::string command = "'" RENDO_SOURCE_DIR "/db/create-database' " + kind + " '" +
                                    folder + "/" + file + "' " + options + " >/dev/null";
        // A failing script is only an expectation failure, so the folder is returned anyway and
        // the following connect or read then fails visibly.
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        return folder;
    }

    void runOnSystem(const std::string& sql)
    {
        // Runs one statement on the system database in its own transaction and commits it, so the
        // rows are seen by the next read.
        fb::TransactionScope scope(DM().IBTransactionDEF());
        fb::Statement(DM().IBTransactionDEF(), sql).execute();
        scope.commit();
    }

    std::string host() const { return ApplicationState().HostName; }

    fb::test::TestServer m_server;
    fs::path m_udr;
    std::string m_companyFolder;
    std::vector<std::string> m_folders;
};

TEST_F(DataInfomationServerTest, StatusFromTheServer)
{
    TDataInfomation information(DM());
    TDataInfomationRec record;
    ASSERT_TRUE(information.ReadIniFile(host(), m_companyFolder, record));
    EXPECT_TRUE(messages.shown().empty());
    EXPECT_EQ(record.Status, DataStatusFree);
    EXPECT_EQ(record.Shougou, "株式会社見本商事");
    EXPECT_EQ(record.VerText, "16版");
    // In the server modes the read leaves the company database closed, keeps the system connection
    // open and writes no information file.
    EXPECT_FALSE(DM().IBDatabaseDAT().isConnected());
    EXPECT_TRUE(DM().IBDatabaseDEF().isConnected());
    EXPECT_FALSE(fs::exists(m_companyFolder + "/ndacc.ini"));

    {
        // Another computer works on the data set.
        fb::Attachment other;
        // A second attachment to the company database is enough to make the status read as in use.
        other.attach(host() + ":" + m_companyFolder + "/ndacc.fdb", fb::test::serverOptions());
        ASSERT_TRUE(information.ReadIniFile(host(), m_companyFolder, record));
        EXPECT_EQ(record.Status, DataStatusInUse);
    }

    // Locked in the data list (the server's folder lies below a "data"
    // folder) by operator 5 of the group.
    ASSERT_NE(m_companyFolder.find("/data/"), std::string::npos);
    // Operator 5 of group 10000; the expected code 100000005 is 10000 * 10000 + 5.
    runOnSystem("INSERT INTO OPERATOR (GROUPID, OPCODE, OPNAME) VALUES (10000, 5, '鈴木 一郎')");
    // The row's PASNAME is the company folder itself, so the read finds this row; DATALOCK 5 names
    // the locking operator.
    runOnSystem(
        "INSERT INTO DATALIST (REC, GROUPID, PASNAME, SHOUGOU, DATALOCK) "
        "VALUES (1, 10000, '" +
        m_companyFolder + "', '一覧の商号', 5)");
    ASSERT_TRUE(information.ReadIniFile(host(), m_companyFolder, record));
    EXPECT_EQ(record.Status, DataStatusLocked);
    EXPECT_EQ(record.OpCode, 100000005);
    EXPECT_EQ(record.OpName, "鈴木 一郎");
    // With a lock, the trade name comes from the list row, not from the database.
    EXPECT_EQ(record.Shougou, "一覧の商号");
    EXPECT_TRUE(messages.shown().empty());
}

}  // namespace
}  // namespace rendo
