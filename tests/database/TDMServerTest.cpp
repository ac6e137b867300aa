// The database module against a Firebird server over TCP.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "common/ApplicationState.h"
#include "common/Cp932.h"
#include "database/ErrorReporter.h"
#include "database/TDM.h"
#include "firebird/Cursor.h"
#include "firebird/DatabaseError.h"
#include "firebird/Statement.h"
#include "firebird/TransactionScope.h"
#include "support/ModuleTestSupport.h"

namespace rendo {
namespace {

namespace fs = std::filesystem;

// A client installation whose server is the private test server.
class TDMServerTest : public test::ModuleTest {
protected:
    // Runs the base SetUp first and skips the test when fb::test::testServer finds no server.
    // HostName is stored in the "host/port" form, which the name tests show is passed through
    // unchanged into "host/port:path".
    void SetUp() override
    {
        test::ModuleTest::SetUp();
        auto found = fb::test::testServer();
        if (!found) {
            GTEST_SKIP() << fb::test::kNoServerReason;
        }
        // Kept for its dataDir, which the helpers below use as a folder that is both on the server
        // and reachable from this process's file system.
        m_server = *found;
        useServer(m_server.host + "/" + m_server.port);
    }

    // The module is freed first, so none of its connections stays open on the files removed or
    // dropped below. remove_all takes an error_code, so a missing folder does not throw. A
    // database whose file is already gone cannot be attached, and that DatabaseError is ignored.
    void TearDown() override
    {
        freeDM();
        std::error_code ignored;
        for (const std::string& folder : m_folders) {
            fs::remove_all(folder, ignored);
        }
        for (const std::string& name : m_created) {
            try {
                fb::Attachment attachment;
                attachment.attach(name, fb::test::serverOptions());
                attachment.drop();
            } catch (const fb::DatabaseError&) {
                // Dropped by the test.
            }
        }
        test::ModuleTest::TearDown();
    }

    // Puts the application into client mode with the SYSDBA account, so every module connection
    // goes over TCP to host.
    static void useServer(const std::string& host)
    {
        TSystemDef& state = ApplicationState();
        state.ServerMode = ServerModeKind::Client;
        state.HostName = host;
        state.DbUser = "SYSDBA";
        state.DbPassword = "masterkey";
    }

    // A system database with the server's file procedures in a folder of its
    // own on the server, connected; false when the server has no file plugin.
    bool connectSystemDatabase()
    {
        // The file plugin is looked for in a "udr" folder next to the server's data folder, on
        // this machine's file system.
        const fs::path udr = fs::path(m_server.dataDir).parent_path() / "udr";
        if (!fs::exists(udr / "librendo_fileop.so")) {
            return false;
        }
        // A uniquely named folder is recorded in m_folders so that TearDown removes it.
        const std::string folder = m_server.dataDir + "/" + fb::test::uniqueName("system");
        fs::create_directories(folder);
        m_folders.push_back(folder);
        // The create-database script builds the system database with the plugin folder passed
        // through --udr, and its output is discarded. A non-zero exit marks the test as failed and
        // returns false.
        const std::string command = "'" RENDO_SOURCE_DIR "/db/create-database' system '" + folder +
                                    "/ndaccdef.fdb' --udr '" + udr.string() + "' >/dev/null";
        if (std::system(command.c_str()) != 0) {
            ADD_FAILURE() << command;
            return false;
        }
        // SystemDir must be set before fnAccDefConnected, because the module builds the system
        // database name from it, for example SystemDir + "/ndaccdef.fdb".
        ApplicationState().SystemDir = folder;
        return DM().fnAccDefConnected("", ConnectFailure::Report);
    }

    // A folder on the server with a company database in it.
    std::string companyFolder(const std::string& serverData, const std::string& host)
    {
        // The database is created through the server under "host:folder/ndacc.fdb" and listed in
        // m_created so that TearDown drops it. Only the folder is returned, because the module's
        // calls take a folder and add the file name themselves.
        const std::string folder = serverData + "/" + fb::test::uniqueName("company");
        fs::create_directories(folder);
        m_folders.push_back(folder);
        const std::string name = host + ":" + folder + "/ndacc.fdb";
        fb::Attachment attachment;
        attachment.create(name, fb::test::serverOptions());
        m_created.push_back(name);
        return folder;
    }

    // Found in SetUp; its host and port form the HostName setting.
    fb::test::TestServer m_server;
    // Full "host:path" names of the databases that TearDown attaches and drops.
    std::vector<std::string> m_created;
    // Folders created on the server that TearDown removes.
    std::vector<std::string> m_folders;
};

// Skip message for tests that need the server's file plugin, which connectSystemDatabase reports
// by returning false.
constexpr const char* kNoPlugin =
    "the test server has no file plugin: start it with RENDO_UDR_DIR naming the folder of "
    "librendo_fileop.so (scripts/test does)";

// The boolean argument of AccDatInConnection says whether the module's own attachment counts. With
// only the module attached, counting it gives true and leaving it out gives false. A second
// attachment makes the false form true.
TEST_F(TDMServerTest, AttachedDatabaseCheckAsksTheServer)
{
    // The short names of the files come from the server's procedures.
    if (!connectSystemDatabase()) {
        GTEST_SKIP() << kNoPlugin;
    }
    const std::string host = ApplicationState().HostName;
    const std::string folder = companyFolder(m_server.dataDir, host);
    TDM& module = DM();
    // Passing false as the last argument connects without the bookkeeping's open record.
    ASSERT_TRUE(module.fnAccDatConnected(host, folder, false));
    EXPECT_EQ(module.IBDatabaseDAT().databaseName(), host + ":" + folder + "/ndacc.fdb");

    EXPECT_TRUE(module.AccDatInConnection(DatabaseKind::Company, host, true, folder));
    EXPECT_FALSE(module.AccDatInConnection(DatabaseKind::Company, host, false, folder));
    EXPECT_TRUE(module.IBDatabaseDAT().isConnected());
    {
        // The second attachment lives only in this block, so later checks see the module alone
        // again.
        fb::Attachment other;
        other.attach(host + ":" + folder + "/ndacc.fdb", fb::test::serverOptions());
        EXPECT_TRUE(module.AccDatInConnection(DatabaseKind::Company, host, false, folder));
    }
    // Repeats the check for the system database, whose file lies in SystemDir.
    const std::string systemDir = ApplicationState().SystemDir;
    EXPECT_TRUE(module.AccDatInConnection(DatabaseKind::System, host, true, systemDir));
    EXPECT_FALSE(module.AccDatInConnection(DatabaseKind::System, host, false, systemDir));
    EXPECT_TRUE(module.IBDatabaseDEF().isConnected());
    EXPECT_TRUE(messages.shown().empty());

    // A user without the server's administration rights cannot ask.
    ApplicationState().DbUser = "GUEST";
    ApplicationState().DbPassword = "guest";
    // An account without administration rights makes the question fail. The test expects one shown
    // message whose text starts with the failure text. rfind with position 0 matches only at the
    // start, so it checks a prefix.
    EXPECT_FALSE(module.AccDatInConnection(DatabaseKind::Company, host, true, folder));
    ASSERT_EQ(messages.shown().size(), 1U);
    EXPECT_EQ(messages.shown()[0].text.rfind("データベースの使用情報の取得に失敗しました。", 0),
              0U);
}

// Over TCP the server checks the account: the program's own (mapped to the
// administrators) and SYSDBA may validate, another account is refused, and a
// refusal or a file in use is no finding of damage.
TEST_F(TDMServerTest, ValidationOverTcp)
{
    // The table and its row give the file a data page for damageDataPage to break. The table is
    // committed in its own scope before the insert uses it.
    const std::string host = ApplicationState().HostName;
    const std::string folder = companyFolder(m_server.dataDir, host);
    const std::string path = folder + "/ndacc.fdb";
    {
        fb::Attachment attachment;
        attachment.attach(host + ":" + path, fb::test::serverOptions());
        fb::Transaction transaction(attachment);
        fb::TransactionScope create(transaction);
        fb::Statement(transaction, "CREATE TABLE T (S VARCHAR(40))").execute();
        create.commit();
        fb::TransactionScope insert(transaction);
        fb::Statement(transaction, "INSERT INTO T VALUES ('QWERTYUIOPASDFGHJKLZXCVBNM0123456789')")
            .execute();
        insert.commit();
    }
    struct Case {
        const char* name;
        const char* account;
        const char* password;
        bool damaged;
        bool busy;
        ValidationOutcome outcome;
    };
    // Order matters. Once the file is damaged it stays damaged, so the damaged cases come last.
    // Only the first of them disconnects, because after that IBDatabaseDAT is no longer connected.
    // The expectation below says that validation gives back the company connection it found, and
    // leaves it closed once it was closed for the damage.
    const Case cases[] = {
        {"SYSDBA", "SYSDBA", "masterkey", false, false, ValidationOutcome::Sound},
        {"program account", "NORDEN", "tormip", false, false, ValidationOutcome::Sound},
        {"refused account", "GUEST", "guest", false, false, ValidationOutcome::NotRun},
        {"file in use", "NORDEN", "tormip", false, true, ValidationOutcome::NotRun},
        {"broken data page", "NORDEN", "tormip", true, false, ValidationOutcome::Damaged},
        {"broken, refused account", "GUEST", "guest", true, false, ValidationOutcome::NotRun},
    };
    TDM& module = DM();
    ASSERT_TRUE(module.fnAccDatConnected(host, folder, false));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The module is disconnected before damageDataPage edits the file directly on disk.
        if (c.damaged && module.IBDatabaseDAT().isConnected()) {
            // The server writes its pages before it lets the file go.
            module.AccDatDisconnect("", false, false);
            fb::test::damageDataPage(path);
        }
        ApplicationState().DbUser = c.account;
        ApplicationState().DbPassword = c.password;
        // The extra attachment makes the file busy. It is declared in the loop body, so it is
        // released before the next case.
        std::optional<fb::Attachment> busy;
        if (c.busy) {
            busy.emplace();
            busy->attach(host + ":" + path, fb::test::serverOptions());
        }
        // With ServiceProtocol::Tcp the validation goes through the server named by host, under
        // the account set just above.
        const DatabaseValidation validation =
            module.ValidateDatabase(ServiceProtocol::Tcp, host, path);
        EXPECT_EQ(validation.outcome, c.outcome) << validation.reason;
        EXPECT_EQ(module.IBDatabaseDAT().isConnected(), !c.damaged);
    }
    EXPECT_TRUE(messages.shown().empty());
}

TEST_F(TDMServerTest, DropGoesThroughTheServer)
{
    // AccDatDropDatabase takes the host and the folder. Success is checked on disk, through the
    // server's data folder.
    const std::string host = ApplicationState().HostName;
    const std::string folder = companyFolder(m_server.dataDir, host);
    EXPECT_TRUE(DM().AccDatDropDatabase(host, folder));
    EXPECT_FALSE(fs::exists(folder + "/ndacc.fdb"));
    EXPECT_TRUE(messages.shown().empty());
}

// fnFileManConnected is false while SystemDir holds no ndfileman.fdb. Once the file is created
// through the server it connects, and its name is host + ":" + SystemDir + "/ndfileman.fdb".
TEST_F(TDMServerTest, FileManagerDatabaseIsLookedForOnTheServer)
{
    if (!connectSystemDatabase()) {
        GTEST_SKIP() << kNoPlugin;
    }
    const std::string host = ApplicationState().HostName;
    TDM& module = DM();
    EXPECT_FALSE(module.fnFileManConnected(host));

    const std::string name = host + ":" + ApplicationState().SystemDir + "/ndfileman.fdb";
    {
        // The creating attachment is closed at the end of the block, before the module attaches.
        // The name is listed afterwards so that TearDown drops it.
        fb::Attachment created;
        created.create(name, fb::test::serverOptions());
    }
    m_created.push_back(name);
    EXPECT_TRUE(module.fnFileManConnected(host));
    EXPECT_EQ(module.IBFileMan().databaseName(), name);
    EXPECT_TRUE(messages.shown().empty());
}

// ---- A server that goes away ---------------------------------------------------

class LostServerTest : public test::ModuleTest {};

TEST_F(LostServerTest, BothDatabasesAreAttachedAgainAfterTheServerCameBack)
{
    // test::OwnServer is a server that this test starts and stops itself, so a restart can be
    // forced while the module is connected.
    test::OwnServer server;
    ASSERT_TRUE(server.ok()) << "the test server did not start";
    TSystemDef& state = ApplicationState();
    state.ServerMode = ServerModeKind::Client;
    state.HostName = server.host();
    state.DbUser = "SYSDBA";
    state.DbPassword = "masterkey";
    state.SystemDir = server.dataFolder() + "/system";
    state.DataDir = server.dataFolder() + "/company";
    fs::create_directories(state.SystemDir);
    fs::create_directories(state.DataDir);
    // Both files are created through the server under "host:path" names before the module connects
    // to them.
    for (const std::string& folder :
         {state.SystemDir + "/ndaccdef.fdb", state.DataDir + "/ndacc.fdb"}) {
        fb::Attachment created;
        created.create(state.HostName + ":" + folder, fb::test::serverOptions());
    }

    TDM& module = DM();
    ASSERT_TRUE(module.fnAccDefConnected("", ConnectFailure::Report));
    ASSERT_TRUE(module.fnAccDatConnected(state.HostName, "", false));
    // After the restart the module still holds attachments that the server no longer knows.
    ASSERT_TRUE(server.stop());
    ASSERT_TRUE(server.start());
    // The server may come back on another port; the settings follow it.
    state.HostName = server.host();

    // The first statement on the company transaction must fail with a network error code. The test
    // expects that reporting it with ReportDbError shows nothing, does not end the application,
    // and leaves both connections usable again. The loop below proves this with a query on each
    // transaction.
    bool lost = false;
    try {
        fb::TransactionScope scope(module.IBTransactionDAT());
        fb::Statement(module.IBTransactionDAT(), "SELECT 1 FROM RDB$DATABASE").openCursor();
        scope.commit();
    } catch (const fb::DatabaseError& error) {
        lost = true;
        EXPECT_TRUE(isNetworkError(error.errorCode())) << error.errorCode() << " " << error.what();
        ReportDbError(error, "TDM.Test", "会社データの読み込みに失敗しました。", true);
    }
    ASSERT_TRUE(lost);
    EXPECT_TRUE(messages.shown().empty());
    EXPECT_FALSE(FatalDbError());
    ASSERT_TRUE(module.IBDatabaseDEF().isConnected());
    ASSERT_TRUE(module.IBDatabaseDAT().isConnected());
    for (fb::Transaction* transaction : {&module.IBTransactionDEF(), &module.IBTransactionDAT()}) {
        fb::TransactionScope scope(*transaction);
        fb::Cursor cursor =
            fb::Statement(*transaction, "SELECT 1 AS ONE FROM RDB$DATABASE").openCursor();
        ASSERT_TRUE(cursor.fetch());
        EXPECT_EQ(cursor.getInt32("ONE"), 1);
        scope.commit();
    }
    // The log is read as CP932 bytes and converted to UTF-8 before it is searched. It must hold
    // the reporting name "TDM.Test" followed by the error code.
    const std::string log = cp932::toUtf8(readBytes(logFile(".log")));
    EXPECT_NE(log.find("Error=TDM.Test [33554472"), std::string::npos) << log;

    // Both connections are released before the test ends.
    module.AccDatDisconnect("", false, false);
    module.IBDatabaseDEF().detach();
}

TEST_F(LostServerTest, AServerThatStaysAwayEndsTheApplication)
{
    // The server is stopped and not started again, so reattaching fails as well.
    test::OwnServer server;
    ASSERT_TRUE(server.ok()) << "the test server did not start";
    TSystemDef& state = ApplicationState();
    state.ServerMode = ServerModeKind::Client;
    state.HostName = server.host();
    state.DbUser = "SYSDBA";
    state.DbPassword = "masterkey";
    state.SystemDir = server.dataFolder();
    {
        fb::Attachment created;
        created.create(state.HostName + ":" + state.SystemDir + "/ndaccdef.fdb",
                       fb::test::serverOptions());
    }
    TDM& module = DM();
    ASSERT_TRUE(module.fnAccDefConnected("", ConnectFailure::Report));
    ASSERT_TRUE(server.stop());

    // FAIL() inside the try makes a successful query end the test as a failure.
    try {
        fb::TransactionScope scope(module.IBTransactionDEF());
        fb::Statement(module.IBTransactionDEF(), "SELECT 1 FROM RDB$DATABASE").openCursor();
        scope.commit();
        FAIL() << "the server answered";
    } catch (const fb::DatabaseError& error) {
        ReportDbError(error, "TDM.Test", "メッセージ", true);
    }
    // Here ReportDbError marks the error as fatal and asks once for the application to end.
    EXPECT_TRUE(FatalDbError());
    EXPECT_EQ(terminateRequests, 1);
    // The failed attach is a network error too, so it is only logged.
    ASSERT_EQ(messages.shown().size(), 1U);
    EXPECT_EQ(
        messages.shown()[0].text.rfind("何らかの原因でネットワークが物理的に切断されている か ", 0),
        0U);
    EXPECT_FALSE(module.IBDatabaseDEF().isConnected());
}

}  // namespace
}  // namespace rendo
