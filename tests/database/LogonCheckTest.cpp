/*
 * Exercises checkLogon and logonMessage in three groups. The first covers settings and code checks
 * that fail before any connection. The second covers the message for each outcome in dialog and
 * command style. The third uses a real system database: a logon records the operator in
 * LOGONUSERLIST, a second computer is refused, a record of an ended attachment counts as free, a
 * record held by another run is waited for, and passwords the procedure cannot take are rejected.
 * The fixture points the application state at a settings file in the test folder. Tests needing
 * the password check rerun themselves in a child process with a plugin root and return at once in
 * the parent.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include "common/ApplicationState.h"
#include "common/IniFile.h"
#include "database/DatabaseNames.h"
#include "database/LogonCheck.h"
#include "database/OperatorSettings.h"
#include "database/TDM.h"
#include "firebird/Statement.h"
#include "firebird/Transaction.h"
#include "platform/Environment.h"
#include "platform/Paths.h"
#include "sample/SampleDatabases.h"
#include "sample/SampleResources.h"
#include "support/DatabaseTestSupport.h"
#include "support/PluginChildProcess.h"
#include "support/SettingsTestSupport.h"

namespace rendo {
namespace {

namespace fs = std::filesystem;

// The child sees this variable set and runs the test body.
constexpr const char* kChildVariable = "RENDO_TEST_LOGON_ROOT";

class LogonCheckTest : public test::SettingsTest {
protected:
    void SetUp() override
    {
        SettingsTest::SetUp();
        // SettingsTest::SetUp has already prepared the folders. Each test then writes its own
        // settings file at this path.
        ApplicationState().AppIniFile = (folders.path() / "settings.ini").string();
        ApplicationState().AppDisplayName = "見本連動";
    }

    void writeSettings(const std::string& text)
    {
        // Binary mode keeps the CRLF line ends exactly as written.
        std::ofstream(ApplicationState().AppIniFile, std::ios::binary) << text;
    }

    void writeLocalSettings()
    {
        // Stand-alone settings pointing at the system folder. The successful logon test sees
        // CONNECT=1 rewritten to 0.
        writeSettings("[APPLICATION]\r\nCONNECT=1\r\n[LOCAL]\r\nHOSTNAME=\r\nSYSDIR=" +
                      ApplicationState().SystemDir + "\r\nUSER=sysdba\r\nPASSWORD=MasterKey\r\n");
    }

    // The password check needs the server plugin, which the embedded engine
    // loads only from a configuration root read once per process: the test
    // runs again in a child process with such a root. False in the parent.
    bool inChildWithPlugin()
    {
        // Set only in the child, where the test body goes on to run.
        if (platform::environmentValue(kChildVariable)) {
            return true;
        }
        // Runs this same test in a child with the plugin root. The parent's own run then checks
        // nothing further.
        test::runCurrentTestWithPluginRoot(folders.path(), kChildVariable);
        return false;
    }

    void createSystemWithPlugin()
    {
        fs::create_directories(ApplicationState().SystemDir);
        // Creates the system database from the sample resources in the folder the local settings
        // name.
        sample::createSystemDatabase(
            ApplicationState().SystemDir + "/" + std::string(kSystemDatabaseFile),
            sample::locateSampleResources(), {});
    }
};

TEST_F(LogonCheckTest, SettingsAndCodeAreCheckedBeforeTheDatabase)
{
    struct Case {
        const char* name;
        ConnectionKind kind;
        const char* settings;
        const char* code;
        LogonOutcome outcome;
        const char* message;
    };
    // Each case fails before any database is touched: a code that is not a valid operator code,
    // bytes in a setting that are not CP932 text, or a client without a server name or folder.
    const Case cases[] = {
        {"CodeNine", ConnectionKind::StandAlone, "[LOCAL]\r\nSYSDIR=/nowhere\r\n", "9",
         LogonOutcome::WrongCodeOrPassword,
         "コードまたはパスワードが違います。\r正しいコードまたはパスワードを入力して下さい。"},
        {"CodeNotANumber", ConnectionKind::StandAlone, "", "1O", LogonOutcome::WrongCodeOrPassword,
         "コードまたはパスワードが違います。\r正しいコードまたはパスワードを入力して下さい。"},
        // A byte that is not CP932 would name another folder or server.
        {"SystemFolderNotText", ConnectionKind::StandAlone, "[LOCAL]\r\nSYSDIR=/data/\xFF\r\n",
         "10", LogonOutcome::SettingNotText,
         "iniファイルの[LOCAL]のSYSDIRに、文字として読めないバイトが含まれています。\r"
         "iniファイルの設定を確認して下さい。"},
        {"ServerNameNotText", ConnectionKind::Client,
         "[SERVER]\r\nHOSTNAME=srv\xFF\r\nSYSDIR=/x\r\n", "10", LogonOutcome::SettingNotText,
         "iniファイルの[SERVER]のHOSTNAMEに、文字として読めないバイトが含まれています。\r"
         "iniファイルの設定を確認して下さい。"},
        {"ClientWithoutServer", ConnectionKind::Client, "[SERVER]\r\nHOSTNAME=\r\nSYSDIR=/x\r\n",
         "10", LogonOutcome::NoServerName,
         "データサーバーのコンピュータ名が設定されていません。\r[サーバー設定]"
         "ボタンを押して正しい情"
         "報を入力して下さい。"},
        {"ClientWithoutFolder", ConnectionKind::Client, "[SERVER]\r\nHOSTNAME=srv\r\n", "10",
         LogonOutcome::NoServerPath,
         "データサーバー上のデータパスが設定されていません。\r[サーバー設定]"
         "ボタンを押して正しい情報"
         "を入力して下さい。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same settings file is overwritten for each case.
        writeSettings(c.settings);
        const LogonResult result = checkLogon(DM(), c.kind, c.code, "admin");
        EXPECT_EQ(result.outcome, c.outcome);
        // Each outcome's dialog message differs by connection kind only where the kind matters.
        EXPECT_EQ(logonMessage(result, c.kind), c.message);
        // None of these paths leaves the system database open.
        EXPECT_FALSE(DM().IBDatabaseDEF().isConnected());
    }
    // The rejected checks still set ServerMode from the connection kind, which here is the last
    // case's Client, but leave DbUser unchanged.
    EXPECT_EQ(ApplicationState().ServerMode, ServerModeKind::Client);
    EXPECT_EQ(ApplicationState().DbUser, "NORDEN");
}

// The command has no buttons and no dialog to point at: it names the
// settings instead.
TEST_F(LogonCheckTest, CommandMessagesNameTheSettingsInsteadOfButtons)
{
    struct Case {
        const char* name;
        LogonResult result;
        const char* command;
    };
    // Each LogonResult gives the outcome, an error code and an error text.
    const Case cases[] = {
        {"NoServerName",
         {LogonOutcome::NoServerName, 0, ""},
         "データサーバーのコンピュータ名が設定されていません。\r"
         "iniファイルの[SERVER]のHOSTNAMEに正しい情報を設定して下さい。"},
        {"NoServerPath",
         {LogonOutcome::NoServerPath, 0, ""},
         "データサーバー上のデータパスが設定されていません。\r"
         "iniファイルの[SERVER]のSYSDIRに正しい情報を設定して下さい。"},
        {"ServerNotReached",
         {LogonOutcome::ConnectFailed, 335544721, "network request failed"},
         "ログイン処理に失敗しました。以下の理由が考えられます。\r"
         "１）サーバー上でFireBirdサービスが起動しているか確認して下さい。\r"
         "２）iniファイルの[SERVER]のHOSTNAMEとSYSDIRに正しい情報が設定されているか確認して"
         "下さい。\r"
         "３）ファイアウォールが有効の場合は、このコンピュータがサーバーと通信できる状態か確認"
         "して下さい。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string dialog = logonMessage(c.result, ConnectionKind::Client);
        // In dialog style, each of these messages points at the server-settings button.
        EXPECT_NE(dialog.find("[サーバー設定]ボタン"), std::string::npos);
        EXPECT_EQ(logonMessage(c.result, ConnectionKind::Client, LogonMessageStyle::Command),
                  c.command);
    }
    // Causes without buttons read the same either way.
    const LogonResult refused{LogonOutcome::Refused, 0, ""};
    EXPECT_EQ(logonMessage(refused, ConnectionKind::Client, LogonMessageStyle::Command),
              logonMessage(refused, ConnectionKind::Client));
}

// A failed connection that is not one of the two known causes shows the
// database's error code only when there is one.
TEST_F(LogonCheckTest, AConnectionFailureShowsItsOwnMessage)
{
    struct Case {
        const char* name;
        LogonResult result;
        const char* message;
    };
    // The trailing flag marks a failure that came from the database. Only then is the code shown,
    // in the form "(IBXエラーコード:N) text".
    const Case cases[] = {
        {"DatabaseError",
         {LogonOutcome::ConnectFailed, 335544472, "Your user name and password are not defined",
          true},
         "財務システムデータベースの接続処理に失敗しました。\r[例外内容]\r"
         "(IBXエラーコード:335544472) Your user name and password are not defined"},
        {"OtherFailure",
         {LogonOutcome::ConnectFailed, 0, "the path has no CP932 form", false},
         "財務システムデータベースの接続処理に失敗しました。\r[例外内容]\r"
         "the path has no CP932 form"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The text is the same for both connection kinds.
        for (const ConnectionKind kind : {ConnectionKind::StandAlone, ConnectionKind::Client}) {
            EXPECT_EQ(logonMessage(c.result, kind), c.message);
        }
    }
}

TEST_F(LogonCheckTest, UnreadableSettingsFile)
{
    // A directory at the settings path cannot be read as a file, so the check stops with
    // SettingsUnreadable.
    fs::create_directories(ApplicationState().AppIniFile);
    const LogonResult result = checkLogon(DM(), ConnectionKind::StandAlone, "10", "admin");
    EXPECT_EQ(result.outcome, LogonOutcome::SettingsUnreadable);
    EXPECT_EQ(logonMessage(result, ConnectionKind::StandAlone),
              "iniファイルよりデータベース情報の取得に失敗しました。");
}

TEST_F(LogonCheckTest, MissingSystemDatabaseGivesTheStandAloneHelp)
{
    writeLocalSettings();
    // The settings name a folder without a system database, so the attach fails with the
    // missing-file code that ErrorTest also checks.
    const LogonResult result = checkLogon(DM(), ConnectionKind::StandAlone, "10", "admin");
    EXPECT_EQ(result.outcome, LogonOutcome::ConnectFailed);
    EXPECT_EQ(result.errorCode, 335544344);
    EXPECT_EQ(logonMessage(result, ConnectionKind::StandAlone),
              "ログイン処理に失敗しました。以下の理由が考えられます。\r"
              "１）データファイルが見つからない。\r２）別のプロセスがデータファイルを使用中。");
    // The failure is only returned; no message box is shown.
    EXPECT_TRUE(messages.shown().empty());
    // Reading the local settings stored the file's account with the user upper-cased and the
    // password lower-cased.
    EXPECT_EQ(ApplicationState().DbUser, "SYSDBA");
    EXPECT_EQ(ApplicationState().DbPassword, "masterkey");
}

TEST_F(LogonCheckTest, LogonRecordsTheOperatorAndRefusesASecondOne)
{
    // The parent returns here; the checks run in the child.
    if (!inChildWithPlugin()) {
        return;
    }
    createSystemWithPlugin();
    writeLocalSettings();
    TSystemDef& state = ApplicationState();

    // A wrong password and an unknown operator code give the same outcome, and neither sets an
    // operator.
    EXPECT_EQ(checkLogon(DM(), ConnectionKind::StandAlone, "10", "wrong").outcome,
              LogonOutcome::WrongCodeOrPassword);
    EXPECT_EQ(checkLogon(DM(), ConnectionKind::StandAlone, "11", "admin").outcome,
              LogonOutcome::WrongCodeOrPassword);
    EXPECT_EQ(state.OperatorCode, 0);

    ASSERT_EQ(checkLogon(DM(), ConnectionKind::StandAlone, "10", "admin").outcome,
              LogonOutcome::Success);
    // Equals the OPCODE of records inserted in later tests with GROUPID 10000 and OPERATORCODE 10.
    EXPECT_EQ(state.OperatorCode, 100000010);
    EXPECT_EQ(state.OperatorNo, 10);
    EXPECT_EQ(state.OperatorName, "管理者");
    EXPECT_EQ(state.JobLevel, 9);
    EXPECT_TRUE(state.Jimusho);
    EXPECT_TRUE(state.MyNumberAdmin);
    EXPECT_EQ(state.ServerMode, ServerModeKind::StandAlone);
    // A successful logon writes CONNECT=0 back to the settings file.
    EXPECT_EQ(IniFile(state.AppIniFile).readString("APPLICATION", "CONNECT", ""), "0");
    // The record holds the operator code and the computer name from the state.
    EXPECT_EQ(systemValue("SELECT OPCODE || ' ' || PCNAME FROM LOGONUSERLIST"), "100000010 PC-01");

    // The same computer again (a session that ended without logging off).
    const LogonResult again = checkLogon(DM(), ConnectionKind::StandAlone, "10", "admin");
    EXPECT_EQ(again.outcome, LogonOutcome::Success);
    // The attachment id identifies this logon's record, and DeleteLogonInfo later removes the
    // record by it.
    EXPECT_NE(again.attachmentId, 0);

    // Another computer while this module's logon is attached.
    state.PcName = "PC-02";
    {
        // A separate TDM with its own attachment, while PcName reports PC-02.
        TDM otherComputer;
        const LogonResult refused =
            checkLogon(otherComputer, ConnectionKind::StandAlone, "10", "admin");
        EXPECT_EQ(refused.outcome, LogonOutcome::Refused);
        EXPECT_EQ(
            logonMessage(refused, ConnectionKind::StandAlone),
            "指定したユーザーは既にシステムへログインしているため、ログインできませんでした。");
        // A refused logon clears the operator code.
        EXPECT_EQ(state.OperatorCode, 0);
    }

    // Restores the operator code that the refused logon cleared, before the record is deleted.
    state.OperatorCode = 100000010;
    ASSERT_TRUE(DeleteLogonInfo(DM(), again.attachmentId));
    // With the record gone, the operator can log on again.
    EXPECT_EQ(checkLogon(DM(), ConnectionKind::StandAlone, "10", "admin").outcome,
              LogonOutcome::Success);
    EXPECT_TRUE(messages.shown().empty());
}

// Two programs of one operator on one computer (the wizard and a headless
// run): the second logs on beside the first's record without taking it
// over, and each close removes only its own record, so that the operator
// stays logged on for other computers while the first one runs.
TEST_F(LogonCheckTest, ASecondProgramOfTheComputerLeavesTheFirstsRecord)
{
    if (!inChildWithPlugin()) {
        return;
    }
    createSystemWithPlugin();
    writeLocalSettings();
    TSystemDef& state = ApplicationState();
    // Counts the records of the attachment whose id is appended.
    const std::string holder = "SELECT COUNT(*) FROM LOGONUSERLIST WHERE ATTACHMENTID = ";

    TDM& wizard = DM();
    const LogonResult first = checkLogon(wizard, ConnectionKind::StandAlone, "10", "admin");
    ASSERT_EQ(first.outcome, LogonOutcome::Success);
    {
        TDM headless;
        const LogonResult second = checkLogon(headless, ConnectionKind::StandAlone, "10", "admin");
        ASSERT_EQ(second.outcome, LogonOutcome::Success);
        // Each logon has its own attachment id, so the two records exist side by side.
        EXPECT_NE(second.attachmentId, first.attachmentId);
        EXPECT_EQ(systemValue(holder + std::to_string(first.attachmentId)), "1");
        // Removes only the second record; the count after the block shows the first is still
        // there.
        ASSERT_TRUE(DeleteLogonInfo(headless, second.attachmentId));
    }
    EXPECT_EQ(systemValue(holder + std::to_string(first.attachmentId)), "1");

    state.PcName = "PC-02";
    {
        TDM otherComputer;
        // The first program's record still holds the operator against PC-02.
        EXPECT_EQ(checkLogon(otherComputer, ConnectionKind::StandAlone, "10", "admin").outcome,
                  LogonOutcome::Refused);
    }
    state.OperatorCode = 100000010;
    ASSERT_TRUE(DeleteLogonInfo(wizard, first.attachmentId));
    // Deleting by the first id leaves the list empty.
    EXPECT_EQ(systemValue("SELECT COUNT(*) FROM LOGONUSERLIST"), "0");
    EXPECT_TRUE(messages.shown().empty());
}

// A program killed before it logged off leaves its record behind; the
// record names an attachment that no longer exists and does not hold the
// operator any more. Records whose attachment cannot be judged are kept.
TEST_F(LogonCheckTest, ARecordWhoseAttachmentHasEndedIsFree)
{
    if (!inChildWithPlugin()) {
        return;
    }
    createSystemWithPlugin();
    writeLocalSettings();
    TSystemDef& state = ApplicationState();
    ASSERT_TRUE(DM().fnAccDefConnected("", ConnectFailure::Report));

    // Leftover records: one from a real PC-02 logon, either detached or still attached, or one
    // inserted directly with an unused attachment id, with no id, or under another database user.
    enum class Leftover { Detached, UnusedAttachment, Live, NoAttachment, OtherDatabaseUser };
    struct Case {
        const char* name;
        Leftover leftover;
        LogonOutcome outcome;
        const char* recordOf;
    };
    const Case cases[] = {
        {"DetachedWithoutLoggingOff", Leftover::Detached, LogonOutcome::Success, "PC-01"},
        {"UnusedAttachment", Leftover::UnusedAttachment, LogonOutcome::Success, "PC-01"},
        {"LiveAttachment", Leftover::Live, LogonOutcome::Refused, "PC-02"},
        {"NoAttachmentRecorded", Leftover::NoAttachment, LogonOutcome::Refused, "PC-02"},
        {"AnotherDatabaseUsersRecord", Leftover::OtherDatabaseUser, LogonOutcome::Refused, "PC-02"},
    };
    // Every inserted record belongs to PC-02. Each case completes the statement with an attachment
    // id and a DBUSER.
    const std::string insert =
        "INSERT INTO LOGONUSERLIST (OPCODE, GROUPID, OPERATORCODE, PCNAME, APPVERSION, "
        "ATTACHMENTID, DBUSER) VALUES (100000010, 10000, 10, 'PC-02', 2, ";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty list.
        runOnSystem("DELETE FROM LOGONUSERLIST");
        std::optional<TDM> otherComputer;
        state.PcName = "PC-02";
        switch (c.leftover) {
            case Leftover::Detached:
            case Leftover::Live:
                otherComputer.emplace();
                ASSERT_EQ(
                    checkLogon(*otherComputer, ConnectionKind::StandAlone, "10", "admin").outcome,
                    LogonOutcome::Success);
                if (c.leftover == Leftover::Detached) {
                    // Detaching ends the attachment without DeleteLogonInfo, so the record stays
                    // behind.
                    otherComputer->IBDatabaseDEF().detach();
                }
                break;
            case Leftover::UnusedAttachment:
                // An id that no attachment uses, under the current database user, so the record
                // can be judged ended.
                runOnSystem(insert + "2000000000, CURRENT_USER)");
                break;
            case Leftover::NoAttachment:
                // Without an id the attachment cannot be judged, so the record keeps holding the
                // operator.
                runOnSystem(insert + "NULL, CURRENT_USER)");
                break;
            case Leftover::OtherDatabaseUser:
                // A record of another database user is kept even though its id is unused.
                runOnSystem(insert + "2000000000, 'ANOTHER')");
                break;
        }
        state.PcName = "PC-01";
        const LogonResult result = checkLogon(DM(), ConnectionKind::StandAlone, "10", "admin");
        EXPECT_EQ(result.outcome, c.outcome);
        // The names left show whether PC-01's logon replaced the leftover or PC-02's record was
        // kept.
        EXPECT_EQ(systemValue("SELECT LIST(PCNAME) FROM LOGONUSERLIST"), c.recordOf);
    }
    EXPECT_TRUE(messages.shown().empty());
}

// Another run writing the operator's logon record holds it for a moment:
// the logon waits for it, and after a bound says that the record is in use
// rather than that the operator is logged on.
TEST_F(LogonCheckTest, ALogonRecordHeldByAnotherRunIsWaitedFor)
{
    if (!inChildWithPlugin()) {
        return;
    }
    createSystemWithPlugin();
    writeLocalSettings();
    ASSERT_TRUE(DM().fnAccDefConnected("", ConnectFailure::Report));
    // A PC-01 record that the other run's update then locks.
    runOnSystem(
        "INSERT INTO LOGONUSERLIST (OPCODE, GROUPID, OPERATORCODE, PCNAME, APPVERSION) "
        "VALUES (100000010, 10000, 10, 'PC-01', 2)");

    // Without a time the record is held until the logon has given up.
    struct Case {
        const char* name;
        // Empty means the record stays held until checkLogon has returned.
        std::optional<std::chrono::milliseconds> holdFor;
        LogonOutcome outcome;
    };
    const Case cases[] = {
        {"ReleasedSoon", std::chrono::milliseconds(200), LogonOutcome::Success},
        {"HeldLongerThanALogonWaits", {}, LogonOutcome::Busy},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fb::Attachment otherRun;
        otherRun.attach(ApplicationState().SystemDir + "/" + std::string(kSystemDatabaseFile),
                        fb::test::embeddedOptions());
        fb::Transaction holding(otherRun);
        holding.start();
        // This update keeps the record locked until holding commits.
        fb::Statement(holding,
                      "UPDATE LOGONUSERLIST SET LOGONTIME = CURRENT_TIMESTAMP "
                      "WHERE OPCODE = 100000010")
            .execute();
        std::thread release;
        if (c.holdFor) {
            // Commits from another thread after the delay, while checkLogon is still waiting.
            release = std::thread([&] {
                std::this_thread::sleep_for(*c.holdFor);
                holding.commit();
            });
        }
        const LogonResult result = checkLogon(DM(), ConnectionKind::StandAlone, "10", "admin");
        // Joins the releasing thread, or commits here once the logon has given up.
        if (release.joinable()) {
            release.join();
        } else {
            holding.commit();
        }
        EXPECT_EQ(result.outcome, c.outcome);
        if (c.outcome == LogonOutcome::Busy) {
            EXPECT_EQ(
                logonMessage(result, ConnectionKind::StandAlone),
                "このオペレータのログイン情報を他の処理が使用中のため、ログインできませんでした"
                "。\rしばらく待ってから、もう一度実行して下さい。");
            // A busy logon sets no operator.
            EXPECT_EQ(ApplicationState().OperatorCode, 0);
        }
    }
    EXPECT_TRUE(messages.shown().empty());
}

// LOGONUSERTEST takes at most 64 characters of CP932 text. Anything else
// cannot be a password: it is answered as a wrong one without being sent.
TEST_F(LogonCheckTest, APasswordTheProcedureCannotTakeIsAWrongPassword)
{
    if (!inChildWithPlugin()) {
        return;
    }
    createSystemWithPlugin();
    writeLocalSettings();
    std::string kanji64;
    // 64 characters that take more bytes than characters, so the limit is counted in characters.
    for (int i = 0; i < 64; ++i) {
        kanji64 += "字";
    }
    struct Case {
        const char* name;
        std::string password;
    };
    // Wrong passwords at the limit and past it, extra characters after the real password, and
    // texts without a CP932 or JIS X 0208 form all give the same outcome.
    const Case cases[] = {
        {"SixtyFourCharacters", std::string(64, 'a')},
        {"SixtyFiveCharacters", std::string(65, 'a')},
        {"SixtyFourKanji", kanji64},
        {"SixtyFiveKanji", kanji64 + "字"},
        {"AdminFollowedByMore", "admin" + std::string(200, ' ')},
        {"NoShiftJisForm", "admin\xF0\x9F\x98\x80"},
        // CP932 has it, the database's character set (JIS X 0208) has not.
        {"WindowsExtension", "admin①"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LogonResult result = checkLogon(DM(), ConnectionKind::StandAlone, "10", c.password);
        EXPECT_EQ(result.outcome, LogonOutcome::WrongCodeOrPassword);
        EXPECT_EQ(ApplicationState().OperatorCode, 0);
    }
    EXPECT_TRUE(messages.shown().empty());
    // No rejected attempt left a logon record.
    EXPECT_EQ(systemValue("SELECT COUNT(*) FROM LOGONUSERLIST"), "0");
}

}  // namespace
}  // namespace rendo
