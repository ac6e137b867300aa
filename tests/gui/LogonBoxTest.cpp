/*
 * Drives the logon dialog and the server settings dialog through their controls, over settings
 * files in per-test folders. A sample stand-alone site is built once for the logon suite and
 * shared. Each logon test copies the site's settings file into its own work folder, so settings it
 * writes stay local to that test. SetUp resets the application state, builds a Session on DM() and
 * a TLogonBox on that session. TearDown removes them in the reverse order and frees DM(). The
 * server settings tests write a small settings file of their own, and driveOf is checked directly
 * without a dialog.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/ApplicationState.h"
#include "common/IniFile.h"
#include "database/DataCheckHook.h"
#include "database/TDM.h"
#include "selection/gui/TAppIniCreateBox.h"
#include "selection/gui/TLogonBox.h"
#include "session/Session.h"
#include "support/MessageRecorder.h"
#include "support/ModuleTestSupport.h"
#include "support/ShellTestSupport.h"
#include "support/TemporaryFolder.h"

namespace rendo::gui {
namespace {

// One text for every refused logon, whether the code or the password is wrong.
const char* const kWrongCode =
    "コードまたはパスワードが違います。\r正しいコードまたはパスワードを入力して下さい。";

// The logon dialog on a stand-alone sample installation (operators 10
// "admin" and 20 "user20"), driven through its controls.
class LogonBoxTest : public ::testing::Test {
protected:
    // s_folder is made first and reset last, so the shared site is always removed before its
    // folder.
    static void SetUpTestSuite()
    {
        s_folder = std::make_unique<test::TemporaryFolder>();
        s_site = std::make_unique<test::SampleSite>(s_folder->path() / "site", 1, 0);
    }
    static void TearDownTestSuite()
    {
        s_site.reset();
        s_folder.reset();
    }

    void SetUp() override
    {
        TSystemDef& state = ApplicationState();
        // The whole state is reset before any field is set, so nothing from an earlier test stays.
        state = TSystemDef{};
        state.AppIniFile = (m_work.path() / "ndzaimu.ini").string();
        test::writeFile(state.AppIniFile, test::readFile(s_site->layout().appIniFile));
        state.LogDir = m_work.path().string();
        state.PcName = "PC-01";
        state.GroupId = 10000;
        state.AppDisplayName = "ソルテ連動コンポーネント";
        // Cleared so that no hook set elsewhere runs during a logon.
        DataCheckHook() = nullptr;
        m_session = std::make_unique<Session>(DM());
        m_box = std::make_unique<TLogonBox>(*m_session);
    }
    void TearDown() override
    {
        // The box refers to the session, so it goes first. freeDM leaves the next test with an
        // unconnected DM().
        m_box.reset();
        m_session.reset();
        freeDM();
        ApplicationState() = TSystemDef{};
    }

    // Each call reads the file again, so it shows what the dialog last wrote.
    IniFile settings() const { return IniFile(ApplicationState().AppIniFile); }
    void writeSetting(const char* section, const char* key, const std::string& value)
    {
        IniFile file(ApplicationState().AppIniFile);
        file.writeString(section, key, value);
        // An ASSERT in this void helper only returns from the helper; the calling test still goes
        // on.
        ASSERT_TRUE(file.flush());
    }

    void logOnWith(const char* code, const char* password)
    {
        m_box->show();
        // Both edits are cleared so repeated calls do not append to the last attempt. Typing
        // through keyClicks makes the edits' input limits apply.
        m_box->txtOpCode()->clear();
        m_box->txtPassword()->clear();
        QTest::keyClicks(m_box->txtOpCode(), QString::fromUtf8(code));
        QTest::keyClicks(m_box->txtPassword(), QString::fromUtf8(password));
        QTest::mouseClick(m_box->OKBtn(), Qt::LeftButton);
    }

    test::MessageRecorder messages;
    std::unique_ptr<Session> m_session;
    std::unique_ptr<TLogonBox> m_box;
    test::TemporaryFolder m_work;

    static std::unique_ptr<test::TemporaryFolder> s_folder;
    static std::unique_ptr<test::SampleSite> s_site;
};

std::unique_ptr<test::TemporaryFolder> LogonBoxTest::s_folder;
std::unique_ptr<test::SampleSite> LogonBoxTest::s_site;

TEST_F(LogonBoxTest, OperatorLogsOnThroughTheKeyboardAlone)
{
    ASSERT_TRUE(m_box->initOk());
    m_box->show();
    EXPECT_EQ(m_box->focusWidget(), m_box->txtOpCode());
    EXPECT_TRUE(m_box->btnSA()->isChecked());
    EXPECT_FALSE(m_box->btnServerSettei()->isEnabled());

    QTest::keyClicks(m_box->txtOpCode(), QStringLiteral("10"));
    QTest::keyClick(m_box->txtOpCode(), Qt::Key_Tab);
    QTest::keyClicks(m_box->txtPassword(), QStringLiteral("admin"));
    QTest::keyClick(m_box->txtPassword(), Qt::Key_Return);
    // Enter in the password only moves on: nothing is checked yet.
    EXPECT_EQ(m_box->focusWidget(), m_box->OKBtn());
    EXPECT_FALSE(m_session->loggedOn());
    QTest::keyClick(m_box->OKBtn(), Qt::Key_Return);

    EXPECT_EQ(m_box->result(), QDialog::Accepted);
    EXPECT_TRUE(m_session->loggedOn());
    EXPECT_TRUE(messages.shown().empty());
    EXPECT_EQ(ApplicationState().OperatorNo, 10);
    EXPECT_EQ(ApplicationState().ServerMode, ServerModeKind::StandAlone);
    // A stand-alone logon is recorded as CONNECT 0.
    EXPECT_EQ(settings().readString("APPLICATION", "CONNECT"), "0");
}

TEST_F(LogonBoxTest, EditsTakeOnlyWhatTheyMayHold)
{
    m_box->show();
    // The code edit drops every non-digit, "1a2-b3" becoming "123".
    QTest::keyClicks(m_box->txtOpCode(), QStringLiteral("1a2-b3"));
    EXPECT_EQ(m_box->txtOpCode()->text(), QStringLiteral("123"));
    // The edit holds at most nine digits: "123" plus "4567890123" stops at "123456789", and the
    // rest is dropped.
    QTest::keyClicks(m_box->txtOpCode(), QStringLiteral("4567890123"));
    EXPECT_EQ(m_box->txtOpCode()->text(), QStringLiteral("123456789"));
    QTest::keyClicks(m_box->txtPassword(), QStringLiteral("abcdefghijklmnopqrs"));
    // 16 of the 19 typed characters are kept.
    EXPECT_EQ(m_box->txtPassword()->text().size(), 16);
    EXPECT_EQ(m_box->txtPassword()->echoMode(), QLineEdit::Password);
    // isVisibleTo checks the group edit's own visibility within the dialog, independent of whether
    // the dialog is on screen.
    EXPECT_FALSE(m_box->txtGroupID()->isVisibleTo(m_box.get()));
}

TEST_F(LogonBoxTest, CancelEscAndCloseEndWithoutALogon)
{
    const struct {
        const char* name;
        std::function<void(TLogonBox&)> leave;
    } cases[] = {
        {"Cancel", [](TLogonBox& box) { QTest::mouseClick(box.CancelBtn(), Qt::LeftButton); }},
        {"Esc", [](TLogonBox& box) { QTest::keyClick(box.txtOpCode(), Qt::Key_Escape); }},
        {"Close", [](TLogonBox& box) { box.close(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each way out gets a fresh box on the shared session; each must end with result 2 and no
        // logon.
        TLogonBox box(*m_session);
        box.show();
        QTest::keyClicks(box.txtOpCode(), QStringLiteral("10"));
        c.leave(box);
        EXPECT_FALSE(box.isVisible());
        EXPECT_EQ(box.result(), 2);
        EXPECT_FALSE(m_session->loggedOn());
    }
    EXPECT_TRUE(messages.shown().empty());
}

TEST_F(LogonBoxTest, KeysTypedBeforeTheDialogShowsDoNotReachIt)
{
    // The key press is queued before the dialog shows and only delivered by processEvents
    // afterwards, yet the edit stays empty.
    QApplication::postEvent(m_box->txtOpCode(),
                            new QKeyEvent(QEvent::KeyPress, Qt::Key_5, Qt::NoModifier, "5"));
    m_box->show();
    QApplication::processEvents();
    EXPECT_TRUE(m_box->txtOpCode()->text().isEmpty());
}

TEST_F(LogonBoxTest, RefusedLogonsKeepTheDialogWithTheirMessage)
{
    struct Case {
        const char* name;
        const char* code;
        const char* password;
        bool databaseTouched;
    };
    // databaseTouched is false only for code 9, which is refused before any database is named. In
    // the other cases a database may be named, but it must be left disconnected.
    const Case cases[] = {
        {"CodeNine", "9", "admin", false},
        {"EmptyPassword", "10", "", true},
        {"WrongPassword", "10", "Admin", true},
        {"UnknownOperator", "99", "admin", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared so each case counts only its own message.
        messages.clear();
        logOnWith(c.code, c.password);
        ASSERT_EQ(messages.shown().size(), 1u);
        EXPECT_EQ(messages.shown()[0].text, kWrongCode);
        EXPECT_EQ(messages.shown()[0].kind, MessageKind::Error);
        EXPECT_TRUE(m_box->isVisible());
        // After a refusal the focus goes back to the code edit.
        EXPECT_EQ(m_box->focusWidget(), m_box->txtOpCode());
        EXPECT_FALSE(m_session->loggedOn());
        EXPECT_FALSE(DM().IBDatabaseDEF().isConnected());
        if (!c.databaseTouched) {
            EXPECT_TRUE(DM().IBDatabaseDEF().databaseName().empty());
        }
    }
}

// An answer of LOGONUSERTEST that the logon does not know keeps the dialog,
// without a message.
TEST_F(LogonBoxTest, AnUnknownAnswerKeepsTheDialogWithoutAMessage)
{
    const test::TemporaryFolder folder;
    // A site of its own, so redefining the procedure leaves the shared site untouched.
    const test::SampleSite site(folder.path() / "site", 1, 0);
    // The procedure returns NUM 5 for any input.
    test::runSql(site.layout().systemDatabase,
                 "CREATE OR ALTER PROCEDURE LOGONUSERTEST (PCNAME VARCHAR(255), GROUPID INTEGER, "
                 "OPCODE INTEGER, APPVERSION INTEGER, PASWORD VARCHAR(64)) "
                 "RETURNS (NUM INTEGER, LOGINCODE INTEGER, JOBLEVEL INTEGER) AS "
                 "BEGIN NUM = 5; LOGINCODE = OPCODE; JOBLEVEL = 9; SUSPEND; END");
    // Points the stand-alone SYSDIR at the private site, so the logon calls the redefined
    // procedure.
    writeSetting("LOCAL", "SYSDIR", site.layout().systemDir);
    logOnWith("10", "admin");
    EXPECT_TRUE(messages.shown().empty());
    EXPECT_TRUE(m_box->isVisible());
    EXPECT_FALSE(m_session->loggedOn());
}

// The check runs beside the window: while it runs (here: while its message
// waits for an answer) the dialog takes no keys or clicks, so the code cannot
// change under it, nor OK be pressed twice, nor Esc close it.
TEST_F(LogonBoxTest, InputWaitsForNothingWhileTheCheckRuns)
{
    // Installed as the message sink for its lifetime; the destructor puts the previous sink back.
    // While the refusal message is showing, it types into the code edit, clicks OK and presses
    // Esc. It then records whether the box reported itself checking and what the code edit holds.
    class DuringTheCheck final : public UserMessages {
    public:
        explicit DuringTheCheck(TLogonBox& box) : m_box(box), m_previous(setUserMessages(this)) {}
        ~DuringTheCheck() override { setUserMessages(m_previous); }
        MessageResult show(MessageKind, std::string_view text, MessageButtons,
                           std::string_view) override
        {
            texts.emplace_back(text);
            // Latched, so one true answer stays true whatever later messages find.
            checking = checking || m_box.checking();
            QTest::keyClicks(m_box.txtOpCode(), QStringLiteral("99"));
            QTest::mouseClick(m_box.OKBtn(), Qt::LeftButton);
            QTest::keyClick(m_box.txtOpCode(), Qt::Key_Escape);
            opCode = m_box.txtOpCode()->text().toStdString();
            return MessageResult::Ok;
        }
        std::vector<std::string> texts;
        bool checking = false;
        std::string opCode;

    private:
        TLogonBox& m_box;
        UserMessages* m_previous;
    };
    // Constructed after m_box exists, so messages go to this object instead of the fixture's
    // recorder while it lives.
    DuringTheCheck during(*m_box);
    logOnWith("10", "Admin");
    ASSERT_EQ(during.texts.size(), 1u);
    EXPECT_EQ(during.texts[0], kWrongCode);
    EXPECT_TRUE(during.checking);
    // "10" shows that the "99" typed during the check never reached the edit, and the click and
    // Esc changed nothing either.
    EXPECT_EQ(during.opCode, "10");
    EXPECT_FALSE(m_box->checking());
    EXPECT_TRUE(m_box->isVisible());
    EXPECT_EQ(m_box->focusWidget(), m_box->txtOpCode());
    // The dialog answers again once the check is over.
    logOnWith("10", "admin");
    EXPECT_FALSE(m_box->isVisible());
    EXPECT_EQ(m_box->result(), QDialog::Accepted);
    EXPECT_TRUE(m_session->loggedOn());
}

TEST_F(LogonBoxTest, ClientWithoutServerNamePointsAtTheServerSettings)
{
    // An empty host name with client mode chosen is refused before any connection is tried.
    writeSetting("SERVER", "HOSTNAME", "");
    m_box->show();
    QTest::mouseClick(m_box->btnCS(), Qt::LeftButton);
    EXPECT_EQ(ApplicationState().ServerMode, ServerModeKind::Client);
    // Choosing client mode enables the server settings button and switches the application state
    // at once.
    EXPECT_TRUE(m_box->btnServerSettei()->isEnabled());
    logOnWith("10", "admin");
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text,
              "データサーバーのコンピュータ名が設定されていません。\r"
              "[サーバー設定]ボタンを押して正しい情報を入力して下さい。");
    EXPECT_TRUE(m_box->isVisible());
}

TEST_F(LogonBoxTest, StoppedServerShowsTheClientHelp)
{
    // The server is started only to get a host, then stopped, so the logon meets a host with no
    // running server.
    test::OwnServer server;
    ASSERT_TRUE(server.ok());
    const std::string host = server.host();
    ASSERT_TRUE(server.stop());
    writeSetting("SERVER", "HOSTNAME", host);
    writeSetting("SERVER", "SYSDIR", ApplicationState().LogDir);
    // click() works without the dialog shown; the dialog is shown only inside logOnWith.
    m_box->btnCS()->click();
    logOnWith("10", "admin");
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text,
              "ログイン処理に失敗しました。以下の理由が考えられます。\r"
              "１）サーバー上でFireBirdサービスが起動しているか確認して下さい。\r"
              "２）ログイン画面の[サーバー設定]ボタンを押して正しい情報が設定されているか確認"
              "して下さい。\r"
              "３）Windowsファイヤーウォール(市販のセキュリティソフト含む)が有効の場合は、"
              "このアプリケーションがサーバーと通信できる状態か確認して下さい。");
    // This failure is shown as framed information, not as an error.
    EXPECT_EQ(messages.shown()[0].kind, MessageKind::Information);
    EXPECT_TRUE(messages.shown()[0].framed);
    EXPECT_TRUE(m_box->isVisible());
    EXPECT_FALSE(m_session->loggedOn());
}

TEST_F(LogonBoxTest, TheConnectionKindOfTheLastLogonIsPreselected)
{
    // The box reads CONNECT when constructed: 1 preselects client mode and sets ServerMode
    // straight away.
    writeSetting("APPLICATION", "CONNECT", "1");
    const TLogonBox clientFirst(*m_session);
    EXPECT_TRUE(clientFirst.btnCS()->isChecked());
    EXPECT_EQ(ApplicationState().ServerMode, ServerModeKind::Client);

    // A stand-alone logon is remembered for the next start.
    m_box->btnSA()->click();
    logOnWith("10", "admin");
    ASSERT_TRUE(m_session->loggedOn());
    EXPECT_EQ(settings().readString("APPLICATION", "CONNECT"), "0");
    const TLogonBox next(*m_session);
    EXPECT_TRUE(next.btnSA()->isChecked());
}

// The server settings dialog over the same settings file, as the logon's
// "サーバー設定" opens it in client mode.
class ServerSettingsBoxTest : public ::testing::Test {
protected:
    // The file uses CRLF line ends and starts in client mode, so the dialog edits the SERVER
    // section.
    void SetUp() override
    {
        TSystemDef& state = ApplicationState();
        state = TSystemDef{};
        state.AppIniFile = (m_work.path() / "ndzaimu.ini").string();
        state.ServerMode = ServerModeKind::Client;
        test::writeFile(state.AppIniFile,
                        "[APPLICATION]\r\nCONNECT=1\r\n[LOCAL]\r\nHOSTNAME=\r\nSYSDIR=/local/"
                        "data\r\n[SERVER]\r\nHOSTNAME=Srv01\r\nSYSDIR=/srv/rididodorir/data\r\n"
                        "USER=norden\r\n");
    }
    void TearDown() override { ApplicationState() = TSystemDef{}; }

    IniFile settings() const { return IniFile(ApplicationState().AppIniFile); }

    test::MessageRecorder messages;
    test::TemporaryFolder m_work;
};

TEST_F(ServerSettingsBoxTest, ShowsTheServerSectionAndWritesItBack)
{
    TAppIniCreateBox box;
    box.show();
    EXPECT_EQ(box.txtHostName()->text(), QStringLiteral("Srv01"));
    // SYSDIR is split into a drive, "/srv", and the rest of the path, which is shown but cannot be
    // edited.
    EXPECT_EQ(box.cmbDrive()->currentText(), QStringLiteral("/srv"));
    EXPECT_EQ(box.txtDataPath()->text(), QStringLiteral("/rididodorir/data"));
    // The stored user "norden" is shown upper-cased.
    EXPECT_EQ(box.txtUserName()->text(), QStringLiteral("NORDEN"));
    EXPECT_FALSE(box.txtUserName()->isEnabled());
    EXPECT_FALSE(box.txtDataPath()->isEnabled());

    // Surrounding spaces are trimmed and the name is lower-cased, so " DataServer " is written as
    // "dataserver" and also lands in ApplicationState().HostName.
    box.txtHostName()->setText(QStringLiteral(" DataServer "));
    // Only the drive changes, so SYSDIR is rebuilt as "/opt" plus the kept path.
    box.cmbDrive()->setCurrentText(QStringLiteral("/opt"));
    QTest::mouseClick(box.OKBtn(), Qt::LeftButton);
    EXPECT_TRUE(messages.shown().empty());
    // OK ends with result code 1.
    EXPECT_EQ(box.result(), 1);
    const IniFile written = settings();
    EXPECT_EQ(written.readString("SERVER", "HOSTNAME"), "dataserver");
    EXPECT_EQ(written.readString("SERVER", "SYSDIR"), "/opt/rididodorir/data");
    EXPECT_EQ(written.readString("SERVER", "GOGLOBAL"), "NO");
    EXPECT_EQ(written.readString("SERVER", "GROUP"), "NO");
    EXPECT_EQ(written.readString("SERVER", "USER"), "NORDEN");
    // The stand-alone section is not the dialog's in client mode.
    EXPECT_EQ(written.readString("LOCAL", "SYSDIR"), "/local/data");
    EXPECT_EQ(ApplicationState().HostName, "dataserver");
}

TEST_F(ServerSettingsBoxTest, StandAloneWritesTheLocalSectionWithoutAComputer)
{
    ApplicationState().ServerMode = ServerModeKind::StandAlone;
    TAppIniCreateBox box;
    box.show();
    // With "/" as the drive, the path is joined without a doubled slash, giving
    // "/rididodorir/data".
    box.cmbDrive()->setCurrentText(QStringLiteral("/"));
    QTest::mouseClick(box.OKBtn(), Qt::LeftButton);
    EXPECT_TRUE(messages.shown().empty());
    EXPECT_EQ(box.result(), 1);
    const IniFile written = settings();
    // In stand-alone mode, LOCAL gets an empty host name and SERVER keeps its old values.
    EXPECT_EQ(written.readString("LOCAL", "HOSTNAME"), "");
    EXPECT_EQ(written.readString("LOCAL", "SYSDIR"), "/rididodorir/data");
    EXPECT_EQ(written.readString("SERVER", "HOSTNAME"), "Srv01");
    EXPECT_EQ(ApplicationState().HostName, "");
}

TEST_F(ServerSettingsBoxTest, RefusesMissingOrUnkeepableValuesAndWritesNothing)
{
    struct Case {
        const char* name;
        const char* host;
        const char* user;
        const char* password;
        const char* message;
        MessageButtons buttons;
    };
    // Only the missing-computer case asks with a Yes button; the others use Ok. A name made only
    // of spaces counts as missing.
    const Case cases[] = {
        {"NoComputer", "  ", "NORDEN", "pw",
         "コンピュータ名が指定されていません。\r入力してください。", MessageButtons::Yes},
        {"NoUser", "srv", "", "pw",
         "データベースのユーザーが指定されていません。\r入力してください。", MessageButtons::Ok},
        {"NoPassword", "srv", "NORDEN", "",
         "データベースのパスワードが指定されていません。\r入力してください。", MessageButtons::Ok},
        // The settings file keeps the name in CP932.
        {"NotCp932", "日本語😀한글", "NORDEN", "pw",
         "コンピュータ名に使用できない文字「😀」が含まれています。\r入力し直して下さい。",
         MessageButtons::Ok},
    };
    // Taken once; after every refused case the file must still match it byte for byte.
    const std::string before = test::readFile(ApplicationState().AppIniFile);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        TAppIniCreateBox box;
        box.show();
        box.txtHostName()->setText(QString::fromUtf8(c.host));
        box.txtUserName()->setText(QString::fromUtf8(c.user));
        box.txtPassWord()->setText(QString::fromUtf8(c.password));
        QTest::mouseClick(box.OKBtn(), Qt::LeftButton);
        ASSERT_EQ(messages.shown().size(), 1u);
        EXPECT_EQ(messages.shown()[0].text, c.message);
        EXPECT_EQ(messages.shown()[0].buttons, c.buttons);
        EXPECT_TRUE(box.isVisible());
        EXPECT_EQ(test::readFile(ApplicationState().AppIniFile), before);
    }
}

TEST_F(ServerSettingsBoxTest, WritesTheInitialSettingsFileWithoutShowing)
{
    TSystemDef& state = ApplicationState();
    // A new file name, so the initial settings are written from nothing.
    state.AppIniFile = (m_work.path() / "new.ini").string();
    state.ServerMode = ServerModeKind::StandAlone;
    state.HostName = "pc-01";
    state.SystemDir = "/data/sys";
    state.DbUser = "NORDEN";
    state.DbPassword = "secret";
    // Static: it writes from ApplicationState alone, with no dialog shown.
    ASSERT_TRUE(TAppIniCreateBox::writeInitialSettings());
    const IniFile written = settings();
    EXPECT_EQ(written.readString("APPLICATION", "CONNECT"), "0");
    // In stand-alone mode, LOCAL HOSTNAME is written empty even though HostName is "pc-01", and
    // SERVER SYSDIR stays empty.
    EXPECT_EQ(written.readString("LOCAL", "HOSTNAME"), "");
    EXPECT_EQ(written.readString("LOCAL", "SYSDIR"), "/data/sys");
    EXPECT_EQ(written.readString("LOCAL", "PASSWORD"), "secret");
    EXPECT_EQ(written.readString("SERVER", "SYSDIR"), "");
}

TEST(ServerSettingsDriveTest, TheDriveIsTheFolderAboveTheServerFolder)
{
    struct Case {
        const char* systemDir;
        const char* drive;
    };
    // When the path ends with the server folder, the drive is what comes before it, so
    // "/var/lib/rididodorir/data" gives "/var/lib". A path that is only the server folder gives
    // "/". A path without it gives its first folder, as "/home/office/other" gives "/home". An
    // empty path gives an empty drive.
    const Case cases[] = {
        {"/srv/rididodorir/data", "/srv"},
        {"/var/lib/rididodorir/data", "/var/lib"},
        {"/rididodorir/data", "/"},
        {"/home/office/other", "/home"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.systemDir);
        EXPECT_EQ(TAppIniCreateBox::driveOf(QString::fromUtf8(c.systemDir),
                                            QStringLiteral("/rididodorir/data")),
                  QString::fromUtf8(c.drive));
    }
}

}  // namespace
}  // namespace rendo::gui
