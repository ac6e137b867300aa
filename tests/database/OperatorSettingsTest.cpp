/*
 * Exercises the loading and saving of an operator's settings against the system database the
 * SettingsTest base prepares. fnGetSysDef fills the global ApplicationState() and sysDefSettings()
 * records from SYSDEF, SYSTEMINI and SYSREG, and fnPutSysDef writes them back. Further tests cover
 * single SYSTEMINI rows, style rows, logon records and the era table. The globals outlive each
 * test, so the fixture resets them around every test.
 */
#include <gtest/gtest.h>

#include "common/ApplicationState.h"
#include "common/EraCalendar.h"
#include "database/OperatorSettings.h"
#include "database/TDM.h"
#include "firebird/Transaction.h"
#include "support/SettingsTestSupport.h"

namespace rendo {
namespace {

using test::SettingsTest;

class OperatorSettingsTest : public SettingsTest {
protected:
    void SetUp() override
    {
        SettingsTest::SetUp();
        connectSystem();
        // Cleared so that each LoadEraTable call starts from an empty table and its result cannot
        // be left over from an earlier test.
        EraTable().clear();
    }
    void TearDown() override
    {
        // fnGetSysDef fills this global record, so without the reset the next test would start
        // with this test's values.
        sysDefSettings() = TSysDefRec{};
        EraTable().clear();
        SettingsTest::TearDown();
    }
};

TEST_F(OperatorSettingsTest, NewOperatorGetsDefaultsThenReadsThem)
{
    // SYSDEF starts empty, so the load must create the operator's row with defaults: the count
    // query below expects exactly one row for 100000010.
    ASSERT_TRUE(fnGetSysDef(DM()));
    EXPECT_TRUE(messages.shown().empty());
    EXPECT_FALSE(DM().IBTransactionDEF().isActive());
    const TSysDefRec& settings = sysDefSettings();
    EXPECT_EQ(settings.value("ColHeaderColor"), 14408667);
    EXPECT_EQ(settings.value("ClientColor2"), 14807295);
    EXPECT_EQ(settings.value("PLineColor1"), 0x7900);
    EXPECT_EQ(settings.value("SankakuPlus"), 1);
    EXPECT_EQ(settings.value("DicTekAuto"), 1);
    // Registry entries hold either a string or a 32-bit integer, so each check names the
    // alternative it expects.
    EXPECT_EQ(std::get<std::string>(settings.registry.at("試算表タイトル")), "試　算　表");
    EXPECT_EQ(std::get<std::int32_t>(settings.registry.at("消費税コード印刷区分")), 1);
    EXPECT_EQ(systemValue("SELECT COUNT(*) FROM SYSDEF WHERE OPCODE=100000010"), "1");
    // The group's own code holds the damage check switch.
    EXPECT_EQ(systemValue("SELECT STEXT FROM SYSREG WHERE OPCODE=100009999"), "1");
    // With no SYSTEMINI rows, the damage check defaults to 1 and all-data permission to 0.
    EXPECT_EQ(ApplicationState().DataCheckSetting, 1);
    EXPECT_EQ(ApplicationState().AllDataPermitted, 0);
}

TEST_F(OperatorSettingsTest, StoredRowFillsTheStateAndRepairsGradients)
{
    // Both gradient colours are stored as 0; the load replaces them with the values checked at the
    // end of the first half, while FontSize 11 is kept.
    runOnSystem(
        "INSERT INTO SYSDEF (OPCODE, DataDir, ZenkaiDrive, ColHeaderGradColor1, "
        "ColHeaderGradColor2, FontSize) VALUES (100000010, '/srv/データ/1', '/mnt/共有', "
        "0, 0, 11)");
    // The text holds KEY=value lines, the first ended by CR LF and the second by LF alone, so the
    // load must split on both. RESERVE1 to RESERVE3 become OfficeValues 4, 5, 6.
    runOnSystem(
        "INSERT INTO SYSTEMINI (REC, RESERVE1, RESERVE2, RESERVE3, SSTR) VALUES (10, 4, "
        "5, 6, 'NAME=見本会計事務所' || ASCII_CHAR(13) || ASCII_CHAR(10) || "
        "'JYUSHO=東京都' || ASCII_CHAR(10) || 'TEL=03-0000-0000')");
    // A REC 20 row with RESERVE1 = 1 is what turns AllDataPermitted to 1.
    runOnSystem("INSERT INTO SYSTEMINI (REC, RESERVE1) VALUES (20, 1)");
    // The registry keeps the value as text, '3', and the load reads it as the integer
    // ServerDataPlace.
    runOnSystem("INSERT INTO SYSREG VALUES (100000010, 'サーバのデータの場所', '整数', '3')");
    ASSERT_TRUE(fnGetSysDef(DM()));
    const TSystemDef& state = ApplicationState();
    EXPECT_EQ(state.DataDir, "/srv/データ/1");
    EXPECT_EQ(state.SharedServerPath, "/mnt/共有");
    EXPECT_EQ(state.OfficeName, "見本会計事務所");
    EXPECT_EQ(state.OfficeAddress, "東京都");
    EXPECT_EQ(state.OfficeTel, "03-0000-0000");
    EXPECT_EQ(state.OfficeValues, (std::array<std::int32_t, 3>{4, 5, 6}));
    EXPECT_EQ(state.AllDataPermitted, 1);
    EXPECT_EQ(state.ServerDataPlace, 3);
    EXPECT_EQ(sysDefSettings().value("ColHeaderGradColor1"), 16777215);
    EXPECT_EQ(sysDefSettings().value("ColHeaderGradColor2"), 12303291);
    EXPECT_EQ(sysDefSettings().value("FontSize"), 11);

    // The save takes DataDir from ApplicationState() and FontSize from the settings record, so
    // both sources are changed and both checked in one row.
    ApplicationState().DataDir = "/srv/データ/2";
    sysDefSettings().integers["FontSize"] = 12;
    ASSERT_TRUE(fnPutSysDef(DM()));
    EXPECT_EQ(systemValue("SELECT DataDir || '|' || FontSize FROM SYSDEF"), "/srv/データ/2|12");
}

// The data place chosen in the data selection is the one the next start
// lists: saved with the operator's settings where their load reads it.
TEST_F(OperatorSettingsTest, TheServerDataPlaceOutlivesTheRun)
{
    ASSERT_TRUE(fnGetSysDef(DM()));
    EXPECT_EQ(ApplicationState().ServerDataPlace, 0);
    // Saving 4 and then 0 shows the stored row is overwritten, and that a zero is written rather
    // than skipped. Setting -1 before each load proves the value comes back from the database.
    for (const std::int32_t place : {4, 0}) {
        SCOPED_TRACE(place);
        ApplicationState().ServerDataPlace = place;
        ASSERT_TRUE(fnPutSysDef(DM()));
        ApplicationState().ServerDataPlace = -1;
        ASSERT_TRUE(fnGetSysDef(DM()));
        EXPECT_EQ(ApplicationState().ServerDataPlace, place);
    }
    EXPECT_TRUE(messages.shown().empty());
}

TEST_F(OperatorSettingsTest, FailureIsReportedAndRolledBack)
{
    // With SYSTEMINI gone the load fails after it has created the SYSDEF row; the count of 0 shows
    // that row was rolled back with the rest.
    runOnSystem("DROP TABLE SYSTEMINI");
    EXPECT_FALSE(fnGetSysDef(DM()));
    EXPECT_FALSE(DM().IBTransactionDEF().isActive());
    EXPECT_EQ(systemValue("SELECT COUNT(*) FROM SYSDEF"), "0");
    ASSERT_EQ(messages.shown().size(), 1U);
    // rfind with position 0 is a prefix test, so the message may carry more detail after this
    // text.
    EXPECT_EQ(messages.shown()[0].text.rfind(
                  "システム情報の取得に失敗しました。\rアプリケーションを終了します。", 0),
              0U);
}

TEST_F(OperatorSettingsTest, SysIniRowsAreWrittenAndRead)
{
    TSysIniRec row;
    row.REC = 30;
    // A REC that has no row yields false; the two SetSysIni calls that follow then insert and
    // update the same row.
    EXPECT_FALSE(GetSysIni(DM(), row));
    row.RESERVE = {1, 2, 3, 4, 5};
    row.SSTR = "一";
    ASSERT_TRUE(SetSysIni(DM(), row));
    row.SSTR = "二";
    ASSERT_TRUE(SetSysIni(DM(), row));
    TSysIniRec read;
    read.REC = 30;
    ASSERT_TRUE(GetSysIni(DM(), read));
    EXPECT_EQ(read.RESERVE, row.RESERVE);
    EXPECT_EQ(read.SSTR, "二");
}

// A registry value that cannot be read is reported by the read itself and
// takes its default; the rest of the operator's settings still load.
TEST_F(OperatorSettingsTest, ARegistryValueThatCannotBeReadTakesItsDefault)
{
    // The trigger below raises this exception when the load inserts one chosen registry key, so
    // that one value fails while the others are written.
    runOnSystem("CREATE EXCEPTION E_REFUSED 'refused'");
    struct Case {
        const char* name;
        const char* key;
        // A pointer to member lets one loop check a different ApplicationState() field per case.
        std::int32_t TSystemDef::*field;
        std::int32_t defaultValue;
    };
    const Case cases[] = {
        {"DamageCheck", "データ破損チェック区", &TSystemDef::DataCheckSetting, 1},
        {"ServerDataPlace", "サーバのデータの場所", &TSystemDef::ServerDataPlace, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // With SYSREG empty, the load has to insert every value, so the trigger is sure to fire.
        runOnSystem("DELETE FROM SYSREG");
        runOnSystem(std::string("RECREATE TRIGGER REFUSE_ONE FOR SYSREG BEFORE INSERT AS "
                                "BEGIN IF (NEW.SCODE = '") +
                    c.key + "') THEN EXCEPTION E_REFUSED; END");
        // 77 is neither default, so the check below proves the default was set.
        ApplicationState().*c.field = 77;
        messages.clear();
        ASSERT_TRUE(fnGetSysDef(DM()));
        EXPECT_EQ(ApplicationState().*c.field, c.defaultValue);
        ASSERT_EQ(messages.shown().size(), 1U);
        EXPECT_EQ(messages.shown()[0].text.rfind("システム共通変数の取得に失敗しました。", 0), 0U)
            << messages.shown()[0].text;
        EXPECT_FALSE(DM().IBTransactionDEF().isActive());
        // The values read beside it were stored.
        EXPECT_EQ(
            systemValue(std::string("SELECT COUNT(*) FROM SYSREG WHERE SCODE <> '") + c.key + "'"),
            "29");
    }
    runOnSystem("DROP TRIGGER REFUSE_ONE");
}

TEST_F(OperatorSettingsTest, StyleIsInsertedThenUpdated)
{
    std::string text = "old";
    // A missing style row still returns true and clears the text, so "old" becomes empty.
    ASSERT_TRUE(GetStyleText(DM(), 42, "一覧", text));
    EXPECT_EQ(text, "");
    ASSERT_TRUE(PutStyle(DM(), 42, "一覧", {1, 2, 3, 4, 5, 6, 7}, "幅=10"));
    // A second PutStyle with the same id and name updates rather than inserts: one row remains,
    // and NETCOLOR2 shows the changed seventh value, 8.
    ASSERT_TRUE(PutStyle(DM(), 42, "一覧", {1, 2, 3, 4, 5, 6, 8}, "幅=12"));
    ASSERT_TRUE(GetStyleText(DM(), 42, "一覧", text));
    EXPECT_EQ(text, "幅=12");
    EXPECT_EQ(systemValue("SELECT COUNT(*) || ' ' || MAX(NETCOLOR2) FROM STYLECOLOR"), "1 8");
}

// The close removes the record its own logon made: not another operator's,
// not one that another program of the operator holds (another attachment),
// not one written without an attachment.
TEST_F(OperatorSettingsTest, DeleteLogonInfoRemovesOnlyItsOwnLogonsRecord)
{
    // The second row always has attachment 77 but belongs to operator 100000011, so the delete has
    // to match the operator as well as the attachment id.
    struct Case {
        const char* name;
        const char* attachment;
        const char* left;
    };
    const Case cases[] = {
        {"ItsOwn", "77", "100000011"},
        {"AnotherProgramsOfTheOperator", "78", "100000010,100000011"},
        {"WithoutAttachment", "NULL", "100000010,100000011"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        runOnSystem("DELETE FROM LOGONUSERLIST");
        runOnSystem(
            "INSERT INTO LOGONUSERLIST (OPCODE, GROUPID, OPERATORCODE, ATTACHMENTID) VALUES "
            "(100000010, 10000, 10, " +
            std::string(c.attachment) + ")");
        runOnSystem(
            "INSERT INTO LOGONUSERLIST (OPCODE, GROUPID, OPERATORCODE, ATTACHMENTID) VALUES "
            "(100000011, 10000, 11, 77)");
        ASSERT_TRUE(DeleteLogonInfo(DM(), 77));
        EXPECT_EQ(systemValue("SELECT LIST(OPCODE) FROM (SELECT OPCODE FROM LOGONUSERLIST ORDER "
                              "BY OPCODE)"),
                  c.left);
    }
}

TEST_F(OperatorSettingsTest, EraTableFromGengoOrBuiltIn)
{
    // The fresh database's GENGO table holds five eras, newest first, so index 4 is the oldest.
    LoadEraTable(DM());
    ASSERT_EQ(EraTable().size(), 5U);
    EXPECT_EQ(EraTable()[0].eraName, "令和");
    EXPECT_EQ(EraTable()[0].startDate, *Date::fromYmd(2019, 5, 1));
    EXPECT_EQ(EraTable()[4].eraSign, "M");
    EXPECT_EQ(EraTable()[4].startYear, 1868);

    // An empty GENGO table and a missing one both fall back to builtinEras(), without a message
    // and without leaving the transaction open.
    runOnSystem("DELETE FROM GENGO");
    LoadEraTable(DM());
    EXPECT_EQ(EraTable().size(), builtinEras().size());

    EraTable().clear();
    runOnSystem("DROP TABLE GENGO");
    LoadEraTable(DM());
    EXPECT_EQ(EraTable().size(), builtinEras().size());
    EXPECT_TRUE(messages.shown().empty());
    EXPECT_FALSE(DM().IBTransactionDEF().isActive());
}

}  // namespace
}  // namespace rendo
