/*
 * Exercises rebuildDatabase, which asks for confirmation, backs up a data set's database and
 * restores it over the original. Also exercises rebuildFilesOf, which names the database, working
 * copy and backup files the rebuild uses. DetailDataSource doubles stand in for the status store:
 * StatusRecorder keeps every setStatus call, and LockWatcher reads the data list's locks at the
 * moment of that call. The fixture builds a stand-alone sample site and counts the progress hooks.
 * Each test queues the message answer in advance, then checks the shown messages, the row counts,
 * the recorded statuses and that no working copy or backup is left.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/ApplicationProfile.h"
#include "common/ApplicationSettings.h"
#include "common/ApplicationState.h"
#include "database/OperatorSettings.h"
#include "database/TDM.h"
#include "database/TDataInfomation.h"
#include "firebird/Cursor.h"
#include "firebird/Statement.h"
#include "firebird/TransactionScope.h"
#include "selection/core/DataSentaku.h"
#include "selection/core/DetailDataSource.h"
#include "selection/core/DetailInformation.h"
#include "selection/core/DetailRebuild.h"
#include "support/ClientSampleSite.h"
#include "support/DatabaseTestSupport.h"
#include "support/ModuleTestSupport.h"
#include "support/ParamName.h"
#include "support/ShellTestSupport.h"
#include "support/TemporaryFolder.h"

namespace rendo {
namespace {

namespace fs = std::filesystem;

// Records the statuses the rebuild sets.
class StatusRecorder final : public DetailDataSource {
public:
    // Reports success without filling the record; only setStatus matters to these tests.
    bool readStatus(const std::string&, TDataInfomationRec&) override { return true; }
    std::string statusName(std::int32_t) override { return "－"; }
    void setStatus(const std::string& folder, std::int32_t status) override
    {
        set.emplace_back(folder, status);
    }
    // Every (folder, status) pair passed to setStatus, in call order.
    std::vector<std::pair<std::string, std::int32_t>> set;
};

// The rebuild of a stand-alone data set with the embedded engine's services.
class DetailRebuildTest : public test::ModuleTest {
protected:
    void SetUp() override
    {
        test::ModuleTest::SetUp();
        m_site = std::make_unique<test::SampleSite>(m_folder.path() / "site", 1, 3);
        FillDefaultProfile(ApplicationProfile());
        TSystemDef& state = ApplicationState();
        state.SystemDir = m_site->layout().systemDir;
        state.WorkDir = m_site->layout().workDir;
        // The work folder must exist beforehand; in stand-alone mode rebuildFilesOf puts the
        // backup there.
        fs::create_directories(state.WorkDir);
        m_input.dataPath = m_site->layout().dataFolder(1);
        m_input.rec = 1;
        // The counters show that progress opens once and closes once, including on failed runs.
        m_hooks.showProgress = [this] { ++m_progressShown; };
        m_hooks.closeProgress = [this] { ++m_progressClosed; };
    }

    // The data folder's ndacc.fdb, the same path rebuildFilesOf returns as database.
    std::string database() const { return m_input.dataPath + "/ndacc.fdb"; }
    // No working copy or backup is left behind.
    void expectNoLeftovers() const
    {
        // Names for a non-shared data set under the server mode currently set.
        const RebuildFiles files = rebuildFilesOf(m_input.dataPath, false);
        EXPECT_FALSE(fs::exists(files.workingCopy)) << files.workingCopy;
        EXPECT_FALSE(fs::exists(files.backup)) << files.backup;
    }

    rendo::test::TemporaryFolder m_folder;
    std::unique_ptr<test::SampleSite> m_site;
    DetailBoxInput m_input;
    RebuildHooks m_hooks;
    StatusRecorder m_source;
    int m_progressShown = 0;
    int m_progressClosed = 0;
};

// Stand-alone the rebuild runs with the engine's own account, whatever
// account the program connects with: the embedded engine lets only SYSDBA or
// the owner back up and restore over a database.
TEST_F(DetailRebuildTest, RebuildsTheDatabaseFromItsOwnBackup)
{
    struct Account {
        const char* name;
        std::string user;
        std::string password;
    };
    const Account accounts[] = {
        {"SYSDBA", "SYSDBA", "masterkey"},
        {"the program's account", std::string(settings::kDefaultDbUser),
         std::string(settings::kDefaultDbPassword)},
    };
    // State is reset on every pass, so the second account runs on the database the first pass
    // rebuilt.
    for (const Account& account : accounts) {
        SCOPED_TRACE(account.name);
        ApplicationState().DbUser = account.user;
        ApplicationState().DbPassword = account.password;
        messages.clear();
        m_source.set.clear();
        m_progressShown = 0;
        m_progressClosed = 0;
        fs::create_directories(ApplicationState().WorkDir);
        // A stale ndacc.ini in the work folder must be gone after a successful rebuild.
        test::writeFile(ApplicationState().WorkDir + "/ndacc.ini", "stale");
        // The KS_SISAN row count before and after shows that the restore brought the data back.
        const long long assets = test::queryNumber(database(), "SELECT COUNT(*) FROM KS_SISAN");
        ASSERT_GT(assets, 0);

        messages.answer(MessageResult::Ok);
        // DataStatusFree leaves the second note out of the confirmation; the cancel test shows it
        // appears for a damaged data set.
        EXPECT_TRUE(rebuildDatabase(DM(), m_source, m_input, DataStatusFree, m_hooks));
        freeDM();

        ASSERT_EQ(messages.shown().size(), 2u);
        EXPECT_EQ(messages.shown()[0].text.rfind("データの再構築を行いますか？\r注意１）", 0), 0u);
        EXPECT_EQ(messages.shown()[0].text.find("注意２）"), std::string::npos);
        EXPECT_EQ(messages.shown()[0].buttons, MessageButtons::OkCancel);
        EXPECT_EQ(messages.shown()[1].text, "データの再構築は適正に行われました。");
        EXPECT_EQ(test::queryNumber(database(), "SELECT COUNT(*) FROM KS_SISAN"), assets);
        ASSERT_EQ(m_source.set.size(), 1u);
        // The only status set on success is 1.
        EXPECT_EQ(m_source.set[0].second, 1);
        EXPECT_EQ(m_progressShown, 1);
        EXPECT_EQ(m_progressClosed, 1);
        EXPECT_FALSE(fs::exists(ApplicationState().WorkDir + "/ndacc.ini"));
        expectNoLeftovers();
    }
}

TEST_F(DetailRebuildTest, CancellingChangesNothing)
{
    // Byte snapshot of the database, compared after cancelling.
    const std::string bytes = test::readFile(database());
    messages.answer(MessageResult::Cancel);
    // Cancelling must stop before progress is shown and before any status is set.
    EXPECT_FALSE(rebuildDatabase(DM(), m_source, m_input, DataStatusDamaged, m_hooks));
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_NE(messages.shown()[0].text.find(
                  "\r注意２）破損データの場合はデータ再構築が適正に行われない場合があります。"),
              std::string::npos);
    EXPECT_EQ(m_progressShown, 0);
    EXPECT_TRUE(m_source.set.empty());
    EXPECT_EQ(test::readFile(database()), bytes);
}

TEST_F(DetailRebuildTest, AFailedBackupPutsTheOriginalBack)
{
    // Not a database at all.
    const std::string bytes(64 * 1024, '\x5A');
    test::writeFile(database(), bytes);
    messages.answer(MessageResult::Ok);
    EXPECT_FALSE(rebuildDatabase(DM(), m_source, m_input, DataStatusDamaged, m_hooks));
    ASSERT_EQ(messages.shown().size(), 2u);
    EXPECT_EQ(messages.shown()[1].text, "データ再構築の処理に失敗しました。");
    // The original file, broken as it is, is back byte for byte, and progress is still closed
    // once.
    EXPECT_EQ(test::readFile(database()), bytes);
    EXPECT_TRUE(m_source.set.empty());
    EXPECT_EQ(m_progressClosed, 1);
    expectNoLeftovers();
}

TEST_F(DetailRebuildTest, AMissingDatabaseStopsBeforeTheWork)
{
    // Without the database, the copy before the work fails; three messages are expected, and the
    // last one names that preparatory copy.
    fs::remove(database());
    messages.answer(MessageResult::Ok);
    EXPECT_FALSE(rebuildDatabase(DM(), m_source, m_input, DataStatusFree, m_hooks));
    // The file operation tells first that the source is missing.
    ASSERT_EQ(messages.shown().size(), 3u);
    EXPECT_EQ(messages.shown().back().text,
              "データ再構築の前処理（会計データのコピー）に失敗しました。");
    EXPECT_EQ(m_progressClosed, 1);
    EXPECT_FALSE(fs::exists(database()));
}

// A named database server does the backup and the restore over TCP.
TEST_F(DetailRebuildTest, ANamedServerRebuildsOverTcp)
{
    // Runs only when a test server is configured, and skips otherwise.
    const std::optional<fb::test::TestServer> server = fb::test::testServer();
    if (!server) {
        GTEST_SKIP() << fb::test::kNoServerReason;
    }
    // The server reaches databases in its own folder only.
    const fs::path folder = fs::path(server->dataDir) / fb::test::uniqueName("rebuild");
    fs::create_directories(folder);
    // The copy sits in the server's data folder, and the data path points there from now on.
    fs::copy_file(database(), folder / "ndacc.fdb");
    m_input.dataPath = folder.string();
    TSystemDef& state = ApplicationState();
    // HostName takes the form host/port.
    state.HostName = server->host + "/" + server->port;
    state.DbUser = "SYSDBA";
    state.DbPassword = "masterkey";
    const long long assets = test::queryNumber(database(), "SELECT COUNT(*) FROM KS_SISAN");
    messages.answer(MessageResult::Ok);
    EXPECT_TRUE(rebuildDatabase(DM(), m_source, m_input, DataStatusFree, m_hooks));
    freeDM();
    ASSERT_EQ(messages.shown().size(), 2u);
    EXPECT_EQ(messages.shown()[1].text, "データの再構築は適正に行われました。");
    EXPECT_EQ(test::queryNumber(database(), "SELECT COUNT(*) FROM KS_SISAN"), assets);
    expectNoLeftovers();

    // A server that cannot be reached fails the work; the original stays.
    state.HostName = server->host + "/1";
    const std::string bytes = test::readFile(database());
    messages.clear();
    messages.answer(MessageResult::Ok);
    EXPECT_FALSE(rebuildDatabase(DM(), m_source, m_input, DataStatusFree, m_hooks));
    ASSERT_EQ(messages.shown().size(), 2u);
    EXPECT_EQ(messages.shown()[1].text, "データ再構築の処理に失敗しました。");
    EXPECT_EQ(test::readFile(database()), bytes);
    expectNoLeftovers();
    fs::remove_all(folder);
}

// The data list rows whose lock column is set: (REC, DATALOCK).
std::vector<std::pair<std::int32_t, std::int32_t>> lockedRows(TDM& module)
{
    std::vector<std::pair<std::int32_t, std::int32_t>> rows;
    fb::TransactionScope scope(module.IBTransactionDEF());
    fb::Statement statement(module.IBTransactionDEF(),
                            "SELECT REC, DATALOCK FROM DATALIST WHERE DATALOCK <> 0 ORDER BY REC");
    fb::Cursor cursor = statement.openCursor();
    while (cursor.fetch()) {
        rows.emplace_back(cursor.getInt32("REC").value_or(0),
                          cursor.getInt32("DATALOCK").value_or(0));
    }
    cursor.close();
    scope.commit();
    return rows;
}

// Looks at the data list's locks when the rebuild sets the status, which it
// does while the database has just been restored and the lock still holds.
class LockWatcher final : public DetailDataSource {
public:
    // Keeps only a reference to the module, so the module must outlive the watcher.
    explicit LockWatcher(TDM& module) : m_module(module) {}
    bool readStatus(const std::string&, TDataInfomationRec&) override { return true; }
    std::string statusName(std::int32_t) override { return "－"; }
    // Takes a snapshot at the setStatus call; the test relies on this call coming while the data
    // set's row is still locked.
    void setStatus(const std::string&, std::int32_t) override { locks = lockedRows(m_module); }
    std::vector<std::pair<std::int32_t, std::int32_t>> locks;

private:
    TDM& m_module;
};

// A client of a database server: the rebuild locks the data set's own row
// of the data list, so that no other computer opens it meanwhile.
class DetailRebuildServerTest : public test::ModuleTest {};

TEST_F(DetailRebuildServerTest, TheDataSetsOwnRowIsLockedWhileItIsRestored)
{
    // Skips when no shared server site can be built.
    test::ClientSampleSite site(test::SampleServer::Shared, 3, 1);
    if (!site.ok()) {
        GTEST_SKIP() << site.skipReason();
    }
    FillDefaultProfile(ApplicationProfile());
    TSystemDef& state = ApplicationState();
    state.ServerMode = ServerModeKind::Client;
    state.HostName = site.host();
    state.DbUser = "SYSDBA";
    state.DbPassword = "masterkey";
    state.SystemDir = site.layout().systemDir;
    state.DataRoot = site.layout().dataRoot;
    state.WorkDir = (site.workFolder() / "temp").string();
    fs::create_directories(state.WorkDir);
    state.GroupId = 10000;
    state.OperatorCode = 100000020;
    ASSERT_TRUE(DM().fnAccDefConnected("", ConnectFailure::Report));
    // The system definitions are loaded after the connection and before the selection is prepared.
    ASSERT_TRUE(fnGetSysDef(DM()));

    DataSentaku selection(DM());
    // Prepares the selection list and searches its rows for REC 2; if several rows match, the last
    // one wins.
    selection.setParams({"SyoriType=3"});
    ASSERT_TRUE(selection.prepare());
    int row = -1;
    for (std::size_t r = 0; r < selection.rows().size(); ++r) {
        if (selection.recordOf(static_cast<int>(r)).REC == 2) {
            row = static_cast<int>(r);
        }
    }
    ASSERT_GE(row, 0);
    const DetailBoxInput input = selection.detailInputOf(row);
    // No row is locked before the rebuild, so any lock seen during it comes from the rebuild.
    ASSERT_TRUE(lockedRows(DM()).empty());

    LockWatcher source(DM());
    messages.answer(MessageResult::Ok);
    // Empty hooks: the rebuild has to work with no progress callbacks.
    EXPECT_TRUE(rebuildDatabase(DM(), source, input, DataStatusFree, RebuildHooks{}));
    using Locks = std::vector<std::pair<std::int32_t, std::int32_t>>;
    // During the restore exactly one row is locked: REC 2 with DATALOCK 20. The next line expects
    // the lock to be gone afterwards.
    EXPECT_EQ(source.locks, (Locks{{2, 20}}));
    EXPECT_TRUE(lockedRows(DM()).empty());
    ASSERT_EQ(messages.shown().size(), 2u);
    EXPECT_EQ(messages.shown()[1].text, "データの再構築は適正に行われました。");
    freeDM();
}

TEST(RebuildFiles, WorkingCopyAndBackupByMode)
{
    TSystemDef& state = ApplicationState();
    // The application state is global, so it is saved here and restored at the end.
    const TSystemDef saved = state;
    state.WorkDir = "/work/tmp";
    const struct {
        ServerModeKind mode;
        bool shared;
        const char *workingCopy, *backup;
    } table[] = {
        {ServerModeKind::StandAlone, false, "/d/0001/ndacc.fd_", "/work/tmp/ndacc.fb_"},
        {ServerModeKind::StandAlone, true, "/work/tmp/ndacc.fdb", "/work/tmp/ndacc.fb_"},
        {ServerModeKind::Client, false, "/d/0001/ndacc.fd_", "/d/0001/ndacc.fb_"},
        {ServerModeKind::Group, false, "/d/0001/ndacc.fd_", "/d/0001/ndacc.fb_"},
    };
    for (const auto& row : table) {
        state.ServerMode = row.mode;
        const RebuildFiles files = rebuildFilesOf("/d/0001", row.shared);
        EXPECT_EQ(files.database, "/d/0001/ndacc.fdb");
        EXPECT_EQ(files.workingCopy, row.workingCopy);
        EXPECT_EQ(files.backup, row.backup);
    }
    state = saved;
}

}  // namespace
}  // namespace rendo
