/*
 * Tests link settings, which move text between the XSTR7 column of the company row of SISETUMST
 * (SCODE a single space) and a CP932 working file in the temporary folder. Loading writes the
 * column to the file with every line ended by CR LF, and saving stores the file back. The variants
 * HJ, RC and UG_G are shown to do this, and the other variants leave both sides alone. Failures
 * are checked too: a missing or unwritable file throws LinkSettingsError. A database error is
 * shown once and passed on, and the data transaction is ended only by the call that started it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>

#include "common/ApplicationState.h"
#include "common/Cp932.h"
#include "database/TDM.h"
#include "firebird/DatabaseError.h"
#include "firebird/Transaction.h"
#include "shell/core/LinkSettings.h"
#include "support/ParamName.h"
#include "support/SettingsTestSupport.h"

namespace rendo {
namespace {

using test::SettingsTest;

// The value companyValue returns for this query is the text the tests compare.
constexpr const char* kSelectSettings = "SELECT XSTR7 FROM SISETUMST WHERE SCODE=' '";

class LinkSettingsTest : public SettingsTest {
protected:
    // The base SetUp comes first because folders belongs to it. The temporary folder must exist
    // before a load writes the working file into it.
    void SetUp() override
    {
        SettingsTest::SetUp();
        ApplicationState().TempDir = (folders.path() / "temp").string();
        std::filesystem::create_directories(ApplicationState().TempDir);
        connectCompany();
    }

    // The argument is an SQL expression, so callers pass a quoted literal such as 'stored'.
    void setStoredSettings(const std::string& expression)
    {
        runOnCompany("UPDATE SISETUMST SET XSTR7=" + expression + " WHERE SCODE=' '");
    }
    std::string storedSettings() { return companyValue(kSelectSettings); }
    // Both helpers use raw bytes with no newline translation, so CP932 text and line ends are
    // compared exactly.
    static std::string workingFileBytes() { return readBytes(linkSettingsFile()); }
    static void writeWorkingFile(const std::string& bytes)
    {
        std::ofstream(linkSettingsFile(), std::ios::binary) << bytes;
    }
};

TEST_F(LinkSettingsTest, WorkingFileLivesInTheTemporaryFolder)
{
    // The working file is named SlRendo.ini and sits directly in the temporary folder.
    EXPECT_EQ(linkSettingsFile(), (folders.path() / "temp" / "SlRendo.ini").string());
}

struct LoadCase {
    std::string name;
    // Prepares the company row; "" leaves the base data set as it is.
    std::string sql;
    // The working file's text (UTF-8 here, CP932 in the file).
    std::string file;
};

void PrintTo(const LoadCase& c, std::ostream* out)
{
    *out << c.name;
}

class LinkSettingsLoadTest : public LinkSettingsTest,
                             public ::testing::WithParamInterface<LoadCase> {};

// A stale file is written first, so each load has to replace it. All three variants must then
// produce the same CP932 bytes, leave no data transaction running and show no message.
TEST_P(LinkSettingsLoadTest, CopiesTheStoredTextToTheWorkingFile)
{
    const auto& c = GetParam();
    if (!c.sql.empty()) {
        runOnCompany(c.sql);
    }
    writeWorkingFile("left over from an earlier data set\r\n");
    for (const char* variant : {"HJ", "RC", "UG_G"}) {
        SCOPED_TRACE(variant);
        LoadLinkSettings(DM(), variant);
        EXPECT_EQ(workingFileBytes(), cp932::fromUtf8(c.file));
        EXPECT_FALSE(DM().IBTransactionDAT().isActive());
    }
    EXPECT_TRUE(messages.shown().empty());
}

// Traced example: a LF b CR c becomes a CR LF b CR LF c CR LF. A lone LF or CR turns into CR LF,
// and the last line gains one. A NULL or empty column, a missing row, or only a branch row ('01')
// each leave an empty file.
INSTANTIATE_TEST_SUITE_P(
    Cases, LinkSettingsLoadTest,
    ::testing::Values(
        LoadCase{"NeverStored", "", ""},
        LoadCase{"LinesEndInCrLf",
                 "UPDATE SISETUMST SET XSTR7='[RC]' || ASCII_CHAR(13) || ASCII_CHAR(10) || "
                 "'Kikan=1' WHERE SCODE=' '",
                 "[RC]\r\nKikan=1\r\n"},
        LoadCase{"LoneLineFeedsAndCarriageReturns",
                 "UPDATE SISETUMST SET XSTR7='a' || ASCII_CHAR(10) || 'b' || ASCII_CHAR(13) || "
                 "'c' WHERE SCODE=' '",
                 "a\r\nb\r\nc\r\n"},
        LoadCase{"BlankLinesKept",
                 "UPDATE SISETUMST SET XSTR7='a' || ASCII_CHAR(13) || ASCII_CHAR(10) || "
                 "ASCII_CHAR(13) || ASCII_CHAR(10) || 'b' || ASCII_CHAR(13) || ASCII_CHAR(10) "
                 "WHERE SCODE=' '",
                 "a\r\n\r\nb\r\n"},
        LoadCase{"JapaneseText",
                 "UPDATE SISETUMST SET XSTR7='[連動設定]' || ASCII_CHAR(13) || ASCII_CHAR(10) || "
                 "'会社名=株式会社見本商事　ｶﾌﾞｼｷｶﾞｲｼｬ' WHERE SCODE=' '",
                 "[連動設定]\r\n会社名=株式会社見本商事　ｶﾌﾞｼｷｶﾞｲｼｬ\r\n"},
        LoadCase{"NullColumn", "UPDATE SISETUMST SET XSTR7=NULL WHERE SCODE=' '", ""},
        LoadCase{"EmptyText", "UPDATE SISETUMST SET XSTR7='' WHERE SCODE=' '", ""},
        LoadCase{"MissingRow", "DELETE FROM SISETUMST WHERE SCODE=' '", ""},
        LoadCase{"OnlyBranchRows",
                 "UPDATE SISETUMST SET SCODE='01', XSTR7='branch' WHERE SCODE=' '", ""}),
    test::ParamName());

struct SaveCase {
    std::string name;
    // The working file's bytes.
    std::string fileBytes;
    // The column afterwards, as the database answers it.
    std::string stored;
};

void PrintTo(const SaveCase& c, std::ostream* out)
{
    *out << c.name;
}

class LinkSettingsSaveTest : public LinkSettingsTest,
                             public ::testing::WithParamInterface<SaveCase> {};

// Saves, then deletes the file and loads again, so the reloaded file can only come from the stored
// column; its bytes must equal that column in CP932.
TEST_P(LinkSettingsSaveTest, StoresTheWorkingFileAndReadsItBack)
{
    const auto& c = GetParam();
    writeWorkingFile(c.fileBytes);
    SaveLinkSettings(DM(), "RC");
    EXPECT_FALSE(DM().IBTransactionDAT().isActive());
    EXPECT_EQ(storedSettings(), c.stored);

    std::filesystem::remove(linkSettingsFile());
    LoadLinkSettings(DM(), "RC");
    EXPECT_EQ(workingFileBytes(), cp932::fromUtf8(c.stored));
    EXPECT_TRUE(messages.shown().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LinkSettingsSaveTest,
    ::testing::Values(SaveCase{"IniLines", "[RC]\r\nKikan=1\r\n", "[RC]\r\nKikan=1\r\n"},
                      SaveCase{"LastLineWithoutLineEnd", "[RC]\r\nKikan=1", "[RC]\r\nKikan=1\r\n"},
                      SaveCase{"LineFeedsOnly", "a\nb\n", "a\r\nb\r\n"},
                      SaveCase{"JapaneseText",
                               cp932::fromUtf8("[連動]\r\n名前=見本商事　ｶﾌﾞｼｷ\r\n"),
                               "[連動]\r\n名前=見本商事　ｶﾌﾞｼｷ\r\n"},
                      SaveCase{"GarbledBytesBecomeQuestionMarks",
                               "[RC]\r\nx=\xFF\xFD\r\n" + cp932::fromUtf8("名前=見本") + "\x81\r\n",
                               "[RC]\r\nx=??\r\n名前=見本?\r\n"},
                      SaveCase{"EmptyFile", "", ""}),
    test::ParamName());

// With no company row, the save neither throws nor creates a row, and no row ends up with a
// non-NULL XSTR7.
TEST_F(LinkSettingsTest, SavingWithoutTheCompanyRowChangesNothing)
{
    runOnCompany("DELETE FROM SISETUMST WHERE SCODE=' '");
    writeWorkingFile("[RC]\r\n");
    SaveLinkSettings(DM(), "HJ");
    EXPECT_EQ(companyValue("SELECT COUNT(*) FROM SISETUMST WHERE XSTR7 IS NOT NULL"), "0");
    EXPECT_FALSE(DM().IBTransactionDAT().isActive());
}

// For these variants, including the empty string, load leaves the working file unchanged and save
// leaves the column unchanged. Once the file is removed, a save neither throws nor creates it.
TEST_F(LinkSettingsTest, OtherVariantsTouchNeitherFileNorDatabase)
{
    setStoredSettings("'stored'");
    writeWorkingFile("working\r\n");
    for (const char* variant : {"RC_G", "HJ_G", "ST", "SY", ""}) {
        SCOPED_TRACE(variant);
        EXPECT_FALSE(keepsLinkSettings(variant));
        LoadLinkSettings(DM(), variant);
        EXPECT_EQ(workingFileBytes(), "working\r\n");
        SaveLinkSettings(DM(), variant);
        EXPECT_EQ(storedSettings(), "stored");
    }
    std::filesystem::remove(linkSettingsFile());
    EXPECT_NO_THROW(SaveLinkSettings(DM(), "RC_G"));
    EXPECT_FALSE(std::filesystem::exists(linkSettingsFile()));
}

// A missing working file throws before the database is written, so the stored text survives.
TEST_F(LinkSettingsTest, MissingWorkingFileLeavesTheDatabaseAlone)
{
    setStoredSettings("'stored'");
    std::filesystem::remove(linkSettingsFile());
    EXPECT_THROW(SaveLinkSettings(DM(), "RC"), LinkSettingsError);
    EXPECT_FALSE(DM().IBTransactionDAT().isActive());
    EXPECT_EQ(storedSettings(), "stored");
}

// The temporary folder is pointed at a folder that does not exist, so writing the working file
// fails and the error is thrown.
TEST_F(LinkSettingsTest, UnwritableWorkingFileIsReported)
{
    ApplicationState().TempDir = (folders.path() / "no such folder").string();
    EXPECT_THROW(LoadLinkSettings(DM(), "RC"), LinkSettingsError);
    EXPECT_FALSE(DM().IBTransactionDAT().isActive());
}

// The transaction rule around a failing statement: a call that started the
// transaction ends it (reading commits, writing rolls back), one that found
// it running leaves it to its owner.
struct FailureCase {
    std::string name;
    bool save;
    bool transactionRunning;
};

void PrintTo(const FailureCase& c, std::ostream* out)
{
    *out << c.name;
}

class LinkSettingsFailureTest : public LinkSettingsTest,
                                public ::testing::WithParamInterface<FailureCase> {};

// Dropping the column makes the statement fail. Afterwards the transaction is active exactly when
// the test had started it, and the test then rolls it back itself. The working file keeps its old
// bytes. The single error message starts with a fixed heading line, names the column and ends in
// two carriage returns.
TEST_P(LinkSettingsFailureTest, DatabaseErrorIsShownAndPassedOn)
{
    const auto& c = GetParam();
    runOnCompany("ALTER TABLE SISETUMST DROP XSTR7");
    writeWorkingFile("before\r\n");
    if (c.transactionRunning) {
        DM().IBTransactionDAT().start();
    }
    if (c.save) {
        EXPECT_THROW(SaveLinkSettings(DM(), "UG_G"), fb::DatabaseError);
    } else {
        EXPECT_THROW(LoadLinkSettings(DM(), "UG_G"), fb::DatabaseError);
    }
    EXPECT_EQ(DM().IBTransactionDAT().isActive(), c.transactionRunning);
    if (c.transactionRunning) {
        DM().IBTransactionDAT().rollback();
    }
    EXPECT_EQ(workingFileBytes(), "before\r\n");
    ASSERT_EQ(messages.shown().size(), 1U);
    const auto& shown = messages.shown()[0];
    EXPECT_EQ(shown.kind, MessageKind::Error);
    // rfind with position 0 returns 0 only when the text starts with the heading.
    EXPECT_EQ(shown.text.rfind("ﾃﾞｰﾀﾍﾞｰｽ ｴﾗｰ\r", 0), 0U) << shown.text;
    EXPECT_NE(shown.text.find("XSTR7"), std::string::npos) << shown.text;
    EXPECT_TRUE(shown.text.ends_with("\r\r")) << shown.text;
}

// Covers every pairing of load or save with a transaction that is or is not already running.
INSTANTIATE_TEST_SUITE_P(Cases, LinkSettingsFailureTest,
                         ::testing::Values(FailureCase{"Load", false, false},
                                           FailureCase{"LoadInRunningTransaction", false, true},
                                           FailureCase{"Save", true, false},
                                           FailureCase{"SaveInRunningTransaction", true, true}),
                         test::ParamName());

}  // namespace
}  // namespace rendo
