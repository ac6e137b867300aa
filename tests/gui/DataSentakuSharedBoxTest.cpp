// The data selection's "共有取得" and "共有保管" on two sample installations
// (PC-A and PC-B) that keep their data sets on one shared folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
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
#include "common/gui/QtUserMessages.h"
#include "common/gui/TMessageBox.h"
#include "common/gui/TxAnimeProgressDialog.h"
#include "database/TDM.h"
#include "database/TDataInfomation.h"
#include "firebird/Cursor.h"
#include "firebird/Statement.h"
#include "firebird/Transaction.h"
#include "firebird/TransactionScope.h"
#include "platform/Paths.h"
#include "selection/gui/SentakuTableModel.h"
#include "selection/gui/TDataSentakuBox.h"
#include "selection/gui/TServerSentakuBox.h"
#include "session/ProcessHook.h"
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

const char* const kInUse = "共有データは現在使用されています。";

// The shared folder: the network mount scripts/test provides, else a local
// folder declared as a shared drive.
fs::path sharedDrive(const fs::path& local)
{
    const QByteArray mount = qgetenv("RENDO_TEST_SHARED_MOUNT");
    if (mount.isEmpty()) {
        std::cout << "[ shared server ] declared local folder (no RENDO_TEST_SHARED_MOUNT)\n";
        fs::create_directories(local);
        return local;
    }
    std::cout << "[ shared server ] network file system (sshfs) at " << mount.toStdString() << "\n";
    const fs::path drive =
        fs::path(mount.toStdString()) / ("selection-" + std::to_string(::getpid()));
    fs::create_directories(drive);
    return drive;
}

class DataSentakuSharedBoxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // m_drive must be set before makeSite, because makeSite copies it into the site's shared
        // folder setting, which is what makes every site built here share one server.
        m_drive = sharedDrive(m_folder.path() / "share");
        m_siteA = makeSite("pc-a", "PC-A");
        m_environment.set("RENDO_SHARED_DRIVE_LETTERS", (m_folder.path() / "letters.ini").string());
        // Only the sample's folder is a shared drive, whatever else the machine mounts.
        const fs::path mounts = m_folder.path() / "mountinfo";
        // The line follows the /proc/self/mountinfo layout: a single ext4 root, so the sample's
        // folder is the only thing declared shared.
        test::writeFile(mounts, "22 1 8:1 / / rw - ext4 /dev/sda1 rw\n");
        m_environment.set("RENDO_MOUNTINFO", mounts.string());
        // useSite comes last so the variables set above are already in the environment when the
        // profile loads.
        useSite(*m_siteA);
    }
    void TearDown() override
    {
        leaveSite();
        // The global state is put back to a default TSystemDef so the next test does not inherit
        // this site's paths or flags.
        ApplicationState() = TSystemDef{};
        // Only the mounted case is removed here; the local fallback lies inside m_folder.
        if (!qEnvironmentVariableIsEmpty("RENDO_TEST_SHARED_MOUNT")) {
            std::error_code ignored;
            fs::remove_all(m_drive, ignored);
        }
    }

    std::unique_ptr<test::SampleSite> makeSite(const char* folder, const char* computer)
    {
        test::SampleSiteExtras extras;
        extras.sharedFolder = m_drive.string();
        extras.computerName = computer;
        // Every site made here shares m_drive, so two sites can contend for one data set.
        return std::make_unique<test::SampleSite>(m_folder.path() / folder, 2, 1, extras);
    }

    // The program started on site's installation, operator 10 logged on.
    void useSite(const test::SampleSite& site)
    {
        // The previous site's session, registration and data module are released first, before the
        // environment is switched to the new site.
        leaveSite();
        for (const auto& [name, value] : site.environment()) {
            m_environment.set(name, value);
        }
        // The state is reset before loadProfile so nothing from the last site survives into the
        // new profile.
        ApplicationState() = TSystemDef{};
        ASSERT_TRUE(loadProfile(platform::executablePath()));
        ASSERT_TRUE(StartApplication());
        // Rows of KENSAKUJYOKEN left in the site's system database are cleared so each start
        // begins without them.
        test::runSql(site.layout().systemDatabase, "DELETE FROM KENSAKUJYOKEN");
        m_session = std::make_unique<Session>(DM());
        ASSERT_TRUE(m_session->logOn(ConnectionKind::StandAlone, "10", "admin"));
        ASSERT_TRUE(m_session->loadOperatorSettings());
        // Registration is undone by leaveSite through unregisterProcess under the same name that
        // open passes to ProcessHook.
        registerDataSelection(DM());
    }
    void leaveSite()
    {
        // The session is dropped before freeDM, since it was built on DM().
        m_session.reset();
        unregisterProcess("VzDataSenkaku");
        freeDM();
    }

    // Opens the selection through ProcessHook and runs drive on it.
    int open(const std::function<void(TDataSentakuBox&)>& drive)
    {
        // driven is checked after ProcessHook returns, so a box that never showed fails the test
        // instead of passing quietly.
        bool driven = false;
        // The hook is armed before ProcessHook, which only returns once the box is closed.
        test::whenShown<TDataSentakuBox>([&](TDataSentakuBox& box) {
            driven = true;
            drive(box);
            // If drive returned early, for example through a failed ASSERT, done(2) closes the box
            // so ProcessHook can return.
            if (box.isVisible()) {
                box.done(2);
            }
        });
        const int result = ProcessHook("VzDataSenkaku", 1, "SyoriType=3");
        EXPECT_TRUE(driven);
        return result;
    }

    // Runs act on the window find answers once it shows.
    template <typename Window>
    static void whenVisible(std::function<Window*()> find, std::function<void(Window&)> act,
                            int attempts = 0)
    {
        // Polls every 10 ms by scheduling itself again, with attempts counting the polls.
        QTimer::singleShot(10, [find = std::move(find), act = std::move(act), attempts]() mutable {
            // find may answer nullptr until the window has been created.
            Window* window = find();
            if (window == nullptr || !window->isVisible()) {
                // Up to a minute: the list may be read from the server first.
                if (attempts < 6000) {
                    // Over 6000 retries at 10 ms each make the minute; after that act never runs
                    // and the caller's own checks fail.
                    whenVisible<Window>(std::move(find), std::move(act), attempts + 1);
                }
                return;
            }
            // Its showing may run the event loop before its own loop starts
            // (the queued input is flushed): act once that loop runs.
            QTimer::singleShot(100, window, [window, act = std::move(act)] { act(*window); });
        });
    }

    // Makes the row of rec current with the grid focused; false without one.
    static bool focusRec(TDataSentakuBox& box, std::int32_t rec, bool child = false)
    {
        // Rows are searched in order, and the first row matching both REC and the child flag wins.
        for (std::size_t r = 0; r < box.core().rows().size(); ++r) {
            if (box.core().recordOf(static_cast<int>(r)).REC == rec &&
                box.core().rows()[r].child == child) {
                // Focus only counts in an active window, so the box is activated first. The wait
                // below gives the focus time to arrive, and its timeout result is ignored.
                box.activateWindow();
                box.PerfectGrid1()->setFocus();
                box.setCurrentRow(static_cast<int>(r));
                (void)QTest::qWaitFor([&box] { return box.PerfectGrid1()->hasFocus(); }, 2000);
                // This refreshes the buttons' enabled state for the new current row, which callers
                // then check with isEnabled.
                box.SetCommandButton();
                return true;
            }
        }
        return false;
    }
    static const SentakuRow& currentOf(TDataSentakuBox& box)
    {
        // at() throws when there is no current row: -1 cast to size_t is SIZE_MAX, far past the
        // end.
        return box.core().rows().at(static_cast<std::size_t>(box.currentRow()));
    }

    // What a click on one of the two buttons left behind.
    struct Outcome {
        // The current row's taken flag after the click.
        bool taken = false;
        bool shared = false;
        std::int32_t currentRec = 0;
        // take and keep record whether btnKyoyuDataDown and btnKyoyuDataUp are enabled after the
        // click.
        bool take = false;
        bool keep = false;
        // The busy fields are filled only if a TxAnimeProgressDialog showed during the click.
        QString busyCaption;
        QString busyInfo;
    };
    Outcome clickOnRec(std::int32_t rec, bool keep)
    {
        // Opens the box, focuses rec, and clicks either keep (btnKyoyuDataUp) or take
        // (btnKyoyuDataDown). It then reads the current row and the buttons, and closes the box
        // with ESC.
        Outcome outcome;
        open([&](TDataSentakuBox& box) {
            ASSERT_TRUE(focusRec(box, rec));
            QPushButton* button = keep ? box.btnKyoyuDataUp() : box.btnKyoyuDataDown();
            ASSERT_TRUE(button->isEnabled());
            // Armed before the click, because the click returns only after the work the dialog
            // covers.
            test::whenShown<TxAnimeProgressDialog>([&](TxAnimeProgressDialog& busy) {
                outcome.busyCaption = busy.windowTitle();
                outcome.busyInfo = busy.info();
            });
            // The queued Yes answers the confirmation question that the click asks.
            m_messages.answer(MessageResult::Yes);
            QTest::mouseClick(button, Qt::LeftButton);
            (void)QTest::qWaitFor([&box] { return box.PerfectGrid1()->hasFocus(); }, 2000);
            box.SetCommandButton();
            outcome.taken = currentOf(box).taken;
            outcome.shared = currentOf(box).shared;
            outcome.currentRec = box.core().recordOf(box.currentRow()).REC;
            outcome.take = box.btnKyoyuDataDown()->isEnabled();
            outcome.keep = box.btnKyoyuDataUp()->isEnabled();
            QTest::mouseClick(box.ESC(), Qt::LeftButton);
        });
        return outcome;
    }

    std::string area(int number) const
    {
        // number is 1-based: area(1) is sharedAreas[0].
        return m_siteA->summary().sharedAreas.at(static_cast<std::size_t>(number - 1));
    }
    bool mentions(const std::string& text) const
    {
        // Substring match over every message recorded since the last clear.
        for (const auto& shown : m_messages.shown()) {
            if (shown.text.find(text) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

    test::TemporaryFolder m_folder;
    test::ScopedEnvironment m_environment;
    test::MessageRecorder m_messages;
    fs::path m_drive;
    std::unique_ptr<test::SampleSite> m_siteA;
    std::unique_ptr<Session> m_session;
};

// PC-A takes a data set with the button, PC-B is refused while PC-A holds
// it, PC-A keeps it back and PC-B takes it then.
TEST_F(DataSentakuSharedBoxTest, TwoComputersTakeAndKeepADataSetInTurn)
{
    const std::unique_ptr<test::SampleSite> siteB = makeSite("pc-b", "PC-B");
    // PC-B must share PC-A's areas; otherwise the refusal below proves nothing.
    ASSERT_TRUE(siteB->summary().joinedSharedAreas);

    const Outcome taken = clickOnRec(1, false);
    ASSERT_FALSE(m_messages.shown().empty());
    // front() is the first message recorded, the confirmation asked before taking.
    EXPECT_EQ(m_messages.shown().front().text, "共有データの取得を行います。よろしいですか？");
    EXPECT_EQ(m_messages.shown().front().buttons, MessageButtons::YesNo);
    EXPECT_EQ(taken.busyCaption, QStringLiteral("共有データ受信中"));
    EXPECT_EQ(taken.busyInfo, QStringLiteral("共有データから受信中…"));
    EXPECT_TRUE(taken.taken);
    EXPECT_EQ(taken.currentRec, 1);
    // Once taken, take is disabled and keep is enabled on the same row.
    EXPECT_FALSE(taken.take);
    EXPECT_TRUE(taken.keep);
    EXPECT_TRUE(TDataInfomation::HoldsSharedData(area(1), m_siteA->layout().dataFolder(1)));
    // Cleared so that mentions() below sees only PC-B's messages.
    m_messages.clear();

    useSite(*siteB);
    const Outcome refused = clickOnRec(1, false);
    EXPECT_TRUE(mentions(kInUse));
    EXPECT_FALSE(refused.taken);
    // PC-B's row stays shared, but it is not taken while PC-A holds the area.
    EXPECT_TRUE(refused.shared);
    EXPECT_EQ(refused.currentRec, 1);
    m_messages.clear();

    useSite(*m_siteA);
    // The refusal left PC-A's hold as it was.
    EXPECT_TRUE(TDataInfomation::HoldsSharedData(area(1), m_siteA->layout().dataFolder(1)));
    const Outcome kept = clickOnRec(1, true);
    ASSERT_FALSE(m_messages.shown().empty());
    EXPECT_EQ(m_messages.shown().front().text, "共有データの保管を行います。よろしいですか？");
    EXPECT_EQ(kept.busyCaption, QStringLiteral("共有データ送信中"));
    EXPECT_EQ(kept.busyInfo, QStringLiteral("共有データへ送信中…"));
    EXPECT_FALSE(kept.taken);
    EXPECT_TRUE(kept.shared);
    EXPECT_TRUE(kept.take);
    EXPECT_FALSE(kept.keep);
    // Keeping removes the area's claim file, which is what lets PC-B take it next.
    EXPECT_FALSE(fs::exists(TDataInfomation::claimFileOf(area(1))));
    m_messages.clear();

    useSite(*siteB);
    const Outcome takenByB = clickOnRec(1, false);
    EXPECT_FALSE(mentions(kInUse));
    EXPECT_TRUE(takenByB.taken);
    EXPECT_TRUE(TDataInfomation::HoldsSharedData(area(1), siteB->layout().dataFolder(1)));
}

// "共有取得" on a row that is not shared: a row with a name is refused with
// the information; an empty one opens the shared data selection, hidden
// behind it, and takes the chosen area into the row.
TEST_F(DataSentakuSharedBoxTest, AnEmptyRowTakesTheAreaChosenInTheSharedDataSelection)
{
    // A third area on the server and rows that are not shared: an empty
    // one, and one with a name.
    const fs::path third = fs::path(area(1)).parent_path() / "sv0003";
    // A third area beside area(1), built from copies of its two files.
    fs::create_directories(third);
    for (const char* file : {"ndacc.fdb", "ndacc.ini"}) {
        fs::copy_file(fs::path(area(1)) / file, third / file);
    }
    // The program is left before writing the system database directly, so the inserts land while
    // no session holds it, and useSite reads them on the next start.
    leaveSite();
    const std::string insert =
        "INSERT INTO DATALIST(REC,GROUPID,PASNAME,ENTTEXT,SHOUGOU,NETDRIVE) "
        "VALUES(";
    // REC 3 has no name and no shared flag (NETDRIVE 0), and its data folder is not created: this
    // is the empty row.
    test::runSql(m_siteA->layout().systemDatabase,
                 insert + "3,10000,'" + m_siteA->layout().dataFolder(3) + "','','',0)");
    // A folder of this computer with a data set whose row has no name yet:
    // the list update names it after the company.
    fs::create_directories(m_siteA->layout().dataFolder(4));
    for (const char* file : {"ndacc.fdb", "ndacc.ini"}) {
        fs::copy_file(fs::path(area(2)) / file, fs::path(m_siteA->layout().dataFolder(4)) / file);
    }
    test::runSql(m_siteA->layout().systemDatabase,
                 insert + "4,10000,'" + m_siteA->layout().dataFolder(4) + "','','',0)");
    useSite(*m_siteA);
    // Set after useSite, which resets the state.
    ApplicationState().SharedAutoTransfer = false;

    bool refusedWithoutBox = false;
    bool hiddenBehind = false;
    bool chosen = false;
    bool shownAgain = false;
    bool gridFocused = false;
    std::string location;
    Outcome outcome;
    std::string name;
    open([&](TDataSentakuBox& box) {
        ASSERT_TRUE(focusRec(box, 4));
        // The refresh fills row 4's name from its data set, making it a row with a name that must
        // be refused.
        box.core().refreshRow(box.currentRow());
        ASSERT_FALSE(currentOf(box).texts[sentaku_col::kName].empty());
        box.SetCommandButton();
        ASSERT_TRUE(box.btnKyoyuDataDown()->isEnabled());
        QTest::mouseClick(box.btnKyoyuDataDown(), Qt::LeftButton);
        // A refusal must come as a message only, with no server selection opened.
        refusedWithoutBox = box.serverSentakuBox() == nullptr;

        ASSERT_TRUE(focusRec(box, 3));
        ASSERT_TRUE(box.btnKyoyuDataDown()->isEnabled());
        ASSERT_FALSE(box.btnKyoyuDataUp()->isEnabled());
        // Armed before the click, since the click opens the server selection and does not return
        // until it closes.
        whenVisible<TServerSentakuBox>(
            [&box] { return box.serverSentakuBox(); },
            [&](TServerSentakuBox& server) {
                hiddenBehind = !box.isVisible();
                location = server.core().location();
                for (std::size_t r = 0; r < server.core().rows().size(); ++r) {
                    // The row is chosen by its folder text. If third is missing, the box is closed
                    // with done(2) so the click can return and the ASSERT on chosen fails.
                    if (server.core().rows()[r].texts[server_col::kFolder] == third.string()) {
                        server.setCurrentRow(static_cast<int>(r));
                        chosen = true;
                    }
                }
                if (!chosen) {
                    server.done(2);
                    return;
                }
                // Return in the grid makes the choice. A box that stays visible has not accepted
                // it.
                QTest::keyClick(server.PerfectGrid1(), Qt::Key_Return);
                if (server.isVisible()) {
                    ADD_FAILURE() << "the shared data selection did not choose the area";
                    server.done(2);
                }
            });
        QTest::mouseClick(box.btnKyoyuDataDown(), Qt::LeftButton);
        shownAgain = box.isVisible();
        (void)QTest::qWaitFor([&box] { return box.PerfectGrid1()->hasFocus(); }, 2000);
        gridFocused = box.PerfectGrid1()->hasFocus();
        box.SetCommandButton();
        outcome.taken = currentOf(box).taken;
        outcome.shared = currentOf(box).shared;
        outcome.currentRec = box.core().recordOf(box.currentRow()).REC;
        outcome.take = box.btnKyoyuDataDown()->isEnabled();
        outcome.keep = box.btnKyoyuDataUp()->isEnabled();
        name = currentOf(box).texts[sentaku_col::kName];
        QTest::mouseClick(box.ESC(), Qt::LeftButton);
    });

    // The first recorded message is row 4's refusal, answered with a single button.
    ASSERT_FALSE(m_messages.shown().empty());
    EXPECT_EQ(m_messages.shown().front().text,
              "選択したフォルダには既にデータが登録されています。\r");
    EXPECT_EQ(m_messages.shown().front().buttons, MessageButtons::Yes);
    EXPECT_TRUE(refusedWithoutBox);
    EXPECT_TRUE(hiddenBehind);
    ASSERT_TRUE(chosen);
    EXPECT_TRUE(shownAgain);
    EXPECT_TRUE(gridFocused);
    EXPECT_EQ(outcome.currentRec, 3);
    EXPECT_TRUE(outcome.shared);
    EXPECT_TRUE(outcome.taken);
    EXPECT_FALSE(outcome.take);
    EXPECT_TRUE(outcome.keep);
    EXPECT_FALSE(name.empty());
    // The server path kept in the state must equal the location the server selection showed.
    EXPECT_EQ(ApplicationState().SharedServerPath, location);
    // Taking copied the database into data folder 3.
    EXPECT_TRUE(fs::is_regular_file(fs::path(m_siteA->layout().dataFolder(3)) / "ndacc.fdb"));
    EXPECT_TRUE(TDataInfomation::HoldsSharedData(third.string(), m_siteA->layout().dataFolder(3)));
    // The chosen location is kept with the operator's settings at once.
    fb::Transaction& transaction = DM().IBTransactionDEF();
    fb::TransactionScope scope(transaction);
    fb::Statement select(transaction, "SELECT ZenkaiDrive FROM SYSDEF WHERE OPCODE = 100000010");
    fb::Cursor cursor = select.openCursor();
    ASSERT_TRUE(cursor.fetch());
    EXPECT_EQ(cursor.getText(0u).value_or(""), location);
    cursor.close();
    scope.commit();
}

// Pictures into $RENDO_SCREENSHOT_DIR: the data selection with a taken row,
// and the box another computer gets when it tries to take that data set.
TEST_F(DataSentakuSharedBoxTest, Screenshots)
{
    // With the variable empty, pictures are still grabbed and checked for null but not saved.
    const QString folder = qEnvironmentVariable("RENDO_SCREENSHOT_DIR");
    const auto save = [&folder](const QPixmap& picture, const char* name) {
        ASSERT_FALSE(picture.isNull());
        if (!folder.isEmpty()) {
            QDir().mkpath(folder);
            EXPECT_TRUE(picture.save(folder + QLatin1Char('/') + QLatin1String(name)));
        }
    };
    const std::unique_ptr<test::SampleSite> siteB = makeSite("pc-b", "PC-B");
    // PC-A takes rec 1 first, so PC-B's attempt below is refused.
    ASSERT_TRUE(clickOnRec(1, false).taken);
    open([&](TDataSentakuBox& box) {
        ASSERT_TRUE(focusRec(box, 1));
        save(box.grab(), "data-selection-shared-taken.png");
    });

    useSite(*siteB);
    // Real message boxes replace the recorder so the refusal can be grabbed. The previous handler
    // is put back after open returns.
    QtUserMessages boxes;
    UserMessages* recorder = setUserMessages(&boxes);
    bool refusalShown = false;
    open([&](TDataSentakuBox& box) {
        ASSERT_TRUE(focusRec(box, 1));
        // The refusal hook is armed inside the question's hook, before Yes is answered, because
        // answering leads to the refusal.
        test::whenShown<QMessageBox>([&](QMessageBox& question) {
            test::whenShown<TMessageBox>([&](TMessageBox& refusal) {
                refusalShown = refusal.lblMain()->text().contains(QString::fromUtf8(kInUse));
                save(refusal.grab(), "data-selection-shared-refusal.png");
                refusal.done(1);
            });
            question.done(QMessageBox::Yes);
        });
        QTest::mouseClick(box.btnKyoyuDataDown(), Qt::LeftButton);
    });
    setUserMessages(recorder);
    EXPECT_TRUE(refusalShown);
}

}  // namespace
}  // namespace rendo::gui
