#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "common/ApplicationProfile.h"
#include "common/ApplicationSettings.h"
#include "common/ApplicationState.h"
#include "common/IniFile.h"
#include "database/DataCheckHook.h"
#include "database/TDM.h"
#include "firebird/Attachment.h"
#include "shell/core/DataCheck.h"
#include "support/DatabaseTestSupport.h"
#include "support/ModuleTestSupport.h"
#include "support/ParamName.h"
#include "support/ScopedEnvironment.h"
#include "support/ShellTestSupport.h"

namespace rendo {
namespace {

namespace fs = std::filesystem;

constexpr std::int32_t kOperatorCode = 100000010;

// How the data set's database is broken for the case.
enum class Damage { None, NotADatabase, BrokenPage };

struct DataCheckCase {
    std::string name;
    // Below the installation's data folder; "0001/0002" is a child data set
    // of data set 1.
    std::string folder;
    Damage damage;
    // Another connection holds the database, so that the check cannot run.
    bool inUse;
    bool silent;
    // DATA_STATUS of data set 1 and of its child 2 afterwards; the data
    // information's status (0: no file).
    long long parentStatus;
    long long childStatus;
    int informationStatus;
    // The session holds the system database, as it does after the logon.
    bool systemConnected = true;

    friend void PrintTo(const DataCheckCase& c, std::ostream* out) { *out << c.name; }
};

// The program's data check on a stand-alone installation of its own: the
// data list of the system database and the data sets' files.
class DataCheckTest : public test::ModuleTest, public ::testing::WithParamInterface<DataCheckCase> {
protected:
    static void SetUpTestSuite()
    {
        s_folder = std::make_unique<rendo::test::TemporaryFolder>();
        s_site = std::make_unique<test::SampleSite>(s_folder->path() / "site", 1, 3);
        test::runSql(s_site->layout().systemDatabase,
                     "INSERT INTO CHILD_DATALIST (REC, ROWNO, GROUPID) VALUES (1, 2, 10000)");
    }
    static void TearDownTestSuite()
    {
        s_site.reset();
        s_folder.reset();
    }

    void SetUp() override
    {
        test::ModuleTest::SetUp();
        m_environment.set("RENDO_COMMON_APPDATA", (m_work.path() / "common").string());
        FillDefaultProfile(ApplicationProfile());
        TSystemDef& state = ApplicationState();
        state.SystemDir = s_site->layout().systemDir;
        state.GroupId = 10000;
        state.OperatorCode = kOperatorCode;
        state.OperatorName = "管理者";
        state.DataDamagedFlag = 7;
        // The program's own account, as the installation configures it.
        state.DbUser = std::string(settings::kDefaultDbUser);
        state.DbPassword = std::string(settings::kDefaultDbPassword);
    }

    static long long dataStatus(const std::string& table)
    {
        return test::queryNumber(s_site->layout().systemDatabase,
                                 "SELECT DATA_STATUS FROM " + table + " WHERE REC = 1");
    }

    static std::unique_ptr<rendo::test::TemporaryFolder> s_folder;
    static std::unique_ptr<test::SampleSite> s_site;
    rendo::test::TemporaryFolder m_work;
    test::ScopedEnvironment m_environment;
};

std::unique_ptr<rendo::test::TemporaryFolder> DataCheckTest::s_folder;
std::unique_ptr<test::SampleSite> DataCheckTest::s_site;

TEST_P(DataCheckTest, MarksADamagedDataSetWhereTheDataListKeepsIt)
{
    const DataCheckCase& c = GetParam();
    if (c.systemConnected) {
        ASSERT_TRUE(DM().fnAccDefConnected("", ConnectFailure::Report));
    }
    const fs::path folder = fs::path(s_site->layout().systemDir) / c.folder;
    const fs::path database = folder / "ndacc.fdb";
    const fs::path information = folder / "ndacc.ini";
    const bool hadDatabase = fs::exists(database);
    const std::string soundBytes = test::readFile(database);
    const std::string informationBytes = test::readFile(information);
    if (c.damage == Damage::NotADatabase) {
        test::writeFile(database, std::string(64 * 1024, '\x5A'));
    } else if (c.damage == Damage::BrokenPage) {
        fb::test::damageDataPage(database.string());
    }
    std::optional<fb::Attachment> holder;
    if (c.inUse) {
        holder.emplace();
        holder->attach(database.string(), fb::test::embeddedOptions());
    }

    const std::int32_t answer = checkDataSet(DM(), "", folder.string(), c.silent);
    holder.reset();
    const long long parent = dataStatus("DATALIST");
    const long long child = dataStatus("CHILD_DATALIST");
    const int informationStatus = IniFile(information.string()).readInteger("DATASTS", "STATUS", 0);
    const std::int32_t informationOperator =
        IniFile(information.string()).readInteger("DATASTS", "OPCODE", 0);
    freeDM();
    if (hadDatabase) {
        test::writeFile(database, soundBytes);
        test::writeFile(information, informationBytes);
    } else {
        fs::remove_all(folder);
    }
    test::runSql(s_site->layout().systemDatabase, "UPDATE DATALIST SET DATA_STATUS = 0");
    test::runSql(s_site->layout().systemDatabase, "UPDATE CHILD_DATALIST SET DATA_STATUS = 0");

    const bool damaged = c.damage != Damage::None && !c.inUse;
    EXPECT_EQ(answer, damaged ? 0 : 1);
    EXPECT_EQ(ApplicationState().DataDamagedFlag, damaged ? 1 : 0);
    EXPECT_EQ(parent, c.parentStatus);
    EXPECT_EQ(child, c.childStatus);
    EXPECT_EQ(informationStatus, c.informationStatus);
    if (damaged) {
        EXPECT_EQ(informationOperator, kOperatorCode);
    }
    if (c.silent || (!damaged && !c.inUse)) {
        EXPECT_TRUE(messages.shown().empty());
        return;
    }
    ASSERT_EQ(messages.shown().size(), 1u);
    const auto& shown = messages.shown()[0];
    EXPECT_EQ(shown.kind, damaged ? MessageKind::Error : MessageKind::Warning);
    EXPECT_EQ(
        shown.text.rfind(damaged ? "データ検証の結果、このデータは破損している恐れがあります。\r"
                                 : "データ検証を実行できませんでした。\r",
                         0),
        0u)
        << shown.text;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DataCheckTest,
    ::testing::Values(
        DataCheckCase{"Sound", "0001", Damage::None, false, false, 0, 0, 1},
        DataCheckCase{"NotADatabase", "0001", Damage::NotADatabase, false, false, 1, 0, 10},
        DataCheckCase{"BrokenPage", "0001", Damage::BrokenPage, false, false, 1, 0, 10},
        DataCheckCase{"DamagedChildSilently", "0001/0002", Damage::NotADatabase, false, true, 0, 1,
                      10},
        // The data list cannot be reached; the data set's own information is
        // marked all the same.
        DataCheckCase{"DamagedWithoutTheSystemDatabase", "0001", Damage::NotADatabase, false, true,
                      0, 0, 10, false},
        // A check that cannot run finds nothing and marks nothing, even on a
        // broken file.
        DataCheckCase{"InUse", "0001", Damage::None, true, false, 0, 0, 1},
        DataCheckCase{"BrokenButInUseSilently", "0001", Damage::BrokenPage, true, true, 0, 0, 1}),
    test::ParamName());

// The hook is the program's for as long as its scope lives.
TEST_F(DataCheckTest, TheScopeInstallsAndRemovesTheHook)
{
    {
        const DataCheckHookScope scope(DM());
        ASSERT_TRUE(static_cast<bool>(DataCheckHook()));
        EXPECT_EQ(DataCheckHook()("", s_site->layout().dataFolder(1), true), 1);
    }
    EXPECT_FALSE(static_cast<bool>(DataCheckHook()));
}

}  // namespace
}  // namespace rendo
