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

#include "database/firebird/Attachment.h"
#include "database/firebird/Cursor.h"
#include "database/firebird/Statement.h"
#include "database/firebird/Transaction.h"
#include "database/firebird/TransactionScope.h"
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
    options.consolidated = extras.consolidated;
    options.serverHost = extras.serverHost;
    options.resources = sample::test::buildResources();
    return sample::createSampleInstallation(folder.string(), options);
}

std::string environmentName(const char* entry)
{
    const char* equals = std::strchr(entry, '=');
    return equals == nullptr ? std::string(entry) : std::string(entry, equals);
}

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
    fb::Attachment attachment;
    attachment.attach(databaseFile, fb::test::embeddedOptions());
    {
        fb::Transaction transaction(attachment);
        fb::TransactionScope scope(transaction);
        fb::Statement(transaction, sql).execute();
        scope.commit();
    }
    attachment.detach();
}

long long queryNumber(const std::string& databaseFile, const std::string& sql)
{
    fb::Attachment attachment;
    attachment.attach(databaseFile, fb::test::embeddedOptions());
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

std::string upToTheRoot()
{
    std::string text;
    for (int i = 0; i < 64; ++i) {
        text += "../";
    }
    return text;
}

std::string readFile(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const std::filesystem::path& file, const std::string& bytes)
{
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}

ProgramRun runExportProgram(const std::filesystem::path& folder,
                            const std::vector<std::pair<std::string, std::string>>& environment,
                            const std::vector<std::string>& arguments)
{
    const auto outFile = folder / ".stdout";
    const auto errFile = folder / ".stderr";
    std::string command =
        "cd " + sample::shellQuoted(folder.string()) + " && env -u RENDO_PASSWORD";
    for (const auto& [name, value] : environment) {
        command += " " + name + "=" + sample::shellQuoted(value);
    }
    command += " " + sample::shellQuoted(RENDO_EXPORT_PROGRAM);
    for (const auto& argument : arguments) {
        command += " " + sample::shellQuoted(argument);
    }
    command += " </dev/null >" + sample::shellQuoted(outFile.string()) + " 2>" +
               sample::shellQuoted(errFile.string());
    const int raw = std::system(command.c_str());
    ProgramRun run;
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.out = readFile(outFile);
    run.err = readFile(errFile);
    std::filesystem::remove(outFile);
    std::filesystem::remove(errFile);
    return run;
}

ProgramRun runExportProgramAndSignal(
    const std::filesystem::path& folder,
    const std::vector<std::pair<std::string, std::string>>& environment,
    const std::vector<std::string>& arguments, const std::string& marker, int signalNumber)
{
    // Everything the child needs is made before fork: it only changes folder,
    // sets up its descriptors and runs the program.
    std::vector<std::string> argumentTexts{RENDO_EXPORT_PROGRAM};
    argumentTexts.insert(argumentTexts.end(), arguments.begin(), arguments.end());
    std::vector<std::string> environmentTexts;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string name = environmentName(*entry);
        const bool replaced = std::any_of(environment.begin(), environment.end(),
                                          [&](const auto& pair) { return pair.first == name; });
        if (name != "RENDO_PASSWORD" && !replaced) {
            environmentTexts.emplace_back(*entry);
        }
    }
    for (const auto& [name, value] : environment) {
        environmentTexts.push_back(name + "=" + value);
    }
    const auto pointers = [](std::vector<std::string>& texts) {
        std::vector<char*> list;
        for (std::string& text : texts) {
            list.push_back(text.data());
        }
        list.push_back(nullptr);
        return list;
    };
    std::vector<char*> argv = pointers(argumentTexts);
    std::vector<char*> envp = pointers(environmentTexts);
    const std::string folderText = folder.string();
    const auto errFile = folder / ".stderr";

    ProgramRun run;
    int output[2];
    if (pipe2(output, O_CLOEXEC) != 0) {
        return run;
    }
    const int errors = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const int input = open("/dev/null", O_RDONLY | O_CLOEXEC);
    const pid_t child = fork();
    if (child == 0) {
        if (chdir(folderText.c_str()) != 0 || dup2(input, 0) < 0 || dup2(output[1], 1) < 0 ||
            dup2(errors, 2) < 0) {
            _exit(127);
        }
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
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
        if (!signalled && run.out.find(marker) != std::string::npos) {
            kill(child, signalNumber);
            signalled = true;
        }
    }
    close(output[0]);
    int raw = 0;
    while (waitpid(child, &raw, 0) < 0 && errno == EINTR) {
    }
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : WIFSIGNALED(raw) ? -WTERMSIG(raw) : -1;
    run.err = readFile(errFile);
    std::filesystem::remove(errFile);
    return run;
}

}  // namespace rendo::test
