// The shared data selection on a sample installation, with a temporary
// folder declared as the shared drive.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QIcon>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <string>

#include "ModalDialogs.h"
#include "common/ApplicationState.h"
#include "common/IniFile.h"
#include "common/gui/QtUserMessages.h"
#include "common/gui/TMessageBox.h"
#include "database/TDM.h"
#include "platform/Paths.h"
#include "selection/gui/SentakuTableModel.h"
#include "selection/gui/TDataSyosaiInfoBox.h"
#include "selection/gui/TInputDlgBox.h"
#include "selection/gui/TServerSentakuBox.h"
#include "selection/gui/TSharedDriveAssignBox.h"
#include "session/Session.h"
#include "shell/core/ApplicationStartUp.h"
#include "shell/core/StartUpChecks.h"
#include "support/MessageRecorder.h"
#include "support/ScopedEnvironment.h"
#include "support/ShellTestSupport.h"
#include "support/TemporaryFolder.h"

namespace rendo::gui {
namespace {

namespace fs = std::filesystem;

// All tests share one sample installation, built once for the suite. Each test copies two of its
// data sets into area folders under a fresh root, declares that root's srv folder the only shared
// drive, starts the application and logs on as operator 10, standalone, with the stored server
// lists emptied. The dialog is then opened through open().
class ServerSentakuBoxTest : public ::testing::Test {
protected:
    // Static, so the sample site is built once and all tests read from its data folders; the only
    // thing they write is its system database, whose list tables SetUp empties again.
    static void SetUpTestSuite()
    {
        s_folder = std::make_unique<test::TemporaryFolder>();
        s_site = std::make_unique<test::SampleSite>(s_folder->path() / "site", 2, 1);
    }
    static void TearDownTestSuite()
    {
        // The site is released before the folder it lives in.
        s_site.reset();
        s_folder.reset();
    }
    void SetUp() override
    {
        // The site's variables go through m_environment, the same object that sets the
        // shared-drive variables below.
        for (const auto& [name, value] : s_site->environment()) {
            m_environment.set(name, value);
        }
        // Only the declared folder is a shared drive, whatever the machine mounts.
        m_environment.set("RENDO_MOUNTINFO",
                          m_root.write("mountinfo", "22 1 8:1 / / rw - ext4 /dev/sda1 rw\n"));
        // The drive is <root>/srv; location() adds rididodorir below it, the folder the assignment
        // test requires a drive to contain.
        m_environment.set("RENDO_SHARED_DRIVES", m_root / "srv");
        // The letters file starts absent in the fresh root, so the only drive is the Z: listed by
        // the first test.
        m_environment.set("RENDO_SHARED_DRIVE_LETTERS", m_root / "letters.ini");
        // Areas 1 and 2 receive copies of the site's data sets 1 and 2 (database and ini), so they
        // list with names and can be copied or pasted over.
        for (int area : {1, 2}) {
            fs::create_directories(areaFolder(area));
            for (const char* file : {"ndacc.fdb", "ndacc.ini"}) {
                fs::copy_file(fs::path(s_site->layout().dataFolder(area)) / file,
                              fs::path(areaFolder(area)) / file);
            }
        }
        // Area 3 is left empty, and the first test expects it to be listed under the empty-area
        // name.
        fs::create_directories(areaFolder(3));
        // The state is reset before loadProfile, so a previous test's settings cannot carry into
        // the profile load.
        ApplicationState() = TSystemDef{};
        // Both must succeed before the database is touched; a failed ASSERT here stops the test's
        // SetUp.
        ASSERT_TRUE(loadProfile(platform::executablePath()));
        ASSERT_TRUE(StartApplication());
        // Emptying the stored conditions and both server lists means that every dialog's first
        // opening rebuilds the list from the folders.
        test::runSql(s_site->layout().systemDatabase, "DELETE FROM KENSAKUJYOKEN");
        test::runSql(s_site->layout().systemDatabase, "DELETE FROM SERVERDATALIST");
        test::runSql(s_site->layout().systemDatabase, "DELETE FROM CHILD_SERVERDATALIST");
        // The session is built over DM() and logged on standalone as operator "10"; operator
        // settings load only after the logon.
        m_session = std::make_unique<Session>(DM());
        ASSERT_TRUE(m_session->logOn(ConnectionKind::StandAlone, "10", "admin"));
        ASSERT_TRUE(m_session->loadOperatorSettings());
    }
    void TearDown() override
    {
        // The session goes before freeDM, because it was built over the module that freeDM
        // releases.
        m_session.reset();
        freeDM();
        ApplicationState() = TSystemDef{};
    }

    // For example, <root>/srv/rididodorir.
    std::string location() const { return m_root / "srv/rididodorir"; }
    // The number is appended after "sv000", so area 3 gives <location>/sv0003; only areas 1 to 9
    // give four digits, and 10 would give sv00010.
    std::string areaFolder(int area) const { return location() + "/sv000" + std::to_string(area); }

    // Shows the dialog for location() and runs drive on it once it shows.
    int open(TServerSentakuBox& box, const std::function<void(TServerSentakuBox&)>& drive)
    {
        // Set by the callback, so a dialog that never showed fails the EXPECT below instead of
        // passing silently.
        bool driven = false;
        // Registered before execute, because execute blocks until the dialog ends.
        test::whenShown<TServerSentakuBox>([&](TServerSentakuBox& shown) {
            driven = true;
            drive(shown);
            // When drive left the dialog open, done(2) ends it so that execute returns; this is
            // the same 2 that the Esc cases expect.
            if (shown.isVisible()) {
                shown.done(2);
            }
        });
        // execute runs the dialog modally for location() and returns its result code, which is
        // handed back unchanged.
        const int result = box.execute(location());
        EXPECT_TRUE(driven);
        return result;
    }

    // Takes the index-th text of each row of core().rows(), in row order.
    static std::vector<std::string> column(TServerSentakuBox& box, int index)
    {
        std::vector<std::string> texts;
        for (const SentakuRow& row : box.core().rows()) {
            texts.push_back(row.texts[static_cast<std::size_t>(index)]);
        }
        return texts;
    }
    // Returns the folder's position in the folder column, or -1 when no row names it.
    static int rowOf(TServerSentakuBox& box, const std::string& folder)
    {
        const auto folders = column(box, server_col::kFolder);
        const auto found = std::find(folders.begin(), folders.end(), folder);
        return found == folders.end() ? -1 : static_cast<int>(found - folders.begin());
    }
    static QString caption(TServerSentakuBox& box, int key)
    {
        // The text of the command button for function key key, for example 2 for the F2 caption.
        return box.commandButton(key)->text();
    }
    // Reads the given key of the DATASTS section with a default of 1, so a missing ini or key
    // reads the same as status 1.
    static std::int32_t statusOf(const std::string& folder, const char* key = "STATUS")
    {
        return IniFile(folder + "/ndacc.ini").readInteger("DATASTS", key, 1);
    }
    // The data set's list name, read from the DATAINFO section of the folder's ini.
    static std::string nameOf(const std::string& folder)
    {
        return IniFile(folder + "/ndacc.ini").readString("DATAINFO", "DATALISTNAME");
    }

    // Owns the folder that s_site lives in; released last.
    static std::unique_ptr<test::TemporaryFolder> s_folder;
    static std::unique_ptr<test::SampleSite> s_site;
    // Per-test root holding srv, the letters file and the mountinfo file.
    test::TemporaryFolder m_root;
    test::ScopedEnvironment m_environment;
    // Collects the messages the dialog raises; tests read them through shown() and set replies
    // through answer().
    test::MessageRecorder m_messages;
    // Held by pointer so that TearDown can release it before freeDM.
    std::unique_ptr<Session> m_session;
};

std::unique_ptr<test::TemporaryFolder> ServerSentakuBoxTest::s_folder;
std::unique_ptr<test::SampleSite> ServerSentakuBoxTest::s_site;

TEST_F(ServerSentakuBoxTest, ListsTheDriveAndChoosesWithEachWay)
{
    // Enter, the F12 key, a double click and the F12 button must all choose the same row.
    enum class Way { Enter, F12, DoubleClick, F12Button };
    const std::pair<const char*, Way> ways[] = {{"Enter", Way::Enter},
                                                {"F12 key", Way::F12},
                                                {"double click", Way::DoubleClick},
                                                {"F12 button", Way::F12Button}};
    // Each pass builds a new box; only the first pass finds the stored list empty and rebuilds it.
    for (const auto& [name, way] : ways) {
        SCOPED_TRACE(name);
        TServerSentakuBox box(DM());
        // way is re-captured by value because structured bindings cannot be captured by a lambda
        // before C++20.
        const int result = open(box, [&, way = way](TServerSentakuBox& shown) {
            EXPECT_EQ(shown.windowTitle(), QStringLiteral("共有データの選択"));
            EXPECT_EQ(shown.size(), QSize(992, 566));
            // The drive combo shows the letter Z first and the drive's folder in parentheses at
            // the end.
            EXPECT_TRUE(shown.cmbDrive()->currentText().startsWith(QStringLiteral("Z: //")));
            EXPECT_TRUE(shown.cmbDrive()->currentText().endsWith(
                QString::fromStdString(" (" + (m_root / "srv") + ")")));
            // An empty stored list is rebuilt from the folders.
            EXPECT_EQ(column(shown, server_col::kFolder),
                      (std::vector<std::string>{areaFolder(1), areaFolder(2), areaFolder(3)}));
            // The numbers follow the folder order: sv0001 is 1 and sv0003 is 3.
            EXPECT_EQ(column(shown, server_col::kNo), (std::vector<std::string>{"1", "2", "3"}));
            EXPECT_EQ(column(shown, server_col::kName)[2], "空き領域");
            // A named area's name is the DATALISTNAME from its own ini.
            EXPECT_EQ(column(shown, server_col::kName)[0], nameOf(areaFolder(1)));
            QTableView* grid = shown.PerfectGrid1();
            EXPECT_EQ(grid->columnWidth(server_col::kName), 248);
            EXPECT_FALSE(grid->isColumnHidden(server_col::kSharedIcon));
            EXPECT_TRUE(grid->isColumnHidden(server_col::kShared));
            EXPECT_EQ(shown.gridModel()->headerData(5, Qt::Horizontal).toString(),
                      QStringLiteral("データフォルダ▲"));
            // A named area is current: the captions do not depend on
            // whether the grid has the focus yet.
            shown.setCurrentRow(1);
            EXPECT_EQ(caption(shown, 2), QStringLiteral("F2:コピー"));
            EXPECT_EQ(caption(shown, 4), QStringLiteral("F4:領域追加"));
            EXPECT_EQ(caption(shown, 12), QStringLiteral("F12:選択"));
            switch (way) {
                case Way::Enter:
                    QTest::keyClick(grid, Qt::Key_Return);
                    break;
                case Way::F12:
                    QTest::keyClick(grid, Qt::Key_F12);
                    break;
                case Way::DoubleClick: {
                    // All mouse events go to the viewport at the centre of the cell that
                    // setCurrentRow made current.
                    const QRect cell = grid->visualRect(grid->currentIndex());
                    QTest::mousePress(grid->viewport(), Qt::LeftButton, Qt::NoModifier,
                                      cell.center());
                    QTest::mouseRelease(grid->viewport(), Qt::LeftButton, Qt::NoModifier,
                                        cell.center());
                    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier,
                                       cell.center());
                    break;
                }
                case Way::F12Button:
                    QTest::mouseClick(shown.commandButton(12), Qt::LeftButton);
                    break;
            }
        });
        // 1 after a choice, where the dialogs closed without one return 2.
        EXPECT_EQ(result, 1);
        EXPECT_EQ(box.chosenLocation(), location());
        EXPECT_EQ(box.chosenFolder(), areaFolder(2));
        EXPECT_EQ(box.chosenName(), nameOf(areaFolder(2)));
        // The rebuilt list was stored for drive Z with one row per area folder, 3 in all, and
        // later passes do not add rows.
        EXPECT_EQ(test::queryNumber(s_site->layout().systemDatabase,
                                    "SELECT COUNT(*) FROM SERVERDATALIST WHERE DRIVELETTER = 'Z'"),
                  3);
        // None of the four ways raises a message.
        EXPECT_TRUE(m_messages.shown().empty());
    }
}

TEST_F(ServerSentakuBoxTest, RefusedChoicesKeepTheDialogOpen)
{
    // before runs inside the shown dialog, after the list has been read, so the row is listed
    // while the folder's state has already changed.
    struct Case {
        const char* name;
        int row;
        std::function<void()> before;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"an area being made elsewhere", 2,
         [this] {
             IniFile info(areaFolder(3) + "/ndacc.ini");
             // Marks area 3 (row 2) through the ini's SHARE_STATUS; flush writes it to disk before
             // F12 reads it.
             info.writeInteger("DATASTS", "SHARE_STATUS", 2);
             ASSERT_TRUE(info.flush());
         },
         "この領域は、現在データが作成されている可能性があるため選択できません。"},
        {"an area removed meanwhile", 1, [this] { fs::remove_all(areaFolder(2)); },
         "共有サーバーが起動していない、接続が切断されている または "
         "共有サーバー上のデータ領域が削除された可能性があります。\r"
         "共有サーバーが起動している場合は [更新]ボタンを押しデータリストの再作成を行って下さ"
         "い。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case, so the count of exactly one message covers only this case.
        m_messages.clear();
        TServerSentakuBox box(DM());
        bool stayed = false;
        const int result = open(box, [&](TServerSentakuBox& shown) {
            c.before();
            shown.setCurrentRow(c.row);
            QTest::keyClick(shown.PerfectGrid1(), Qt::Key_F12);
            // Read between F12 and Esc; the Esc then ends the dialog, which gives result 2.
            stayed = shown.isVisible();
            QTest::keyClick(shown.PerfectGrid1(), Qt::Key_Escape);
        });
        EXPECT_TRUE(stayed);
        EXPECT_EQ(result, 2);
        // A refused choice sets no chosen folder.
        EXPECT_TRUE(box.chosenFolder().empty());
        ASSERT_EQ(m_messages.shown().size(), 1u);
        EXPECT_EQ(m_messages.shown()[0].text, c.message);
    }
}

// A box over the dialog that closes when Esc goes down (the assignment box,
// a message box) leaves the key's release to the dialog: that release is no
// Esc of the dialog's own.
TEST_F(ServerSentakuBoxTest, TheReleaseOfAnEscThatClosedABoxKeepsTheDialogOpen)
{
    TServerSentakuBox box(DM());
    bool stayed = false;
    const int result = open(box, [&](TServerSentakuBox& shown) {
        // The assignment box is closed by the Esc key press alone, so the matching release reaches
        // the grid afterwards.
        test::whenShown<TSharedDriveAssignBox>(
            [](TSharedDriveAssignBox& assign) { QTest::keyPress(&assign, Qt::Key_Escape); });
        // btnMount opens the assignment box modally, and this click returns only after the Esc
        // above has closed it.
        QTest::mouseClick(shown.btnMount(), Qt::LeftButton);
        // The leftover release, which must leave the dialog open.
        QTest::keyRelease(shown.PerfectGrid1(), Qt::Key_Escape);
        stayed = shown.isVisible();
        // A full Esc press and release of the dialog's own then closes it, with result 2.
        QTest::keyClick(shown.PerfectGrid1(), Qt::Key_Escape);
    });
    EXPECT_TRUE(stayed);
    EXPECT_EQ(result, 2);
}

// Copy one data set onto the empty area, add an area, refuse names that
// leave the shared folder, and delete the new area.
TEST_F(ServerSentakuBoxTest, CopyPasteAddAreaAndDelete)
{
    TServerSentakuBox box(DM());
    const std::string sourceName = nameOf(areaFolder(1));
    open(box, [&](TServerSentakuBox& shown) {
        QTableView* grid = shown.PerfectGrid1();
        // Row 0 is area 1, the source; F2 enters copy mode and marks the source's STATUS as 6.
        shown.setCurrentRow(0);
        QTest::keyClick(grid, Qt::Key_F2);
        ASSERT_TRUE(shown.core().copyMode());
        EXPECT_EQ(statusOf(areaFolder(1)), 6);
        EXPECT_EQ(caption(shown, 2), QStringLiteral("F2:貼り付け"));
        // Esc in copy mode ends it and keeps the dialog.
        QTest::keyClick(grid, Qt::Key_Escape);
        EXPECT_TRUE(shown.isVisible());
        EXPECT_FALSE(shown.core().copyMode());
        EXPECT_EQ(statusOf(areaFolder(1)), 1);

        // F2 on row 0 and then F2 on the empty row 2 pastes area 1 into area 3.
        QTest::keyClick(grid, Qt::Key_F2);
        shown.setCurrentRow(2);
        QTest::keyClick(grid, Qt::Key_F2);
        EXPECT_FALSE(shown.core().copyMode());
        EXPECT_TRUE(fs::exists(areaFolder(3) + "/ndacc.fdb"));
        // The copy takes the source's name with "～コピー" appended.
        EXPECT_EQ(nameOf(areaFolder(3)), sourceName + "～コピー");
        EXPECT_EQ(statusOf(areaFolder(3)), 1);
        EXPECT_EQ(statusOf(areaFolder(1)), 1);
        EXPECT_EQ(column(shown, server_col::kName)[2], sourceName + "～コピー");
        EXPECT_EQ(shown.currentRow(), 2);
        // No entry of the location may contain ".rendo" once the paste has finished.
        for (const auto& entry : fs::directory_iterator(location())) {
            EXPECT_EQ(entry.path().filename().string().find(".rendo"), std::string::npos)
                << "no temporary folder is left";
        }

        // 領域追加: names that are no plain folder name are refused.
        for (const char* typed : {"../outside", "..", "a/b"}) {
            // Registered again on each pass, since each F4 opens a new input box.
            test::whenShown<TInputDlgBox>([typed](TInputDlgBox& input) {
                EXPECT_EQ(input.windowTitle(), QStringLiteral("データの領域追加"));
                input.edit()->setText(QString::fromUtf8(typed));
                QTest::mouseClick(input.OKBtn(), Qt::LeftButton);
            });
            QTest::keyClick(grid, Qt::Key_F4);
        }
        EXPECT_FALSE(fs::exists(m_root / "srv/outside"));
        ASSERT_EQ(m_messages.shown().size(), 3u);
        EXPECT_EQ(m_messages.shown()[0].kind, MessageKind::Warning);
        m_messages.clear();
        QString proposed;
        // With sv0001 to sv0003 present, the box proposes sv0004, and accepting it unchanged
        // creates that folder.
        test::whenShown<TInputDlgBox>([&proposed](TInputDlgBox& input) {
            proposed = input.edit()->text();
            QTest::mouseClick(input.OKBtn(), Qt::LeftButton);
        });
        QTest::keyClick(grid, Qt::Key_F4);
        EXPECT_EQ(proposed, QStringLiteral("sv0004"));
        EXPECT_TRUE(fs::is_directory(areaFolder(4)));
        ASSERT_EQ(shown.gridModel()->rowCount(), 4);
        // The new area becomes the fourth row, which is current.
        EXPECT_EQ(shown.currentRow(), 3);
        EXPECT_EQ(column(shown, server_col::kName)[3], "新しい領域");
        // The same name again is refused.
        test::whenShown<TInputDlgBox>([](TInputDlgBox& input) {
            // The upper-case form is refused as the existing sv0004, so the name comparison
            // ignores case, and the message quotes the stored lower-case name.
            input.edit()->setText(QStringLiteral("SV0004"));
            QTest::mouseClick(input.OKBtn(), Qt::LeftButton);
        });
        QTest::keyClick(grid, Qt::Key_F4);
        ASSERT_EQ(m_messages.shown().size(), 1u);
        EXPECT_EQ(m_messages.shown()[0].text, "\"sv0004\"は既に作成されています。");

        // ﾃﾞｰﾀ削除: without agreement nothing happens, with it the area goes.
        for (bool agree : {false, true}) {
            test::whenShown<TMessageBox>([agree](TMessageBox& question) {
                EXPECT_EQ(question.windowTitle(), QStringLiteral("データの削除"));
                EXPECT_FALSE(question.OKBtn()->isEnabled());
                if (agree) {
                    question.cboxAgree()->setChecked(true);
                    QTest::mouseClick(question.OKBtn(), Qt::LeftButton);
                } else {
                    question.done(2);
                }
            });
            // The offscreen platform does not give the window back its focus
            // when a box closes, as a window manager does.
            shown.activateWindow();
            grid->setFocus();
            EXPECT_TRUE(QTest::qWaitFor([grid] { return grid->hasFocus(); }, 5000));
            // Row 3 is sv0004, the area added above; F5 acts on the current row.
            shown.setCurrentRow(3);
            QTest::keyClick(grid, Qt::Key_F5);
            EXPECT_EQ(fs::exists(areaFolder(4)), !agree);
        }
        // After the agreed delete the list is back to the three original areas.
        EXPECT_EQ(shown.gridModel()->rowCount(), 3);
    });
}

// A copy that fails half-way (a file of a kind that cannot be copied) leaves
// the target data set as it was and no half-made folder behind.
TEST_F(ServerSentakuBoxTest, AFailedPasteLeavesTheTargetAsItWas)
{
    // A named pipe in area 1 makes the copy of that area fail; mode 0600 and a return of 0 on
    // success.
    ASSERT_EQ(::mkfifo((areaFolder(1) + "/zz-pipe").c_str(), 0600), 0);
    // The target's database bytes are kept so they can be compared after the failed paste.
    const std::string before = test::readFile(areaFolder(2) + "/ndacc.fdb");
    const std::string targetName = nameOf(areaFolder(2));
    TServerSentakuBox box(DM());
    open(box, [&](TServerSentakuBox& shown) {
        QTableView* grid = shown.PerfectGrid1();
        shown.setCurrentRow(0);
        QTest::keyClick(grid, Qt::Key_F2);
        ASSERT_TRUE(shown.core().copyMode());
        // Row 1 is area 2, which already holds a data set, so the paste first asks for agreement.
        shown.setCurrentRow(1);
        // The two data sets differ: the collation asks for agreement.
        bool asked = false;
        test::whenShown<TMessageBox>([&asked](TMessageBox& question) {
            asked = true;
            EXPECT_EQ(question.windowTitle(), QStringLiteral("データ照合チェックの結果"));
            question.cboxAgree()->setChecked(true);
            QTest::mouseClick(question.OKBtn(), Qt::LeftButton);
        });
        QTest::keyClick(grid, Qt::Key_F2);
        EXPECT_TRUE(asked);
        EXPECT_FALSE(shown.core().copyMode());
    });
    // After the failure the target's bytes, name and STATUS match what they were before, and the
    // source's STATUS is back to 1.
    EXPECT_EQ(test::readFile(areaFolder(2) + "/ndacc.fdb"), before);
    EXPECT_EQ(nameOf(areaFolder(2)), targetName);
    EXPECT_EQ(statusOf(areaFolder(2)), 1);
    EXPECT_EQ(statusOf(areaFolder(1)), 1);
    for (const auto& entry : fs::directory_iterator(location())) {
        EXPECT_EQ(entry.path().filename().string().find(".rendo"), std::string::npos);
    }
    // Exactly one Error message, the one from the failed copy.
    ASSERT_EQ(m_messages.shown().size(), 1u);
    EXPECT_EQ(m_messages.shown()[0].kind, MessageKind::Error);
}

// A data set another computer has taken is neither pasted over nor
// deleted, and a taken source's claim does not travel with its copy.
TEST_F(ServerSentakuBoxTest, TakenAreasAreNeitherReplacedNorDeletedAndClaimsDoNotTravel)
{
    // The claim is a file named .rendo-taken inside the area folder.
    const auto claim = [](const std::string& folder) { return folder + "/.rendo-taken"; };
    // Both areas are claimed by another computer; area 1 is still the source.
    test::writeFile(claim(areaFolder(1)), "computer=PC-B\nmachine=\nfolder=/b/0001\nprocess=1\n");
    test::writeFile(claim(areaFolder(2)), "computer=PC-B\nmachine=\nfolder=/b/0002\nprocess=1\n");
    const std::string before = test::readFile(areaFolder(2) + "/ndacc.fdb");
    TServerSentakuBox box(DM());
    open(box, [&](TServerSentakuBox& shown) {
        QTableView* grid = shown.PerfectGrid1();
        shown.setCurrentRow(0);
        QTest::keyClick(grid, Qt::Key_F2);
        ASSERT_TRUE(shown.core().copyMode());
        shown.setCurrentRow(1);
        // Pasting over claimed area 2 is refused and leaves copy mode on, so the next paste can go
        // elsewhere.
        QTest::keyClick(grid, Qt::Key_F2);
        EXPECT_TRUE(shown.core().copyMode());
        // The offscreen platform does not give the grid its focus back after
        // the busy dialog, as a window manager does.
        shown.activateWindow();
        grid->setFocus();
        EXPECT_TRUE(QTest::qWaitFor([grid] { return grid->hasFocus(); }, 5000));
        // The paste onto empty area 3 succeeds and ends copy mode.
        shown.setCurrentRow(2);
        QTest::keyClick(grid, Qt::Key_F2);
        EXPECT_FALSE(shown.core().copyMode());
        // deleteRow refuses row 1, the claimed area 2.
        EXPECT_EQ(shown.core().deleteRow(1), false);
    });
    EXPECT_EQ(test::readFile(areaFolder(2) + "/ndacc.fdb"), before);
    // Area 2 keeps its claim, and area 3 gets the database but not area 1's claim file.
    EXPECT_TRUE(fs::exists(claim(areaFolder(2))));
    EXPECT_TRUE(fs::exists(areaFolder(3) + "/ndacc.fdb"));
    EXPECT_FALSE(fs::exists(claim(areaFolder(3))));
    // At least the paste refusal and the delete refusal; the first is the taken message.
    ASSERT_GE(m_messages.shown().size(), 2u);
    EXPECT_EQ(m_messages.shown()[0].text,
              "このデータは、他のコンピュータが取得しているため処理が行えません。");
}

// With the automatic update off a stored list is shown as it is; with it on,
// or after "更新", the folders are read again.
TEST_F(ServerSentakuBoxTest, TheListIsReadAgainWhenAskedOrAtEveryOpening)
{
    {
        // The first opening, in its own scope, stores the three-area list; the box is destroyed at
        // the closing brace.
        TServerSentakuBox box(DM());
        open(box, [](TServerSentakuBox&) {});
    }
    // sv0006 appears after the list was stored: the stored pass shows 3 rows, the automatic pass
    // 4.
    fs::create_directories(areaFolder(6));
    for (const bool automatic : {false, true}) {
        SCOPED_TRACE(automatic ? "automatic" : "stored");
        ApplicationState().SharedListAutoUpdate = automatic;
        TServerSentakuBox box(DM());
        open(box, [&](TServerSentakuBox& shown) {
            EXPECT_EQ(shown.cboxDataListUpdate()->isChecked(), automatic);
            EXPECT_EQ(shown.gridModel()->rowCount(), automatic ? 4 : 3);
        });
    }
    // sv0007 appears before this opening, with automatic update off.
    fs::create_directories(location() + "/sv0007");
    ApplicationState().SharedListAutoUpdate = false;
    m_messages.clear();
    // The recorder is set to answer No to questions from here on.
    m_messages.answer(MessageResult::No);
    TServerSentakuBox box(DM());
    open(box, [&](TServerSentakuBox& shown) {
        QTest::mouseClick(shown.btnListUpdate(), Qt::LeftButton);
        // The row count goes from 4 after the first click to 5 after the second, sv0007 being the
        // folder added.
        EXPECT_EQ(shown.gridModel()->rowCount(), 4);
        QTest::mouseClick(shown.btnListUpdate(), Qt::LeftButton);
        EXPECT_EQ(shown.gridModel()->rowCount(), 5);
        // Checking the box turns automatic update on, and after the dialog has closed the state
        // holds true.
        QTest::mouseClick(shown.cboxDataListUpdate(), Qt::LeftButton);
    });
    EXPECT_TRUE(ApplicationState().SharedListAutoUpdate);
    // Two messages, the first being the update question.
    ASSERT_EQ(m_messages.shown().size(), 2u);
    EXPECT_EQ(m_messages.shown()[0].text, "データリストの更新をおこないます。\rよろしいですか？");
}

// Stored conditions of the shared list filter it until "検索解除"; a header
// click sorts, and the sort is stored for the shared list at closing.
TEST_F(ServerSentakuBoxTest, StoredConditionsHeaderSortAndTheDetailBox)
{
    // The operator code was set in the state by the logon in SetUp.
    const std::string operatorCode = std::to_string(ApplicationState().OperatorCode);
    // One stored condition for list type 1 and this operator, in use and naming code 100074, with
    // SORTCOL and SORTTYPE 0.
    test::runSql(s_site->layout().systemDatabase,
                 "INSERT INTO KENSAKUJYOKEN(OPCODE,LISTTYPE,JYOKENUSE,DATATYPE,CODETYPE,DATACODE,"
                 "DATANAME,TANTO,DATAVER,SEIHINNAME,SORTCOL,SORTTYPE) VALUES(" +
                     operatorCode + ",1,1,0,0,'100074','',0,'','',0,0)");
    TServerSentakuBox box(DM());
    bool readOnly = false;
    open(box, [&](TServerSentakuBox& shown) {
        // The first opening rebuilds the empty list; the filter holds.
        EXPECT_EQ(column(shown, server_col::kCode), (std::vector<std::string>{"100074"}));
        // While the filter holds, cancel is enabled and search disabled; after the cancel, cancel
        // is disabled and all 3 rows show.
        ASSERT_TRUE(shown.btnSearchCancel()->isEnabled());
        EXPECT_FALSE(shown.btnSearch()->isEnabled());
        // The detail box opens with a read-only list name and is closed with done(2).
        test::whenShown<TDataSyosaiInfoBox>([&readOnly](TDataSyosaiInfoBox& detail) {
            readOnly = detail.txtListName()->isReadOnly();
            detail.done(2);
        });
        QTest::mouseClick(shown.btnDataInfo(), Qt::LeftButton);
        QTest::mouseClick(shown.btnSearchCancel(), Qt::LeftButton);
        EXPECT_FALSE(shown.btnSearchCancel()->isEnabled());
        EXPECT_EQ(shown.gridModel()->rowCount(), 3);
        QHeaderView* header = shown.PerfectGrid1()->horizontalHeader();
        // Two clicks on header section 1, aimed at its centre in viewport coordinates.
        for (int click = 0; click < 2; ++click) {
            const QPoint at(header->sectionViewportPosition(1) + header->sectionSize(1) / 2,
                            header->height() / 2);
            QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        }
        EXPECT_EQ(shown.gridModel()->headerData(1, Qt::Horizontal).toString(),
                  QStringLiteral("コード▼"));
        // The row with code 100074 comes first after the sort and keeps its number 1.
        EXPECT_EQ(column(shown, server_col::kCode)[0], "100074");
        EXPECT_EQ(column(shown, server_col::kNo)[0], "1");
    });
    EXPECT_TRUE(readOnly);
    // Read after execute has returned, so the sort was written when the dialog closed: SORTCOL 6,
    // SORTTYPE 1.
    EXPECT_EQ(
        test::queryNumber(
            s_site->layout().systemDatabase,
            "SELECT SORTCOL FROM KENSAKUJYOKEN WHERE LISTTYPE = 1 AND OPCODE = " + operatorCode),
        6);
    EXPECT_EQ(
        test::queryNumber(
            s_site->layout().systemDatabase,
            "SELECT SORTTYPE FROM KENSAKUJYOKEN WHERE LISTTYPE = 1 AND OPCODE = " + operatorCode),
        1);
}

// What the data selection calls: a record's shared list entry with its name
// and update lock into its folder, and the shared status of a folder.
TEST_F(ServerSentakuBoxTest, TheSharedEntryAndStatusForTheDataSelection)
{
    TServerSentakuBox box(DM());
    // prepare fills the core for location() without showing the dialog; the list is rebuilt to 3
    // records.
    box.prepare(location());
    ASSERT_EQ(box.core().records().size(), 3u);
    // A copy of the second record, area 2.
    TDataListRec record = box.core().records()[1];
    record.ENTTEXT = "名前を変えた";
    record.UPDATE_LOCK = 1;
    // The name and UPDATE_LOCK go both to the Z row with the same REC and into area 2's ini.
    EXPECT_TRUE(box.updateSharedEntry(record));
    EXPECT_EQ(test::queryNumber(s_site->layout().systemDatabase,
                                "SELECT COUNT(*) FROM SERVERDATALIST WHERE DRIVELETTER = 'Z' AND "
                                "UPDATE_LOCK = 1 AND REC = " +
                                    std::to_string(record.REC)),
              1);
    EXPECT_EQ(nameOf(areaFolder(2)), "名前を変えた");
    EXPECT_EQ(statusOf(areaFolder(2), "UPDATE_LOCK"), 1);
    // A folder on no shared drive has no entry to update.
    TDataListRec elsewhere = record;
    // A path on no shared drive makes updateSharedEntry return false.
    elsewhere.PASNAME = m_root / "elsewhere";
    EXPECT_FALSE(box.updateSharedEntry(elsewhere));

    struct Case {
        std::int32_t status;
        bool changed;
        std::int32_t after;
    };
    // The cases run in order on area 1, each starting from the status the previous one left: 2 is
    // set (changed), 2 again (unchanged), 3 refused (stays 2), 1 set (changed), 1 again
    // (unchanged).
    const Case cases[] = {{2, true, 2}, {2, false, 2}, {3, false, 2}, {1, true, 1}, {1, false, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        EXPECT_EQ(box.setSharedStatus(areaFolder(1), c.status), c.changed);
        EXPECT_EQ(statusOf(areaFolder(1), "SHARE_STATUS"), c.after);
    }
}

// Rows of the stored list that name folders outside the shared location
// (an absolute path elsewhere, "..", a link leading out) are never shown.
TEST_F(ServerSentakuBoxTest, StoredRowsOutsideTheLocationAreNotShown)
{
    // The outside folder holds a data set, and sv0005 is a link inside the location leading to it.
    fs::create_directories(m_root / "outside");
    fs::copy_file(fs::path(areaFolder(1)) / "ndacc.fdb",
                  fs::path(m_root / "outside") / "ndacc.fdb");
    fs::create_directory_symlink(m_root / "outside", location() + "/sv0005");
    // Four stored Z rows: area 1, the outside folder by absolute path, a path climbing out with
    // "..", and the link.
    const std::string insert =
        "INSERT INTO SERVERDATALIST(GROUPID,DRIVELETTER,REC,PASNAME,ENTTEXT) VALUES(10000,'Z',";
    test::runSql(s_site->layout().systemDatabase, insert + "1,'" + areaFolder(1) + "','本社')");
    test::runSql(s_site->layout().systemDatabase,
                 insert + "2,'" + (m_root / "outside") + "','外部')");
    test::runSql(s_site->layout().systemDatabase,
                 insert + "3,'" + location() + "/../../outside','上位')");
    test::runSql(s_site->layout().systemDatabase,
                 insert + "4,'" + location() + "/sv0005','リンク')");
    TServerSentakuBox box(DM());
    open(box, [&](TServerSentakuBox& shown) {
        // Only the row for area 1 is listed.
        EXPECT_EQ(column(shown, server_col::kName), (std::vector<std::string>{"本社"}));
    });
    // The outside data set is still there after the dialog, so it was only left out of the list.
    EXPECT_TRUE(fs::exists(m_root / "outside/ndacc.fdb"));
}

// "共有割当": a folder without the shared folder is refused with a message;
// one with it becomes a drive of the list.
TEST_F(ServerSentakuBoxTest, AssigningADriveRefillsTheList)
{
    // nas contains the rididodorir folder with one empty area; plain does not.
    fs::create_directories(m_root / "nas/rididodorir/sv0001");
    fs::create_directories(m_root / "plain");
    TServerSentakuBox box(DM());
    open(box, [&](TServerSentakuBox& shown) {
        ASSERT_EQ(shown.cmbDrive()->count(), 1);
        test::whenShown<TSharedDriveAssignBox>([&](TSharedDriveAssignBox& assign) {
            // The assignment box proposes Y: as the free letter.
            EXPECT_EQ(assign.cmbLetter()->currentText(), QStringLiteral("Y:"));
            assign.txtFolder()->setText(QString::fromStdString(m_root / "plain"));
            // The OK on plain is refused: the box stays open and one message is recorded; then nas
            // is accepted.
            QTest::mouseClick(assign.OKBtn(), Qt::LeftButton);
            EXPECT_TRUE(assign.isVisible());
            assign.txtFolder()->setText(QString::fromStdString(m_root / "nas"));
            QTest::mouseClick(assign.OKBtn(), Qt::LeftButton);
        });
        QTest::mouseClick(shown.btnMount(), Qt::LeftButton);
        // Y is listed first, before the existing Z, and the core stays on Z until a drive is
        // activated.
        ASSERT_EQ(shown.cmbDrive()->count(), 2);
        EXPECT_EQ(shown.cmbDrive()->itemText(0),
                  QString::fromStdString("Y: (" + (m_root / "nas") + ")"));
        EXPECT_EQ(shown.core().driveLetter(), "Z");
        shown.cmbDrive()->setCurrentIndex(0);
        // setCurrentIndex does not emit activated, which Qt emits only on user interaction, so the
        // signal is emitted by hand.
        emit shown.cmbDrive()->activated(0);
        EXPECT_EQ(shown.core().driveLetter(), "Y");
        // Y's only area is the empty sv0001, listed under the empty-area name.
        EXPECT_EQ(column(shown, server_col::kName), (std::vector<std::string>{"空き領域"}));
    });
    ASSERT_EQ(m_messages.shown().size(), 1u);
    EXPECT_NE(m_messages.shown()[0].text.find("共有フォルダ［rididodorir］がありません"),
              std::string::npos);
    // Nothing was chosen: open closed the dialog with done(2).
    EXPECT_EQ(box.chosenLocation(), "");
}

// The window with a taken and a damaged area into $RENDO_SCREENSHOT_DIR.
TEST_F(ServerSentakuBoxTest, Screenshots)
{
    // Area 2 gets SHARE_STATUS 2 and area 1 gets STATUS 10, each flushed before prepare reads
    // them.
    IniFile taken(areaFolder(2) + "/ndacc.ini");
    taken.writeInteger("DATASTS", "SHARE_STATUS", 2);
    ASSERT_TRUE(taken.flush());
    IniFile damaged(areaFolder(1) + "/ndacc.ini");
    damaged.writeInteger("DATASTS", "STATUS", 10);
    ASSERT_TRUE(damaged.flush());
    TServerSentakuBox box(DM());
    // prepare and show instead of execute, so the test is not blocked by a modal loop.
    box.prepare(location());
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    ASSERT_EQ(box.gridModel()->rowCount(), 3);
    // Row 0 (area 1) is painted red, and row 1 (area 2) carries the shared icon.
    EXPECT_EQ(box.gridModel()->data(box.gridModel()->index(0, 0), Qt::BackgroundRole),
              QVariant(QColor(0xFF, 0x00, 0x00)));
    EXPECT_FALSE(box.gridModel()
                     ->data(box.gridModel()->index(1, server_col::kSharedIcon), Qt::DecorationRole)
                     .value<QIcon>()
                     .isNull());
    const QPixmap picture = box.grab();
    ASSERT_FALSE(picture.isNull());
    // The picture is written only when the folder variable is set; otherwise it is rendered and
    // dropped.
    if (const QString folder = qEnvironmentVariable("RENDO_SCREENSHOT_DIR"); !folder.isEmpty()) {
        QDir().mkpath(folder);
        EXPECT_TRUE(picture.save(folder + QStringLiteral("/shared-data-selection.png")));
    }
    box.hide();
}

// Shows the dialog for a person to try under a window manager when
// RENDO_MANUAL_TRY is set (QT_QPA_PLATFORM=xcb); skipped otherwise.
TEST_F(ServerSentakuBoxTest, ManualTry)
{
    // Skipped unless the variable is set, because the dialog waits for a person.
    if (qEnvironmentVariableIsEmpty("RENDO_MANUAL_TRY")) {
        GTEST_SKIP() << "for trying the window by hand";
    }
    QtUserMessages boxes;
    // setUserMessages returns the object it replaces, here the recorder, which is put back after
    // execute.
    UserMessages* recorder = setUserMessages(&boxes);
    TServerSentakuBox box(DM());
    const int result = box.execute(location());
    setUserMessages(recorder);
    // Prints the result code and the chosen folder for the person trying the dialog.
    std::cout << "result " << result << " folder " << box.chosenFolder() << std::endl;
}

}  // namespace
}  // namespace rendo::gui
