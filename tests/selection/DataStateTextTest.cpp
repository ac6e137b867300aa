/*
 * Tests for the selection-screen data-state helpers. They cover status names and which states each
 * server mode accepts, the text of the state and foreign-lock message boxes, operator numbers and
 * what a click on the lock column does. They also check how a list record takes over a folder's
 * status and how a row is reset to empty. Several helpers read the shared ApplicationState, so the
 * fixture resets it around each test. Tests that need a group number set GroupId themselves before
 * calling.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/ApplicationState.h"
#include "database/TDataInfomation.h"
#include "database/TDataSentakuListCtl.h"
#include "selection/core/DataStateText.h"

namespace rendo {
namespace {

// The fixture resets ApplicationState both before and after each test, so a GroupId set by one
// test cannot leak into another or into later suites.
class DataStateTextTest : public ::testing::Test {
protected:
    void SetUp() override { ApplicationState() = TSystemDef{}; }
    void TearDown() override { ApplicationState() = TSystemDef{}; }
};

TEST_F(DataStateTextTest, StatusNamesAndAcceptedStatesByMode)
{
    // Statuses 0 and 1 share one name. Both 11 and the out-of-range -1 fall back to the same
    // unknown-state text, so the table checks both ends of the range.
    const std::vector<std::pair<int, std::string>> names = {
        {0, "－"},        {1, "－"},         {2, "使用中"},   {3, "データロック中"},
        {4, "保存中"},    {5, "復元中"},     {6, "コピー中"}, {7, "貼り付け中"},
        {8, "削除中"},    {9, "新規作成中"}, {10, "破損"},    {11, "状態不明"},
        {-1, "状態不明"},
    };
    for (const auto& [status, name] : names) {
        EXPECT_EQ(sentakuStatusName(status), name) << status;
    }
    // In StandAlone mode only status 1 is accepted. Client and Group modes also accept 2 but still
    // refuse 3.
    EXPECT_TRUE(isAcceptedState(ServerModeKind::StandAlone, 1));
    EXPECT_FALSE(isAcceptedState(ServerModeKind::StandAlone, 2));
    EXPECT_TRUE(isAcceptedState(ServerModeKind::Client, 2));
    EXPECT_TRUE(isAcceptedState(ServerModeKind::Group, 2));
    EXPECT_FALSE(isAcceptedState(ServerModeKind::Client, 3));
}

TEST_F(DataStateTextTest, TheStateBoxNamesFolderOperatorNumberAndName)
{
    // The details block prints the operator number, not the raw code. The expected "20" for code
    // 100000020 depends on this GroupId of 10000.
    ApplicationState().GroupId = 10000;
    TDataInfomationRec status;
    status.Status = DataStatusInUse;
    status.OpCode = 100000020;
    status.OpName = "user20";
    const DataStateMessage inUse = stateMessageOf("/data/0002", status);
    EXPECT_EQ(inUse.caption, "選択データの状態");
    EXPECT_EQ(inUse.mainText,
              "このデータは、使用中のため処理が行えません。\r"
              "前回、異常終了した場合は情報ボタンを押してデータの状態をクリアして下さい。");
    // Details alternate a bracketed heading, a full-width-space indented value and an empty
    // separator line. The last value has no separator after it.
    EXPECT_EQ(inUse.details,
              (std::vector<std::string>{"【データフォルダ】", "　/data/0002", "", "【オペレータ】",
                                        "　20", "", "【オペレータ名】", "　user20"}));

    // Only the in-use text carries the second line about clearing the state. The saving text stops
    // after the first sentence.
    status.Status = DataStatusSaving;
    EXPECT_EQ(stateMessageOf("/d", status).mainText,
              "このデータは、保存中のため処理が行えません。");

    status.Status = DataStatusLocked;
    // The foreign-lock box has its own caption and text, separate from stateMessageOf.
    const DataStateMessage lock = foreignLockMessageOf("/d", status);
    EXPECT_EQ(lock.caption, "ロックデータの状態");
    EXPECT_EQ(lock.mainText,
              "このデータは、違うオペレータによりロックされているため解除は行えません。");
}

TEST_F(DataStateTextTest, OperatorNumbersSurviveAGroupNumberOfZero)
{
    EXPECT_EQ(operatorNumberOf(100000020, 10000), 20);
    // With a group number of 0, the code passes through unchanged as 20.
    EXPECT_EQ(operatorNumberOf(20, 0), 20);
}

TEST_F(DataStateTextTest, TheLockColumnLocksUnlocksOrRefuses)
{
    using Action = LockDecision::Action;
    // Each case gives the folder state, the row's current holder and the status operator, plus the
    // expected action and the holder the row should show afterwards.
    struct Case {
        const char* name;
        std::int32_t folderState;
        std::int32_t holder;
        std::int32_t statusOperator;
        Action action;
        std::int32_t holderAfter;
    };
    // Under group 10000, this code's operator number is 10. That is why a Lock case expects holder
    // 10 and the unlock case starts from holder 10.
    constexpr std::int32_t self = 100000010;
    // A holder on the row alone does not count as a lock: with folder state 1 it stays 20 and
    // nothing happens. A locked folder whose row has no holder is locked again by this operator.
    const std::vector<Case> cases = {
        {"no data", 0, 0, 0, Action::Nothing, 0},
        {"free and unlocked: lock with the operator number", 1, 0, 0, Action::Lock, 10},
        {"locked by this operator: unlock", 3, 10, self, Action::Unlock, 0},
        {"locked by another operator", 3, 20, 100000020, Action::ForeignLockBox, 20},
        {"row says locked but folder is free", 1, 20, 0, Action::Nothing, 20},
        {"locked folder, row without holder: lock", 3, 0, 100000020, Action::Lock, 10},
        {"in use", 2, 0, 100000020, Action::StateBox, 0},
        {"damaged", 10, 0, 0, Action::StateBox, 0},
    };
    for (const Case& c : cases) {
        const LockDecision decision =
            decideLockClick(c.folderState, c.holder, c.statusOperator, self, 10000);
        EXPECT_EQ(decision.action, c.action) << c.name;
        EXPECT_EQ(decision.holder, c.holderAfter) << c.name;
    }
}

TEST_F(DataStateTextTest, ARecordTakesItsFolderStatusOver)
{
    ApplicationState().GroupId = 10000;
    TDataInfomationRec status;
    status.Status = DataStatusLocked;
    status.OpCode = 100000020;
    // ShareOpCode matches the operatorCode of the "named" case only, and only that case expects
    // KYOYULOCK 1.
    status.ShareStatus = 2;
    status.ShareOpCode = 100000010;
    status.Code = "A100";
    status.Shougou = "山田商事";
    status.Nendo = 12;
    status.Kishu = "2023/04/01";
    status.Kimatu = "2024/03/31";
    status.DataKbn = 1;
    status.CodeKbn = 1;
    status.Tanto = 4;
    status.VerMajor = 9;
    status.VerMinor1 = 5;
    status.VerMinor2 = 1;
    status.VerText = "09版";
    status.UpdateLock = 1;
    status.GassanKbn = 1;

    struct Case {
        const char* name;
        std::int32_t netDrive;
        std::string entText;
        std::int32_t operatorCode;
        std::string displayName;
        std::int32_t kyoyuLock;
    };
    // An empty ENTTEXT, and free or new space on a shared drive, fall back to Shougou. A local row
    // keeps its free-space text.
    const std::vector<Case> cases = {
        {"named", 0, "山田", 100000010, "山田", 1},
        {"unnamed local", 0, "", 100000030, "山田商事", 0},
        {"free space local keeps its text", 0, "空き領域", 100000030, "空き領域", 0},
        {"free space shared", 1, "空き領域", 100000030, "山田商事", 0},
        {"new space shared", 1, "新しい領域", 100000030, "山田商事", 0},
    };
    for (const Case& c : cases) {
        TDataListRec record;
        record.REC = 7;
        record.ROWNO = 2;
        record.NETDRIVE = c.netDrive;
        record.ENTTEXT = c.entText;
        record.PASNAME = "/data/0007";
        // REC and ROWNO must survive the update, while every other checked field comes from the
        // status.
        updateRecordFromStatus(record, status, c.operatorCode, 10000);
        EXPECT_EQ(record.REC, 7) << c.name;
        EXPECT_EQ(record.ROWNO, 2) << c.name;
        EXPECT_EQ(record.DATACODE, "A100") << c.name;
        EXPECT_EQ(record.NENDO, 12) << c.name;
        // PeriodText joins Kishu and Kimatu with a spaced wave dash.
        EXPECT_EQ(record.PeriodText, "2023/04/01 ～ 2024/03/31") << c.name;
        EXPECT_EQ(record.VER_TEXT, "09版") << c.name;
        EXPECT_EQ(record.UPDATE_LOCK, 1) << c.name;
        EXPECT_EQ(record.GASSAN, 1) << c.name;
        EXPECT_EQ(record.DATALOCK, 20) << c.name;
        EXPECT_EQ(record.KYOYULOCK, c.kyoyuLock) << c.name;
        EXPECT_EQ(record.DisplayName, c.displayName) << c.name;
    }

    // With the status now free and an unparsable Kimatu, the earlier holder of 20 must be cleared
    // and the period text left empty.
    status.Status = DataStatusFree;
    status.Kimatu = "unreadable";
    TDataListRec record;
    record.DATALOCK = 20;
    updateRecordFromStatus(record, status, 100000010, 10000);
    EXPECT_EQ(record.DATALOCK, 0);
    EXPECT_TRUE(record.PeriodText.empty());
}

TEST_F(DataStateTextTest, AnEmptyRowKeepsOnlyItsPlace)
{
    // The reset is run for both a local row and a shared row.
    for (const std::int32_t netDrive : {0, 1}) {
        TDataListRec record;
        record.REC = 4;
        record.ROWNO = 3;
        record.NETDRIVE = netDrive;
        record.PASNAME = "/data/0004";
        record.ENTTEXT = "山田";
        record.DisplayName = "山田";
        record.DATACODE = "A1";
        record.VER_MAJOR = 9;
        record.DATALOCK = 20;
        record.DATA_STATUS = 1;
        resetToEmptyRow(record);
        EXPECT_EQ(record.REC, 4);
        // ROWNO is cleared to 0 while REC, PASNAME and NETDRIVE keep their values.
        EXPECT_EQ(record.ROWNO, 0);
        EXPECT_EQ(record.PASNAME, "/data/0004");
        EXPECT_EQ(record.NETDRIVE, netDrive);
        // NENDO is reset to 1, not 0.
        EXPECT_EQ(record.NENDO, 1);
        EXPECT_TRUE(record.DATACODE.empty());
        EXPECT_EQ(record.VER_MAJOR, 0);
        EXPECT_EQ(record.DATALOCK, 0);
        EXPECT_EQ(record.DATA_STATUS, 0);
        // A shared row becomes free space with KYOYULOCK 1. A local row gets empty text, and
        // DisplayName follows ENTTEXT in both cases.
        EXPECT_EQ(record.ENTTEXT, netDrive == 1 ? "空き領域" : "");
        EXPECT_EQ(record.DisplayName, record.ENTTEXT);
        EXPECT_EQ(record.KYOYULOCK, netDrive == 1 ? 1 : 0);
    }
}

}  // namespace
}  // namespace rendo
