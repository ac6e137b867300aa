#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace rendo {

// The command line of rendo-export.
struct HeadlessArguments {
    bool help = false;
    bool client = false;
    // Print the data sets instead of exporting; no folder or file then.
    bool list = false;
    // Write every listed data set's file into this folder ("--all").
    std::optional<std::string> batchFolder;
    // Data sets exported at once in a batch; 0: one per processor.
    int jobs = 0;
    std::string operatorCode;
    std::optional<std::string> passwordFile;
    std::string dataFolder;
    // Empty: the file of the previous run.
    std::string outputFile;
};

// A command line the command cannot run; text says why, in Japanese with the
// English after it.
struct UsageError {
    std::string text;
};

// Parses the arguments after the program name. "--help" (or "-h") anywhere
// wins; "--" ends the options. A password is never taken from the command
// line.
std::variant<HeadlessArguments, UsageError> parseHeadlessArguments(
    const std::vector<std::string>& arguments);

// The usage in Japanese and English.
std::string_view headlessHelpText();

// What the command prints for a usage error, with the hint to --help.
std::string usageErrorText(const UsageError& error);

// The most data sets a batch exports at once.
inline constexpr int kMaxBatchJobs = 64;

// The longest password file read: a password is one short line.
inline constexpr std::size_t kPasswordFileLimit = 4096;

// The first line of a password file, without its line end (LF or CRLF); a
// file without a line end is its own single line. A file whose first line
// does not end within kPasswordFileLimit bytes, or that holds a NUL byte in
// it, is refused without reading further, so that a device or a huge file
// ends the run at once.
std::variant<std::string, UsageError> readPasswordFile(const std::string& path);

}  // namespace rendo
