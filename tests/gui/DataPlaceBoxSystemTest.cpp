#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <memory>

#include "common/ApplicationProfile.h"
#include "common/ApplicationState.h"
#include "database/TDM.h"
#include "selection/gui/TDataPlaceBox.h"
#include "selection/gui/TInputDlgBox.h"
#include "support/ModuleTestSupport.h"
#include "support/ShellTestSupport.h"
#include "support/TemporaryFolder.h"

namespace rendo::gui {
namespace {

namespace fs = std::filesystem;

// The place box on the system database of a sample installation, whose
// DATAPLACEMAN is empty until the box first reads it.
class DataPlaceBoxSystemTest : public test::ModuleTest {
protected:
    void SetUp() override
    {
        test::ModuleTest::SetUp();
        m_site = std::make_unique<test::SampleSite>(m_folder.path() / "site", 1, 1);
        FillDefaultProfile(ApplicationProfile());
        TSystemDef& state = ApplicationState();
        state.SystemDir = m_site->layout().systemDir;
        state.GroupId = 10000;
        state.OperatorCode = 100000010;
        ASSERT_TRUE(DM().fnAccDefConnected("", ConnectFailure::Report));
    }

    long long count(const std::string& sql)
    {
        freeDM();
        return test::queryNumber(m_site->layout().systemDatabase, sql);
    }

    rendo::test::TemporaryFolder m_folder;
    std::unique_ptr<test::SampleSite> m_site;
};

TEST_F(DataPlaceBoxSystemTest, NamesAndRemovesAPlaceWithItsDataList)
{
    auto box = std::make_unique<TDataPlaceBox>(DM());
    box->prepare();
    box->show();
    QTableView* grid = box->PerfectGrid1();
    ASSERT_EQ(grid->model()->rowCount(), 100);
    const std::string& systemDir = m_site->layout().systemDir;
    EXPECT_EQ(grid->model()->index(0, 1).data().toString(),
              QString::fromStdString(systemDir.size() > 40 ? "標準の場所" : systemDir));
    EXPECT_EQ(grid->model()->index(1, 2).data().toString(),
              QString::fromStdString(systemDir + "01"));

    grid->setCurrentIndex(grid->model()->index(1, 0));
    QTimer::singleShot(50, [] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* input = qobject_cast<TInputDlgBox*>(widget); input && input->isVisible()) {
                input->edit()->setText(QStringLiteral("Annex"));
                input->OKBtn()->click();
            }
        }
    });
    QTest::keyClick(grid, Qt::Key_F2);
    EXPECT_TRUE(fs::is_directory(systemDir + "01"));
    EXPECT_EQ(grid->model()->index(1, 1).data().toString(), QStringLiteral("Annex"));

    messages.answer(MessageResult::Ok);
    QTest::keyClick(grid, Qt::Key_F5);
    box.reset();

    EXPECT_EQ(count("SELECT COUNT(*) FROM DATAPLACEMAN"), 100);
    EXPECT_EQ(count("SELECT COUNT(*) FROM DATAPLACEMAN WHERE REC = 1 AND NAME = ''"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM DATALIST_EX WHERE DATAPLACEREC = 1"), 0);
}

TEST_F(DataPlaceBoxSystemTest, ANamedPlaceGetsItsDataListRows)
{
    {
        TDataPlaceBox box(DM());
        box.prepare();
        box.show();
        QTableView* grid = box.PerfectGrid1();
        grid->setCurrentIndex(grid->model()->index(2, 0));
        QTimer::singleShot(50, [] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                if (auto* input = qobject_cast<TInputDlgBox*>(widget);
                    input && input->isVisible()) {
                    input->edit()->setText(QStringLiteral("Branch"));
                    input->OKBtn()->click();
                }
            }
        });
        QTest::keyClick(grid, Qt::Key_F2);
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM DATAPLACEMAN WHERE REC = 2 AND NAME = 'Branch'"), 1);
    EXPECT_GT(count("SELECT COUNT(*) FROM DATALIST_EX WHERE DATAPLACEREC = 2"), 0);
}

}  // namespace
}  // namespace rendo::gui
