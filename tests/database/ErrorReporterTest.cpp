/*
 * Tests ReportDbError and ShowErrorDetail on the ModuleTest fixture, which provides application
 * state, captured messages, a terminateRequests counter, log paths and test databases.
 * ReportDbError writes a CP932 record with CRLF line ends, appending it to the .log file and
 * replacing the .txt file. It shows the error with its detail unless the error is a lost network
 * connection. An internal consistency check or a failed reconnect sets FatalDbError and requests
 * termination. After that, further reports only repeat the request. The ReconnectTest cases attach
 * real system and company databases to check renewal after a lost connection.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/ApplicationState.h"
#include "common/Cp932.h"
#include "common/FileDescriptor.h"
#include "database/ErrorReporter.h"
#include "database/TDM.h"
#include "firebird/DatabaseError.h"
#include "support/ModuleTestSupport.h"

namespace rendo {
namespace {

// The tests show the role of each code: kIoError is logged and shown, kInternalConsistencyCheck
// takes the fatal path, and kNetworkError is only logged.
constexpr std::int32_t kIoError = 335544344;
constexpr std::int32_t kInternalConsistencyCheck = 335544333;
constexpr std::int32_t kNetworkError = 335544721;

// Every fatal message ends with kRestartNotice. kStandAloneNotice follows it only when ServerMode
// is StandAlone, and Client mode gets nothing more.
constexpr const char* kRestartNotice =
    "\r\r[OK]ボタンを押すとアプリケーションの終了処理に入ります。（[OK]後、何回かメッセージが表示"
    "される場合があります）\rアプリケーションが終了しましたら再起動して下さい。\r";
constexpr const char* kStandAloneNotice =
    "\r※注意 共有サーバーのデータ利用時は自動保管されません。\r";

// The first status code, kIoError, is the one printed in brackets in the log and on the
// "IBXエラーコード" line. The "\n" in the message becomes "\r\n" in the log and "\r" on screen.
fb::DatabaseError ioError()
{
    return fb::DatabaseError(
        "I/O error during \"open\" operation for file \"/d/ndacc.fdb\"\n"
        "-Error while trying to open file",
        -902, "08001", {kIoError, 335544734});
}

class ErrorReporterTest : public test::ModuleTest {};

TEST_F(ErrorReporterTest, LogLinesInShiftJisWithCrLf)
{
    // These values appear in the log header: 100010 as the third field and "dbserver:" before an
    // empty path, since no company database is attached.
    TSystemDef& state = ApplicationState();
    state.OperatorCode = 100010;
    state.HostName = "dbserver";
    ReportDbError(ioError(), "TDM.fnAccDatConnected", "", false);

    // The record is a header line, then "Error=" with the source, the first status code, the SQL
    // code and the Japanese description in full-width parentheses, then the message. Its bytes are
    // compared after CP932 conversion.
    const std::string expected = cp932::fromUtf8(
        "2024/04/01 09:05:03,PC-01,100010,Serial=,AppVer=,DBName=dbserver:,DataVer=\r\n"
        "Error=TDM.fnAccDatConnected [335544344] (-902) （ファイルの入出力エラーが発生しました）,"
        "I/O error during \"open\" operation for file \"/d/ndacc.fdb\"\r\n"
        "-Error while trying to open file\r\n");
    EXPECT_EQ(readBytes(logFile(".txt")), expected);
    EXPECT_EQ(readBytes(logFile(".log")), expected);
    // With an empty message text, ReportDbError shows nothing even though detail exists.
    EXPECT_TRUE(messages.shown().empty());

    // The log collects, the text file keeps the latest error only.
    state.OperatorCode = 0;
    // 335545000 has no description, which leaves two spaces before the comma in the expected line.
    ReportDbError(fb::DatabaseError("something else", -1, "", {335545000}), "TForm1.Test", "",
                  false);
    const std::string second = cp932::fromUtf8(
        "2024/04/01 09:05:03,PC-01,0,Serial=,AppVer=,DBName=dbserver:,DataVer=\r\n"
        "Error=TForm1.Test [335545000] (-1)  ,something else\r\n");
    EXPECT_EQ(readBytes(logFile(".txt")), second);
    // .txt now holds only the second record, while .log holds both in order.
    EXPECT_EQ(readBytes(logFile(".log")), expected + second);
}

TEST_F(ErrorReporterTest, LogNamesTheCompanyDatabase)
{
    auto& company = database("ndacc.fdb");
    // After the company database connects, DBName shows the database path after the colon, with no
    // host name before it in this setup.
    ApplicationState().DataDir = folderOf(company);
    ASSERT_TRUE(DM().fnAccDatConnected("", "", false));
    ReportDbError(ioError(), "TDM.Test", "", false);
    const std::string text = cp932::toUtf8(readBytes(logFile(".txt")));
    EXPECT_NE(text.find(",DBName=:" + company.path() + ",DataVer=\r\n"), std::string::npos) << text;
}

TEST_F(ErrorReporterTest, ErrorIsShownWithItsDetail)
{
    ReportDbError(ioError(), "TDM.fnAccDatConnected", "接続に失敗しました。", false);
    ASSERT_EQ(messages.shown().size(), 1U);
    EXPECT_EQ(messages.shown()[0].kind, MessageKind::Error);
    EXPECT_EQ(messages.shown()[0].buttons, MessageButtons::Ok);
    // The shown text is the caller's message, a blank line, the heading, the code line, the
    // message with "\r" breaks, and then the description. The error is not fatal.
    EXPECT_EQ(messages.shown()[0].text,
              "接続に失敗しました。\r\r[詳細情報]\rIBXエラーコード:335544344\r"
              "I/O error during \"open\" operation for file \"/d/ndacc.fdb\"\r"
              "-Error while trying to open file\r（ファイルの入出力エラーが発生しました）");
    EXPECT_FALSE(FatalDbError());
    EXPECT_EQ(terminateRequests, 0);
}

TEST_F(ErrorReporterTest, ALogThatCannotBeWrittenDoesNotStopTheMessage)
{
    rendo::test::TemporaryFolder folder;
    // LogDir names a regular file, so no log can be created beneath it. The message must still
    // appear, and again once LogDir is empty.
    const std::string file = (folder.path() / "a-file").string();
    std::ofstream(file) << "x";
    ApplicationState().LogDir = file;
    ReportDbError(ioError(), "TDM.Test", "メッセージ", false);
    EXPECT_EQ(messages.shown().size(), 1U);

    ApplicationState().LogDir.clear();
    ReportDbError(ioError(), "TDM.Test", "メッセージ", false);
    EXPECT_EQ(messages.shown().size(), 2U);
}

// Log files replaced by FIFOs (each with a reader, so that an open for
// writing would not even wait): nothing goes into them, they stay FIFOs, and
// the error is shown.
TEST_F(ErrorReporterTest, LogPathsThatAreNoFilesAreLeftAlone)
{
    std::vector<FileDescriptor> readers;
    for (const char* extension : {".log", ".txt"}) {
        const std::string path = logFile(extension);
        std::filesystem::remove(path);
        ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
        // O_NONBLOCK lets this read-only open return without a writer. The open reader means a
        // writer's open would not block, so the test checks for skipped writes, not a hang.
        readers.emplace_back(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
        ASSERT_TRUE(readers.back().isOpen());
    }
    ReportDbError(ioError(), "TDM.Test", "メッセージ", false);
    EXPECT_EQ(messages.shown().size(), 1U);
    for (const char* extension : {".log", ".txt"}) {
        SCOPED_TRACE(extension);
        struct stat status {};
        // lstat inspects the path itself, so a FIFO swapped for a regular file or a link would
        // fail here.
        ASSERT_EQ(::lstat(logFile(extension).c_str(), &status), 0);
        EXPECT_TRUE(S_ISFIFO(status.st_mode));
    }
    for (const FileDescriptor& reader : readers) {
        char byte = 0;
        // A result of 0 (no writer) or -1 (writer but no data) both mean no byte reached the FIFO.
        EXPECT_LE(::read(reader.get(), &byte, 1), 0);
    }
}

TEST_F(ErrorReporterTest, NetworkErrorIsOnlyLogged)
{
    const fb::DatabaseError lost("Unable to complete network request to host", -902, "08006",
                                 {kNetworkError});
    // Without reconnect, and with reconnect when there is nothing to reconnect.
    ReportDbError(lost, "TDM.Test", "メッセージ", false);
    // reconnect is true, but nothing is attached, so this call also only logs.
    ReportDbError(lost, "TDM.Test", "メッセージ", true);
    EXPECT_TRUE(messages.shown().empty());
    const std::string log = cp932::toUtf8(readBytes(logFile(".log")));
    EXPECT_NE(log.find("Error=TDM.Test [335544721] (-902)"), std::string::npos) << log;
    EXPECT_FALSE(FatalDbError());
}

TEST_F(ErrorReporterTest, InternalConsistencyCheckEndsTheApplication)
{
    struct Case {
        ServerModeKind serverMode;
        std::string notice;
    };
    // Each pass resets the fatal flag, the messages and the counter, because the previous pass
    // leaves all three set.
    for (const Case& c :
         {Case{ServerModeKind::StandAlone, kStandAloneNotice}, Case{ServerModeKind::Client, ""}}) {
        SCOPED_TRACE(static_cast<int>(c.serverMode));
        resetFatalDbErrorForTesting();
        messages.clear();
        terminateRequests = 0;
        ApplicationState().ServerMode = c.serverMode;

        const fb::DatabaseError fatal("internal Firebird consistency check", -902, "XX000",
                                      {kInternalConsistencyCheck});
        ReportDbError(fatal, "TDM.Test", "メッセージ", false);
        EXPECT_TRUE(FatalDbError());
        EXPECT_EQ(terminateRequests, 1);
        ASSERT_EQ(messages.shown().size(), 1U);
        EXPECT_EQ(messages.shown()[0].kind, MessageKind::Error);
        // The caller's text is dropped. The message is the description, then the restart notice,
        // then the mode's notice.
        EXPECT_EQ(
            messages.shown()[0].text,
            std::string("（isc 内部のソフトウェア一貫性チェック）") + kRestartNotice + c.notice);

        // While the application ends, further errors are neither written nor
        // shown; the request to end is repeated.
        const std::string log = readBytes(logFile(".log"));
        // The log is compared byte for byte to prove nothing was appended; only terminateRequests
        // moves, from 1 to 2.
        ReportDbError(ioError(), "TDM.Test", "メッセージ", true);
        EXPECT_EQ(readBytes(logFile(".log")), log);
        EXPECT_EQ(messages.shown().size(), 1U);
        EXPECT_EQ(terminateRequests, 2);
    }
}

TEST_F(ErrorReporterTest, ShowErrorDetail)
{
    // With both parts empty nothing is shown. A message alone is shown as is, and a detail alone
    // comes under the heading. The kind is passed through unchanged.
    ShowErrorDetail("", "", MessageKind::Error);
    EXPECT_TRUE(messages.shown().empty());

    ShowErrorDetail("失敗しました。", "", MessageKind::Warning);
    ShowErrorDetail("", "詳細", MessageKind::Error);
    ShowErrorDetail("失敗しました。", "詳細", MessageKind::Information);
    ASSERT_EQ(messages.shown().size(), 3U);
    EXPECT_EQ(messages.shown()[0].text, "失敗しました。");
    EXPECT_EQ(messages.shown()[0].kind, MessageKind::Warning);
    EXPECT_EQ(messages.shown()[1].text, "\r\r[詳細情報]\r詳細");
    EXPECT_EQ(messages.shown()[2].text, "失敗しました。\r\r[詳細情報]\r詳細");
    EXPECT_EQ(messages.shown()[2].kind, MessageKind::Information);
    EXPECT_EQ(messages.shown()[2].buttons, MessageButtons::Ok);
}

// ---- Reconnect after a lost connection (embedded: the connections are cut
// by the reporter itself) --------------------------------------------------------

class ReconnectTest : public test::ModuleTest {
protected:
    void SetUp() override
    {
        test::ModuleTest::SetUp();
        // Both databases are created and SystemDir and DataDir point at their folders, so a
        // reconnect can open them again.
        auto& system = database("ndaccdef.fdb");
        auto& company = database("ndacc.fdb");
        ApplicationState().SystemDir = folderOf(system);
        ApplicationState().DataDir = folderOf(company);
    }

    // ReportDbError treats this status code as a lost connection, which starts a reconnect when
    // its last argument is true.
    const fb::DatabaseError lost{
        "Error reading data from the connection.", -902, "08006", {335544726}};
};

TEST_F(ReconnectTest, BothDatabasesAreAttachedAgain)
{
    TDM& module = DM();
    ASSERT_TRUE(module.fnAccDefConnected("", ConnectFailure::Report));
    ASSERT_TRUE(module.fnAccDatConnected("", "", false));
    // The transaction is started on the old connection. Finding it inactive afterwards shows the
    // connection was replaced rather than kept.
    module.IBTransactionDEF().start();

    ReportDbError(lost, "TDM.Test", "メッセージ", true);
    EXPECT_TRUE(module.IBDatabaseDEF().isConnected());
    EXPECT_TRUE(module.IBDatabaseDAT().isConnected());
    // The connection was really renewed.
    EXPECT_FALSE(module.IBTransactionDEF().isActive());
    EXPECT_TRUE(messages.shown().empty());
    EXPECT_FALSE(FatalDbError());
    EXPECT_EQ(terminateRequests, 0);
}

TEST_F(ReconnectTest, ACompanyDatabaseThatWasReleasedStaysClosed)
{
    TDM& module = DM();
    ASSERT_TRUE(module.fnAccDefConnected("", ConnectFailure::Report));
    ASSERT_TRUE(module.fnAccDatConnected("", "", false));
    // The company database is released before the loss, so a reconnect attaches only the system
    // database.
    module.AccDatDisconnect("", false, false);

    ReportDbError(lost, "TDM.Test", "", true);
    EXPECT_TRUE(module.IBDatabaseDEF().isConnected());
    EXPECT_FALSE(module.IBDatabaseDAT().isConnected());
    EXPECT_TRUE(messages.shown().empty());
}

TEST_F(ReconnectTest, FailureEndsTheApplication)
{
    TDM& module = DM();
    ASSERT_TRUE(module.fnAccDefConnected("", ConnectFailure::Report));
    // The connect has already succeeded, so only the reconnect sees the broken SystemDir. The
    // stand-alone notice is expected because ServerMode is not Client here.
    ApplicationState().SystemDir = "/nonexistent/rendo";

    ReportDbError(lost, "TDM.Test", "メッセージ", true);
    EXPECT_TRUE(FatalDbError());
    EXPECT_EQ(terminateRequests, 1);
    ASSERT_EQ(messages.shown().size(), 2U);
    // The failed reconnect reports itself first.
    EXPECT_EQ(messages.shown()[0].text.rfind("システムデータベースの接続処理に失敗しました。", 0),
              0U);
    EXPECT_EQ(messages.shown()[1].text,
              std::string("何らかの原因でネットワークが物理的に切断されている か "
                          "Firebirdサービス(RDBMS)との通信が切断されました。") +
                  kRestartNotice + kStandAloneNotice);
}

TEST_F(ReconnectTest, CompanyReconnectFailureEndsTheApplication)
{
    TDM& module = DM();
    ASSERT_TRUE(module.fnAccDefConnected("", ConnectFailure::Report));
    ASSERT_TRUE(module.fnAccDatConnected("", "", false));
    // The system database reconnects, but the company path does not exist, so the fatal message
    // carries no stand-alone notice.
    ApplicationState().ServerMode = ServerModeKind::Client;
    ApplicationState().HostName = "127.0.0.1";
    ApplicationState().DataDir = "/nonexistent/rendo";

    ReportDbError(lost, "TDM.Test", "メッセージ", true);
    EXPECT_TRUE(module.IBDatabaseDEF().isConnected());
    EXPECT_TRUE(FatalDbError());
    EXPECT_EQ(terminateRequests, 1);
    ASSERT_FALSE(messages.shown().empty());
    // Client installations get no stand-alone notice.
    EXPECT_EQ(messages.shown().back().text,
              std::string("何らかの原因でネットワークが物理的に切断されている か "
                          "Firebirdサービス(RDBMS)との通信が切断されました。") +
                  kRestartNotice);
}

}  // namespace
}  // namespace rendo
