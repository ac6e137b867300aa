#pragma once

#include <cstddef>
#include <functional>
#include <iosfwd>
#include <string>

namespace rendo {

// How the headless export ended; the numbers are the command's exit
// statuses, except Stopped, which exits with 128 + the stop signal.
enum class HeadlessExit {
    Written = 0,
    // The exporter stopped with a notice: nothing to write.
    Notice = 1,
    Failed = 2,
    // A stop signal ended the run; the old file is as it was.
    Stopped = 128,
};

// The process's exit status: the number, and 128 + signal for Stopped.
int exitStatus(HeadlessExit exit, int stopSignal);

struct HeadlessExportOptions {
    // Logs on to the database server of the SERVER settings (else LOCAL).
    bool client = false;
    std::string operatorCode;
    std::string password;
    // The data set's folder, as the data list names it.
    std::string dataFolder;
    // The intermediate file; empty: the file of the previous run.
    std::string outputFile;
    // The program whose folder holds AppInfo.ini.
    std::string executablePath;
    // A terminal of progressWidth columns for the progress line (the assets
    // read; the batch's data sets); nullptr: none, and nothing extra said.
    std::ostream* progress = nullptr;
    std::size_t progressWidth = 80;
};

// The wizard's run without windows: start-up (profile, folders, settings
// file, version check of the accounting product), logon, operator settings
// and era table, connection of the data set with its checks (and the data
// check after a failed connection), the company's settings handed to the
// exporter, the summary written to out, the file written, and the close-down
// on every path after the logon. Messages go to the installed message sink.
//
// A stop request (StopRequested from the run's stop points) closes down as
// any failure does, says "処理を中断しました。" and answers Stopped. A failure
// of the close-down after the file was written is a warning: the file is
// there, and the answer stays Written.
HeadlessExit runHeadlessExport(const HeadlessExportOptions& options, std::ostream& out);

class Session;
class THojinZeiGenkaDataExport;

// The part of a run after the logon, given the logged-on session and the
// exporter of the profile.
using HeadlessStep =
    std::function<HeadlessExit(Session& session, THojinZeiGenkaDataExport& exporter,
                               const HeadlessExportOptions& options, std::ostream& out)>;

// A run of the command around step: the profile, the exporter, the installed
// product's version, the folders and settings file, the logon of options'
// operator (with the data check hook installed), then step; the close-down
// on every way out, stop requests and failures answered as the export does.
HeadlessExit runHeadless(const HeadlessExportOptions& options, std::ostream& out,
                         const HeadlessStep& step);

// How the export of one data set ended.
enum class DataSetOutcome {
    Written,
    // Nothing to write: the exporter's notice.
    Notice,
    // Not taken: its state (in use elsewhere, locked, damaged), the
    // operator's rights, its data version, or the shared server said no.
    Refused,
    Failed,
};

// One data set of a logged-on session whose operator settings are loaded:
// the shared server's take, the connection with the data selection's checks,
// the summary to out and the file the exporter names. Once the file is
// written, afterWritten runs with errors turned into warnings. Messages go to
// the message sink; a stop request propagates as StopRequested. The data set
// may still be connected afterwards.
DataSetOutcome exportDataSet(Session& session, THojinZeiGenkaDataExport& exporter,
                             const std::string& folder, std::ostream& out,
                             const std::function<void()>& afterWritten);

}  // namespace rendo
