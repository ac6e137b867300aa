/*
 * Tests the batch export in three layers: pure helpers without a database (file names, wire
 * fields, exit status, progress text), whole runs of the export program against a stand-alone
 * sample installation, and a run through a shared database server. Each fixture builds one sample
 * site per suite in static members, and tests share it. Each test therefore puts back whatever it
 * damages or marks before its assertions can stop it. A trigger on the logon list counts every
 * logon record written or updated, so a test can check that a batch logs on once however many
 * workers it starts.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/types.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "common/IniFile.h"
#include "sample/SampleData.h"
#include "shell/core/BatchExport.h"
#include "shell/core/TerminalProgress.h"
#include "support/ClientSampleSite.h"
#include "support/DatabaseTestSupport.h"
#include "support/FileText.h"
#include "support/ParamName.h"
#include "support/ShellTestSupport.h"
#include "support/XmlDocumentBody.h"

namespace rendo {
namespace {

namespace fs = std::filesystem;
using test::contains;
using Table = std::vector<std::vector<std::string>>;

// Messages that the batch output carries for a refused data set, one with nothing to write, and
// one that failed. They are matched by containment, so the message column may hold more text
// around them.
constexpr const char* kInUse = "このデータは、使用中のため処理が行えません。";
constexpr const char* kNoAssets = "対象の減価償却資産が登録されていません。";
constexpr const char* kNotConnected = "データの接続に失敗しました。";

// Every logon record written or taken over, counted by a trigger: a batch
// registers its logon once, however many workers log on beside it.
constexpr const char* kCountLogons[] = {
    "CREATE TABLE RENDO_TEST_LOGONS (ATTACHMENTID BIGINT)",
    "GRANT ALL ON RENDO_TEST_LOGONS TO PUBLIC",
    "CREATE TRIGGER RENDO_TEST_LOGON_COUNT FOR LOGONUSERLIST AFTER INSERT OR UPDATE AS "
    "BEGIN INSERT INTO RENDO_TEST_LOGONS VALUES (NEW.ATTACHMENTID); END",
};

// The table's columns.
enum Column { No, Code, Name, Year, Folder, Outcome, File, Message };

// Rebuilds the batch's file name for a parent data set from the sample company. Client code
// 100037, year end 2025-03-31 and rec 1 give 100037_20250331_0001.xml, with rec zero-padded to
// four digits, as in the Parent name case.
std::string expectedName(const sample::SampleCompany& company, int rec)
{
    const auto ymd = company.KIMATU.ymd();
    char name[64];
    std::snprintf(name, sizeof name, "%s_%04d%02d%02d_%04d.xml", company.SCODE1.c_str(), ymd.year,
                  ymd.month, ymd.day, rec);
    return name;
}

// Lists every entry, leftovers included, and sorts them so comparisons do not depend on directory
// iteration order.
std::vector<std::string> filesIn(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// ---- Without a database ----

struct NameCase {
    std::string name;
    std::string code;
    int rec;
    int row;
    Date yearEnd;
    std::string expected;

    // Makes gtest print only the case name when it reports a failing parameter.
    friend void PrintTo(const NameCase& c, std::ostream* out) { *out << c.name; }
};

class BatchFileNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(BatchFileNameTest, NamesAreSafeAndKeepDataSetsApart)
{
    const NameCase& c = GetParam();
    DataListingLine line;
    line.code = c.code;
    line.rec = c.rec;
    line.row = c.row;
    line.yearEnd = c.yearEnd;
    // Copies only the fields the name is built from; the rest of the listing line keeps its
    // defaults.
    EXPECT_EQ(batchFileName(line), c.expected);
}

// Row 0 adds no suffix, while row 2 of a child adds "-2", so a child never shares its parent's
// name. In "A/B ../株" each byte outside the allowed set becomes '-': the slash gives one, then
// space, two dots, a slash and the three UTF-8 bytes of 株 give seven. An empty code becomes "none"
// and an unset Date gives 00000000.
INSTANTIATE_TEST_SUITE_P(
    Cases, BatchFileNameTest,
    ::testing::Values(NameCase{"Parent", "100037", 1, 0, *Date::fromYmd(2025, 3, 31),
                               "100037_20250331_0001.xml"},
                      NameCase{"Child", "100037", 12, 2, *Date::fromYmd(2025, 3, 31),
                               "100037_20250331_0012-2.xml"},
                      NameCase{"UnsafeCharacters", "A/B ../株", 7, 0, *Date::fromYmd(2024, 12, 31),
                               "A-B-------_20241231_0007.xml"},
                      NameCase{"NoCodeNoDate", "", 3, 0, Date(), "none_00000000_0003.xml"}),
    test::ParamName());

// Encoded text must hold no tab, CR or LF so it stays one field of a tab-separated line, and it
// must decode back exactly. The cases cover empty text, percent signs that look like escapes, and
// bytes that are not UTF-8.
TEST(BatchWireTest, AnyTextStaysOneField)
{
    for (const std::string& text : {std::string(""), std::string("admin"),
                                    std::string("a\tb\r\nc%41%"), std::string("\x82\xa0%0A\n")}) {
        const std::string encoded = encodeWireField(text);
        EXPECT_EQ(encoded.find_first_of("\t\r\n"), std::string::npos) << encoded;
        EXPECT_EQ(decodeWireField(encoded), text);
    }
}

// The worst outcome sets the exit. An empty list counts as Written, Notice outranks Written, and
// Refused maps to Failed just as Failed does.
TEST(BatchExitTest, TheWorstOutcomeDecides)
{
    const auto entries = [](std::initializer_list<BatchOutcome> outcomes) {
        std::vector<BatchEntry> list;
        for (const BatchOutcome outcome : outcomes) {
            list.push_back(BatchEntry{{}, "", outcome, ""});
        }
        return list;
    };
    EXPECT_EQ(batchExit(entries({})), HeadlessExit::Written);
    EXPECT_EQ(batchExit(entries({BatchOutcome::Written, BatchOutcome::Written})),
              HeadlessExit::Written);
    EXPECT_EQ(batchExit(entries({BatchOutcome::Written, BatchOutcome::Notice})),
              HeadlessExit::Notice);
    EXPECT_EQ(batchExit(entries({BatchOutcome::Notice, BatchOutcome::Refused})),
              HeadlessExit::Failed);
    EXPECT_EQ(batchExit(entries({BatchOutcome::Failed, BatchOutcome::Notice})),
              HeadlessExit::Failed);
}

TEST(ProgressLineTest, RewritesOneLineOnATerminalAndNothingElsewhere)
{
    std::ostringstream terminal;
    {
        ProgressLine line(terminal, true, 20);
        // On a terminal each show writes '\r', the text cut to width minus one columns, and an
        // erase-to-end-of-line escape. "1/40 完了  処理中: " fills exactly 19 columns, so the company
        // text is cut off entirely. An empty list leaves out the in-progress part, and destroying
        // the line clears it.
        line.show(batchProgressText(1, 40, {"100037 株式会社山田製作所"}));
        line.show(batchProgressText(2, 40, {}));
    }
    // Cut to 19 columns, the wide characters counting two.
    EXPECT_EQ(terminal.str(),
              "\r1/40 完了  処理中: \x1b[K"
              "\r2/40 完了\x1b[K"
              "\r\x1b[K");
    // Half-width katakana count one column each, giving 19 + 3 = 22. fitColumns keeps "ab株" (2 + 2
    // = 4 columns) and drops 式, which would make 6.
    EXPECT_EQ(terminalColumns("1/40 完了  処理中: ﾃｽﾄ"), 22u);
    EXPECT_EQ(fitColumns("ab株式", 4), "ab株");

    // At width 40 the bar has 20 cells and 50/200 is 25%, so 5 cells are filled. Width 20 leaves
    // no room for a bar. 0 of 0 counts as complete: 100% with a full 10-cell bar at width 26.
    EXPECT_EQ(readProgressText(50, 200, 40), "資産 50/200 [#####.................] 25%");
    EXPECT_EQ(readProgressText(50, 200, 20), "資産 50/200 25%");
    EXPECT_EQ(readProgressText(0, 0, 26), "資産 0/0 [##########] 100%");

    // Off a terminal, show and clear write nothing, so redirected output holds no control
    // sequences.
    std::ostringstream notATerminal;
    {
        ProgressLine line(notATerminal, false, 80);
        line.show("1/2");
        line.clear();
    }
    EXPECT_EQ(notATerminal.str(), "");
}

// ---- On a stand-alone sample installation ----

// Data sets 1, 2, 3 and 5 are listed (4 is of an older data version): 2 in
// use by operator 20 when a case asks, 3 without assets, 5 damaged when a
// case asks.
class BatchExportTest : public ::testing::Test {
protected:
    // Built once for the whole suite. Every test reads the same sites and data sets, so any change
    // a test makes must be undone.
    static void SetUpTestSuite()
    {
        s_folder = std::make_unique<test::TemporaryFolder>();
        s_site = std::make_unique<test::SampleSite>(s_folder->path() / "site", 5, 3);
        test::writeFile(s_folder->path() / "admin.pw", "admin\n");
        // Removing every asset of data set 3 makes it end as "nothing to write".
        test::runSql(s_site->layout().companyDatabase(3), "DELETE FROM KS_SISAN");
        // The trigger goes into the system database, where the logon list lives.
        for (const char* statement : kCountLogons) {
            test::runSql(s_site->layout().systemDatabase, statement);
        }
    }
    // The site is released before the folder it lives in.
    static void TearDownTestSuite()
    {
        s_site.reset();
        s_folder.reset();
    }

    void SetUp() override
    {
        // Each test writes into its own folder named after the test; parameterized tests get one
        // per parameter.
        m_work = s_folder->path() / ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::create_directories(m_work);
        // Emptied before each test so the logon count covers this test's run only.
        test::runSql(layout().systemDatabase, "DELETE FROM RENDO_TEST_LOGONS");
    }

    static const sample::SampleLayout& layout() { return s_site->layout(); }

    // Exports every listed data set into "out" under the work folder as operator 10, using the
    // given number of jobs.
    test::ProgramRun runBatch(int jobs) const
    {
        return test::runExportProgram(
            m_work, s_site->environment(),
            {"--operator", "10", "--password-file", (s_folder->path() / "admin.pw").string(),
             "--all", "out", "--jobs", std::to_string(jobs)});
    }

    static long long count(const std::string& sql)
    {
        return test::queryNumber(layout().systemDatabase, sql);
    }
    // Reads STATUS from DATASTS, or 0 with no file. After a run that released the data set the
    // tests expect 1, and 2 marks a data set as in use.
    static int useMark(int dataSet)
    {
        return IniFile(layout().dataInfoFile(dataSet)).readInteger("DATASTS", "STATUS", 0);
    }

    // Writes a use by another operator into data set 2's information file; false puts back STATUS
    // 1 with an empty code and name.
    static void markInUseByOperator20(bool inUse)
    {
        IniFile info(layout().dataInfoFile(2));
        info.writeInteger("DATASTS", "STATUS", inUse ? 2 : 1);
        info.writeInteger("DATASTS", "OPCODE", inUse ? 100000020 : 0);
        info.writeString("DATASTS", "OPERATOR", inUse ? "user20" : "");
        ASSERT_TRUE(info.flush()) << info.errorString();
    }

    static std::unique_ptr<test::TemporaryFolder> s_folder;
    static std::unique_ptr<test::SampleSite> s_site;
    fs::path m_work;
};

std::unique_ptr<test::TemporaryFolder> BatchExportTest::s_folder;
std::unique_ptr<test::SampleSite> BatchExportTest::s_site;

// A damaged company database for the time of a run; the data check marks it
// in the data list and its information, which the end undoes.
class DamagedDataSet {
public:
    // Keeps the original bytes of the database and information file, then overwrites the first
    // 1024 bytes of the database. The database file must be at least that long.
    DamagedDataSet(const sample::SampleLayout& layout, int number)
        : m_layout(layout),
          m_number(number),
          m_database(test::readFile(layout.companyDatabase(number))),
          m_information(test::readFile(layout.dataInfoFile(number)))
    {
        std::string damaged = m_database;
        std::fill_n(damaged.begin(), 1024, '\x5A');
        test::writeFile(layout.companyDatabase(number), damaged);
    }
    // Restores both files and resets the data list entry, because the data check also marks
    // DATA_STATUS for this REC.
    ~DamagedDataSet()
    {
        test::writeFile(m_layout.companyDatabase(m_number), m_database);
        test::writeFile(m_layout.dataInfoFile(m_number), m_information);
        test::runSql(m_layout.systemDatabase,
                     "UPDATE DATALIST SET DATA_STATUS = 0 WHERE REC = " + std::to_string(m_number));
    }
    // A copy would restore the files a second time from its own destructor.
    DamagedDataSet(const DamagedDataSet&) = delete;
    DamagedDataSet& operator=(const DamagedDataSet&) = delete;

private:
    const sample::SampleLayout& m_layout;
    int m_number;
    std::string m_database;
    std::string m_information;
};

class BatchJobsTest : public BatchExportTest, public ::testing::WithParamInterface<int> {};

// Each data set ends its own way and the others go on: written, refused
// with the state box (in use by another operator), nothing to write, failed
// (damaged). One logon registration, every use released, only whole files.
TEST_P(BatchJobsTest, EachDataSetEndsItsOwnWayUnderOneLogon)
{
    markInUseByOperator20(true);
    test::ProgramRun result;
    {
        // The damage and the in-use mark are undone before any assertion, so a failing check
        // cannot leave the shared site broken for later tests.
        const DamagedDataSet damaged(layout(), 5);
        result = runBatch(GetParam());
    }
    markInUseByOperator20(false);

    // Status 2 follows from the refused and failed entries, as batchExit ranks them.
    EXPECT_EQ(result.status, 2) << result.err;
    const Table table = test::tabSeparatedRows(result.out);
    // A header plus one row each for data sets 1, 2, 3 and 5.
    ASSERT_EQ(table.size(), 5u) << result.out;
    EXPECT_EQ(table[0],
              (std::vector<std::string>{"No", "コード", "データ名", "会計年度", "データフォルダ",
                                        "結果", "ファイル", "メッセージ"}));
    struct Expected {
        int dataSet;
        const char* outcome;
        const char* message;
    };
    const Expected expected[] = {{1, "書込み済", ""},
                                 {2, "拒否", kInUse},
                                 {3, "対象なし", kNoAssets},
                                 {5, "失敗", kNotConnected}};
    for (const Expected& e : expected) {
        SCOPED_TRACE("data set " + std::to_string(e.dataSet));
        // Rows are found by data folder, so the check holds whatever order the rows come in.
        const auto row = std::find_if(table.begin() + 1, table.end(), [&](const auto& fields) {
            return fields.size() == 8 && fields[Folder] == layout().dataFolder(e.dataSet);
        });
        ASSERT_NE(row, table.end()) << result.out;
        const auto company = sample::makeSampleCompany(e.dataSet, sample::kDefaultSeed);
        EXPECT_EQ((*row)[No], std::to_string(e.dataSet));
        EXPECT_EQ((*row)[Code], company.SCODE1);
        EXPECT_EQ((*row)[Outcome], e.outcome);
        EXPECT_TRUE(contains((*row)[Message], e.message)) << (*row)[Message];
        // Only the written data set names a file; every other row must leave the file column
        // empty.
        const std::string file = (m_work / "out" / expectedName(company, e.dataSet)).string();
        EXPECT_EQ((*row)[File], e.dataSet == 1 ? file : "");
    }
    // The written file alone, whole; no temporary file left.
    const auto company = sample::makeSampleCompany(1, sample::kDefaultSeed);
    EXPECT_EQ(filesIn(m_work / "out"), std::vector<std::string>{expectedName(company, 1)});
    // rfind at position 0 returns 0 only when the file starts with the XML declaration.
    EXPECT_EQ(
        test::readFile(m_work / "out" / expectedName(company, 1)).rfind(test::kXmlDeclaration, 0),
        0u);

    // One logon record across the whole batch, even with two workers, and it is gone by the end.
    EXPECT_EQ(count("SELECT COUNT(*) FROM RENDO_TEST_LOGONS"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM LOGONUSERLIST"), 0);
    // Data sets 2 and 5 are put back by the test itself, so only 1 and 3 show the batch's own
    // release.
    for (const int dataSet : {1, 3}) {
        EXPECT_EQ(useMark(dataSet), 1) << dataSet;
    }
}

// Gives the instantiations the suffixes Jobs1 and Jobs2.
std::string jobsName(const ::testing::TestParamInfo<int>& jobs)
{
    return "Jobs" + std::to_string(jobs.param);
}

INSTANTIATE_TEST_SUITE_P(Jobs, BatchJobsTest, ::testing::Values(1, 2), jobsName);

// With every data set free the files sort by client code, one per data set,
// and the data set without assets makes the status 1.
TEST_F(BatchExportTest, FilesSortByCodeAndNeverCollide)
{
    // Status 1, because data set 3's nothing-to-write outcome is a notice.
    const test::ProgramRun result = runBatch(2);
    EXPECT_EQ(result.status, 1) << result.err;
    const Table table = test::tabSeparatedRows(result.out);
    ASSERT_EQ(table.size(), 5u) << result.out;
    std::vector<std::string> written;
    std::vector<std::string> codes;
    for (auto row = table.begin() + 1; row != table.end(); ++row) {
        ASSERT_EQ(row->size(), 8u);
        codes.push_back((*row)[Code]);
        const int dataSet = std::stoi((*row)[No]);
        const auto company = sample::makeSampleCompany(dataSet, sample::kDefaultSeed);
        EXPECT_EQ((*row)[Outcome], dataSet == 3 ? "対象なし" : "書込み済") << dataSet;
        if (dataSet != 3) {
            EXPECT_EQ((*row)[File], (m_work / "out" / expectedName(company, dataSet)).string());
            written.push_back(expectedName(company, dataSet));
        }
    }
    // Rows come out in ascending client-code order.
    EXPECT_TRUE(std::is_sorted(codes.begin(), codes.end()));
    std::sort(written.begin(), written.end());
    EXPECT_EQ(filesIn(m_work / "out"), written);
    EXPECT_EQ(count("SELECT COUNT(*) FROM RENDO_TEST_LOGONS"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM LOGONUSERLIST"), 0);
}

// ---- A stop signal ----

// Registers large enough that a stop comes while a data set is being written.
class BatchStopTest : public ::testing::Test {
protected:
    // Registers large enough that the signal lands while a data set is still being written.
    static void SetUpTestSuite()
    {
        s_folder = std::make_unique<test::TemporaryFolder>();
        s_site = std::make_unique<test::SampleSite>(s_folder->path() / "site", 3, 1000);
        test::writeFile(s_folder->path() / "admin.pw", "admin\n");
    }
    static void TearDownTestSuite()
    {
        s_site.reset();
        s_folder.reset();
    }

    static std::unique_ptr<test::TemporaryFolder> s_folder;
    static std::unique_ptr<test::SampleSite> s_site;
};

std::unique_ptr<test::TemporaryFolder> BatchStopTest::s_folder;
std::unique_ptr<test::SampleSite> BatchStopTest::s_site;

// Stopped while the second data set is being written (its use recorded, the
// first file there): the finished file stays whole, the unfinished one
// leaves nothing, the third is not begun, every data set and the logon are
// released, and the next batch writes them all.
TEST_F(BatchStopTest, EndsEveryJobCleanlyAndTheNextRunWorks)
{
    const fs::path work = s_folder->path() / "work";
    const fs::path out = work / "out";
    fs::create_directories(out);
    const auto& layout = s_site->layout();
    const std::vector<std::string> arguments{
        "--operator", "10",  "--password-file", (s_folder->path() / "admin.pw").string(),
        "--all",      "out", "--jobs",          "1"};
    const auto useMark = [&layout](int dataSet) {
        return IniFile(layout.dataInfoFile(dataSet)).readInteger("DATASTS", "STATUS", 0);
    };
    // Sends SIGTERM as soon as data set 2's information records its use.
    const test::ProgramRun stopped = test::runExportProgramAndSignalWhen(
        work, s_site->environment(), arguments, [&] { return useMark(2) == 2; }, SIGTERM);

    // 143 is 128 plus SIGTERM's number 15, the usual exit of a process ended by that signal.
    EXPECT_EQ(stopped.status, 143) << stopped.err;
    EXPECT_TRUE(contains(stopped.err, "処理を中断しました。")) << stopped.err;
    const Table table = test::tabSeparatedRows(stopped.out);
    ASSERT_EQ(table.size(), 4u) << stopped.out;
    // Per row: written, interrupted, not started.
    const char* outcomes[] = {"書込み済", "中断", "未処理"};
    for (int dataSet = 1; dataSet <= 3; ++dataSet) {
        const auto& row = table[static_cast<std::size_t>(dataSet)];
        ASSERT_EQ(row.size(), 8u);
        EXPECT_EQ(row[Folder], layout.dataFolder(dataSet));
        EXPECT_EQ(row[Outcome], outcomes[dataSet - 1]) << row[Message];
        // Every data set is released despite the stop, including the one that was never begun.
        EXPECT_EQ(useMark(dataSet), 1) << dataSet;
    }
    const auto first = sample::makeSampleCompany(1, sample::kDefaultSeed);
    EXPECT_EQ(filesIn(out), std::vector<std::string>{expectedName(first, 1)});
    EXPECT_EQ(test::readFile(out / expectedName(first, 1)).rfind(test::kXmlDeclaration, 0), 0u);
    EXPECT_EQ(test::queryNumber(layout.systemDatabase, "SELECT COUNT(*) FROM LOGONUSERLIST"), 0);

    std::vector<std::string> again = arguments;
    // The rerun into the same folder uses two jobs, must succeed with status 0, and must leave all
    // three files.
    again.back() = "2";
    const test::ProgramRun next = test::runExportProgram(work, s_site->environment(), again);
    EXPECT_EQ(next.status, 0) << next.err;
    EXPECT_EQ(filesIn(out).size(), 3u);
}

// The batch's workers (started with the worker option by a batch running in
// folder); their process ids.
std::vector<pid_t> workersOfBatchIn(const fs::path& folder)
{
    std::vector<pid_t> workers;
    std::error_code error;
    // weakly_canonical lets the path compare equal to the resolved cwd symlink. Error codes stand
    // in for exceptions because processes can vanish during the scan.
    const fs::path canonical = fs::weakly_canonical(folder, error);
    for (const auto& entry : fs::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        // Only numeric entries of /proc are processes.
        if (name.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        const std::string commandLine = test::readFile(entry.path() / "cmdline");
        // cmdline separates arguments with NUL, so appending '\0' matches the option where it ends
        // an argument.
        if (commandLine.find(std::string(kBatchWorkerOption) + '\0') == std::string::npos) {
            continue;
        }
        // The fourth field of stat, after the name in parentheses.
        const std::string stat = test::readFile(entry.path() / "stat");
        // The name in parentheses may hold spaces or ')', so parsing starts after the last ')';
        // the state comes next, then the parent pid.
        std::istringstream fields(stat.substr(stat.rfind(')') + 1));
        std::string state;
        long parent = 0;
        fields >> state >> parent;
        // Keeps only workers whose parent runs in this batch's folder, leaving other batches'
        // workers alone. If the parent has gone, read_symlink fails, returns an empty path, and
        // nothing matches.
        if (fs::read_symlink("/proc/" + std::to_string(parent) + "/cwd", error) == canonical) {
            workers.push_back(static_cast<pid_t>(std::stol(name)));
        }
    }
    return workers;
}

// A worker killed in the middle of a data set (a crash) fails that data set
// alone: another worker takes the rest, the batch ends with status 2 and
// removes its logon. The killed worker's use mark stays, as any crashed
// program's does, until the detail box clears it.
TEST_F(BatchStopTest, ACrashedWorkerFailsItsDataSetOnly)
{
    const fs::path work = s_folder->path() / "crash";
    fs::create_directories(work);
    const auto& layout = s_site->layout();
    const std::string information = test::readFile(layout.dataInfoFile(2));
    bool killed = false;
    const test::ProgramRun result = test::runExportProgramAndSignalWhen(
        work, s_site->environment(),
        {"--operator", "10", "--password-file", (s_folder->path() / "admin.pw").string(), "--all",
         "out", "--jobs", "1"},
        [&] {
            // The watcher kills once data set 2 is marked in use, and always returns false, so
            // SIGTERM is never sent.
            if (!killed &&
                IniFile(layout.dataInfoFile(2)).readInteger("DATASTS", "STATUS", 0) == 2) {
                for (const pid_t worker : workersOfBatchIn(work)) {
                    // Once any kill succeeds, killed stays true for the later workers.
                    killed = ::kill(worker, SIGKILL) == 0 || killed;
                }
            }
            return false;
        },
        SIGTERM);
    // The killed worker's use mark stays, so the saved information is written back before the
    // checks.
    test::writeFile(layout.dataInfoFile(2), information);

    ASSERT_TRUE(killed);
    EXPECT_EQ(result.status, 2) << result.err;
    const Table table = test::tabSeparatedRows(result.out);
    ASSERT_EQ(table.size(), 4u) << result.out;
    const char* outcomes[] = {"書込み済", "失敗", "書込み済"};
    for (int dataSet = 1; dataSet <= 3; ++dataSet) {
        const auto& row = table[static_cast<std::size_t>(dataSet)];
        ASSERT_EQ(row.size(), 8u);
        EXPECT_EQ(row[Outcome], outcomes[dataSet - 1]) << row[Message];
    }
    // The message names the signal that ended the worker, 9 being SIGKILL.
    EXPECT_TRUE(contains(table[2][Message], "処理中のプロセスが異常終了しました。 (signal 9)"))
        << table[2][Message];
    EXPECT_EQ(filesIn(work / "out").size(), 2u);
    EXPECT_EQ(test::queryNumber(layout.systemDatabase, "SELECT COUNT(*) FROM LOGONUSERLIST"), 0);
}

// ---- As a client of a database server ----

TEST(BatchClientTest, ExportsThroughTheServerUnderOneLogon)
{
    // Uses the shared server and skips when none can be reached.
    test::ClientSampleSite site(test::SampleServer::Shared, 2, 3);
    if (!site.ok()) {
        GTEST_SKIP() << site.skipReason();
    }
    // Data set 2 loses its assets, so it ends as "nothing to write" and the run exits with status
    // 1.
    test::runSql(site.layout().companyDatabase(2), "DELETE FROM KS_SISAN");
    for (const char* statement : kCountLogons) {
        // The counting trigger goes in through the site's connection to the server.
        site.runSql(statement);
    }
    const fs::path work = site.workFolder();
    test::writeFile(work / "admin.pw", "admin\n");
    const test::ProgramRun result =
        test::runExportProgram(work, site.environment(),
                               {"--client", "--operator", "10", "--password-file",
                                (work / "admin.pw").string(), "--all", "out", "--jobs", "2"});

    EXPECT_EQ(result.status, 1) << result.err;
    const Table table = test::tabSeparatedRows(result.out);
    ASSERT_EQ(table.size(), 3u) << result.out;
    for (int dataSet = 1; dataSet <= 2; ++dataSet) {
        const auto& row = table[static_cast<std::size_t>(dataSet)];
        ASSERT_EQ(row.size(), 8u);
        EXPECT_EQ(row[Folder], site.layout().dataFolder(dataSet));
        EXPECT_EQ(row[Outcome], dataSet == 1 ? "書込み済" : "対象なし") << row[Message];
    }
    const auto company = sample::makeSampleCompany(1, sample::kDefaultSeed);
    EXPECT_EQ(filesIn(work / "out"), std::vector<std::string>{expectedName(company, 1)});
    EXPECT_EQ(site.queryNumber("SELECT COUNT(*) FROM RENDO_TEST_LOGONS"), 1);
    EXPECT_EQ(site.queryNumber("SELECT COUNT(*) FROM LOGONUSERLIST"), 0);
}

}  // namespace
}  // namespace rendo
