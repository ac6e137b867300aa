/*
 * Builds sample installations and runs rendo-export for shell-level tests, under four kinds of
 * control. runExportProgram goes through a shell and waits. The two signal functions fork directly
 * and send one signal, either when a marker appears in stdout or when a callback says so.
 * HeldExportRun keeps the program blocked on a full stderr pipe until finish drains it. The three
 * forking paths share ProgramCommand, which prepares argv and envp before fork. The small database
 * helpers attach, run one statement in a committed transaction and detach.
 */
#include "support/ShellTestSupport.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

#include "firebird/Attachment.h"
#include "firebird/Cursor.h"
#include "firebird/Statement.h"
#include "firebird/Transaction.h"
#include "firebird/TransactionScope.h"
#include "sample/SampleLayout.h"
#include "support/DatabaseTestSupport.h"
#include "support/SampleTestSupport.h"

namespace rendo::test {
namespace {

sample::SampleSummary createSite(const std::filesystem::path& folder, int dataSets, int assets,
                                 const SampleSiteExtras& extras = {})
{
    sample::SampleOptions options;
    options.dataSets = dataSets;
    options.assets = assets;
    // The extras only copy over into the sample options. Resources come from buildResources, which
    // checks them before the installation is made.
    options.consolidated = extras.consolidated;
    options.serverHost = extras.serverHost;
    options.sharedFolder = extras.sharedFolder;
    options.computerName = extras.computerName;
    options.resources = sample::test::buildResources();
    return sample::createSampleInstallation(folder.string(), options);
}

std::string environmentName(const char* entry)
{
    // The name is the text before the first '='. An entry with no '=' counts as a name in full.
    const char* equals = std::strchr(entry, '=');
    return equals == nullptr ? std::string(entry) : std::string(entry, equals);
}

// rendo-export's command line and environment, made before fork: the child
// only changes folder, sets up its descriptors and runs the program.
class ProgramCommand {
public:
    ProgramCommand(const std::vector<std::pair<std::string, std::string>>& environment,
                   const std::vector<std::string>& arguments)
    {
        m_arguments.emplace_back(RENDO_EXPORT_PROGRAM);
        m_arguments.insert(m_arguments.end(), arguments.begin(), arguments.end());
        // The inherited environment is copied without RENDO_PASSWORD and without any name the
        // caller gives. The caller's pairs are then added, so each name appears once. For example,
        // a given HOME=/x replaces the inherited HOME.
        for (char** entry = environ; *entry != nullptr; ++entry) {
            const std::string name = environmentName(*entry);
            const bool replaced = std::any_of(environment.begin(), environment.end(),
                                              [&](const auto& pair) { return pair.first == name; });
            if (name != "RENDO_PASSWORD" && !replaced) {
                m_environment.emplace_back(*entry);
            }
        }
        for (const auto& [name, value] : environment) {
            m_environment.push_back(name + "=" + value);
        }
        // The pointer lists are taken only after both string vectors are complete, so they point
        // into strings that no longer move.
        m_argv = pointers(m_arguments);
        m_envp = pointers(m_environment);
    }

    [[noreturn]] void execute()
    {
        // execve returns only on failure. _exit(127) then ends the child without running the
        // parent's exit handlers, and 127 is the usual code for a command that could not be run.
        execve(m_argv[0], m_argv.data(), m_envp.data());
        _exit(127);
    }

private:
    static std::vector<char*> pointers(std::vector<std::string>& texts)
    {
        std::vector<char*> list;
        for (std::string& text : texts) {
            list.push_back(text.data());
        }
        // execve needs argv and envp to end with a null pointer.
        list.push_back(nullptr);
        return list;
    }

    std::vector<std::string> m_arguments;
    std::vector<std::string> m_environment;
    std::vector<char*> m_argv;
    std::vector<char*> m_envp;
};

}  // namespace

SampleSite::SampleSite(const std::filesystem::path& folder, int dataSets, int assets)
    : m_summary(createSite(folder, dataSets, assets))
{
}

SampleSite::SampleSite(const std::filesystem::path& folder, int dataSets, int assets,
                       const SampleSiteExtras& extras)
    : m_summary(createSite(folder, dataSets, assets, extras))
{
}

std::vector<std::pair<std::string, std::string>> SampleSite::environment() const
{
    return sample::sampleEnvironment(layout());
}

void runSql(const std::string& databaseFile, const std::string& sql)
{
    // These overloads are for local files opened with this process's embedded engine options.
    runSql(databaseFile, sql, fb::test::embeddedOptions());
}

long long queryNumber(const std::string& databaseFile, const std::string& sql)
{
    return queryNumber(databaseFile, sql, fb::test::embeddedOptions());
}

void runSql(const std::string& database, const std::string& sql, const fb::AttachOptions& options)
{
    fb::Attachment attachment;
    attachment.attach(database, options);
    {
        fb::Transaction transaction(attachment);
        fb::TransactionScope scope(transaction);
        fb::Statement(transaction, sql).execute();
        scope.commit();
    }
    attachment.detach();
}

long long queryNumber(const std::string& database, const std::string& sql,
                      const fb::AttachOptions& options)
{
    fb::Attachment attachment;
    attachment.attach(database, options);
    // The result is -1 both when there is no row and when the first column is NULL.
    long long value = -1;
    {
        fb::Transaction transaction(attachment);
        fb::TransactionScope scope(transaction);
        fb::Statement statement(transaction, sql);
        auto cursor = statement.openCursor();
        if (cursor.fetch()) {
            value = cursor.getInt64(0u).value_or(-1);
        }
        cursor.close();
        scope.commit();
    }
    attachment.detach();
    return value;
}

std::vector<std::vector<std::string>> tabSeparatedRows(const std::string& text)
{
    std::vector<std::vector<std::string>> rows;
    std::istringstream lines(text);
    // getline does not turn a final newline into an extra row. An empty line gives a row with one
    // empty field.
    for (std::string line; std::getline(lines, line);) {
        std::vector<std::string> fields;
        std::size_t start = 0;
        // Every tab splits the line and empty fields are kept, so a\t\tb gives a, an empty field
        // and b. A trailing tab gives a trailing empty field.
        for (std::size_t tab = line.find('\t'); tab != std::string::npos;
             tab = line.find('\t', start)) {
            fields.push_back(line.substr(start, tab - start));
            start = tab + 1;
        }
        fields.push_back(line.substr(start));
        rows.push_back(std::move(fields));
    }
    return rows;
}

std::string upToTheRoot()
{
    std::string text;
    // Each ../ goes up one level and stops at /, so 64 of them (192 characters) reach the root
    // from any folder up to 64 levels deep.
    for (int i = 0; i < 64; ++i) {
        text += "../";
    }
    return text;
}

std::string readFile(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    // A file that cannot be opened gives an empty string.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const std::filesystem::path& file, const std::string& bytes)
{
    // Parent folders are created first, so a test can write to a path deep inside a new tree.
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}

ProgramRun runExportProgram(const std::filesystem::path& folder,
                            const std::vector<std::pair<std::string, std::string>>& environment,
                            const std::vector<std::string>& arguments)
{
    const auto outFile = folder / ".stdout";
    const auto errFile = folder / ".stderr";
    // env -u drops an inherited RENDO_PASSWORD before the given pairs are set. If cd fails, the
    // program does not start and the shell's status is reported.
    std::string command =
        "cd " + sample::shellQuoted(folder.string()) + " && env -u RENDO_PASSWORD";
    for (const auto& [name, value] : environment) {
        command += " " + name + "=" + sample::shellQuoted(value);
    }
    command += " " + sample::shellQuoted(RENDO_EXPORT_PROGRAM);
    for (const auto& argument : arguments) {
        command += " " + sample::shellQuoted(argument);
    }
    // stdin comes from /dev/null, so a prompt meets end of input instead of waiting for a
    // terminal.
    command += " </dev/null >" + sample::shellQuoted(outFile.string()) + " 2>" +
               sample::shellQuoted(errFile.string());
    const int raw = std::system(command.c_str());
    ProgramRun run;
    // std::system returns a wait status. A normal exit gives its code, and any other end gives -1.
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.out = readFile(outFile);
    run.err = readFile(errFile);
    // The capture files are removed so they do not show up in listings of the run's folder.
    std::filesystem::remove(outFile);
    std::filesystem::remove(errFile);
    return run;
}

ProgramRun runExportProgramAndSignal(
    const std::filesystem::path& folder,
    const std::vector<std::pair<std::string, std::string>>& environment,
    const std::vector<std::string>& arguments, const std::string& marker, int signalNumber)
{
    ProgramCommand command(environment, arguments);
    const std::string folderText = folder.string();
    const auto errFile = folder / ".stderr";

    ProgramRun run;
    int output[2];
    // stdout goes through a pipe so the parent can see each piece as it is written. If the pipe
    // cannot be made, a default ProgramRun is returned.
    if (pipe2(output, O_CLOEXEC) != 0) {
        return run;
    }
    const int errors = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const int input = open("/dev/null", O_RDONLY | O_CLOEXEC);
    const pid_t child = fork();
    if (child == 0) {
        // dup2 gives descriptors 0 to 2 without close-on-exec, while every other descriptor opened
        // here closes at exec. A failed open leaves -1, which makes dup2 fail and the child exit
        // with 127.
        if (chdir(folderText.c_str()) != 0 || dup2(input, 0) < 0 || dup2(output[1], 1) < 0 ||
            dup2(errors, 2) < 0) {
            _exit(127);
        }
        command.execute();
    }
    // The parent closes its copy of the write end. Without this, read would never see end of file
    // after the program exits.
    close(output[1]);
    close(errors);
    close(input);
    if (child < 0) {
        close(output[0]);
        return run;
    }
    bool signalled = false;
    char buffer[4096];
    for (;;) {
        const ssize_t count = read(output[0], buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            break;
        }
        run.out.append(buffer, static_cast<std::size_t>(count));
        // The marker is searched for in all output so far, so it is found even when it is split
        // across two reads. The signal is sent only once.
        if (!signalled && run.out.find(marker) != std::string::npos) {
            kill(child, signalNumber);
            signalled = true;
        }
    }
    close(output[0]);
    int raw = 0;
    while (waitpid(child, &raw, 0) < 0 && errno == EINTR) {
    }
    // A signalled end gives the negated signal number, so SIGTERM (15) gives -15. That way it
    // cannot be confused with an exit code.
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : WIFSIGNALED(raw) ? -WTERMSIG(raw) : -1;
    run.err = readFile(errFile);
    std::filesystem::remove(errFile);
    return run;
}

ProgramRun runExportProgramAndSignalWhen(
    const std::filesystem::path& folder,
    const std::vector<std::pair<std::string, std::string>>& environment,
    const std::vector<std::string>& arguments, const std::function<bool()>& ready, int signalNumber)
{
    ProgramCommand command(environment, arguments);
    const std::string folderText = folder.string();
    const auto outFile = folder / ".stdout";
    const auto errFile = folder / ".stderr";
    ProgramRun run;
    // Nothing reads stdout while the program runs, so it goes to a file rather than a pipe that
    // could fill and block the program.
    const int output = open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const int errors = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const int input = open("/dev/null", O_RDONLY | O_CLOEXEC);
    const pid_t child = fork();
    if (child == 0) {
        if (chdir(folderText.c_str()) != 0 || dup2(input, 0) < 0 || dup2(output, 1) < 0 ||
            dup2(errors, 2) < 0) {
            _exit(127);
        }
        command.execute();
    }
    close(output);
    close(errors);
    close(input);
    if (child < 0) {
        return run;
    }
    bool signalled = false;
    int raw = 0;
    // The loop polls every 5 ms. It stops once the child is reaped, or when waitpid fails with
    // anything other than EINTR.
    for (;;) {
        const pid_t ended = waitpid(child, &raw, WNOHANG);
        if (ended == child || (ended < 0 && errno != EINTR)) {
            break;
        }
        // ready is called only until it first returns true, and then the signal is sent once.
        if (!signalled && ready()) {
            kill(child, signalNumber);
            signalled = true;
        }
        usleep(5000);
    }
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : WIFSIGNALED(raw) ? -WTERMSIG(raw) : -1;
    run.out = readFile(outFile);
    run.err = readFile(errFile);
    std::filesystem::remove(outFile);
    std::filesystem::remove(errFile);
    return run;
}

HeldExportRun::HeldExportRun(const std::filesystem::path& folder,
                             const std::vector<std::pair<std::string, std::string>>& environment,
                             const std::vector<std::string>& arguments)
    : m_outFile(folder / ".held-stdout")
{
    // The command is built before the pipe and the fork, as in the other forking runs.
    ProgramCommand command(environment, arguments);
    const std::string folderText = folder.string();
    int errors[2];
    if (pipe2(errors, O_CLOEXEC) != 0) {
        return;
    }
    // The smallest pipe, filled to the brim without blocking; the run's
    // writes then wait until finish() reads.
    fcntl(errors[1], F_SETPIPE_SZ, 4096);
    fcntl(errors[1], F_SETFL, O_NONBLOCK);
    const std::string block(4096, '.');
    // Full blocks are written until one would block, then single bytes until even one byte fails.
    // For example, a 4096-byte pipe takes one block and then refuses a byte, so m_filler is 4096.
    for (std::size_t chunk = block.size(); chunk > 0;) {
        const ssize_t written = write(errors[1], block.data(), chunk);
        if (written > 0) {
            m_filler += static_cast<std::size_t>(written);
        } else if (chunk > 1) {
            chunk = 1;
        } else {
            break;
        }
    }
    // Turning O_NONBLOCK off again means the program's own stderr writes block on the full pipe
    // instead of failing.
    fcntl(errors[1], F_SETFL, 0);
    const int output = open(m_outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const int input = open("/dev/null", O_RDONLY | O_CLOEXEC);
    const pid_t child = fork();
    if (child == 0) {
        if (chdir(folderText.c_str()) != 0 || dup2(input, 0) < 0 || dup2(output, 1) < 0 ||
            dup2(errors[1], 2) < 0) {
            _exit(127);
        }
        command.execute();
    }
    close(errors[1]);
    close(output);
    close(input);
    if (child < 0) {
        close(errors[0]);
        return;
    }
    // m_child and m_errors are set only after a successful fork, so finish skips the read and the
    // wait when setup failed.
    m_child = child;
    m_errors = errors[0];
}

HeldExportRun::~HeldExportRun()
{
    // A run that a test leaves unfinished is still drained and waited for when the object is
    // destroyed.
    finish();
}

bool HeldExportRun::waitForFile(const std::filesystem::path& file)
{
    // The loop polls every 10 ms, up to 6000 times, which is about 60 seconds. It returns true as
    // soon as the file exists.
    for (int attempt = 0; attempt < 6000 && m_child > 0; ++attempt) {
        if (std::filesystem::exists(file)) {
            return true;
        }
        int raw = 0;
        if (waitpid(m_child, &raw, WNOHANG) == m_child) {
            // If the program ends first, its status is kept here and m_child is cleared, so finish
            // does not wait a second time.
            m_run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
            m_child = -1;
            break;
        }
        usleep(10000);
    }
    return false;
}

ProgramRun HeldExportRun::finish()
{
    // A second call, including the one from the destructor, returns the first result without
    // reading or waiting again.
    if (m_finished) {
        return m_run;
    }
    m_finished = true;
    std::string errors;
    char buffer[4096];
    // Reading to end of file empties the filler, which releases the blocked program. The read ends
    // only when every write end is closed, meaning the program has exited.
    for (;;) {
        const ssize_t count = m_errors < 0 ? 0 : read(m_errors, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            break;
        }
        errors.append(buffer, static_cast<std::size_t>(count));
    }
    if (m_errors >= 0) {
        close(m_errors);
    }
    if (m_child > 0) {
        int raw = 0;
        while (waitpid(m_child, &raw, 0) < 0 && errno == EINTR) {
        }
        // Here any end other than a normal exit gives -1, unlike the signal functions, which
        // report a negated signal number.
        m_run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }
    // The filler bytes come first in the pipe and are cut off. min keeps the cut within a shorter
    // read.
    m_run.err = errors.substr(std::min(m_filler, errors.size()));
    m_run.out = readFile(m_outFile);
    std::filesystem::remove(m_outFile);
    return m_run;
}

}  // namespace rendo::test
