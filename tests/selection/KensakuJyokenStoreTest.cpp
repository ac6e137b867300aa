/*
 * Exercises SelectRecord, UpdateRecordSortField and UpdateRecord against the system database of a
 * sample site that is built once and shared by the whole suite. Each test starts from an emptied
 * KENSAKUJYOKEN table and a fresh connection, and works for the operator kSearchAdmin. Results are
 * checked in two ways: through the functions themselves, and by raw SQL through stored(), which
 * releases the module first. The last two tests break the table or drop the connection. They then
 * expect false results, shown messages and log entries rather than exceptions.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "common/ApplicationProfile.h"
#include "common/ApplicationState.h"
#include "database/TDM.h"
#include "selection/core/TDataKensakuRec.h"
#include "support/ModuleTestSupport.h"
#include "support/ScopedEnvironment.h"
#include "support/ShellTestSupport.h"
#include "support/TemporaryFolder.h"

namespace rendo {
namespace {

// Operator code that keys every row the tests read or write; keyOf() and stored() both use it.
constexpr std::int32_t kSearchAdmin = 100000010;

// The conditions rows of a sample installation's system database.
class KensakuJyokenStoreTest : public test::ModuleTest {
protected:
    static void SetUpTestSuite()
    {
        // Built once per suite, because each SetUp clears the only table the tests touch.
        s_folder = std::make_unique<test::TemporaryFolder>();
        s_site = std::make_unique<test::SampleSite>(s_folder->path() / "site", 1, 1);
    }
    static void TearDownTestSuite()
    {
        // The site lives inside the temporary folder, so it is released before that folder.
        s_site.reset();
        s_folder.reset();
    }
    void SetUp() override
    {
        test::ModuleTest::SetUp();
        // Gives each test its own common data folder, so profile files from one test never reach
        // another.
        m_environment.set("RENDO_COMMON_APPDATA", (m_work.path() / "common").string());
        FillDefaultProfile(ApplicationProfile());
        ApplicationState().SystemDir = s_site->layout().systemDir;
        ApplicationState().OperatorCode = kSearchAdmin;
        // With the table empty, each test's first SelectRecord finds no row, which is the case the
        // first test relies on.
        test::runSql(s_site->layout().systemDatabase, "DELETE FROM KENSAKUJYOKEN");
        ASSERT_TRUE(DM().fnAccDefConnected("", ConnectFailure::Report));
    }
    static long long stored(const std::string& column, std::int32_t listType)
    {
        // The module is freed before the raw query, so the value read is the one that reached the
        // database file; this is why the sort test reconnects at the start of each pass.
        freeDM();
        // Reads the named column of the one row for this operator and list type; the first test
        // expects -1 when no row matches.
        return test::queryNumber(s_site->layout().systemDatabase,
                                 "SELECT " + column + " FROM KENSAKUJYOKEN WHERE OPCODE = " +
                                     std::to_string(kSearchAdmin) +
                                     " AND LISTTYPE = " + std::to_string(listType));
    }
    static TDataKensakuRec keyOf(std::int32_t listType)
    {
        // Only the key fields are set; SelectRecord has to fill everything else.
        TDataKensakuRec record;
        record.OPCODE = kSearchAdmin;
        record.LISTTYPE = listType;
        return record;
    }

    static std::unique_ptr<test::TemporaryFolder> s_folder;
    static std::unique_ptr<test::SampleSite> s_site;
    test::TemporaryFolder m_work;
    test::ScopedEnvironment m_environment;
};

std::unique_ptr<test::TemporaryFolder> KensakuJyokenStoreTest::s_folder;
std::unique_ptr<test::SampleSite> KensakuJyokenStoreTest::s_site;

TEST_F(KensakuJyokenStoreTest, TheFirstReadCreatesTheEmptyRow)
{
    // The stale name and sort column check that reading a missing row clears the caller's values
    // instead of keeping them.
    TDataKensakuRec record = keyOf(0);
    record.DATANAME = "left over";
    record.SORTCOL = 4;
    ASSERT_TRUE(SelectRecord(DM(), record));
    EXPECT_EQ(record.OPCODE, kSearchAdmin);
    EXPECT_TRUE(record.DATANAME.empty());
    EXPECT_EQ(record.SORTCOL, 0);
    EXPECT_EQ(stored("SORTCOL", 0), 0);
    // A result of -1 means no row, so the read created only the list type it was asked for.
    EXPECT_EQ(stored("OPCODE", 1), -1) << "only list type 0 was created";
    EXPECT_TRUE(messages.shown().empty());
}

TEST_F(KensakuJyokenStoreTest, TheSortIsStoredAsItsCodeAndReadBackAsAColumn)
{
    struct Case {
        std::int32_t column;
        std::int32_t code;
    };
    // Each pair is a grid column and the code expected in the table, e.g. column 1 is stored as 6
    // and column 2 as 1, while 0 stays 0.
    for (const Case c : {Case{1, 6}, Case{2, 1}, Case{6, 5}, Case{0, 0}}) {
        ASSERT_TRUE(DM().fnAccDefConnected("", ConnectFailure::Report));
        TDataKensakuRec record = keyOf(0);
        ASSERT_TRUE(SelectRecord(DM(), record));
        record.SORTCOL = c.column;
        record.SORTTYPE = 1;
        // The sort update writes only the sort fields, so this name must come back empty.
        record.DATANAME = "not stored by the sort update";
        ASSERT_TRUE(UpdateRecordSortField(DM(), record));
        TDataKensakuRec again = keyOf(0);
        ASSERT_TRUE(SelectRecord(DM(), again));
        EXPECT_EQ(again.SORTCOL, c.column);
        EXPECT_EQ(again.SORTTYPE, 1);
        EXPECT_TRUE(again.DATANAME.empty());
        // The raw column holds the code, while SelectRecord returned the grid column.
        EXPECT_EQ(stored("SORTCOL", 0), c.code) << c.column;
    }
}

TEST_F(KensakuJyokenStoreTest, TheFullUpdateStoresEveryFieldOfItsListTypeOnly)
{
    // Both rows exist before the update, so the test can show that the update of list type 1
    // leaves list type 0 alone.
    TDataKensakuRec shared = keyOf(1);
    ASSERT_TRUE(SelectRecord(DM(), shared));
    TDataKensakuRec own = keyOf(0);
    ASSERT_TRUE(SelectRecord(DM(), own));
    shared.JYOKENUSE = 1;
    shared.DATATYPE = -13;
    shared.CODETYPE = 2;
    shared.DATACODE = "A1";
    shared.DATANAME = "山田";
    shared.TANTO = 7;
    shared.DATAVER = "9.5";
    shared.SEIHINNAME = "ノルデン財務";
    shared.SORTCOL = 3;
    shared.SORTTYPE = 1;
    ASSERT_TRUE(UpdateRecord(DM(), shared));
    TDataKensakuRec back = keyOf(1);
    ASSERT_TRUE(SelectRecord(DM(), back));
    EXPECT_EQ(back.JYOKENUSE, 1);
    EXPECT_EQ(back.DATATYPE, -13);
    EXPECT_EQ(back.CODETYPE, 2);
    EXPECT_EQ(back.DATACODE, "A1");
    EXPECT_EQ(back.DATANAME, "山田");
    EXPECT_EQ(back.TANTO, 7);
    EXPECT_EQ(back.DATAVER, "9.5");
    EXPECT_EQ(back.SEIHINNAME, "ノルデン財務");
    EXPECT_EQ(back.SORTCOL, 3);
    EXPECT_EQ(back.SORTTYPE, 1);
    // List type 0 keeps its default of 0.
    EXPECT_EQ(stored("JYOKENUSE", 0), 0);
}

TEST_F(KensakuJyokenStoreTest, FailuresAreReportedWithTheirLocationAndTheDialogGoesOn)
{
    freeDM();
    // Without SORTTYPE, every statement that names it fails, while the connection still opens.
    test::runSql(s_site->layout().systemDatabase, "ALTER TABLE KENSAKUJYOKEN DROP SORTTYPE");
    ASSERT_TRUE(DM().fnAccDefConnected("", ConnectFailure::Report));
    TDataKensakuRec record = keyOf(0);
    const bool read = SelectRecord(DM(), record);
    const bool sorted = UpdateRecordSortField(DM(), record);
    const bool updated = UpdateRecord(DM(), record);
    // The log is read before freeing; the column is then restored so the shared site stays usable
    // for later tests.
    const std::string log = readBytes(logFile(".log"));
    freeDM();
    test::runSql(s_site->layout().systemDatabase,
                 "ALTER TABLE KENSAKUJYOKEN ADD SORTTYPE INTEGER DEFAULT 0");

    EXPECT_FALSE(read);
    EXPECT_FALSE(sorted);
    EXPECT_FALSE(updated);
    EXPECT_EQ(record.OPCODE, kSearchAdmin);
    // One message per failed call; the two update failures share the same text.
    ASSERT_EQ(messages.shown().size(), 3u);
    EXPECT_NE(messages.shown()[0].text.find("検索条件レコードの参照に失敗しました。"),
              std::string::npos);
    EXPECT_NE(messages.shown()[1].text.find("検索条件レコードの更新に失敗しました。"),
              std::string::npos);
    // Each log entry names its function with the class prefix.
    EXPECT_NE(log.find("Error=TDataListKensakuBox.SelectRecord ["), std::string::npos);
    EXPECT_NE(log.find("Error=TDataListKensakuBox.UpdateRecordSortField ["), std::string::npos);
    EXPECT_NE(log.find("Error=TDataListKensakuBox.UpdateRecord ["), std::string::npos);
}

// The system database gone (a server that stopped): the transaction cannot
// even start, and that is reported like any failure instead of escaping the
// dialog.
TEST_F(KensakuJyokenStoreTest, ASystemDatabaseThatIsGoneIsReportedNotThrown)
{
    // The module is released and not reconnected, so the calls below run without the connection
    // SetUp opened.
    freeDM();
    TDataKensakuRec record = keyOf(0);
    // Both start true, so the false results below show that each call returned and reported a
    // failure.
    bool read = true;
    bool sorted = true;
    EXPECT_NO_THROW(read = SelectRecord(DM(), record));
    EXPECT_NO_THROW(sorted = UpdateRecordSortField(DM(), record));
    freeDM();

    EXPECT_FALSE(read);
    EXPECT_FALSE(sorted);
    ASSERT_EQ(messages.shown().size(), 2u);
    EXPECT_NE(messages.shown()[0].text.find("検索条件レコードの参照に失敗しました。"),
              std::string::npos);
}

}  // namespace
}  // namespace rendo
