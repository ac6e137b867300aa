/*
 * Exercises TDataSentakuListCtl in shared-server mode against the system database's SERVERDATALIST
 * and CHILD_SERVERDATALIST tables. Each test seeds rows through raw SQL with insert and
 * insertChild, builds a store with sharedStore, and calls ServerExecute, the shared row and child
 * writers or NextSharedFolderName. It then compares the store's records and children, and the
 * table contents read back through systemValue, with expected values. SetUp fixes the group to
 * 10000, so rows of group 20000 or drive Y stand for rows the store must skip. Most tests also
 * require that no message was shown and that the default transaction is left inactive.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/ApplicationProfile.h"
#include "common/ApplicationState.h"
#include "database/TDM.h"
#include "database/TDataSentakuListCtl.h"
#include "firebird/Transaction.h"
#include "support/SettingsTestSupport.h"

// Rows name only the columns a case is about.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace rendo {
namespace {

// A row of the shared list as a test writes it.
struct SharedRow {
    // REC is the number that insertChild's rec refers to; DRIVELETTER and GROUPID default to drive
    // X and group 10000, so a row is listed unless a case overrides one of them.
    std::int32_t REC = 0;
    std::string PASNAME;
    std::string ENTTEXT;
    std::int32_t NENDO = 0;
    // insert splices this into a DATE '...' literal, so it must be an ISO year-month-day date.
    const char* KISHU = "2024-04-01";
    std::int32_t VER_MAJOR = 0;
    std::int32_t VER_MINOR1 = 0;
    std::string DATACODE;
    const char* DRIVELETTER = "X";
    std::int32_t GROUPID = 10000;
};

class DataSentakuListCtlSharedTest : public test::SettingsTest {
protected:
    // Every test in this fixture works in group 10000 with a DataListCnt of 120; TearDown puts
    // DataListCnt back to 0.
    void SetUp() override
    {
        SettingsTest::SetUp();
        connectSystem();
        ApplicationState().GroupId = 10000;
        ApplicationState().EraDisplay = 0;
        ApplicationProfile().DataListCnt = 120;
    }
    void TearDown() override
    {
        ApplicationProfile().DataListCnt = 0;
        SettingsTest::TearDown();
    }

    // Builds the statement by splicing the fields into the SQL text, so no text field may contain
    // a single quote; an empty ENTTEXT makes an unnamed entry.
    void insert(const SharedRow& row)
    {
        runOnSystem(
            "INSERT INTO SERVERDATALIST(GROUPID,DRIVELETTER,REC,PASNAME,ENTTEXT,NENDO,KISHU,"
            "VER_MAJOR,VER_MINOR1,DATACODE) VALUES(" +
            std::to_string(row.GROUPID) + ",'" + row.DRIVELETTER + "'," + std::to_string(row.REC) +
            ",'" + row.PASNAME + "','" + row.ENTTEXT + "'," + std::to_string(row.NENDO) +
            ",DATE '" + row.KISHU + "'," + std::to_string(row.VER_MAJOR) + "," +
            std::to_string(row.VER_MINOR1) + ",'" + row.DATACODE + "')");
    }
    // Child rows always go to group 10000; the drive defaults to X, the drive the listing tests
    // read.
    void insertChild(std::int32_t rec, std::int32_t rowNo, const std::string& pasName,
                     const char* drive = "X")
    {
        runOnSystem(
            "INSERT INTO CHILD_SERVERDATALIST(GROUPID,DRIVELETTER,REC,ROWNO,PASNAME) "
            "VALUES(10000,'" +
            std::string(drive) + "'," + std::to_string(rec) + "," + std::to_string(rowNo) + ",'" +
            pasName + "')");
    }

    // Only SharedServerMode is set; the local store at the end of the first test shows
    // ServerExecute does nothing while the flag is false.
    static TDataSentakuListCtl sharedStore(TDM& module)
    {
        TDataSentakuListCtl store(module);
        store.SharedServerMode = true;
        return store;
    }

    // REC of each record in list order, the form the expected vectors use.
    static std::vector<std::int32_t> numbers(const std::vector<TDataSentakuRec>& records)
    {
        std::vector<std::int32_t> result;
        for (const auto& record : records) {
            result.push_back(record.REC);
        }
        return result;
    }
    // A template, so one helper serves both store.records and store.children when they are
    // compared by PASNAME.
    template <typename Records>
    static std::vector<std::string> paths(const Records& records)
    {
        std::vector<std::string> result;
        for (const auto& record : records) {
            result.push_back(record.PASNAME);
        }
        return result;
    }
};

// Named entries come first in the order asked for, then the unnamed entries
// and the areas by path; a path sort reads all rows in one order.
TEST_F(DataSentakuListCtlSharedTest, StoredListOrdersNamedThenUnnamedEntries)
{
    // Named rows 1, 3 and 5 differ in every sortable column so that each key gives its own order:
    // NENDO 2022/2024/2023, KISHU 2022/2021/2023, versions 1.2/2.0/1.0 and DATACODE C3/C1/C2.
    insert({.REC = 1,
            .PASNAME = "/s/sv0001",
            .ENTTEXT = "B",
            .NENDO = 2022,
            .KISHU = "2022-04-01",
            .VER_MAJOR = 1,
            .VER_MINOR1 = 2,
            .DATACODE = "C3"});
    // ENTTEXT 空き領域 here, 新しい領域 on REC 6 and the empty text on REC 4 all make unnamed entries.
    insert({.REC = 2, .PASNAME = "/s/sv0002", .ENTTEXT = "空き領域"});
    insert({.REC = 3,
            .PASNAME = "/s/sv0003",
            .ENTTEXT = "A",
            .NENDO = 2024,
            .KISHU = "2021-01-01",
            .VER_MAJOR = 2,
            .DATACODE = "C1"});
    insert({.REC = 4, .PASNAME = "/s/sv0004", .ENTTEXT = ""});
    insert({.REC = 5,
            .PASNAME = "/s/sv0005",
            .ENTTEXT = "C",
            .NENDO = 2023,
            .KISHU = "2023-10-01",
            .VER_MAJOR = 1,
            .VER_MINOR1 = 0,
            .DATACODE = "C2"});
    // REC 6 has the lowest path, sv0000, which is why it leads every path-ordered expectation.
    insert({.REC = 6, .PASNAME = "/s/sv0000", .ENTTEXT = "新しい領域"});
    // Another drive and another group are not in the list.
    insert({.REC = 7, .PASNAME = "/t/sv0001", .ENTTEXT = "Z", .DRIVELETTER = "Y"});
    insert({.REC = 8, .PASNAME = "/s/sv0009", .ENTTEXT = "Y", .GROUPID = 20000});
    // ROWNO 2 gets the path ending in b and ROWNO 1 the path ending in c, so the expected b, c
    // order shows children come back by path, not by ROWNO; the drive Y child of REC 7 must not
    // appear.
    insertChild(1, 2, "/s/sv0001/b");
    insertChild(1, 1, "/s/sv0001/c");
    insertChild(7, 1, "/t/sv0001/a", "Y");
    struct Case {
        std::int32_t sortKey;
        bool descending;
        std::vector<std::int32_t> expected;
    };
    // Unnamed entries stay in path order, sv0000, sv0002, sv0004, whatever the key or direction.
    const std::vector<std::int32_t> unnamed = {6, 2, 4};
    auto named = [&](std::vector<std::int32_t> first) {
        first.insert(first.end(), unnamed.begin(), unnamed.end());
        return first;
    };
    // Each named order matches one column: key 2 follows ENTTEXT A, B, C to give 3, 1, 5; key 3
    // follows NENDO 2022, 2023, 2024 to give 1, 5, 3; key 6 follows versions 1.0, 1.2, 2.0 to give
    // 5, 1, 3; key 7 follows DATACODE C1, C2, C3 to give 3, 5, 1. Key 4 agrees with KISHU 2021,
    // 2022, 2023. Key 5 sorts all six rows by path, and descending reverses the whole list.
    const Case cases[] = {
        {2, false, named({3, 1, 5})},
        {2, true, named({5, 1, 3})},
        {3, false, named({1, 5, 3})},
        {3, true, named({3, 5, 1})},
        {4, false, named({3, 1, 5})},
        {4, true, named({5, 1, 3})},
        {6, false, named({5, 1, 3})},
        {6, true, named({3, 1, 5})},
        {7, false, named({3, 5, 1})},
        {7, true, named({1, 5, 3})},
        {5, false, {6, 1, 2, 3, 4, 5}},
        {5, true, {5, 4, 3, 2, 1, 6}},
        // Any other key: by path, whatever descending says.
        {1, true, {6, 1, 2, 3, 4, 5}},
        {0, false, {6, 1, 2, 3, 4, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("sort " + std::to_string(c.sortKey) + (c.descending ? " descending" : ""));
        TDataSentakuListCtl store = sharedStore(DM());
        // The drive is passed as X: and DriveLetter comes back as X, so the colon is dropped.
        store.ServerExecute(0, "X:", "/s", c.descending, c.sortKey);
        EXPECT_EQ(numbers(store.records), c.expected);
        EXPECT_EQ(store.DriveLetter, "X");
        EXPECT_EQ(paths(store.children), (std::vector<std::string>{"/s/sv0001/b", "/s/sv0001/c"}));
        for (const TDataSentakuRec& record : store.records) {
            // Only REC 1 has children on drive X, two of them; in shared mode LocalPath is the
            // stored path unchanged.
            EXPECT_EQ(record.ChildCount, record.REC == 1 ? 2 : 0);
            EXPECT_EQ(record.LocalPath, record.PASNAME);
        }
    }
    EXPECT_TRUE(messages.shown().empty());
    EXPECT_FALSE(DM().IBTransactionDEF().isActive());

    // Outside the shared server's mode the store leaves these lists alone.
    TDataSentakuListCtl local(DM());
    // Without SharedServerMode, reading leaves records empty and rebuild mode 1 deletes nothing:
    // all eight seeded rows remain.
    local.ServerExecute(0, "X", "/s", false, 5);
    EXPECT_TRUE(local.records.empty());
    local.ServerExecute(1, "X", "/s", false, 5);
    EXPECT_EQ(systemValue("SELECT COUNT(*) FROM SERVERDATALIST"), "8");
}

TEST_F(DataSentakuListCtlSharedTest, RebuildingEmptiesTheDriveAndReadsTheFolders)
{
    // Drives X and Y each start with one parent row and one child row, so the test can see that
    // the rebuild's deletion reaches drive X alone.
    insert({.REC = 1, .PASNAME = "/s/sv0001", .ENTTEXT = "A"});
    insert({.REC = 2, .PASNAME = "/t/sv0001", .ENTTEXT = "B", .DRIVELETTER = "Y"});
    insertChild(1, 1, "/s/sv0001/a");
    insertChild(2, 1, "/t/sv0001/a", "Y");
    const std::filesystem::path share = folders.path() / "共有";
    // The folders are created out of order; the records come back sorted, sv0001 before sv0002,
    // and a before b.
    for (const char* folder : {"sv0002/b", "sv0002/a", "sv0001"}) {
        std::filesystem::create_directories(share / folder);
    }
    // Plain files, whether at the top level or inside an area, are taken as neither areas nor
    // members.
    folders.write("共有/notes.txt", "not an area");
    folders.write("共有/sv0001/ndacc.fdb", "not a folder");
    // Links that lead out of the shared folder name no area; one that stays
    // inside it does.
    std::filesystem::create_directories(folders.path() / "elsewhere/member");
    std::filesystem::create_directory_symlink(folders.path() / "elsewhere", share / "sv0003");
    std::filesystem::create_directory_symlink(folders.path() / "elsewhere/member",
                                              share / "sv0002/c");
    // This relative link resolves to sv0002/a, which is inside the share, so sv0001 gets it as its
    // one member, listed under the link's path.
    std::filesystem::create_directory_symlink("../sv0002/a", share / "sv0001/inside");

    TDataSentakuListCtl store = sharedStore(DM());
    // Mode 1 deletes drive X's rows from both tables and builds the list from the folder tree.
    store.ServerExecute(1, "X", share.string(), false, 0);

    // Only drive Y's rows remain: the folders found are held in records and children, not written
    // to the tables.
    EXPECT_EQ(systemValue("SELECT LIST(DRIVELETTER) FROM SERVERDATALIST"), "Y");
    EXPECT_EQ(systemValue("SELECT LIST(DRIVELETTER) FROM CHILD_SERVERDATALIST"), "Y");
    const std::string root = share.string();
    ASSERT_EQ(paths(store.records), (std::vector<std::string>{root + "/sv0001", root + "/sv0002"}));
    EXPECT_EQ(paths(store.children),
              (std::vector<std::string>{root + "/sv0001/inside", root + "/sv0002/a",
                                        root + "/sv0002/b"}));
    // Every rebuilt area carries the text 空き領域, year 0, a period that is just the separator,
    // NETDRIVE 1 and the caller's group.
    for (const TDataSentakuRec& record : store.records) {
        EXPECT_EQ(record.ENTTEXT, "空き領域");
        EXPECT_EQ(record.NENDO, 0);
        EXPECT_EQ(record.PeriodText, "～");
        EXPECT_EQ(record.NETDRIVE, 1);
        EXPECT_EQ(record.GROUPID, 10000);
    }
    // store.children is one flat list across parents: index 0 is sv0001's member, so sv0002's
    // members sit at 1 and 2, numbered 1 and 2 in path order with GASSAN 10.
    EXPECT_EQ(store.records[0].ChildCount, 1);
    const TDataSentakuRec& parent = store.records[1];
    ASSERT_EQ(parent.ChildCount, 2);
    ASSERT_EQ(parent.Children.size(), 2U);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(parent.Children[i].PASNAME, store.children[i + 1].PASNAME);
        EXPECT_EQ(parent.Children[i].ROWNO, static_cast<std::int32_t>(i + 1));
        EXPECT_EQ(parent.Children[i].GASSAN, 10);
        EXPECT_EQ(parent.Children[i].ENTTEXT, "空き領域");
        EXPECT_EQ(parent.Children[i].NETDRIVE, 1);
    }
    EXPECT_TRUE(messages.shown().empty());
}

// A shared folder that cannot be reached (the mount gone) leaves the stored
// list as it was.
TEST_F(DataSentakuListCtlSharedTest, RebuildingFromAMissingFolderKeepsTheList)
{
    insert({.REC = 1, .PASNAME = "/s/sv0001", .ENTTEXT = "A"});
    insertChild(1, 1, "/s/sv0001/a");
    // An existing file is tried beside a path that does not exist; both fail the same way.
    folders.write("not-a-folder", "");
    for (const std::string& missing : {folders / "gone", folders / "not-a-folder"}) {
        SCOPED_TRACE(missing);
        // Cleared for each path so that every run is seen to report exactly one message.
        messages.clear();
        TDataSentakuListCtl store = sharedStore(DM());
        store.ServerExecute(1, "X", missing, false, 0);
        EXPECT_TRUE(store.records.empty());
        ASSERT_EQ(messages.shown().size(), 1U);
        // rfind with position 0 returns 0 only when the text starts with the reading message.
        EXPECT_EQ(messages.shown()[0].text.rfind("共有データリストの取得に失敗しました。", 0), 0U);
        // Neither table lost its row, whether the deletion was skipped or undone.
        EXPECT_EQ(systemValue("SELECT COUNT(*) FROM SERVERDATALIST"), "1");
        EXPECT_EQ(systemValue("SELECT COUNT(*) FROM CHILD_SERVERDATALIST"), "1");
    }
    EXPECT_FALSE(DM().IBTransactionDEF().isActive());
}

// A path the drive does not list yet is inserted after the highest number of
// the table; a known one is rewritten. Either way the lock reaches the local
// list's row of that path.
TEST_F(DataSentakuListCtlSharedTest, WritingTheSharedRowsAndTheirLock)
{
    // Before the writes the only row is group 20000's REC 8, yet the new row gets 9: numbering
    // follows the whole table, not the group.
    insert({.REC = 8, .PASNAME = "/s/sv0009", .ENTTEXT = "other group", .GROUPID = 20000});
    // A local list row with the same path and lock 0, so the test can watch the lock being copied
    // into it.
    runOnSystem(
        "INSERT INTO DATALIST(REC,GROUPID,PASNAME,ENTTEXT,DATALOCK) "
        "VALUES(1,10000,'/s/sv0007','local',0)");
    TDataSentakuListCtl store = sharedStore(DM());
    store.DriveLetter = "X";
    struct Case {
        const char* name;
        std::string text;
        std::int32_t lock;
        std::int32_t rec;
    };
    // Every case writes the same path with REC 9: the first inserts it, the next two rewrite it,
    // and group 10000 keeps exactly one row.
    const Case cases[] = {
        {"new path", "D", 3, 9},
        {"known path", "E", 0, 9},
        {"known path locked again", "F", 5, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TDataListRec record;
        record.REC = c.rec;
        record.PASNAME = "/s/sv0007";
        record.ENTTEXT = c.text;
        record.SHOUGOU = "商号";
        record.DATALOCK = c.lock;
        record.NENDO = 2024;
        ASSERT_TRUE(store.UpdateServerDataListRecord(record));
        EXPECT_EQ(record.REC, c.rec);
        EXPECT_EQ(systemValue("SELECT COUNT(*) FROM SERVERDATALIST WHERE GROUPID=10000"), "1");
        EXPECT_EQ(systemValue("SELECT REC||ENTTEXT||SHOUGOU||DATALOCK||NENDO FROM SERVERDATALIST "
                              "WHERE GROUPID=10000"),
                  std::to_string(c.rec) + c.text + "商号" + std::to_string(c.lock) + "2024");
        // The local row's DATALOCK follows each case's lock: 3, then 0, then 5.
        EXPECT_EQ(systemValue("SELECT DATALOCK FROM DATALIST"), std::to_string(c.lock));
    }
    // Only the lock reached the local row; its ENTTEXT is still local.
    EXPECT_EQ(systemValue("SELECT ENTTEXT FROM DATALIST"), "local");

    // The children of a parent, inserted, rewritten and deleted together.
    for (const char* text : {"inserted", "rewritten"}) {
        // The second pass writes the same REC and ROWNO pairs, so it must update rather than add:
        // two rows remain, both rewritten.
        for (std::int32_t rowNo : {1, 2}) {
            TDataListRec child;
            child.REC = 9;
            child.ROWNO = rowNo;
            child.GASSAN = 10;
            child.PASNAME = "/s/sv0007/" + std::to_string(rowNo);
            child.ENTTEXT = text;
            ASSERT_TRUE(store.UpdateServerDataListChildRecord(child));
        }
    }
    EXPECT_EQ(systemValue("SELECT LIST(ROWNO||ENTTEXT||GASSAN) FROM (SELECT * FROM "
                          "CHILD_SERVERDATALIST ORDER BY ROWNO)"),
              "1rewritten10,2rewritten10");
    // A child of another parent, REC 10, which deleting REC 9's children must leave in place.
    insertChild(10, 1, "/s/sv0010/1");
    TDataListRec parent;
    parent.REC = 9;
    ASSERT_TRUE(store.DeleteServerDataListChildRecord(parent));
    EXPECT_EQ(systemValue("SELECT LIST(REC) FROM CHILD_SERVERDATALIST"), "10");
    EXPECT_TRUE(messages.shown().empty());
    EXPECT_FALSE(DM().IBTransactionDEF().isActive());
}

TEST_F(DataSentakuListCtlSharedTest, NextSharedFolderNameFollowsTheHighestArea)
{
    TDataSentakuListCtl store = sharedStore(DM());
    // With no rows the next name is the count asked for: 1 gives sv0001, 2 gives sv0002.
    EXPECT_EQ(store.NextSharedFolderName("X", "/s", 1), "sv0001");
    EXPECT_EQ(store.NextSharedFolderName("X", "/s", 2), "sv0002");
    insert({.REC = 1, .PASNAME = "/s/sv0003"});
    insert({.REC = 2, .PASNAME = "/s/sv0001"});
    insert({.REC = 3, .PASNAME = "/s/sv0042", .DRIVELETTER = "Y"});
    insert({.REC = 4, .PASNAME = "/s/sv0050", .GROUPID = 20000});
    insert({.REC = 5, .PASNAME = "/other/sv0060"});
    // Drive X under /s holds sv0003 and sv0001, so the highest is 3 and the results are 3 + 1 and
    // 3 + 2; drive Y's sv0042 gives sv0043. Group 20000's sv0050 and the /other path's sv0060 are
    // not counted, and X: is read as X.
    EXPECT_EQ(store.NextSharedFolderName("X", "/s", 1), "sv0004");
    EXPECT_EQ(store.NextSharedFolderName("X:", "/s", 2), "sv0005");
    EXPECT_EQ(store.NextSharedFolderName("Y", "/s", 1), "sv0043");
    // A name that does not end in a number gives the first area.
    insert({.REC = 6, .PASNAME = "/s/svtemp"});
    EXPECT_EQ(store.NextSharedFolderName("X", "/s", 1), "sv0001");
    // A missing table is not reported: the name falls back to sv0001, no message is shown and no
    // transaction is left open.
    runOnSystem("DROP TABLE SERVERDATALIST");
    EXPECT_EQ(store.NextSharedFolderName("Y", "/s", 1), "sv0001");
    EXPECT_TRUE(messages.shown().empty());
    EXPECT_FALSE(DM().IBTransactionDEF().isActive());
}

// A statement that fails is reported with the operation's message and
// location, and what the operation started is rolled back.
TEST_F(DataSentakuListCtlSharedTest, FailuresAreReported)
{
    runOnSystem(
        "INSERT INTO DATALIST(REC,GROUPID,PASNAME,ENTTEXT,DATALOCK) "
        "VALUES(1,10000,'/s/sv0001','local',0)");
    insert({.REC = 1, .PASNAME = "/s/sv0001", .ENTTEXT = "A"});
    // Dropping the child table makes every operation that touches children fail, while the parent
    // tables still work.
    runOnSystem("DROP TABLE CHILD_SERVERDATALIST");
    TDataListRec row;
    row.REC = 1;
    row.PASNAME = "/s/sv0001";
    // Lock 4 is the value the shared write at the end tries to copy into the local list.
    row.DATALOCK = 4;
    struct Case {
        const char* name;
        std::function<void(TDataSentakuListCtl&)> run;
        const char* message;
        const char* location;
    };
    const Case cases[] = {
        {"reading", [](TDataSentakuListCtl& s) { s.ServerExecute(0, "X", "/s", false, 2); },
         "共有データリストの取得に失敗しました。", "TDataSentakuListCtl.ServerExecute"},
        {"rebuilding",
         [&](TDataSentakuListCtl& s) {
             // The rebuild removes drive X's rows from SERVERDATALIST before it reaches the
             // missing child table; the count checked after the loop shows that deletion was
             // undone.
             s.ServerExecute(1, "X", folders.path().string(), false, 2);
         },
         "共有データリストの取得に失敗しました。", "TDataSentakuListCtl.ServerExecute"},
        {"a child",
         [&](TDataSentakuListCtl& s) { EXPECT_FALSE(s.UpdateServerDataListChildRecord(row)); },
         "共有(子)データリストの更新に失敗しました。",
         "TDataSentakuListCtl.UpdateServerDataListChildRecord"},
        {"the children",
         [&](TDataSentakuListCtl& s) { EXPECT_FALSE(s.DeleteServerDataListChildRecord(row)); },
         "共有(子)データリストの削除に失敗しました。",
         "TDataSentakuListCtl.DeleteServerDataListChildRecord"},
    };
    // A transaction the caller started stays the caller's.
    for (const bool callerStarted : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (callerStarted ? ", caller's transaction" : ""));
            messages.clear();
            // With a caller's transaction open, the store must neither commit it nor end it:
            // isActive stays true until the test rolls it back.
            if (callerStarted) {
                DM().IBTransactionDEF().start();
            }
            TDataSentakuListCtl store = sharedStore(DM());
            store.DriveLetter = "X";
            c.run(store);
            EXPECT_TRUE(store.records.empty());
            EXPECT_EQ(DM().IBTransactionDEF().isActive(), callerStarted);
            ASSERT_EQ(messages.shown().size(), 1U);
            EXPECT_EQ(messages.shown()[0].text.rfind(c.message, 0), 0U);
            // The failure is also written to the log file, together with the method's location.
            EXPECT_NE(readBytes(logFile(".log")).find(c.location), std::string::npos);
            if (callerStarted) {
                DM().IBTransactionDEF().rollback();
            }
        }
    }
    // The rebuild's first deletion was rolled back with the second.
    EXPECT_EQ(systemValue("SELECT COUNT(*) FROM SERVERDATALIST"), "1");

    // The lock reaches the local list only with the shared row: a local list
    // that cannot take it undoes the shared write.
    runOnSystem("ALTER TABLE DATALIST DROP DATALOCK");
    messages.clear();
    TDataSentakuListCtl store = sharedStore(DM());
    store.DriveLetter = "X";
    row.ENTTEXT = "changed";
    EXPECT_FALSE(store.UpdateServerDataListRecord(row));
    ASSERT_EQ(messages.shown().size(), 1U);
    EXPECT_EQ(messages.shown()[0].text.rfind("共有データリストの更新に失敗しました。", 0), 0U);
    EXPECT_NE(readBytes(logFile(".log")).find("TDataSentakuListCtl.UpdateServerDataListRecord"),
              std::string::npos);
    EXPECT_EQ(systemValue("SELECT ENTTEXT FROM SERVERDATALIST"), "A");
}

}  // namespace
}  // namespace rendo
