/*
 * Runs the data place box against the system database of a generated sample installation. It
 * checks that naming a place with F2 creates its folder and its DATALIST_EX rows, that F5 after
 * confirmation clears the name and those rows, and that a name the database cannot encode is
 * refused without creating a folder or saving anything. Each test destroys the box before counting
 * rows. Each count releases the program's connection through freeDM and then queries the database
 * file directly.
 */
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
        // These values are set before the connection below is made. The assertion stops the test
        // at once if the connection fails, so no box is ever built without one.
        state.SystemDir = m_site->layout().systemDir;
        state.GroupId = 10000;
        state.OperatorCode = 100000010;
        ASSERT_TRUE(DM().fnAccDefConnected("", ConnectFailure::Report));
    }

    // Types text into the input box the next key opens and presses OK.
    static void answerInputBox(const QString& text)
    {
        // The 50 ms delay lets the key click that follows open the modal input box first. The
        // lambda then runs inside that box's event loop and fills and confirms whichever visible
        // TInputDlgBox it finds.
        QTimer::singleShot(50, [text] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                if (auto* input = qobject_cast<TInputDlgBox*>(widget);
                    input && input->isVisible()) {
                    input->edit()->setText(text);
                    input->OKBtn()->click();
                }
            }
        });
    }

    long long count(const std::string& sql)
    {
        // The program's connection is released before the direct query. Count is only called after
        // the box is gone, and no DM() call follows it within a test.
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
    // The grid shows 100 place rows. In row 0 the name column shows the system folder itself,
    // unless its path is longer than 40 characters, when the fixed label is expected: a
    // 41-character path gives the label.
    ASSERT_EQ(grid->model()->rowCount(), 100);
    const std::string& systemDir = m_site->layout().systemDir;
    EXPECT_EQ(grid->model()->index(0, 1).data().toString(),
              QString::fromStdString(systemDir.size() > 40 ? "標準の場所" : systemDir));
    // Row 1's folder path is the system folder with "01" appended.
    EXPECT_EQ(grid->model()->index(1, 2).data().toString(),
              QString::fromStdString(systemDir + "01"));

    // The answer is queued before the F2 click, because that click blocks in the input box's modal
    // loop until the timer answers it.
    grid->setCurrentIndex(grid->model()->index(1, 0));
    answerInputBox(QStringLiteral("Annex"));
    QTest::keyClick(grid, Qt::Key_F2);
    EXPECT_TRUE(fs::is_directory(systemDir + "01"));
    EXPECT_EQ(grid->model()->index(1, 1).data().toString(), QStringLiteral("Annex"));

    // OK is preset for the confirmation F5 asks. The box is then destroyed so that count can
    // release the connection.
    messages.answer(MessageResult::Ok);
    QTest::keyClick(grid, Qt::Key_F5);
    box.reset();

    // Removal keeps all 100 place rows. Place 1 is left with a blank name and no data list rows.
    EXPECT_EQ(count("SELECT COUNT(*) FROM DATAPLACEMAN"), 100);
    EXPECT_EQ(count("SELECT COUNT(*) FROM DATAPLACEMAN WHERE REC = 1 AND NAME = ''"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM DATALIST_EX WHERE DATAPLACEREC = 1"), 0);
}

TEST_F(DataPlaceBoxSystemTest, ANamedPlaceGetsItsDataListRows)
{
    {
        // The inner block destroys the box before the counts run.
        TDataPlaceBox box(DM());
        box.prepare();
        box.show();
        QTableView* grid = box.PerfectGrid1();
        grid->setCurrentIndex(grid->model()->index(2, 0));
        answerInputBox(QStringLiteral("Branch"));
        QTest::keyClick(grid, Qt::Key_F2);
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM DATAPLACEMAN WHERE REC = 2 AND NAME = 'Branch'"), 1);
    EXPECT_GT(count("SELECT COUNT(*) FROM DATALIST_EX WHERE DATAPLACEREC = 2"), 0);
}

// A name the system database cannot hold in CP932 is refused with a
// message naming the field; the place keeps its name.
TEST_F(DataPlaceBoxSystemTest, ANameOutsideCp932IsRefusedAndNothingSaved)
{
    {
        TDataPlaceBox box(DM());
        box.prepare();
        box.show();
        QTableView* grid = box.PerfectGrid1();
        const QString before = grid->model()->index(0, 1).data().toString();
        // Row 0 goes through F3 and row 1 through F2, each with the same name. Each attempt must
        // produce exactly one refusal message quoting the first character that is not allowed.
        for (const int row : {0, 1}) {
            grid->setCurrentIndex(grid->model()->index(row, 0));
            answerInputBox(QStringLiteral("日本語😀한글"));
            QTest::keyClick(grid, row == 0 ? Qt::Key_F3 : Qt::Key_F2);
        }
        ASSERT_EQ(messages.shown().size(), 2u);
        for (const auto& shown : messages.shown()) {
            EXPECT_EQ(shown.text,
                      "データの場所の名称に使用できない文字「😀」が含まれています。\r"
                      "入力し直して下さい。");
        }
        // Row 0 keeps the name it had before, and row 1 stays unnamed.
        EXPECT_EQ(grid->model()->index(0, 1).data().toString(), before);
        EXPECT_TRUE(grid->model()->index(1, 1).data().toString().isEmpty());
    }
    const std::string& systemDir = m_site->layout().systemDir;
    // Because the name was refused, no folder is created for place 1.
    EXPECT_FALSE(fs::exists(systemDir + "01"));
    // No stored name contains '?', so the text was not written with its unencodable characters
    // replaced.
    EXPECT_EQ(count("SELECT COUNT(*) FROM DATAPLACEMAN WHERE NAME LIKE '%?%'"), 0);
    // Only place 0 may hold a non-empty name.
    EXPECT_EQ(count("SELECT COUNT(*) FROM DATAPLACEMAN WHERE NAME <> '' AND REC <> 0"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM DATALIST_EX"), 0);
}

}  // namespace
}  // namespace rendo::gui
