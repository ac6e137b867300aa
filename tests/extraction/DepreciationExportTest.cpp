/*
 * End-to-end tests of the depreciation export. Each test inserts register rows into a test company
 * database through the RegisterTest helpers, then runs the data builder or the whole export. The
 * resulting Shift_JIS XML is compared with a golden file or searched for particular elements.
 * Failure cases check that one error box is shown and that the document holds only the REPORT
 * root. They also check that the data transaction is left inactive and that exportFile throws
 * EDataExportError with code 7. No .xml or .rendo-tmp file may remain. Other tests cover the empty
 * result, section order, line numbering, progress reports and a caller's open transaction.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "common/Cp932.h"
#include "database/ConnectedDataInfo.h"
#include "database/TDM.h"
#include "export/EDataExportError.h"
#include "export/XmlSaveDoc.h"
#include "extraction/THojinZeiGenka19DataMake.h"
#include "firebird/Transaction.h"
#include "support/FileText.h"
#include "support/ParamName.h"
#include "support/RegisterTestSupport.h"

namespace rendo::test {
namespace {

// Every golden file is read from, or rewritten in, this folder.
const std::string kGoldenFolder = std::string(RENDO_TEST_DATA_DIR) + "/golden";

// Converts the CP932 bytes to UTF-8 and then breaks the text after each '>' that is directly
// followed by '<'. For example, "<a><b/></a>" gives "<a>", "<b/>", "</a>". Text with no such pair
// stays one line.
std::vector<std::string> xmlLines(const std::string& bytes)
{
    const std::string text = cp932::toUtf8Lenient(bytes);
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t at = text.find("><"); at != std::string::npos; at = text.find("><", at + 1)) {
        lines.push_back(text.substr(start, at + 1 - start));
        start = at + 1;
    }
    lines.push_back(text.substr(start));
    return lines;
}

// A line diff of two XML texts split at "><": "-" expected, "+" actual.
std::string lineDiff(const std::string& expected, const std::string& actual)
{
    const auto a = xmlLines(expected);
    const auto b = xmlLines(actual);
    // common[i][j] holds the length of the longest common subsequence of a[i..] and b[j..]. The
    // extra row and column hold zero for the empty suffixes, so i+1 and j+1 are always in range.
    std::vector<std::vector<std::size_t>> common(a.size() + 1,
                                                 std::vector<std::size_t>(b.size() + 1, 0));
    // i-- > 0 visits size-1 down to 0 and ends cleanly at zero for the unsigned index; the table
    // is filled from the ends backwards.
    for (std::size_t i = a.size(); i-- > 0;) {
        for (std::size_t j = b.size(); j-- > 0;) {
            common[i][j] = a[i] == b[j] ? common[i + 1][j + 1] + 1
                                        : std::max(common[i + 1][j], common[i][j + 1]);
        }
    }
    std::ostringstream out;
    std::size_t i = 0;
    std::size_t j = 0;
    // Matching lines are skipped silently. Otherwise the expected line is dropped ("-") when that
    // keeps at least as long a common subsequence, else the actual line is added ("+"). On a tie
    // the "-" comes first, so a replaced line prints as its old text followed by its new text.
    while (i < a.size() || j < b.size()) {
        if (i < a.size() && j < b.size() && a[i] == b[j]) {
            ++i;
            ++j;
        } else if (i < a.size() && (j == b.size() || common[i + 1][j] >= common[i][j + 1])) {
            out << "- " << a[i++] << "\n";
        } else {
            out << "+ " << b[j++] << "\n";
        }
    }
    return out.str();
}

// When RENDO_UPDATE_GOLDEN is set, the actual bytes replace the golden file and the test still
// fails, so a rewrite never passes unchecked. Otherwise the golden file must be non-empty and
// equal byte for byte. EXPECT_TRUE is used instead of EXPECT_EQ so the message carries only the
// line diff, not both whole documents.
void expectGolden(const std::string& name, const std::string& actual)
{
    const std::string path = kGoldenFolder + "/" + name;
    if (std::getenv("RENDO_UPDATE_GOLDEN") != nullptr) {
        // Binary mode writes the bytes unchanged, with no newline translation.
        std::ofstream(path, std::ios::binary) << actual;
        ADD_FAILURE() << "rewrote " << path << "; check it by hand";
        return;
    }
    const std::string expected = fileText(path);
    ASSERT_FALSE(expected.empty()) << "cannot read " << path;
    EXPECT_TRUE(expected == actual) << "differs from " << path << ":\n"
                                    << lineDiff(expected, actual);
}

using DepreciationExportTest = RegisterTest;

// One asset of each kind the schedules tell apart, with the awkward values a
// register holds.
TEST_F(DepreciationExportTest, EverySchedulesFileAsGolden)
{
    // Adds account 20 so the small-amount asset with KCODE 20 below finds an account name.
    runOnCompany(
        "INSERT INTO KAMOKUMST (KCODE, USERCODE, KNAME) VALUES (20, '232', "
        "'少額減価償却資産器具備品')");
    // Company settings read by the export; the golden file is recorded with these values.
    company.SDAI_HASUU1 = 2;
    company.FirstMonthNo = 3;

    // Straight-line: before 2007, the five-percent test holding; a name cut
    // inside a double-byte character.
    insertAsset({{"KANRI", "1"},
                 {"KCODE", "4"},
                 {"MEISYOU", "'A棟事務所ビル本館増築'"},
                 {"GSHOUHOU", "1"},
                 {"SYUTODATE", "DATE '2006-05-10'"},
                 {"TAIYOUYY", "24"},
                 {"SYOUKIKANSTR", "1"},
                 {"SYOUKIKANEND", "12"},
                 {"SYUTOKIN", "1000000"},
                 {"MATUMISYOUKIN", "30000"},
                 {"SYOUKINKEI", "20000"},
                 {"KISOKIN", "50000"},
                 {"SYOURITU", "0.042"},
                 {"FUTUSYOUKIN", "20000"}});
    // Straight-line in the 令和 era, without its increased depreciation.
    insertAsset({{"KANRI", "2"},
                 {"KCODE", "9"},
                 {"MEISYOU", "'パソコン'"},
                 {"GSHOUHOU", "1"},
                 {"SYUTODATE", "DATE '2019-06-01'"},
                 {"TAIYOUYY", "4"},
                 {"SYOUKIKANSTR", "3"},
                 {"SYOUKIKANEND", "12"},
                 {"SYUTOKIN", "300000"},
                 {"MATUMISYOUKIN", "237500"},
                 {"SYOUKINKEI", "62500"},
                 {"KISOKIN", "300000"},
                 {"SYOURITU", "0.25"},
                 {"FUTUSYOUKIN", "62500"},
                 {"WARISYOUKIN", "NULL"}});
    // An account without a KAMOKUMST row: not listed.
    insertAsset({{"KANRI", "3"},
                 {"KCODE", "99"},
                 {"MEISYOU", "'科目なし'"},
                 {"GSHOUHOU", "1"},
                 {"SYUTODATE", "DATE '2015-04-01'"},
                 {"SYUTOKIN", "1"}});
    // Declining-balance at 200%, the guarantee amount above the unadjusted
    // depreciation; optional values NULL.
    insertAsset({{"KANRI", "4"},
                 {"KCODE", "7"},
                 {"MEISYOU", "'旋盤'"},
                 {"GSHOUHOU", "2"},
                 {"SYUTODATE", "DATE '2013-06-01'"},
                 {"TAIYOUYY", "10"},
                 {"SYOUKIKANSTR", "1"},
                 {"SYOUKIKANEND", "12"},
                 {"SYUTOKIN", "1000000"},
                 {"MATUMISYOUKIN", "118080"},
                 {"SYOUKINKEI", "81920"},
                 {"KISOKIN", "200000"},
                 {"SYOURITU", "0.2"},
                 {"FUTUSYOUKIN", "81920"},
                 {"TEIRITU250", "NULL"},
                 {"TEIRITU200", "NULL"},
                 {"KAITEISYUTOKUKAGAKU", "327680"}});
    // Declining-balance at 250% with a negative book value and a negative
    // half-yen increased depreciation.
    insertAsset({{"KANRI", "5"},
                 {"KCODE", "8"},
                 {"MEISYOU", "'営業車'"},
                 {"GSHOUHOU", "2"},
                 {"SYUTODATE", "DATE '2008-10-01'"},
                 {"TAIYOUYY", "6"},
                 {"SYOUKIKANSTR", "1"},
                 {"SYOUKIKANEND", "12"},
                 {"SYUTOKIN", "2000000"},
                 {"MATUMISYOUKIN", "-1"},
                 {"SYOUKINKEI", "120000"},
                 {"KISOKIN", "300000"},
                 {"SYOURITU", "0.417"},
                 {"FUTUSYOUKIN", "125100"},
                 {"WARISYOUKIN", "-12345.5"}});
    // Lease.
    insertAsset({{"KANRI", "6"},
                 {"KCODE", "10"},
                 {"MEISYOU", "'複合機'"},
                 {"GSHOUHOU", "6"},
                 {"SYUTODATE", "DATE '2018-04-01'"},
                 {"TAIYOUYY", "5"},
                 {"SYOUKIKANSTR", "1"},
                 {"SYOUKIKANEND", "12"},
                 {"SYUTOKIN", "600000"},
                 {"FUTUSYOUKIN", "100000"},
                 {"ZANKAHOSYOUGAKU", "100000"}});
    // Deferred asset.
    insertAsset({{"KANRI", "7"},
                 {"KCODE", "13"},
                 {"MEISYOU", "'創立費用'"},
                 {"GSHOUHOU", "3"},
                 {"SYUTODATE", "DATE '2017-10-01'"},
                 {"TAIYOUYY", "5"},
                 {"SYOUKIKANSTR", "1"},
                 {"SYOUKIKANEND", "12"},
                 {"KISOKIN", "500000"},
                 {"SYOUKINKEI", "100000"}});
    // Small-amount: one in the year with names of two pieces, one acquired
    // the day before the year (not listed).
    insertAsset({{"KANRI", "8"},
                 {"KCODE", "20"},
                 {"MEISYOU", "'応接セット（ソファー・テーブル）'"},
                 {"GSHOUHOU", "5"},
                 {"SYUTODATE", "DATE '2019-07-15'"},
                 {"SYUTOKIN", "250000"}});
    insertAsset({{"KANRI", "9"},
                 {"KCODE", "9"},
                 {"MEISYOU", "'前期の机'"},
                 {"GSHOUHOU", "5"},
                 {"SYUTODATE", "DATE '2019-03-31'"},
                 {"SYUTOKIN", "100000"}});
    // Lump-sum: one without acquisition date and with NULL amounts.
    insertAsset({{"KANRI", "10"},
                 {"KCODE", "12"},
                 {"MEISYOU", "'什器一式'"},
                 {"GSHOUHOU", "4"},
                 {"SYUTODATE", "NULL"},
                 {"SYOUKIKANSTR", "1"},
                 {"SYOUKIKANEND", "12"},
                 {"KISOKIN", "100000"},
                 {"SYOUKINKEI", "33333"},
                 {"MATUMISYOUKIN", "NULL"}});
    insertAsset({{"KANRI", "11"},
                 {"KCODE", "12"},
                 {"MEISYOU", "'陳列棚'"},
                 {"GSHOUHOU", "4"},
                 {"SYUTODATE", "DATE '2018-09-01'"},
                 {"SYOUKIKANSTR", "7"},
                 {"SYOUKIKANEND", "12"},
                 {"KISOKIN", "200001"},
                 {"SYOUKINKEI", "NULL"}});

    // The argument holds &, <, >, a double quote and a single quote, so the golden file fixes how
    // each is escaped.
    const std::string file = exportFile("株式会社A&B<テスト>\"'");

    expectGolden("depreciation_all_schedules.xml", file);
    // Sections 4 to 6 are read before 3: in the program's save they wait
    // in their spool while 1 and 2 go straight into the file.
    EXPECT_EQ(exportFileWhileSaving("株式会社A&B<テスト>\"'"), file);
    // A successful export shows no message box.
    EXPECT_TRUE(messages.shown().empty());
}

// Assets of the straight-line (read first) and declining-balance sections.
void insertStraightLineAndDecliningBalance(
    RegisterTest::Columns decliningBalance,
    const std::function<void(const RegisterTest::Columns&)>& insert)
{
    // A valid straight-line asset goes in first as KANRI 2's neighbour. This is why the failure
    // messages name asset 2, the declining-balance one.
    insert({{"KANRI", "1"},
            {"KCODE", "4"},
            {"GSHOUHOU", "1"},
            {"SYUTODATE", "DATE '2015-04-01'"},
            {"SYUTOKIN", "100"}});
    // The case's own columns come first; the fixed management number, account and method are added
    // to them.
    decliningBalance.emplace("KANRI", "2");
    decliningBalance.emplace("KCODE", "7");
    decliningBalance.emplace("GSHOUHOU", "2");
    insert(decliningBalance);
}

// Declared ahead because ExportFailureCase::prepare takes the fixture by reference, and the
// fixture in turn is parameterised on ExportFailureCase.
class DepreciationExportFailureTest;

struct ExportFailureCase {
    std::string name;
    std::function<void(DepreciationExportFailureTest&)> prepare;
    // The box the builder shows: its first line and a part of the cause.
    std::string heading;
    std::string cause;

    // Lets gtest print a case by its name; the std::function member has no printable form.
    friend void PrintTo(const ExportFailureCase& c, std::ostream* out) { *out << c.name; }
};

class DepreciationExportFailureTest : public RegisterTest,
                                      public ::testing::WithParamInterface<ExportFailureCase> {
public:
    // Public wrappers so the case lambdas, which are not fixture members, can insert assets and
    // run SQL on the company database.
    void insert(const Columns& columns) { insertAsset(columns); }
    void run(const std::string& sql) { runOnCompany(sql); }
};

// Each case only prepares the database. The shared test body then checks the box, the document,
// the transaction and the files.
const ExportFailureCase kFailureCases[] = {
    {"AssetWithoutAcquisitionDate",
     [](DepreciationExportFailureTest& test) {
         insertStraightLineAndDecliningBalance(
             {{"MEISYOU", "'日付なし'"}, {"SYUTODATE", "NULL"}},
             [&](const RegisterTest::Columns& columns) { test.insert(columns); });
     },
     "例外エラー", "取得年月が設定されていません。"},
    // Used to write a total of 555,325,592,629,045 yen.
    {"LumpSumTotalBeyondTheRange",
     [](DepreciationExportFailureTest& test) {
         // Each asset's basis is 99,999,999,999,999.9999 yen. Nine sum to
         // 899,999,999,999,999.9991, below the largest amount of 922,337,203,685,477.5807 that
         // appears in the next case. The tenth would reach 999,999,999,999,999.999, so the cause
         // names asset 10.
         for (int kanri = 1; kanri <= 24; ++kanri) {
             test.insert({{"KANRI", std::to_string(kanri)},
                          {"KCODE", "12"},
                          {"GSHOUHOU", "4"},
                          {"SYOUKIKANSTR", "1"},
                          {"SYOUKIKANEND", "12"},
                          {"KISOKIN", "99999999999999.9999"}});
         }
     },
     "例外エラー",
     "例外エラー\r管理番号 10 の資産で、一括償却資産の償却基礎金額の合計が扱える金額の範囲を超えま"
     "した。\r\r"},
    {"RateProductBeyondTheRange",
     [](DepreciationExportFailureTest& test) {
         // KISOKIN is the largest amount and the rate is 2, so the product of basis and rate
         // cannot be held for asset 2.
         insertStraightLineAndDecliningBalance(
             {{"SYUTODATE", "DATE '2015-04-01'"},
              {"TAIYOUYY", "10"},
              {"KISOKIN", "922337203685477.5807"},
              {"SYOURITU", "2"}},
             [&](const RegisterTest::Columns& columns) { test.insert(columns); });
     },
     "例外エラー",
     "管理番号 2 の資産で、償却基礎金額×償却率（調整前償却額）が扱える金額の範囲を超えました。"},
    {"AssetNameWithAControlCharacter",
     [](DepreciationExportFailureTest& test) {
         // ASCII 1 inside the asset name; the XML cannot carry it, so the build stops on asset 2.
         insertStraightLineAndDecliningBalance(
             {{"SYUTODATE", "DATE '2015-04-01'"},
              {"MEISYOU", "'旋盤' || ASCII_CHAR(1) || '二号機'"}},
             [&](const RegisterTest::Columns& columns) { test.insert(columns); });
     },
     "例外エラー",
     "例外エラー\r管理番号 2 の資産の名称に使用できない制御文字が含まれています。\r\r"},
    // A NUL used to cut the name short in the file without a word.
    {"AssetNameWithANul",
     [](DepreciationExportFailureTest& test) {
         // A NUL inside the name must be refused the same way as any other control character.
         insertStraightLineAndDecliningBalance(
             {{"SYUTODATE", "DATE '2015-04-01'"},
              {"MEISYOU", "'旋盤' || ASCII_CHAR(0) || '二号機'"}},
             [&](const RegisterTest::Columns& columns) { test.insert(columns); });
     },
     "例外エラー", "管理番号 2 の資産の名称に使用できない制御文字が含まれています。"},
    {"AccountNameWithAControlCharacter",
     [](DepreciationExportFailureTest& test) {
         // Puts ASCII 31 into the name of account 7, which asset 2 uses, so the message names the
         // kind field instead of the name.
         test.run(
             "UPDATE KAMOKUMST SET KNAME = '機械' || ASCII_CHAR(31) || '装置' WHERE KCODE = 7");
         insertStraightLineAndDecliningBalance(
             {{"SYUTODATE", "DATE '2015-04-01'"}},
             [&](const RegisterTest::Columns& columns) { test.insert(columns); });
     },
     "例外エラー", "管理番号 2 の資産の種類（勘定科目名）に使用できない制御文字が含まれています。"},
    {"RegisterTableMissing",
     [](DepreciationExportFailureTest& test) { test.run("DROP TABLE KS_SISAN"); }, "ﾃﾞｰﾀﾍﾞｰｽ ｴﾗｰ",
     "KS_SISAN"},
    {"AccountTableMissing",
     [](DepreciationExportFailureTest& test) {
         insertStraightLineAndDecliningBalance(
             {{"SYUTODATE", "DATE '2015-04-01'"}},
             [&](const RegisterTest::Columns& columns) { test.insert(columns); });
         // The account table is dropped after the assets go in, so reading the register succeeds
         // and the database error names KAMOKUMST.
         test.run("DROP TABLE KAMOKUMST");
     },
     "ﾃﾞｰﾀﾍﾞｰｽ ｴﾗｰ", "KAMOKUMST"},
};

// Shared checks for every failure case: one error box with an OK button, a heading line, the cause
// and two CRs at the end.
TEST_P(DepreciationExportFailureTest, ShowsTheCauseWritesNothingAndFailsTheExport)
{
    // Runs after the fixture's setup, on the fixture's own database.
    GetParam().prepare(*this);

    DataLoadResult result{};
    const std::string document = buildData(result);

    EXPECT_EQ(result, DataLoadResult::Failed);
    // Only the REPORT start tag survives, so not even the DATA element of a failed build reaches
    // the document.
    EXPECT_EQ(StartTags(cp932::toUtf8(document)), std::vector<std::string>{"REPORT"});
    ASSERT_EQ(messages.shown().size(), 1u);
    const auto& box = messages.shown()[0];
    EXPECT_EQ(box.kind, MessageKind::Error);
    EXPECT_EQ(box.buttons, MessageButtons::Ok);
    EXPECT_TRUE(box.text.starts_with(GetParam().heading + "\r")) << box.text;
    EXPECT_TRUE(box.text.ends_with("\r\r")) << box.text;
    EXPECT_NE(box.text.find(GetParam().cause), std::string::npos) << box.text;
    // A transaction the builder started must not stay open after the failure.
    EXPECT_FALSE(DM().IBTransactionDAT().isActive());

    // Cleared so the count below measures only what exportFile shows: one box, not one more than
    // the builder already showed.
    messages.clear();
    try {
        exportFile();
        ADD_FAILURE() << "the export did not fail";
    } catch (const EDataExportError& error) {
        EXPECT_STREQ(error.what(), "減価償却資産の取得に失敗しました。");
        EXPECT_EQ(error.Detail(), "");
        // Code 7 is the failed read; the empty register in a later test gives 16 instead.
        EXPECT_EQ(static_cast<int>(error.Code()), 7);
    }
    EXPECT_EQ(messages.shown().size(), 1u);

    // Saved as the program saves, rows already in the new file: none of it
    // stays.
    messages.clear();
    // The saving path must throw too. After it, neither the target .xml nor a .rendo-tmp temporary
    // file may remain in the output folder.
    EXPECT_THROW(exportFileWhileSaving(), EDataExportError);
    for (const auto& entry : std::filesystem::directory_iterator(folders.path())) {
        const std::string name = entry.path().filename().string();
        EXPECT_FALSE(name.ends_with(".xml") || name.ends_with(".rendo-tmp")) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(Failures, DepreciationExportFailureTest,
                         ::testing::ValuesIn(kFailureCases), ParamName());

// The box carries only the message text. The asset-name detail that the row builder attaches to
// the error does not appear in it.
TEST_F(DepreciationExportTest, TheMissingDateBoxNamesOnlyTheMessage)
{
    insertStraightLineAndDecliningBalance({{"MEISYOU", "'日付なし'"}, {"SYUTODATE", "NULL"}},
                                          [&](const Columns& columns) { insertAsset(columns); });
    DataLoadResult result{};
    buildData(result);

    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text, "例外エラー\r取得年月が設定されていません。\r\r");
}

// TAB, CR and LF are characters XML carries: such names are written as
// before, CR as a reference.
TEST_F(DepreciationExportTest, NamesWithTabsAndLineEndsAreWritten)
{
    // Tab (9), CR (13) and LF (10) in a small-amount name. In the output the tab and LF stay
    // literal while the CR becomes the reference &#13;.
    insertAsset({{"KANRI", "1"},
                 {"KCODE", "9"},
                 {"MEISYOU",
                  "'机' || ASCII_CHAR(9) || '椅子' || ASCII_CHAR(13) || ASCII_CHAR(10) || "
                  "'棚'"},
                 {"GSHOUHOU", "5"},
                 {"SYUTODATE", "DATE '2019-07-15'"},
                 {"SYUTOKIN", "250000"}});

    DataLoadResult result{};
    const std::string data = DataPart(buildData(result));

    EXPECT_EQ(result, DataLoadResult::Written);
    EXPECT_NE(data.find("<SHOUGAKU_MEISAI_0310>机\t椅子&#13;\n棚</SHOUGAKU_MEISAI_0310>"),
              std::string::npos)
        << data;
    EXPECT_TRUE(messages.shown().empty());
}

TEST_F(DepreciationExportTest, NoAssetOfTheSixMethodsLeavesDataEmpty)
{
    // Method codes 0 and 7 belong to none of the six sections, so nothing is selected.
    insertAsset(
        {{"KANRI", "1"}, {"KCODE", "4"}, {"GSHOUHOU", "0"}, {"SYUTODATE", "DATE '2015-04-01'"}});
    insertAsset(
        {{"KANRI", "2"}, {"KCODE", "4"}, {"GSHOUHOU", "7"}, {"SYUTODATE", "DATE '2015-04-01'"}});

    DataLoadResult result{};
    const std::string document = buildData(result);

    // NoData still writes an empty DATA element under REPORT. Exporting then throws code 16
    // without showing any box.
    EXPECT_EQ(result, DataLoadResult::NoData);
    EXPECT_EQ(StartTags(cp932::toUtf8(document)), (std::vector<std::string>{"REPORT", "DATA"}));
    EXPECT_TRUE(messages.shown().empty());
    try {
        exportFile();
        ADD_FAILURE() << "the export did not fail";
    } catch (const EDataExportError& error) {
        EXPECT_STREQ(error.what(), "対象の減価償却資産が登録されていません。");
        EXPECT_EQ(error.Detail(), "");
        EXPECT_EQ(static_cast<int>(error.Code()), 16);
    }
    EXPECT_TRUE(messages.shown().empty());
}

TEST_F(DepreciationExportTest, LeaseAssetsOnlyWriteTheirScheduleAndItsExtraElement)
{
    // Two lease assets give only the lease heading, two LEASE_MEISAI rows numbered 1 and 2, and
    // one closing LEASE_OTHER whose two BIKOU elements are empty.
    for (const char* kanri : {"1", "2"}) {
        insertAsset({{"KANRI", kanri},
                     {"KCODE", "10"},
                     {"GSHOUHOU", "6"},
                     {"SYUTODATE", "DATE '2018-04-01'"},
                     {"SYUTOKIN", "600000"}});
    }

    DataLoadResult result{};
    const std::string data = DataPart(buildData(result));

    EXPECT_EQ(result, DataLoadResult::Written);
    EXPECT_EQ(ScheduleOutline(data), (std::vector<std::string>{"DATA", "HJK160419", "LEASE_MEISAI",
                                                               "LEASE_MEISAI", "LEASE_OTHER"}));
    EXPECT_NE(data.find("<LEASE_MEISAI line=\"1\">"), std::string::npos) << data;
    EXPECT_NE(data.find("<LEASE_MEISAI line=\"2\">"), std::string::npos) << data;
    EXPECT_EQ(ElementText(data, "LEASE_BIKOU_UP"), "");
    EXPECT_EQ(ElementText(data, "LEASE_BIKOU_DW"), "");
}

TEST_F(DepreciationExportTest, SchedulesInSectionOrderWithLinesCountedPerSchedule)
{
    // Inserted in the reverse of the file's order.
    const struct {
        const char* method;
        const char* kcode;
    } assets[] = {{"4", "12"}, {"4", "12"}, {"5", "9"}, {"3", "13"},
                  {"6", "10"}, {"2", "7"},  {"1", "4"}};
    int kanri = 0;
    for (const auto& asset : assets) {
        insertAsset({{"KANRI", std::to_string(++kanri)},
                     {"KCODE", asset.kcode},
                     {"GSHOUHOU", asset.method},
                     {"SYUTODATE", "DATE '2019-05-01'"}});
    }

    DataLoadResult result{};
    const std::string data = DataPart(buildData(result));

    EXPECT_EQ(
        ScheduleOutline(data),
        (std::vector<std::string>{
            "DATA", "HJK160119", "TEIGAKU_MEISAI_19", "HJK160219", "TEIRITU_MEISAI_19", "HJK160419",
            "LEASE_MEISAI", "LEASE_OTHER", "HJK160619", "KINTOUSHOUKYAKU_MEISAI", "HJK160719",
            "SHOUGAKU_MEISAI", "HJK160819", "IKKATU_MEISAI", "IKKATU_MEISAI", "IKKATU_TOUKI"}));
    for (const char* row : {"TEIGAKU_MEISAI_19", "TEIRITU_MEISAI_19", "LEASE_MEISAI",
                            "KINTOUSHOUKYAKU_MEISAI", "SHOUGAKU_MEISAI", "IKKATU_MEISAI"}) {
        EXPECT_NE(data.find(std::string("<") + row + " line=\"1\">"), std::string::npos) << row;
    }
    EXPECT_NE(data.find("<IKKATU_MEISAI line=\"2\">"), std::string::npos);

    // A progress sink is told the count first and the end last, and changes
    // nothing in the file.
    std::vector<ReadProgress> told;
    // Rebuilds the same data with a progress callback, using the builder directly instead of the
    // buildData helper.
    TXmlSaveDoc writer("1.0", "Shift_JIS", "");
    writer.AddRootNode("REPORT", "");
    THojinZeiGenka19DataMake builder(scheduleContextOf(company), [&](const ReadProgress& progress) {
        told.push_back(progress);
    });
    EXPECT_EQ(builder.BuildData(writer), DataLoadResult::Written);
    EXPECT_EQ(DataPart(writer.SaveToBytes()), data);
    // With seven assets in the register, the first report is 0 of 7 and the last is 7 of 7.
    ASSERT_GE(told.size(), 2u);
    EXPECT_EQ(told.front().read, 0u);
    EXPECT_EQ(told.front().total, 7u);
    EXPECT_EQ(told.back().read, 7u);
    EXPECT_EQ(told.back().total, 7u);
}

TEST_F(DepreciationExportTest, ATransactionAlreadyActiveStaysActive)
{
    // Runs once with a valid date and once with a NULL date that fails the build. In both runs the
    // caller's transaction must survive.
    const struct {
        const char* name;
        bool failing;
    } cases[] = {{"success", false}, {"failure", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied each round so the register holds exactly the one asset inserted next.
        runOnCompany("DELETE FROM KS_SISAN");
        insertAsset({{"KANRI", "1"},
                     {"KCODE", "4"},
                     {"GSHOUHOU", "1"},
                     {"SYUTODATE", c.failing ? "NULL" : "DATE '2015-04-01'"}});
        fb::Transaction& transaction = DM().IBTransactionDAT();
        transaction.start();

        DataLoadResult result{};
        buildData(result);

        EXPECT_EQ(result, c.failing ? DataLoadResult::Failed : DataLoadResult::Written);
        EXPECT_TRUE(transaction.isActive());
        // The transaction still works.
        EXPECT_EQ(companyValue("SELECT COUNT(*) FROM KS_SISAN"), "1");
        transaction.commit();

        // Once the caller has committed, a build must leave no transaction of its own open.
        buildData(result);
        EXPECT_FALSE(transaction.isActive());
    }
}

TEST_F(DepreciationExportTest, WithoutTheRateFlagColumnsTheFlagIsZero)
{
    // Dropping both flag columns must not stop the build; the flag reads as 0.
    for (const char* column : {"TEIRITU250", "TEIRITU200"}) {
        runOnCompany(std::string("ALTER TABLE KS_SISAN DROP ") + column);
    }
    insertAsset({{"KANRI", "1"},
                 {"KCODE", "7"},
                 {"GSHOUHOU", "2"},
                 {"SYUTODATE", "DATE '2013-06-01'"},
                 {"TAIYOUYY", "10"},
                 {"SYUTOKIN", "1000000"},
                 {"KISOKIN", "200000"},
                 {"SYOURITU", "0.2"}});

    DataLoadResult result{};
    const std::string data = DataPart(buildData(result));

    EXPECT_EQ(result, DataLoadResult::Written);
    EXPECT_EQ(ElementText(data, "TEIRITU_MEISAI_19_0450"), "0");
    // The 200% table, as without the flags.
    EXPECT_EQ(ElementText(data, "TEIRITU_MEISAI_19_2700"), "0.06552");
}

}  // namespace
}  // namespace rendo::test
