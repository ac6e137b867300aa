/*
 * Checks how failures in the database layer reach callers as DatabaseError. Each test causes one
 * failure and compares the Firebird error code, SQL code, SQLSTATE, status vector and message
 * text. The failures are a missing file on attach, an unknown table on prepare, a duplicate key on
 * execute, and misuse of the layer itself. The statement tests share a fixture with a scratch
 * database holding one table whose name is not ASCII, plus a transaction that SetUp starts, so
 * each test begins with an active transaction.
 */
#include <gtest/gtest.h>

#include <string>

#include "firebird/DatabaseError.h"
#include "firebird/Statement.h"
#include "firebird/Transaction.h"
#include "firebird/TransactionScope.h"
#include "support/DatabaseTestSupport.h"

namespace rendo::fb {
namespace {

// Substring test, so a check can look for one part of an error message without fixing its whole
// text.
bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

TEST(ErrorTest, MissingFileIsAnIoError)
{
    rendo::test::TemporaryFolder folder;
    // The non-ASCII folder is never created, so the attach fails and the message shows whether the
    // path comes back intact as UTF-8.
    const std::string path = (folder.path() / "データ" / "ndacc.fdb").string();
    Attachment attachment;
    try {
        attachment.attach(path, test::embeddedOptions());
        ADD_FAILURE() << "no error";
    } catch (const DatabaseError& e) {
        EXPECT_EQ(e.errorCode(), 335544344) << e.what();
        EXPECT_EQ(e.sqlCode(), -902);
        EXPECT_EQ(e.sqlState(), "08001");
        // The file name comes back as this system writes it.
        EXPECT_TRUE(contains(e.what(), "データ/ndacc.fdb")) << e.what();
    }
    // A failed attach leaves the attachment disconnected.
    EXPECT_FALSE(attachment.isConnected());
}

class StatementErrorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        db.run("create table \"表\" (ID integer not null primary key)");
        // The row with ID 1 is the one the primary-key test collides with.
        db.run("insert into \"表\" (ID) values (1)");
        transaction.start();
    }

    test::ScratchDatabase db;
    // Built from the database's attachment. Members are constructed in declaration order, so db
    // exists before this transaction is made.
    Transaction transaction{db.attachment()};
};

TEST_F(StatementErrorTest, UnknownTable)
{
    try {
        // Preparing alone fails here; the statement is never executed.
        Statement(transaction, "select * from NO_SUCH_TABLE");
        ADD_FAILURE() << "no error";
    } catch (const DatabaseError& e) {
        EXPECT_EQ(e.errorCode(), 335544569) << e.what();
        EXPECT_EQ(e.sqlCode(), -204);
        EXPECT_EQ(e.sqlState(), "42S02");
        EXPECT_TRUE(contains(e.what(), "NO_SUCH_TABLE")) << e.what();
        // The status vector holds further entries after the leading code.
        EXPECT_GT(e.gdsCodes().size(), 1u);
    }
}

TEST_F(StatementErrorTest, PrimaryKeyViolationNamesTheTableInUtf8)
{
    Statement insert(transaction, "insert into \"表\" (ID) values (:ID)");
    insert.setInt32("ID", 1);
    try {
        insert.execute();
        ADD_FAILURE() << "no error";
    } catch (const DatabaseError& e) {
        EXPECT_EQ(e.errorCode(), 335544665) << e.what();
        EXPECT_EQ(e.sqlCode(), -803);
        EXPECT_EQ(e.sqlState(), "23000");
        EXPECT_TRUE(contains(e.what(), "on table \"表\"")) << e.what();
    }
    // The transaction survives a failed statement.
    insert.setInt32("ID", 2);
    // Succeeds only if the failed execute left the transaction usable.
    insert.execute();
}

TEST_F(StatementErrorTest, LayerErrorsCarryNoFirebirdCode)
{
    try {
        // The statement has no parameter named X, so the layer refuses the binding itself and
        // every database-side code stays zero.
        Statement(transaction, "select * from \"表\"").setInt32("X", 1);
        ADD_FAILURE() << "no error";
    } catch (const DatabaseError& e) {
        EXPECT_EQ(e.errorCode(), 0);
        EXPECT_EQ(e.sqlCode(), 0);
        EXPECT_TRUE(e.gdsCodes().empty());
    }
}

TEST_F(StatementErrorTest, PreparingNeedsAnActiveTransaction)
{
    Transaction idle(db.attachment());
    // A transaction that was never started cannot prepare, and one on an attachment that never
    // connected cannot start.
    EXPECT_THROW(Statement(idle, "select 1 from rdb$database"), DatabaseError);
    Attachment notConnected;
    Transaction orphan(notConnected);
    EXPECT_THROW(orphan.start(), DatabaseError);
}

TEST(DatabaseErrorTest, FindsACodeAnywhereInTheVector)
{
    // Built directly. errorCode reports the first entry of the vector, while hasCode searches
    // every entry.
    const DatabaseError error("message", -902, "08001", {335544344, 335544734});
    EXPECT_EQ(error.errorCode(), 335544344);
    EXPECT_TRUE(error.hasCode(335544734));
    EXPECT_FALSE(error.hasCode(335544345));
    EXPECT_STREQ(error.what(), "message");
}

}  // namespace
}  // namespace rendo::fb
