#pragma once

#include <iosfwd>
#include <optional>
#include <string>

namespace rendo {

// Exit statuses of the headless export.
namespace headless_exit {
inline constexpr int kWritten = 0;
// The exporter stopped with a notice: nothing to write.
inline constexpr int kNotice = 1;
inline constexpr int kFailed = 2;
}  // namespace headless_exit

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
};

// The wizard's run without windows: start-up (profile, folders, settings
// file, version check of the accounting product), logon, operator settings
// and era table, connection of the data set with its checks, the company's
// settings handed to the exporter, the summary written to out, the file
// written, and the close-down on every path after the logon. Messages go to
// the installed message sink. Answers a headless_exit status.
int RunHeadlessExport(const HeadlessExportOptions& options, std::ostream& out);

// The first line of a password file, without its line end; nullopt with
// errorText filled when the file cannot be read.
std::optional<std::string> ReadPasswordFile(const std::string& path, std::string& errorText);

}  // namespace rendo
