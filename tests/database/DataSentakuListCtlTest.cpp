/*
 * Exercises TDataSentakuListCtl on the local data list in the system database: DATALIST and
 * CHILD_DATALIST, plus DATALIST_EX for data places. insert binds a Row into one of the two parent
 * tables and commits it, and insertChild writes a child row. Each test then drives the store
 * through listing with Execute, inserts, updates and deletes, single-row lookups, path conversion
 * and the static helpers. setServerMode switches both ApplicationState and the store to client
 * mode, where data places and renumbering take effect; TearDown restores that global state and the
 * era table. The failure tests check the shown message, the log and the transaction left behind.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/ApplicationProfile.h"
#include "common/ApplicationState.h"
#include "common/EraCalendar.h"
#include "database/TDM.h"
#include "database/TDataInfomation.h"
#include "database/TDataSentakuListCtl.h"
#include "firebird/DatabaseError.h"
#include "firebird/Statement.h"
#include "firebird/Transaction.h"
#include "firebird/TransactionScope.h"
#include "support/SettingsTestSupport.h"

// Rows name only the columns a case is about.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace rendo {
namespace {

// A row of a list table as a test writes it.
struct Row {
    std::int32_t REC = 0;
    std::string ENTTEXT;
    std::string PASNAME;
    std::int32_t NENDO = 0;
    std::string SHOUGOU;
    std::int32_t NETDRIVE = 0;
    // Set to 1 to mark an entry that a stand-alone listing leaves out when Execute's first
    // argument is 1.
    std::int32_t KYOYULOCK = 0;
    std::int32_t GASSAN = 0;
    std::int32_t place = 0;  // DATALIST_EX when above 0
    // Rows of another group, such as 20000, let each test show that the store keeps to group
    // 10000.
    std::int32_t GROUPID = 10000;
};

class DataSentakuListCtlTest : public test::SettingsTest {
protected:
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
        // ApplicationState is process-wide, so whatever a test changed, ServerMode through
        // setServerMode or the eras through LoadBuiltinEras, is reset here so it does not carry
        // into the next test.
        ApplicationState().ServerMode = ServerModeKind::StandAlone;
        ApplicationState().ServerDataPlace = 0;
        ApplicationState().EraDisplay = 0;
        ApplicationProfile().DataListCnt = 0;
        EraTable().clear();
        SettingsTest::TearDown();
    }

    // Binds every column as a parameter and commits through a TransactionScope on the default
    // transaction; KISHU and KIMATU are fixed to 2024-04-01 and 2025-03-31, the period that
    // PeriodText shows.
    void insert(const Row& row)
    {
        fb::Transaction& transaction = DM().IBTransactionDEF();
        fb::TransactionScope scope(transaction);
        const std::string columns =
            "REC,GROUPID,PASNAME,ENTTEXT,SHOUGOU,NETDRIVE,NENDO,KYOYULOCK,GASSAN,KISHU,KIMATU";
        const std::string values =
            ":REC,:GROUPID,:PASNAME,:ENTTEXT,:SHOUGOU,:NETDRIVE,:NENDO,:KYOYULOCK,:GASSAN,"
            "DATE '2024-04-01',DATE '2025-03-31'";
        fb::Statement statement(
            transaction, row.place > 0
                             ? "INSERT INTO DATALIST_EX(DATAPLACEREC," + columns +
                                   ") VALUES(:DATAPLACEREC," + values + ")"
                             : "INSERT INTO DATALIST(" + columns + ") VALUES(" + values + ")");
        statement.setInt32("REC", row.REC);
        statement.setInt32("GROUPID", row.GROUPID);
        statement.setString("PASNAME", row.PASNAME);
        statement.setString("ENTTEXT", row.ENTTEXT);
        statement.setString("SHOUGOU", row.SHOUGOU);
        statement.setInt32("NETDRIVE", row.NETDRIVE);
        statement.setInt32("NENDO", row.NENDO);
        statement.setInt32("KYOYULOCK", row.KYOYULOCK);
        statement.setInt32("GASSAN", row.GASSAN);
        if (row.place > 0) {
            statement.setInt32("DATAPLACEREC", row.place);
        }
        statement.execute();
        scope.commit();
    }

    // Children go to group 10000 through spliced SQL, so pasName and name must not contain a
    // single quote.
    void insertChild(std::int32_t rec, std::int32_t rowNo, const std::string& pasName,
                     const std::string& name = "", std::int32_t netDrive = 0)
    {
        runOnSystem(
            "INSERT INTO CHILD_DATALIST(REC,ROWNO,GROUPID,PASNAME,ENTTEXT,NETDRIVE) VALUES(" +
            std::to_string(rec) + "," + std::to_string(rowNo) + ",10000,'" + pasName + "','" +
            name + "'," + std::to_string(netDrive) + ")");
    }

    std::string column(const std::string& sql) { return systemValue(sql); }

    static std::vector<std::int32_t> numbers(const std::vector<TDataSentakuRec>& records)
    {
        std::vector<std::int32_t> result;
        for (const auto& record : records) {
            result.push_back(record.REC);
        }
        return result;
    }

    std::string systemDir() const { return ApplicationState().SystemDir; }
};

// Puts both ApplicationState and the store into client mode before SetDataPlace; a data place
// takes effect only in that mode, as the stand-alone place case shows.
void setServerMode(TDataSentakuListCtl& store, std::int32_t place = 0)
{
    ApplicationState().ServerMode = ServerModeKind::Client;
    store.ServerMode = ServerModeKind::Client;
    store.SetDataPlace(place);
}

TEST_F(DataSentakuListCtlTest, ListingOrdersNamedAndUnnamedEntries)
{
    // Rows 1 and 3 are unnamed; name A is shared by 6 (2024) and 4 (2023), so the year has to
    // break the tie.
    insert({.REC = 1, .ENTTEXT = "", .PASNAME = "/d/1", .NENDO = 2020});
    insert({.REC = 2, .ENTTEXT = "B", .PASNAME = "/d/2", .NENDO = 2022});
    insert({.REC = 3, .ENTTEXT = "", .PASNAME = "/d/3", .NENDO = 2019});
    insert({.REC = 4, .ENTTEXT = "A", .PASNAME = "/d/4", .NENDO = 2023});
    insert({.REC = 5, .ENTTEXT = "C", .PASNAME = "/d/5", .NENDO = 2021});
    insert({.REC = 6, .ENTTEXT = "A", .PASNAME = "/d/6", .NENDO = 2024});
    struct Case {
        const char* name;
        NameFilterKind filter;
        std::int32_t sortKey;
        const char* customOrder;
        bool descending;
        std::vector<std::int32_t> expected;
    };
    // Descending by name gives C 5, B 2, A (6, 4): the year stays descending inside A and the
    // unnamed rows follow by number descending, 3, 1. Year sort puts the named rows in order 2021,
    // 2022, 2023, 2024, giving 5, 2, 4, 6, then the unnamed rows.
    const Case cases[] = {
        // Named entries in name order (year descending within a name), then
        // the unnamed ones by number.
        {"name sort, all", NameFilterKind::All, 2, "", false, {6, 4, 2, 5, 1, 3}},
        {"name sort descending", NameFilterKind::All, 2, "", true, {5, 2, 6, 4, 3, 1}},
        {"number sort mixes named and unnamed",
         NameFilterKind::All,
         1,
         "",
         false,
         {1, 2, 3, 4, 5, 6}},
        {"number sort descending", NameFilterKind::All, 1, "", true, {6, 5, 4, 3, 2, 1}},
        {"year sort", NameFilterKind::All, 3, "", false, {5, 2, 4, 6, 1, 3}},
        {"named only", NameFilterKind::Named, 1, "", false, {2, 4, 5, 6}},
        {"named only by name", NameFilterKind::Named, 2, "", false, {6, 4, 2, 5}},
        {"unnamed only by name sort", NameFilterKind::Unnamed, 2, "", false, {1, 3}},
        // Unnamed entries are listed whatever the order asked for.
        {"unnamed only by number", NameFilterKind::Unnamed, 1, "", true, {3, 1}},
        {"caller's order",
         NameFilterKind::All,
         0,
         "ORDER BY NENDO DESC,REC",
         false,
         {6, 4, 2, 5, 1, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TDataSentakuListCtl store(DM());
        store.NameFilter = c.filter;
        // Sort key 0 uses customOrder in place of a built-in key; NENDO DESC over 2024 down to
        // 2019 gives 6, 4, 2, 5, 1, 3, which here is the same sequence as the name sort.
        store.Execute(0, c.sortKey, c.customOrder, c.descending);
        EXPECT_EQ(numbers(store.records), c.expected);
    }
    EXPECT_TRUE(messages.shown().empty());
    EXPECT_FALSE(DM().IBTransactionDEF().isActive());
}

TEST_F(DataSentakuListCtlTest, ACallersOrderWithMoreThanNamesIsRefused)
{
    insert({.REC = 1, .ENTTEXT = "A", .PASNAME = "/d/1"});
    TDataSentakuListCtl store(DM());
    // The text after ORDER BY holds a second statement; the listing fails with the reading
    // message, and a row count of 1 shows the DELETE never ran.
    store.Execute(0, 0, "ORDER BY REC; DELETE FROM DATALIST", false);
    EXPECT_TRUE(store.records.empty());
    ASSERT_EQ(messages.shown().size(), 1U);
    EXPECT_EQ(messages.shown()[0].text.rfind("データリストの取得に失敗しました。", 0), 0U);
    EXPECT_EQ(column("SELECT COUNT(*) FROM DATALIST"), "1");
}

TEST_F(DataSentakuListCtlTest, FiltersSelectTheRowsOfTheListing)
{
    // Row 3 is the only row with KYOYULOCK set; rows 1 and 2 share the company, and rows 2 and 3
    // share the year 2024. The place rows E and F live in DATALIST_EX under places 3 and 4.
    insert({.REC = 1, .ENTTEXT = "A", .PASNAME = "/d/1", .NENDO = 2023, .SHOUGOU = "甲"});
    insert({.REC = 2, .ENTTEXT = "B", .PASNAME = "/d/2", .NENDO = 2024, .SHOUGOU = "甲"});
    insert({.REC = 3,
            .ENTTEXT = "C",
            .PASNAME = "/d/3",
            .NENDO = 2024,
            .SHOUGOU = "乙",
            .KYOYULOCK = 1});
    insert({.REC = 4, .ENTTEXT = "D", .PASNAME = "/d/4", .GROUPID = 20000});
    insert({.REC = 1, .ENTTEXT = "E", .PASNAME = "/p/1", .place = 3});
    insert({.REC = 2, .ENTTEXT = "F", .PASNAME = "/p/2", .place = 4});
    struct Case {
        const char* name;
        bool server;
        std::int32_t place;
        std::int32_t excludeShared;
        std::int32_t year;
        const char* company;
        std::vector<std::int32_t> expected;
    };
    // In server mode, place 3 lists only DATALIST_EX's REC 1 of that place; stand-alone, the place
    // is ignored and DATALIST's own rows come back.
    const Case cases[] = {
        {"the own group only", false, 0, 0, 0, "", {1, 2, 3}},
        {"shared entries left out stand-alone", false, 0, 1, 0, "", {1, 2}},
        {"shared entries kept in a server mode", true, 0, 1, 0, "", {1, 2, 3}},
        {"year", false, 0, 0, 2024, "", {2, 3}},
        {"company", false, 0, 0, 0, "甲", {1, 2}},
        {"year and company", false, 0, 0, 2024, "乙", {3}},
        {"a data place", true, 3, 0, 0, "", {1}},
        {"a place means nothing stand-alone", false, 3, 0, 0, "", {1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TDataSentakuListCtl store(DM());
        if (c.server) {
            setServerMode(store, c.place);
        } else {
            store.SetDataPlace(c.place);
        }
        store.YearFilter = c.year;
        store.CompanyFilter = c.company;
        // The first argument 1 asks to leave out KYOYULOCK entries, which only the stand-alone
        // cases do.
        store.Execute(c.excludeShared, 1, "", false);
        EXPECT_EQ(numbers(store.records), c.expected);
        // setServerMode changed the global mode, so it is put back and the next case starts
        // stand-alone.
        ApplicationState().ServerMode = ServerModeKind::StandAlone;
    }
    EXPECT_TRUE(messages.shown().empty());
}

TEST_F(DataSentakuListCtlTest, RowsBecomeRecordsWithTheirFolderAndChildren)
{
    const std::string dir = systemDir();
    // NETDRIVE 1 with a drive-letter path maps to the area folder dir/0007; REC 8's UNC path with
    // NETDRIVE 0 stays in place once its backslashes become slashes.
    insert({.REC = 7, .ENTTEXT = "本社", .PASNAME = "C:\\会計\\本社", .NETDRIVE = 1});
    insert({.REC = 8, .ENTTEXT = "支社", .PASNAME = "\\\\srv\\share\\支社"});
    insert({.REC = 9, .ENTTEXT = "自社", .PASNAME = dir + "/0009", .NETDRIVE = 1});
    insert({.REC = 10, .ENTTEXT = "", .PASNAME = "/d/10"});
    // ROWNO 2 is inserted before ROWNO 1, yet Children comes back in ROWNO order with 子A first.
    insertChild(7, 2, "C:\\会計\\本社\\子B", "子B", 1);
    insertChild(7, 1, "C:\\会計\\本社\\子A", "子A", 1);
    insertChild(8, 1, "/d/8/1");
    // Era display 1 with the built-in eras turns the fixed 2024-04-01 to 2025-03-31 period into
    // era dates; at the end, era display 0 gives plain dates.
    ApplicationState().EraDisplay = 1;
    LoadBuiltinEras();

    TDataSentakuListCtl store(DM());
    store.Execute(0, 1, "", false);
    ASSERT_EQ(store.records.size(), 4U);
    const TDataSentakuRec& mapped = store.records[0];
    EXPECT_EQ(mapped.PASNAME, "C:/会計/本社");
    EXPECT_EQ(mapped.LocalPath, dir + "/0007");
    EXPECT_EQ(mapped.NETDRIVE, 1);
    EXPECT_EQ(mapped.DisplayName, "本社");
    EXPECT_EQ(mapped.GROUPID, 10000);
    EXPECT_EQ(mapped.PeriodText, "令和 06/04/01 ～ 令和 07/03/31");
    ASSERT_EQ(mapped.ChildCount, 2);
    EXPECT_EQ(mapped.Children[0].ROWNO, 1);
    EXPECT_EQ(mapped.Children[0].PASNAME, "C:/会計/本社/子A");
    EXPECT_EQ(mapped.Children[0].LocalPath, dir + "/0007/子A");
    EXPECT_EQ(mapped.Children[1].LocalPath, dir + "/0007/子B");
    // store.children holds every record's children together: two from REC 7 and one from REC 8.
    EXPECT_EQ(store.children.size(), 3U);

    const TDataSentakuRec& unc = store.records[1];
    EXPECT_EQ(unc.PASNAME, "//srv/share/支社");
    EXPECT_EQ(unc.LocalPath, "//srv/share/支社");
    ASSERT_EQ(unc.ChildCount, 1);
    EXPECT_EQ(unc.Children[0].LocalPath, "/d/8/1");

    // The folder computed is the stored one: not a data area elsewhere.
    EXPECT_EQ(store.records[2].LocalPath, dir + "/0009");
    // Its NETDRIVE reads back as 0, although the row was stored with 1.
    EXPECT_EQ(store.records[2].NETDRIVE, 0);
    EXPECT_EQ(store.records[3].ChildCount, 0);

    ApplicationState().EraDisplay = 0;
    store.Execute(0, 1, "", false);
    EXPECT_EQ(store.records[0].PeriodText, "2024/04/01 ～ 2025/03/31");
}

TEST_F(DataSentakuListCtlTest, FolderLayoutOfARecord)
{
    const std::string dir = systemDir();
    struct Case {
        const char* name;
        std::int32_t NETDRIVE;
        std::int32_t REC;
        std::uint8_t GASSAN;
        const char* PASNAME;
        std::string expected;
    };
    // With NETDRIVE 1 the folder is the system dir plus REC in four digits, and a child (GASSAN
    // 10) adds the last component of its path; a consolidation parent (GASSAN 2) maps like any
    // other area. With NETDRIVE 0 the stored path is kept, with backslashes turned into slashes.
    // An empty path stays empty even with NETDRIVE 1.
    const Case cases[] = {
        {"system folder area", 1, 7, 0, "C:\\会計\\x", dir + "/0007"},
        {"consolidation parent", 1, 12, 2, "/a/b", dir + "/0012"},
        {"child in the area", 1, 7, 10, "C:\\会計\\x\\子", dir + "/0007/子"},
        {"elsewhere", 0, 7, 0, "/srv/会計/x", "/srv/会計/x"},
        {"elsewhere with backslashes", 0, 7, 10, "\\\\s\\x", "//s/x"},
        {"no path", 1, 7, 0, "", ""},
    };
    TDataSentakuListCtl store(DM());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TDataListRec record;
        record.NETDRIVE = c.NETDRIVE;
        record.REC = c.REC;
        record.GASSAN = c.GASSAN;
        record.PASNAME = c.PASNAME;
        EXPECT_EQ(store.localPathOf(record), c.expected);
    }
}

TEST_F(DataSentakuListCtlTest, InsertingNumbersTheRowAfterTheLast)
{
    // The own group's highest REC is 121; group 20000's 125 and place 2's REC 9 are numbered
    // separately.
    insert({.REC = 121, .ENTTEXT = "A", .PASNAME = "/d/121"});
    insert({.REC = 125, .ENTTEXT = "B", .PASNAME = "/d/125", .GROUPID = 20000});
    insert({.REC = 9, .ENTTEXT = "E", .PASNAME = "/p/9", .place = 2});

    TDataListRec record;
    record.PASNAME = "/srv/新規";
    record.ENTTEXT = "新規";
    record.KISHU = *Date::fromYmd(2024, 4, 1);
    TDataSentakuListCtl standAlone(DM());
    // Stand-alone, the call returns true but writes nothing: DATALIST still holds only the two
    // seeded rows.
    EXPECT_TRUE(standAlone.InsertDataListRecord(record, true));
    EXPECT_EQ(column("SELECT COUNT(*) FROM DATALIST"), "2");

    TDataSentakuListCtl store(DM());
    setServerMode(store);
    ASSERT_TRUE(store.InsertDataListRecord(record, true));
    // 122 is 121 + 1; group 20000's higher 125 is not counted.
    EXPECT_EQ(record.REC, 122);
    EXPECT_EQ(column("SELECT ENTTEXT || '|' || KISHU || '|' || GROUPID FROM DATALIST "
                     "WHERE REC=122"),
              "新規|2024-04-01|10000");

    TDataSentakuListCtl placed(DM());
    setServerMode(placed, 2);
    ASSERT_TRUE(placed.InsertDataListRecord(record, true));
    // In place 2, numbering follows that place's rows in DATALIST_EX: 9 + 1 = 10.
    EXPECT_EQ(record.REC, 10);
    EXPECT_EQ(column("SELECT ENTTEXT FROM DATALIST_EX WHERE DATAPLACEREC=2 AND REC=10"), "新規");

    // A path made only of an ASCII space and an ideographic space counts as blank: the insert is
    // refused without a message and DATALIST keeps three rows.
    record.PASNAME = " 　";
    EXPECT_FALSE(store.InsertDataListRecord(record, true));
    EXPECT_EQ(column("SELECT COUNT(*) FROM DATALIST"), "3");
    EXPECT_TRUE(messages.shown().empty());
}

TEST_F(DataSentakuListCtlTest, DeletingKeepsTheFixedAreasAndRenumbersTheRest)
{
    // DataListCnt is 120 from SetUp, so REC 57 is one of the fixed areas and 121 to 127 are extra
    // ones.
    for (const std::int32_t rec : {57, 121, 122, 123, 124, 125, 126, 127}) {
        insert({.REC = rec,
                .ENTTEXT = "E" + std::to_string(rec),
                .PASNAME = "/d/" + std::to_string(rec)});
    }
    insert({.REC = 126, .ENTTEXT = "other group", .PASNAME = "/o/126", .GROUPID = 20000});
    insertChild(57, 1, "/d/57/1");
    insertChild(125, 1, "/d/125/1");
    insertChild(127, 1, "/d/127/1");

    TDataSentakuListCtl store(DM());
    setServerMode(store);
    TDataListRec fixed;
    fixed.REC = 57;
    fixed.PASNAME = "/d/57";
    // Deleting a fixed area keeps its DATALIST row but removes its children.
    ASSERT_TRUE(store.DeleteDataListRecord(fixed, true));
    EXPECT_EQ(column("SELECT COUNT(*) FROM DATALIST WHERE REC=57"), "1");
    EXPECT_EQ(column("SELECT COUNT(*) FROM CHILD_DATALIST WHERE REC=57"), "0");

    TDataListRec extra;
    extra.REC = 125;
    extra.PASNAME = "/d/125";
    // Deleting extra area 125 removes it and moves each later row down by one: 126 becomes 125 and
    // 127 becomes 126, each keeping its path.
    ASSERT_TRUE(store.DeleteDataListRecord(extra, true));
    EXPECT_EQ(column("SELECT LIST(REC || ':' || PASNAME, ' ') FROM (SELECT REC, PASNAME FROM "
                     "DATALIST WHERE GROUPID=10000 ORDER BY REC)"),
              "57:/d/57 121:/d/121 122:/d/122 123:/d/123 124:/d/124 125:/d/126 126:/d/127");
    // Another group's numbers are its own.
    EXPECT_EQ(column("SELECT REC FROM DATALIST WHERE GROUPID=20000"), "126");
    // The members of a consolidation follow their parent's new number.
    EXPECT_EQ(column("SELECT LIST(REC || ':' || PASNAME, ' ') FROM CHILD_DATALIST"),
              "126:/d/127/1");
    EXPECT_TRUE(messages.shown().empty());
    EXPECT_FALSE(DM().IBTransactionDEF().isActive());
}

TEST_F(DataSentakuListCtlTest, DeletingInAPlaceRenumbersThatPlaceOnly)
{
    // Only RECs up to 2 are fixed here, so deleting REC 3 of place 5 removes it and renumbers REC
    // 4 to 3, while place 6 keeps 1, 3 and 4.
    ApplicationProfile().DataListCnt = 2;
    for (const std::int32_t rec : {1, 3, 4}) {
        insert({.REC = rec, .PASNAME = "/p/" + std::to_string(rec), .place = 5});
        insert({.REC = rec, .PASNAME = "/q/" + std::to_string(rec), .place = 6});
    }
    TDataSentakuListCtl store(DM());
    setServerMode(store, 5);
    TDataListRec record;
    record.REC = 3;
    record.PASNAME = "/p/3";
    ASSERT_TRUE(store.DeleteDataListRecord(record, true));
    EXPECT_EQ(column("SELECT LIST(DATAPLACEREC || ':' || REC || ':' || PASNAME, ' ') FROM "
                     "(SELECT * FROM DATALIST_EX ORDER BY DATAPLACEREC, REC)"),
              "5:1:/p/1 5:3:/p/4 6:1:/q/1 6:3:/q/3 6:4:/q/4");
}

TEST_F(DataSentakuListCtlTest, DeletingStandAloneAChildRemovesOnlyThatChild)
{
    insert({.REC = 130, .ENTTEXT = "親", .PASNAME = "/d/130"});
    insertChild(130, 1, "/d/130/1");
    insertChild(130, 2, "/d/130/2");
    TDataSentakuListCtl store(DM());
    // GASSAN 10 marks the record as a child, so only CHILD_DATALIST's ROWNO 2 is deleted and the
    // parent stays.
    TDataListRec child;
    child.REC = 130;
    child.ROWNO = 2;
    child.GASSAN = 10;
    child.PASNAME = "/d/130/2";
    ASSERT_TRUE(store.DeleteDataListRecord(child, true));
    EXPECT_EQ(column("SELECT LIST(ROWNO) FROM CHILD_DATALIST"), "1");
    EXPECT_EQ(column("SELECT COUNT(*) FROM DATALIST"), "1");

    TDataListRec parent;
    parent.REC = 130;
    parent.PASNAME = "/d/130";
    // Deleting the parent removes both its row and its remaining child.
    ASSERT_TRUE(store.DeleteDataListRecord(parent, true));
    EXPECT_EQ(column("SELECT COUNT(*) FROM DATALIST"), "0");
    EXPECT_EQ(column("SELECT COUNT(*) FROM CHILD_DATALIST"), "0");
}

TEST_F(DataSentakuListCtlTest, UpdatingRewritesTheRowOfTheOwnGroup)
{
    insert({.REC = 3, .ENTTEXT = "旧", .PASNAME = "/d/3", .SHOUGOU = "旧商号"});
    // The same REC in group 20000, which the update must leave alone.
    insert({.REC = 3, .ENTTEXT = "他", .PASNAME = "/o/3", .GROUPID = 20000});
    insertChild(3, 1, "/d/3/1");
    TDataSentakuListCtl store(DM());
    TDataListRec record;
    record.REC = 3;
    record.PASNAME = "/d/3";
    record.ENTTEXT = "新";
    record.SHOUGOU = "新商号";
    record.KISHU = *Date::fromYmd(2024, 4, 1);
    record.VER_TEXT = "09版";
    // An ordinary update rewrites the own group's row and keeps its child.
    ASSERT_TRUE(store.UpdateDataListRecord(record, 0, true));
    EXPECT_EQ(column("SELECT ENTTEXT || SHOUGOU || VER_TEXT FROM DATALIST WHERE GROUPID=10000"),
              "新新商号09版");
    EXPECT_EQ(column("SELECT ENTTEXT FROM DATALIST WHERE GROUPID=20000"), "他");
    EXPECT_EQ(column("SELECT COUNT(*) FROM CHILD_DATALIST"), "1");

    // An emptied area loses its members.
    TDataListRec empty;
    empty.REC = 3;
    empty.PASNAME = "/d/3";
    empty.ENTTEXT = "空き領域";
    ASSERT_TRUE(store.UpdateDataListRecord(empty, 0, true));
    EXPECT_EQ(column("SELECT COUNT(*) FROM CHILD_DATALIST"), "0");

    // A child goes to the child table: inserted first, then updated.
    TDataListRec child;
    child.REC = 3;
    child.ROWNO = 4;
    child.GASSAN = 10;
    child.PASNAME = "/d/3/4";
    child.ENTTEXT = "子";
    // Only one child row remains afterwards, because emptying the area above removed ROWNO 1; the
    // list reads just 子2:10.
    ASSERT_TRUE(store.UpdateDataListRecord(child, 0, true));
    child.ENTTEXT = "子2";
    ASSERT_TRUE(store.UpdateDataListRecord(child, 0, true));
    EXPECT_EQ(column("SELECT LIST(ENTTEXT || ':' || GASSAN) FROM CHILD_DATALIST"), "子2:10");

    TDataListRec nothing;
    nothing.PASNAME = "/d/0";
    // REC 0 matches no row: the update returns false and shows no message.
    EXPECT_FALSE(store.UpdateDataListRecord(nothing, 0, true));
    EXPECT_TRUE(messages.shown().empty());
}

TEST_F(DataSentakuListCtlTest, UpdatingInAPlaceTouchesThatPlaceOnly)
{
    insert({.REC = 1, .ENTTEXT = "5", .PASNAME = "/p/1", .place = 5});
    insert({.REC = 1, .ENTTEXT = "6", .PASNAME = "/q/1", .place = 6});
    insert({.REC = 1, .ENTTEXT = "0", .PASNAME = "/d/1"});
    TDataSentakuListCtl store(DM());
    setServerMode(store, 5);
    TDataListRec record;
    record.REC = 1;
    record.PASNAME = "/q/1";
    record.ENTTEXT = "x";
    record.SHOUGOU = "s";
    // A nonzero place argument, 6, overrides the store's place 5, and 0 falls back to place 5;
    // DATALIST's own REC 1 is untouched.
    ASSERT_TRUE(store.UpdateDataListRecord(record, 6, true));
    ASSERT_TRUE(store.UpdateDataListRecord(record, 0, true));
    EXPECT_EQ(column("SELECT LIST(DATAPLACEREC || ENTTEXT, ' ') FROM (SELECT * FROM DATALIST_EX "
                     "ORDER BY DATAPLACEREC)"),
              "5x 6x");
    EXPECT_EQ(column("SELECT ENTTEXT FROM DATALIST"), "0");
}

TEST_F(DataSentakuListCtlTest, ReadingOneRowByNumberAndByPath)
{
    const std::string dir = systemDir();
    insert({.REC = 4, .ENTTEXT = "四", .PASNAME = "/srv/四", .NENDO = 2024});
    insert({.REC = 7, .ENTTEXT = "七", .PASNAME = "C:\\会計\\七", .NETDRIVE = 1});
    insertChild(7, 2, "C:\\会計\\七\\子", "子", 1);
    TDataSentakuListCtl store(DM());
    struct Case {
        const char* name;
        bool byPath;
        std::int32_t REC;
        std::int32_t ROWNO;
        std::uint8_t GASSAN;
        std::string PASNAME;
        const char* expectedName;
    };
    // Path matching is exact, letter case included. A path under the system dir such as dir/0007
    // finds REC 7 through its area folder, and dir/0007/子 with GASSAN 10 finds that row's child.
    // An absent row leaves ENTTEXT empty.
    const Case cases[] = {
        {"by number", false, 4, 0, 0, "", "四"},
        {"by number, absent", false, 5, 0, 0, "", ""},
        {"child by number", false, 7, 2, 10, "", "子"},
        {"by path", true, 0, 0, 0, "/srv/四", "四"},
        {"by path in another letter case", true, 0, 0, 0, "/SRV/四", ""},
        {"by the data area's folder", true, 0, 0, 0, dir + "/0007", "七"},
        {"child by the data area's folder", true, 0, 0, 10, dir + "/0007/子", "子"},
        {"by path, absent", true, 0, 0, 0, "/srv/無", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TDataListRec record;
        record.REC = c.REC;
        record.ROWNO = c.ROWNO;
        record.GASSAN = c.GASSAN;
        record.PASNAME = c.PASNAME;
        store.GetDataListRecord(c.byPath, record, true);
        EXPECT_EQ(record.ENTTEXT, c.expectedName);
    }
    EXPECT_TRUE(messages.shown().empty());

    std::int32_t rec = 0;
    // Stand-alone, the REC is read from a path of the form DATA/<REC>/..., so 0012 gives 12; in
    // client mode the lookup goes by stored path.
    store.GetRecNoOfPath(dir + "/DATA/0012/0003", rec);
    EXPECT_EQ(rec, 12);
    setServerMode(store);
    store.GetRecNoOfPath("/srv/四", rec);
    EXPECT_EQ(rec, 4);
}

TEST_F(DataSentakuListCtlTest, RegistrationAndNumbersAskTheList)
{
    insert({.REC = 4, .PASNAME = "/srv/四"});
    insert({.REC = 9, .PASNAME = "/srv/九", .GROUPID = 20000});
    insert({.REC = 30, .PASNAME = "/p/30", .place = 2});
    TDataSentakuListCtl store(DM());
    // Registration matches across separators, so the backslash form of /srv/四 counts; another
    // group's path does not.
    EXPECT_TRUE(store.IsDataPathToroku("/srv/四"));
    EXPECT_TRUE(store.IsDataPathToroku("\\srv\\四"));
    EXPECT_FALSE(store.IsDataPathToroku("/srv/九"));
    EXPECT_EQ(store.GetRecByPasName("/srv/四"), 4);
    EXPECT_EQ(store.GetRecByPasName("/srv/九"), 0);
    // GetDataFolderName(1) is one above the highest REC, 4 + 1; with 0 it returns the highest REC
    // itself.
    EXPECT_EQ(store.GetDataFolderName(1), 5);
    EXPECT_EQ(store.GetDataFolderName(0), 4);
    setServerMode(store, 2);
    // In place 2 the highest REC is 30, giving 31; place 3 has no rows and starts at 1.
    EXPECT_EQ(store.GetDataFolderName(1), 31);
    EXPECT_TRUE(store.IsDataPathToroku("/p/30"));
    EXPECT_FALSE(store.IsDataPathToroku("/srv/四"));
    setServerMode(store, 3);
    EXPECT_EQ(store.GetDataFolderName(1), 1);
    EXPECT_TRUE(messages.shown().empty());
}

TEST_F(DataSentakuListCtlTest, SharePathOfADataAreaFolder)
{
    const std::string dir = systemDir();
    insert({.REC = 7, .PASNAME = "/mnt/共有/七", .NETDRIVE = 1, .KYOYULOCK = 1});
    TDataSentakuListCtl store(DM());
    struct Case {
        const char* name;
        std::string path;
        std::string sharePath;
        std::int32_t lock;
        std::int32_t drive;
    };
    // dir/DATA/0007 is REC 7's area, so it maps to the stored share path with that row's KYOYULOCK
    // and NETDRIVE, and a member folder keeps its tail. Paths that are not area folders, or whose
    // area has no row, come back unchanged with lock and drive 0.
    const Case cases[] = {
        {"the area", dir + "/DATA/0007", "/mnt/共有/七", 1, 1},
        {"a member in the area", dir + "/DATA/0007/0002", "/mnt/共有/七/0002", 1, 1},
        {"a listed folder stays", "/mnt/共有/七", "/mnt/共有/七", 0, 0},
        {"an unknown area stays", dir + "/DATA/0008", dir + "/DATA/0008", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string sharePath;
        std::int32_t lock = 0;
        std::int32_t drive = 0;
        ASSERT_TRUE(store.ConvLocalPathToSharePath(c.path, sharePath, lock, drive));
        EXPECT_EQ(sharePath, c.sharePath);
        EXPECT_EQ(lock, c.lock);
        EXPECT_EQ(drive, c.drive);
    }
}

TEST_F(DataSentakuListCtlTest, ChildrenOfARecordAreReadNumberedAndRemoved)
{
    insertChild(3, 2, "/d/3/b", "乙");
    insertChild(3, 1, "/d/3/a", "甲");
    insertChild(4, 1, "/d/4/a", "丙");
    TDataSentakuListCtl store(DM());
    TDataSentakuRec record;
    record.REC = 3;
    // Reads REC 3's two children and not REC 4's.
    store.GetDataListChildRecord(record, true);
    ASSERT_EQ(record.ChildCount, 2);
    // Display names gain a two-digit number prefix ahead of the name, in ROWNO order.
    TDataSentakuListCtl::NumberChildren(record);
    EXPECT_EQ(record.Children[0].DisplayName, "01 甲");
    EXPECT_EQ(record.Children[1].DisplayName, "02 乙");
    TDataSentakuListCtl::RemoveChild(record, 0);
    ASSERT_EQ(record.ChildCount, 1);
    EXPECT_EQ(record.Children[0].ENTTEXT, "乙");
    // An index past the end is ignored and the count stays 1.
    TDataSentakuListCtl::RemoveChild(record, 5);
    EXPECT_EQ(record.ChildCount, 1);
}

TEST_F(DataSentakuListCtlTest, DataInformationBecomesAListRecord)
{
    // 10000 * 10000 + 12 = 100000012, the ShareOpCode of the case taken out by this operator.
    ApplicationState().OperatorCode = 10000 * 10000 + 12;
    struct Case {
        const char* name;
        std::uint8_t status;
        std::int32_t opCode;
        std::uint8_t shareStatus;
        std::int32_t shareOpCode;
        std::int32_t NETDRIVE;
        std::int32_t ROWNO;
        const char* listName;
        const char* kishu;
        std::int32_t expectedLock;
        std::int32_t expectedShared;
        const char* expectedName;
        std::uint8_t expectedGassan;
        std::int32_t expectedKishuYear;
    };
    // Status 3 with OpCode 100000015 gives DATALOCK 15, while status 1 leaves it 0. ShareStatus 2
    // sets KYOYULOCK only when ShareOpCode equals OperatorCode. An empty list name, or 空き領域 on a
    // NETDRIVE 1 area, is replaced by Shougou. A Kishu that is empty or not a date gives year
    // 1899. ROWNO above 0 makes GASSAN 10.
    const Case cases[] = {
        {"free", 1, 100000015, 1, 0, 0, 0, "一覧名", "2024/04/01", 0, 0, "一覧名", 0, 2024},
        {"locked by operator 15", 3, 100000015, 1, 0, 0, 0, "一覧名", "2024/04/01", 15, 0, "一覧名",
         0, 2024},
        {"taken out by this operator", 1, 0, 2, 100000012, 0, 0, "", "2024/04/01", 0, 1, "商号", 0,
         2024},
        {"taken out by another", 1, 0, 2, 100000013, 0, 0, "", "bad", 0, 0, "商号", 0, 1899},
        {"a free area takes the company name", 1, 0, 1, 0, 1, 0, "空き領域", "", 0, 0, "商号", 0,
         1899},
        {"a free name elsewhere stays", 1, 0, 1, 0, 0, 0, "新しい領域", "", 0, 0, "新しい領域", 0,
         1899},
        {"a member", 1, 0, 1, 0, 0, 2, "子", "", 0, 0, "子", 10, 1899},
    };
    TDataSentakuListCtl store(DM());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TDataInfomationRec info;
        info.Status = c.status;
        info.OpCode = c.opCode;
        info.ShareStatus = c.shareStatus;
        info.ShareOpCode = c.shareOpCode;
        info.DataListName = c.listName;
        info.Shougou = "商号";
        info.Kishu = c.kishu;
        info.Kimatu = "2025/03/31";
        info.Code = "001";
        TDataListRec record;
        record.NETDRIVE = c.NETDRIVE;
        record.ROWNO = c.ROWNO;
        record.REC = 7;
        record.PASNAME = "/d/7";
        store.InfoToRecord(info, record);
        EXPECT_EQ(record.DATALOCK, c.expectedLock);
        EXPECT_EQ(record.KYOYULOCK, c.expectedShared);
        EXPECT_EQ(record.ENTTEXT, c.expectedName);
        EXPECT_EQ(record.DisplayName, c.expectedName);
        EXPECT_EQ(record.GASSAN, c.expectedGassan);
        EXPECT_EQ(record.KISHU.year(), c.expectedKishuYear);
        EXPECT_EQ(record.KIMATU, *Date::fromYmd(2025, 3, 31));
        EXPECT_EQ(record.DATACODE, "001");
    }
}

TEST_F(DataSentakuListCtlTest, StatusTexts)
{
    // 0 and 1 share the dash text and 2 to 10 each have their own; 11 and -1 both get the
    // unknown-state text.
    const std::pair<std::int32_t, const char*> cases[] = {
        {0, "－"},        {1, "－"},         {2, "使用中"},   {3, "データロック中"},
        {4, "保存中"},    {5, "復元中"},     {6, "コピー中"}, {7, "貼り付け中"},
        {8, "削除中"},    {9, "新規作成中"}, {10, "破損"},    {11, "状態不明"},
        {-1, "状態不明"},
    };
    for (const auto& [status, text] : cases) {
        EXPECT_EQ(TDataSentakuListCtl::GetStatusText(status), text) << status;
    }
}

TEST_F(DataSentakuListCtlTest, SharedServerModeLeavesTheListAlone)
{
    insert({.REC = 1, .ENTTEXT = "A", .PASNAME = "/d/1"});
    TDataSentakuListCtl store(DM());
    // With SharedServerMode set the local-list methods do nothing: the listing is empty, update
    // and delete return true without touching DATALIST, and the lookups report no registration,
    // REC 0 and folder 0.
    store.SharedServerMode = true;
    store.Execute(0, 1, "", false);
    EXPECT_TRUE(store.records.empty());
    TDataListRec record;
    record.REC = 1;
    record.PASNAME = "/d/1";
    EXPECT_TRUE(store.UpdateDataListRecord(record, 0, true));
    EXPECT_TRUE(store.DeleteDataListRecord(record, true));
    EXPECT_EQ(column("SELECT ENTTEXT FROM DATALIST"), "A");
    // Nor is the local list asked about its rows and numbers.
    EXPECT_FALSE(store.IsDataPathToroku("/d/1"));
    EXPECT_EQ(store.GetRecByPasName("/d/1"), 0);
    EXPECT_EQ(store.GetDataFolderName(1), 0);
    // Once the flag is cleared, the same calls see REC 1: it is registered, has number 1, and the
    // next folder is 2.
    store.SharedServerMode = false;
    EXPECT_TRUE(store.IsDataPathToroku("/d/1"));
    EXPECT_EQ(store.GetRecByPasName("/d/1"), 1);
    EXPECT_EQ(store.GetDataFolderName(1), 2);
}

// A statement that fails is reported with the operation's message and
// location; what this operation started is rolled back, a transaction the
// caller started stays the caller's.
TEST_F(DataSentakuListCtlTest, FailuresAreReportedAndLeaveTheTransactionAsItWas)
{
    insert({.REC = 1, .ENTTEXT = "A", .PASNAME = "/d/1"});
    // Without CHILD_DATALIST, every case fails at its child-table step.
    runOnSystem("DROP TABLE CHILD_DATALIST");
    struct Case {
        const char* name;
        std::function<void(TDataSentakuListCtl&)> run;
        const char* message;
        const char* location;
    };
    TDataListRec row;
    row.REC = 1;
    row.PASNAME = "/d/1";
    row.ENTTEXT = "B";
    const Case cases[] = {
        {"listing", [](TDataSentakuListCtl& s) { s.Execute(0, 1, "", false); },
         "データリストの取得に失敗しました。", "TDataSentakuListCtl.Execute"},
        {"emptying an area",
         [&](TDataSentakuListCtl& s) {
             // An empty ENTTEXT triggers removal of the children, which fails after the row's
             // rewrite; the final ENTTEXT check, still A, shows the rewrite was undone.
             TDataListRec empty = row;
             empty.ENTTEXT = "";
             EXPECT_FALSE(s.UpdateDataListRecord(empty, 0, true));
         },
         "データリストの更新に失敗しました。", "TDataSentakuListCtl.UpdateDataListRecord"},
        {"deleting",
         [&](TDataSentakuListCtl& s) { EXPECT_FALSE(s.DeleteDataListRecord(row, true)); },
         "データリストの削除に失敗しました。", "TDataSentakuListCtl.DeleteDataListRecord"},
        {"children",
         [](TDataSentakuListCtl& s) {
             TDataSentakuRec parent;
             parent.REC = 1;
             s.GetDataListChildRecord(parent, true);
         },
         "(子)データリストの取得に失敗しました。", "TDataSentakuListCtl.GetDataListChildRecord"},
    };
    for (const bool callerStarted : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (callerStarted ? ", caller's transaction" : ""));
            messages.clear();
            // A caller's open transaction must survive the failure; the test rolls it back itself.
            if (callerStarted) {
                DM().IBTransactionDEF().start();
            }
            TDataSentakuListCtl store(DM());
            c.run(store);
            EXPECT_TRUE(store.records.empty());
            EXPECT_EQ(DM().IBTransactionDEF().isActive(), callerStarted);
            ASSERT_EQ(messages.shown().size(), 1U);
            EXPECT_EQ(messages.shown()[0].text.rfind(c.message, 0), 0U);
            EXPECT_NE(readBytes(logFile(".log")).find(c.location), std::string::npos);
            if (callerStarted) {
                DM().IBTransactionDEF().rollback();
            }
        }
    }
    // The update was not half done.
    EXPECT_EQ(column("SELECT ENTTEXT FROM DATALIST"), "A");
}

TEST_F(DataSentakuListCtlTest, WithoutReportTheFailureGoesToTheCaller)
{
    runOnSystem("DROP TABLE CHILD_DATALIST");
    TDataSentakuListCtl store(DM());
    TDataListRec row;
    row.REC = 1;
    // ROWNO 1 with GASSAN 10 makes the row a child, so each call reaches the dropped table.
    row.ROWNO = 1;
    row.GASSAN = 10;
    row.PASNAME = "/d/1/1";
    // With report false, the DatabaseError is thrown to the caller instead of being shown, and the
    // default transaction is still left inactive.
    EXPECT_THROW(store.GetDataListRecord(false, row, false), fb::DatabaseError);
    EXPECT_THROW(store.UpdateDataListRecord(row, 0, false), fb::DatabaseError);
    EXPECT_THROW(store.DeleteDataListChildRecord(row, false), fb::DatabaseError);
    EXPECT_TRUE(messages.shown().empty());
    EXPECT_FALSE(DM().IBTransactionDEF().isActive());
}

}  // namespace
}  // namespace rendo
