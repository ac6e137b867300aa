/*
 * Checks the database module with embedded databases: how database names are formed for each
 * server mode, how a data-folder path is split into a record number and a child row, and how TDM
 * connects, replaces and releases its system, company and file-manager databases. Parameterised
 * suites print only a case's name through PrintTo and are named by test::ParamName. The TDMTest
 * fixture builds scratch databases and points SystemDir or DataDir at their folders, so module
 * calls given an empty host and folder reach those files. Hooks replace the bookkeeping and the
 * data check, so each test records when and with what arguments the module calls them.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "common/ApplicationSettings.h"
#include "common/ApplicationState.h"
#include "database/DataCheckHook.h"
#include "database/DatabaseNames.h"
#include "database/ErrorReporter.h"
#include "database/TDM.h"
#include "firebird/Cursor.h"
#include "firebird/DatabaseError.h"
#include "firebird/Statement.h"
#include "firebird/TransactionScope.h"
#include "support/ModuleTestSupport.h"
#include "support/ParamName.h"

namespace rendo {
namespace {

namespace fs = std::filesystem;

// Start of the message shown when a company connection fails; it is compared only as a prefix.
constexpr const char* kDatConnectMessage =
    "ユーザーデータベースの接続処理に失敗しました。\rDBファイルが削除、破損 または "
    "使用中の可能性がありますので接続パスを確認して下さい。";

// ---- Database names --------------------------------------------------------

struct NameCase {
    // Case name, used to print and name the test.
    const char* name;
    ServerModeKind serverMode;
    const char* host;
    // Expected result of databaseName for the path "/srv/norden/data" and the company file.
    const char* connect;
    // Expected result of dropDatabaseName for the same arguments.
    const char* drop;
};

// gtest prints a parameter with this, so failures show only the case name.
void PrintTo(const NameCase& c, std::ostream* out)
{
    *out << c.name;
}

class DatabaseNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(DatabaseNameTest, ConnectAndDropForms)
{
    const NameCase& c = GetParam();
    // Both name forms come from the same mode, host, folder and file, so each case checks the two
    // side by side.
    EXPECT_EQ(databaseName(c.serverMode, c.host, "/srv/norden/data", kCompanyDatabaseFile),
              c.connect);
    EXPECT_EQ(dropDatabaseName(c.serverMode, c.host, "/srv/norden/data", kCompanyDatabaseFile),
              c.drop);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, DatabaseNameTest,
    ::testing::Values(
        NameCase{"StandAlone", ServerModeKind::StandAlone, "", "/srv/norden/data/ndacc.fdb",
                 "/srv/norden/data/ndacc.fdb"},
        NameCase{"StandAloneIgnoresTheHost", ServerModeKind::StandAlone, "server",
                 "/srv/norden/data/ndacc.fdb", "/srv/norden/data/ndacc.fdb"},
        NameCase{"ClientOnServer", ServerModeKind::Client, "server",
                 "server:/srv/norden/data/ndacc.fdb", "server:/srv/norden/data/ndacc.fdb"},
        NameCase{"ClientOnThisMachine", ServerModeKind::Client, "127.0.0.1",
                 "/srv/norden/data/ndacc.fdb", "127.0.0.1:/srv/norden/data/ndacc.fdb"},
        NameCase{"ClientWithoutHost", ServerModeKind::Client, "", ":/srv/norden/data/ndacc.fdb",
                 ":/srv/norden/data/ndacc.fdb"},
        NameCase{"ClientWithPort", ServerModeKind::Client, "server/3051",
                 "server/3051:/srv/norden/data/ndacc.fdb",
                 "server/3051:/srv/norden/data/ndacc.fdb"},
        NameCase{"SecondModeOnServer", ServerModeKind::Group, "server",
                 "server:/srv/norden/data/ndacc.fdb", "server:/srv/norden/data/ndacc.fdb"},
        NameCase{"SecondModeOnThisMachine", ServerModeKind::Group, "127.0.0.1",
                 "/srv/norden/data/ndacc.fdb", "127.0.0.1:/srv/norden/data/ndacc.fdb"},
        NameCase{"LocalhostIsNotTheLocalName", ServerModeKind::Client, "localhost",
                 "localhost:/srv/norden/data/ndacc.fdb", "localhost:/srv/norden/data/ndacc.fdb"}),
    test::ParamName());

// ---- Data-list row of a stand-alone data folder ----------------------------

struct SplitCase {
    // Path to split, and the record number and child row expected from it.
    const char* name;
    const char* path;
    std::int32_t rec;
    std::int32_t childRow;
};

void PrintTo(const SplitCase& c, std::ostream* out)
{
    *out << c.name;
}

class SplitLocalDataPathTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitLocalDataPathTest, RecAndRow)
{
    const SplitCase& c = GetParam();
    // Both outputs start at -99, so the cases that expect 0 prove that the function writes them
    // even when it finds nothing.
    std::int32_t rec = -99;
    std::int32_t childRow = -99;
    SplitLocalDataPath(c.path, rec, childRow);
    EXPECT_EQ(rec, c.rec);
    EXPECT_EQ(childRow, c.childRow);
}

// Spaces, including U+3000, are removed first: "/var/nor den/DA TA/1 2/ 3" becomes
// ".../DATA/12/3", giving 12 and 3. The segment must be exactly DATA or CB_DATA in any case, not
// DATASET, and backslashes also separate segments. A non-numeric or full-width segment gives 0 for
// its part only, so "abc/3" gives 0 and 3. In "/DATA/5/DATA/6" the segment after 5 is "DATA", so
// the child row is 0.
INSTANTIATE_TEST_SUITE_P(
    Paths, SplitLocalDataPathTest,
    ::testing::Values(SplitCase{"Parent", "/var/norden/DATA/12", 12, 0},
                      SplitCase{"Child", "/var/norden/DATA/12/3", 12, 3},
                      SplitCase{"LowerCase", "/var/norden/data/7/2", 7, 2},
                      SplitCase{"Consolidated", "/var/norden/CB_DATA/4/1", 4, 1},
                      SplitCase{"StoredWindowsPath", "C:\\Norden\\DATA\\15\\2", 15, 2},
                      SplitCase{"SpacesRemoved", "/var/nor den/DA TA/1 2/ 3", 12, 3},
                      SplitCase{"FullWidthSpacesRemoved", "/var/DATA\u3000/\u30001\u30002", 12, 0},
                      SplitCase{"FirstDataSegmentWins", "/DATA/5/DATA/6", 5, 0},
                      SplitCase{"NotNumeric", "/var/DATA/abc/3", 0, 3},
                      SplitCase{"FullWidthDigitsAreNoNumber", "/var/DATA/\uFF11\uFF12", 0, 0},
                      SplitCase{"NoRecordSegment", "/var/norden/DATA", 0, 0},
                      SplitCase{"TrailingDelimiter", "/var/norden/DATA/", 0, 0},
                      SplitCase{"NoDataSegment", "/var/norden/DATASET/3/1", 0, 0},
                      SplitCase{"Empty", "", 0, 0}),
    test::ParamName());

// ---- The module against embedded databases ---------------------------------

class TDMTest : public test::ModuleTest {
protected:
    // A system database with the data list table, in SystemDir.
    fb::test::ScratchDatabase& systemDatabase()
    {
        // The DATALIST table is what GetDataListRecNo reads. SystemDir is set to the scratch
        // folder, so the module's system connection reaches this file.
        auto& db = database("ndaccdef.fdb");
        db.run(
            "CREATE TABLE DATALIST (REC INTEGER NOT NULL, GROUPID INTEGER NOT NULL, "
            "PASNAME VARCHAR(500) DEFAULT '')");
        ApplicationState().SystemDir = folderOf(db);
        return db;
    }

    // A company database; its folder is DataDir.
    fb::test::ScratchDatabase& companyDatabase()
    {
        // One known row lets countRows prove that a module connection reached this file. DataDir
        // is set to its folder, which an empty folder argument falls back on.
        auto& db = database("ndacc.fdb");
        db.run("CREATE TABLE T (ID INTEGER, NAME VARCHAR(40))");
        db.run("INSERT INTO T VALUES (1, 'QWERTYUIOPASDFGHJKLZXCVBNM0123456789')");
        ApplicationState().DataDir = folderOf(db);
        return db;
    }

    // Uses the caller's transaction without starting or committing it, so the caller decides
    // whether the row is visible to others. GROUPID is fixed at 10000.
    static void insertDataListRow(fb::Transaction& transaction, std::int32_t rec,
                                  const std::string& folder)
    {
        fb::Statement insert(transaction,
                             "INSERT INTO DATALIST (REC, GROUPID, PASNAME) VALUES (:R, 10000, :P)");
        insert.setInt32("R", rec);
        insert.setString("P", folder);
        insert.execute();
    }

    // Runs in its own scope on the given transaction and commits it. It returns -1 when the count
    // comes back NULL.
    static std::int32_t countRows(fb::Transaction& transaction)
    {
        fb::TransactionScope scope(transaction);
        fb::Statement select(transaction, "SELECT COUNT(*) AS N FROM T");
        fb::Cursor cursor = select.openCursor();
        cursor.fetch();
        const std::int32_t count = cursor.getInt32("N").value_or(-1);
        scope.commit();
        return count;
    }
};

TEST_F(TDMTest, ComponentsAreBoundToTheirConnectionsWithTheirKinds)
{
    // Each transaction has a fixed kind, and no database is connected before the first connect
    // call. DM() returns one module each time, and existingDM returns that module.
    TDM& module = DM();
    EXPECT_EQ(module.IBTransactionDEF().kind(), fb::TransactionKind::ReadCommitted);
    EXPECT_EQ(module.IBTransactionDAT().kind(), fb::TransactionKind::ReadCommitted);
    EXPECT_EQ(module.IBTransactionDATSS().kind(), fb::TransactionKind::Snapshot);
    EXPECT_EQ(module.IBTransactionDATStable().kind(), fb::TransactionKind::Consistency);
    EXPECT_EQ(module.IBTransactionDAT_Thread().kind(), fb::TransactionKind::ReadCommitted);
    EXPECT_EQ(module.IBTransFileMan().kind(), fb::TransactionKind::ReadCommitted);
    EXPECT_EQ(module.IBTransactionZEN().kind(), fb::TransactionKind::ReadCommitted);
    EXPECT_EQ(module.IBTransactionZENStable().kind(), fb::TransactionKind::Consistency);
    EXPECT_FALSE(module.IBDatabaseDEF().isConnected());
    EXPECT_FALSE(module.IBDatabaseDAT().isConnected());
    EXPECT_FALSE(module.IBFileMan().isConnected());
    EXPECT_FALSE(module.IBDatabaseZEN().isConnected());
    EXPECT_EQ(&DM(), &module);
    EXPECT_EQ(existingDM(), &module);
}

// An open system connection is kept whatever host is passed. The call returns true without trying
// the unreachable host, so the active transaction and the database name stay unchanged.
TEST_F(TDMTest, SystemConnectionThatIsOpenIsLeftAlone)
{
    systemDatabase();
    TDM& module = DM();
    ASSERT_TRUE(module.fnAccDefConnected("", ConnectFailure::Report));
    const std::string name = module.IBDatabaseDEF().databaseName();
    EXPECT_EQ(name, ApplicationState().SystemDir + "/ndaccdef.fdb");
    module.IBTransactionDEF().start();

    // A host that could not be reached, and no report: nothing is tried.
    EXPECT_TRUE(module.fnAccDefConnected("nowhere.invalid", ConnectFailure::Propagate));
    EXPECT_TRUE(module.IBTransactionDEF().isActive());
    EXPECT_EQ(module.IBDatabaseDEF().databaseName(), name);
    module.IBTransactionDEF().rollback();
}

// With Propagate the DatabaseError reaches the caller and nothing is shown. With Report the call
// returns false, shows one Error message that starts with the failure text and the error code, and
// writes the code to the ".log" file under the method's name.
TEST_F(TDMTest, SystemConnectionFailureIsReportedOrPassedOn)
{
    ApplicationState().SystemDir = "/nonexistent/rendo";
    TDM& module = DM();

    EXPECT_THROW(module.fnAccDefConnected("", ConnectFailure::Propagate), fb::DatabaseError);
    EXPECT_TRUE(messages.shown().empty());

    EXPECT_FALSE(module.fnAccDefConnected("", ConnectFailure::Report));
    ASSERT_EQ(messages.shown().size(), 1U);
    EXPECT_EQ(messages.shown()[0].kind, MessageKind::Error);
    EXPECT_EQ(messages.shown()[0].text.rfind("システムデータベースの接続処理に失敗しました。\r\r"
                                             "[詳細情報]\rIBXエラーコード:335544344\r",
                                             0),
              0U)
        << messages.shown()[0].text;
    EXPECT_NE(readBytes(logFile(".log")).find("Error=TDM.fnAccDefConnected [335544344]"),
              std::string::npos);
}

TEST_F(TDMTest, CompanyConnectionOnThisMachineInClientModeUsesTheLocalPath)
{
    companyDatabase();
    TSystemDef& state = ApplicationState();
    state.ServerMode = ServerModeKind::Client;
    state.HostName = "127.0.0.1";
    TDM& module = DM();
    ASSERT_TRUE(module.fnAccDatConnected(state.HostName, "", false));
    EXPECT_EQ(module.IBDatabaseDAT().databaseName(), state.DataDir + "/ndacc.fdb");
    EXPECT_EQ(countRows(module.IBTransactionDAT()), 1);
    EXPECT_TRUE(module.hasDatParams());
}

// Connecting another folder first detaches the old database and ends its active transaction.
// Disconnecting clears hasDatParams. Disconnecting again, with nothing connected, still returns
// true and shows nothing.
TEST_F(TDMTest, CompanyConnectionIsReplacedAndReleased)
{
    auto& first = companyDatabase();
    auto& second = database("ndacc.fdb");
    TDM& module = DM();
    ASSERT_TRUE(module.fnAccDatConnected("", folderOf(first), false));
    module.IBTransactionDAT().start();

    // Another data set: the previous attachment goes first, and its
    // transaction with it.
    ASSERT_TRUE(module.fnAccDatConnected("", folderOf(second), false));
    EXPECT_FALSE(module.IBTransactionDAT().isActive());
    EXPECT_EQ(module.IBDatabaseDAT().databaseName(), second.path());

    EXPECT_TRUE(module.AccDatDisconnect("", false, false));
    EXPECT_FALSE(module.IBDatabaseDAT().isConnected());
    EXPECT_FALSE(module.hasDatParams());
    // Nothing to release is no failure.
    EXPECT_TRUE(module.AccDatDisconnect("", true, true));
    EXPECT_TRUE(messages.shown().empty());
}

TEST_F(TDMTest, BookkeepingRunsAroundTheCompanyConnection)
{
    companyDatabase();
    const std::string dataDir = ApplicationState().DataDir;
    TDM& module = DM();
    std::vector<std::string> calls;
    // Both hooks check that the connection is open, so the open record comes after attaching and
    // the close record before detaching. An empty folder reaches them as DataDir.
    module.bookkeeping().recordOpen = [&](TDM& m, const std::string& folder) {
        EXPECT_TRUE(m.IBDatabaseDAT().isConnected());
        calls.push_back("open " + folder);
        return true;
    };
    module.bookkeeping().recordClose = [&](TDM& m, const std::string& folder, bool recordClose,
                                           bool updateList) {
        EXPECT_TRUE(m.IBDatabaseDAT().isConnected());
        calls.push_back("close " + folder + " " + std::to_string(recordClose) +
                        std::to_string(updateList));
    };

    // Trace: recordOpen runs only on the connect with true. Disconnecting with both flags false
    // calls no hook. Flags true,false give "close dataDir 10", and false,true give "close dataDir
    // 01".
    ASSERT_TRUE(module.fnAccDatConnected("", "", false));
    ASSERT_TRUE(module.fnAccDatConnected("", "", true));
    module.AccDatDisconnect("", false, false);
    ASSERT_TRUE(module.fnAccDatConnected("", "", false));
    module.AccDatDisconnect("", true, false);
    ASSERT_TRUE(module.fnAccDatConnected("", "", false));
    module.AccDatDisconnect(dataDir, false, true);
    EXPECT_EQ(calls, (std::vector<std::string>{"open " + dataDir, "close " + dataDir + " 10",
                                               "close " + dataDir + " 01"}));
}

TEST_F(TDMTest, FailedBookkeepingStillReleasesTheConnection)
{
    companyDatabase();
    TDM& module = DM();
    // The throwing recordClose must not keep the connection: disconnecting still returns true,
    // detaches, and clears hasDatParams.
    module.bookkeeping().recordClose = [](TDM&, const std::string&, bool, bool) {
        throw fb::DatabaseError("lock conflict", -913, "40001", {335544345});
    };
    ASSERT_TRUE(module.fnAccDatConnected("", "", false));
    EXPECT_TRUE(module.AccDatDisconnect("", true, true));
    EXPECT_FALSE(module.IBDatabaseDAT().isConnected());
    EXPECT_FALSE(module.hasDatParams());
    // Logged, not shown: the bookkeeping has its own messages.
    EXPECT_TRUE(messages.shown().empty());
    // This failure goes to the ".txt" log file under AccDatDisconnect with the error code, not to
    // the ".log" file.
    EXPECT_NE(readBytes(logFile(".txt")).find("Error=TDM.AccDatDisconnect [335544345]"),
              std::string::npos);
}

TEST_F(TDMTest, FailedUseRecordingKeepsTheConnectionAndChecksNothing)
{
    companyDatabase();
    TDM& module = DM();
    // Counts hook calls. DataCheckSetting is 1, so only the failed open record can explain a count
    // of 0.
    int checks = 0;
    DataCheckHook() = [&](const std::string&, const std::string&, bool) {
        ++checks;
        return 0;
    };
    ApplicationState().DataCheckSetting = 1;
    module.bookkeeping().recordOpen = [](TDM&, const std::string&) -> bool {
        throw fb::DatabaseError("lock conflict", -913, "40001", {335544345});
    };
    // When recordOpen throws, the connect still returns true and keeps the connection. One message
    // is shown, and the data check is not run.
    EXPECT_TRUE(module.fnAccDatConnected("", "", true));
    EXPECT_TRUE(module.IBDatabaseDAT().isConnected());
    EXPECT_EQ(checks, 0);
    EXPECT_EQ(messages.shown().size(), 1u);
}

// ---- Failed company connections and the data check -------------------------

struct DataCheckCase {
    // Case name; the flag below says whether the data folder holds a file that is not a database.
    const char* name;
    // What stands in the data folder: nothing, or a file that is no database.
    bool garbageFile;
    // Value for DataCheckSetting; 1 lets a failed connect start the check.
    std::int32_t dataCheckSetting;
    // Whether the hook is expected to run once.
    bool checked;
};

void PrintTo(const DataCheckCase& c, std::ostream* out)
{
    *out << c.name;
}

class DataCheckAfterFailureTest : public TDMTest,
                                  public ::testing::WithParamInterface<DataCheckCase> {};

TEST_P(DataCheckAfterFailureTest, OnlyRealDamageIsExamined)
{
    // The connect always fails. A missing file never starts the check. A file that is not a
    // database starts it only with setting 1, and then the hook gets an empty host, the folder and
    // silent as 1. hasDatParams stays true after the failed connect.
    const DataCheckCase& c = GetParam();
    rendo::test::TemporaryFolder folder;
    if (c.garbageFile) {
        // 2000 repeats of a 15-byte text give 30000 bytes that are not a database.
        std::ofstream out(folder.path() / "ndacc.fdb", std::ios::binary);
        for (int i = 0; i < 2000; ++i) {
            out << "not a database ";
        }
    }
    ApplicationState().DataCheckSetting = c.dataCheckSetting;
    std::vector<std::string> checks;
    DataCheckHook() = [&](const std::string& host, const std::string& dataFolder, bool silent) {
        checks.push_back(host + "|" + dataFolder + "|" + std::to_string(silent));
        return 0;
    };

    EXPECT_FALSE(DM().fnAccDatConnected("", folder.path().string(), true));
    ASSERT_EQ(messages.shown().size(), 1U);
    EXPECT_EQ(messages.shown()[0].text.rfind(kDatConnectMessage, 0), 0U);
    if (c.checked) {
        EXPECT_EQ(checks, std::vector<std::string>{"|" + folder.path().string() + "|1"});
    } else {
        EXPECT_TRUE(checks.empty());
    }
    EXPECT_TRUE(DM().hasDatParams());
}

// Each case is named by its name field.
INSTANTIATE_TEST_SUITE_P(Cases, DataCheckAfterFailureTest,
                         ::testing::Values(DataCheckCase{"MissingFileSettingOn", false, 1, false},
                                           DataCheckCase{"NoDatabaseSettingOn", true, 1, true},
                                           DataCheckCase{"NoDatabaseSettingOff", true, 0, false}),
                         test::ParamName());

// RunDataCheck returns 1 without a hook. AsSet with setting 0 and the undefined value 2 both
// return 1 without calling the hook. Always, or AsSet with setting 1, returns the hook's result,
// here 0. A hook that throws gives 1.
TEST_F(TDMTest, RunDataCheckAnswersOneUnlessTheHookRuns)
{
    TDM& module = DM();
    EXPECT_EQ(module.RunDataCheck("h", "/d", true, DataCheckRun::Always), 1);  // no hook

    int calls = 0;
    DataCheckHook() = [&](const std::string&, const std::string&, bool) {
        ++calls;
        return 0;
    };
    ApplicationState().DataCheckSetting = 0;
    EXPECT_EQ(module.RunDataCheck("h", "/d", true, DataCheckRun::AsSet), 1);
    EXPECT_EQ(module.RunDataCheck("h", "/d", true, static_cast<DataCheckRun>(2)), 1);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(module.RunDataCheck("h", "/d", true, DataCheckRun::Always), 0);
    ApplicationState().DataCheckSetting = 1;
    EXPECT_EQ(module.RunDataCheck("h", "/d", false, DataCheckRun::AsSet), 0);
    EXPECT_EQ(calls, 2);

    DataCheckHook() = [](const std::string&, const std::string&, bool) -> std::int32_t {
        throw std::runtime_error("the check broke down");
    };
    EXPECT_EQ(module.RunDataCheck("h", "/d", false, DataCheckRun::Always), 1);
}

// ---- Validation --------------------------------------------------------------

// What the full validation makes of a file, as the program runs it: with its
// own database account, which the embedded engine refuses for validation
// (only SYSDBA or the owner may), as well as with SYSDBA.
TEST_F(TDMTest, ValidationTellsSoundDamagedAndNotRunApart)
{
    // Each case sets the account and picks a file and protocol. Broken files are made from a copy,
    // so the company file stays sound for the later cases.
    enum class File { Sound, DamagedPage, NoDatabase, Missing, Busy };
    struct Case {
        const char* name;
        std::string account;
        File file;
        ServiceProtocol protocol;
        ValidationOutcome outcome;
    };
    const std::string programAccount(settings::kDefaultDbUser);
    const Case cases[] = {
        {"sound, program account", programAccount, File::Sound, ServiceProtocol::Local,
         ValidationOutcome::Sound},
        {"sound, SYSDBA", "SYSDBA", File::Sound, ServiceProtocol::Local, ValidationOutcome::Sound},
        {"broken data page", programAccount, File::DamagedPage, ServiceProtocol::Local,
         ValidationOutcome::Damaged},
        {"no database at all", programAccount, File::NoDatabase, ServiceProtocol::Local,
         ValidationOutcome::Damaged},
        // Nothing is known of a file the check cannot open.
        {"missing file", programAccount, File::Missing, ServiceProtocol::Local,
         ValidationOutcome::NotRun},
        {"file in use", programAccount, File::Busy, ServiceProtocol::Local,
         ValidationOutcome::NotRun},
        {"unknown protocol", programAccount, File::Sound, static_cast<ServiceProtocol>(1),
         ValidationOutcome::NotRun},
    };
    // The scratch attachment is closed so that only the Busy case finds the file in use.
    auto& company = companyDatabase();
    company.attachment().detach();
    rendo::test::TemporaryFolder copies;
    TDM& module = DM();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ApplicationState().DbUser = c.account;
        std::string path = company.path();
        std::optional<fb::Attachment> busy;
        if (c.file == File::DamagedPage || c.file == File::NoDatabase) {
            path = (copies.path() / "copy.fdb").string();
            fs::copy_file(company.path(), path, fs::copy_options::overwrite_existing);
            if (c.file == File::DamagedPage) {
                fb::test::damageDataPage(path);
            } else {
                // The copy is truncated and filled with 20000 'x' bytes, so the file is no
                // database at all.
                std::ofstream(path, std::ios::trunc) << std::string(20000, 'x');
            }
        } else if (c.file == File::Missing) {
            path = (copies.path() / "missing.fdb").string();
        } else if (c.file == File::Busy) {
            // A second attachment, held for this case only, keeps the file busy.
            busy.emplace(company.attachAgain());
        }
        const DatabaseValidation validation = module.ValidateDatabase(c.protocol, "", path);
        EXPECT_EQ(validation.outcome, c.outcome) << validation.reason;
        // A reason is given exactly when the validation did not run.
        EXPECT_EQ(validation.reason.empty(), c.outcome != ValidationOutcome::NotRun);
    }
    EXPECT_TRUE(messages.shown().empty());
}

TEST_F(TDMTest, ValidationGivesTheCompanyConnectionBack)
{
    // The scratch attachment is closed, so the module's connection is the only one on the file.
    auto& company = companyDatabase();
    company.attachment().detach();
    TDM& module = DM();
    ASSERT_TRUE(module.fnAccDatConnected("", "", false));

    // The module's own connection would keep the check from running.
    EXPECT_EQ(module.ValidateDatabase(ServiceProtocol::Local, "", company.path()).outcome,
              ValidationOutcome::Sound);
    // The module closed its own connection so the check could run, then attached again, and the
    // counted row shows that the connection works.
    EXPECT_TRUE(module.IBDatabaseDAT().isConnected());
    EXPECT_EQ(countRows(module.IBTransactionDAT()), 1);

    // Also when the check fails.
    rendo::test::TemporaryFolder folder;
    // A file of 20000 'x' bytes gives Damaged, and the company connection is still given back.
    const std::string garbage = (folder.path() / "garbage.fdb").string();
    std::ofstream(garbage) << std::string(20000, 'x');
    EXPECT_EQ(module.ValidateDatabase(ServiceProtocol::Local, "", garbage).outcome,
              ValidationOutcome::Damaged);
    EXPECT_TRUE(module.IBDatabaseDAT().isConnected());
}

// ---- Who has a database attached (this process's engine) ---------------------

TEST_F(TDMTest, AttachedDatabaseCheckLeavesOutOrCountsTheOwnConnection)
{
    // The same rule as over TCP, here with the process's own engine and an empty host.
    auto& company = companyDatabase();
    company.attachment().detach();
    const std::string folder = folderOf(company);
    TDM& module = DM();
    ASSERT_TRUE(module.fnAccDatConnected("", folder, false));

    EXPECT_TRUE(module.AccDatInConnection(DatabaseKind::Company, "", true, folder));
    EXPECT_FALSE(module.AccDatInConnection(DatabaseKind::Company, "", false, folder));
    EXPECT_TRUE(module.IBDatabaseDAT().isConnected());
    {
        fb::Attachment other = company.attachAgain();
        EXPECT_TRUE(module.AccDatInConnection(DatabaseKind::Company, "", false, folder));
    }
    // Another file of the same folder is not the one asked for.
    EXPECT_FALSE(module.AccDatInConnection(DatabaseKind::System, "", true, folder));
    // A folder of blanks, including U+3000, finds no database and shows no message.
    EXPECT_FALSE(module.AccDatInConnection(DatabaseKind::Company, "", true, "  \u3000"));
    EXPECT_TRUE(messages.shown().empty());
}

TEST_F(TDMTest, AttachedDatabaseCheckOfTheSystemDatabase)
{
    // The scratch attachment is closed, so afterwards only the module holds the system file.
    systemDatabase().attachment().detach();
    TDM& module = DM();
    ASSERT_TRUE(module.fnAccDefConnected("", ConnectFailure::Report));
    const std::string folder = ApplicationState().SystemDir;
    EXPECT_TRUE(module.AccDatInConnection(DatabaseKind::System, "", true, folder));
    EXPECT_FALSE(module.AccDatInConnection(DatabaseKind::System, "", false, folder));
    EXPECT_TRUE(module.IBDatabaseDEF().isConnected());
}

// ---- The transaction rule through the module ----------------------------------

TEST_F(TDMTest, DataListLookupJoinsAnActiveTransactionAndLeavesIt)
{
    systemDatabase();
    TSystemDef& state = ApplicationState();
    state.ServerMode = ServerModeKind::Client;
    state.HostName = "127.0.0.1";
    TDM& module = DM();
    ASSERT_TRUE(module.fnAccDefConnected("", ConnectFailure::Report));
    fb::Transaction& transaction = module.IBTransactionDEF();

    transaction.start();
    // The stored path differs in case from the one looked up, "/srv/Norden/Data/7" against
    // "/srv/norden/DATA/7", and is still found.
    insertDataListRow(transaction, 7, "/srv/Norden/Data/7");
    std::int32_t rec = -1;
    std::int32_t childRow = -1;
    module.GetDataListRecNo("/srv/norden/DATA/7", rec, childRow);
    // The row is only visible inside the caller's transaction, which the
    // lookup neither committed nor ended.
    EXPECT_EQ(rec, 7);
    // The lookup joined the caller's active transaction, which is the only place the uncommitted
    // row is visible, and left it active.
    EXPECT_EQ(childRow, 0);
    EXPECT_TRUE(transaction.isActive());
    transaction.rollback();

    // After the rollback the row is gone, so rec is 0, and the lookup starts and ends its own
    // transaction, leaving none active.
    module.GetDataListRecNo("/srv/norden/DATA/7", rec, childRow);
    EXPECT_EQ(rec, 0);
    EXPECT_FALSE(transaction.isActive());

    {
        fb::TransactionScope scope(transaction);
        insertDataListRow(transaction, 8, "/srv/norden/data/8");
        scope.commit();
    }
    // A committed row is found through the lookup's own transaction, with the path in upper case.
    module.GetDataListRecNo("/SRV/NORDEN/DATA/8", rec, childRow);
    EXPECT_EQ(rec, 8);
    EXPECT_FALSE(transaction.isActive());
}

// Without a system connection the lookup leaves rec and childRow at 0 and shows nothing.
TEST_F(TDMTest, DataListLookupFailuresAreSilent)
{
    TSystemDef& state = ApplicationState();
    state.ServerMode = ServerModeKind::Client;
    state.HostName = "127.0.0.1";
    std::int32_t rec = -1;
    std::int32_t childRow = -1;
    // Not connected.
    DM().GetDataListRecNo("/srv/DATA/3/4", rec, childRow);
    EXPECT_EQ(rec, 0);
    EXPECT_EQ(childRow, 0);
    EXPECT_TRUE(messages.shown().empty());

    // Stand-alone needs no database.
    state.ServerMode = ServerModeKind::StandAlone;
    // In stand-alone mode the path is split as SplitLocalDataPath does: "/srv/DATA/3/4" gives 3
    // and 4.
    DM().GetDataListRecNo("/srv/DATA/3/4", rec, childRow);
    EXPECT_EQ(rec, 3);
    EXPECT_EQ(childRow, 4);
}

TEST_F(TDMTest, QueriesAreBoundToTheRightTransaction)
{
    // "ACCDEF" always binds the DEF transaction. "ACCDAT" binds DAT, or DATSS when the flag is
    // true. For CreateAccSQL with an empty name, 1 binds DATSS, while 2 and 0 bind DAT. A new
    // query has no SQL and is not prepared.
    TDM& module = DM();
    struct Case {
        std::unique_ptr<AccQuery> query;
        fb::Transaction* expected;
    };
    Case cases[] = {
        {module.CreateAccQuery("ACCDEF", false), &module.IBTransactionDEF()},
        {module.CreateAccQuery("ACCDEF", true), &module.IBTransactionDEF()},
        {module.CreateAccQuery("ACCDAT", false), &module.IBTransactionDAT()},
        {module.CreateAccQuery("ACCDAT", true), &module.IBTransactionDATSS()},
        {module.CreateAccSQL("ACCDEF", 1), &module.IBTransactionDEF()},
        {module.CreateAccSQL("", 1), &module.IBTransactionDATSS()},
        {module.CreateAccSQL("", 2), &module.IBTransactionDAT()},
        {module.CreateAccSQL("", 0), &module.IBTransactionDAT()},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(cases[i].query, nullptr);
        EXPECT_EQ(&cases[i].query->transaction(), cases[i].expected);
        EXPECT_TRUE(cases[i].query->sql().empty());
        EXPECT_FALSE(cases[i].query->isPrepared());
    }
}

TEST_F(TDMTest, QueryRunsOnItsDatabase)
{
    // The true flag binds the query to IBTransactionDATSS. statement() throws a DatabaseError
    // until prepare has been called.
    companyDatabase();
    TDM& module = DM();
    ASSERT_TRUE(module.fnAccDatConnected("", "", false));
    auto query = module.CreateAccQuery("ACCDAT", true);
    EXPECT_THROW(query->statement(), fb::DatabaseError);
    fb::TransactionScope scope(query->transaction());
    fb::Cursor cursor = query->prepare("SELECT NAME FROM T WHERE ID=:ID").openCursor();
    // The parameter is NULL until set: no row.
    EXPECT_FALSE(cursor.fetch());
    query->statement().setInt32("ID", 1);
    fb::Cursor second = query->statement().openCursor();
    ASSERT_TRUE(second.fetch());
    EXPECT_EQ(second.getString("NAME"), "QWERTYUIOPASDFGHJKLZXCVBNM0123456789");
    scope.commit();
}

// ---- File-manager database -----------------------------------------------------

TEST_F(TDMTest, FileManagerDatabaseOnlyWhenItsFileExists)
{
    // The file-manager database is connected only when ndfileman.fdb exists in SystemDir. A second
    // call while connected also returns true.
    TSystemDef& state = ApplicationState();
    rendo::test::TemporaryFolder empty;
    state.SystemDir = empty.path().string();
    EXPECT_FALSE(DM().fnFileManConnected(""));

    auto& fileMan = database("ndfileman.fdb");
    state.SystemDir = folderOf(fileMan);
    EXPECT_TRUE(DM().fnFileManConnected(""));
    EXPECT_TRUE(DM().IBFileMan().isConnected());
    EXPECT_TRUE(DM().fnFileManConnected(""));

    // A file that is no database: false, without a word.
    std::ofstream(empty.path() / "ndfileman.fdb") << "not a database";
    // freeDM drops the connected module, so the new module looks again in the folder that now
    // holds a file that is not a database.
    freeDM();
    state.SystemDir = empty.path().string();
    EXPECT_FALSE(DM().fnFileManConnected(""));
    EXPECT_TRUE(messages.shown().empty());
}

// ---- Dropping a company database ----------------------------------------------

TEST_F(TDMTest, DropDatabase)
{
    // The database is created and its attachment closed before the module drops it.
    rendo::test::TemporaryFolder folder;
    {
        fb::Attachment created;
        created.create((folder.path() / "ndacc.fdb").string(), fb::test::embeddedOptions());
    }
    TDM& module = DM();
    // An empty folder returns false without a message, because no message is shown until the
    // second drop below.
    EXPECT_FALSE(module.AccDatDropDatabase("", ""));
    EXPECT_TRUE(module.AccDatDropDatabase("", folder.path().string()));
    EXPECT_FALSE(fs::exists(folder.path() / "ndacc.fdb"));
    EXPECT_TRUE(messages.shown().empty());

    // Dropping again, with the file gone, returns false and shows one message that starts with the
    // drop-failure text.
    EXPECT_FALSE(module.AccDatDropDatabase("", folder.path().string()));
    ASSERT_EQ(messages.shown().size(), 1U);
    EXPECT_EQ(messages.shown()[0].text.rfind("ユーザーデータベースの削除処理に失敗しました。\r"
                                             "接続パスを確認して下さい。\r\r[詳細情報]\r",
                                             0),
              0U);
}

}  // namespace
}  // namespace rendo
