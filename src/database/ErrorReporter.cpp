/*
 * Carries every database failure to the error logs and the user, and decides when the application
 * must end. All calls share one process-wide ReporterState: a fatal flag, the termination callback
 * and an optional log clock. ReportDbError writes the log, then shows the caller's message or, for
 * an internal consistency check, a fatal notice. For a lost network connection with reconnect
 * allowed, it detaches and attaches both databases again. A failed reconnection also turns fatal.
 * Once fatal, every later report only requests termination again.
 */
#include "database/ErrorReporter.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <string>
#include <utility>

#include "common/ApplicationState.h"
#include "common/AtomicFile.h"
#include "common/Cp932.h"
#include "common/FileDescriptor.h"
#include "common/WriteAll.h"
#include "database/IbErrorText.h"
#include "database/TDM.h"
#include "platform/Paths.h"

namespace rendo {
namespace {

constexpr std::int32_t kInternalConsistencyCheck = 335544333;
constexpr std::int32_t kNetworkError = 335544721;
constexpr std::int32_t kNetworkReadError = 335544726;
constexpr std::int32_t kNetworkWriteError = 335544727;

constexpr std::string_view kRestartNotice =
    "\r\r[OK]ボタンを押すとアプリケーションの終了処理に入ります。（[OK]後、何回かメッセージが表示"
    "される場合があります）\rアプリケーションが終了しましたら再起動して下さい。\r";
constexpr std::string_view kStandAloneNotice =
    "\r※注意 共有サーバーのデータ利用時は自動保管されません。\r";
constexpr std::string_view kConnectionLostMessage =
    "何らかの原因でネットワークが物理的に切断されている か "
    "Firebirdサービス(RDBMS)との通信が切断されました。";

struct ReporterState {
    bool fatal = false;
    std::function<void()> terminate;
    std::function<DateTime()> clock;
};

ReporterState& reporter()
{
    // A function-local static, built on first use, so every caller in the process shares the same
    // flag and callbacks.
    static ReporterState state;
    return state;
}

std::string zeroPadded2(int value)
{
    std::string text = std::to_string(value);
    // 7 gives "07" and 12 stays "12".
    return text.size() < 2 ? "0" + text : text;
}

// "YYYY/MM/DD hh:nn:ss"
std::string timestamp(const DateTime& time)
{
    const Date::Ymd ymd = time.date.ymd();
    std::string year = std::to_string(ymd.year);
    // Pads short years to four digits, so year 987 prints as "0987".
    year.insert(0, year.size() < 4 ? 4 - year.size() : 0, '0');
    return year + "/" + zeroPadded2(ymd.month) + "/" + zeroPadded2(ymd.day) + " " +
           zeroPadded2(time.hour()) + ":" + zeroPadded2(time.minute()) + ":" +
           zeroPadded2(time.second());
}

// The client's messages break their lines with "\n"; the user's texts use
// "\r", the log files CR LF.
std::string withLineBreaks(std::string_view text, std::string_view lineBreak)
{
    std::string result;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A CR directly before an LF is dropped, so each CR LF counts as one break. With "\r" as
        // the break, "a\r\nb" becomes "a\rb"; with "\r\n", "a\rb" and "a\nb" both become "a\r\nb".
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            continue;
        }
        if (text[i] == '\n' || text[i] == '\r') {
            result += lineBreak;
        } else {
            result += text[i];
        }
    }
    return result;
}

// The log keeps every error: appended, never rewritten. Only to a regular
// file, and without waiting for a reader when a FIFO stands at the path.
void appendToFile(const std::string& path, const std::string& bytes)
{
    struct stat status {};
    // An existing FIFO, device or folder at the path is left untouched.
    if (::stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode)) {
        return;
    }
    const FileDescriptor file(
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NONBLOCK, 0666));
    if (file.isOpen() && ::fstat(file.get(), &status) == 0 && S_ISREG(status.st_mode)) {
        (void)writeAll(file.get(), bytes);
    }
}

// Whole or not at all: a reader never sees half of the latest error.
void replaceFile(const std::string& path, const std::string& bytes)
{
    (void)writeFileAtomically(path, bytes);
}

void writeLog(const fb::DatabaseError& error, std::string_view where,
              const std::string& explanation)
{
    // The log written here has two lines. The first holds the time, PC name, operator code, host
    // and company database; its Serial, AppVer and DataVer fields stay empty. The second holds the
    // location, the error code, the SQL code, the explanation and the client's text.
    const TSystemDef& state = ApplicationState();
    // Without a log folder the lines would land in the root folder.
    if (state.LogDir.empty()) {
        return;
    }
    const ReporterState& settings = reporter();
    const DateTime now = settings.clock ? settings.clock() : DateTime::now();
    TDM* module = existingDM();
    const std::string companyDatabase =
        module != nullptr ? module->IBDatabaseDAT().databaseName() : std::string();

    const std::string line1 =
        timestamp(now) + "," + state.PcName + "," + std::to_string(state.OperatorCode) +
        ",Serial=,AppVer=,DBName=" + state.HostName + ":" + companyDatabase + ",DataVer=";
    const std::string line2 =
        "Error=" + std::string(where) + " [" + std::to_string(error.errorCode()) + "] (" +
        std::to_string(error.sqlCode()) + ") " + explanation + "," + error.what();
    // The lines get CR LF breaks and are converted to CP932 leniently, so a character CP932 lacks
    // does not stop the log.
    const std::string bytes =
        cp932::fromUtf8Lenient(withLineBreaks(line1 + "\n" + line2 + "\n", "\r\n"));

    const std::string stem = platform::joinPath(state.LogDir, "ErrFbAccess");
    // The .log grows with every error, while the .txt holds only the latest one.
    appendToFile(stem + ".log", bytes);
    replaceFile(stem + ".txt", bytes);
}

void requestTermination()
{
    const std::function<void()>& terminate = reporter().terminate;
    // Without an installed callback, a fatal error only sets the flag and shows its message.
    if (terminate) {
        terminate();
    }
}

std::string withStandAloneNotice(std::string text)
{
    if (ApplicationState().ServerMode == ServerModeKind::StandAlone) {
        text += kStandAloneNotice;
    }
    return text;
}

void endAfterLostConnection()
{
    // Set before the message box so that any report arriving while it is open only requests
    // termination.
    reporter().fatal = true;
    showMessage(MessageKind::Error, withStandAloneNotice(std::string(kConnectionLostMessage) +
                                                         std::string(kRestartNotice)));
    requestTermination();
}

// Up to five attempts, as a connection that refuses to close may need.
void forceClosed(fb::Attachment& attachment)
{
    // Stops as soon as the attachment reports itself disconnected. An exception from detach is
    // swallowed, so the next attempt still runs.
    for (int attempt = 0; attempt < 5 && attachment.isConnected(); ++attempt) {
        try {
            attachment.detach();
        } catch (const std::exception&) {
            // The handle is given up all the same.
        }
    }
}

void reconnectDatabases()
{
    TDM* module = existingDM();
    if (module == nullptr) {
        return;
    }
    const TSystemDef& state = ApplicationState();

    forceClosed(module->IBDatabaseDEF());
    // The system database comes first. If it is still attached after five attempts or cannot be
    // attached again, the application ends and the company database is not touched.
    if (module->IBDatabaseDEF().isConnected() ||
        !module->fnAccDefConnected(state.HostName, ConnectFailure::Report)) {
        endAfterLostConnection();
        return;
    }

    forceClosed(module->IBDatabaseDAT());
    // The company database is attached again only when the module holds its parameters.
    if (module->hasDatParams()) {
        if (module->IBDatabaseDAT().isConnected() ||
            !module->fnAccDatConnected(state.HostName, state.DataDir, false)) {
            endAfterLostConnection();
        }
    }
}

}  // namespace

bool isNetworkError(std::int32_t errorCode)
{
    return errorCode == kNetworkError || errorCode == kNetworkReadError ||
           errorCode == kNetworkWriteError;
}

void ReportDbError(const fb::DatabaseError& error, std::string_view where, std::string_view message,
                   bool reconnect)
{
    ReporterState& state = reporter();
    // Already fatal: nothing is logged or shown again.
    if (state.fatal) {
        requestTermination();
        return;
    }
    const std::int32_t code = error.errorCode();
    const std::string explanation = IbErrorText(code, error.sqlCode());
    try {
        // The log comes before any message box, so it is complete even if the application ends
        // from the box.
        writeLog(error, where, explanation);
    } catch (const std::exception&) {
        // A log that cannot be written must not keep the user uninformed.
    }

    std::string text(message);
    // The internal-consistency code is always fatal and replaces the caller's message with the
    // explanation plus the restart notice.
    if (code == kInternalConsistencyCheck) {
        state.fatal = true;
        text = explanation + std::string(kRestartNotice);
    }
    // An empty message shows nothing unless the error is fatal. A network error that is not fatal
    // is never shown here; reconnectDatabases speaks only if reconnection fails.
    if (!text.empty()) {
        if (state.fatal) {
            showMessage(MessageKind::Error, withStandAloneNotice(text));
        } else if (!isNetworkError(code)) {
            ShowErrorDetail(text,
                            "IBXエラーコード:" + std::to_string(code) + "\r" +
                                withLineBreaks(error.what(), "\r") + "\r" + explanation,
                            MessageKind::Error);
        }
    }
    if (state.fatal) {
        requestTermination();
        return;
    }
    // Reconnection runs only for a network error and only when the caller allowed it; every other
    // error ends after the message.
    if (reconnect && isNetworkError(code)) {
        reconnectDatabases();
    }
}

void ShowErrorDetail(std::string_view message, std::string_view detail, MessageKind kind)
{
    // When only the detail is given, the text begins with the blank line and the heading.
    if (message.empty() && detail.empty()) {
        return;
    }
    std::string text(message);
    if (!detail.empty()) {
        text += "\r\r[詳細情報]\r";
        text += detail;
    }
    showMessage(kind, text, MessageButtons::Ok);
}

bool FatalDbError()
{
    return reporter().fatal;
}

void setTerminateApplication(std::function<void()> terminate)
{
    reporter().terminate = std::move(terminate);
}

void setErrorLogClock(std::function<DateTime()> clock)
{
    reporter().clock = std::move(clock);
}

void resetFatalDbErrorForTesting()
{
    reporter().fatal = false;
}

}  // namespace rendo
