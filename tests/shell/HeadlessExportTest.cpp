/*
 * Runs the rendo-export command as a child process against a generated sample installation and
 * checks its exit status, its standard output and error text, the file it writes, and the logon
 * records it leaves in the system database. HeadlessExportTest builds one site and three password
 * files per suite and gives each test its own work folder, and run and runAs assemble the
 * environment and arguments for test::runExportProgram. Parameterised subclasses reuse that
 * fixture for refusals, unwritable outputs and missing file names. One test calls
 * runHeadlessExport in process behind a stream hook, HeadlessStopTest signals a run over a large
 * register, and the last test exports through a private database server. In the expectations,
 * status 0 means written, 1 a notice and 2 a failure.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <streambuf>
#include <string>
#include <utility>

#include "common/ApplicationState.h"
#include "common/IniFile.h"
#include "database/ConnectedDataInfo.h"
#include "platform/Paths.h"
#include "sample/SampleData.h"
#include "shell/core/HeadlessExport.h"
#include "support/DatabaseTestSupport.h"
#include "support/FileText.h"
#include "support/MessageRecorder.h"
#include "support/ModuleTestSupport.h"
#include "support/ParamName.h"
#include "support/SampleTestSupport.h"
#include "support/ScopedEnvironment.h"
#include "support/ShellTestSupport.h"
#include "support/XmlDocumentBody.h"

namespace rendo {
namespace {

namespace fs = std::filesystem;
using test::ProgramRun;

// Logon key that the tests count in LOGONUSERLIST by OPCODE. AnOperatorLoggedOnElsewhereIsRefused
// also inserts it to make the run's operator appear logged on elsewhere.
constexpr const char* kLogonKey = "100000010";

// Formats a date the way the summary shows it, with the year padded to four places and the month
// and day to two with spaces. For example, 2005-01-01 gives "2005年 1月 1日".
std::string dateText(Date date)
{
    const auto ymd = date.ymd();
    char text[64];
    // snprintf truncates rather than overflows if the text ever exceeded the 64-byte buffer.
    std::snprintf(text, sizeof text, "%4d年%2d月%2d日", ymd.year, ymd.month, ymd.day);
    return text;
}

using rendo::test::contains;

// rendo-export on a stand-alone sample installation: data set 1 an ordinary
// company, 2 and 3 for the cases that change their register, 4 of data
// version 7.9.0.
class HeadlessExportTest : public ::testing::Test {
protected:
    // The site is built once for the suite, so a change one test makes to a data set stays for the
    // tests after it. That is why data sets 2 and 3 are kept for the cases that empty or alter a
    // register.
    static void SetUpTestSuite()
    {
        s_folder = std::make_unique<rendo::test::TemporaryFolder>();
        s_site = std::make_unique<test::SampleSite>(s_folder->path() / "site", 4, 3);
        test::writeFile(s_folder->path() / "admin.pw", "admin\n");
        // The CRLF ending is kept on purpose: AnOperatorWithRightsToOneDataSetUsesIt succeeds with
        // this file, so the program must accept a password whose line ends in CRLF.
        test::writeFile(s_folder->path() / "user20.pw", "user20\r\n");
        // Differs from admin.pw only in letter case, so WrongPassword shows that the password
        // comparison is case sensitive.
        test::writeFile(s_folder->path() / "wrong.pw", "Admin\n");
    }
    static void TearDownTestSuite()
    {
        // The site lives inside the temporary folder, so it is released before the folder is
        // removed.
        s_site.reset();
        s_folder.reset();
    }

    void SetUp() override
    {
        // For parameterised tests, gtest's test name carries the case after a slash, for example
        // "FailsWithTheMessage/WrongPassword". create_directories therefore makes a nested folder
        // for each case.
        m_work = s_folder->path() / ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::create_directories(m_work);
    }

    const sample::SampleLayout& layout() const { return s_site->layout(); }
    // Maps a short name to its file in the suite folder, for example "wrong" to <folder>/wrong.pw.
    std::string passwordFile(const char* name) const
    {
        return (s_folder->path() / (std::string(name) + ".pw")).string();
    }

    // The extra pairs are appended after the site's own environment. The program runs in m_work,
    // so a relative output such as "out.xml" lands at m_work/out.xml.
    ProgramRun run(const std::vector<std::string>& arguments,
                   std::vector<std::pair<std::string, std::string>> extra = {}) const
    {
        auto environment = s_site->environment();
        environment.insert(environment.end(), extra.begin(), extra.end());
        return test::runExportProgram(m_work, environment, arguments);
    }
    ProgramRun runAs(const char* operatorCode, int dataSet, const std::string& output) const
    {
        // Operator "20" is paired with user20's password and every other code with admin's.
        // UnknownOperator shows that code 11 with admin's password is refused.
        const std::string password = std::string(operatorCode) == "20" ? "user20" : "admin";
        std::vector<std::string> arguments{"--operator", operatorCode, "--password-file",
                                           passwordFile(password.c_str()),
                                           layout().dataFolder(dataSet)};
        // An empty output leaves the argument out entirely, so the program falls back on the file
        // remembered in Solteza.ini.
        if (!output.empty()) {
            arguments.push_back(output);
        }
        return run(arguments);
    }

    long long logonRecords() const
    {
        // Counts only the records under kLogonKey. Zero after a run means the close-down removed
        // the run's logon.
        return test::queryNumber(
            layout().systemDatabase,
            "SELECT COUNT(*) FROM LOGONUSERLIST WHERE OPCODE = " + std::string(kLogonKey));
    }
    std::string soltezaExportFile() const
    {
        // The export path that a successful run remembers: section RENKETUNOUZEI_G, key
        // EXPORTFILE.
        return IniFile(layout().iniDir + "/Solteza.ini")
            .readString("RENKETUNOUZEI_G", "EXPORTFILE");
    }

    static std::unique_ptr<rendo::test::TemporaryFolder> s_folder;
    static std::unique_ptr<test::SampleSite> s_site;
    fs::path m_work;
};

std::unique_ptr<rendo::test::TemporaryFolder> HeadlessExportTest::s_folder;
std::unique_ptr<test::SampleSite> HeadlessExportTest::s_site;

TEST_F(HeadlessExportTest, WritesTheFileAndRemembersIt)
{
    const ProgramRun first = runAs("10", 1, "out.xml");
    ASSERT_EQ(first.status, 0) << first.err;
    const fs::path written = m_work / "out.xml";
    // rfind with position 0 can only match at the start, so this is a starts-with check for the
    // XML declaration.
    EXPECT_EQ(test::readFile(written).rfind(test::kXmlDeclaration, 0), 0u);
    EXPECT_TRUE(contains(test::readFile(written), "<KOMONSAKINAME>"));

    // Regenerates company 1 from the default seed so that its name, year and period match what the
    // program read from the site.
    const auto company = sample::makeSampleCompany(1, sample::kDefaultSeed);
    EXPECT_EQ(first.out,
              "【連動元情報】\n"
              " 会社名        : " +
                  company.SHOUGOU + "\n 会計年度      : " + std::to_string(company.NENDO) +
                  " 期\n 会計期間      : " + dateText(company.KISHU) + " ～ " +
                  dateText(company.KIMATU) + "\n\n【中間ﾌｧｲﾙ】\n " + written.string() + "\n");
    EXPECT_EQ(first.err, "[情報] 中間ファイルが作成されました。\n");
    // The close-down removed the logon record; the file is remembered.
    EXPECT_EQ(logonRecords(), 0);
    EXPECT_EQ(soltezaExportFile(), written.string());

    // Without OUTPUT_FILE the remembered file is written again.
    fs::remove(written);
    const ProgramRun second = runAs("10", 1, "");
    ASSERT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(test::readFile(written).rfind(test::kXmlDeclaration, 0), 0u);
}

TEST_F(HeadlessExportTest, TakesThePasswordFromTheEnvironment)
{
    // No --password-file is given; RENDO_PASSWORD alone supplies the password.
    const ProgramRun result =
        run({"--operator", "10", layout().dataFolder(1), "env.xml"}, {{"RENDO_PASSWORD", "admin"}});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(fs::exists(m_work / "env.xml"));
}

TEST_F(HeadlessExportTest, WithoutPasswordOrTerminalItStops)
{
    // There is no password file, no RENDO_PASSWORD and no terminal for the child, so the run must
    // stop with status 2 before writing anything.
    const ProgramRun result = run({"--operator", "10", layout().dataFolder(1), "x.xml"});
    EXPECT_EQ(result.status, 2);
    EXPECT_TRUE(contains(result.err, "RENDO_PASSWORD")) << result.err;
    EXPECT_FALSE(fs::exists(m_work / "x.xml"));
}

TEST_F(HeadlessExportTest, NoAssetIsANoticeAndLeavesTheFileAlone)
{
    // Emptying data set 2's asset table makes the register empty. Status 1 is a notice, and the
    // earlier file must keep its content rather than be truncated.
    test::runSql(layout().companyDatabase(2), "DELETE FROM KS_SISAN");
    test::writeFile(m_work / "old.xml", "earlier run");
    const ProgramRun result = runAs("10", 2, "old.xml");
    EXPECT_EQ(result.status, 1) << result.err;
    EXPECT_EQ(result.err, "[情報] 対象の減価償却資産が登録されていません。\n") << result.err;
    EXPECT_EQ(test::readFile(m_work / "old.xml"), "earlier run");
    EXPECT_EQ(logonRecords(), 0);
}

TEST_F(HeadlessExportTest, AnAssetWithoutAcquisitionDateFails)
{
    // Clears the acquisition date of the asset with the lowest REC, which makes the asset read
    // fail partway through the export.
    test::runSql(
        layout().companyDatabase(3),
        "UPDATE KS_SISAN SET SYUTODATE = NULL WHERE REC = (SELECT MIN(REC) FROM KS_SISAN)");
    test::writeFile(m_work / "old.xml", "earlier run");
    const ProgramRun result = runAs("10", 3, "old.xml");
    EXPECT_EQ(result.status, 2);
    const auto exception = result.err.find("例外エラー");
    const auto failure = result.err.find("減価償却資産の取得に失敗しました。");
    const auto outcome = result.err.find("中間ファイルの作成に失敗しました。");
    ASSERT_NE(exception, std::string::npos) << result.err;
    ASSERT_NE(failure, std::string::npos) << result.err;
    ASSERT_NE(outcome, std::string::npos) << result.err;
    // The exception must be reported first, then the read failure, then the overall outcome, each
    // after the one before.
    EXPECT_LT(exception, failure);
    EXPECT_LT(failure, outcome);
    EXPECT_EQ(test::readFile(m_work / "old.xml"), "earlier run");
    EXPECT_EQ(logonRecords(), 0);
}

// One refusal: the operator code, the password file's short name, the data set, and the text the
// error output must contain.
struct RefusalCase {
    std::string name;
    const char* operatorCode;
    const char* password;
    int dataSet;
    std::string message;
    // Whether the logon succeeded, so that its record had to be removed.
    bool loggedOn;

    // Prints only the name, so gtest's failure output shows the case name instead of the raw bytes
    // of the struct.
    friend void PrintTo(const RefusalCase& c, std::ostream* out) { *out << c.name; }
};

class HeadlessRefusalTest : public HeadlessExportTest,
                            public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(HeadlessRefusalTest, FailsWithTheMessage)
{
    const RefusalCase& c = GetParam();
    const ProgramRun result =
        run({"--operator", c.operatorCode, "--password-file", passwordFile(c.password),
             layout().dataFolder(c.dataSet), "out.xml"});
    EXPECT_EQ(result.status, 2);
    EXPECT_TRUE(contains(result.err, c.message)) << result.err;
    EXPECT_TRUE(result.out.empty()) << result.out;
    EXPECT_FALSE(fs::exists(m_work / "out.xml"));
    EXPECT_EQ(logonRecords(), 0);
    // Counts every record, not only this key's. No logon may remain even in the cases refused
    // after a successful logon.
    EXPECT_EQ(test::queryNumber(layout().systemDatabase, "SELECT COUNT(*) FROM LOGONUSERLIST"), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HeadlessRefusalTest,
    ::testing::Values(
        RefusalCase{
            "WrongPassword", "10", "wrong", 1,
            "コードまたはパスワードが違います。\n正しいコードまたはパスワードを入力して下さい。",
            false},
        RefusalCase{"UnknownOperator", "11", "admin", 1, "コードまたはパスワードが違います。",
                    false},
        RefusalCase{"NoRightsToTheData", "20", "user20", 2, "このデータを扱う権限がありません。",
                    true},
        RefusalCase{"OldDataVersion", "10", "admin", 4,
                    "このプログラムで処理できるデータバージョンに達していません。\n"
                    "データバージョン:8.0.0以降のデータを選択して下さい。",
                    true}),
    test::ParamName());

TEST_F(HeadlessExportTest, AnOperatorWithRightsToOneDataSetUsesIt)
{
    // The same operator that NoRightsToTheData refuses on data set 2 writes data set 1.
    const ProgramRun result = runAs("20", 1, "own.xml");
    EXPECT_EQ(result.status, 0) << result.err;
}

TEST_F(HeadlessExportTest, AMissingDataFolderFailsToConnect)
{
    // Data set 9 lies beyond the four the fixture describes, so the connection fails. Any logon
    // made before that must still be removed.
    const ProgramRun result = runAs("10", 9, "out.xml");
    EXPECT_EQ(result.status, 2);
    EXPECT_TRUE(contains(result.err, "データの接続に失敗しました。")) << result.err;
    EXPECT_EQ(logonRecords(), 0);
}

TEST_F(HeadlessExportTest, AnOperatorLoggedOnElsewhereIsRefused)
{
    // A record under the run's own key from another computer makes the program refuse the logon.
    test::runSql(layout().systemDatabase,
                 "INSERT INTO LOGONUSERLIST (OPCODE, GROUPID, OPERATORCODE, PCNAME, APPVERSION) "
                 "VALUES (" +
                     std::string(kLogonKey) + ", 10000, 10, 'OTHER-PC', 2)");
    const ProgramRun result = runAs("10", 1, "out.xml");
    EXPECT_EQ(result.status, 2);
    EXPECT_TRUE(
        contains(result.err,
                 "指定したユーザーは既にシステムへログインしているため、ログインできませんでし"
                 "た。"))
        << result.err;
    // The other computer's record is not ours to remove.
    EXPECT_EQ(logonRecords(), 1);
    // Removed by hand so that later tests start with an empty logon table.
    test::runSql(layout().systemDatabase, "DELETE FROM LOGONUSERLIST");
}

struct OutputCase {
    std::string name;
    // Kept relative, so each case resolves inside its own work folder.
    std::string output;  // relative to the test's folder

    friend void PrintTo(const OutputCase& c, std::ostream* out) { *out << c.name; }
};

class HeadlessOutputTest : public HeadlessExportTest,
                           public ::testing::WithParamInterface<OutputCase> {};

// The file cannot be written: the cause, the failure, and nothing left.
TEST_P(HeadlessOutputTest, AnUnwritableOutputFails)
{
    // plain-file is a regular file, so "plain-file/out.xml" cannot be created below it.
    test::writeFile(m_work / "plain-file", "x");
    const auto before = sample::test::folderListing(m_work);
    const ProgramRun result = runAs("10", 1, GetParam().output);
    EXPECT_EQ(result.status, 2);
    EXPECT_TRUE(contains(result.err, "[エラー]")) << result.err;
    EXPECT_TRUE(contains(result.err, "中間ファイルの作成に失敗しました。")) << result.err;
    // The listings before and after must match, so the run may leave no temporary or partial file
    // in the work folder.
    EXPECT_EQ(sample::test::folderListing(m_work), before);
    EXPECT_EQ(logonRecords(), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, HeadlessOutputTest,
                         ::testing::Values(OutputCase{"MissingFolder", "missing/out.xml"},
                                           OutputCase{"FolderIsAFile", "plain-file/out.xml"}),
                         test::ParamName());

TEST_F(HeadlessExportTest, AReadOnlyOutputFolderFails)
{
    // The superuser ignores permission bits, so the folder could be written and the test would
    // prove nothing.
    if (geteuid() == 0) {
        GTEST_SKIP() << "permissions do not bind the superuser";
    }
    fs::create_directories(m_work / "locked");
    // Read and execute only: the folder can be listed and entered, but no file can be created in
    // it.
    fs::permissions(m_work / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    const ProgramRun result = runAs("10", 1, "locked/out.xml");
    // Write permission is restored right after the run, before any check, so the temporary folder
    // can still be deleted.
    fs::permissions(m_work / "locked", fs::perms::owner_all);
    EXPECT_EQ(result.status, 2);
    EXPECT_TRUE(contains(result.err, "中間ファイルの作成に失敗しました。")) << result.err;
    EXPECT_TRUE(fs::is_empty(m_work / "locked"));
}

TEST_F(HeadlessExportTest, RefusesAFileDirectlyInTheRoot)
{
    // An absolute path naming a file directly under / is refused before anything is written there.
    const ProgramRun result = runAs("10", 1, "/rendo-export-test.xml");
    EXPECT_EQ(result.status, 2);
    EXPECT_TRUE(contains(result.err, "ｼｽﾃﾑﾄﾞﾗｲﾌﾞ(/)直下にﾌｧｲﾙは指定できません。")) << result.err;
    EXPECT_FALSE(fs::exists("/rendo-export-test.xml"));
}

TEST_F(HeadlessExportTest, HelpExplainsTheCommandInBothLanguages)
{
    // --help ends with status 0 and prints the usage in both Japanese and English, naming the
    // DATA_FOLDER argument.
    const ProgramRun result = run({"--help"});
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(contains(result.out, "使い方")) << result.out;
    EXPECT_TRUE(contains(result.out, "Usage")) << result.out;
    EXPECT_TRUE(contains(result.out, "DATA_FOLDER")) << result.out;
}

TEST_F(HeadlessExportTest, APasswordOnTheCommandLineIsRefused)
{
    // A password given with --password is refused with status 2, and no file is written.
    const ProgramRun result =
        run({"--operator", "10", "--password", "admin", layout().dataFolder(1), "x.xml"});
    EXPECT_EQ(result.status, 2);
    EXPECT_FALSE(fs::exists(m_work / "x.xml"));
}

// A remembered file given relative to another run's folder must not slip
// past the root check.
TEST_F(HeadlessExportTest, ARememberedRelativeFileIsCheckedWhereItResolves)
{
    const std::string solteza = layout().iniDir + "/Solteza.ini";
    // The current settings text is saved so that it can be written back whatever the run does.
    const std::string before = test::readFile(solteza);
    {
        IniFile settings(solteza);
        settings.writeString("RENKETUNOUZEI_G", "EXPORTFILE",
                             test::upToTheRoot() + "rendo-escape.xml");
        // If the flush failed, the run would read the old setting and the test would check
        // nothing.
        ASSERT_TRUE(settings.flush()) << settings.errorString();
    }
    const ProgramRun result = runAs("10", 1, "");
    // The settings are restored before any assertion, so later tests see the original remembered
    // file even if a check fails.
    test::writeFile(solteza, before);
    EXPECT_EQ(result.status, 2);
    // The message shows the resolved path, /rendo-escape.xml, which proves the relative setting
    // was resolved before the root check.
    EXPECT_TRUE(
        contains(result.err, "ｼｽﾃﾑﾄﾞﾗｲﾌﾞ(/)直下にﾌｧｲﾙは指定できません。\n/rendo-escape.xml"))
        << result.err;
    EXPECT_FALSE(fs::exists("/rendo-escape.xml"));
}

struct NoFileNameCase {
    std::string name;
    std::string output;

    friend void PrintTo(const NoFileNameCase& c, std::ostream* out) { *out << c.name; }
};

class HeadlessNoFileNameTest : public HeadlessExportTest,
                               public ::testing::WithParamInterface<NoFileNameCase> {};

TEST_P(HeadlessNoFileNameTest, IsRefusedBeforeTheLogon)
{
    // "sub/" ends in a delimiter and "sub/.." names a folder, so neither names a file. Empty
    // standard output shows the run stopped before its summary.
    const ProgramRun result = runAs("10", 1, GetParam().output);
    EXPECT_EQ(result.status, 2);
    EXPECT_TRUE(contains(result.err, "中間ﾌｧｲﾙが指定されていません。")) << result.err;
    EXPECT_TRUE(result.out.empty()) << result.out;
}

INSTANTIATE_TEST_SUITE_P(Cases, HeadlessNoFileNameTest,
                         ::testing::Values(NoFileNameCase{"EndsWithADelimiter", "sub/"},
                                           NoFileNameCase{"ParentFolder", "sub/.."}),
                         test::ParamName());

TEST_F(HeadlessExportTest, AnEndlessPasswordFileEndsAtOnce)
{
    const ProgramRun result =
        run({"--operator", "10", "--password-file", "/dev/zero", layout().dataFolder(1), "x.xml"});
    EXPECT_EQ(result.status, 2);
    EXPECT_TRUE(contains(result.err, "4096 バイトを超えています")) << result.err;
    EXPECT_FALSE(fs::exists(m_work / "x.xml"));
}

// With the data check on (the installation's default), a company database
// that fails to attach for another reason than a missing file is validated
// and, when damaged, marked in the data list and its data information,
// without a message of its own; with the check off it is left alone.
TEST_F(HeadlessExportTest, ADamagedDataSetIsMarkedWhenTheDataCheckIsOn)
{
    const std::string database = layout().companyDatabase(2);
    const std::string informationFile = layout().dataFolder(2) + "/ndacc.ini";
    const std::string soundBytes = test::readFile(database);
    const std::string informationBytes = test::readFile(informationFile);
    // Overwrites the first 1024 bytes of the company database with one fixed byte, so the file
    // exists but cannot be attached.
    std::string damaged = soundBytes;
    for (std::size_t i = 0; i < 1024; ++i) {
        damaged[i] = static_cast<char>(0x5A);
    }
    const auto dataStatus = [&] {
        return test::queryNumber(layout().systemDatabase,
                                 "SELECT DATA_STATUS FROM DATALIST WHERE REC = 2");
    };
    const auto informationStatus = [&] {
        return IniFile(informationFile).readInteger("DATASTS", "STATUS", 0);
    };
    // Puts back both files and DATA_STATUS, so the second run starts from the same sound state as
    // the first.
    const auto restore = [&] {
        test::writeFile(database, soundBytes);
        test::writeFile(informationFile, informationBytes);
        test::runSql(layout().systemDatabase, "UPDATE DATALIST SET DATA_STATUS = 0 WHERE REC = 2");
    };
    // Precondition: data set 2 must be unmarked before the damage, or the marking checks below
    // would prove nothing.
    ASSERT_EQ(dataStatus(), 0);

    test::writeFile(database, damaged);
    const ProgramRun checked = runAs("10", 2, "out.xml");
    EXPECT_EQ(checked.status, 2);
    EXPECT_TRUE(contains(checked.err, "データの接続に失敗しました。")) << checked.err;
    EXPECT_FALSE(contains(checked.err, "データ検証の結果")) << checked.err;
    // With the check on, the damage is recorded twice: DATA_STATUS becomes 1 in DATALIST, and
    // STATUS becomes 10 in the data set's ndacc.ini.
    EXPECT_EQ(dataStatus(), 1);
    EXPECT_EQ(informationStatus(), 10);
    EXPECT_EQ(logonRecords(), 0);
    restore();

    // The installation-wide setting (operator 9999 of the group) turned off.
    test::runSql(layout().systemDatabase, "UPDATE SYSREG SET STEXT = '0' WHERE OPCODE = 100009999");
    test::writeFile(database, damaged);
    const ProgramRun unchecked = runAs("10", 2, "out.xml");
    EXPECT_EQ(unchecked.status, 2);
    // With the check off, DATALIST keeps 0 and ndacc.ini keeps its normal STATUS of 1.
    EXPECT_EQ(dataStatus(), 0);
    EXPECT_EQ(informationStatus(), 1);
    restore();
    // Turns the check back on, the installation's default, for the tests that follow.
    test::runSql(layout().systemDatabase, "UPDATE SYSREG SET STEXT = '1' WHERE OPCODE = 100009999");
}

// Once the file is written, a failing close-down no longer fails the run:
// its report is a warning and the status stays "written".
TEST_F(HeadlessExportTest, AFailedCloseDownAfterTheFileIsAWarning)
{
    // Only the run's own record refuses to go: the logon clears records of
    // ended runs on its way in.
    test::runSql(layout().systemDatabase, "DELETE FROM LOGONUSERLIST");
    // Granted to PUBLIC so that the program's own connection may raise the exception inside the
    // trigger.
    test::runSql(layout().systemDatabase, "CREATE EXCEPTION RENDO_TEST_KEEP 'kept'");
    test::runSql(layout().systemDatabase, "GRANT USAGE ON EXCEPTION RENDO_TEST_KEEP TO PUBLIC");
    // The trigger rejects only deleting the row whose ATTACHMENTID is the deleting connection, so
    // only the run's own logon record survives its close-down.
    test::runSql(layout().systemDatabase,
                 "CREATE TRIGGER RENDO_TEST_KEEP_LOGON FOR LOGONUSERLIST BEFORE DELETE AS "
                 "BEGIN IF (OLD.ATTACHMENTID = CURRENT_CONNECTION) THEN EXCEPTION "
                 "RENDO_TEST_KEEP; END");
    const ProgramRun result = runAs("10", 1, "kept.xml");
    // The trigger and exception are dropped before any assertion, so a failing check leaves no
    // trap for later tests.
    test::runSql(layout().systemDatabase, "DROP TRIGGER RENDO_TEST_KEEP_LOGON");
    test::runSql(layout().systemDatabase, "DROP EXCEPTION RENDO_TEST_KEEP");
    test::runSql(layout().systemDatabase, "DELETE FROM LOGONUSERLIST");

    // The file was already written, so the failed close-down yields two warnings and status 0
    // rather than an error.
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(test::readFile(m_work / "kept.xml").rfind(test::kXmlDeclaration, 0), 0u);
    EXPECT_TRUE(contains(result.err, "[警告]\nログイン情報の削除に失敗しました。")) << result.err;
    EXPECT_TRUE(contains(result.err, "[警告] 中間ファイルは作成されましたが")) << result.err;
    EXPECT_FALSE(contains(result.err, "[エラー]")) << result.err;
}

// Passes the text on and calls once before the first of it: the summary is
// the run's last output before the file is built.
class FirstOutputHook final : public std::streambuf {
public:
    // The hook runs on the first character written; the text is collected for later checks.
    explicit FirstOutputHook(std::function<void()> hook) : m_hook(std::move(hook)) {}
    const std::string& text() const { return m_text; }

protected:
    // With no put area ever set up, the stream hands every character straight to overflow. That is
    // what lets the hook see the very first one.
    int_type overflow(int_type character) override
    {
        if (m_hook) {
            // exchange empties m_hook before calling it, so the hook runs once even if output
            // continues afterwards.
            std::exchange(m_hook, nullptr)();
        }
        if (!traits_type::eq_int_type(character, traits_type::eof())) {
            m_text += traits_type::to_char_type(character);
        }
        // Returns a non-eof value even when given eof, so the stream does not treat the call as a
        // write failure and set badbit.
        return traits_type::not_eof(character);
    }

private:
    std::function<void()> m_hook;
    std::string m_text;
};

// The run takes its data set and company from its session: process-wide
// records pointed at another data set while it runs (as a framework dialog
// could) change neither the file nor whose use the close records.
TEST_F(HeadlessExportTest, TheRunKeepsItsDataSetWhenTheProcessRecordsMove)
{
    // A child-process run over data set 1 that nothing disturbs; its file is the reference for the
    // in-process run below.
    const ProgramRun reference = runAs("10", 1, "reference.xml");
    ASSERT_EQ(reference.status, 0) << reference.err;

    // The in-process run reads the same variables that a child would get, set for this scope only.
    test::ScopedEnvironment environment;
    for (const auto& [name, value] : s_site->environment()) {
        environment.set(name, value);
    }
    const test::MessageRecorder messages;
    // Fires when the summary is first written and points the process-wide data folder and
    // connected-data record at different values: data set 3 and a 2005 period.
    FirstOutputHook output([this] {
        ApplicationState().DataDir = layout().dataFolder(3);
        ConnectedDataInfoRec elsewhere;
        elsewhere.KISHU = *Date::fromYmd(2005, 1, 1);
        elsewhere.KIMATU = *Date::fromYmd(2005, 12, 31);
        elsewhere.FirstMonthNo = 5;
        elsewhere.LastMonthNo = 7;
        elsewhere.SDAI_HASUU1 = 2;
        ConnectedDataInfo() = elsewhere;
    });
    std::ostream out(&output);
    HeadlessExportOptions options;
    options.operatorCode = "10";
    options.password = "admin";
    options.dataFolder = layout().dataFolder(1);
    options.outputFile = (m_work / "moved.xml").string();
    // Path of the running test binary, handed to the run as its own executable path.
    options.executablePath = platform::executablePath();
    const HeadlessExit exit = runHeadlessExport(options, out);
    // Resets both process-wide records, so tests that run later in this process start from their
    // defaults.
    ApplicationState() = TSystemDef{};
    ConnectedDataInfo() = ConnectedDataInfoRec{};

    ASSERT_EQ(exit, HeadlessExit::Written);
    EXPECT_TRUE(contains(output.text(), "【連動元情報】")) << output.text();
    // Compared with a bare == so that a mismatch does not print both whole files.
    EXPECT_TRUE(test::readFile(m_work / "moved.xml") == test::readFile(m_work / "reference.xml"))
        << "the file differs from the one of a run left alone";
    // Both data sets' ndacc.ini must still read STATUS 1 after the run, data set 1 as much as data
    // set 3.
    for (const int dataSet : {1, 3}) {
        EXPECT_EQ(IniFile(layout().dataFolder(dataSet) + "/ndacc.ini")
                      .readInteger("DATASTS", "STATUS", 0),
                  1)
            << dataSet;
    }
}

struct StopCase {
    std::string name;
    // Signal sent to the child, and the exit status expected from it.
    int signalNumber;
    int status;

    friend void PrintTo(const StopCase& c, std::ostream* out) { *out << c.name; }
};

// A register large enough that the export is still building when the
// signal arrives, right after the summary.
class HeadlessStopTest : public ::testing::TestWithParam<StopCase> {
protected:
    static void SetUpTestSuite()
    {
        s_folder = std::make_unique<rendo::test::TemporaryFolder>();
        // A separate site with one data set and a register of 20000 assets, built only for the
        // stop cases.
        s_site = std::make_unique<test::SampleSite>(s_folder->path() / "site", 1, 20000);
        test::writeFile(s_folder->path() / "admin.pw", "admin\n");
    }
    static void TearDownTestSuite()
    {
        s_site.reset();
        s_folder.reset();
    }

    static std::unique_ptr<rendo::test::TemporaryFolder> s_folder;
    static std::unique_ptr<test::SampleSite> s_site;
};

std::unique_ptr<rendo::test::TemporaryFolder> HeadlessStopTest::s_folder;
std::unique_ptr<test::SampleSite> HeadlessStopTest::s_site;

TEST_P(HeadlessStopTest, EndsCleanlyWithTheConventionalStatus)
{
    const StopCase& c = GetParam();
    const fs::path work = s_folder->path() / c.name;
    fs::create_directories(work);
    // A file from an earlier run that an interrupted export must neither replace nor leave beside
    // a partial copy.
    test::writeFile(work / "out.xml", "earlier run");
    const auto before = sample::test::folderListing(work);

    // The signal is sent once the output shows the "【中間ﾌｧｲﾙ】" heading; the large register keeps
    // the export still building at that moment.
    const ProgramRun result = test::runExportProgramAndSignal(
        work, s_site->environment(),
        {"--operator", "10", "--password-file", (s_folder->path() / "admin.pw").string(),
         s_site->layout().dataFolder(1), "out.xml"},
        "【中間ﾌｧｲﾙ】", c.signalNumber);

    EXPECT_EQ(result.status, c.status) << result.err;
    EXPECT_TRUE(contains(result.err, "[エラー] 処理を中断しました。")) << result.err;
    // An interrupted run reports the interruption, not a failure to create the file.
    EXPECT_FALSE(contains(result.err, "中間ファイルの作成に失敗しました。")) << result.err;
    // A replaced file is tens of megabytes: only its size is worth printing.
    const std::string after = test::readFile(work / "out.xml");
    EXPECT_TRUE(after == "earlier run") << "the file now has " << after.size() << " bytes";
    EXPECT_EQ(sample::test::folderListing(work), before);
    EXPECT_EQ(test::queryNumber(
                  s_site->layout().systemDatabase,
                  "SELECT COUNT(*) FROM LOGONUSERLIST WHERE OPCODE = " + std::string(kLogonKey)),
              0);
}

INSTANTIATE_TEST_SUITE_P(Signals, HeadlessStopTest,
                         ::testing::Values(StopCase{"Terminate", SIGTERM, 143},
                                           StopCase{"Interrupt", SIGINT, 130},
                                           StopCase{"HangUp", SIGHUP, 129}),
                         test::ParamName());

// The client installation: the same data sets served by a database server
// of the test's own, which is stopped for the last run.
TEST(HeadlessClientExportTest, ExportsThroughTheServerAndFailsWhenItIsStopped)
{
    test::ScopedEnvironment environment;
    // RENDO_UDR_DIR is taken from the build, for the private server's use, and is set only for
    // this test's scope.
    environment.set("RENDO_UDR_DIR", RENDO_UDR_DIR);
    test::OwnServer server;
    // Skipped rather than failed if the private server cannot start.
    if (!server.ok()) {
        GTEST_SKIP() << "the private Firebird server did not start";
    }
    // The server opens databases below its own folder only.
    const fs::path serverRoot = fs::path(server.dataFolder()).parent_path();
    test::SampleSite site(serverRoot / "site", 2, 3);
    // Data set 2 holds no asset: the notice through the server.
    test::runSql(site.layout().companyDatabase(2), "DELETE FROM KS_SISAN");
    {
        // The client reads the server's host and the system folder from the SERVER section of the
        // app ini file.
        IniFile settings(site.layout().appIniFile);
        settings.writeString("SERVER", "HOSTNAME", server.host());
        settings.writeString("SERVER", "SYSDIR", site.layout().systemDir);
        ASSERT_TRUE(settings.flush()) << settings.errorString();
    }
    const fs::path work = serverRoot / "work";
    fs::create_directories(work);
    test::writeFile(work / "admin.pw", "admin\n");
    // Index 4 is the password file and index 5 the data folder; the variants below replace exactly
    // those entries.
    const std::vector<std::string> arguments{"--client",
                                             "--operator",
                                             "10",
                                             "--password-file",
                                             (work / "admin.pw").string(),
                                             site.layout().dataFolder(1),
                                             "out.xml"};

    const ProgramRun written = test::runExportProgram(work, site.environment(), arguments);
    EXPECT_EQ(written.status, 0) << written.err;
    EXPECT_EQ(test::readFile(work / "out.xml").rfind(test::kXmlDeclaration, 0), 0u);

    // Nothing of the earlier file is lost by a notice or a refused logon.
    std::vector<std::string> emptyDataSet = arguments;
    emptyDataSet[5] = site.layout().dataFolder(2);
    const ProgramRun notice = test::runExportProgram(work, site.environment(), emptyDataSet);
    EXPECT_EQ(notice.status, 1) << notice.err;
    EXPECT_TRUE(contains(notice.err, "対象の減価償却資産が登録されていません。")) << notice.err;
    test::writeFile(work / "wrong.pw", "Admin\n");
    std::vector<std::string> wrongPassword = arguments;
    wrongPassword[4] = (work / "wrong.pw").string();
    const ProgramRun refused = test::runExportProgram(work, site.environment(), wrongPassword);
    // After the notice and the refused logon, out.xml from the first run must still start with the
    // XML declaration.
    EXPECT_EQ(refused.status, 2);
    EXPECT_TRUE(contains(refused.err, "コードまたはパスワードが違います。")) << refused.err;
    EXPECT_EQ(test::readFile(work / "out.xml").rfind(test::kXmlDeclaration, 0), 0u);

    // The server is stopped and the file removed, so the final check shows the failed run wrote
    // nothing.
    ASSERT_TRUE(server.stop());
    fs::remove(work / "out.xml");
    const ProgramRun stopped = test::runExportProgram(work, site.environment(), arguments);
    EXPECT_EQ(stopped.status, 2);
    EXPECT_TRUE(contains(stopped.err,
                         "ログイン処理に失敗しました。以下の理由が考えられます。\n"
                         "１）サーバー上でFireBirdサービスが起動しているか確認して下さい。"))
        << stopped.err;
    // A command has no logon dialog: the message names the settings to check.
    EXPECT_TRUE(contains(stopped.err, "iniファイルの[SERVER]のHOSTNAMEとSYSDIR")) << stopped.err;
    // The message may not mention a button, since a command has no dialog.
    EXPECT_FALSE(contains(stopped.err, "ボタン")) << stopped.err;
    EXPECT_FALSE(fs::exists(work / "out.xml"));
}

}  // namespace
}  // namespace rendo
