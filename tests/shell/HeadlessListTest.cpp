#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "common/IniFile.h"
#include "common/TextHelpers.h"
#include "sample/SampleData.h"
#include "shell/core/DataListing.h"
#include "support/ClientSampleSite.h"
#include "support/ParamName.h"
#include "support/ShellTestSupport.h"
#include "support/TemporaryFolder.h"

namespace rendo {
namespace {

namespace fs = std::filesystem;

TDataSentakuRec entry(std::int32_t rec, std::int32_t dataType, std::int32_t major,
                      std::uint8_t gassan = 0)
{
    TDataSentakuRec record;
    record.REC = rec;
    record.DATATYPE = dataType;
    record.VER_MAJOR = major;
    record.GASSAN = gassan;
    record.ENTTEXT = "データ" + std::to_string(rec);
    record.DisplayName = record.ENTTEXT;
    record.DATACODE = "C" + std::to_string(rec);
    record.NENDO = 10 + rec;
    record.PeriodText = "2024/04/01 ～ 2025/03/31";
    record.LocalPath = "/data/" + std::to_string(rec);
    return record;
}

struct FilterCase {
    const char* name;
    std::int32_t dataType;
    std::int32_t major;
    std::uint8_t gassan;
    bool listed;
};

void PrintTo(const FilterCase& c, std::ostream* os)
{
    *os << c.name;
}

class ListedForExportTest : public ::testing::TestWithParam<FilterCase> {};

// The data selection's conditions for this exporter: data type 1 or 3, the
// exporter's major data version, parents only.
TEST_P(ListedForExportTest, FollowsTheSelectionsConditions)
{
    const FilterCase& c = GetParam();
    EXPECT_EQ(listedForExport(entry(1, c.dataType, c.major, c.gassan), "8"), c.listed);
}

INSTANTIATE_TEST_SUITE_P(Cases, ListedForExportTest,
                         ::testing::Values(FilterCase{"Corporation", 1, 8, 0, true},
                                           FilterCase{"Individual", 2, 8, 0, false},
                                           FilterCase{"MedicalCorporation", 3, 8, 0, true},
                                           FilterCase{"NoKindFreeArea", 0, 0, 0, false},
                                           FilterCase{"OlderVersion", 1, 7, 0, false},
                                           FilterCase{"NewerVersion", 1, 9, 0, false},
                                           FilterCase{"VersionEighteenIsNotEight", 1, 18, 0, false},
                                           FilterCase{"ConsolidatedParent", 1, 8, 1, true},
                                           FilterCase{"ConsolidatedBranchParent", 3, 8, 2, true},
                                           FilterCase{"ChildAlone", 1, 8, 10, false}),
                         test::ParamName());

std::string statusOfRec(const TDataListRec& record)
{
    return "S" + std::to_string(record.REC) + "." + std::to_string(record.ROWNO);
}

TEST(DataListingTest, ChildrenFollowTheirParentAndFilteredParentsTakeThemAlong)
{
    TDataSentakuRec consolidated = entry(2, 1, 8, 1);
    for (std::int32_t row = 1; row <= 2; ++row) {
        TDataListRec child = entry(2, 1, 8, 10);
        child.ROWNO = row;
        child.DisplayName = "分散" + std::to_string(row);
        child.LocalPath = "/data/2/" + std::to_string(row);
        consolidated.Children.push_back(child);
    }
    TDataSentakuRec oldConsolidated = entry(3, 1, 7, 1);
    oldConsolidated.Children.push_back(consolidated.Children.front());
    const std::vector<TDataSentakuRec> records{entry(1, 1, 8), consolidated, oldConsolidated,
                                               entry(4, 3, 8)};

    const std::vector<DataListingLine> lines = dataListingLines(records, "8", statusOfRec);
    ASSERT_EQ(lines.size(), 5u);
    std::vector<std::string> shown;
    for (const DataListingLine& line : lines) {
        shown.push_back(line.no + "|" + line.name + "|" + line.status + "|" + line.folder);
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"1|データ1|S1.0|/data/1", "2|データ2|S2.0|/data/2",
                                               "|分散1|S2.1|/data/2/1", "|分散2|S2.2|/data/2/2",
                                               "4|データ4|S4.0|/data/4"}));
    EXPECT_EQ(lines[0].code, "C1");
    EXPECT_EQ(lines[0].year, "11");
    EXPECT_EQ(lines[0].period, "2024/04/01 ～ 2025/03/31");
}

// An entry without a name of its own shows neither year nor period, as the
// data selection's row does.
TEST(DataListingTest, AnUnnamedEntryHasNoYearAndAnEmptyPeriod)
{
    for (const char* name : {"", "空き領域", "新しい領域"}) {
        TDataSentakuRec record = entry(7, 1, 8);
        record.ENTTEXT = name;
        const auto lines = dataListingLines({record}, "8", statusOfRec);
        ASSERT_EQ(lines.size(), 1u) << name;
        EXPECT_EQ(lines[0].year, "") << name;
        EXPECT_EQ(lines[0].period, "～") << name;
    }
}

// One header line and one line of eight fields per entry; a tab or line
// break inside a field would shift the columns a script reads.
TEST(DataListingTest, WritesTabSeparatedLinesUnderAHeader)
{
    DataListingLine odd{"3", "C\t3", "名前\r\n次", "12", "～", "－", "/data/a\tb", "保管中", 0,
                        0,   {}};
    DataListingLine child{"", "C4", "分散", "13", "p", "使用中", "/d/4/1", "", 0, 0, {}};
    std::ostringstream out;
    writeDataListing({odd, child}, out);
    EXPECT_EQ(out.str(),
              "No\tコード\tデータ名\t会計年度\t会計期間\t状態\tデータフォルダ\t共有\n"
              "3\tC 3\t名前  次\t12\t～\t－\t/data/a b\t保管中\n"
              "\tC4\t分散\t13\tp\t使用中\t/d/4/1\t\n");
}

// Names come from the data list, which anyone may write: a control
// character is shown, not obeyed by the terminal.
TEST(DataListingTest, ControlCharactersAreShownEscaped)
{
    DataListingLine hostile{"1",
                            "C\x07",
                            "名前\x1b[2J\x1b]0;題\x07",
                            "1",
                            "～",
                            "－",
                            "/data/\xc2\x9b"
                            "1m",
                            "",
                            0,
                            0,
                            {}};
    std::ostringstream out;
    writeDataListing({hostile}, out);
    EXPECT_EQ(out.str(),
              "No\tコード\tデータ名\t会計年度\t会計期間\t状態\tデータフォルダ\t共有\n"
              "1\tC\\x07\t名前\\x1B[2J\\x1B]0;題\\x07\t1\t～\t－\t/data/\\u009B1m\t\n");
}

const std::vector<std::string> kHeader{"No",       "コード", "データ名",       "会計年度",
                                       "会計期間", "状態",   "データフォルダ", "共有"};

std::string period(const sample::SampleCompany& company)
{
    return DateText(4, company.KISHU) + " ～ " + DateText(4, company.KIMATU);
}

// A stand-alone installation with an older data set (4) and a consolidated
// one (5): the listing shows what the data selection offers this exporter,
// with each data set's status (a row marked damaged by a data check as
// such), and each folder it names is one the export takes.
TEST(HeadlessListTest, ListsTheDataSetsTheSelectionOffersWithTheirStatus)
{
    test::TemporaryFolder folder;
    test::SampleSiteExtras extras;
    extras.consolidated = true;
    const test::SampleSite site(folder.path() / "site", 4, 2, extras);
    const auto& layout = site.layout();
    // Data set 2 was left in use by a program that ended abnormally.
    {
        IniFile info(layout.dataInfoFile(2));
        info.writeInteger("DATASTS", "STATUS", 2);
        ASSERT_TRUE(info.flush());
    }
    // Data set 3 failed a data check.
    test::runSql(layout.systemDatabase, "UPDATE DATALIST SET DATA_STATUS=1 WHERE REC=3");
    const fs::path work = folder.path() / "work";
    fs::create_directories(work);
    test::writeFile(work / "admin.pw", "admin\n");
    const std::vector<std::string> logon{"--operator", "10", "--password-file",
                                         (work / "admin.pw").string()};
    std::vector<std::string> arguments = logon;
    arguments.push_back("--list");

    const test::ProgramRun listed = test::runExportProgram(work, site.environment(), arguments);
    ASSERT_EQ(listed.status, 0) << listed.err;
    const auto table = test::tabSeparatedRows(listed.out);
    ASSERT_EQ(table.size(), 7u) << listed.out;
    EXPECT_EQ(table[0], kHeader);
    std::vector<std::vector<std::string>> expected;
    for (int number : {1, 2, 3}) {
        const auto company = sample::makeSampleCompany(number, sample::kDefaultSeed);
        expected.push_back({std::to_string(number), company.SCODE1, company.ENTTEXT,
                            std::to_string(company.NENDO), period(company),
                            number == 2   ? "使用中"
                            : number == 3 ? "破損"
                                          : "－",
                            layout.dataFolder(number), ""});
    }
    const auto family = sample::makeConsolidatedCompanies(5, sample::kDefaultSeed);
    expected.push_back({"5", family[0].SCODE1, family[0].ENTTEXT, std::to_string(family[0].NENDO),
                        period(family[0]), "－", layout.dataFolder(5), ""});
    for (int row = 1; row <= 2; ++row) {
        const auto& child = family[static_cast<std::size_t>(row)];
        expected.push_back({"", child.SCODE1, child.ENTTEXT, std::to_string(child.NENDO),
                            period(child), "－", layout.childFolder(5, row), ""});
    }
    EXPECT_EQ(std::vector(table.begin() + 1, table.end()), expected);
    EXPECT_EQ(listed.err, "");

    // A script takes the folder of a line as the export's data folder.
    arguments = logon;
    arguments.push_back(table[5][6]);
    arguments.push_back("child.xml");
    const test::ProgramRun exported = test::runExportProgram(work, site.environment(), arguments);
    EXPECT_EQ(exported.status, 0) << exported.err;
    EXPECT_TRUE(fs::is_regular_file(work / "child.xml"));
}

// A data set whose folder is gone is listed as the data selection would
// find it, without data; the run names the folder and does not pass for a
// clean one. A name with an escape sequence reaches the terminal escaped.
TEST(HeadlessListTest, AMissingFolderFailsTheRunAndNamesAreEscaped)
{
    test::TemporaryFolder folder;
    const test::SampleSite site(folder.path() / "site", 2, 1);
    const auto& layout = site.layout();
    test::runSql(layout.systemDatabase,
                 "UPDATE DATALIST SET ENTTEXT='株式会社' || ASCII_CHAR(27) || '[2J' WHERE REC=1");
    fs::remove_all(layout.dataFolder(2));
    const fs::path work = folder.path() / "work";
    test::writeFile(work / "admin.pw", "admin\n");
    const test::ProgramRun listed = test::runExportProgram(
        work, site.environment(),
        {"--list", "--operator", "10", "--password-file", (work / "admin.pw").string()});

    EXPECT_EQ(listed.status, 2) << listed.err;
    EXPECT_EQ(listed.err,
              "[警告]\nこのフォルダには財務データがありません。\n" + layout.dataFolder(2) + "\n");
    const auto table = test::tabSeparatedRows(listed.out);
    ASSERT_EQ(table.size(), 3u) << listed.out;
    EXPECT_EQ(table[1][2], "株式会社\\x1B[2J");
    EXPECT_EQ(table[1][5], "－");
    EXPECT_EQ(table[2][5], "－");
    EXPECT_EQ(table[2][6], layout.dataFolder(2));
    EXPECT_EQ(listed.out.find('\x1b'), std::string::npos);
}

TEST(HeadlessListTest, ARefusedLogonListsNothing)
{
    test::TemporaryFolder folder;
    const test::SampleSite site(folder.path() / "site", 1, 1);
    const fs::path work = folder.path() / "work";
    test::writeFile(work / "wrong.pw", "Admin\n");
    const test::ProgramRun refused = test::runExportProgram(
        work, site.environment(),
        {"--list", "--operator", "10", "--password-file", (work / "wrong.pw").string()});
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.out, "");
    EXPECT_NE(refused.err.find("コードまたはパスワードが違います。"), std::string::npos)
        << refused.err;
}

// Through a database server the fixed areas of the system folder are
// listed by their folders there; the free areas are no data the exporter
// could read.
TEST(HeadlessListTest, AClientListsTheServersFixedAreas)
{
    test::ClientSampleSite site(test::SampleServer::Shared, 2, 1, true);
    if (!site.ok()) {
        GTEST_SKIP() << site.skipReason();
    }
    test::writeFile(site.workFolder() / "admin.pw", "admin\n");
    const test::ProgramRun listed =
        test::runExportProgram(site.workFolder(), site.environment(),
                               {"--client", "--list", "--operator", "10", "--password-file",
                                (site.workFolder() / "admin.pw").string()});
    ASSERT_EQ(listed.status, 0) << listed.err;
    const auto table = test::tabSeparatedRows(listed.out);
    ASSERT_EQ(table.size(), 6u) << listed.out;
    EXPECT_EQ(table[0], kHeader);
    const auto& layout = site.layout();
    const std::vector<std::vector<std::string>> numbersAndFolders{
        {"1", layout.dataFolder(1)},    {"2", layout.dataFolder(2)},    {"3", layout.dataFolder(3)},
        {"", layout.childFolder(3, 1)}, {"", layout.childFolder(3, 2)},
    };
    for (std::size_t i = 0; i < numbersAndFolders.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(table[i + 1][0], numbersAndFolders[i][0]);
        EXPECT_EQ(table[i + 1][5], "－");
        EXPECT_EQ(table[i + 1][6], numbersAndFolders[i][1]);
    }
}

}  // namespace
}  // namespace rendo
