// OK of the detail box on a sample installation's data set.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "common/ApplicationProfile.h"
#include "common/ApplicationState.h"
#include "common/IniFile.h"
#include "common/StringUtils.h"
#include "database/TDM.h"
#include "database/TDataInfomation.h"
#include "database/TDataSentakuListCtl.h"
#include "selection/core/DataState.h"
#include "selection/core/DetailInformation.h"
#include "support/ModuleTestSupport.h"
#include "support/ParamName.h"
#include "support/ScopedEnvironment.h"
#include "support/ShellTestSupport.h"

namespace rendo {
namespace {

namespace fs = std::filesystem;

struct ApplyCase {
    std::string name;
    // STATUS of the data set's information file before OK.
    int statusBefore;
    bool clearState;
    // The new name and lock reached the company database, the information
    // file and the data list.
    bool written;
    int statusAfter;
    bool changed;
};

// OK of the detail box on data set 1 of a stand-alone sample installation.
class DetailApplyTest : public test::ModuleTest, public ::testing::WithParamInterface<ApplyCase> {
protected:
    void SetUp() override
    {
        test::ModuleTest::SetUp();
        m_site = std::make_unique<test::SampleSite>(m_folder.path() / "site", 1, 2);
        FillDefaultProfile(ApplicationProfile());
        TSystemDef& state = ApplicationState();
        state.SystemDir = m_site->layout().systemDir;
        state.DataRoot = m_site->layout().dataRoot;
        state.WorkDir = m_site->layout().workDir;
        state.GroupId = 10000;
        state.OperatorCode = 100000010;
        state.OperatorName = "admin";
        state.ServerMode = ServerModeKind::StandAlone;
    }

    const std::string& system() const { return m_site->layout().systemDatabase; }
    std::string company() const { return m_site->layout().companyDatabase(1); }
    std::string folder() const { return m_site->layout().dataFolder(1); }
    std::string infoFile() const { return TDataInfomation::infoFileOf(folder()); }

    rendo::test::TemporaryFolder m_folder;
    std::unique_ptr<test::SampleSite> m_site;
};

TEST_P(DetailApplyTest, WritesTheNameAndLockOrOnlyClearsTheState)
{
    const ApplyCase& c = GetParam();
    IniFile before(infoFile());
    const std::string oldName = before.readString("DATAINFO", "DATALISTNAME", "");
    before.writeInteger("DATASTS", "STATUS", c.statusBefore);
    before.writeInteger("DATASTS", "OPCODE", 100000020);
    ASSERT_TRUE(before.flush());

    ASSERT_TRUE(DM().fnAccDefConnected("", ConnectFailure::Report));
    TDataSentakuListCtl store(DM());
    TDataInfomation info(DM());
    DataStateCheck states(DM(), info);
    TDataListRec record;
    record.REC = 1;
    store.GetDataListRecord(false, record, true);
    ASSERT_FALSE(record.PASNAME.empty());

    DetailBoxResult result;
    result.accepted = true;
    result.name = "Branch 2";
    result.updateLock = 1;
    result.clearState = c.clearState;
    const bool changed = applyDetailResult(DM(), store, info, states, record, folder(), result);
    freeDM();

    EXPECT_EQ(changed, c.changed);
    const IniFile after(infoFile());
    EXPECT_EQ(after.readInteger("DATASTS", "STATUS", -1), c.statusAfter);
    if (c.written) {
        EXPECT_EQ(record.ENTTEXT, "Branch 2");
        EXPECT_EQ(record.DisplayName, "Branch 2");
        EXPECT_EQ(record.UPDATE_LOCK, 1);
        EXPECT_EQ(after.readString("DATAINFO", "DATALISTNAME", ""), "Branch 2");
        EXPECT_EQ(after.readInteger("DATASTS", "UPDATE_LOCK", -1), 1);
        EXPECT_EQ(test::queryNumber(company(),
                                    "SELECT COUNT(*) FROM ACCDEF1 WHERE REC = 1 AND "
                                    "ENTTEXT = 'Branch 2' AND DATALOCK = 1"),
                  1);
        EXPECT_EQ(test::queryNumber(system(),
                                    "SELECT UPDATE_LOCK FROM DATALIST WHERE REC = 1 "
                                    "AND ENTTEXT = 'Branch 2'"),
                  1);
    } else {
        EXPECT_EQ(after.readString("DATAINFO", "DATALISTNAME", ""), oldName);
        EXPECT_EQ(
            test::queryNumber(company(), "SELECT COUNT(*) FROM ACCDEF1 WHERE ENTTEXT = 'Branch 2'"),
            0);
    }
    if (c.clearState) {
        EXPECT_EQ(record.DATALOCK, 0);
        EXPECT_EQ(test::queryNumber(system(), "SELECT DATALOCK FROM DATALIST WHERE REC = 1"), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, DetailApplyTest,
                         ::testing::Values(
                             // Stand-alone accepts only a free data set.
                             ApplyCase{"FreeDataSet", 1, false, true, 1, true},
                             ApplyCase{"InUseElsewhereIsLeftAlone", 2, false, false, 2, false},
                             // Clearing is what frees a data set a crashed program left in use.
                             ApplyCase{"InUseElsewhereCleared", 2, true, false, 1, true},
                             ApplyCase{"LockedAndCleared", 3, true, false, 1, true}),
                         test::ParamName());

// A cancelled box changes nothing.
TEST_F(DetailApplyTest, CancelledBoxLeavesEverythingAlone)
{
    const std::string bytes = test::readFile(infoFile());
    ASSERT_TRUE(DM().fnAccDefConnected("", ConnectFailure::Report));
    TDataSentakuListCtl store(DM());
    TDataInfomation info(DM());
    DataStateCheck states(DM(), info);
    TDataListRec record;
    record.REC = 1;
    DetailBoxResult result;
    result.name = "Branch 2";
    result.clearState = true;
    EXPECT_FALSE(applyDetailResult(DM(), store, info, states, record, folder(), result));
    freeDM();
    EXPECT_EQ(test::readFile(infoFile()), bytes);
}

}  // namespace
}  // namespace rendo
