// Programs that share a data set or an operator: a run of rendo-export held
// before its close-down stands for the wizard (or another run) that uses the
// data set and holds the operator's logon record while other runs start.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "common/Cp932.h"
#include "common/IniFile.h"
#include "support/ClientSampleSite.h"
#include "support/DatabaseTestSupport.h"
#include "support/FileText.h"
#include "support/ParamName.h"
#include "support/ShellTestSupport.h"
#include "support/TemporaryFolder.h"

namespace rendo {
namespace {

namespace fs = std::filesystem;
using Environment = std::vector<std::pair<std::string, std::string>>;

constexpr const char* kInUse =
    "[エラー] 選択データの状態:\nこのデータは、使用中のため処理が行えません。\n"
    "前回、異常終了した場合は情報ボタンを押してデータの状態をクリアして下さい。\n"
    "【データフォルダ】\n　";
constexpr const char* kLoggedOnElsewhere =
    "指定したユーザーは既にシステムへログインしているため、ログインできませんでした。";

using rendo::test::contains;

Environment onComputer(Environment environment, const char* computer)
{
    environment.emplace_back("RENDO_COMPUTER_NAME", computer);
    return environment;
}

// The run's logon: --client when asked, the operator and a password file.
class Runs {
public:
    Runs(const fs::path& work, Environment environment, bool client)
        : m_work(work), m_environment(std::move(environment)), m_client(client)
    {
        test::writeFile(m_work / "10.pw", "admin\n");
        test::writeFile(m_work / "20.pw", "user20\n");
    }

    std::vector<std::string> logon(const std::string& operatorCode) const
    {
        std::vector<std::string> arguments{"--operator", operatorCode, "--password-file",
                                           (m_work / (operatorCode + ".pw")).string()};
        if (m_client) {
            arguments.insert(arguments.begin(), "--client");
        }
        return arguments;
    }
    std::vector<std::string> exportOf(const std::string& operatorCode, const std::string& folder,
                                      const std::string& output) const
    {
        std::vector<std::string> arguments = logon(operatorCode);
        arguments.push_back(folder);
        arguments.push_back(output);
        return arguments;
    }
    std::vector<std::string> listOf(const std::string& operatorCode) const
    {
        std::vector<std::string> arguments = logon(operatorCode);
        arguments.push_back("--list");
        return arguments;
    }

    // A run in a folder of its own below the work folder.
    test::ProgramRun run(const std::string& name, const std::vector<std::string>& arguments,
                         const char* computer = "PC-01") const
    {
        fs::create_directories(m_work / name);
        return test::runExportProgram(m_work / name, onComputer(m_environment, computer),
                                      arguments);
    }
    std::unique_ptr<test::HeldExportRun> hold(const std::string& name,
                                              const std::vector<std::string>& arguments) const
    {
        fs::create_directories(m_work / name);
        return std::make_unique<test::HeldExportRun>(m_work / name,
                                                     onComputer(m_environment, "PC-01"), arguments);
    }
    fs::path folder(const std::string& name) const { return m_work / name; }

private:
    fs::path m_work;
    Environment m_environment;
    bool m_client;
};

class SharedUseTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_folder = std::make_unique<test::TemporaryFolder>();
        s_site = std::make_unique<test::SampleSite>(s_folder->path() / "site", 2, 3);
    }
    static void TearDownTestSuite()
    {
        s_site.reset();
        s_folder.reset();
    }

    void SetUp() override
    {
        m_runs = std::make_unique<Runs>(
            s_folder->path() / ::testing::UnitTest::GetInstance()->current_test_info()->name(),
            s_site->environment(), false);
    }

    static const sample::SampleLayout& layout() { return s_site->layout(); }
    static IniFile information(int dataSet) { return IniFile(layout().dataInfoFile(dataSet)); }

    static std::unique_ptr<test::TemporaryFolder> s_folder;
    static std::unique_ptr<test::SampleSite> s_site;
    std::unique_ptr<Runs> m_runs;
};

std::unique_ptr<test::TemporaryFolder> SharedUseTest::s_folder;
std::unique_ptr<test::SampleSite> SharedUseTest::s_site;

// While one run of operator 10 uses data set 1, a run of operator 20 (a
// second export at the same time) is refused with the data selection's
// state box and leaves the first run's mark alone; the first run's close
// frees the data set.
TEST_F(SharedUseTest, ADataSetInUseIsRefusedAndItsMarkKept)
{
    const std::string folder = layout().dataFolder(1);
    auto holder = m_runs->hold("holder", m_runs->exportOf("10", folder, "held.xml"));
    ASSERT_TRUE(holder->waitForFile(m_runs->folder("holder") / "held.xml")) << holder->finish().err;
    EXPECT_EQ(information(1).readInteger("DATASTS", "STATUS", 0), 2);

    const test::ProgramRun second =
        m_runs->run("second", m_runs->exportOf("20", folder, "out.xml"));
    EXPECT_EQ(second.status, 2) << second.err;
    EXPECT_TRUE(contains(second.err, kInUse + folder +
                                         "\n\n【オペレータ】\n　10\n\n"
                                         "【オペレータ名】\n　管理者\n"))
        << second.err;
    EXPECT_FALSE(fs::exists(m_runs->folder("second") / "out.xml"));
    EXPECT_TRUE(second.out.empty()) << second.out;
    IniFile marks = information(1);
    EXPECT_EQ(marks.readInteger("DATASTS", "STATUS", 0), 2);
    EXPECT_EQ(marks.readInteger("DATASTS", "OPCODE", 0), 100000010);

    const test::ProgramRun held = holder->finish();
    EXPECT_EQ(held.status, 0) << held.err;
    EXPECT_EQ(held.err, "[情報] 中間ファイルが作成されました。\n");
    marks = information(1);
    EXPECT_EQ(marks.readInteger("DATASTS", "STATUS", 0), 1);
    EXPECT_FALSE(marks.keyExists("DATASTS", "OPCODE"));
}

struct MarkCase {
    std::string name;
    // The data set's status section, or "" for a data-list damage mark.
    std::string marks;
    std::string refusal;

    friend void PrintTo(const MarkCase& c, std::ostream* out) { *out << c.name; }
};

class RefusedMarkTest : public SharedUseTest, public ::testing::WithParamInterface<MarkCase> {};

// The states the data selection refuses on this computer refuse the export,
// with the selection's box; the marks stay as they were.
TEST_P(RefusedMarkTest, RefusesTheExportAndKeepsTheMark)
{
    const MarkCase& c = GetParam();
    const std::string file = layout().dataInfoFile(2);
    const std::string before = test::readFile(file);
    if (c.marks.empty()) {
        test::runSql(layout().systemDatabase, "UPDATE DATALIST SET DATA_STATUS=1 WHERE REC=2");
    } else {
        IniFile marked(file);
        marked.eraseSection("DATASTS");
        ASSERT_TRUE(marked.flush());
        test::writeFile(file, cp932::fromUtf8("[DATASTS]\r\n" + c.marks) + test::readFile(file));
    }
    const std::string marked = test::readFile(file);

    const test::ProgramRun run =
        m_runs->run("run", m_runs->exportOf("10", layout().dataFolder(2), "out.xml"));
    const std::string after = test::readFile(file);
    test::writeFile(file, before);
    test::runSql(layout().systemDatabase, "UPDATE DATALIST SET DATA_STATUS=0 WHERE REC=2");

    EXPECT_EQ(run.status, 2) << run.err;
    EXPECT_TRUE(
        contains(run.err, "[エラー] 選択データの状態:\n" + c.refusal + "\n【データフォルダ】"))
        << run.err;
    EXPECT_FALSE(fs::exists(m_runs->folder("run") / "out.xml"));
    EXPECT_EQ(after, marked);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedMarkTest,
    ::testing::Values(
        MarkCase{"LockedByAnOperator", "STATUS=3\r\nOPCODE=100000020\r\nOPERATOR=一般 太郎\r\n",
                 "このデータは、データロック中のため処理が行えません。"},
        MarkCase{"BeingCopied", "STATUS=6\r\n", "このデータは、コピー中のため処理が行えません。"},
        MarkCase{"Damaged", "STATUS=10\r\n", "このデータは、破損のため処理が行えません。"},
        MarkCase{"MarkedDamagedInTheDataList", "", "このデータは、破損のため処理が行えません。"}),
    test::ParamName());

// While a run of operator 10 is logged on, a second run of operator 10 on
// the same computer comes and goes without taking the first one's logon
// record along: another computer stays refused until the first run ends.
TEST_F(SharedUseTest, ASecondRunOfTheOperatorLeavesTheFirstsLogon)
{
    auto holder =
        m_runs->hold("holder", m_runs->exportOf("10", layout().dataFolder(2), "held.xml"));
    ASSERT_TRUE(holder->waitForFile(m_runs->folder("holder") / "held.xml")) << holder->finish().err;

    const test::ProgramRun second = m_runs->run("second", m_runs->listOf("10"));
    EXPECT_EQ(second.status, 0) << second.err;
    const test::ProgramRun elsewhere = m_runs->run("elsewhere", m_runs->listOf("10"), "PC-02");
    EXPECT_EQ(elsewhere.status, 2);
    EXPECT_TRUE(contains(elsewhere.err, kLoggedOnElsewhere)) << elsewhere.err;

    EXPECT_EQ(holder->finish().status, 0);
    EXPECT_EQ(test::queryNumber(layout().systemDatabase, "SELECT COUNT(*) FROM LOGONUSERLIST"), 0);
    const test::ProgramRun later = m_runs->run("later", m_runs->listOf("10"), "PC-02");
    EXPECT_EQ(later.status, 0) << later.err;
}

void runOnServer(const test::ClientSampleSite& site, const std::string& sql)
{
    site.runSql(sql);
}

// Through a database server the data selection accepts a data set in use
// (the server shares it), so a second export goes ahead beside the first;
// a lock in the data list or a damage mark refuses it. The logon record of
// the first run stays its own, as on a computer of its own.
TEST(SharedUseClientTest, TheServersRulesForDataAndLogon)
{
    test::ClientSampleSite site(test::SampleServer::Shared, 2, 3);
    if (!site.ok()) {
        GTEST_SKIP() << site.skipReason();
    }
    const Runs runs(site.workFolder(), site.environment(), true);
    const std::string folder = site.layout().dataFolder(1);
    {
        auto holder = runs.hold("holder", runs.exportOf("10", folder, "held.xml"));
        ASSERT_TRUE(holder->waitForFile(runs.folder("holder") / "held.xml"))
            << holder->finish().err;
        const test::ProgramRun second = runs.run("second", runs.exportOf("20", folder, "out.xml"));
        EXPECT_EQ(second.status, 0) << second.err;
        EXPECT_TRUE(fs::exists(runs.folder("second") / "out.xml"));

        EXPECT_EQ(runs.run("list", runs.listOf("10")).status, 0);
        const test::ProgramRun elsewhere = runs.run("elsewhere", runs.listOf("10"), "PC-02");
        EXPECT_EQ(elsewhere.status, 2);
        EXPECT_TRUE(contains(elsewhere.err, kLoggedOnElsewhere)) << elsewhere.err;
        EXPECT_EQ(holder->finish().status, 0);
    }

    struct Case {
        const char* name;
        const char* marks;
        const char* refusal;
    };
    const Case cases[] = {
        {"LockedInTheDataList", "DATALOCK=20",
         "このデータは、データロック中のため処理が行えません。"},
        {"MarkedDamaged", "DATA_STATUS=1", "このデータは、破損のため処理が行えません。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        runOnServer(site, std::string("UPDATE DATALIST SET ") + c.marks + " WHERE REC=1");
        const test::ProgramRun refused = runs.run(c.name, runs.exportOf("10", folder, "out.xml"));
        runOnServer(site, "UPDATE DATALIST SET DATALOCK=0, DATA_STATUS=0 WHERE REC=1");
        EXPECT_EQ(refused.status, 2) << refused.err;
        EXPECT_TRUE(contains(refused.err, std::string("[エラー] 選択データの状態:\n") + c.refusal))
            << refused.err;
        EXPECT_FALSE(fs::exists(runs.folder(c.name) / "out.xml"));
    }
}

}  // namespace
}  // namespace rendo
