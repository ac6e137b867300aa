#include "support/ShellTestSupport.h"

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "support/DatabaseTestSupport.h"
#include "database/firebird/Attachment.h"
#include "database/firebird/Cursor.h"
#include "database/firebird/Statement.h"
#include "database/firebird/Transaction.h"
#include "database/firebird/TransactionScope.h"
#include "sample/SampleLayout.h"
#include "support/SampleTestSupport.h"

namespace rendo::test {
namespace {

sample::SampleSummary createSite(const std::filesystem::path& folder, int dataSets, int assets)
{
    sample::SampleOptions options;
    options.dataSets = dataSets;
    options.assets = assets;
    options.resources = sample::test::buildResources();
    return sample::createSampleInstallation(folder.string(), options);
}

}  // namespace

SampleSite::SampleSite(const std::filesystem::path& folder, int dataSets, int assets)
    : m_summary(createSite(folder, dataSets, assets))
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

}  // namespace rendo::test
