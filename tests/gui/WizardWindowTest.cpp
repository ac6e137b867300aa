/*
 * Drives the export wizard window through Qt key and mouse events against a sample installation
 * built once per test suite, and checks its pages, focus, messages, close reason and the file it
 * writes. SetUp loads the site's environment and the profile, and start() then builds the form and
 * logs an operator on. next(), back() and finish() press the wizard's buttons through their
 * mnemonics. choose() registers a scripted data selection under "VzDataSenkaku" that takes the
 * folders queued in m_choices. m_messages records every message shown and hands out the answers
 * queued with answer(), in order. TearDown destroys the form before it unregisters the process and
 * frees DM, then clears the process-wide records so the next test starts empty.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <csignal>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/ApplicationState.h"
#include "common/IniFile.h"
#include "common/StopRequest.h"
#include "common/gui/QtUserMessages.h"
#include "common/gui/TxAnimeProgressDialog.h"
#include "database/ConnectedDataInfo.h"
#include "database/TDM.h"
#include "platform/Paths.h"
#include "sample/SampleData.h"
#include "selection/gui/TDataSentakuBox.h"
#include "session/ProcessHook.h"
#include "session/Session.h"
#include "shell/core/StartUpChecks.h"
#include "shell/gui/TForm1.h"
#include "shell/gui/TxWizard.h"
#include "support/MessageRecorder.h"
#include "support/ParamName.h"
#include "support/ScopedEnvironment.h"
#include "support/ShellTestSupport.h"
#include "support/TemporaryFolder.h"

namespace rendo::gui {
namespace {

namespace fs = std::filesystem;

// Expected word for word, \r breaks included, when Next is pressed on page2 with no data set
// connected, and again after a refused choice.
const std::string kNoData =
    "会計データの選択が行われていません。\r「データ選択を開く」ボタンを押して選択して下さい。";
// Expected on page4 both for an empty name and for one that ends in a delimiter, such as "/tmp/".
const std::string kNoFile =
    "中間ﾌｧｲﾙが指定されていません。\r指定してから[次へ]をｸﾘｯｸしてください。\r";
// Expected on page4 for a file placed directly in the root folder, such as "/a.xml".
const std::string kRoot =
    "ｼｽﾃﾑﾄﾞﾗｲﾌﾞ(/)直下にﾌｧｲﾙは指定できません。\r"
    "別のﾄﾞﾗｲﾌﾞまたはﾌｫﾙﾀﾞを指定してから[次へ]をｸﾘｯｸしてください。\r";
// The question asked before the wizard closes, the same for the Cancel button and for Escape.
const std::string kCancel =
    "[キャンセル]ボタンが押されました。\r連動データの作成ウィザードを終了してもよろしいですか？\r";

// Writes the widget as a picture when RENDO_SCREENSHOT_DIR names a folder.
void screenshot(QWidget& widget, const char* name)
{
    // qgetenv gives an empty array when the variable is unset, so an ordinary run writes no
    // pictures and needs no folder.
    const QByteArray folder = qgetenv("RENDO_SCREENSHOT_DIR");
    if (folder.isEmpty()) {
        return;
    }
    // create_directories does nothing if the folder already exists. A name used twice in one run
    // overwrites the earlier picture, because the file is always wizard-<name>.png.
    fs::create_directories(folder.toStdString());
    widget.grab().save(QString::fromUtf8(folder) + "/wizard-" + name + ".png");
}

// The data selection dialog as the user works it: confirms the next folder
// of the script, or cancels when none is left.
class ScriptedDataSelection final : public IProcessForm {
public:
    // Keeps a reference to the fixture's deque, not a copy, so folders pushed after registration
    // but before the click are still seen. The deque must outlive every instance.
    explicit ScriptedDataSelection(std::deque<std::string>& choices) : m_choices(choices) {}
    void SetParams(const std::vector<std::string>&) override {}
    // Each call takes the front folder, puts it into DataDir and returns 1. Once the queue is
    // empty it returns 2, which the wizard handles as a cancelled selection: with {4, 2}, the
    // first opening gives the refused set 4, the second gives set 2, and a third would cancel.
    std::int32_t Execute(std::uint8_t) override
    {
        if (m_choices.empty()) {
            return 2;
        }
        // The choice reaches the wizard only through process-wide state. SetParams ignores its
        // arguments.
        ApplicationState().DataDir = m_choices.front();
        m_choices.pop_front();
        return 1;
    }

private:
    std::deque<std::string>& m_choices;
};

// The wizard on a stand-alone sample installation: data set 1 an ordinary
// company.
class WizardWindowTest : public ::testing::Test {
protected:
    // gtest calls this once per suite, and each derived fixture below is its own suite, so each
    // one builds a fresh site. Tests in one suite share it, so changes such as deleted rows stay
    // for the tests that follow.
    static void SetUpTestSuite()
    {
        s_folder = std::make_unique<test::TemporaryFolder>();
        // Data set 2 for the operator without rights to it, 4 of data
        // version 7.9.0.
        s_site = std::make_unique<test::SampleSite>(s_folder->path() / "site", 4, 3);
    }
    // The site is released before the temporary folder that holds it.
    static void TearDownTestSuite()
    {
        s_site.reset();
        s_folder.reset();
    }

    void SetUp() override
    {
        // Every variable of the site goes into m_environment, so the wizard and the export program
        // find the sample installation.
        for (const auto& [name, value] : s_site->environment()) {
            m_environment.set(name, value);
        }
        // Cleared before the profile is read, so a DataDir or other value left by an earlier test
        // cannot leak into this one.
        ApplicationState() = TSystemDef{};
        ASSERT_TRUE(loadProfile(platform::executablePath()));
        // For a parameterized test the name includes the parameter, for example
        // "AsksBeforeItCloses/ButtonYes", so the work folder is nested and create_directories
        // makes both levels.
        m_work = s_folder->path() / ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::create_directories(m_work);
    }
    void TearDown() override
    {
        // The form goes first, while the data module still exists. The tests themselves reset the
        // form and then call freeDM in the same order.
        m_form.reset();
        unregisterProcess("VzDataSenkaku");
        freeDM();
        ApplicationState() = TSystemDef{};
        ConnectedDataInfo() = ConnectedDataInfoRec{};
    }

    // Creates, starts and shows the wizard and logs operator 10 on.
    void start(const CallerArguments& caller = {}, std::string operatorCode = "10")
    {
        // operatorCode is captured by value because the logon runs after start() may have
        // returned. Operator "20" logs on with "user20", and every other code with "admin".
        m_form = std::make_unique<TForm1>(caller, [operatorCode](QWidget*, Session& session) {
            const char* password = operatorCode == "20" ? "user20" : "admin";
            return session.logOn(ConnectionKind::StandAlone, operatorCode, password);
        });
        ASSERT_TRUE(m_form->created());
        ASSERT_TRUE(m_form->StartApplication());
        // The spy exists before show(), so a logon that finishes during the wait for activation is
        // still counted. size() == 1 accepts that case, and otherwise wait() allows up to 10 s.
        QSignalSpy logon(m_form.get(), &TForm1::logonFinished);
        m_form->show();
        m_form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_form.get()));
        ASSERT_TRUE(logon.size() == 1 || logon.wait(10000));
        // The signal's first argument is the logon's success flag.
        ASSERT_TRUE(logon.front().front().toBool());
        ASSERT_TRUE(m_form->loggedOn());
    }

    template <typename Widget>
    Widget& child(const char* name)
    {
        // The name is streamed into the failure so the missing child can be identified.
        auto* found = m_form->findChild<Widget*>(name);
        EXPECT_NE(found, nullptr) << name;
        return *found;
    }
    // Page names run "page1", "page2", "page4", "page5" in these tests. Next on page2 goes
    // straight to page4.
    std::string page() { return m_form->wizard().currentPageName().toStdString(); }
    // The wizard's buttons by their mnemonics.
    void next() { mnemonic(Qt::Key_N, "Button2"); }
    void finish() { mnemonic(Qt::Key_F, "Button2"); }
    void back() { mnemonic(Qt::Key_B, "Button1"); }
    // A mnemonic presses its button for a moment; the click follows.
    void mnemonic(Qt::Key letter, const char* buttonName)
    {
        // Alt plus the letter goes to the focused control, as the user's keys would, and the
        // mnemonic triggers the button.
        key(letter, Qt::AltModifier);
        auto& button = child<QPushButton>(buttonName);
        // The mnemonic holds the button down briefly. Waiting until it is up means the click, and
        // the handler behind it, has run.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !button.isDown(); }));
    }
    // Keys go where the user's keys go: to the focused control.
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget* focused = QApplication::focusWidget();
        // Falls back to the form when nothing has focus, so the key is not lost.
        QTest::keyClick(focused != nullptr ? focused : m_form.get(), key, modifiers);
    }
    // The user chooses the data sets in turn in the data selection that the
    // data page's button opens.
    void choose(const std::vector<int>& numbers)
    {
        // Each opening gets a new ScriptedDataSelection over the same m_choices, so the queue
        // carries over between openings within one click.
        registerProcess("VzDataSenkaku",
                        [this] { return std::make_unique<ScriptedDataSelection>(m_choices); });
        for (const int number : numbers) {
            // The folders are queued in order, one for each time the wizard opens the selection,
            // for example a refused one and then its replacement.
            m_choices.push_back(s_site->layout().dataFolder(number));
        }
        QTest::mouseClick(&child<QPushButton>("btnDataSentaku"), Qt::LeftButton);
        // The click returns only after the connection, and the window gets the keys back once the
        // busy dialog closes.
        backToTheForm();
        // An empty queue shows that the wizard opened the selection as often as choices were
        // queued.
        EXPECT_TRUE(m_choices.empty());
    }
    void selectDataSet(int number)
    {
        choose({number});
        // A connected data set fills the information list. For the sample company it has 4 lines.
        EXPECT_GT(child<QTreeWidget>("listDataInfo").topLevelItemCount(), 0);
    }
    // The busy dialog of the connection has given the keys back.
    void backToTheForm() { EXPECT_TRUE(QTest::qWaitForWindowActive(m_form.get())); }
    // The file rendo-export writes of the data set for operator 10.
    std::string headlessFile(int dataSet) const
    {
        // The password reaches the export program through a file rather than through its argument
        // list.
        test::writeFile(m_work / "admin.pw", "admin\n");
        const fs::path file = m_work / "headless.xml";
        // Runs the export program in the work folder with the site's environment, for operator 10
        // and the given data folder. A non-zero status fails the test and shows the program's
        // error output.
        const test::ProgramRun headless = test::runExportProgram(
            m_work, s_site->environment(),
            {"--operator", "10", "--password-file", (m_work / "admin.pw").string(),
             s_site->layout().dataFolder(dataSet), file.string()});
        EXPECT_EQ(headless.status, 0) << headless.err;
        return test::readFile(file);
    }
    long long logonRecords() const
    {
        // Counts the rows of LOGONUSERLIST in the system database. The tests expect 0 after the
        // wizard closes, whatever path closed it.
        return test::queryNumber(s_site->layout().systemDatabase,
                                 "SELECT COUNT(*) FROM LOGONUSERLIST");
    }

    // Shared by every test of a suite, and set and cleared only by the suite hooks above.
    static std::unique_ptr<test::TemporaryFolder> s_folder;
    static std::unique_ptr<test::SampleSite> s_site;
    test::ScopedEnvironment m_environment;
    // Records every message shown, with its kind, buttons and text, and answers from the queue
    // filled by answer().
    test::MessageRecorder m_messages;
    std::unique_ptr<TForm1> m_form;
    fs::path m_work;
    // The script of folders the registered data selection consumes, front first.
    std::deque<std::string> m_choices;
};

std::unique_ptr<test::TemporaryFolder> WizardWindowTest::s_folder;
std::unique_ptr<test::SampleSite> WizardWindowTest::s_site;

// Walks the whole wizard as a user would, then checks that its file equals the export program's
// file for the same data set and operator.
TEST_F(WizardWindowTest, WritesTheSameFileAsTheHeadlessExport)
{
    start();
    // The form's size is checked exactly.
    EXPECT_EQ(m_form->size(), QSize(677, 439));
    EXPECT_EQ(page(), "page1");
    EXPECT_FALSE(child<QPushButton>("Button1").isVisible());
    EXPECT_EQ(child<QPushButton>("Button2").text(), "次へ(&N) >");
    // Space on the first page goes to Next, not to a control of a hidden page.
    EXPECT_EQ(m_form->focusWidget(), &child<QPushButton>("Button2"));
    screenshot(*m_form, "page1");

    next();
    ASSERT_EQ(page(), "page2");
    EXPECT_TRUE(child<QPushButton>("Button1").isVisible());
    EXPECT_EQ(m_form->focusWidget(), &child<QPushButton>("btnDataSentaku"));
    // Connecting data set 1 fills the list that the following lines check.
    selectDataSet(1);
    const auto& list = child<QTreeWidget>("listDataInfo");
    ASSERT_EQ(list.topLevelItemCount(), 4);
    EXPECT_EQ(list.topLevelItem(1)->text(0), "会社名");
    EXPECT_EQ(list.columnWidth(0), 150);
    EXPECT_EQ(list.columnWidth(1), 261);
    screenshot(*m_form, "page2");

    // Next on page2 skips to page4; page3 never appears.
    next();
    ASSERT_EQ(page(), "page4");
    const fs::path output = m_work / "wizard.xml";
    auto& edit = child<QLineEdit>("Edit4a");
    // Cleared first so the typed path makes up the whole text, whatever the page put there.
    edit.clear();
    QTest::keyClicks(&edit, QString::fromStdString(output.string()));
    screenshot(*m_form, "page4");

    next();
    ASSERT_EQ(page(), "page5");
    EXPECT_EQ(child<QPushButton>("Button2").text(), "完了(&F)");
    const QString summary = child<QPlainTextEdit>("Memo5b").toPlainText();
    // The summary opens with the source header and the company line, and ends with the file path.
    EXPECT_TRUE(summary.startsWith("【連動元情報】\n 会社名        : ")) << summary.toStdString();
    EXPECT_TRUE(summary.endsWith("\n\n【中間ﾌｧｲﾙ】\n " + QString::fromStdString(output.string())))
        << summary.toStdString();
    screenshot(*m_form, "page5");
    // No message may appear before Finish.
    EXPECT_TRUE(m_messages.shown().empty());

    QSignalSpy finished(m_form.get(), &TForm1::exportFinished);
    finish();
    // The export has finished and emitted its signal by the time finish() returns, so the count is
    // checked right away.
    ASSERT_EQ(finished.size(), 1);
    EXPECT_EQ(finished.front().front().value<ExportResult>(), ExportResult::Written);
    ASSERT_EQ(m_messages.shown().size(), 1u);
    EXPECT_EQ(m_messages.shown()[0].kind, MessageKind::Information);
    EXPECT_EQ(m_messages.shown()[0].text, "中間ファイルが作成されました。\r");
    EXPECT_EQ(m_form->closeReason(), CloseReason::Created);
    EXPECT_FALSE(m_form->isVisible());
    // The logon record is gone once the wizard closes.
    EXPECT_EQ(logonRecords(), 0);
    // The form and the data module are released before the file is read and the export program
    // runs against the same data.
    m_form.reset();
    freeDM();

    const std::string written = test::readFile(output);
    EXPECT_FALSE(written.empty());
    EXPECT_EQ(written, headlessFile(1));
}

// The hand-over, the summary and the run take the data set the session
// connected: process-wide records pointed at another data set after the
// choice (as a framework dialog could) change neither the file nor whose
// use the close records.
TEST_F(WizardWindowTest, TheChosenDataSetIsWrittenWhenTheProcessRecordsMove)
{
    start();
    next();
    selectDataSet(1);
    // The process records are moved to set 3 and the connected record is cleared after the choice.
    // This is done again before Finish, below.
    ApplicationState().DataDir = s_site->layout().dataFolder(3);
    ConnectedDataInfo() = ConnectedDataInfoRec{};
    next();
    ASSERT_EQ(page(), "page4");
    const fs::path output = m_work / "wizard.xml";
    auto& edit = child<QLineEdit>("Edit4a");
    edit.clear();
    QTest::keyClicks(&edit, QString::fromStdString(output.string()));
    next();
    ASSERT_EQ(page(), "page5");
    ApplicationState().DataDir = s_site->layout().dataFolder(3);
    finish();
    EXPECT_EQ(m_form->closeReason(), CloseReason::Created);
    m_form.reset();
    freeDM();
    // DATASTS/STATUS is read with a default of 0 from both sets' ndacc.ini. Once the form is gone,
    // both must hold 1: the one chosen and the one DataDir was moved to.
    for (const int dataSet : {1, 3}) {
        EXPECT_EQ(IniFile(s_site->layout().dataFolder(dataSet) + "/ndacc.ini")
                      .readInteger("DATASTS", "STATUS", 0),
                  1)
            << dataSet;
    }
    // Matching the export program's file for set 1 shows that the run used the connected set, not
    // DataDir.
    EXPECT_TRUE(test::readFile(output) == headlessFile(1))
        << "the file differs from the command's of the data set chosen";
}

// Enter presses the focused button, as Space does.
TEST_F(WizardWindowTest, EnterPressesTheFocusedButton)
{
    start();
    ASSERT_EQ(QApplication::focusWidget(), &child<QPushButton>("Button2"));
    // Return on the focused Next button moves to page2.
    key(Qt::Key_Return);
    EXPECT_EQ(page(), "page2");
    child<QPushButton>("Button1").setFocus();
    // Keypad Enter arrives as Key_Enter with KeypadModifier, and it presses Back here.
    key(Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(page(), "page1");
}

TEST_F(WizardWindowTest, AFileThatCannotBeSavedKeepsTheWizardOpen)
{
    start();
    next();
    selectDataSet(1);
    next();
    // A folder where the file should be, made after the file page's check
    // passed: the save fails.
    const fs::path blocked = m_work / "blocked.xml";
    auto& edit = child<QLineEdit>("Edit4a");
    edit.setText(QString::fromStdString(blocked.string()));
    next();
    ASSERT_EQ(page(), "page5");
    fs::create_directories(blocked);
    QSignalSpy finished(m_form.get(), &TForm1::exportFinished);
    finish();
    ASSERT_EQ(finished.size(), 1);
    // The result is SaveFailed, one Error message shows the cause, and the wizard stays on page5
    // with closeReason Failed.
    EXPECT_EQ(finished.front().front().value<ExportResult>(), ExportResult::SaveFailed);
    // Only the cause, no outcome message.
    ASSERT_EQ(m_messages.shown().size(), 1u);
    EXPECT_EQ(m_messages.shown()[0].kind, MessageKind::Error);
    EXPECT_NE(m_messages.shown()[0].text, "中間ファイルの作成に失敗しました。\r");
    EXPECT_TRUE(m_form->isVisible());
    EXPECT_EQ(page(), "page5");
    EXPECT_EQ(m_form->closeReason(), CloseReason::Failed);
}

TEST_F(WizardWindowTest, ARegisterWithoutAssetsIsANoticeAndFinishCanBePressedAgain)
{
    // Deletes every asset row of data set 3. This holds for the rest of the suite.
    test::runSql(s_site->layout().companyDatabase(3), "DELETE FROM KS_SISAN");
    start();
    next();
    selectDataSet(3);
    next();
    child<QLineEdit>("Edit4a").setText(QString::fromStdString((m_work / "none.xml").string()));
    next();
    ASSERT_EQ(page(), "page5");
    // Finish is pressed twice, and each press must add exactly one message while the wizard stays
    // open, so the second round shows the first left the wizard usable.
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        finish();
        // Shown from the export's thread, in order, on the window's thread.
        ASSERT_EQ(m_messages.shown().size(), static_cast<std::size_t>(round));
        EXPECT_EQ(m_messages.shown().back().kind, MessageKind::Information);
        EXPECT_EQ(
            m_messages.shown().back().text.rfind("対象の減価償却資産が登録されていません。\r", 0),
            0u)
            << m_messages.shown().back().text;
        EXPECT_TRUE(m_form->isVisible());
        EXPECT_EQ(page(), "page5");
        EXPECT_EQ(m_form->closeReason(), CloseReason::Cancelled);
        // Neither round may create the output file.
        EXPECT_FALSE(fs::exists(m_work / "none.xml"));
    }
}

TEST_F(WizardWindowTest, Page2WithoutDataWarnsAndFocusesTheDataButton)
{
    start();
    next();
    ASSERT_EQ(page(), "page2");
    // Focus is moved away first so the next check sees the warning move it to the data button.
    child<QPushButton>("Button2").setFocus();
    next();
    EXPECT_EQ(page(), "page2");
    ASSERT_EQ(m_messages.shown().size(), 1u);
    EXPECT_EQ(m_messages.shown()[0].kind, MessageKind::Warning);
    EXPECT_EQ(m_messages.shown()[0].text, kNoData);
    EXPECT_EQ(m_form->focusWidget(), &child<QPushButton>("btnDataSentaku"));

    // Without a data selection dialog the button tells why nothing opens.
    m_messages.clear();
    // No process is registered under "VzDataSenkaku" in this test, so the button reports an error
    // instead of opening anything.
    QTest::mouseClick(&child<QPushButton>("btnDataSentaku"), Qt::LeftButton);
    ASSERT_EQ(m_messages.shown().size(), 1u);
    EXPECT_EQ(m_messages.shown()[0].kind, MessageKind::Error);
    EXPECT_EQ(m_messages.shown()[0].text,
              "処理を起動するためのインターフェースが実装されていません。\r"
              "ライブラリのロードに失敗した可能性があります。");
}

TEST_F(WizardWindowTest, TheFileDialogPutsItsChoiceIntoTheOutputPage)
{
    start();
    next();
    selectDataSet(1);
    next();
    ASSERT_EQ(page(), "page4");
    const fs::path existing = m_work / "previous.xml";
    test::writeFile(existing, "<x/>");
    auto& edit = child<QLineEdit>("Edit4a");
    edit.setText(QString::fromStdString(existing.string()));

    QString title;
    QStringList filters;
    QString suffix;
    QStringList preselected;
    // mouseClick blocks inside the file dialog's modal loop, and this zero-delay timer fires
    // inside that loop. It reads the dialog, then picks a file and accepts. The ASSERT_NE leaves
    // only the lambda.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        title = dialog->windowTitle();
        filters = dialog->nameFilters();
        suffix = dialog->defaultSuffix();
        preselected = dialog->selectedFiles();
        screenshot(*dialog, "file-dialog");
        // The name is given without a suffix so the check below sees the default suffix added.
        dialog->selectFile(QString::fromStdString((m_work / "chosen").string()));
        // QFileDialog declares accept() protected. The call goes through QDialog's public
        // accept(), and the virtual call still reaches QFileDialog's own.
        static_cast<QDialog*>(dialog)->accept();
    });
    QTest::mouseClick(&child<QPushButton>("BitBtn4a"), Qt::LeftButton);
    EXPECT_EQ(title, "中間ﾌｧｲﾙの指定");
    EXPECT_EQ(filters, (QStringList{"中間ﾌｧｲﾙ (*.xml)", "すべてのﾌｧｲﾙ(*.*) (*)"}));
    EXPECT_EQ(suffix, "xml");
    EXPECT_EQ(preselected, (QStringList{QString::fromStdString(existing.string())}));
    // The default suffix completes a name typed without one.
    EXPECT_EQ(edit.text().toStdString(), (m_work / "chosen.xml").string());
}

TEST_F(WizardWindowTest, ChoosingAgainListsTheNewChoiceAndACancelKeepsIt)
{
    start();
    next();
    selectDataSet(1);
    const auto& list = child<QTreeWidget>("listDataInfo");
    // Built with the same generator and default seed as the site, so it gives the company name
    // stored in that data set.
    const auto company = [](int number) {
        return QString::fromStdString(
            sample::makeSampleCompany(number, sample::kDefaultSeed).SHOUGOU);
    };
    ASSERT_EQ(list.topLevelItem(1)->text(1), company(1));

    // Data set 4 is too old; the user chooses again.
    m_messages.answer(MessageResult::Ok);
    choose({4, 2});
    ASSERT_EQ(m_messages.shown().size(), 1u);
    EXPECT_EQ(m_messages.shown()[0].kind, MessageKind::Confirmation);
    ASSERT_EQ(list.topLevelItemCount(), 4);
    EXPECT_EQ(list.topLevelItem(1)->text(1), company(2));
    EXPECT_EQ(ApplicationState().DataDir, s_site->layout().dataFolder(2));

    // A cancelled dialog connects data set 2 again and leaves its lines.
    m_messages.clear();
    // An empty queue makes Execute return 2 at once. The list and DataDir must still show set 2,
    // and no message may appear.
    choose({});
    EXPECT_TRUE(m_messages.shown().empty());
    ASSERT_EQ(list.topLevelItemCount(), 4);
    EXPECT_EQ(list.topLevelItem(1)->text(1), company(2));
    EXPECT_EQ(ApplicationState().DataDir, s_site->layout().dataFolder(2));
    next();
    EXPECT_EQ(page(), "page4");
}

TEST_F(WizardWindowTest, TheConnectionRunsUnderTheBusyDialog)
{
    start();
    next();
    // The dialog paints itself before the connection starts: a timer runs.
    QStringList shown;
    // With m_form as context, the zero-delay timer fires once the event loop runs during the
    // connection. It records the titles of the busy dialogs that are visible at that moment.
    QTimer::singleShot(0, m_form.get(), [&] {
        for (const auto* dialog : m_form->findChildren<TxAnimeProgressDialog*>()) {
            if (dialog->isVisible()) {
                shown.append(dialog->windowTitle());
            }
        }
    });
    selectDataSet(1);
    EXPECT_EQ(shown, QStringList{"接続中"});
    // After the connection, no busy dialog may still be visible.
    for (const auto* dialog : m_form->findChildren<TxAnimeProgressDialog*>()) {
        EXPECT_FALSE(dialog->isVisible());
    }
}

// One refused connection: the name used for the test, the operator who logs on, the data set
// chosen and the text the question must have.
struct RefusalCase {
    std::string name;
    std::string operatorCode;
    int dataSet;
    // The module reports the failed connection before the offer.
    bool reportedFirst;
    std::string message;
};

class WizardRefusedDataTest : public WizardWindowTest,
                              public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(WizardRefusedDataTest, OffersToChooseAgainAndKeepsNoSelection)
{
    const RefusalCase& c = GetParam();
    start({}, c.operatorCode);
    next();
    // When the failure is reported first, that report takes Ok and the question after it takes
    // Cancel. Otherwise Cancel answers the question.
    if (c.reportedFirst) {
        m_messages.answer(MessageResult::Ok);
    }
    m_messages.answer(MessageResult::Cancel);
    choose({c.dataSet});
    ASSERT_EQ(m_messages.shown().size(), c.reportedFirst ? 2u : 1u);
    EXPECT_EQ(m_messages.shown().back().kind, MessageKind::Confirmation);
    EXPECT_EQ(m_messages.shown().back().buttons, MessageButtons::OkCancel);
    EXPECT_EQ(m_messages.shown().back().text, c.message);
    // After a refusal, the list is empty and DataDir holds nothing.
    EXPECT_EQ(child<QTreeWidget>("listDataInfo").topLevelItemCount(), 0);
    EXPECT_TRUE(ApplicationState().DataDir.empty());
    // Nothing is selected, so the page is not left.
    m_messages.clear();
    next();
    EXPECT_EQ(page(), "page2");
    ASSERT_EQ(m_messages.shown().size(), 1u);
    EXPECT_EQ(m_messages.shown()[0].text, kNoData);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WizardRefusedDataTest,
    ::testing::Values(RefusalCase{"OldDataVersion", "10", 4, false,
                                  "このプログラムで処理できるデータバージョンに達していません。\r"
                                  "データバージョン:8.0.0以降のデータを選択して下さい。\r\r"
                                  "データ選択画面を開き、別のデータを選択しますか？\r"},
                      RefusalCase{"NoRights", "20", 2, false,
                                  "このデータを扱う権限がありません。\r"
                                  "データ選択画面を開き、別のデータを選択しますか？\r"},
                      RefusalCase{"MissingFolder", "10", 9, true,
                                  "データの接続に失敗しました。\r"
                                  "データ選択画面を開き、別のデータを選択しますか？\r"}),
    test::ParamName());

// A text typed into the file field, and the warning that must keep page4 open.
struct OutputCase {
    std::string name;
    std::string text;
    std::string warning;
};

class WizardOutputTest : public WizardWindowTest,
                         public ::testing::WithParamInterface<OutputCase> {};

TEST_P(WizardOutputTest, RefusesAFileThePageCannotTake)
{
    const OutputCase& c = GetParam();
    start();
    next();
    selectDataSet(1);
    next();
    ASSERT_EQ(page(), "page4");
    auto& edit = child<QLineEdit>("Edit4a");
    edit.clear();
    // keyClicks with an empty text types nothing, so the field stays empty.
    QTest::keyClicks(&edit, QString::fromStdString(c.text));
    next();
    EXPECT_EQ(page(), "page4");
    ASSERT_EQ(m_messages.shown().size(), 1u);
    EXPECT_EQ(m_messages.shown()[0].kind, MessageKind::Warning);
    EXPECT_EQ(m_messages.shown()[0].text, c.warning);

    // Back and forth again hands the data set over once more.
    back();
    EXPECT_EQ(page(), "page2");
    EXPECT_EQ(child<QPushButton>("Button2").text(), "次へ(&N) >");
    next();
    EXPECT_EQ(page(), "page4");
}

INSTANTIATE_TEST_SUITE_P(Cases, WizardOutputTest,
                         ::testing::Values(OutputCase{"Empty", "", kNoFile},
                                           OutputCase{"EndsInADelimiter", "/tmp/", kNoFile},
                                           OutputCase{"DirectlyInTheRoot", "/a.xml", kRoot}),
                         test::ParamName());

struct CancelCase {
    std::string name;
    // Whether the close is asked for by Escape or by the Cancel button, and the answer given to
    // the question.
    bool byEscape;
    MessageResult answer;
};

class WizardCancelTest : public WizardWindowTest,
                         public ::testing::WithParamInterface<CancelCase> {};

TEST_P(WizardCancelTest, AsksBeforeItCloses)
{
    const CancelCase& c = GetParam();
    start();
    next();
    selectDataSet(1);
    m_messages.answer(c.answer);
    if (c.byEscape) {
        key(Qt::Key_Escape);
    } else {
        QTest::mouseClick(&child<QPushButton>("btnCancel"), Qt::LeftButton);
    }
    ASSERT_EQ(m_messages.shown().size(), 1u);
    // An information message with Yes and No, not a question mark.
    EXPECT_EQ(m_messages.shown()[0].kind, MessageKind::Information);
    EXPECT_EQ(m_messages.shown()[0].buttons, MessageButtons::YesNo);
    EXPECT_EQ(m_messages.shown()[0].text, kCancel);
    // No keeps the wizard on page2, and closeReason reads Failed while it stays open.
    if (c.answer == MessageResult::No) {
        EXPECT_TRUE(m_form->isVisible());
        EXPECT_EQ(page(), "page2");
        EXPECT_EQ(m_form->closeReason(), CloseReason::Failed);
        return;
    }
    // Yes hides the form, records Cancelled and leaves no logon record.
    EXPECT_FALSE(m_form->isVisible());
    EXPECT_EQ(m_form->closeReason(), CloseReason::Cancelled);
    EXPECT_EQ(logonRecords(), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, WizardCancelTest,
                         ::testing::Values(CancelCase{"ButtonYes", false, MessageResult::Yes},
                                           CancelCase{"ButtonNo", false, MessageResult::No},
                                           CancelCase{"EscapeYes", true, MessageResult::Yes},
                                           CancelCase{"EscapeNo", true, MessageResult::No}),
                         test::ParamName());

struct StopCase {
    std::string name;
    // The dialog open when the stop comes: the data selection itself, or the
    // question after a refused data set.
    bool question;
};

class WizardStopTest : public WizardWindowTest, public ::testing::WithParamInterface<StopCase> {
protected:
    void TearDown() override
    {
        // The stop request is process-wide, so it is cleared before the base TearDown, and the
        // next test starts without a stop pending.
        clearStopRequest();
        WizardWindowTest::TearDown();
    }
};

TEST_P(WizardStopTest, ClosesTheOpenDialogAndEndsWithOneCloseDown)
{
    const StopCase& c = GetParam();
    start();
    next();
    // Real message boxes stand in for the recorder here, so the question is a QMessageBox the
    // timer can find. The recorder is put back after the click.
    gui::QtUserMessages boxes;
    UserMessages* recorder = setUserMessages(&boxes);
    // For the question, the scripted selection gives the old set 4, so the wizard asks. Otherwise
    // the real selection box is registered with DM().
    if (c.question) {
        // Data set 4 is too old: the question to choose again opens.
        m_choices.push_back(s_site->layout().dataFolder(4));
        registerProcess("VzDataSenkaku",
                        [this] { return std::make_unique<ScriptedDataSelection>(m_choices); });
    } else {
        registerDataSelection(DM());
    }
    // The stop comes as the program's signal watcher brings it, once the
    // dialog is open; should the wizard never come back, the test ends.
    QTimer watch;
    int rounds = 0;
    // Checks every 20 ms. When the expected modal window is active and no stop has come yet, it
    // requests SIGTERM and stops the form. After 1500 rounds, about 30 s, it aborts, because a
    // modal loop that never returns would otherwise hang the run.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QWidget* open = QApplication::activeModalWidget();
        const bool expected = c.question ? qobject_cast<QMessageBox*>(open) != nullptr
                                         : qobject_cast<TDataSentakuBox*>(open) != nullptr;
        if (stopSignal() == 0 && expected) {
            requestStop(SIGTERM);
            m_form->stop();
        }
        if (++rounds > 1500) {
            std::fputs("the wizard did not come back from its dialogs after the stop\n", stderr);
            std::abort();
        }
    });
    watch.start(20);
    // Returns only once the dialogs opened by the click have closed.
    QTest::mouseClick(&child<QPushButton>("btnDataSentaku"), Qt::LeftButton);
    EXPECT_NE(stopSignal(), 0);
    // Waits up to 10 s for the form to hide.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !m_form->isVisible(); }, 10000));
    watch.stop();
    setUserMessages(recorder);
    // Every top-level window must be hidden, dialogs included, and the class name identifies any
    // that is not.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        EXPECT_FALSE(window->isVisible()) << window->metaObject()->className();
    }
    EXPECT_EQ(m_form->closeReason(), CloseReason::Failed);
    EXPECT_EQ(logonRecords(), 0);
    // Nothing ran against the closed databases.
    EXPECT_FALSE(fs::exists(fs::path(ApplicationState().LogDir) / "ErrFbAccess.log"));
}

INSTANTIATE_TEST_SUITE_P(Cases, WizardStopTest,
                         ::testing::Values(StopCase{"DataSelection", false},
                                           StopCase{"ChooseAgainQuestion", true}),
                         test::ParamName());

TEST_F(WizardWindowTest, CallerModeSkipsTheFilePage)
{
    // In caller mode the output path comes from outputFileArg, so page4 is left out.
    const fs::path output = m_work / "caller.xml";
    CallerArguments caller;
    caller.callerMode = true;
    // The caller values are passed as given. Only the window, the file and the close reason are
    // checked.
    caller.callerWindow = 0;
    caller.callerMessage = 1025;
    caller.callerParam = 3;
    caller.outputFileArg = output.string();
    start(caller);
    EXPECT_EQ(m_form->wizard().pageNames(), (QStringList{"page1", "page2", "page5"}));
    next();
    selectDataSet(1);
    next();
    ASSERT_EQ(page(), "page5");
    const QString summary = child<QPlainTextEdit>("Memo5b").toPlainText();
    EXPECT_FALSE(summary.contains("【中間ﾌｧｲﾙ】")) << summary.toStdString();
    screenshot(*m_form, "page5-caller");
    finish();
    // No created message for a caller: it reads the close reason.
    EXPECT_TRUE(m_messages.shown().empty());
    EXPECT_EQ(m_form->closeReason(), CloseReason::Created);
    EXPECT_TRUE(fs::exists(output));
}

// Tests the busy dialog alone, with a plain widget of the wizard's size as its owner.
TEST(WizardProgressTest, ShowsItsCaptionAndABusyBar)
{
    QWidget owner;
    owner.resize(677, 439);
    TxAnimeProgressDialog dialog(QStringLiteral("連動データの作成中"),
                                 QStringLiteral("連動データの作成中です…"), &owner);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "連動データの作成中");
    screenshot(dialog, "progress");
    // Escape and the close command do not end the step.
    QTest::keyClick(&dialog, Qt::Key_Escape);
    dialog.close();
    // Escape and close() leave the dialog visible. Only finish() hides it.
    EXPECT_TRUE(dialog.isVisible());
    dialog.finish();
    EXPECT_FALSE(dialog.isVisible());
}

}  // namespace
}  // namespace rendo::gui
