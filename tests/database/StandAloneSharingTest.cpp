// Several programs of one stand-alone installation use its databases at once
// through the installation's Firebird root; a program without it is refused
// cleanly. The programs are child processes of this test binary, started
// with RENDO_SHARING_ROLE set: they do their part before main() and exit.

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "common/ApplicationState.h"
#include "common/Cp932.h"
#include "database/ErrorReporter.h"
#include "database/FirebirdEnvironment.h"
#include "database/TDM.h"
#include "firebird/Cursor.h"
#include "firebird/DatabaseError.h"
#include "firebird/Statement.h"
#include "firebird/TransactionScope.h"
#include "platform/Environment.h"
#include "support/DatabaseTestSupport.h"
#include "support/MessageRecorder.h"

// Read by Child to pass the parent's environment on to each child process.
extern char** environ;

namespace rendo {
namespace {

namespace fs = std::filesystem;

// Each of the two writers inserts this many rows, so readers expect 2 * 25 = 50.
constexpr int kRowsPerWriter = 25;
#ifdef RENDO_UDR_DIR
constexpr const char* kPluginFolder = RENDO_UDR_DIR;
#else
// Used when the build gives no plugin folder; the root is still written with this path.
constexpr const char* kPluginFolder = "/nonexistent/udr";
#endif
// Bounds both the wait for a signal file and the wait for a child to exit.
constexpr auto kPatience = std::chrono::seconds(120);

// ---- The child programs ----------------------------------------------------------

std::string childSetting(const char* name)
{
    // An unset variable gives an empty string.
    return platform::environmentValue(name).value_or("");
}

// Waits for a file another process creates; false when it never comes.
bool awaitSignal(const fs::path& file)
{
    // Polls every 20 ms until the file appears or 120 seconds pass.
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (!fs::exists(file)) {
        if (std::chrono::steady_clock::now() > deadline) {
            std::fprintf(stderr, "no %s\n", file.c_str());
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

void raiseSignal(const fs::path& file)
{
    // Only the file's existence counts; it is created empty.
    std::ofstream{file};
}

std::int32_t countRows(TDM& module)
{
    fb::Transaction& transaction = module.IBTransactionDEF();
    fb::TransactionScope scope(transaction);
    fb::Cursor cursor = fb::Statement(transaction, "SELECT COUNT(*) AS N FROM SHARED").openCursor();
    cursor.fetch();
    // A NULL count gives -1, which never equals the expected total.
    const std::int32_t count = cursor.getInt32("N").value_or(-1);
    scope.commit();
    return count;
}

// The program's start-up as far as the database module needs it.
TDM& startModule(const std::string& dataRoot)
{
    std::setlocale(LC_ALL, "");
    TSystemDef& state = ApplicationState();
    state.DataRoot = dataRoot;
    state.SystemDir = childSetting("RENDO_SHARING_SYSTEM_DIR");
    state.LogDir = childSetting("RENDO_SHARING_LOG_DIR");
    state.DbUser = "SYSDBA";
    // Each child gets its own computer name from its id, e.g. "PC-A".
    state.PcName = "PC-" + childSetting("RENDO_SHARING_ID");
    return DM();
}

int runRole(const std::string& role)
{
    const fs::path signals = childSetting("RENDO_SHARING_SIGNALS");
    const std::string id = childSetting("RENDO_SHARING_ID");
    test::MessageRecorder messages;
    TDM& module = startModule(childSetting("RENDO_SHARING_DATA_ROOT"));
    const std::string database = ApplicationState().SystemDir + "/ndaccdef.fdb";

    // Creates the system database and its SHARED table directly, without connecting the module,
    // and exits.
    if (role == "create") {
        fb::AttachOptions options;
        options.userName = "SYSDBA";
        fb::Attachment attachment;
        attachment.create(database, options);
        fb::Transaction transaction(attachment);
        fb::TransactionScope scope(transaction);
        fb::Statement(transaction, "CREATE TABLE SHARED (WHO VARCHAR(20), N INTEGER)").execute();
        scope.commit();
        return 0;
    }
    // The outsider passes only if connecting fails with exactly one recorded message starting with
    // the expected text.
    if (!module.fnAccDefConnected("", ConnectFailure::Report)) {
        if (role == "outsider" && messages.shown().size() == 1 &&
            messages.shown()[0].text.rfind("システムデータベースの接続処理に失敗しました。", 0) ==
                0) {
            return 0;
        }
        // Each failing step returns its own code so a mismatch in the parent shows where the child
        // stopped.
        std::fprintf(stderr, "%s %s: not connected\n", role.c_str(), id.c_str());
        return 2;
    }
    if (role == "outsider") {
        std::fprintf(stderr, "outsider: attached beside the installation's programs\n");
        return 3;
    }
    // Announces the attachment so a partner writer, or the parent waiting for the holder, can go
    // on.
    raiseSignal(signals / ("attached-" + id));

    if (role == "writer") {
        const std::string other = childSetting("RENDO_SHARING_OTHER");
        // Both writers are attached before either writes, so the rows go in while the database is
        // open twice.
        if (!awaitSignal(signals / ("attached-" + other))) {
            return 4;
        }
        fb::Transaction& transaction = module.IBTransactionDEF();
        for (int i = 0; i < kRowsPerWriter; ++i) {
            // Each row is committed in its own transaction.
            fb::TransactionScope scope(transaction);
            fb::Statement insert(transaction, "INSERT INTO SHARED (WHO, N) VALUES (:WHO, :N)");
            insert.setString("WHO", "書き手" + id);
            insert.setInt32("N", i);
            insert.execute();
            scope.commit();
        }
        raiseSignal(signals / ("written-" + id));
        // Counting only after both have written makes 50 the exact expected total.
        if (!awaitSignal(signals / ("written-" + other))) {
            return 5;
        }
        // Each sees the other's rows while both are attached.
        if (countRows(module) != 2 * kRowsPerWriter) {
            std::fprintf(stderr, "writer %s: %d rows\n", id.c_str(), countRows(module));
            return 6;
        }
        return 0;
    }
    if (role == "holder") {
        // Keeps the database attached until the parent raises "release".
        return awaitSignal(signals / "release") ? 0 : 7;
    }
    if (role == "check") {
        const std::int32_t rows = countRows(module);
        // The module's own attachment is closed before the file is validated.
        module.IBDatabaseDEF().detach();
        const bool sound = module.ValidateDatabase(ServiceProtocol::Local, "", database).outcome ==
                           ValidationOutcome::Sound;
        if (rows != 2 * kRowsPerWriter || !sound) {
            std::fprintf(stderr, "check: %d rows, sound %d\n", rows, sound);
            return 8;
        }
        return 0;
    }
    // An unknown role ends with 9.
    return 9;
}

int runChild(const std::string& role)
{
    // Stays 10 when runRole throws.
    int code = 10;
    try {
        code = runRole(role);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s: %s\n", role.c_str(), error.what());
    }
    // Runs after success and after an exception alike.
    freeDM();
    return code;
}

// Runs before main() in a child and never returns there.
[[maybe_unused]] const bool kIsChild = [] {
    // Only children are started with this variable, so in the parent the tests run as usual.
    if (const char* role = std::getenv("RENDO_SHARING_ROLE")) {
        const int code = runChild(role);
        // _exit does not flush stdio buffers, so output is flushed first; _exit also skips static
        // destructors and never reaches main().
        std::fflush(nullptr);
        _exit(code);
    }
    return false;
}();

// ---- The parent: the test itself --------------------------------------------------

class Child {
public:
    explicit Child(const std::vector<std::string>& settings)
    {
        std::vector<std::string> environment;
        for (char** entry = environ; *entry != nullptr; ++entry) {
            const std::string line = *entry;
            // The parent's Firebird variables and any sharing settings are dropped, so a child
            // sees only what its settings add, such as the outsider's FIREBIRD_LOCK.
            if (line.rfind("FIREBIRD=", 0) != 0 && line.rfind("FIREBIRD_LOCK=", 0) != 0 &&
                line.rfind("RENDO_SHARING_", 0) != 0) {
                environment.push_back(line);
            }
        }
        environment.insert(environment.end(), settings.begin(), settings.end());
        std::vector<char*> envp;
        for (std::string& line : environment) {
            // The pointers refer into environment, which outlives the posix_spawn call.
            envp.push_back(line.data());
        }
        envp.push_back(nullptr);
        std::string program = "/proc/self/exe";
        char* argv[] = {program.data(), nullptr};
        // Starts this same test binary again through /proc/self/exe; a failed spawn leaves m_pid
        // at -1 and wait() returns nullopt.
        if (posix_spawn(&m_pid, "/proc/self/exe", nullptr, nullptr, argv, envp.data()) != 0) {
            m_pid = -1;
        }
    }

    // The exit code; nullopt when the process had to be killed (it hung).
    std::optional<int> wait()
    {
        if (m_pid <= 0) {
            return std::nullopt;
        }
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        int status = 0;
        // Polls with WNOHANG every 20 ms; a child still running after 120 seconds is killed and
        // reaped.
        while (waitpid(m_pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                kill(m_pid, SIGKILL);
                waitpid(m_pid, &status, 0);
                m_pid = -1;
                return std::nullopt;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        m_pid = -1;
        // A child ended by a signal also gives nullopt, which never equals an expected exit code.
        return WIFEXITED(status) ? std::optional<int>(WEXITSTATUS(status)) : std::nullopt;
    }

    ~Child()
    {
        // A child not yet waited for, e.g. when an assertion ends the test early, is killed and
        // reaped so it cannot outlive the test.
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }

private:
    pid_t m_pid = -1;
};

class StandAloneSharingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dataRoot = m_base.path() / "dataroot";
        // The system folder lies below the data root, which is where the Firebird root is sought.
        m_systemDir = m_dataRoot / "data";
        m_signals = m_base.path() / "signals";
        fs::create_directories(m_systemDir);
        fs::create_directories(m_signals);
    }

    std::vector<std::string> settings(const std::string& role, const std::string& id,
                                      const fs::path& dataRoot) const
    {
        // Each id gets its own log folder, so a child's log file can be read on its own.
        const fs::path logs = m_base.path() / ("log-" + id);
        fs::create_directories(logs);
        return {"RENDO_SHARING_ROLE=" + role,
                "RENDO_SHARING_ID=" + id,
                "RENDO_SHARING_DATA_ROOT=" + dataRoot.string(),
                "RENDO_SHARING_SYSTEM_DIR=" + m_systemDir.string(),
                "RENDO_SHARING_LOG_DIR=" + logs.string(),
                "RENDO_SHARING_SIGNALS=" + m_signals.string()};
    }

    std::optional<int> run(const std::string& role, const std::string& id)
    {
        return Child(settings(role, id, m_dataRoot)).wait();
    }

    rendo::test::TemporaryFolder m_base;
    fs::path m_dataRoot;
    fs::path m_systemDir;
    fs::path m_signals;
};

TEST_F(StandAloneSharingTest, ProgramsOfTheInstallationWriteTogether)
{
    std::string error;
    // The root must exist before any child starts, since children use the data root's Firebird
    // root.
    ASSERT_TRUE(createFirebirdRoot(firebirdRootOf(m_dataRoot.string()), kPluginFolder, &error))
        << error;
    // The database is created by a separate process, before the writers start.
    ASSERT_EQ(run("create", "0"), 0);

    auto first = settings("writer", "A", m_dataRoot);
    first.push_back("RENDO_SHARING_OTHER=B");
    auto second = settings("writer", "B", m_dataRoot);
    second.push_back("RENDO_SHARING_OTHER=A");
    // Both writers are started before either is waited for, since each waits for the other's
    // signals.
    Child a(first);
    Child b(second);
    EXPECT_EQ(a.wait(), 0);
    EXPECT_EQ(b.wait(), 0);

    // A program that does not use the installation's root is refused while
    // the installation has the file open, at once and with the message of
    // the connection; the file stays sound.
    Child holder(settings("holder", "H", m_dataRoot));
    // The outsider starts only once the holder has the file open.
    ASSERT_TRUE(awaitSignal(m_signals / "attached-H"));
    const fs::path elsewhere = m_base.path() / "no-root";
    fs::create_directories(elsewhere / "lock");
    // The outsider's data root has no Firebird root, and its lock folder differs from the
    // installation's.
    auto outsiderSettings = settings("outsider", "X", elsewhere);
    outsiderSettings.push_back("FIREBIRD_LOCK=" + (elsewhere / "lock").string());
    // Zero means the connection was refused with the expected message.
    EXPECT_EQ(Child(outsiderSettings).wait(), 0);
    std::ifstream logFile(m_base.path() / "log-X" / "ErrFbAccess.txt", std::ios::binary);
    // The log text is converted from CP932 to UTF-8 before searching.
    const std::string log = cp932::toUtf8Lenient(
        std::string((std::istreambuf_iterator<char>(logFile)), std::istreambuf_iterator<char>()));
    EXPECT_NE(log.find("Error=TDM.fnAccDefConnected [335544344]"), std::string::npos) << log;
    EXPECT_NE(log.find("Database already opened with engine instance"), std::string::npos) << log;
    raiseSignal(m_signals / "release");
    // The holder exits 0 once it sees the release file.
    EXPECT_EQ(holder.wait(), 0);

    // A fresh process, after all others have exited, checks the 50 rows and validates the file.
    EXPECT_EQ(run("check", "C"), 0);
}

TEST_F(StandAloneSharingTest, RootHasWhatTheEngineNeeds)
{
    const fs::path root = firebirdRootOf(m_dataRoot.string());
    ASSERT_TRUE(createFirebirdRoot(root.string(), "/opt/rendo/udr"));
    std::ifstream conf(root / "firebird.conf");
    const std::string firebirdConf((std::istreambuf_iterator<char>(conf)),
                                   std::istreambuf_iterator<char>());
    EXPECT_NE(firebirdConf.find("ServerMode = SuperClassic"), std::string::npos);
    std::ifstream plugins(root / "plugins.conf");
    const std::string pluginsConf((std::istreambuf_iterator<char>(plugins)),
                                  std::istreambuf_iterator<char>());
    EXPECT_NE(pluginsConf.find("path = /opt/rendo/udr\n"), std::string::npos) << pluginsConf;
    // symlink_status makes this fail if the library is a symbolic link rather than a regular file.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(root / "intl" / "libfbintl.so")));
    EXPECT_TRUE(fs::exists(root / "intl" / "fbintl.conf"));
    EXPECT_TRUE(fs::exists(root / "firebird.msg"));
    const fs::perms lock = fs::status(root / "lock").permissions();
    // The lock folder must be writable by the group.
    EXPECT_NE(lock & fs::perms::group_write, fs::perms::none);
    // Written again over itself.
    EXPECT_TRUE(createFirebirdRoot(root.string(), "/opt/rendo/udr"));

    std::string error;
    // A path below a regular file cannot become a folder, so creation fails and fills the error
    // text.
    EXPECT_FALSE(
        createFirebirdRoot((root / "firebird.conf" / "below-a-file").string(), "/x", &error));
    EXPECT_FALSE(error.empty());
}

// The variables are read by the client once, at its first use; the test
// changes them only between client calls and puts them back.
class EnvironmentGuard {
public:
    // Saves both variables, including whether they were unset, so the destructor can put them
    // back.
    EnvironmentGuard()
        : m_firebird(platform::environmentValue("FIREBIRD")),
          m_lock(platform::environmentValue("FIREBIRD_LOCK"))
    {
    }
    ~EnvironmentGuard()
    {
        restore("FIREBIRD", m_firebird);
        restore("FIREBIRD_LOCK", m_lock);
    }

private:
    static void restore(const char* name, const std::optional<std::string>& value)
    {
        // A variable absent before the test is removed rather than set to an empty value.
        if (value) {
            setenv(name, value->c_str(), 1);
        } else {
            unsetenv(name);
        }
    }
    std::optional<std::string> m_firebird;
    std::optional<std::string> m_lock;
};

TEST_F(StandAloneSharingTest, EnvironmentPointsAtTheRootOnlyWhenThereIsOne)
{
    EnvironmentGuard guard;
    const std::string root = firebirdRootOf(m_dataRoot.string());
    // Starts with FIREBIRD unset and FIREBIRD_LOCK pointing somewhere else.
    unsetenv("FIREBIRD");
    setenv("FIREBIRD_LOCK", "/tmp/elsewhere", 1);

    // An empty data root and a data root without a created Firebird root both give NoRoot and
    // leave FIREBIRD unset.
    EXPECT_EQ(prepareFirebirdEnvironment(""), FirebirdEnvironment::NoRoot);
    EXPECT_EQ(prepareFirebirdEnvironment(m_dataRoot.string()), FirebirdEnvironment::NoRoot);
    EXPECT_FALSE(platform::environmentValue("FIREBIRD"));

    ASSERT_TRUE(createFirebirdRoot(root, "/opt/rendo/udr"));
    // With a root present, FIREBIRD is set to it and FIREBIRD_LOCK is replaced, even though it was
    // already set.
    EXPECT_EQ(prepareFirebirdEnvironment(m_dataRoot.string()), FirebirdEnvironment::Prepared);
    EXPECT_EQ(platform::environmentValue("FIREBIRD"), root);
    // A lock folder of its own would let the engine open the files unguarded.
    EXPECT_EQ(platform::environmentValue("FIREBIRD_LOCK"), root + "/lock");

    setenv("FIREBIRD", "/etc/firebird-of-the-user", 1);
    setenv("FIREBIRD_LOCK", "/tmp/elsewhere", 1);
    // A FIREBIRD set by the user wins: neither variable is changed, not even FIREBIRD_LOCK.
    EXPECT_EQ(prepareFirebirdEnvironment(m_dataRoot.string()), FirebirdEnvironment::AlreadySet);
    EXPECT_EQ(platform::environmentValue("FIREBIRD"), "/etc/firebird-of-the-user");
    EXPECT_EQ(platform::environmentValue("FIREBIRD_LOCK"), "/tmp/elsewhere");
}

}  // namespace
}  // namespace rendo
