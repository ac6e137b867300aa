/*
 * Tests the service-manager wrapper: full and online validation of sound, damaged and missing
 * databases, listing attached databases, and use before attaching. Each test attaches a Service to
 * "service_mgr" with the embedded engine before any request. Full validation needs the database
 * file to itself, so the test's own attachment is detached first. Online validation runs while
 * attachments stay open. After a failed request the service is left detached and must be attached
 * again before the next one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>

#include "firebird/DatabaseError.h"
#include "firebird/Service.h"
#include "firebird/Statement.h"
#include "firebird/Transaction.h"
#include "firebird/TransactionScope.h"
#include "support/DatabaseTestSupport.h"

namespace rendo::fb {
namespace {

ServiceOptions embeddedService()
{
    // Called only for the engine set-up it performs; the attach options it returns are dropped,
    // and the service logs in as SYSDBA with an empty password.
    test::embeddedOptions();  // the same engine set-up as for attaching
    return ServiceOptions{"SYSDBA", ""};
}

// Substring match on each line; an empty vector gives false.
bool anyLineContains(const std::vector<std::string>& lines, const std::string& part)
{
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
        return line.find(part) != std::string::npos;
    });
}

TEST(ServiceTest, FullValidationOfASoundDatabasePrintsNothing)
{
    // A non-ASCII file name checks that the path reaches the service manager intact.
    test::ScratchDatabase db("会計データ.fdb");
    db.run("create table T (ID integer not null primary key, NAME varchar(20))");
    db.run("insert into T values (1, '表ソ')");
    // Full validation needs the database to itself.
    db.attachment().detach();

    Service service;
    service.attach("service_mgr", embeddedService());
    // An empty vector means validation reported no findings.
    EXPECT_TRUE(service.validateFull(db.path()).empty());
}

TEST(ServiceTest, OnlineValidationRunsBesideAttachments)
{
    test::ScratchDatabase db;
    db.run("create table T (ID integer)");
    Service service;
    service.attach("service_mgr", embeddedService());
    const auto lines = service.validateOnline(db.path());
    EXPECT_TRUE(anyLineContains(lines, "Validation finished")) << ::testing::PrintToString(lines);
    EXPECT_FALSE(anyLineContains(lines, "Error")) << ::testing::PrintToString(lines);
}

// Overwrites the page type of the data page holding marker.
void damageDataPage(const std::string& path, const std::string& marker, std::size_t pageSize)
{
    // Opened for reading and writing so the byte found by the search is changed in place, without
    // truncating the file.
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)),
                            std::istreambuf_iterator<char>());
    // The marker is searched in the raw file bytes, so it must be stored uncompressed in the data
    // page.
    const std::size_t at = bytes.find(marker);
    ASSERT_NE(at, std::string::npos);
    // Rounds down to the start of the page, e.g. a marker at byte 9000 with 4096-byte pages gives
    // 9000 / 4096 * 4096 = 8192.
    file.seekp(static_cast<std::streamoff>(at / pageSize * pageSize));
    file.put('\x55');
}

TEST(ServiceTest, DamagedDatabase)
{
    AttachOptions options = test::embeddedOptions();
    // Fixed so that the page size given to damageDataPage matches the file's.
    options.pageSize = 4096;
    rendo::test::TemporaryFolder folder;
    const std::string path = (folder.path() / "damaged.fdb").string();
    {
        Attachment attachment;
        attachment.create(path, options);
        Transaction transaction(attachment);
        // The table must be committed before rows can be inserted into it, hence two scopes.
        TransactionScope scope(transaction);
        Statement(transaction, "create table T (ID integer, S varchar(40))").execute();
        scope.commit();
        TransactionScope insert(transaction);
        Statement(transaction, "insert into T values (1, 'QWERTYUIOPASDFGHJKLZXCVBNM0123456789')")
            .execute();
        insert.commit();
    }
    // The marker is a prefix of the inserted value, so it lands in the data page holding that row.
    damageDataPage(path, "QWERTYUIOPASDFGHJKL", 4096);

    Service service;
    service.attach("service_mgr", embeddedService());
    // Full validation reports its findings as an error. (The counts that
    // follow the code in the vector do not always arrive.)
    try {
        service.validateFull(path);
        ADD_FAILURE() << "no error";
    } catch (const DatabaseError& e) {
        EXPECT_EQ(e.errorCode(), 335740952) << e.what();
    }
    // Online validation prints them.
    service.attach("service_mgr", embeddedService());
    const auto lines = service.validateOnline(path);
    EXPECT_TRUE(anyLineContains(lines, "Error: Page")) << ::testing::PrintToString(lines);
}

TEST(ServiceTest, ValidationOfAMissingFileIsAnError)
{
    rendo::test::TemporaryFolder folder;
    Service service;
    service.attach("service_mgr", embeddedService());
    try {
        service.validateFull((folder.path() / "missing.fdb").string());
        ADD_FAILURE() << "no error";
    } catch (const DatabaseError& e) {
        EXPECT_TRUE(e.hasCode(335544344)) << e.what();
    }
    // The service manager would repeat the failure to the next request, so
    // the failed one is let go.
    EXPECT_FALSE(service.isAttached());
    service.attach("service_mgr", embeddedService());
    // A fresh attachment answers normally once the failed one is gone.
    EXPECT_NO_THROW(service.attachedDatabases());
}

TEST(ServiceTest, ListsTheAttachedDatabases)
{
    test::ScratchDatabase db("会計データ.fdb");
    Service service;
    service.attach("service_mgr", embeddedService());
    const auto names = service.attachedDatabases();
    // The path is compared as a whole string, so the service must report it exactly as db.path()
    // gives it.
    EXPECT_NE(std::find(names.begin(), names.end(), db.path()), names.end())
        << ::testing::PrintToString(names);

    // Once detached, the database must no longer be listed.
    db.attachment().detach();
    const auto after = service.attachedDatabases();
    EXPECT_EQ(std::find(after.begin(), after.end(), db.path()), after.end());
}

TEST(ServiceTest, UseBeforeAttachIsAnError)
{
    Service service;
    EXPECT_FALSE(service.isAttached());
    // Requests before attach throw instead of going to the engine.
    EXPECT_THROW(service.attachedDatabases(), DatabaseError);
    service.attach("service_mgr", embeddedService());
    EXPECT_TRUE(service.isAttached());
    service.detach();
    EXPECT_FALSE(service.isAttached());
}

}  // namespace
}  // namespace rendo::fb
