/*
 * Runs rendo-export on a sample data set whose asset register and company name are set by SQL in
 * each test. Data the intermediate file cannot hold must fail the run with status 2, a message
 * naming the data and the failure line. Such data means control characters in a name, or a
 * lump-sum total beyond the amount range. On failure the earlier run's out.xml keeps its bytes and
 * no other file appears beside it. A last test shows that tabs and CR LF in a name are written.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "support/DatabaseTestSupport.h"
#include "support/ParamName.h"
#include "support/ShellTestSupport.h"

namespace rendo {
namespace {

namespace fs = std::filesystem;

// Holds CR LF and bytes outside ASCII, so any rewrite or text conversion of the old file shows up
// in the byte comparison.
constexpr const char* kOldFile = "<?xml earlier run, kept byte for byte?>\r\n\x01\x82\xa0";

// One asset of a register, its account the company's first one.
std::string assetInsert(const std::string& kanri, const std::string& method,
                        const std::string& name, const std::string& columns = "",
                        const std::string& values = "")
{
    // INSERT ... SELECT with MIN(KCODE) yields exactly one row. The arguments are SQL expressions,
    // so a name must come quoted, and columns and values must each begin with a comma. Acquisition
    // date, depreciation period and amount are fixed.
    return "INSERT INTO KS_SISAN (KANRI, KCODE, MEISYOU, GSHOUHOU, SYUTODATE, SYOUKIKANSTR, "
           "SYOUKIKANEND, SYUTOKIN" +
           columns + ") SELECT " + kanri + ", MIN(KCODE), " + name + ", " + method +
           ", DATE '2015-04-01', 1, 12, 100" + values + " FROM KAMOKUMST";
}

// rendo-export on a sample data set whose register each test writes, its
// company name plain.
class RefusedDataExportTest : public ::testing::Test {
protected:
    // One sample site with a password file serves the whole suite.
    static void SetUpTestSuite()
    {
        s_folder = std::make_unique<rendo::test::TemporaryFolder>();
        s_site = std::make_unique<test::SampleSite>(s_folder->path() / "site", 1, 3);
        test::writeFile(s_folder->path() / "admin.pw", "admin\n");
    }
    static void TearDownTestSuite()
    {
        s_site.reset();
        s_folder.reset();
    }

    // Each test restores the plain company name and empties the register, so an earlier test's
    // rows and names cannot count. It also gets a new work folder numbered by s_runs.
    void SetUp() override
    {
        runSql("UPDATE ACCDEF1 SET SHOUGOU = '株式会社ノルデン'");
        runSql("DELETE FROM KS_SISAN");
        m_work = s_folder->path() / ("work-" + std::to_string(s_runs++));
        fs::create_directories(m_work);
    }

    // Statements go to the company database of data set 1, the one exportTo exports.
    static void runSql(const std::string& sql)
    {
        test::runSql(s_site->layout().companyDatabase(1), sql);
    }

    // The output is passed as given; out.xml is relative and lands in m_work, where the run works.
    test::ProgramRun exportTo(const std::string& output) const
    {
        return test::runExportProgram(
            m_work, s_site->environment(),
            {"--operator", "10", "--password-file", (s_folder->path() / "admin.pw").string(),
             s_site->layout().dataFolder(1), output});
    }

    static std::unique_ptr<rendo::test::TemporaryFolder> s_folder;
    static std::unique_ptr<test::SampleSite> s_site;
    // Counts runs across the suite so that each test's work folder name is unique.
    static int s_runs;
    fs::path m_work;
};

std::unique_ptr<rendo::test::TemporaryFolder> RefusedDataExportTest::s_folder;
std::unique_ptr<test::SampleSite> RefusedDataExportTest::s_site;
int RefusedDataExportTest::s_runs = 0;

struct RefusedCase {
    std::string name;
    // Statements on the company database that make the data unwritable.
    std::vector<std::string> sql;
    // What the run says about the data.
    std::string cause;

    friend void PrintTo(const RefusedCase& c, std::ostream* out) { *out << c.name; }
};

// Data the intermediate file cannot hold: the run fails naming the data, the
// file of an earlier run stays as it was, and nothing is left beside it.
class RefusedDataTest : public RefusedDataExportTest,
                        public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedDataTest, FailsNamingTheDataAndKeepsTheOldFile)
{
    // The statements run in the order listed before the old file is written.
    for (const std::string& sql : GetParam().sql) {
        runSql(sql);
    }
    test::writeFile(m_work / "out.xml", kOldFile);

    const test::ProgramRun result = exportTo("out.xml");

    EXPECT_EQ(result.status, 2) << result.err;
    EXPECT_NE(result.err.find(GetParam().cause), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("中間ファイルの作成に失敗しました。"), std::string::npos)
        << result.err;
    EXPECT_EQ(test::readFile(m_work / "out.xml"), kOldFile);
    // Listing the folder shows that the failed run left no temporary or partial file beside
    // out.xml.
    std::vector<std::string> entries;
    for (const auto& entry : fs::directory_iterator(m_work)) {
        entries.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(entries, std::vector<std::string>{"out.xml"});
}

// Control characters 1, 0 and 31 are refused whether they appear in an asset name or in the
// company name. For the lump-sum case the expected message names asset 10, not the last of the 24.
INSTANTIATE_TEST_SUITE_P(
    Data, RefusedDataTest,
    ::testing::Values(
        RefusedCase{"AssetNameWithStartOfHeading",
                    {assetInsert("41", "1", "ASCII_CHAR(1) || '旋盤'")},
                    "管理番号 41 の資産の名称に使用できない制御文字が含まれています。"},
        RefusedCase{"AssetNameWithNul",
                    {assetInsert("42", "6", "'複合機' || ASCII_CHAR(0) || '二号'")},
                    "管理番号 42 の資産の名称に使用できない制御文字が含まれています。"},
        RefusedCase{"CompanyNameWithUnitSeparator",
                    {assetInsert("44", "1", "'旋盤'"),
                     "UPDATE ACCDEF1 SET SHOUGOU = '株式会社' || ASCII_CHAR(31) || 'ノルデン'"},
                    "顧問先名（会社名）に使用できない制御文字が含まれています。"},
        // 24 assets of 99,999,999,999,999.9999 yen used to total
        // 555,325,592,629,045 yen in the file.
        RefusedCase{"LumpSumTotalBeyondTheRange",
                    [] {
                        // Builds 24 inserts, kanri 1 to 24, each with method 4 and the largest
                        // base amount the literal shows.
                        std::vector<std::string> sql;
                        for (int kanri = 1; kanri <= 24; ++kanri) {
                            sql.push_back(assetInsert(std::to_string(kanri), "4", "'什器'",
                                                      ", KISOKIN", ", 99999999999999.9999"));
                        }
                        return sql;
                    }(),
                    "管理番号 10 の資産で、一括償却資産の償却基礎金額の合計が扱える金額の範囲を"
                    "超えました。"}),
    test::ParamName());

// Tabs and line ends are no reason to refuse: the run writes the file.
TEST_F(RefusedDataExportTest, TabsAndLineEndsInNamesAreWritten)
{
    // The name holds a tab (9) and a CR LF pair (13, 10).
    runSql(assetInsert("43", "1",
                       "'机' || ASCII_CHAR(9) || '椅子' || ASCII_CHAR(13) || "
                       "ASCII_CHAR(10) || '棚'"));
    test::writeFile(m_work / "out.xml", kOldFile);

    const test::ProgramRun result = exportTo("out.xml");

    // The run must succeed, keeping the tab as it is and writing the CR as the character reference
    // &#13; followed by the LF.
    EXPECT_EQ(result.status, 0) << result.err;
    const std::string file = test::readFile(m_work / "out.xml");
    EXPECT_NE(file.find("\t"), std::string::npos);
    EXPECT_NE(file.find("&#13;\n"), std::string::npos);
}

}  // namespace
}  // namespace rendo
