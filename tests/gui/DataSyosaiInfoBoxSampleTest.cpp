/*
 * Checks the data set detail box against stand-alone sample installations. Each fixture builds a
 * SampleSite in a temporary folder and points the global ApplicationState at its folders, group
 * and operator. Each test then constructs TDataSyosaiInfoBox on DM(), fills a DetailBoxInput with
 * a data folder, and calls prepare before show. Values are read through valueOf by caption. The
 * medical fixture turns the connected-data medical flag on in its test and clears it in TearDown,
 * so later tests see the default.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <memory>

#include "common/ApplicationProfile.h"
#include "common/ApplicationState.h"
#include "common/IniFile.h"
#include "database/ConnectedDataInfo.h"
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
        // Defaults are filled first, then the state fields below are overwritten with this site's
        // paths.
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
    // With data present, the list name field starts as the company name and can be edited.
    EXPECT_EQ(box.txtListName()->text(), box.valueOf(QStringLiteral("会社名:"))->text());
    EXPECT_FALSE(box.txtListName()->isReadOnly());
}

TEST_F(DataSyosaiInfoBoxSampleTest, AFolderWithoutDataShowsNothingAndNoOk)
{
    TDataSyosaiInfoBox box(DM());
    DetailBoxInput input;
    // Nothing in the shown code creates this folder, so the box reads no data set.
    input.dataPath = (m_folder.path() / "empty").string();
    box.prepare(input);
    box.show();
    EXPECT_EQ(box.valueOf(QStringLiteral("会社名:"))->text(), QStringLiteral("設定なし"));
    EXPECT_TRUE(box.txtListName()->isReadOnly());
    EXPECT_FALSE(box.OKBtn()->isVisible());
}

// While a medical corporation is connected the box's captions take its
// wording at the first show ("本支店管理:" becomes "本施設管理:"); a rebuild
// shows the values again, in that wording.
class DataSyosaiInfoBoxMedicalTest : public test::ModuleTest {
protected:
    void SetUp() override
    {
        test::ModuleTest::SetUp();
        // The third data set of a sample installation is a medical corporation.
        m_site = std::make_unique<test::SampleSite>(m_folder.path() / "site", 3, 1);
        FillDefaultProfile(ApplicationProfile());
        TSystemDef& state = ApplicationState();
        state.SystemDir = m_site->layout().systemDir;
        state.DataRoot = m_site->layout().dataRoot;
        state.WorkDir = m_site->layout().workDir;
        // Only the medical fixture creates a work folder.
        std::filesystem::create_directories(state.WorkDir);
        state.GroupId = 10000;
        state.OperatorCode = 100000010;
    }
    void TearDown() override
    {
        // The flag is global and would otherwise leak into later tests.
        ConnectedDataInfo().IsMedicalCorp = false;
        test::ModuleTest::TearDown();
    }

    rendo::test::TemporaryFolder m_folder;
    std::unique_ptr<test::SampleSite> m_site;
};

TEST_F(DataSyosaiInfoBoxMedicalTest, ARebuildShowsTheValuesAgainInTheMedicalWording)
{
    const test::SampleSite& site = *m_site;
    IniFile info(site.layout().dataInfoFile(3));
    // SITENCNT 2 is the 2 expected in the branch text below. The file is flushed before the box
    // reads it.
    info.writeInteger("DATAINFO", "SITEN", 1);
    info.writeInteger("DATAINFO", "SITENCNT", 2);
    ASSERT_TRUE(info.flush());
    ConnectedDataInfo().IsMedicalCorp = true;
    {
        TDataSyosaiInfoBox box(DM());
        DetailBoxInput input;
        input.dataPath = site.layout().dataFolder(3);
        box.prepare(input);
        box.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
        // The value is still found under the standard caption while the visible caption is
        // reworded.
        QLabel* branches = box.valueOf(QStringLiteral("本支店管理:"));
        ASSERT_NE(branches, nullptr);
        EXPECT_EQ(branches->text(), QStringLiteral("2施設設定"));
        bool captionReworded = false;
        // Every label is scanned, because the reworded caption is not a key valueOf takes.
        for (const QLabel* label : box.findChildren<QLabel*>()) {
            captionReworded = captionReworded || label->text() == QStringLiteral("本施設管理:");
        }
        EXPECT_TRUE(captionReworded);
        const QString company = box.valueOf(QStringLiteral("会社名:"))->text();
        ASSERT_NE(company, QStringLiteral("設定なし"));

        // commandButton(7) is the button whose click sets detailResult().rebuilt.
        ASSERT_TRUE(box.commandButton(7)->isEnabled());
        box.commandButton(7)->click();
        EXPECT_TRUE(box.detailResult().rebuilt);
        ASSERT_FALSE(messages.shown().empty());
        EXPECT_EQ(messages.shown().back().text, "データの再構築は適正に行われました。");
        // The same label pointer is read after the rebuild, so the rebuild must keep that label
        // alive and fill it again.
        EXPECT_EQ(branches->text(), QStringLiteral("2施設設定"));
        EXPECT_EQ(box.valueOf(QStringLiteral("会社名:"))->text(), company);
        EXPECT_EQ(box.valueOf(QStringLiteral("データの状態:"))->text(), QStringLiteral("－"));
        box.hide();
    }
}

}  // namespace
}  // namespace rendo::gui
