#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <memory>

#include "common/ApplicationProfile.h"
#include "common/ApplicationState.h"
#include "database/TDM.h"
#include "selection/gui/TDataSyosaiInfoBox.h"
#include "support/ModuleTestSupport.h"
#include "support/ShellTestSupport.h"
#include "support/TemporaryFolder.h"

namespace rendo::gui {
namespace {

// The detail box reading a data set of a stand-alone sample installation.
class DataSyosaiInfoBoxSampleTest : public test::ModuleTest {
protected:
    void SetUp() override
    {
        test::ModuleTest::SetUp();
        m_site = std::make_unique<test::SampleSite>(m_folder.path() / "site", 1, 1);
        FillDefaultProfile(ApplicationProfile());
        TSystemDef& state = ApplicationState();
        state.SystemDir = m_site->layout().systemDir;
        state.DataRoot = m_site->layout().dataRoot;
        state.GroupId = 10000;
        state.OperatorCode = 100000010;
    }

    rendo::test::TemporaryFolder m_folder;
    std::unique_ptr<test::SampleSite> m_site;
};

TEST_F(DataSyosaiInfoBoxSampleTest, ShowsTheFoldersInformation)
{
    TDataSyosaiInfoBox box(DM());
    DetailBoxInput input;
    input.dataPath = m_site->layout().dataFolder(1);
    box.prepare(input);
    box.show();
    EXPECT_EQ(box.valueOf(QStringLiteral("データの状態:"))->text(), QStringLiteral("－"));
    EXPECT_NE(box.valueOf(QStringLiteral("会社名:"))->text(), QStringLiteral("設定なし"));
    EXPECT_EQ(box.txtListName()->text(), box.valueOf(QStringLiteral("会社名:"))->text());
    EXPECT_FALSE(box.txtListName()->isReadOnly());
}

TEST_F(DataSyosaiInfoBoxSampleTest, AFolderWithoutDataShowsNothingAndNoOk)
{
    TDataSyosaiInfoBox box(DM());
    DetailBoxInput input;
    input.dataPath = (m_folder.path() / "empty").string();
    box.prepare(input);
    box.show();
    EXPECT_EQ(box.valueOf(QStringLiteral("会社名:"))->text(), QStringLiteral("設定なし"));
    EXPECT_TRUE(box.txtListName()->isReadOnly());
    EXPECT_FALSE(box.OKBtn()->isVisible());
}

}  // namespace
}  // namespace rendo::gui
