/*
 * Runs the database client layer over TCP against a test server and skips when none is found.
 * RemoteDatabase creates a uniquely named database on that server for one test and drops it
 * afterwards. The tests cover a Shift JIS round trip, a second user's login, the service manager,
 * and a server killed in the middle of a fetch. That last test uses OwnServer, a server started
 * from a script in its own folder, so killing it touches no other test.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "firebird/Cursor.h"
#include "firebird/DatabaseError.h"
#include "firebird/Service.h"
#include "firebird/Statement.h"
#include "firebird/Transaction.h"
#include "firebird/TransactionScope.h"
#include "support/DatabaseTestSupport.h"

namespace rendo::fb {
namespace {

// The engine's error code for a refused login, compared with DatabaseError::errorCode().
constexpr std::int32_t kLoginFailed = 335544472;

// A database the private server creates in its data folder and drops at the
// end.
class RemoteDatabase {
public:
    // m_name is built from m_path, so m_path must stay declared before it; members are initialised
    // in declaration order.
    explicit RemoteDatabase(const test::TestServer& server)
        : m_path(server.dataDir + "/" + test::uniqueName("remote") + ".fdb"),
          m_name(server.host + "/" + server.port + ":" + m_path)
    {
        m_attachment.create(m_name, test::serverOptions());
    }
    // A test may have detached (ServiceManagerOverTcp does), and dropping needs a connection, so
    // the destructor attaches again. Failures become test failures because a destructor must not
    // throw.
    ~RemoteDatabase()
    {
        try {
            if (!m_attachment.isConnected()) {
                m_attachment.attach(m_name, test::serverOptions());
            }
            m_attachment.drop();
        } catch (const std::exception& e) {
            ADD_FAILURE() << "cannot drop " << m_name << ": " << e.what();
        }
    }
    const std::string& path() const { return m_path; }
    const std::string& name() const { return m_name; }
    Attachment& attachment() { return m_attachment; }

private:
    std::string m_path;
    std::string m_name;
    Attachment m_attachment;
};

class RemoteTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The server is looked up once per test; with none, every RemoteTest is skipped instead of
        // failing.
        auto found = test::testServer();
        if (!found) {
            GTEST_SKIP() << test::kNoServerReason;
        }
        server = *found;
    }

    test::TestServer server;
};

TEST_F(RemoteTest, AttachesOverTcpAndSpeaksShiftJis)
{
    // In Shift JIS, 表 and ソ have 0x5C, the backslash byte, as their second byte, so the text tests
    // that multibyte strings survive both as stored values and as a query parameter.
    RemoteDatabase db(server);
    {
        Transaction transaction(db.attachment());
        TransactionScope scope(transaction);
        Statement(transaction, "create table T (ID integer, NAME varchar(10))").execute();
        // The table is created and committed in its own transaction before the insert uses it.
        scope.commit();
    }
    Transaction transaction(db.attachment());
    TransactionScope scope(transaction);
    Statement insert(transaction, "insert into T values (:ID, :NAME)");
    insert.setInt32("ID", 1);
    insert.setString("NAME", "表ソ①");
    insert.execute();
    Statement select(transaction, "select NAME, ID from T where NAME = :NAME");
    select.setString("NAME", "表ソ①");
    Cursor cursor = select.openCursor();
    ASSERT_TRUE(cursor.fetch());
    EXPECT_EQ(cursor.getString("NAME"), "表ソ①");
    EXPECT_EQ(cursor.getInt32("ID"), 1);
    scope.commit();
}

TEST_F(RemoteTest, SecondUserLogsOnAndWrongPasswordIsRefused)
{
    RemoteDatabase db(server);
    Attachment norden;
    // This user and password are accepted by the test server.
    norden.attach(db.name(), test::serverOptions("NORDEN", "tormip"));
    EXPECT_TRUE(norden.isConnected());
    norden.detach();

    Attachment wrong;
    try {
        wrong.attach(db.name(), test::serverOptions("NORDEN", "wrong"));
        ADD_FAILURE() << "no error";
    } catch (const DatabaseError& e) {
        EXPECT_EQ(e.errorCode(), kLoginFailed) << e.what();
        // 28000 is the SQL standard state for an invalid authorization.
        EXPECT_EQ(e.sqlState(), "28000");
    }
    // A refused attach leaves the object unconnected.
    EXPECT_FALSE(wrong.isConnected());
}

TEST_F(RemoteTest, ServiceManagerOverTcp)
{
    RemoteDatabase db(server);
    Service service;
    service.attach(server.serviceManager(), ServiceOptions{"SYSDBA", "masterkey"});
    // The list holds the server-side file paths of the open databases, and it includes this one
    // because it is still attached.
    const auto names = service.attachedDatabases();
    EXPECT_NE(std::find(names.begin(), names.end(), db.path()), names.end())
        << ::testing::PrintToString(names);

    // Detached first so the full validation runs with no attachment open; an empty result means
    // nothing was reported. The destructor attaches again to drop the database.
    db.attachment().detach();
    EXPECT_TRUE(service.validateFull(db.path()).empty());
}

// A server of this test's own, so that stopping it disturbs nobody else.
class OwnServer {
public:
    // The start script writes the chosen port to server.port in the folder; ok() needs both a
    // successful start and a port.
    OwnServer()
    {
        m_ok = script("start") == 0;
        std::ifstream(m_folder.path() / "server.port") >> m_port;
    }
    // Stop runs even after a failed start or a kill.
    ~OwnServer() { script("stop"); }
    bool ok() const { return m_ok && !m_port.empty(); }

    // Ends the server abruptly, as a crash or a lost machine would, and
    // waits until it is gone.
    bool kill() const
    {
        pid_t pid = 0;
        // A missing pid file leaves pid at 0, and kill() returns false.
        std::ifstream(m_folder.path() / "server.pid") >> pid;
        if (pid <= 0 || ::kill(pid, SIGKILL) != 0) {
            return false;
        }
        const std::string exe = "/proc/" + std::to_string(pid) + "/exe";
        // Polls for up to 200 × 50 ms = 10 seconds; once the process is gone its /proc exe link
        // can no longer be read.
        for (int i = 0; i < 200; ++i) {
            char target[256];
            if (readlink(exe.c_str(), target, sizeof target) < 0) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    std::string databaseName(const std::string& file) const
    {
        return "127.0.0.1/" + m_port + ":" + (m_folder.path() / file).string();
    }

private:
    int script(const char* command) const
    {
        // Both paths are single-quoted for the shell, and RENDO_SOURCE_DIR is a string literal
        // joined to the script path at compile time.
        const std::string line = "RENDO_FB_SERVER_DIR='" + m_folder.path().string() + "' '" +
                                 RENDO_SOURCE_DIR "/scripts/firebird-test-server' " + command +
                                 " >/dev/null";
        return std::system(line.c_str());
    }

    rendo::test::TemporaryFolder m_folder;
    bool m_ok = false;
    std::string m_port;
};

TEST_F(RemoteTest, ServerStoppedWhileACursorIsOpenGivesAnError)
{
    OwnServer own;
    ASSERT_TRUE(own.ok()) << "the test server did not start";
    Attachment attachment;
    attachment.create(own.databaseName("stopped.fdb"), test::serverOptions());
    Transaction transaction(attachment);
    transaction.start();
    // More rows than one network batch holds.
    Statement select(transaction,
                     "select a.RDB$TYPE_NAME, b.RDB$TYPE from RDB$TYPES a cross join RDB$TYPES b");
    Cursor cursor = select.openCursor();
    // The first fetch is served from the rows already received; later fetches have to ask the
    // server that is about to be killed.
    ASSERT_TRUE(cursor.fetch());
    ASSERT_TRUE(own.kill());

    bool failed = false;
    try {
        // Drains the rows already received; the first fetch that needs the killed server must
        // throw.
        while (cursor.fetch()) {
        }
    } catch (const DatabaseError& e) {
        failed = true;
        EXPECT_NE(e.errorCode(), 0) << e.what();
    }
    EXPECT_TRUE(failed) << "all rows arrived after the server stopped";
    // The lost connection also makes the commit fail.
    EXPECT_THROW(transaction.commit(), DatabaseError);
    // The handles of the lost connection go away without throwing.
}

}  // namespace
}  // namespace rendo::fb
