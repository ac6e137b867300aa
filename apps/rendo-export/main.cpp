/*
 * Runs the headless export from the command line: it parses the arguments, finds a password, fills
 * HeadlessExportOptions and hands them to the batch, list or single export. The password comes
 * from the password file, then RENDO_PASSWORD, then a terminal prompt. A sole worker option
 * instead turns the process into a batch worker that reads from standard input. Every exit status
 * comes from exitStatus, which combines the HeadlessExit result with the stop signal seen. Stop
 * signals are set up before anything else runs.
 */
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <clocale>
#include <iostream>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "common/StopRequest.h"
#include "platform/Environment.h"
#include "platform/InstalledSettings.h"
#include "platform/Paths.h"
#include "platform/StopSignals.h"
#include "shell/core/BatchExport.h"
#include "shell/core/DataListing.h"
#include "shell/core/HeadlessArguments.h"
#include "shell/core/HeadlessExport.h"

namespace {

// Prints the usage text on standard error and returns the Failed status with no stop signal (0).
int usageError(const rendo::UsageError& error)
{
    std::cerr << rendo::usageErrorText(error);
    return rendo::exitStatus(rendo::HeadlessExit::Failed, 0);
}

// Asks on the terminal with echo off; nullopt without a terminal.
std::optional<std::string> askPassword()
{
    // Without a terminal there is no prompt, so password() falls through to its usage error.
    if (isatty(STDIN_FILENO) == 0) {
        return std::nullopt;
    }
    termios saved{};
    if (tcgetattr(STDIN_FILENO, &saved) != 0) {
        return std::nullopt;
    }
    termios silent = saved;
    // Only echo is cleared, so line input still ends at Enter.
    silent.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    std::cerr << "パスワード (password): " << std::flush;
    // TCSAFLUSH also drops any input typed before the prompt appeared.
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &silent);
    std::string password;
    std::getline(std::cin, password);
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    // The Enter key was not echoed, so the line is ended here.
    std::cerr << "\n";
    return password;
}

// The first source found wins, in this order: password file, RENDO_PASSWORD, terminal. A
// password-file error is passed back as it is.
std::variant<std::string, rendo::UsageError> password(const rendo::HeadlessArguments& arguments)
{
    if (arguments.passwordFile) {
        return rendo::readPasswordFile(*arguments.passwordFile);
    }
    if (auto fromEnvironment = rendo::platform::environmentValue("RENDO_PASSWORD")) {
        return *fromEnvironment;
    }
    if (auto typed = askPassword()) {
        return *typed;
    }
    return rendo::UsageError{
        "パスワードがありません: --password-file か RENDO_PASSWORD を指定するか、端末から"
        "実行してください。 (No password: use --password-file or RENDO_PASSWORD, or run "
        "from a terminal.)"};
}

}  // namespace

int main(int argc, char** argv)
{
    // Before the Firebird client can start a thread of its own.
    const rendo::platform::StopSignals stopSignals;
    rendo::platform::applyInstalledSettings();
    // The client converts file names through the locale's character set.
    std::setlocale(LC_ALL, "");

    // The worker form takes exactly one argument and is checked before the normal argument
    // parsing.
    if (argc == 2 && argv[1] == rendo::kBatchWorkerOption) {
        return rendo::runBatchWorker(std::cin, std::cout, rendo::platform::executablePath());
    }
    const auto parsed = rendo::parseHeadlessArguments({argv + 1, argv + argc});
    if (const auto* error = std::get_if<rendo::UsageError>(&parsed)) {
        return usageError(*error);
    }
    const auto& arguments = std::get<rendo::HeadlessArguments>(parsed);
    if (arguments.help) {
        std::cout << rendo::headlessHelpText();
        return rendo::exitStatus(rendo::HeadlessExit::Written, 0);
    }
    // The password is sought only after help has been handled, so --help never prompts.
    auto typedPassword = password(arguments);
    if (const auto* error = std::get_if<rendo::UsageError>(&typedPassword)) {
        return usageError(*error);
    }

    rendo::HeadlessExportOptions options;
    options.client = arguments.client;
    options.operatorCode = arguments.operatorCode;
    options.password = std::move(std::get<std::string>(typedPassword));
    options.dataFolder = arguments.dataFolder;
    options.outputFile = arguments.outputFile;
    options.executablePath = rendo::platform::executablePath();
    // Progress only where a person watches: a terminal on standard error.
    if (isatty(STDERR_FILENO) != 0) {
        options.progress = &std::cerr;
        winsize size{};
        // The width is set only when the terminal reports a nonzero column count; otherwise
        // progressWidth keeps its default.
        if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) {
            options.progressWidth = size.ws_col;
        }
    }
    // When several are given, batch comes before list, and list before the single export.
    if (arguments.batchFolder) {
        rendo::BatchOptions batch;
        batch.folder = *arguments.batchFolder;
        batch.jobs = arguments.jobs;
        const rendo::HeadlessExit exit = rendo::runHeadlessBatch(options, batch, std::cout);
        // Passing the stop signal lets a run that was stopped by a signal report that in its exit
        // status.
        return rendo::exitStatus(exit, rendo::stopSignal());
    }
    if (arguments.list) {
        const rendo::HeadlessExit exit = rendo::runHeadlessList(options, std::cout);
        return rendo::exitStatus(exit, rendo::stopSignal());
    }
    const rendo::HeadlessExit exit = rendo::runHeadlessExport(options, std::cout);
    return rendo::exitStatus(exit, rendo::stopSignal());
}
