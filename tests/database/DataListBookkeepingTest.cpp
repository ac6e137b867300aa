/*
 * Tests updateDataListOnClose, which copies the facts of a closed data set into the list row whose
 * PASNAME equals the closed folder. In stand-alone mode that row is in DATALIST, for a
 * consolidation member it is in CHILD_DATALIST, and in client mode it is the DATALIST_EX row of
 * place ServerDataPlace. Each test seeds rows with runOnSystem, calls the function with DM() and a
 * closedData record, and reads one '|'-joined string back through kWritten. A database failure
 * must show exactly one message and leave no transaction active.
 */
#include <gtest/gtest.h>

#include <string>

#include "common/ApplicationState.h"
#include "database/DataListBookkeeping.h"
#include "database/TDM.h"
#include "database/TDataInfomation.h"
#include "support/SettingsTestSupport.h"

namespace rendo {
namespace {

class DataListBookkeepingTest : public test::SettingsTest {
protected:
    void SetUp() override
    {
        SettingsTest::SetUp();
        connectSystem();
    }
    void TearDown() override
    {
        // ApplicationState() is shared by every test, so the client mode and place 2 set by some
        // tests must be reset here or later tests would write DATALIST_EX instead of DATALIST.
        ApplicationState().ServerMode = ServerModeKind::StandAlone;
        ApplicationState().ServerDataPlace = 0;
        SettingsTest::TearDown();
    }

    // Every written field gets a distinct value so the joined readback shows where each one lands;
    // DataListName is not written, since the row keeps its ENTTEXT '一覧名'.
    static TDataInfomationRec closedData()
    {
        TDataInfomationRec info;
        info.Code = "A01";
        info.Shougou = "株式会社見本";
        info.DataListName = "ignored";
        info.Nendo = 2024;
        info.Kishu = "2024/04/01";
        info.Kimatu = "2025/03/31";
        info.DataKbn = 1;
        info.CodeKbn = 2;
        info.Tanto = 5;
        info.VerMajor = 7;
        info.VerMinor1 = 9;
        info.VerMinor2 = 1;
        info.VerText = "09版";
        info.GassanKbn = 1;
        return info;
    }

    // DATATYPE, CODETYPE and TANTOU are joined with no separator, so DataKbn 1, CodeKbn 2 and
    // Tanto 5 read back as "125"; a null date reads as '-'.
    static constexpr const char* kWritten =
        "DATACODE || '|' || SHOUGOU || '|' || NENDO || '|' || COALESCE(KISHU, '-') || '|' || "
        "COALESCE(KIMATU, '-') || '|' || DATATYPE || CODETYPE || TANTOU || '|' || VER_MAJOR || "
        "'.' || VER_MINOR1 || '.' || VER_MINOR2 || '|' || VER_TEXT || '|' || GASSAN || '|' || "
        "ENTTEXT || '|' || DATALOCK";
};

TEST_F(DataListBookkeepingTest, TheRowOfTheClosedFolderTakesTheDataSetsFacts)
{
    const std::string folder = ApplicationState().SystemDir + "/DATA/0003";
    // Rows 3 and 4 share group 10000 but only row 3's path matches; row 4 must stay blank, and row
    // 3's preset ENTTEXT and DATALOCK 4 must survive.
    runOnSystem("INSERT INTO DATALIST(REC,GROUPID,PASNAME,ENTTEXT,DATALOCK) VALUES(3,10000,'" +
                folder + "','一覧名',4)");
    runOnSystem("INSERT INTO DATALIST(REC,GROUPID,PASNAME,ENTTEXT) VALUES(4,10000,'/other','x')");
    runOnSystem("INSERT INTO CHILD_DATALIST(REC,ROWNO,GROUPID,PASNAME,ENTTEXT) VALUES(3,1,10000,'" +
                folder + "/0001','子')");
    updateDataListOnClose(DM(), folder, closedData());
    // Kishu "2024/04/01" comes back as the date 2024-04-01.
    EXPECT_EQ(systemValue(std::string("SELECT ") + kWritten + " FROM DATALIST WHERE REC=3"),
              "A01|株式会社見本|2024|2024-04-01|2025-03-31|125|7.9.1|09版|1|一覧名|4");
    EXPECT_EQ(systemValue("SELECT SHOUGOU FROM DATALIST WHERE REC=4"), "");

    // A member of the consolidation is found in the child list.
    TDataInfomationRec member = closedData();
    member.Shougou = "子会社";
    // An unreadable start date is stored as 1899-12-30 rather than rejected, and this child row
    // reads GASSAN 10 where the parent read 1 for the same GassanKbn 1.
    member.Kishu = "unreadable";
    updateDataListOnClose(DM(), folder + "/0001", member);
    EXPECT_EQ(systemValue(std::string("SELECT ") + kWritten + " FROM CHILD_DATALIST"),
              "A01|子会社|2024|1899-12-30|2025-03-31|125|7.9.1|09版|10|子|0");
    // Writing the member leaves the parent row as the first call wrote it.
    EXPECT_EQ(systemValue("SELECT SHOUGOU FROM DATALIST WHERE REC=3"), "株式会社見本");
    EXPECT_TRUE(messages.shown().empty());
    EXPECT_FALSE(DM().IBTransactionDEF().isActive());
}

TEST_F(DataListBookkeepingTest, AFolderNotInTheListWritesNothing)
{
    runOnSystem("INSERT INTO DATALIST(REC,GROUPID,PASNAME) VALUES(3,10000,'/srv/3')");
    // No PASNAME equals "/srv/9": nothing is written and no message appears, so a missing row is
    // not an error.
    updateDataListOnClose(DM(), "/srv/9", closedData());
    EXPECT_EQ(systemValue("SELECT COUNT(*) FROM DATALIST WHERE SHOUGOU<>''"), "0");
    EXPECT_EQ(systemValue("SELECT COUNT(*) FROM CHILD_DATALIST"), "0");
    EXPECT_TRUE(messages.shown().empty());
}

TEST_F(DataListBookkeepingTest, ServerModesRewriteTheRowOfTheOperatorsPlace)
{
    // In client mode only the DATALIST_EX row whose DATAPLACEREC equals ServerDataPlace (2) is
    // written; place 3's row and the DATALIST row with the same path stay blank.
    ApplicationState().ServerMode = ServerModeKind::Client;
    ApplicationState().ServerDataPlace = 2;
    for (const std::int32_t place : {2, 3}) {
        runOnSystem("INSERT INTO DATALIST_EX(DATAPLACEREC,REC,GROUPID,PASNAME) VALUES(" +
                    std::to_string(place) + ",1," + "10000,'/srv/p" + std::to_string(place) +
                    "/0001')");
    }
    runOnSystem("INSERT INTO DATALIST(REC,GROUPID,PASNAME) VALUES(1,10000,'/srv/p2/0001')");
    updateDataListOnClose(DM(), "/srv/p2/0001", closedData());
    EXPECT_EQ(systemValue("SELECT LIST(DATAPLACEREC || ':' || SHOUGOU, ' ') FROM (SELECT * FROM "
                          "DATALIST_EX ORDER BY DATAPLACEREC)"),
              "2:株式会社見本 3:");
    EXPECT_EQ(systemValue("SELECT SHOUGOU FROM DATALIST"), "");
}

TEST_F(DataListBookkeepingTest, AFailureIsReportedAsAFailedListRead)
{
    // Removing the procedure and the table makes the client-mode lookup fail inside the database.
    runOnSystem("DROP PROCEDURE SP_DATALIST_INSERT");
    runOnSystem("DROP TABLE DATALIST_EX");
    ApplicationState().ServerMode = ServerModeKind::Client;
    ApplicationState().ServerDataPlace = 2;
    updateDataListOnClose(DM(), "/srv/p2/0001", closedData());
    ASSERT_EQ(messages.shown().size(), 1U);
    // rfind with position 0 checks that the message starts with the failed-read text, whatever
    // detail follows it.
    EXPECT_EQ(messages.shown()[0].text.rfind("データリストの取得に失敗しました。", 0), 0U);
    EXPECT_FALSE(DM().IBTransactionDEF().isActive());
}

}  // namespace
}  // namespace rendo
