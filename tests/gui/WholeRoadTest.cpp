/*
 * Drives the main wizard TForm1 end to end and checks what each run leaves behind. A run covers
 * the logon, the data page, the modal data selection worked with arrow keys, the output page and
 * the export. The checks read the system database, each data folder's ndacc.ini and a shared area.
 * RoadSite builds a sample site of four data sets for one installation kind. WholeRoadTest keeps
 * one site per kind in static pointers for the whole suite, and a test calls open, start, then
 * chooseInDialog, whose timer-driven answerDialog works the dialog from inside its own event loop.
 * expectClosedCleanly checks logon rows and the data list after the form has gone.
 */
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/ApplicationState.h"
#include "common/IniFile.h"
#include "database/TDM.h"
#include "firebird/Attachment.h"
#include "firebird/Cursor.h"
#include "firebird/Statement.h"
#include "firebird/Transaction.h"
#include "firebird/TransactionScope.h"
#include "platform/Paths.h"
#include "sample/SampleData.h"
#include "selection/gui/TDataSentakuBox.h"
#include "session/ProcessHook.h"
#include "session/Session.h"
#include "shell/core/StartUpChecks.h"
#include "shell/gui/TForm1.h"
#include "shell/gui/TxWizard.h"
#include "support/DatabaseTestSupport.h"
#include "support/MessageRecorder.h"
#include "support/ModuleTestSupport.h"
#include "support/ParamName.h"
#include "support/ScopedEnvironment.h"
#include "support/ShellTestSupport.h"
#include "support/TemporaryFolder.h"

namespace rendo::gui {
namespace {

namespace fs = std::filesystem;

// The code stored for operator "10": it names the shared settings section and is the OPCODE value
// a held data set records.
constexpr std::int32_t kOperator10 = 100000010;

// Shared: stand-alone, its data sets kept on a shared server's folder.
enum class Installation { StandAlone, Client, Shared };

void screenshot(QWidget& widget, const std::string& name)
{
    // Without the folder variable no picture is written.
    const QByteArray folder = qgetenv("RENDO_SCREENSHOT_DIR");
    if (folder.isEmpty()) {
        return;
    }
    fs::create_directories(folder.toStdString());
    widget.grab().save(QString::fromUtf8(folder) + "/whole-road-" + QString::fromStdString(name) +
                       ".png");
}

// The built file plugin the private server loads, beside the test program.
std::string udrFolder()
{
    return (fs::path(platform::executablePath()).parent_path().parent_path() / "udr").string();
}

// A sample installation of four data sets, stand-alone or served by a
// database server of its own.
class RoadSite {
public:
    // For Client this starts a private server first. If the server fails, the constructor returns
    // before any site is built and m_ready stays false, so open skips the test.
    explicit RoadSite(Installation installation) : m_installation(installation)
    {
        fs::path root = m_folder.path();
        if (installation == Installation::Client) {
            m_server = std::make_unique<test::OwnServer>();
            if (!m_server->ok()) {
                return;
            }
            // The server opens databases below its own folder only.
            root = fs::path(m_server->dataFolder()).parent_path();
        }
        test::SampleSiteExtras extras;
        if (installation == Installation::Shared) {
            // The sshfs mount scripts/test provides, else a local folder.
            const QByteArray mount = qgetenv("RENDO_TEST_SHARED_MOUNT");
            // With a mount, a subfolder named after the process id keeps concurrent runs apart;
            // without one, the share sits under the site's own root.
            const fs::path drive = mount.isEmpty() ? root / "share"
                                                   : fs::path(mount.toStdString()) /
                                                         ("road-" + std::to_string(::getpid()));
            fs::create_directories(drive);
            extras.sharedFolder = drive.string();
            extras.computerName = "PC-A";
        }
        // Four data sets below root/site, with the shared folder and computer name only for
        // Shared.
        m_site = std::make_unique<test::SampleSite>(root / "site", 4, 3, extras);
        if (installation == Installation::Client) {
            // A client site's ini points at the server's host and the system folder; the site is
            // ready only if that file was written.
            IniFile settings(layout().appIniFile);
            settings.writeString("SERVER", "HOSTNAME", m_server->host());
            settings.writeString("SERVER", "SYSDIR", layout().systemDir);
            m_ready = settings.flush();
            return;
        }
        m_ready = true;
    }

    bool ready() const { return m_ready; }
    bool client() const { return m_installation == Installation::Client; }
    const sample::SampleLayout& layout() const { return m_site->layout(); }
    const test::SampleSite& site() const { return *m_site; }

    // Every row of the query, its columns as text, on the system database
    // through the engine the installation uses.
    std::vector<std::string> systemRows(const std::string& sql) const
    {
        // Each row is its columns joined with "|" after each one, with a null column shown as
        // "NULL": a single column holding 1 gives "1|".
        std::vector<std::string> rows;
        onSystemDatabase([&](fb::Transaction& transaction) {
            fb::Statement statement(transaction, sql);
            auto cursor = statement.openCursor();
            while (cursor.fetch()) {
                std::string row;
                for (unsigned column = 0; column < cursor.columnCount(); ++column) {
                    row += cursor.getText(column).value_or("NULL") + "|";
                }
                rows.push_back(row);
            }
            cursor.close();
        });
        return rows;
    }
    // The data list claims version 8 for data set 4 again (its close may
    // have written the true version back).
    void claimVersion8ForDataSet4() const
    {
        onSystemDatabase([](fb::Transaction& transaction) {
            fb::Statement(transaction, "UPDATE DATALIST SET VER_MAJOR = 8 WHERE REC = 4").execute();
        });
    }

private:
    void onSystemDatabase(const std::function<void(fb::Transaction&)>& work) const
    {
        // A client attaches as host:path through the server; the other kinds open the file
        // embedded.
        fb::Attachment attachment;
        if (client()) {
            attachment.attach(m_server->host() + ":" + layout().systemDatabase,
                              fb::test::serverOptions());
        } else {
            attachment.attach(layout().systemDatabase, fb::test::embeddedOptions());
        }
        {
            fb::Transaction transaction(attachment);
            fb::TransactionScope scope(transaction);
            work(transaction);
            scope.commit();
        }
        attachment.detach();
    }

    // Members are destroyed in reverse order: the site first, then the server, then the temporary
    // folder.
    Installation m_installation;
    rendo::test::TemporaryFolder m_folder;
    // Set only for Client.
    std::unique_ptr<test::OwnServer> m_server;
    std::unique_ptr<test::SampleSite> m_site;
    bool m_ready = false;
};

std::string installationName(Installation installation)
{
    // Used for the parameterised test names and the screenshot file names.
    return installation == Installation::Client ? "Client" : "StandAlone";
}

// The wizard from the logon to the written file, with the real data
// selection opened by the data page's button and worked with its keys.
class WholeRoadTest : public ::testing::Test {
protected:
    static void TearDownTestSuite()
    {
        // The shared folder is removed before s_shared is reset because its path comes from that
        // site's summary. Errors are ignored so that suite teardown cannot fail.
        s_client.reset();
        s_standAlone.reset();
        if (s_shared) {
            std::error_code ignored;
            fs::remove_all(
                fs::path(s_shared->site().summary().sharedAreas.at(0)).parent_path().parent_path(),
                ignored);
        }
        s_shared.reset();
    }

    void open(Installation installation)
    {
        m_environment.set("RENDO_UDR_DIR", udrFolder());
        std::unique_ptr<RoadSite>& site = installation == Installation::Client   ? s_client
                                          : installation == Installation::Shared ? s_shared
                                                                                 : s_standAlone;
        // Each kind is built once per suite and reused, so later tests share the databases that
        // earlier tests changed.
        if (!site) {
            site = std::make_unique<RoadSite>(installation);
        }
        m_site = site.get();
        if (!m_site->ready()) {
            // GTEST_SKIP leaves only this function: a SetUp that calls open has its test skipped,
            // and the shared test checks IsSkipped itself.
            GTEST_SKIP() << "the private Firebird server did not start";
        }
        // The site's variables are set through the scoped environment for this test only.
        for (const auto& [name, value] : m_site->site().environment()) {
            m_environment.set(name, value);
        }
        // Global state is reset and the profile is reloaded from the program's path; each test
        // then gets a work folder named after itself.
        ApplicationState() = TSystemDef{};
        ASSERT_TRUE(loadProfile(platform::executablePath()));
        m_work = m_folder.path() / ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::create_directories(m_work);
    }
    void TearDown() override
    {
        // The form goes first, then the data selection's process entry, then the data module, and
        // the global state is cleared last.
        m_form.reset();
        unregisterProcess("VzDataSenkaku");
        freeDM();
        ApplicationState() = TSystemDef{};
    }

    // Creates, starts and shows the wizard, logs the operator on and goes to
    // the data page.
    void start(const std::string& operatorCode = "10")
    {
        const ConnectionKind kind =
            m_site->client() ? ConnectionKind::Client : ConnectionKind::StandAlone;
        m_form = std::make_unique<TForm1>(
            CallerArguments{}, [kind, operatorCode](QWidget*, Session& session) {
                // Operator "20" logs on with "user20"; any other code uses "admin".
                return session.logOn(kind, operatorCode, operatorCode == "20" ? "user20" : "admin");
            });
        ASSERT_TRUE(m_form->created());
        ASSERT_TRUE(m_form->StartApplication());
        registerDataSelection(DM());
        QSignalSpy logon(m_form.get(), &TForm1::logonFinished);
        m_form->show();
        m_form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_form.get()));
        // The logon may already have finished while the window was shown, so the wait happens only
        // when the signal has not yet arrived.
        ASSERT_TRUE(logon.size() == 1 || logon.wait(10000));
        ASSERT_TRUE(logon.front().front().toBool());
        next();
        ASSERT_EQ(page(), "page2");
    }

    template <typename Widget>
    Widget& child(const char* name)
    {
        // A missing child is reported by name.
        auto* found = m_form->findChild<Widget*>(name);
        EXPECT_NE(found, nullptr) << name;
        return *found;
    }
    std::string page() { return m_form->wizard().currentPageName().toStdString(); }
    void next() { mnemonic(Qt::Key_N); }
    void finish() { mnemonic(Qt::Key_F); }
    void mnemonic(Qt::Key letter)
    {
        QWidget* focused = QApplication::focusWidget();
        // Alt plus the letter triggers the button's mnemonic, which Qt performs as an animated
        // click. Waiting until Button2 is no longer down ensures the click has finished before the
        // test looks at the page.
        QTest::keyClick(focused != nullptr ? focused : m_form.get(), letter, Qt::AltModifier);
        auto& button = child<QPushButton>("Button2");
        EXPECT_TRUE(QTest::qWaitFor([&] { return !button.isDown(); }));
    }

    static QString company(int number)
    {
        // The name the sample data gives data set number under the default seed; the dialog and
        // the data list show it.
        return QString::fromStdString(
            sample::makeSampleCompany(number, sample::kDefaultSeed).SHOUGOU);
    }

    // The user presses the data page's button and, in the data selection,
    // moves to the row of data set number with the arrow keys and confirms
    // it with the key given. Each number is one opening of the dialog (a
    // refusal the user answers with OK opens it again).
    void chooseInDialog(const std::vector<int>& numbers, Qt::Key confirm = Qt::Key_Return)
    {
        m_pending = numbers;
        m_openings = 0;
        // The answer is queued before the click because the click opens the modal dialog and
        // returns only after it closes; the queued answer runs inside the dialog's event loop.
        QTimer::singleShot(0, m_form.get(), [this, confirm] { answerDialog(confirm, 0); });
        QTest::mouseClick(&child<QPushButton>("btnDataSentaku"), Qt::LeftButton);
        // One opening for each number given, with every number used.
        EXPECT_EQ(m_openings, numbers.size());
        EXPECT_TRUE(m_pending.empty());
        EXPECT_TRUE(QTest::qWaitForWindowActive(m_form.get()));
    }

    void answerDialog(Qt::Key confirm, int tries)
    {
        QWidget* dialog = QApplication::activeModalWidget();
        auto* grid =
            dialog != nullptr ? dialog->findChild<QAbstractItemView*>("PerfectGrid1") : nullptr;
        if (grid == nullptr || !grid->isVisible()) {
            // Polls every 25 ms, up to 400 times (about ten seconds), until the active modal
            // widget has a visible PerfectGrid1.
            if (tries < 400) {
                QTimer::singleShot(25, m_form.get(),
                                   [this, confirm, tries] { answerDialog(confirm, tries + 1); });
            } else {
                ADD_FAILURE() << "no data selection appeared";
            }
            return;
        }
        ++m_openings;
        // Takes the next number, or 0 when none is left.
        const int number = m_pending.empty() ? 0 : m_pending.front();
        if (!m_pending.empty()) {
            m_pending.erase(m_pending.begin());
        }
        const QAbstractItemModel* model = grid->model();
        // The row that shows the data set's name, else the row numbered after
        // it.
        int target = -1;
        // The first pass accepts any cell equal to the company name. The second accepts column 0
        // equal to the number as text, for example "2".
        for (int row = 0; row < model->rowCount() && target < 0; ++row) {
            for (int column = 0; column < model->columnCount(); ++column) {
                if (model->index(row, column).data().toString().trimmed() == company(number)) {
                    target = row;
                }
            }
        }
        for (int row = 0; row < model->rowCount() && target < 0; ++row) {
            if (model->index(row, 0).data().toString().trimmed() == QString::number(number)) {
                target = row;
            }
        }
        if (target < 0) {
            ADD_FAILURE() << "data set " << number << " is not listed";
            // Escape closes the dialog, so the click in chooseInDialog returns.
            QTest::keyClick(grid, Qt::Key_Escape);
            return;
        }
        grid->setFocus();
        // Each step moves one row towards the target, for at most twice the row count, so a grid
        // that ignores the keys cannot loop for ever.
        for (int step = 0; step < 2 * model->rowCount() && grid->currentIndex().row() != target;
             ++step) {
            QTest::keyClick(grid, grid->currentIndex().row() < target ? Qt::Key_Down : Qt::Key_Up);
        }
        EXPECT_EQ(grid->currentIndex().row(), target);
        screenshot(*dialog, "selection-" + std::to_string(m_openings));
        // Queued before the confirm key is pressed, because that key can lead to a refusal
        // question and a new modal dialog, and the answer must already be waiting there.
        if (!m_pending.empty()) {
            // The next opening follows the refusal the user answers.
            QTimer::singleShot(0, m_form.get(), [this, confirm] { answerDialog(confirm, 0); });
        } else {
            // A choice the dialog refuses keeps it open: fail instead of waiting
            // for ever.
            QTimer::singleShot(10000, m_form.get(), [open = QPointer<QWidget>(dialog)] {
                // The QPointer becomes null if the dialog has been deleted, so the check never
                // touches a destroyed widget.
                if (open && open->isVisible()) {
                    ADD_FAILURE() << "the data selection stayed open after the choice";
                    open->close();
                }
            });
        }
        QTest::keyClick(grid, confirm);
    }

    // The wizard closed: no logon row is left, and a database server's data
    // list is as it was before the wizard started.
    void expectClosedCleanly(const std::vector<std::string>& listBefore)
    {
        EXPECT_FALSE(m_form->isVisible());
        // Destroying the form and freeing the data module closes the connections before the logon
        // rows are counted.
        m_form.reset();
        freeDM();
        EXPECT_EQ(logonRows(), 0u);
        // The data list is compared only for a client installation.
        if (m_site->client()) {
            EXPECT_EQ(dataListRows(), listBefore);
        }
    }
    std::vector<std::string> dataListRows() const
    {
        return m_site->systemRows("SELECT * FROM DATALIST ORDER BY REC");
    }
    std::size_t logonRows() const
    {
        return m_site->systemRows("SELECT * FROM LOGONUSERLIST").size();
    }
    std::string dataStatus(int number, const char* key) const
    {
        // An empty string when the key is missing.
        return IniFile((fs::path(m_site->layout().dataFolder(number)) / "ndacc.ini").string())
            .readString("DATASTS", key, "");
    }

    static std::unique_ptr<RoadSite> s_standAlone;
    static std::unique_ptr<RoadSite> s_client;
    static std::unique_ptr<RoadSite> s_shared;
    RoadSite* m_site = nullptr;
    rendo::test::TemporaryFolder m_folder;
    test::ScopedEnvironment m_environment;
    test::MessageRecorder m_messages;
    std::unique_ptr<TForm1> m_form;
    fs::path m_work;
    std::vector<int> m_pending;
    std::size_t m_openings = 0;
};

std::unique_ptr<RoadSite> WholeRoadTest::s_standAlone;
std::unique_ptr<RoadSite> WholeRoadTest::s_client;
std::unique_ptr<RoadSite> WholeRoadTest::s_shared;

// A data set kept on the shared server, chosen with automatic transfer on:
// taken before it is connected, exported, and kept back when the wizard
// closes, with what the wizard wrote into it.
TEST_F(WholeRoadTest, ASharedDataSetIsTakenAndKeptBackAroundTheExport)
{
    open(Installation::Shared);
    if (HasFatalFailure() || IsSkipped()) {
        return;
    }
    const std::string area = m_site->site().summary().sharedAreas.at(0);
    IniFile settings(m_site->layout().iniDir + "/rendo-shared.ini");
    // Turns on automatic transfer for operator 10 in the shared settings, before the wizard
    // starts.
    settings.writeInteger("OPERATOR" + std::to_string(kOperator10), "AUTOTRANSFER", 1);
    ASSERT_TRUE(settings.flush());

    start();
    // F12 confirms the choice; while the set is held, the area carries the .rendo-taken marker and
    // DATALIST marks it with KYOYULOCK 1.
    chooseInDialog({1}, Qt::Key_F12);
    EXPECT_TRUE(m_messages.shown().empty()) << m_messages.shown().front().text;
    ASSERT_EQ(child<QTreeWidget>("listDataInfo").topLevelItem(1)->text(1), company(1));
    EXPECT_TRUE(fs::exists(area + "/.rendo-taken"));
    EXPECT_EQ(m_site->systemRows("SELECT KYOYULOCK FROM DATALIST WHERE REC = 1"),
              std::vector<std::string>{"1|"});

    next();
    ASSERT_EQ(page(), "page4");
    child<QLineEdit>("Edit4a").setText(QString::fromStdString((m_work / "shared.xml").string()));
    next();
    QSignalSpy finished(m_form.get(), &TForm1::exportFinished);
    finish();
    ASSERT_EQ(finished.size(), 1);
    EXPECT_EQ(finished.front().front().value<ExportResult>(), ExportResult::Written);
    // An empty list is passed because a shared site is not a client, so the data list is not
    // compared.
    expectClosedCleanly({});

    // After the close the marker is gone, the lock is 0, SHARE_STATUS is 1, and the shared
    // database holds the same bytes as the local copy.
    EXPECT_FALSE(fs::exists(area + "/.rendo-taken"));
    EXPECT_EQ(m_site->systemRows("SELECT KYOYULOCK FROM DATALIST WHERE REC = 1"),
              std::vector<std::string>{"0|"});
    EXPECT_EQ(IniFile(area + "/ndacc.ini").readString("DATASTS", "SHARE_STATUS"), "1");
    const std::string local = m_site->layout().dataFolder(1) + "/ndacc.fdb";
    EXPECT_EQ(test::readFile(area + "/ndacc.fdb"), test::readFile(local));
}

class WholeRoadInstallationTest : public WholeRoadTest,
                                  public ::testing::WithParamInterface<Installation> {
protected:
    void SetUp() override { open(GetParam()); }
};

TEST_P(WholeRoadInstallationTest, TheChosenDataSetIsWrittenAsTheHeadlessCommandWritesIt)
{
    // Recorded before the wizard starts, so the close can be compared against it.
    const std::vector<std::string> listBefore = dataListRows();
    start();
    chooseInDialog({2});
    EXPECT_TRUE(m_messages.shown().empty());
    const auto& list = child<QTreeWidget>("listDataInfo");
    // The data page lists four rows; row 1 labels the company and names the chosen set.
    ASSERT_EQ(list.topLevelItemCount(), 4);
    EXPECT_EQ(list.topLevelItem(1)->text(0), "会社名");
    EXPECT_EQ(list.topLevelItem(1)->text(1), company(2));
    screenshot(*m_form, "page2-" + installationName(GetParam()));

    next();
    ASSERT_EQ(page(), "page4");
    const fs::path output = m_work / "wizard.xml";
    child<QLineEdit>("Edit4a").setText(QString::fromStdString(output.string()));
    next();
    ASSERT_EQ(page(), "page5");
    QSignalSpy finished(m_form.get(), &TForm1::exportFinished);
    finish();
    ASSERT_EQ(finished.size(), 1);
    EXPECT_EQ(finished.front().front().value<ExportResult>(), ExportResult::Written);
    expectClosedCleanly(listBefore);

    // The headless program gets the same operator, a password file, data set 2's folder and its
    // own output; --client goes first for a client site.
    test::writeFile(m_work / "admin.pw", "admin\n");
    std::vector<std::string> arguments{"--operator",
                                       "10",
                                       "--password-file",
                                       (m_work / "admin.pw").string(),
                                       m_site->layout().dataFolder(2),
                                       (m_work / "headless.xml").string()};
    if (m_site->client()) {
        arguments.insert(arguments.begin(), "--client");
    }
    const test::ProgramRun headless =
        test::runExportProgram(m_work, m_site->site().environment(), arguments);
    ASSERT_EQ(headless.status, 0) << headless.err;
    const std::string written = test::readFile(output);
    EXPECT_FALSE(written.empty());
    // The wizard's output must be non-empty and identical byte for byte to the headless program's
    // output.
    EXPECT_EQ(written, test::readFile(m_work / "headless.xml"));
}

TEST_P(WholeRoadInstallationTest, AnotherChoiceReleasesTheDataSetHeldBefore)
{
    const std::vector<std::string> listBefore = dataListRows();
    start();
    chooseInDialog({2}, Qt::Key_F12);
    ASSERT_EQ(child<QTreeWidget>("listDataInfo").topLevelItem(1)->text(1), company(2));
    if (!m_site->client()) {
        // On a stand-alone site the held set records STATUS 2 and the operator's OPCODE.
        EXPECT_EQ(dataStatus(2, "STATUS"), "2");
        EXPECT_EQ(dataStatus(2, "OPCODE"), std::to_string(kOperator10));
    }

    // A new choice releases data set 2 (its STATUS goes back to 1) and holds data set 1.
    chooseInDialog({1});
    EXPECT_TRUE(m_messages.shown().empty());
    ASSERT_EQ(child<QTreeWidget>("listDataInfo").topLevelItem(1)->text(1), company(1));
    if (m_site->client()) {
        // On a client site the data list is unchanged and the one logon row is the wizard's own.
        EXPECT_EQ(dataListRows(), listBefore);
        EXPECT_EQ(logonRows(), 1u);
    } else {
        EXPECT_EQ(dataStatus(2, "STATUS"), "1");
        EXPECT_EQ(dataStatus(1, "STATUS"), "2");
        EXPECT_EQ(dataStatus(1, "OPCODE"), std::to_string(kOperator10));
    }

    // The recorder answers Yes to the question that cancelling asks.
    m_messages.answer(MessageResult::Yes);
    QTest::mouseClick(&child<QPushButton>("btnCancel"), Qt::LeftButton);
    expectClosedCleanly(listBefore);
    if (!m_site->client()) {
        // Closing the wizard releases data set 1 as well.
        EXPECT_EQ(dataStatus(1, "STATUS"), "1");
    }
}

INSTANTIATE_TEST_SUITE_P(Installations, WholeRoadInstallationTest,
                         ::testing::Values(Installation::StandAlone, Installation::Client),
                         [](const ::testing::TestParamInfo<Installation>& param) {
                             return installationName(param.param);
                         });

struct RoadRefusalCase {
    std::string name;
    Installation installation;
    std::string operatorCode;
    int dataSet;
    std::string question;
};

// The confirmation texts the refusals must show, with \r separating the lines.
const std::string kNoRights =
    "このデータを扱う権限がありません。\rデータ選択画面を開き、別のデータを選択しますか？\r";
const std::string kOldVersion =
    "このプログラムで処理できるデータバージョンに達していません。\r"
    "データバージョン:8.0.0以降のデータを選択して下さい。\r\r"
    "データ選択画面を開き、別のデータを選択しますか？\r";

class WholeRoadRefusalTest : public WholeRoadTest,
                             public ::testing::WithParamInterface<RoadRefusalCase> {
protected:
    void SetUp() override { open(GetParam().installation); }
};

TEST_P(WholeRoadRefusalTest, CancelLeavesNoSelectionAndOkOpensTheSelectionAgain)
{
    const RoadRefusalCase& c = GetParam();
    // The data list may claim a version the database does not have: the
    // selection lists data set 4 and the connection's check refuses it.
    m_site->claimVersion8ForDataSet4();
    start(c.operatorCode);
    // Cancel closes the refusal without reopening the selection.
    m_messages.answer(MessageResult::Cancel);
    chooseInDialog({c.dataSet});
    ASSERT_EQ(m_messages.shown().size(), 1u);
    EXPECT_EQ(m_messages.shown()[0].kind, MessageKind::Confirmation);
    EXPECT_EQ(m_messages.shown()[0].buttons, MessageButtons::OkCancel);
    EXPECT_EQ(m_messages.shown()[0].text, c.question);
    // No data set is chosen: the info list and DataDir stay empty, and on a stand-alone site the
    // refused set keeps STATUS 1.
    EXPECT_EQ(child<QTreeWidget>("listDataInfo").topLevelItemCount(), 0);
    EXPECT_TRUE(ApplicationState().DataDir.empty());
    if (!m_site->client()) {
        EXPECT_EQ(dataStatus(c.dataSet, "STATUS"), "1");
    }
    m_messages.clear();
    // Without a choice, Next stays on page2 and shows a single warning.
    next();
    EXPECT_EQ(page(), "page2");
    ASSERT_EQ(m_messages.shown().size(), 1u);
    EXPECT_EQ(m_messages.shown()[0].kind, MessageKind::Warning);

    // OK: the selection opens again and data set 1 is taken.
    m_site->claimVersion8ForDataSet4();
    m_messages.clear();
    m_messages.answer(MessageResult::Ok);
    // Two openings: the refused set, then after OK the reopened selection, where data set 1 is
    // taken.
    chooseInDialog({c.dataSet, 1});
    ASSERT_EQ(m_messages.shown().size(), 1u);
    EXPECT_EQ(m_messages.shown()[0].text, c.question);
    ASSERT_EQ(child<QTreeWidget>("listDataInfo").topLevelItemCount(), 4);
    EXPECT_EQ(child<QTreeWidget>("listDataInfo").topLevelItem(1)->text(1), company(1));
    next();
    EXPECT_EQ(page(), "page4");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WholeRoadRefusalTest,
    ::testing::Values(
        RoadRefusalCase{"NoRightsStandAlone", Installation::StandAlone, "20", 2, kNoRights},
        RoadRefusalCase{"NoRightsClient", Installation::Client, "20", 2, kNoRights},
        RoadRefusalCase{"OldVersionStandAlone", Installation::StandAlone, "10", 4, kOldVersion},
        RoadRefusalCase{"OldVersionClient", Installation::Client, "10", 4, kOldVersion}),
    test::ParamName());

}  // namespace
}  // namespace rendo::gui
