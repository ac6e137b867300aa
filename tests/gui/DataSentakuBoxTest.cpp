// The data selection window on a sample installation.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "ModalDialogs.h"
#include "common/ApplicationSettings.h"
#include "common/ApplicationState.h"
#include "common/IniFile.h"
#include "common/gui/TMessageBox.h"
#include "common/gui/TxAnimeProgressDialog.h"
#include "database/TDM.h"
#include "firebird/Attachment.h"
#include "firebird/Cursor.h"
#include "firebird/Statement.h"
#include "firebird/Transaction.h"
#include "firebird/TransactionScope.h"
#include "platform/Paths.h"
#include "selection/gui/SentakuTableModel.h"
#include "selection/gui/TDataSentakuBox.h"
#include "selection/gui/TDataSyosaiInfoBox.h"
#include "session/ProcessHook.h"
#include "session/Session.h"
#include "shell/core/ApplicationStartUp.h"
#include "shell/core/DataCheck.h"
#include "shell/core/StartUpChecks.h"
#include "support/ClientSampleSite.h"
#include "support/DatabaseTestSupport.h"
#include "support/MessageRecorder.h"
#include "support/ScopedEnvironment.h"
#include "support/ShellTestSupport.h"
#include "support/TemporaryFolder.h"

namespace rendo::gui {
namespace {

namespace fs = std::filesystem;

// The %1 is filled with m_major by open. The fields are separated by carriage returns.
const char* const kParameters =
    "SyoriType=3\rJyokenSet=1\rDataType=-13\rCodeType=0\rDataVerMajor=%1";

class DataSentakuBoxTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The site is built once for the whole suite. Any test that changes a data set's info file
        // or DATALIST columns sets them back before it ends.
        s_folder = std::make_unique<test::TemporaryFolder>();
        s_site = std::make_unique<test::SampleSite>(s_folder->path() / "site", 5, 1);
    }
    static void TearDownTestSuite()
    {
        s_site.reset();
        s_folder.reset();
    }
    void SetUp() override
    {
        // The site's environment is set for each test through the scoped member, and undone when
        // the fixture is destroyed.
        for (const auto& [name, value] : s_site->environment()) {
            m_environment.set(name, value);
        }
        ApplicationState() = TSystemDef{};
        ASSERT_TRUE(loadProfile(platform::executablePath()));
        ASSERT_TRUE(StartApplication());
        // Saved search and sort conditions are emptied, so a sort chosen in one test does not
        // carry into the next.
        test::runSql(s_site->layout().systemDatabase, "DELETE FROM KENSAKUJYOKEN");
    }
    void TearDown() override
    {
        // The order matters: the session ends first, then the registration, then the connection,
        // and the state is reset last.
        m_session.reset();
        unregisterProcess("VzDataSenkaku");
        freeDM();
        ApplicationState() = TSystemDef{};
    }

    void logOn(const std::string& operatorCode, ConnectionKind kind = ConnectionKind::StandAlone)
    {
        m_session = std::make_unique<Session>(DM());
        // Operator "20" logs on with "user20"; every other operator uses "admin".
        const char* password = operatorCode == "20" ? "user20" : "admin";
        ASSERT_TRUE(m_session->logOn(kind, operatorCode, password));
        ASSERT_TRUE(m_session->loadOperatorSettings());
        // The registration must follow the logon. It is undone by
        // unregisterProcess("VzDataSenkaku") in TearDown and in the loop bodies.
        registerDataSelection(DM());
    }

    // Opens the selection through ProcessHook and runs drive on the open
    // dialog; answers the hook's result.
    int open(const std::function<void(TDataSentakuBox&)>& drive)
    {
        // With m_major "10", the string ends in "DataVerMajor=10".
        const QString parameters = QString::fromLatin1(kParameters).arg(m_major);
        bool driven = false;
        int attempts = 0;
        // Waits until the dialog is the modal window, then drives it.
        std::function<void()> attempt;
        // Capturing by reference holds only because ProcessHook blocks until the dialog closes. It
        // tries up to 500 times at 10 ms intervals. When attempts run out, it closes whatever
        // other modal window is up so the hook can return, and driven stays false.
        attempt = [&] {
            auto* box = qobject_cast<TDataSentakuBox*>(QApplication::activeModalWidget());
            if (box == nullptr || !box->isVisible()) {
                if (++attempts < 500) {
                    QTimer::singleShot(10, attempt);
                } else if (QWidget* other = QApplication::activeModalWidget()) {
                    other->close();
                }
                return;
            }
            driven = true;
            drive(*box);
            // If drive left the dialog open, it is closed with 2 so that ProcessHook returns.
            if (box->isVisible()) {
                box->done(2);
            }
        };
        // The first attempt is queued before the blocking hook and runs once the dialog's modal
        // loop starts.
        QTimer::singleShot(0, attempt);
        const int result = ProcessHook("VzDataSenkaku", 1, parameters.toStdString());
        EXPECT_TRUE(driven);
        return result;
    }

    // A number of the data list row rec, read through the program's own
    // connection to the system database.
    static long long listedNumber(const std::string& column, std::int32_t rec)
    {
        // The read goes through the program's own transaction, so it also works on the client
        // site, whose database is not s_site's. It returns -1 when no row matches or the column is
        // NULL.
        fb::Transaction& transaction = DM().IBTransactionDEF();
        fb::TransactionScope scope(transaction);
        fb::Statement select(transaction,
                             "SELECT " + column + " AS N FROM DATALIST WHERE REC = :REC");
        select.setInt32("REC", rec);
        fb::Cursor cursor = select.openCursor();
        const long long value = cursor.fetch() ? cursor.getInt32("N").value_or(-1) : -1;
        cursor.close();
        scope.commit();
        return value;
    }

    static void clickHeader(TDataSentakuBox& box, int column)
    {
        QHeaderView* header = box.PerfectGrid1()->horizontalHeader();
        // The click point is the middle of the header section, in viewport coordinates, so it
        // works even when the grid is scrolled.
        const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                        header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    }
    static std::string codeOfCurrent(TDataSentakuBox& box)
    {
        const int row = box.currentRow();
        // Column 1 of a row's texts is the data code. The function returns an empty string when no
        // row is current (row -1).
        return row < 0 ? std::string() : box.core().rows()[static_cast<std::size_t>(row)].texts[1];
    }
    // Types text into the grid and waits for the search to land.
    static void typeCode(TDataSentakuBox& box, const char* text)
    {
        QTest::keyClicks(box.PerfectGrid1(), QString::fromLatin1(text));
        // Typing shows the incremental search field. Its disappearance, waited for up to 5 s,
        // marks the search as finished.
        EXPECT_TRUE(box.txtIncSerch()->isVisible());
        EXPECT_TRUE(QTest::qWaitFor([&box] { return !box.txtIncSerch()->isVisible(); }, 5000));
    }

    static std::unique_ptr<test::TemporaryFolder> s_folder;
    static std::unique_ptr<test::SampleSite> s_site;
    test::ScopedEnvironment m_environment;
    test::MessageRecorder m_messages;
    std::unique_ptr<Session> m_session;
    // "10" is used until a test reads the real major version of a data set.
    QString m_major = QStringLiteral("10");
};

std::unique_ptr<test::TemporaryFolder> DataSentakuBoxTest::s_folder;
std::unique_ptr<test::SampleSite> DataSentakuBoxTest::s_site;

TEST_F(DataSentakuBoxTest, SortsSearchesAndChoosesWithEachWayOfChoosing)
{
    enum class Way { Enter, F12, DoubleClick, F12Button };
    struct Case {
        const char* name;
        std::string operatorCode;
        Way way;
    };
    // Operator 20 has no rights to data set 2: the dialog does not check
    // them, the connection afterwards does.
    const std::vector<Case> cases = {
        {"Enter", "10", Way::Enter},
        {"F12 key", "10", Way::F12},
        {"double click", "10", Way::DoubleClick},
        {"F12 button, operator without rights", "20", Way::F12Button},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case logs on again, because the end of the loop body ends the session.
        logOn(c.operatorCode);
        // Only data sets at data set 1's major version are listed. That is why four rows appear
        // and the older data set 4 is left out.
        m_major = QString::number(test::queryNumber(
            s_site->layout().systemDatabase, "SELECT VER_MAJOR FROM DATALIST WHERE REC = 1"));
        // With no current data set, the dialog opens on row 0.
        ApplicationState().DataDir.clear();
        const int result = open([&](TDataSentakuBox& box) {
            EXPECT_EQ(box.windowTitle(), QStringLiteral("データ選択"));
            EXPECT_EQ(box.size(), QSize(992, 564));
            ASSERT_EQ(box.gridModel()->rowCount(), 4) << "data set 4 is of an older version";
            // Two clicks on the data name column sort it descending, which the header marks with
            // ▼.
            clickHeader(box, 2);
            clickHeader(box, 2);
            EXPECT_EQ(box.gridModel()->headerData(2, Qt::Horizontal).toString(),
                      QStringLiteral("データ名  ▼"));
            EXPECT_EQ(box.currentRow(), 0);
            typeCode(box, "100074");
            EXPECT_EQ(codeOfCurrent(box), "100074");
            EXPECT_EQ(box.F12()->text(), QStringLiteral("F12:選択"));
            QTableView* grid = box.PerfectGrid1();
            switch (c.way) {
                case Way::Enter:
                    QTest::keyClick(grid, Qt::Key_Return);
                    break;
                case Way::F12:
                    QTest::keyClick(grid, Qt::Key_F12);
                    break;
                case Way::DoubleClick: {
                    const QRect cell = grid->visualRect(grid->currentIndex());
                    // A double click begins with a press on the same cell.
                    QTest::mousePress(grid->viewport(), Qt::LeftButton, Qt::NoModifier,
                                      cell.center());
                    QTest::mouseRelease(grid->viewport(), Qt::LeftButton, Qt::NoModifier,
                                        cell.center());
                    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier,
                                       cell.center());
                    break;
                }
                case Way::F12Button:
                    QTest::mouseClick(box.F12(), Qt::LeftButton);
                    break;
            }
        });
        // Code 100074 is data set 2, so choosing it returns 1 and makes its folder the data
        // folder.
        EXPECT_EQ(result, 1);
        EXPECT_EQ(ApplicationState().DataDir, s_site->layout().dataFolder(2));
        EXPECT_FALSE(ApplicationState().SelectedListFolder.empty());
        EXPECT_TRUE(m_messages.shown().empty());
        // The sort chosen in the dialog is saved for this operator with SORTCOL 1.
        EXPECT_EQ(test::queryNumber(s_site->layout().systemDatabase,
                                    "SELECT SORTCOL FROM KENSAKUJYOKEN WHERE LISTTYPE = 0 AND "
                                    "OPCODE = " +
                                        std::to_string(ApplicationState().OperatorCode)),
                  1);
        // The session and registration are undone per case, so the next logOn starts clean.
        m_session.reset();
        unregisterProcess("VzDataSenkaku");
    }
}

TEST_F(DataSentakuBoxTest, TheSearchWrapsAndEscCancelsKeepingThePreviousData)
{
    logOn("10");
    m_major = QString::number(test::queryNumber(s_site->layout().systemDatabase,
                                                "SELECT VER_MAJOR FROM DATALIST WHERE REC = 1"));
    // With data set 3 current, the dialog opens focused on its code, 100111.
    ApplicationState().DataDir = s_site->layout().dataFolder(3);
    const int result = open([&](TDataSentakuBox& box) {
        EXPECT_EQ(codeOfCurrent(box), "100111") << "the current data is focused";
        // Starting the search from the last row shows that it wraps around to find 100037.
        box.setCurrentRow(box.gridModel()->rowCount() - 1);
        typeCode(box, "10003");
        EXPECT_EQ(codeOfCurrent(box), "100037");
        // "zz" matches no code, so the current row stays where it was.
        typeCode(box, "zz");
        EXPECT_EQ(codeOfCurrent(box), "100037");
        QTest::keyClick(box.PerfectGrid1(), Qt::Key_Escape);
    });
    EXPECT_EQ(result, 2);
    // Esc returns 2 and leaves the data folder and the selected list folder as they were.
    EXPECT_EQ(ApplicationState().DataDir, s_site->layout().dataFolder(3));
    EXPECT_TRUE(ApplicationState().SelectedListFolder.empty());
    EXPECT_TRUE(m_messages.shown().empty());
}

TEST_F(DataSentakuBoxTest, ABusyDataSetShowsTheStateBoxAndTheDialogStays)
{
    IniFile info(s_site->layout().dataInfoFile(2));
    // Data set 2 is marked as in use by another operator. The mark is restored after the dialog
    // closes, because the site is shared.
    info.writeInteger("DATASTS", "STATUS", 2);
    info.writeInteger("DATASTS", "OPCODE", 100000020);
    ASSERT_TRUE(info.flush());
    logOn("10");
    m_major = QString::number(test::queryNumber(s_site->layout().systemDatabase,
                                                "SELECT VER_MAJOR FROM DATALIST WHERE REC = 1"));
    ApplicationState().DataDir = s_site->layout().dataFolder(1);
    QString caption;
    QString mainText;
    bool stillOpen = false;
    const int result = open([&](TDataSentakuBox& box) {
        typeCode(box, "100074");
        // The answer is queued before Return, so it runs inside the state box's modal loop and
        // closes it with 1.
        QTimer::singleShot(0, [&] {
            auto* stateBox = qobject_cast<TMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(stateBox, nullptr);
            caption = stateBox->windowTitle();
            mainText = stateBox->lblMain()->text();
            stateBox->done(1);
        });
        QTest::keyClick(box.PerfectGrid1(), Qt::Key_Return);
        // After the refusal, the selection dialog must still be open.
        stillOpen = box.isVisible();
        QTest::mouseClick(box.ESC(), Qt::LeftButton);
    });
    info.writeInteger("DATASTS", "STATUS", 1);
    info.writeInteger("DATASTS", "OPCODE", 0);
    info.flush();

    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(result, 2);
    EXPECT_EQ(ApplicationState().DataDir, s_site->layout().dataFolder(1));
    EXPECT_EQ(caption, QStringLiteral("選択データの状態"));
    EXPECT_TRUE(mainText.startsWith(QStringLiteral("このデータは、使用中のため処理が行えません。")))
        << mainText.toStdString();
}

// Folders tell letter case apart: "情報" shows what the data set's own
// folder holds, and names the folder as it is.
TEST_F(DataSentakuBoxTest, TheDetailBoxShowsTheDataSetOfAFolderInLowerCase)
{
    const std::string folder = s_site->layout().dataFolder(2);
    // The folder must contain a lowercase letter, or the check on its name would prove nothing.
    ASSERT_NE(folder.find_first_of("abcdefghijklmnopqrstuvwxyz"), std::string::npos);
    logOn("10");
    m_major = QString::number(test::queryNumber(s_site->layout().systemDatabase,
                                                "SELECT VER_MAJOR FROM DATALIST WHERE REC = 2"));
    ApplicationState().DataDir = folder;
    DetailContents seen;
    QString folderHint;
    bool boxShown = false;
    open([&](TDataSentakuBox& box) {
        std::function<void()> look;
        int attempts = 0;
        // The detail box is polled for in the same way open polls for the dialog, for up to 500
        // tries at 10 ms.
        look = [&] {
            auto* detail = qobject_cast<TDataSyosaiInfoBox*>(QApplication::activeModalWidget());
            if (detail == nullptr || !detail->isVisible()) {
                if (++attempts < 500) {
                    QTimer::singleShot(10, look);
                }
                return;
            }
            boxShown = true;
            seen = detail->contents();
            folderHint = detail->findChild<QLabel*>(QStringLiteral("lblDataFolder"))->toolTip();
            detail->done(2);
        };
        QTimer::singleShot(0, look);
        QTest::mouseClick(box.btnDataInfo(), Qt::LeftButton);
    });
    ASSERT_TRUE(boxShown);
    EXPECT_NE(seen.companyName, kNotSet);
    EXPECT_NE(seen.code, kNotSet);
    EXPECT_NE(seen.entries, kNotSet);
    // The tooltip begins with the folder exactly as spelled, followed by "|".
    EXPECT_TRUE(folderHint.startsWith(QString::fromStdString(folder + "|")))
        << folderHint.toStdString();
}

// A data set left "使用中" by a wizard that was killed (its use mark and its
// logon record stay behind) is cleared through "情報" and can then be chosen:
// the data check behind the button finds the sound data set sound, in a
// stand-alone installation (embedded engine) and as a client of a server.
TEST_F(DataSentakuBoxTest, AStaleUseIsClearedThroughTheDetailBoxAndTheDataSetIsChosen)
{
    struct Case {
        const char* name;
        ConnectionKind kind;
    };
    const Case cases[] = {{"stand-alone", ConnectionKind::StandAlone},
                          {"client of a server", ConnectionKind::Client}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool standAlone = c.kind == ConnectionKind::StandAlone;
        std::unique_ptr<test::ClientSampleSite> client;
        std::string dataFolder = s_site->layout().dataFolder(2);
        if (!standAlone) {
            // The client case needs the shared sample server and is skipped when that server
            // cannot be reached.
            client = std::make_unique<test::ClientSampleSite>(test::SampleServer::Shared, 3, 1);
            if (!client->ok()) {
                GTEST_SKIP() << client->skipReason();
            }
            dataFolder = client->layout().dataFolder(2);
            // The client's environment replaces the site's. The connection and state are then
            // rebuilt so that the program starts as a client.
            for (const auto& [name, value] : client->environment()) {
                m_environment.set(name, value);
            }
            freeDM();
            ApplicationState() = TSystemDef{};
            ASSERT_TRUE(loadProfile(platform::executablePath()));
            ASSERT_TRUE(StartApplication());
        }
        // What the killed wizard left: its logon record, whose attachment is
        // gone, and (stand-alone) the data set's use mark.
        const std::string informationFile = platform::joinPath(dataFolder, "ndacc.ini");
        // The data set's use mark in its information file is written only in the stand-alone case.
        if (standAlone) {
            IniFile information(informationFile);
            information.writeInteger("DATASTS", "STATUS", 2);
            information.writeInteger("DATASTS", "OPCODE", 100000010);
            ASSERT_TRUE(information.flush());
        }
        const std::string staleLogon =
            "INSERT INTO LOGONUSERLIST (OPCODE, GROUPID, OPERATORCODE, PCNAME, ATTACHMENTID, "
            "DBUSER) VALUES (100000010, 10000, 10, '" +
            ApplicationState().PcName + "', 999999999, '" + std::string(settings::kDefaultDbUser) +
            "')";
        // Stand-alone writes the logon row straight into the database file. A client attaches to
        // the server and commits the row there.
        if (standAlone) {
            test::runSql(s_site->layout().systemDatabase, staleLogon);
        } else {
            fb::Attachment system;
            system.attach(client->host() + ":" + client->layout().systemDatabase,
                          fb::test::serverOptions());
            fb::Transaction transaction(system);
            fb::TransactionScope scope(transaction);
            fb::Statement(transaction, staleLogon).execute();
            scope.commit();
        }
        logOn("10", c.kind);
        // The main window's data check, run for every data set.
        const DataCheckHookScope dataCheck(DM());
        ApplicationState().DataCheckSetting = 1;
        // The version is read through the program's connection, because in the client case the
        // system database is the server's.
        m_major = QString::number(listedNumber("VER_MAJOR", 2));
        ApplicationState().DataDir.clear();

        QString refusal;
        DetailContents detail;
        bool detailShown = false;
        int damageMark = -1;
        const int result = open([&](TDataSentakuBox& box) {
            int row = -1;
            // The row for data set 2 is found by record number, since the list order is not fixed.
            for (std::size_t r = 0; r < box.core().rows().size(); ++r) {
                if (box.core().recordOf(static_cast<int>(r)).REC == 2) {
                    row = static_cast<int>(r);
                }
            }
            ASSERT_GE(row, 0);
            box.setCurrentRow(row);
            // Only stand-alone carries the use mark: there, Return is refused first and the state
            // box is answered, while the dialog stays open.
            if (standAlone) {
                test::whenShown<TMessageBox>([&](TMessageBox& stateBox) {
                    refusal = stateBox.lblMain()->text();
                    stateBox.done(1);
                });
                QTest::keyClick(box.PerfectGrid1(), Qt::Key_Return);
                ASSERT_TRUE(box.isVisible());
            }
            test::whenShown<TDataSyosaiInfoBox>([&](TDataSyosaiInfoBox& detailBox) {
                detailShown = true;
                detail = detailBox.contents();
                // The clear-state box is ticked only when it is shown. OK is clicked when it is
                // visible, and Cancel otherwise.
                if (detailBox.cboxClearState()->isVisible()) {
                    detailBox.cboxClearState()->setChecked(true);
                }
                QTest::mouseClick(
                    detailBox.OKBtn()->isVisible() ? detailBox.OKBtn() : detailBox.CancelBtn(),
                    Qt::LeftButton);
            });
            QTest::mouseClick(box.btnDataInfo(), Qt::LeftButton);
            // The damage mark after the detail box closes must be 0, meaning the check found the
            // data set sound.
            damageMark = box.core().recordOf(box.currentRow()).DATA_STATUS;
            EXPECT_EQ(box.F12()->text(), QStringLiteral("F12:選択"));
            QTest::keyClick(box.PerfectGrid1(), Qt::Key_Return);
        });
        // Both marks are read before the session and connection are released, because listedNumber
        // needs the connection.
        const long long listedMark = listedNumber("DATA_STATUS", 2);
        const int statusAfter = IniFile(informationFile).readInteger("DATASTS", "STATUS", 0);
        m_session.reset();
        unregisterProcess("VzDataSenkaku");
        freeDM();

        EXPECT_TRUE(detailShown);
        EXPECT_EQ(detail.clearStateOffered, standAlone);
        EXPECT_NE(detail.companyName, kNotSet);
        EXPECT_EQ(damageMark, 0);
        EXPECT_EQ(listedMark, 0);
        EXPECT_EQ(result, 1);
        EXPECT_EQ(ApplicationState().DataDir, dataFolder);
        if (standAlone) {
            EXPECT_TRUE(
                refusal.startsWith(QStringLiteral("このデータは、使用中のため処理が行えません。")))
                << refusal.toStdString();
            // The detail box reset the status to 1. The OPCODE is also cleared so the shared site
            // is left unused.
            EXPECT_EQ(statusAfter, 1);
            IniFile information(informationFile);
            information.writeInteger("DATASTS", "STATUS", 1);
            information.writeInteger("DATASTS", "OPCODE", 0);
            information.flush();
        }
        // Neither "damaged" nor "the check could not run".
        EXPECT_TRUE(m_messages.shown().empty()) << m_messages.shown().front().text;
        m_messages.clear();
    }
}

// "更新" asks, reads every row again under the busy dialog, which offers to
// stop, and keeps the current data set current.
TEST_F(DataSentakuBoxTest, TheListUpdateRunsUnderTheBusyDialogAndKeepsTheCurrentRow)
{
    logOn("10");
    m_major = QString::number(test::queryNumber(s_site->layout().systemDatabase,
                                                "SELECT VER_MAJOR FROM DATALIST WHERE REC = 1"));
    ApplicationState().DataDir = s_site->layout().dataFolder(3);
    QString caption;
    QString info;
    bool cancelOffered = false;
    std::string codeBefore;
    std::string codeAfter;
    bool busyLeft = true;
    const int result = open([&](TDataSentakuBox& box) {
        // The last row is made current, so keeping it after the update is not a default.
        box.setCurrentRow(box.gridModel()->rowCount() - 1);
        codeBefore = codeOfCurrent(box);
        test::whenShown<TxAnimeProgressDialog>([&](TxAnimeProgressDialog& busy) {
            caption = busy.windowTitle();
            info = busy.info();
            cancelOffered = busy.cancelButton() != nullptr && busy.cancelButton()->isVisible();
        });
        // Yes is preset for the confirmation the update asks.
        m_messages.answer(MessageResult::Yes);
        QTest::mouseClick(box.btnListUpdate(), Qt::LeftButton);
        codeAfter = codeOfCurrent(box);
        // No progress dialog child and no override cursor may be left behind after the update.
        busyLeft = !box.findChildren<TxAnimeProgressDialog*>().isEmpty() ||
                   QApplication::overrideCursor() != nullptr;
        QTest::mouseClick(box.ESC(), Qt::LeftButton);
    });
    EXPECT_EQ(result, 2);
    ASSERT_EQ(m_messages.shown().size(), 1u);
    EXPECT_EQ(m_messages.shown()[0].text, "データリストの更新をおこないます。\rよろしいですか？");
    EXPECT_EQ(caption, QStringLiteral("更新中"));
    EXPECT_EQ(info, QStringLiteral("データリストの更新中…"));
    EXPECT_TRUE(cancelOffered);
    EXPECT_FALSE(codeBefore.empty());
    EXPECT_EQ(codeAfter, codeBefore);
    EXPECT_FALSE(busyLeft);
}

// Pictures of the window in both kinds of installation into
// $RENDO_SCREENSHOT_DIR; the server look is faked on the stand-alone site.
TEST_F(DataSentakuBoxTest, Screenshots)
{
    const QString folder = qEnvironmentVariable("RENDO_SCREENSHOT_DIR");
    // A locked, a shared and a damaged row for the icons and colours.
    const std::string database = s_site->layout().systemDatabase;
    // Data sets 3, 4 and 5 are given a lock, a shared drive and a damaged status for the picture.
    // All three columns are reset at the end.
    test::runSql(database, "UPDATE DATALIST SET DATALOCK = 20 WHERE REC = 3");
    test::runSql(database, "UPDATE DATALIST SET NETDRIVE = 1 WHERE REC = 5");
    test::runSql(database, "UPDATE DATALIST SET DATA_STATUS = 1 WHERE REC = 4");
    logOn("10");
    ApplicationState().DataDir = s_site->layout().dataFolder(2);
    // The box is built directly with SetParams rather than through ProcessHook, once per server
    // mode. Only ServerMode changes between the two pictures.
    for (const ServerModeKind mode : {ServerModeKind::StandAlone, ServerModeKind::Client}) {
        ApplicationState().ServerMode = mode;
        TDataSentakuBox box(DM());
        box.SetParams({"SyoriType=3"});
        box.prepare();
        box.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
        const QPixmap picture = box.grab();
        ASSERT_FALSE(picture.isNull());
        if (!folder.isEmpty()) {
            QDir().mkpath(folder);
            const QString name = mode == ServerModeKind::StandAlone
                                     ? QStringLiteral("/data-selection-standalone.png")
                                     : QStringLiteral("/data-selection-server.png");
            EXPECT_TRUE(picture.save(folder + name));
        }
        box.hide();
    }
    // Stand-alone mode is restored before the session and connection are released.
    ApplicationState().ServerMode = ServerModeKind::StandAlone;
    m_session.reset();
    freeDM();
    test::runSql(database, "UPDATE DATALIST SET DATALOCK = 0, NETDRIVE = 0, DATA_STATUS = 0");
}

}  // namespace
}  // namespace rendo::gui
