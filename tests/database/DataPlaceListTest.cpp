/*
 * Tests TDataPlaceList, the 100 data places kept in DATAPLACEMAN. readAll loads them ordered by
 * ORDERKBN and creates any missing rows on first use. The list operations reread the table on
 * every call and see only named places. moveEntry swaps neighbours and marks them Changed;
 * saveChanges writes each entry whose state is not Unchanged, creates or deletes the place's
 * DATALIST_EX rows, and resets the state. On a database error it rolls back and rethrows.
 * placeHoldsData reports whether a listed folder of the place exists on disk.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/ApplicationProfile.h"
#include "common/ApplicationState.h"
#include "database/TDM.h"
#include "database/TDataPlaceList.h"
#include "firebird/DatabaseError.h"
#include "support/SettingsTestSupport.h"

namespace rendo {
namespace {

class DataPlaceListTest : public test::SettingsTest {
protected:
    void SetUp() override
    {
        SettingsTest::SetUp();
        connectSystem();
        // With DataListCnt 3, saving a Created place adds the rows 0001 to 0003.
        ApplicationProfile().DataListCnt = 3;
    }
    void TearDown() override
    {
        ApplicationProfile().DataListCnt = 0;
        ApplicationState().ServerMode = ServerModeKind::StandAlone;
        SettingsTest::TearDown();
    }

    // Writes the table directly, past the list object, so the tests can show that list operations
    // reread it.
    void name(std::int32_t rec, const std::string& text, std::int32_t order)
    {
        runOnSystem("UPDATE DATAPLACEMAN SET NAME='" + text +
                    "', ORDERKBN=" + std::to_string(order) + " WHERE REC=" + std::to_string(rec));
    }
};

TEST_F(DataPlaceListTest, FirstUseCreatesTheHundredPlaces)
{
    const std::string shortDir = ApplicationState().SystemDir;
    const std::string longDir = "/srv/" + std::string(36, 'x');  // 41 characters
    // "/srv/" (5) + データ管理 (5) + "/" (1) + 29 = 40 characters but 50 UTF-8 bytes, so the limit
    // counts characters.
    const std::string fortyDir = "/srv/データ管理/" + std::string(29, 'y');
    struct Case {
        const char* name;
        std::string systemDir;
        std::string expectedName;
    };
    const Case cases[] = {
        {"a short folder names the standard place", shortDir, shortDir},
        {"forty characters still do", fortyDir, fortyDir},
        {"a longer folder does not", longDir, "標準の場所"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptying the table makes each case a first use.
        runOnSystem("DELETE FROM DATAPLACEMAN");
        ApplicationState().SystemDir = c.systemDir;
        TDataPlaceList places(DM());
        ASSERT_TRUE(places.readAll());
        ASSERT_EQ(places.entries().size(), 100U);
        EXPECT_EQ(systemValue("SELECT COUNT(*) FROM DATAPLACEMAN"), "100");
        const TDataPlaceEntry& standard = places.entries()[0];
        EXPECT_EQ(standard.REC, 0);
        // Place REC 0 gets ORDERKBN 1 and the bare SystemDir as its path; every other place gets
        // ORDERKBN REC+1 and SystemDir plus the two-digit REC, such as "01" or "99".
        EXPECT_EQ(standard.ORDERKBN, 1);
        EXPECT_EQ(standard.NAME, c.expectedName);
        EXPECT_EQ(standard.PATH, c.systemDir);
        const TDataPlaceEntry& first = places.entries()[1];
        EXPECT_EQ(first.REC, 1);
        EXPECT_EQ(first.ORDERKBN, 2);
        EXPECT_EQ(first.NAME, "");
        EXPECT_EQ(first.PATH, c.systemDir + "01");
        EXPECT_EQ(places.entries()[99].PATH, c.systemDir + "99");
        // Reading again adds nothing.
        ASSERT_TRUE(places.readAll());
        EXPECT_EQ(systemValue("SELECT COUNT(*) FROM DATAPLACEMAN"), "100");
    }
    EXPECT_TRUE(messages.shown().empty());
    EXPECT_FALSE(DM().IBTransactionDEF().isActive());
}

TEST_F(DataPlaceListTest, ListOperationsSeeTheNamedPlacesInOrder)
{
    TDataPlaceList places(DM());
    ASSERT_TRUE(places.readAll());
    const std::string dir = ApplicationState().SystemDir;
    name(0, "標準", 5);
    name(7, "第七", 2);
    name(3, "第三", 9);
    // Order follows ORDERKBN: 第七 (2), 標準 (5), 第三 (9).
    EXPECT_EQ(places.namesText(), "第七\r標準\r第三");
    struct Case {
        std::int32_t index;
        std::int32_t rec;
        std::string path;
    };
    // The index counts positions among named places, not RECs; index 3 past the three names and
    // index -1 both give REC -1 and an empty path.
    const Case byIndex[] = {
        {0, 7, dir + "07"}, {1, 0, dir}, {2, 3, dir + "03"}, {3, -1, ""}, {-1, -1, ""}};
    for (const Case& c : byIndex) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(places.recAt(c.index), c.rec);
        EXPECT_EQ(places.pathAt(c.index), c.path);
        if (c.rec >= 0) {
            EXPECT_EQ(places.indexOfRec(c.rec), c.index);
            EXPECT_EQ(places.pathOfRec(c.rec), c.path);
        }
    }
    // A place without a name is not in the list.
    EXPECT_EQ(places.indexOfRec(4), -1);
    EXPECT_EQ(places.pathOfRec(4), "");
    // Each operation reads afresh.
    name(7, "", 2);
    // Once 7's name is cleared, index 0 is REC 0 without another readAll.
    EXPECT_EQ(places.recAt(0), 0);
}

TEST_F(DataPlaceListTest, SavingWritesTheChangedPlacesAndTheirDataLists)
{
    TDataPlaceList places(DM());
    ASSERT_TRUE(places.readAll());
    // A list row under place 5 lets the test see it deleted when place 5 is removed.
    runOnSystem("INSERT INTO DATALIST_EX(DATAPLACEREC,REC,GROUPID,PASNAME) VALUES(5,1,10000,'/x')");
    auto& entries = places.entries();
    // On a fresh table ORDERKBN is REC+1, so index i holds REC i.
    entries[2].NAME = "新しい場所";
    entries[2].state = TDataPlaceEntry::Created;
    entries[0].NAME = "標準の場所";
    entries[0].ORDERKBN = 3;
    entries[0].state = TDataPlaceEntry::Changed;
    entries[5].NAME = "";
    entries[5].state = TDataPlaceEntry::Removed;
    // An Unchanged entry is skipped even with an edited name.
    entries[1].NAME = "unsaved";  // unchanged state: not written
    places.saveChanges();
    for (const auto& entry : entries) {
        EXPECT_EQ(entry.state, TDataPlaceEntry::Unchanged);
    }
    const std::string dir = ApplicationState().SystemDir;
    // The created place keeps the ORDERKBN 3 it was read with.
    EXPECT_EQ(systemValue("SELECT NAME || '|' || ORDERKBN FROM DATAPLACEMAN WHERE REC=2"),
              "新しい場所|3");
    EXPECT_EQ(systemValue("SELECT NAME || '|' || ORDERKBN FROM DATAPLACEMAN WHERE REC=0"),
              "標準の場所|3");
    EXPECT_EQ(systemValue("SELECT NAME FROM DATAPLACEMAN WHERE REC=1"), "");
    // The three new rows take RECs 1 to 3, each under the place path plus "/000n".
    EXPECT_EQ(systemValue("SELECT LIST(REC || ':' || PASNAME, ' ') FROM (SELECT REC, PASNAME "
                          "FROM DATALIST_EX WHERE DATAPLACEREC=2 ORDER BY REC)"),
              "1:" + dir + "02/0001 2:" + dir + "02/0002 3:" + dir + "02/0003");
    EXPECT_EQ(systemValue("SELECT COUNT(*) FROM DATALIST_EX WHERE DATAPLACEREC=5"), "0");
    EXPECT_FALSE(DM().IBTransactionDEF().isActive());
}

TEST_F(DataPlaceListTest, MovingSwapsNeighboursAndNumbersByPosition)
{
    struct Case {
        const char* name;
        std::int32_t index;
        std::int32_t delta;
        std::int32_t expectedIndex;
        std::vector<std::int32_t> firstRecs;  // the first three after saving
        std::vector<std::int32_t> changed;    // indexes marked Changed
    };
    // A move off either end, or from index 100 past the 100 entries, returns the index unchanged
    // and marks nothing; a real move returns the new index and marks both swapped entries.
    const Case cases[] = {
        {"the first row up", 0, -1, 0, {0, 1, 2}, {}},
        {"the last row down", 99, 1, 99, {0, 1, 2}, {}},
        {"outside the list", 100, -1, 100, {0, 1, 2}, {}},
        {"the standard place down", 0, 1, 1, {1, 0, 2}, {0, 1}},
        {"the third row up", 2, -1, 1, {0, 2, 1}, {1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        runOnSystem("DELETE FROM DATAPLACEMAN");
        TDataPlaceList places(DM());
        ASSERT_TRUE(places.readAll());
        EXPECT_EQ(places.moveEntry(c.index, c.delta), c.expectedIndex);
        std::vector<std::int32_t> changed;
        for (std::size_t i = 0; i < places.entries().size(); ++i) {
            if (places.entries()[i].state == TDataPlaceEntry::Changed) {
                changed.push_back(static_cast<std::int32_t>(i));
            }
        }
        EXPECT_EQ(changed, c.changed);
        places.saveChanges();
        // Rereading shows whether the swap was stored through ORDERKBN.
        ASSERT_TRUE(places.readAll());
        std::vector<std::int32_t> firstRecs;
        for (std::size_t i = 0; i < 3; ++i) {
            firstRecs.push_back(places.entries()[i].REC);
        }
        EXPECT_EQ(firstRecs, c.firstRecs);
    }
}

// Orders written elsewhere with gaps are made contiguous by the first move.
TEST_F(DataPlaceListTest, MovingRenumbersAnOrderWithGaps)
{
    TDataPlaceList places(DM());
    ASSERT_TRUE(places.readAll());
    // Orders become 10, 20, 30, 40…; swapping index 1 down renumbers by position, so REC 0→1, REC
    // 2→2, REC 1→3, REC 3→4.
    runOnSystem("UPDATE DATAPLACEMAN SET ORDERKBN=ORDERKBN*10");
    ASSERT_TRUE(places.readAll());
    EXPECT_EQ(places.moveEntry(1, 1), 2);
    places.saveChanges();
    EXPECT_EQ(systemValue("SELECT LIST(REC || ':' || ORDERKBN, ' ') FROM (SELECT * FROM "
                          "DATAPLACEMAN WHERE REC<4 ORDER BY REC)"),
              "0:1 1:3 2:2 3:4");
}

TEST_F(DataPlaceListTest, AFailedSaveIsRolledBackAndPassedOn)
{
    TDataPlaceList places(DM());
    ASSERT_TRUE(places.readAll());
    // Without the procedure, creating the new place's list rows throws.
    runOnSystem("DROP PROCEDURE SP_DATALIST_INSERT");
    auto& entries = places.entries();
    entries[4].NAME = "場所";
    entries[4].state = TDataPlaceEntry::Created;
    EXPECT_THROW(places.saveChanges(), fb::DatabaseError);
    EXPECT_FALSE(DM().IBTransactionDEF().isActive());
    // The name written for place 4 is rolled back, and the entry stays Created, still pending.
    EXPECT_EQ(systemValue("SELECT NAME FROM DATAPLACEMAN WHERE REC=4"), "");
    EXPECT_EQ(entries[4].state, TDataPlaceEntry::Created);
}

TEST_F(DataPlaceListTest, AFailedReadLeavesTheListEmpty)
{
    // Without the table, readAll returns false and the list stays empty, so namesText is "" and
    // recAt gives -1.
    runOnSystem("DROP TABLE DATAPLACEMAN");
    TDataPlaceList places(DM());
    EXPECT_FALSE(places.readAll());
    EXPECT_TRUE(places.entries().empty());
    EXPECT_EQ(places.namesText(), "");
    EXPECT_EQ(places.recAt(0), -1);
    EXPECT_FALSE(DM().IBTransactionDEF().isActive());
}

TEST_F(DataPlaceListTest, APlaceWithDataFoldersCannotBeRemoved)
{
    const std::filesystem::path root = folders.path() / "places";
    std::filesystem::create_directories(root / "p2" / "0001");
    // Place 2's listed folder exists; place 3's folder is listed but never created; place 4 has no
    // rows.
    runOnSystem("INSERT INTO DATALIST_EX(DATAPLACEREC,REC,GROUPID,PASNAME) VALUES(2,1,10000,'" +
                (root / "p2" / "0001").string() + "')");
    runOnSystem("INSERT INTO DATALIST_EX(DATAPLACEREC,REC,GROUPID,PASNAME) VALUES(3,1,10000,'" +
                (root / "p3" / "0001").string() + "')");
    TDataPlaceList places(DM());
    struct Case {
        std::int32_t rec;
        bool holdsData;
    };
    const Case cases[] = {{2, true}, {3, false}, {4, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rec);
        EXPECT_EQ(places.placeHoldsData(c.rec), c.holdsData);
    }
    // When the list cannot be read, the place is kept.
    runOnSystem("DROP PROCEDURE SP_DATALIST_INSERT");
    runOnSystem("DROP TABLE DATALIST_EX");
    // When the list cannot be read, the check answers true even for place 4, so the place is kept.
    EXPECT_TRUE(places.placeHoldsData(4));
    EXPECT_FALSE(DM().IBTransactionDEF().isActive());
}

}  // namespace
}  // namespace rendo
