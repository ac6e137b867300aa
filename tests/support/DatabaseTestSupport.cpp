#include "support/DatabaseTestSupport.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>

#include "firebird/Statement.h"
#include "firebird/Transaction.h"
#include "firebird/TransactionScope.h"
#include "platform/Environment.h"

namespace rendo::fb::test {

namespace {

// What a program does before its first attach, as our applications do.
void prepareProcess()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // The client converts file names between UTF-8 and the locale's
        // character set.
        std::setlocale(LC_ALL, "");
        // The engine's lock files go to /tmp/firebird unless told otherwise,
        // and that folder admits only the firebird group; a folder of our
        // own works for any user.
        if (platform::environmentValue("FIREBIRD_LOCK")) {
            return;
        }
        const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                             ("rendo-firebird-lock-" + std::to_string(getuid()));
        std::filesystem::create_directories(folder);
        setenv("FIREBIRD_LOCK", folder.c_str(), 1);
    });
}

}  // namespace

void damageDataPage(const std::string& path)
{
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)),
                            std::istreambuf_iterator<char>());
    const auto word = [&bytes](std::size_t at) {
        return static_cast<unsigned>(static_cast<unsigned char>(bytes[at])) |
               static_cast<unsigned>(static_cast<unsigned char>(bytes[at + 1])) << 8U;
    };
    // The header page gives the page size; a data page has type 5 and its
    // relation number after the page header and its sequence number.
    constexpr std::size_t kPageSizeAt = 16;
    constexpr char kDataPage = 5;
    constexpr std::size_t kRelationAt = 20;
    constexpr unsigned kFirstUserRelation = 128;
    ASSERT_GT(bytes.size(), kPageSizeAt + 2);
    const std::size_t pageSize = word(kPageSizeAt);
    ASSERT_GE(pageSize, 1024U);
    for (std::size_t page = pageSize; page + pageSize <= bytes.size(); page += pageSize) {
        if (bytes[page] == kDataPage && word(page + kRelationAt) >= kFirstUserRelation) {
            file.seekp(static_cast<std::streamoff>(page));
            file.write("\x55\x55\x55\x55\x55\x55\x55\x55", 8);
            ASSERT_TRUE(file.good());
            return;
        }
    }
    FAIL() << "no data page of a user table in " << path;
}

std::string uniqueName(const std::string& stem)
{
    static std::atomic<int> counter{0};
    return stem + "-" + std::to_string(getpid()) + "-" + std::to_string(++counter);
}

AttachOptions embeddedOptions()
{
    prepareProcess();
    AttachOptions options;
    options.userName = "SYSDBA";
    return options;
}

ScratchDatabase::ScratchDatabase(const std::string& fileName)
    : m_path((m_folder.path() / fileName).string())
{
    AttachOptions options = embeddedOptions();
    // A scratch database need not survive a crash.
    options.forcedWrites = false;
    m_attachment.create(m_path, options);
}

ScratchDatabase::~ScratchDatabase()
{
    try {
        if (!m_attachment.isConnected()) {
            m_attachment.attach(m_path, embeddedOptions());
        }
        m_attachment.drop();
    } catch (const std::exception& e) {
        ADD_FAILURE() << "cannot drop " << m_path << ": " << e.what();
    }
}

Attachment ScratchDatabase::attachAgain() const
{
    Attachment second;
    second.attach(m_path, embeddedOptions());
    return second;
}

void ScratchDatabase::run(const std::string& sql)
{
    Transaction transaction(m_attachment);
    TransactionScope scope(transaction);
    Statement(transaction, sql).execute();
    scope.commit();
}

std::optional<TestServer> testServer()
{
    auto host = platform::environmentValue("RENDO_TEST_FB_HOST");
    auto port = platform::environmentValue("RENDO_TEST_FB_PORT");
    auto dir = platform::environmentValue("RENDO_TEST_FB_DIR");
    if (!host || !port || !dir) {
        return std::nullopt;
    }
    return TestServer{*host, *port, *dir};
}

AttachOptions serverOptions(const std::string& user, const std::string& password)
{
    prepareProcess();
    AttachOptions options;
    options.userName = user;
    options.password = password;
    return options;
}

}  // namespace rendo::fb::test
