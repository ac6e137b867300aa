#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "firebird/Attachment.h"
#include "sample/SampleInstallation.h"

namespace rendo::test {

// What a sample installation has beyond its ordinary data sets.
struct SampleSiteExtras {
    // One more data set (number dataSets + 1): a consolidated parent with two
    // distributed children in <its folder>/1 and /2.
    bool consolidated = false;
    // "host/port" of a server that may open the folder: the settings file's
    // [SERVER] names it, the data list holds the fixed data areas.
    std::string serverHost;
    // A shared server's folder that keeps the data sets, and the computer
    // the installation stands for.
    std::string sharedFolder;
    std::string computerName;
};

// A sample installation in a folder of its own: stand-alone data sets with a
// few assets each, operators 10 ("admin", all data) and 20 ("user20", data
// set 1 only), data set 4 (when there is one) of data version 7.9.0.
class SampleSite {
public:
    SampleSite(const std::filesystem::path& folder, int dataSets, int assets);
    SampleSite(const std::filesystem::path& folder, int dataSets, int assets,
               const SampleSiteExtras& extras);

    const sample::SampleLayout& layout() const { return m_summary.layout; }
    const sample::SampleSummary& summary() const { return m_summary; }
    // The variables that make a program use this installation.
    std::vector<std::pair<std::string, std::string>> environment() const;

private:
    sample::SampleSummary m_summary;
};

// Runs SQL on a database file in a transaction of its own, with this
// process's engine; the file must not be open elsewhere at the time.
void runSql(const std::string& databaseFile, const std::string& sql);
// The first column of the first row as a number; -1 when there is no row.
long long queryNumber(const std::string& databaseFile, const std::string& sql);
// The same on a database as options attach it (a server's, say).
void runSql(const std::string& database, const std::string& sql, const fb::AttachOptions& options);
long long queryNumber(const std::string& database, const std::string& sql,
                      const fb::AttachOptions& options);

// The lines of a tab-separated text (the command's list and table), each
// split into its fields.
std::vector<std::vector<std::string>> tabSeparatedRows(const std::string& text);

struct ProgramRun {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs the built rendo-export in folder with the environment given (on top of
// this process's, RENDO_PASSWORD removed) and no terminal.
ProgramRun runExportProgram(const std::filesystem::path& folder,
                            const std::vector<std::pair<std::string, std::string>>& environment,
                            const std::vector<std::string>& arguments);

// Runs it the same way, sends signalNumber as soon as its standard output
// holds marker, and waits for its end. A program killed by a signal gets the
// status minus the signal's number.
ProgramRun runExportProgramAndSignal(
    const std::filesystem::path& folder,
    const std::vector<std::pair<std::string, std::string>>& environment,
    const std::vector<std::string>& arguments, const std::string& marker, int signalNumber);

// Runs it the same way, sends signalNumber once ready() answers true (asked
// every few milliseconds while the run goes on), and waits for its end.
ProgramRun runExportProgramAndSignalWhen(
    const std::filesystem::path& folder,
    const std::vector<std::pair<std::string, std::string>>& environment,
    const std::vector<std::string>& arguments, const std::function<bool()>& ready,
    int signalNumber);

// A rendo-export run held before its close-down, as a second program that
// uses the data set and holds the operator's logon record while a test runs
// others beside it. Its standard error is a pipe that is full from the start,
// so the run stops at its first message: in a written run the closing
// "中間ファイルが作成されました。", after the file is written and before the data
// set and the logon record are released. The run may be stopped earlier by
// a failure's message; waitForFile tells the two apart.
class HeldExportRun {
public:
    HeldExportRun(const std::filesystem::path& folder,
                  const std::vector<std::pair<std::string, std::string>>& environment,
                  const std::vector<std::string>& arguments);
    ~HeldExportRun();
    HeldExportRun(const HeldExportRun&) = delete;
    HeldExportRun& operator=(const HeldExportRun&) = delete;

    // Waits until file exists, the output the run writes before it stops;
    // false when it did not come within a minute or the run ended.
    bool waitForFile(const std::filesystem::path& file);
    // Lets the run go on and waits for its end.
    ProgramRun finish();

private:
    int m_child = -1;
    int m_errors = -1;
    std::size_t m_filler = 0;
    std::filesystem::path m_outFile;
    bool m_finished = false;
    ProgramRun m_run;
};

// Enough "../" to climb from any working folder to the root.
std::string upToTheRoot();

std::string readFile(const std::filesystem::path& file);
void writeFile(const std::filesystem::path& file, const std::string& bytes);

}  // namespace rendo::test
