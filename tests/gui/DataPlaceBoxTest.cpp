/*
 * Drives the data place box with keys and mouse clicks over an in-memory test::PlaceTable in place
 * of database tables, with the place folders under a temporary data folder. SetUp names place 5,
 * gives places 5 and 1 different orders so that display rows differ from record numbers, makes
 * place 5 the server data place, and opens the box. Tests read the grid through cell and recOfRow,
 * and also check the table the box was given. answerInput must be called before the key or click
 * that opens the input box, because it polls until that box appears.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QHeaderView>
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
#include "selection/DataPlaceTable.h"
#include "selection/gui/TDataPlaceBox.h"
#include "selection/gui/TInputDlgBox.h"
#include "support/ModuleTestSupport.h"
#include "support/TemporaryFolder.h"

namespace rendo::gui {
namespace {

namespace fs = std::filesystem;

// The place box driven with keys and clicks on the places of a system
// database as they are after the first use, its folders in a local data
// folder.
class DataPlaceBoxTest : public test::ModuleTest {
protected:
    void SetUp() override
    {
        test::ModuleTest::SetUp();
        FillDefaultProfile(ApplicationProfile());
        m_systemDir = (m_folder.path() / "data").string();
        fs::create_directories(m_systemDir);
        auto table = std::make_unique<test::PlaceTable>(m_systemDir);
        // Only a raw pointer is kept, since ownership of the table passes to the box below.
        // m_table is valid only while m_box lives, which is why TearDown resets the box first.
        m_table = table.get();
        m_table->table[5].NAME = "支店";
        // Place 5 gets order 2 and place 1 gets order 6, so place 5 shows at row 1 and place 1 at
        // row 5, as OpensOnTheCurrentPlaceInOrder checks.
        m_table->table[5].ORDERKBN = 2;
        m_table->table[1].ORDERKBN = 6;
        // The box opens with place 5's row current, so currentRow() starts at 1.
        ApplicationState().ServerDataPlace = 5;
        m_box = std::make_unique<TDataPlaceBox>(DM(), std::move(table));
        m_box->prepare();
        m_box->show();
    }
    void TearDown() override
    {
        // The box, and the table it owns, are destroyed before the base fixture tears down.
        m_box.reset();
        test::ModuleTest::TearDown();
    }

    QString cell(int row, int column) const
    {
        const QAbstractItemModel* model = m_box->PerfectGrid1()->model();
        return model->data(model->index(row, column)).toString();
    }
    int recOfRow(int row) const
    {
        // The hidden vertical header carries each row's record number, which maps a display row
        // back to its place.
        return m_box->PerfectGrid1()->model()->headerData(row, Qt::Vertical).toInt();
    }
    void goTo(int row)
    {
        QTableView* grid = m_box->PerfectGrid1();
        grid->setCurrentIndex(grid->model()->index(row, 0));
    }
    // Types into the input box the next key or click opens, then presses
    // its OK (or キャンセル).
    void answerInput(const QString& text, bool ok = true)
    {
        // The timer is parented to the box, so it goes away with the box if no input box ever
        // opens. It polls every 10 ms, because the input box opens modally inside the key or click
        // handler.
        auto* timer = new QTimer(m_box.get());
        timer->setInterval(10);
        QObject::connect(timer, &QTimer::timeout, [this, timer, text, ok] {
            TInputDlgBox* input = nullptr;
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                if (auto* box = qobject_cast<TInputDlgBox*>(widget); box && box->isVisible()) {
                    input = box;
                }
            }
            if (input == nullptr) {
                return;
            }
            // Once the box is found, the timer stops and is deleted later rather than at once,
            // because this lambda is running inside the timer's own timeout.
            timer->stop();
            timer->deleteLater();
            // What the box offered is recorded before it is changed: its title, its prefilled text
            // and its length limit. F3RenamesWithTheOldNameOffered uses these to see the old name.
            m_inputTitle = input->windowTitle();
            m_inputText = input->edit()->text();
            m_inputMaxLength = input->edit()->maxLength();
            // The offered text is cleared first, so the typed name replaces it instead of being
            // appended to it.
            input->edit()->clear();
            input->edit()->insert(text);
            QTest::mouseClick(ok ? input->OKBtn() : input->CancelBtn(), Qt::LeftButton);
        });
        timer->start();
    }

    rendo::test::TemporaryFolder m_folder;
    std::string m_systemDir;
    test::PlaceTable* m_table = nullptr;
    std::unique_ptr<TDataPlaceBox> m_box;
    QString m_inputTitle;
    QString m_inputText;
    int m_inputMaxLength = 0;
};

TEST_F(DataPlaceBoxTest, OpensOnTheCurrentPlaceInOrder)
{
    EXPECT_EQ(m_box->windowTitle(), QStringLiteral("データの場所の設定"));
    EXPECT_EQ(m_box->size(), QSize(691, 437));
    QTableView* grid = m_box->PerfectGrid1();
    EXPECT_EQ(grid->model()->rowCount(), 100);
    EXPECT_EQ(grid->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("名称"));
    EXPECT_EQ(grid->model()->headerData(2, Qt::Horizontal).toString(),
              QStringLiteral("フォルダパス"));
    // The record numbers stay hidden, because recOfRow reads them from this header.
    EXPECT_FALSE(grid->verticalHeader()->isVisible());
    EXPECT_EQ(grid->columnWidth(0), 40);
    EXPECT_EQ(grid->columnWidth(1), 230);
    // Place 5 is second in order, place 1 sixth.
    EXPECT_EQ(recOfRow(1), 5);
    EXPECT_EQ(cell(1, 0), QStringLiteral("2"));
    EXPECT_EQ(cell(1, 1), QStringLiteral("支店"));
    EXPECT_EQ(cell(1, 2), QString::fromStdString(m_systemDir + "05"));
    EXPECT_EQ(recOfRow(5), 1);
    EXPECT_EQ(m_box->currentRow(), 1);
    EXPECT_EQ(m_box->F5()->text(), QStringLiteral("F5:削除"));
    EXPECT_TRUE(m_box->F5()->isEnabled());
    EXPECT_EQ(m_box->btnOK()->text(), QStringLiteral("閉じる"));
    EXPECT_EQ(m_box->btnCancel()->text(), QStringLiteral("キャンセル"));

    // Row 0 cannot move up, and it offers no deletion: F5's label loses its action text.
    goTo(0);
    EXPECT_FALSE(m_box->F6()->isEnabled());
    EXPECT_FALSE(m_box->F5()->isEnabled());
    EXPECT_EQ(m_box->F5()->text(), QStringLiteral("F5:"));
    // An unnamed row offers creation through F2, but has nothing to rename through F3.
    goTo(2);
    EXPECT_EQ(m_box->F2()->text(), QStringLiteral("F2:新規作成"));
    EXPECT_TRUE(m_box->F2()->isEnabled());
    EXPECT_FALSE(m_box->F3()->isEnabled());
    // The last row, 99, cannot move down.
    goTo(99);
    EXPECT_FALSE(m_box->F7()->isEnabled());
}

TEST_F(DataPlaceBoxTest, F2NamesAnUnnamedPlaceThroughTheInputBox)
{
    goTo(2);  // place 2
    answerInput(QStringLiteral("第二事務所"));
    QTest::keyClick(m_box->PerfectGrid1(), Qt::Key_F2);
    EXPECT_EQ(m_inputTitle, QStringLiteral("新規作成"));
    EXPECT_TRUE(m_inputText.isEmpty());
    // The input box limits names to 20 characters.
    EXPECT_EQ(m_inputMaxLength, 20);
    EXPECT_EQ(cell(2, 1), QStringLiteral("第二事務所"));
    EXPECT_EQ(m_table->table[2].NAME, "第二事務所");
    EXPECT_TRUE(fs::is_directory(m_systemDir + "02"));
    EXPECT_EQ(m_box->currentRow(), 2);
    EXPECT_EQ(m_box->F3()->text(), QStringLiteral("F3:名称変更"));

    // F2 on a named row does nothing.
    QTest::keyClick(m_box->PerfectGrid1(), Qt::Key_F2);
    // No modal box is open, so F2 on an already named row opened no input box.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(DataPlaceBoxTest, F3RenamesWithTheOldNameOffered)
{
    goTo(1);
    answerInput(QStringLiteral("本店"));
    QTest::keyClick(m_box->PerfectGrid1(), Qt::Key_F3);
    EXPECT_EQ(m_inputTitle, QStringLiteral("名称の変更"));
    EXPECT_EQ(m_inputText, QStringLiteral("支店"));
    EXPECT_EQ(cell(1, 1), QStringLiteral("本店"));
    EXPECT_EQ(m_table->table[5].NAME, "本店");

    // Cancelled: nothing changes.
    answerInput(QStringLiteral("別名"), false);
    QTest::keyClick(m_box->PerfectGrid1(), Qt::Key_F3);
    EXPECT_EQ(m_table->table[5].NAME, "本店");
}

TEST_F(DataPlaceBoxTest, F5RemovesAfterConfirmation)
{
    goTo(1);
    messages.answer(MessageResult::Ok);
    QTest::keyClick(m_box->PerfectGrid1(), Qt::Key_F5);
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text, "[支店]を削除します。よろしいですか？");
    // The confirmation is recorded as framed.
    EXPECT_TRUE(messages.shown()[0].framed);
    EXPECT_TRUE(cell(1, 1).isEmpty());
    EXPECT_TRUE(m_table->table[5].NAME.empty());
    EXPECT_EQ(m_box->F2()->text(), QStringLiteral("F2:新規作成"));
}

TEST_F(DataPlaceBoxTest, UpAndDownMoveTheCurrentRow)
{
    goTo(1);
    // Moving place 5 up swaps orders with the row above it: place 5 goes from 2 to 1, and place 0
    // goes from 1 to 2.
    QTest::mouseClick(m_box->F6(), Qt::LeftButton);
    EXPECT_EQ(m_box->currentRow(), 0);
    EXPECT_EQ(recOfRow(0), 5);
    EXPECT_EQ(cell(0, 0), QStringLiteral("1"));
    EXPECT_EQ(m_table->table[5].ORDERKBN, 1);
    EXPECT_EQ(m_table->table[0].ORDERKBN, 2);
    QTest::mouseClick(m_box->F7(), Qt::LeftButton);
    EXPECT_EQ(m_box->currentRow(), 1);
    EXPECT_EQ(recOfRow(1), 5);
}

TEST_F(DataPlaceBoxTest, OtherFunctionKeysAreSwallowedAndEscCloses)
{
    goTo(3);
    // F6 and F7 are pressed here as keys rather than clicked as buttons. The row stays at 3 after
    // each key and no message appears, so none of these keys acts.
    for (int key : {Qt::Key_F1, Qt::Key_F4, Qt::Key_F6, Qt::Key_F7, Qt::Key_F8, Qt::Key_F12}) {
        QTest::keyClick(m_box->PerfectGrid1(), static_cast<Qt::Key>(key));
        EXPECT_EQ(m_box->currentRow(), 3) << key;
    }
    EXPECT_TRUE(messages.shown().empty());
    QTest::keyClick(m_box->PerfectGrid1(), Qt::Key_Escape);
    EXPECT_FALSE(m_box->isVisible());
    // Escape closes the box with result 2.
    EXPECT_EQ(m_box->result(), 2);
}

TEST_F(DataPlaceBoxTest, Screenshot)
{
    const QString folder = qEnvironmentVariable("RENDO_SCREENSHOT_DIR");
    // The grab runs even without a folder, so the box is always rendered. Files are written only
    // when RENDO_SCREENSHOT_DIR is set.
    const QPixmap picture = m_box->grab();
    ASSERT_FALSE(picture.isNull());
    if (!folder.isEmpty()) {
        QDir().mkpath(folder);
        EXPECT_TRUE(picture.save(folder + QStringLiteral("/data-place-box.png")));
        // A standalone input box is prepared with the same title, prompts and 20-character limit
        // that F2 uses, only for its picture.
        TInputDlgBox input;
        input.prepare(QStringLiteral("新規作成"),
                      QStringLiteral("新しく作成するデータ管理フォルダの名称を入力して下さい。"),
                      QString(), 20,
                      QStringLiteral("新しく作成するデータ管理フォルダの名称を入力します。"));
        input.show();
        EXPECT_TRUE(input.grab().save(folder + QStringLiteral("/input-box.png")));
    }
}

}  // namespace
}  // namespace rendo::gui
