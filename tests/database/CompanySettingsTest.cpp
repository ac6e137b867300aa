/*
 * Tests fnGetAccInfo and the other company-data readers against the base data set. The cases cover
 * the loaded fields, the registry rows the load reads or resets, the data passwords, missing
 * optional columns and tables, failures, the version readers, journal counts and the data-rights
 * check. Every case connects the company database in SetUp. A failure is expected as a false
 * return plus one shown message, and no data transaction may be left open.
 */
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <utility>

#include "common/ApplicationState.h"
#include "database/CompanySettings.h"
#include "database/ConnectedDataInfo.h"
#include "database/DbUpdateCheck.h"
#include "database/TDM.h"
#include "firebird/Transaction.h"
#include "support/ParamName.h"
#include "support/SettingsTestSupport.h"

namespace rendo {
namespace {

using test::SettingsTest;

class CompanySettingsTest : public SettingsTest {
protected:
    void SetUp() override
    {
        SettingsTest::SetUp();
        connectCompany();
    }
};

TEST_F(CompanySettingsTest, LoadsTheBaseDataSet)
{
    ConnectedDataInfoRec info;
    // A good load shows no message and closes the data transaction.
    ASSERT_TRUE(fnGetAccInfo(DM(), info));
    EXPECT_TRUE(messages.shown().empty());
    EXPECT_FALSE(DM().IBTransactionDAT().isActive());
    EXPECT_EQ(info.SHOUGOU, "株式会社見本商事");
    EXPECT_EQ(info.DataTypeName, "法人");
    EXPECT_EQ(info.CodeTypeName, "法人");
    EXPECT_EQ(info.NENDO, 10);
    EXPECT_EQ(info.KISHU, *Date::fromYmd(2024, 4, 1));
    EXPECT_EQ(info.LastMonthNo, 11);
    EXPECT_EQ(info.EndSlot, 15);
    EXPECT_EQ(info.DataVersion, "8.0.0");
    // SystemAccounts pairs each system account's internal code with the code the user sees.
    EXPECT_EQ(info.SystemAccounts["現金"].code, 1);
    EXPECT_EQ(info.SystemAccounts["現金"].userCode, "111");
    EXPECT_EQ(info.SystemAccounts["割引手形"].userCode, "311");
    EXPECT_EQ(info.FumeiUserCode, "999");
    EXPECT_EQ(info.KamokuKeta, 3);
    EXPECT_EQ(info.KobetsuGenkaName, "個別原価");
    EXPECT_EQ(info.TotalPlusNames.size(), 5U);
    // Read so that they exist for the accounting program.
    EXPECT_EQ(companyValue("SELECT COUNT(*) FROM ACCREG WHERE AGROUP='減価償却設定'"), "2");
}

TEST_F(CompanySettingsTest, BulkTaxSwitchIsReadThenCleared)
{
    runOnCompany("INSERT INTO ACCREG VALUES ('基本設定', '一括税抜処理', '整数', '1')");
    ConnectedDataInfoRec info;
    ASSERT_TRUE(fnGetAccInfo(DM(), info));
    // The switch reads as 1 and is then stored back as 0, so a second load would read 0.
    EXPECT_EQ(info.IkkatsuZeinuki, 1);
    EXPECT_EQ(companyValue("SELECT ATEXT FROM ACCREG WHERE ACODE='一括税抜処理'"), "0");
}

// The print period's two dates are made with their stated default "0", as
// the accounting program stores a date it does not have.
TEST_F(CompanySettingsTest, PrintPeriodDatesAreMadeWithZero)
{
    ConnectedDataInfoRec info;
    ASSERT_TRUE(fnGetAccInfo(DM(), info));
    EXPECT_EQ(companyValue("SELECT LIST(ATEXT) FROM ACCREG WHERE AGROUP='基本設定' AND ACODE "
                           "IN ('印刷用期間（期首）', '印刷用期間（期末）')"),
              "0,0");
    // The stored "0" is not a valid date, so both dates come back null.
    EXPECT_TRUE(info.PrintKikanStart.isNull());
    EXPECT_TRUE(info.PrintKikanEnd.isNull());
}

// The data password is read as stored, the second key only from data
// version 7 on; a data set without one gets no row made for it.
TEST_F(CompanySettingsTest, DataPasswordsAsStored)
{
    struct Case {
        const char* name;
        int dataMajor;
        const char* stored;    // the first key's text, or nullptr for no row
        const char* storedV2;  // the second key's text, or nullptr
        std::optional<std::string> password;
        std::optional<std::string> passwordV2;
    };
    const Case cases[] = {
        {"NoneStored", 8, nullptr, nullptr, std::nullopt, std::nullopt},
        {"BothFromVersionSeven", 7, "暗号1", "暗号2", "暗号1", "暗号2"},
        {"OnlyTheSecond", 8, nullptr, "暗号2", std::nullopt, "暗号2"},
        {"BeforeVersionSeven", 6, "暗号1", "暗号2", "暗号1", std::nullopt},
    };
    // Each case resets both keys and the data version, inserts the rows it names and then loads.
    // The row count afterwards shows that the load created none. In BeforeVersionSeven the second
    // key stays stored but reads as empty.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        runOnCompany("DELETE FROM ACCREG WHERE ACODE LIKE 'データパスワード%'");
        runOnCompany("UPDATE ACCVERSION SET MAJOR=" + std::to_string(c.dataMajor));
        const std::pair<const char*, const char*> rows[] = {{"データパスワード", c.stored},
                                                            {"データパスワードV2", c.storedV2}};
        for (const auto& [key, text] : rows) {
            if (text) {
                runOnCompany(std::string("INSERT INTO ACCREG VALUES ('基本設定', '") + key +
                             "', '文字', '" + text + "')");
            }
        }
        ConnectedDataInfoRec info;
        ASSERT_TRUE(fnGetAccInfo(DM(), info));
        EXPECT_EQ(info.DataPassword, c.password);
        EXPECT_EQ(info.DataPasswordV2, c.passwordV2);
        const int storedRows = (c.stored ? 1 : 0) + (c.storedV2 ? 1 : 0);
        EXPECT_EQ(companyValue("SELECT COUNT(*) FROM ACCREG WHERE ACODE LIKE 'データパスワード%'"),
                  std::to_string(storedRows));
    }
    EXPECT_TRUE(messages.shown().empty());
}

TEST_F(CompanySettingsTest, WithoutOptionalColumnsStillLoads)
{
    // The values are set before the columns are dropped, so the expected 0 and 1 come from the
    // loader's defaults, not from the data.
    runOnCompany("UPDATE ACCDEF1 SET TAXDEFUH=1, KESSAN_KIKAN=4");
    runOnCompany(
        "ALTER TABLE ACCDEF1 DROP KESSAN_KIKAN, DROP CASHFLOW_KIKAN1, DROP "
        "CASHFLOW_KIKAN2, DROP SDAI_HASUU3, DROP GENKA_HWORD6, DROP WEB_HOLDER, DROP "
        "KURIKOSI1, DROP KURIKOSI2");
    ConnectedDataInfoRec info;
    ASSERT_TRUE(fnGetAccInfo(DM(), info));
    EXPECT_EQ(info.KESSAN_KIKAN, 0);
    EXPECT_EQ(info.KURIKOSI1, 1);
    EXPECT_EQ(info.KURIKOSI2, 1);
}

TEST_F(CompanySettingsTest, MissingTusinTableIsSkipped)
{
    // A missing TUSIN_ID table is skipped without failing the load or showing a message.
    runOnCompany("DROP TABLE TUSIN_ID");
    ConnectedDataInfoRec info;
    EXPECT_TRUE(fnGetAccInfo(DM(), info));
    EXPECT_TRUE(messages.shown().empty());
}

TEST_F(CompanySettingsTest, FailuresKeepThePreviousRecord)
{
    struct Case {
        const char* name;
        const char* change;
        const char* detail;
    };
    // CodeKind also sets DATATYPE=2 so that the load gets past the data-type check and reaches the
    // code type.
    const Case cases[] = {
        {"NoRow", "DELETE FROM ACCDEF1", "基本設定(ACCDEF1)のレコードが見つかりませんでした。"},
        {"DataKind", "UPDATE ACCDEF1 SET DATATYPE=5",
         "このプログラムでは、該当のデータタイプを処理することが出来ません。(DataType=5)"},
        {"CodeKind", "UPDATE ACCDEF1 SET DATATYPE=2, CODETYPE=9",
         "このプログラムでは、該当のコードタイプを処理することが出来ません。(CodeType=9)"},
    };
    // Each case starts from a single ACCDEF1 row and a good load, then breaks the data. The failed
    // load must leave the earlier record's name in place.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        runOnCompany("DELETE FROM ACCDEF1");
        runOnCompany("INSERT INTO ACCDEF1 (REC, SHOUGOU) VALUES (1, '前の会社')");
        ConnectedDataInfoRec info;
        ASSERT_TRUE(fnGetAccInfo(DM(), info));
        messages.clear();
        runOnCompany(c.change);
        EXPECT_FALSE(fnGetAccInfo(DM(), info));
        EXPECT_EQ(info.SHOUGOU, "前の会社");
        EXPECT_FALSE(DM().IBTransactionDAT().isActive());
        ASSERT_EQ(messages.shown().size(), 1U);
        // The message is the fixed prefix ending in a carriage return, followed by the case's
        // detail text.
        EXPECT_EQ(messages.shown()[0].text.rfind("基本情報の取得に失敗しました。\r", 0), 0U);
        EXPECT_NE(messages.shown()[0].text.find(c.detail), std::string::npos)
            << messages.shown()[0].text;
    }
}

TEST_F(CompanySettingsTest, EmptyVersionTableReadsAsZero)
{
    EXPECT_EQ(fnGetDataBaseVer(DM()), "8.0.0");
    runOnCompany("DELETE FROM ACCVERSION");
    // An empty ACCVERSION reads as 0.0.0, shows no message and does not fail the load.
    EXPECT_EQ(fnGetDataBaseVer(DM()), "0.0.0");
    ConnectedDataInfoRec info;
    ASSERT_TRUE(fnGetAccInfo(DM(), info));
    EXPECT_EQ(info.DataVersion, "0.0.0");
    EXPECT_TRUE(messages.shown().empty());
}

TEST_F(CompanySettingsTest, UpdateCheckReadsTheConnectedVersion)
{
    runOnCompany("UPDATE ACCVERSION SET MAJOR=7, MINOR1=0, MINOR2=3");
    DbUpdateCheck check(&DM());
    check.Prepare(1, "");
    EXPECT_EQ(schemaVersionText(check.version()), "7.0.3");
    // A data set at version 7.0.3 is reported as needing an update.
    EXPECT_TRUE(check.UpdateNeeded());

    runOnCompany("DROP TABLE ACCVERSION");
    // With the table dropped, Prepare shows one message and leaves the version at 0.0.0, whereas
    // an empty table shows nothing.
    check.Prepare(1, "");
    EXPECT_EQ(schemaVersionText(check.version()), "0.0.0");
    EXPECT_FALSE(DM().IBTransactionDAT().isActive());
    ASSERT_EQ(messages.shown().size(), 1U);
    EXPECT_EQ(messages.shown()[0].text.rfind("データベースバージョンの取得に失敗しました。", 0),
              0U);
}

TEST_F(CompanySettingsTest, JournalCounts)
{
    runOnCompany("UPDATE SISETUMST SET SIWAKECOUNT=5");
    runOnCompany("INSERT INTO SISETUMST (SCODE, SIWAKECOUNT) VALUES ('01', 3)");
    runOnCompany("INSERT INTO SIWAKE (REC, SCODE, DELFLG, TAISHAKU) VALUES (1, '01', 1, 1)");
    runOnCompany("INSERT INTO SIWAKE (REC, SCODE, DELFLG, TAISHAKU) VALUES (2, '01', 2, 2)");
    runOnCompany("INSERT INTO SIWAKE (REC, SCODE, DELFLG, TAISHAKU) VALUES (3, '02', 2, 1)");
    // With no code, the count sums every SISETUMST count, the existing rows set to 5 plus the new
    // row's 3, and adds 2 from SIWAKE. For '01' it is that row's 3 plus 1.
    EXPECT_EQ(GetSiwakeCount(DM(), ""), 8 + 2);
    EXPECT_EQ(GetSiwakeCount(DM(), "01"), 3 + 1);
    // A field argument that holds more than a column name gives an empty result.
    EXPECT_EQ(fnGetAccTotalName(DM(), "5880", "PLUSNAME; DROP TABLE X"), "");
}

// One data-rights case: the operator's settings, whether the operator holds a licence row, and the
// expected answer.
struct RightsCase {
    const char* name;
    std::int32_t allDataPermitted;
    bool jimusho;
    std::int32_t jobLevel;
    bool licensed;
    bool expected;
};

// Lets gtest print a case by its name.
void PrintTo(const RightsCase& c, std::ostream* out)
{
    *out << c.name;
}

class DataRightsTest : public CompanySettingsTest,
                       public ::testing::WithParamInterface<RightsCase> {};

TEST_P(DataRightsTest, Decides)
{
    // The operator's rights come from the application state, which is set here for each case
    // before the check.
    const RightsCase& c = GetParam();
    TSystemDef& state = ApplicationState();
    state.OperatorCode = 100000011;
    state.AllDataPermitted = c.allDataPermitted;
    state.Jimusho = c.jimusho;
    state.JobLevel = c.jobLevel;
    // Another operator's licence never counts.
    runOnCompany("INSERT INTO OPDEFSISETU VALUES (100000012, ' ')");
    runOnCompany("INSERT INTO OPLICENSE VALUES (100000012, ' ')");
    // Both operators get a settings row, but only operator 100000011, the current one, may also
    // get a licence.
    runOnCompany("INSERT INTO OPDEFSISETU VALUES (100000011, ' ')");
    if (c.licensed) {
        runOnCompany("INSERT INTO OPLICENSE VALUES (100000011, '01')");
    }
    EXPECT_EQ(HasDataRights(DM()), c.expected);
    EXPECT_TRUE(messages.shown().empty());
}

// A licence, an AllDataPermitted of exactly 1, the office flag or job level 9 each grants rights
// on its own, while a value of 2 grants nothing.
INSTANTIATE_TEST_SUITE_P(Rights, DataRightsTest,
                         ::testing::Values(RightsCase{"NoLicence", 0, false, 1, false, false},
                                           RightsCase{"Licence", 0, false, 1, true, true},
                                           RightsCase{"AllDataPermitted", 1, false, 1, false, true},
                                           RightsCase{"OfficeFlag", 0, true, 1, false, true},
                                           RightsCase{"JobLevelNine", 0, false, 9, false, true},
                                           RightsCase{"OtherPermissionValue", 2, false, 1, false,
                                                      false}),
                         test::ParamName());

}  // namespace
}  // namespace rendo
