/*
 * Tests the registry text conversions and the company (ACCREG) and system (SYSREG) registry
 * readers and writers. Values are stored as text tagged with a type name, and the type the caller
 * passes decides how that text is read. A company read of a missing row stores the default and
 * then reads it, and its database errors propagate with no message. The funcGetSysReg path instead
 * returns false, falls back to the default and shows one message.
 */
#include <gtest/gtest.h>

#include "database/AccReg.h"
#include "database/TDM.h"
#include "firebird/DatabaseError.h"
#include "firebird/Transaction.h"
#include "support/SettingsTestSupport.h"

namespace rendo {
namespace {

using test::SettingsTest;

TEST(RegistryTextTest, ConvertsByTypeName)
{
    struct Case {
        std::string_view type;
        std::string_view text;
        bool strict;
        RegistryValue expected;
    };
    // Bad text never throws. Empty text becomes a single space, a bad or out-of-range integer
    // becomes 0, a bad date becomes the null Date, and an unknown type name gives the string "Data
    // Type Error". Amounts count ten thousand units to one, so 12.5 is 125000.
    const Case cases[] = {
        {regtype::kText, "", false, std::string(" ")},
        {regtype::kText, "abc", false, std::string("abc")},
        {regtype::kBool, "true", false, true},
        {regtype::kBool, "true", true, false},
        {regtype::kBool, "TRUE", true, true},
        {regtype::kBool, "", false, false},
        {regtype::kDate, "2024/04/01", false, *Date::fromYmd(2024, 4, 1)},
        {regtype::kDate, "", false, Date{}},
        {regtype::kDate, "2024/13/01", false, Date{}},
        {regtype::kInteger, "12", false, std::int32_t{12}},
        {regtype::kInteger, "-3", false, std::int32_t{-3}},
        {regtype::kInteger, "", false, std::int32_t{0}},
        {regtype::kInteger, "1x", false, std::int32_t{0}},
        {regtype::kInteger, "99999999999", false, std::int32_t{0}},
        {regtype::kAmount, "12.5", false, Amount::fromUnits(125000)},
        {regtype::kAmount, "abc", false, Amount{}},
        {"実数", "1", false, std::string("Data Type Error")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " '" + std::string(c.text) + "'");
        EXPECT_EQ(registryValueFromText(c.type, c.text, c.strict), c.expected);
    }
    EXPECT_EQ(registryText(*Date::fromYmd(2024, 4, 1)), "2024/04/01");
    EXPECT_EQ(registryText(Date{}), "");
    EXPECT_EQ(registryText(true), "TRUE");
    EXPECT_EQ(registryText(Amount::fromUnits(-125000)), "-12.5");
}

class AccRegTest : public SettingsTest {
protected:
    void SetUp() override
    {
        SettingsTest::SetUp();
        connectCompany();
    }
    // Returns the row as "type|text", with <null> for a null text, or an empty string when the row
    // does not exist.
    std::string stored(const std::string& name)
    {
        return companyValue(
            "SELECT ATYPE || '|' || COALESCE(ATEXT, '<null>') FROM ACCREG "
            "WHERE AGROUP='基本設定' AND ACODE='" +
            name + "'");
    }
};

TEST_F(AccRegTest, MissingValueIsInsertedWithTheDefaultThenRead)
{
    RegistryValue value;
    // No row exists yet, so the default "0" is stored as an integer row and then read back.
    GetAccReg(DM(), "基本設定", "補助コード桁数", regtype::kInteger, value, "0");
    EXPECT_EQ(value, RegistryValue(std::int32_t{0}));
    EXPECT_EQ(stored("補助コード桁数"), "整数|0");

    // The second read takes the stored text, not the new default.
    GetAccReg(DM(), "基本設定", "補助コード桁数", regtype::kInteger, value, "7");
    EXPECT_EQ(value, RegistryValue(std::int32_t{0}));
    // The given type decides, not the stored one.
    GetAccReg(DM(), "基本設定", "科目コード桁数", regtype::kText, value, "0");
    EXPECT_EQ(value, RegistryValue(std::string("3")));
    // Each read leaves the data transaction closed.
    EXPECT_FALSE(DM().IBTransactionDAT().isActive());
}

TEST_F(AccRegTest, PutUpdatesOrInsertsAndDeleteRemoves)
{
    PutAccReg(DM(), "基本設定", "科目コード桁数", regtype::kInteger, std::int32_t{5});
    EXPECT_EQ(stored("科目コード桁数"), "整数|5");
    PutAccReg(DM(), "基本設定", "印刷用期間（期首）", regtype::kDate, *Date::fromYmd(2024, 4, 1));
    EXPECT_EQ(stored("印刷用期間（期首）"), "日付|2024/04/01");
    // An unknown type name stores the row with a null text, and reading it back gives the error
    // string.
    PutAccReg(DM(), "基本設定", "未知", "実数", std::string("1"));
    EXPECT_EQ(stored("未知"), "実数|<null>");

    RegistryValue value;
    GetAccReg(DM(), "基本設定", "未知", "実数", value, "");
    EXPECT_EQ(value, RegistryValue(std::string("Data Type Error")));

    DeleteAccReg(DM(), "基本設定", "科目コード桁数");
    EXPECT_EQ(stored("科目コード桁数"), "");
}

TEST_F(AccRegTest, BooleanReadsAnyLetterCase)
{
    // The lowercase text is written directly so that GetAccReg's lenient boolean reading is what
    // gets tested.
    runOnCompany("INSERT INTO ACCREG VALUES ('基本設定', '論理値', '論理', 'true')");
    RegistryValue value;
    GetAccReg(DM(), "基本設定", "論理値", regtype::kBool, value, "FALSE");
    EXPECT_EQ(value, RegistryValue(true));
}

TEST_F(AccRegTest, FailurePropagatesAndLeavesNoTransaction)
{
    runOnCompany("DROP TABLE ACCREG");
    RegistryValue value;
    // Company reads let the database error escape and show nothing, unlike the system reads below.
    EXPECT_THROW(GetAccReg(DM(), "基本設定", "x", regtype::kInteger, value, "0"),
                 fb::DatabaseError);
    EXPECT_FALSE(DM().IBTransactionDAT().isActive());
    EXPECT_TRUE(messages.shown().empty());
}

class SysRegTest : public SettingsTest {
protected:
    void SetUp() override
    {
        SettingsTest::SetUp();
        connectSystem();
    }
};

TEST_F(SysRegTest, BooleanIsTrueOnlyForExactlyTrue)
{
    // The system registry reads booleans strictly, so the lowercase 'true' row gives false.
    runOnSystem("INSERT INTO SYSREG VALUES (100000010, 'a', '論理', 'true')");
    runOnSystem("INSERT INTO SYSREG VALUES (100000010, 'b', '論理', 'TRUE')");
    RegistryValue value;
    ASSERT_TRUE(GetSysReg(DM(), "a", regtype::kBool, value, "FALSE"));
    EXPECT_EQ(value, RegistryValue(false));
    ASSERT_TRUE(GetSysReg(DM(), "b", regtype::kBool, value, "FALSE"));
    EXPECT_EQ(value, RegistryValue(true));
}

TEST_F(SysRegTest, MissingRowIsCreatedButPutDoesNotCreate)
{
    RegistryValue value;
    // Operator code 42 has no row yet, so one is made from the default "3".
    ASSERT_TRUE(funcGetSysReg(DM(), "件数", regtype::kInteger, value, 42, "3"));
    EXPECT_EQ(value, RegistryValue(std::int32_t{3}));
    EXPECT_EQ(systemValue("SELECT STYPE || STEXT FROM SYSREG WHERE OPCODE=42"), "整数3");

    ASSERT_TRUE(funcPutSysReg(DM(), "件数", regtype::kInteger, 42, std::int32_t{8}));
    ASSERT_TRUE(funcGetSysReg(DM(), "件数", regtype::kInteger, value, 42, "3"));
    EXPECT_EQ(value, RegistryValue(std::int32_t{8}));

    // Put only updates: for a name with no row it still returns true but creates nothing.
    ASSERT_TRUE(funcPutSysReg(DM(), "無い", regtype::kInteger, 42, std::int32_t{8}));
    EXPECT_EQ(systemValue("SELECT COUNT(*) FROM SYSREG WHERE SCODE='無い'"), "0");
}

TEST_F(SysRegTest, FailureIsReportedAndGivesTheDefault)
{
    runOnSystem("DROP TABLE SYSREG");
    RegistryValue value;
    // With the table gone, the read returns false, takes its value from the default and shows one
    // message that starts with the fixed failure text.
    EXPECT_FALSE(funcGetSysReg(DM(), "件数", regtype::kInteger, value, 42, "3"));
    EXPECT_EQ(value, RegistryValue(std::int32_t{3}));
    ASSERT_EQ(messages.shown().size(), 1U);
    EXPECT_EQ(messages.shown()[0].text.rfind("システム共通変数の取得に失敗しました。", 0), 0U);
}

}  // namespace
}  // namespace rendo
