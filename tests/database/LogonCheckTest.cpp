#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "common/ApplicationState.h"
#include "common/IniFile.h"
#include "database/DatabaseNames.h"
#include "database/LogonCheck.h"
#include "database/OperatorSettings.h"
#include "support/PluginChildProcess.h"
#include "support/SettingsTestSupport.h"
#include "database/TDM.h"
#include "platform/Environment.h"
#include "platform/Paths.h"
#include "sample/SampleDatabases.h"
#include "sample/SampleResources.h"

namespace rendo {
namespace {

namespace fs = std::filesystem;

constexpr const char* kChildVariable = "RENDO_TEST_LOGON_ROOT";

class LogonCheckTest : public test::SettingsTest {
protected:
    void SetUp() override
    {
        SettingsTest::SetUp();
        ApplicationState().AppIniFile = (folders.path() / "settings.ini").string();
        ApplicationState().AppDisplayName = "見本連動";
    }

    void writeSettings(const std::string& text)
    {
        std::ofstream(ApplicationState().AppIniFile, std::ios::binary) << text;
    }

    void writeLocalSettings()
    {
        writeSettings("[APPLICATION]\r\nCONNECT=1\r\n[LOCAL]\r\nHOSTNAME=\r\nSYSDIR=" +
                      ApplicationState().SystemDir + "\r\nUSER=sysdba\r\nPASSWORD=MasterKey\r\n");
    }

    // The password check needs the server plugin, which the embedded engine
    // loads only from a configuration root read once per process: the test
    // runs again in a child process with such a root. False in the parent.
    bool inChildWithPlugin()
    {
        if (platform::environmentValue(kChildVariable)) {
            return true;
        }
        test::runCurrentTestWithPluginRoot(folders.path(), kChildVariable);
        return false;
    }

    void createSystemWithPlugin()
    {
        fs::create_directories(ApplicationState().SystemDir);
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
    const Case cases[] = {
        {"CodeNine", ConnectionKind::StandAlone, "[LOCAL]\r\nSYSDIR=/nowhere\r\n", "9",
         LogonOutcome::WrongCodeOrPassword,
         "コードまたはパスワードが違います。\r正しいコードまたはパスワードを入力して下さい。"},
        {"CodeNotANumber", ConnectionKind::StandAlone, "", "1O", LogonOutcome::WrongCodeOrPassword,
         "コードまたはパスワードが違います。\r正しいコードまたはパスワードを入力して下さい。"},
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
        writeSettings(c.settings);
        const LogonResult result = CheckLogon(DM(), c.kind, c.code, "admin");
        EXPECT_EQ(result.outcome, c.outcome);
        EXPECT_EQ(LogonMessage(result, c.kind), c.message);
        EXPECT_FALSE(DM().IBDatabaseDEF().isConnected());
    }
    EXPECT_EQ(ApplicationState().ServerMode, 1);
    EXPECT_EQ(ApplicationState().DbUser, "NORDEN");
}

TEST_F(LogonCheckTest, UnreadableSettingsFile)
{
    fs::create_directories(ApplicationState().AppIniFile);
    const LogonResult result = CheckLogon(DM(), ConnectionKind::StandAlone, "10", "admin");
    EXPECT_EQ(result.outcome, LogonOutcome::SettingsUnreadable);
    EXPECT_EQ(LogonMessage(result, ConnectionKind::StandAlone),
              "iniファイルよりデータベース情報の取得に失敗しました。");
}

TEST_F(LogonCheckTest, MissingSystemDatabaseGivesTheStandAloneHelp)
{
    writeLocalSettings();
    const LogonResult result = CheckLogon(DM(), ConnectionKind::StandAlone, "10", "admin");
    EXPECT_EQ(result.outcome, LogonOutcome::ConnectFailed);
    EXPECT_EQ(result.errorCode, 335544344);
    EXPECT_EQ(LogonMessage(result, ConnectionKind::StandAlone),
              "ログイン処理に失敗しました。以下の理由が考えられます。\r"
              "１）データファイルが見つからない。\r２）別のプロセスがデータファイルを使用中。");
    EXPECT_TRUE(messages.shown().empty());
    EXPECT_EQ(ApplicationState().DbUser, "SYSDBA");
    EXPECT_EQ(ApplicationState().DbPassword, "masterkey");
}

TEST_F(LogonCheckTest, LogonRecordsTheOperatorAndRefusesASecondOne)
{
    if (!inChildWithPlugin()) {
        return;
    }
    createSystemWithPlugin();
    writeLocalSettings();
    TSystemDef& state = ApplicationState();

    EXPECT_EQ(CheckLogon(DM(), ConnectionKind::StandAlone, "10", "wrong").outcome,
              LogonOutcome::WrongCodeOrPassword);
    EXPECT_EQ(CheckLogon(DM(), ConnectionKind::StandAlone, "11", "admin").outcome,
              LogonOutcome::WrongCodeOrPassword);
    EXPECT_EQ(state.OperatorCode, 0);

    ASSERT_EQ(CheckLogon(DM(), ConnectionKind::StandAlone, "10", "admin").outcome,
              LogonOutcome::Success);
    EXPECT_EQ(state.OperatorCode, 100000010);
    EXPECT_EQ(state.OperatorNo, 10);
    EXPECT_EQ(state.OperatorName, "管理者");
    EXPECT_EQ(state.JobLevel, 9);
    EXPECT_TRUE(state.Jimusho);
    EXPECT_TRUE(state.MyNumberAdmin);
    EXPECT_EQ(state.ServerMode, 0);
    EXPECT_EQ(IniFile(state.AppIniFile).readString("APPLICATION", "CONNECT", ""), "0");
    EXPECT_EQ(systemValue("SELECT OPCODE || ' ' || PCNAME FROM LOGONUSERLIST"), "100000010 PC-01");

    // The same computer again (a session that ended without logging off).
    EXPECT_EQ(CheckLogon(DM(), ConnectionKind::StandAlone, "10", "admin").outcome,
              LogonOutcome::Success);

    state.PcName = "PC-02";
    const LogonResult refused = CheckLogon(DM(), ConnectionKind::StandAlone, "10", "admin");
    EXPECT_EQ(refused.outcome, LogonOutcome::Refused);
    EXPECT_EQ(LogonMessage(refused, ConnectionKind::StandAlone),
              "指定したユーザーは既にシステムへログインしているため、ログインできませんでした。");
    EXPECT_EQ(state.OperatorCode, 0);

    state.OperatorCode = 100000010;
    ASSERT_TRUE(DeleteLogonInfo(DM()));
    EXPECT_EQ(CheckLogon(DM(), ConnectionKind::StandAlone, "10", "admin").outcome,
              LogonOutcome::Success);
    EXPECT_TRUE(messages.shown().empty());
}

}  // namespace
}  // namespace rendo
