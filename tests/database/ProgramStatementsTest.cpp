// Every SQL text the program sends, prepared through the client layer against
// databases built from the schema scripts, as the program's database user, so
// that a missing column, table or right fails here and names the statement.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "firebird/Attachment.h"
#include "firebird/DatabaseError.h"
#include "firebird/Statement.h"
#include "firebird/Transaction.h"
#include "platform/Environment.h"
#include "platform/Paths.h"
#include "support/DatabaseTestSupport.h"
#include "support/FileText.h"
#include "support/ParamName.h"
#include "support/PluginChildProcess.h"

namespace rendo {
namespace {

namespace fs = std::filesystem;

const std::string kSourceDir = RENDO_SOURCE_DIR;
const std::string kUdrDir = RENDO_UDR_DIR;
// Set in the child process that prepares the statements of the plugin.
constexpr const char* kUdrRootVariable = "RENDO_TEST_UDR_ROOT";

struct StatementEntry {
    std::string name;
    int number = 0;
    std::string database;
    bool needsUdr = false;
    std::string caller;
    std::string sql;
    std::string loadError;
};

void PrintTo(const StatementEntry& entry, std::ostream* out)
{
    *out << entry.name;
}

// "e012_SELECT_XSTR7_FROM_SISETUMST": the number and the first words.
std::string entryName(int number, const std::string& sql)
{
    std::string number3 = std::to_string(number);
    number3.insert(0, number3.size() < 3 ? 3 - number3.size() : 0, '0');
    std::string name = "e" + number3;
    int words = 0;
    bool inWord = false;
    for (const char c : sql) {
        const bool wordChar = std::isalnum(static_cast<unsigned char>(c)) || c == '_';
        if (wordChar && !inWord) {
            if (++words > 4) {
                break;
            }
            name += '_';
        }
        if (wordChar) {
            name += c;
        }
        inWord = wordChar;
    }
    return name.substr(0, 60);
}

// Entries are separated by a line "--"; each starts with comment lines, some
// of them "-- key: value"; the rest is the statement.
std::vector<StatementEntry> loadEntries()
{
    const std::string listPath = kSourceDir + "/tests/db/statements.sql-list";
    const std::string text = test::fileText(listPath);
    if (text.empty()) {
        StatementEntry failed;
        failed.name = "list_missing";
        failed.loadError = "cannot read " + listPath;
        return {failed};
    }
    std::vector<std::vector<std::string>> chunks(1);
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (line == "--") {
            chunks.emplace_back();
        } else {
            chunks.back().push_back(line);
        }
    }

    std::vector<StatementEntry> entries;
    for (auto& chunk : chunks) {
        std::map<std::string, std::string> attributes;
        std::size_t first = 0;
        for (; first < chunk.size() && chunk[first].starts_with("--"); ++first) {
            const auto& comment = chunk[first];
            const auto colon = comment.find(": ");
            if (comment.starts_with("-- ") && colon != std::string::npos) {
                attributes[comment.substr(3, colon - 3)] = comment.substr(colon + 2);
            }
        }
        while (chunk.size() > first &&
               chunk.back().find_first_not_of(" \t\r") == std::string::npos) {
            chunk.pop_back();
        }
        if (first == chunk.size()) {
            continue;
        }
        StatementEntry entry;
        entry.number = static_cast<int>(entries.size()) + 1;
        for (std::size_t i = first; i < chunk.size(); ++i) {
            entry.sql += (i > first ? "\n" : "") + chunk[i];
        }
        entry.name = entryName(entry.number, entry.sql);
        entry.database = attributes["database"];
        entry.needsUdr = attributes["needs"] == "udr";
        entry.caller = attributes["caller"];
        if (entry.database != "system" && entry.database != "company") {
            entry.loadError = "the entry names no database (system or company)";
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

std::uint64_t fnv1a(const std::string& bytes)
{
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : bytes) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    return hash;
}

// A database built by db/create-database once per version of the scripts and
// kept in the temporary folder; every test process works on a copy of it.
std::string templateDatabase(const std::string& kind, bool withUdr)
{
    std::string scripts;
    for (const char* script :
         {"create-database", "firebird-root.bash", "system.sql", "system-base.sql", "company.sql",
          "company-base.sql", "udr/procedures.sql"}) {
        scripts += test::fileText(kSourceDir + "/db/" + script);
    }
    std::ostringstream key;
    key << std::hex << fnv1a(scripts);
    const fs::path cache =
        fs::temp_directory_path() / ("rendo-schema-cache-" + std::to_string(::getuid()));
    const fs::path result = cache / (key.str() + "-" + kind + (withUdr ? "-udr" : "") + ".fdb");
    if (fs::exists(result)) {
        return result.string();
    }
    fs::create_directories(cache);
    const fs::path building = cache / (fb::test::uniqueName("building") + ".fdb");
    std::string command = test::shellQuoted(kSourceDir + "/db/create-database") + " " + kind + " " +
                          test::shellQuoted(building.string()) + " --base";
    if (withUdr) {
        command += " --udr " + test::shellQuoted(kUdrDir);
    }
    command += " >/dev/null";
    if (std::system(command.c_str()) != 0) {
        return {};
    }
    // Whoever renames last wins; every version is the same.
    fs::rename(building, result);
    return result.string();
}

// The databases of this process, each a copy of its template, attached as the
// program's user.
class ProcessDatabases {
public:
    fb::Attachment* attachment(const std::string& kind, bool withUdr, std::string& failure)
    {
        const std::string key = kind + (withUdr ? "-udr" : "");
        auto& slot = m_attachments[key];
        if (slot) {
            return slot.get();
        }
        // Also points the engine's lock files, for the scripts too, to a
        // folder this user may write.
        auto options = fb::test::embeddedOptions();
        options.userName = "NORDEN";
        const auto source = templateDatabase(kind, withUdr);
        if (source.empty()) {
            failure = "db/create-database failed for the " + key + " database";
            return nullptr;
        }
        const auto copy = m_folder.path() / (key + ".fdb");
        fs::copy_file(source, copy);
        slot = std::make_unique<fb::Attachment>();
        slot->attach(copy.string(), options);
        return slot.get();
    }

private:
    rendo::test::TemporaryFolder m_folder;
    std::map<std::string, std::unique_ptr<fb::Attachment>> m_attachments;
};

class ProgramStatementTest : public ::testing::TestWithParam<StatementEntry> {
protected:
    static void SetUpTestSuite() { databases = std::make_unique<ProcessDatabases>(); }
    // Detached and removed while the client library is still whole.
    static void TearDownTestSuite() { databases.reset(); }

    static std::unique_ptr<ProcessDatabases> databases;
};

std::unique_ptr<ProcessDatabases> ProgramStatementTest::databases;

TEST_P(ProgramStatementTest, Prepares)
{
    const auto& entry = GetParam();
    ASSERT_TRUE(entry.loadError.empty()) << entry.loadError;
    if (entry.needsUdr && !platform::environmentValue(kUdrRootVariable)) {
        if (!fs::exists(kUdrDir + "/librendo_fileop.so")) {
            GTEST_SKIP() << "needs the server plugin, and " << kUdrDir
                         << "/librendo_fileop.so is not built";
        }
        rendo::test::TemporaryFolder folder;
        test::runCurrentTestWithPluginRoot(folder.path(), kUdrRootVariable);
        return;
    }

    std::string failure;
    fb::Attachment* attachment = databases->attachment(entry.database, entry.needsUdr, failure);
    ASSERT_NE(attachment, nullptr) << failure;
    fb::Transaction transaction(*attachment);
    transaction.start();
    try {
        fb::Statement statement(transaction, entry.sql);
    } catch (const fb::DatabaseError& e) {
        ADD_FAILURE() << entry.caller << " (" << entry.database << ")\n"
                      << entry.sql << "\n"
                      << e.what();
    }
    transaction.rollback();
}

INSTANTIATE_TEST_SUITE_P(StatementList, ProgramStatementTest, ::testing::ValuesIn(loadEntries()),
                         test::ParamName());

}  // namespace
}  // namespace rendo
