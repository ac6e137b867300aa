// The data selection's take and keep on two sample installations sharing
// one folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "common/ApplicationProfile.h"
#include "common/ApplicationState.h"
#include "database/OperatorSettings.h"
#include "database/TDM.h"
#include "database/TDataInfomation.h"
#include "platform/ClaimFile.h"
#include "selection/core/DataSentaku.h"
#include "support/ModuleTestSupport.h"
#include "support/ScopedEnvironment.h"
#include "support/ShellTestSupport.h"
#include "support/TemporaryFolder.h"

namespace rendo {
namespace {

namespace fs = std::filesystem;

class DataSentakuSharedTest : public test::ModuleTest {
protected:
    void SetUp() override
    {
        test::ModuleTest::SetUp();
        test::SampleSiteExtras extras;
        extras.sharedFolder = (m_folder.path() / "share").string();
        fs::create_directories(extras.sharedFolder);
        extras.computerName = "PC-A";
        m_site = std::make_unique<test::SampleSite>(m_folder.path() / "pc-a", 2, 1, extras);
        m_area = m_site->summary().sharedAreas.at(0);
        for (const auto& [name, value] : m_site->environment()) {
            if (name == "RENDO_COMPUTER_NAME" || name == "RENDO_SHARED_DRIVES") {
                m_environment.set(name, value);
            }
        }
        FillDefaultProfile(ApplicationProfile());
        TSystemDef& state = ApplicationState();
        state.SystemDir = m_site->layout().systemDir;
        state.DataRoot = m_site->layout().dataRoot;
        state.GroupId = 10000;
        state.OperatorCode = 100000010;
        state.OperatorNo = 10;
        ASSERT_TRUE(DM().fnAccDefConnected("", ConnectFailure::Report));
        ASSERT_TRUE(fnGetSysDef(DM()));
        m_selection = std::make_unique<DataSentaku>(DM());
        m_selection->setParams({"SyoriType=3"});
        ASSERT_TRUE(m_selection->prepare());
        m_selection->display();
    }
    void TearDown() override
    {
        m_selection.reset();
        test::ModuleTest::TearDown();
    }

    int firstRow() const
    {
        for (std::size_t r = 0; r < m_selection->rows().size(); ++r) {
            if (m_selection->recordOf(static_cast<int>(r)).REC == 1) {
                return static_cast<int>(r);
            }
        }
        return -1;
    }

    test::TemporaryFolder m_folder;
    test::ScopedEnvironment m_environment;
    std::unique_ptr<test::SampleSite> m_site;
    std::unique_ptr<DataSentaku> m_selection;
    std::string m_area;
};

TEST_F(DataSentakuSharedTest, TakeAndKeepFollowTheListAndTheServer)
{
    const int row = firstRow();
    ASSERT_GE(row, 0);
    ASSERT_TRUE(m_selection->rows()[static_cast<std::size_t>(row)].shared);
    ASSERT_FALSE(m_selection->rows()[static_cast<std::size_t>(row)].taken);

    ASSERT_TRUE(m_selection->takeShared(row));
    EXPECT_TRUE(m_selection->rows()[static_cast<std::size_t>(firstRow())].taken);
    EXPECT_TRUE(fs::is_regular_file(m_site->layout().dataFolder(1) + "/ndacc.fdb"));
    EXPECT_TRUE(TDataInfomation::HoldsSharedData(m_area, m_site->layout().dataFolder(1)));

    EXPECT_EQ(m_selection->checkBeforeKeep(firstRow()), DataSentaku::KeepCheck::Go);
    ASSERT_TRUE(m_selection->keepShared(firstRow()));
    EXPECT_FALSE(m_selection->rows()[static_cast<std::size_t>(firstRow())].taken);
    EXPECT_FALSE(fs::exists(TDataInfomation::claimFileOf(m_area)));

    // Another computer holds it: the take is refused with the box and the
    // row stays kept on the server.
    std::string error;
    ASSERT_EQ(platform::takeClaim(TDataInfomation::claimFileOf(m_area), {"PC-B", "", "/b/0001", 1},
                                  error),
              platform::ClaimOutcome::Taken);
    EXPECT_FALSE(m_selection->takeShared(firstRow()));
    EXPECT_FALSE(m_selection->rows()[static_cast<std::size_t>(firstRow())].taken);
    ASSERT_FALSE(messages.shown().empty());
    EXPECT_NE(messages.shown().back().text.find("共有データは現在使用されています。"),
              std::string::npos);
}

}  // namespace
}  // namespace rendo
