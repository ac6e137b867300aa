/*
 * Tests how a Transaction moves between active and inactive, and how TransactionScope commits or
 * rolls back only a transaction it started itself. Other tests cover lock conflicts between
 * attachments, snapshot visibility, detaching and reattaching, and objects that outlive the
 * transaction they were made with. Each test gets a fresh scratch database with table T. Results
 * are checked through committedRows, which reads over a second attachment so rows still pending in
 * the test's own transaction are not counted.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "firebird/Cursor.h"
#include "firebird/DatabaseError.h"
#include "firebird/Statement.h"
#include "firebird/Transaction.h"
#include "firebird/TransactionScope.h"
#include "support/DatabaseTestSupport.h"

namespace rendo::fb {
namespace {

// Error code expected when a writer on the second attachment meets table T while the Consistency
// transaction still holds it.
constexpr std::int32_t kLockConflict = 335544345;

class TransactionTest : public ::testing::Test {
protected:
    // T starts empty in every test, and ID is its primary key, so inserting the same id twice in
    // one transaction fails.
    void SetUp() override { db.run("create table T (ID integer not null primary key)"); }

    // Counts the rows from a connection of its own, so that only committed
    // rows are seen.
    int committedRows()
    {
        Attachment other = db.attachAgain();
        Transaction reader(other);
        TransactionScope scope(reader);
        Statement count(reader, "select count(*) from T");
        Cursor cursor = count.openCursor();
        cursor.fetch();
        // count(*) gives exactly one row even when T is empty, so the value is never null and can
        // be dereferenced.
        return *cursor.getInt32(0);
    }

    void insert(Transaction& transaction, int id)
    {
        // Errors from execute are not caught here; the scope tests depend on them reaching their
        // try blocks.
        Statement statement(transaction, "insert into T (ID) values (:ID)");
        statement.setInt32("ID", id);
        statement.execute();
    }

    test::ScratchDatabase db;
};

TEST_F(TransactionTest, CanBeStartedAgainAfterCommitAndRollback)
{
    Transaction transaction(db.attachment());
    EXPECT_FALSE(transaction.isActive());
    transaction.start();
    EXPECT_TRUE(transaction.isActive());
    EXPECT_THROW(transaction.start(), DatabaseError);
    insert(transaction, 1);
    transaction.commit();
    EXPECT_FALSE(transaction.isActive());
    EXPECT_THROW(transaction.commit(), DatabaseError);
    transaction.start();
    insert(transaction, 2);
    transaction.rollback();
    EXPECT_FALSE(transaction.isActive());
    // Row 1 was committed and row 2 was rolled back, so one row is left.
    EXPECT_EQ(committedRows(), 1);
}

TEST_F(TransactionTest, ScopeCommitsWhatItStarted)
{
    Transaction transaction(db.attachment());
    {
        // The transaction is inactive at this point, so the scope starts it and is the one
        // responsible for ending it.
        TransactionScope scope(transaction);
        EXPECT_TRUE(scope.startedHere());
        insert(transaction, 1);
        scope.commit();
    }
    EXPECT_FALSE(transaction.isActive());
    EXPECT_EQ(committedRows(), 1);
}

TEST_F(TransactionTest, InnerScopeLeavesAnActiveTransactionToItsOwner)
{
    Transaction transaction(db.attachment());
    TransactionScope outer(transaction);
    {
        TransactionScope inner(transaction);
        EXPECT_FALSE(inner.startedHere());
        insert(transaction, 1);
        inner.commit();
    }
    EXPECT_TRUE(transaction.isActive());
    EXPECT_EQ(committedRows(), 0);
    {
        // A failing inner operation does not roll back what it did not start.
        TransactionScope inner(transaction);
        // This scope is left without a commit, but it did not start the transaction, so row 2
        // stays pending and the outer commit publishes both rows.
        insert(transaction, 2);
    }
    EXPECT_TRUE(transaction.isActive());
    outer.commit();
    EXPECT_EQ(committedRows(), 2);
}

TEST_F(TransactionTest, FailureInAScopeRollsBackWhatItStarted)
{
    Transaction transaction(db.attachment());
    try {
        TransactionScope scope(transaction);
        insert(transaction, 1);
        insert(transaction, 1);  // primary key violation
        scope.commit();
        ADD_FAILURE() << "no error";
    } catch (const DatabaseError& e) {
        // The error carries the server's own code.
        EXPECT_EQ(e.errorCode(), 335544665);
    }
    // The scope's destructor ran during stack unwinding and rolled back the transaction it
    // started, so row 1 is gone as well.
    EXPECT_FALSE(transaction.isActive());
    EXPECT_EQ(committedRows(), 0);
}

TEST_F(TransactionTest, FailedLookupCommitsWhatItStarted)
{
    Transaction transaction(db.attachment());
    try {
        // With OnFailure::Commit the scope commits even when it is left by a non-database
        // exception, so row 1 stays.
        TransactionScope scope(transaction, TransactionScope::OnFailure::Commit);
        insert(transaction, 1);
        throw std::runtime_error("lookup failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_FALSE(transaction.isActive());
    EXPECT_EQ(committedRows(), 1);
}

TEST_F(TransactionTest, NowaitWriteIntoALockedTableFailsAtOnce)
{
    Transaction stable(db.attachment(), TransactionKind::Consistency);
    stable.start();
    Statement read(stable, "select count(*) from T");
    // Reading T in a Consistency transaction keeps T locked against the second attachment until
    // stable commits.
    read.execute();

    Attachment second = db.attachAgain();
    // Both kinds must get the conflict at once instead of waiting. The trace shows the kind as its
    // number.
    for (TransactionKind kind : {TransactionKind::ReadCommitted, TransactionKind::Snapshot}) {
        SCOPED_TRACE(static_cast<int>(kind));
        Transaction writer(second, kind);
        TransactionScope scope(writer);
        try {
            insert(writer, 1);
            ADD_FAILURE() << "no error";
        } catch (const DatabaseError& e) {
            EXPECT_EQ(e.errorCode(), kLockConflict) << e.what();
            EXPECT_EQ(e.sqlCode(), -901);
        }
    }
    // Once the lock is released, the same insert from the second attachment succeeds.
    stable.commit();
    Transaction writer(second);
    TransactionScope scope(writer);
    insert(writer, 1);
    scope.commit();
}

TEST_F(TransactionTest, SnapshotSeesTheDatabaseAsItWasAtItsStart)
{
    Transaction snapshot(db.attachment(), TransactionKind::Snapshot);
    snapshot.start();
    // The statement is prepared before the other attachment commits, and its cursor is opened only
    // after that commit. It still counts 0, as of the snapshot's start.
    Statement count(snapshot, "select count(*) from T");
    Attachment second = db.attachAgain();
    Transaction writer(second);
    writer.start();
    insert(writer, 1);
    writer.commit();
    Cursor cursor = count.openCursor();
    cursor.fetch();
    EXPECT_EQ(cursor.getInt32(0), 0);
}

TEST_F(TransactionTest, DetachRollsBackActiveTransactionsAndReattachKeepsThemBound)
{
    Transaction transaction(db.attachment());
    transaction.start();
    insert(transaction, 1);
    // Detaching rolls back row 1 and leaves the transaction inactive. A start on the disconnected
    // attachment throws.
    db.attachment().detach();
    EXPECT_FALSE(db.attachment().isConnected());
    EXPECT_FALSE(transaction.isActive());
    EXPECT_THROW(transaction.start(), DatabaseError);

    // The same attachment object is reconnected, and the transaction, still bound to it, can start
    // again.
    db.attachment().attach(db.path(), test::embeddedOptions());
    EXPECT_EQ(committedRows(), 0);
    transaction.start();
    insert(transaction, 2);
    transaction.commit();
    EXPECT_EQ(committedRows(), 1);
}

TEST_F(TransactionTest, ObjectsThatOutliveTheirOwnersFailCleanly)
{
    std::optional<Statement> statement;
    {
        Transaction transaction(db.attachment());
        transaction.start();
        // The statement outlives its transaction. Destroying the transaction rolled it back, so
        // using the statement afterwards must throw a DatabaseError.
        statement.emplace(transaction, "select count(*) from T");
    }
    // The transaction was rolled back with its object.
    EXPECT_THROW(statement->execute(), DatabaseError);
    EXPECT_THROW(statement->openCursor(), DatabaseError);
}

TEST_F(TransactionTest, CursorOfAnEndedTransactionIsLetGoQuietly)
{
    Transaction transaction(db.attachment());
    transaction.start();
    insert(transaction, 1);
    insert(transaction, 2);
    Statement select(transaction, "select ID from T");
    ::testing::internal::CaptureStderr();
    {
        Cursor cursor = select.openCursor();
        ASSERT_TRUE(cursor.fetch());
        // Committing ends the cursor's transaction: the next fetch throws, but close must not
        // throw.
        transaction.commit();
        EXPECT_THROW(cursor.fetch(), DatabaseError);
        EXPECT_NO_THROW(cursor.close());
        transaction.start();
        Cursor second = select.openCursor();
        ASSERT_TRUE(second.fetch());
        transaction.rollback();
        // The cursors are destroyed while the object already holds a new transaction. The captured
        // stderr must stay empty.
        transaction.start();  // a new transaction in the same object
    }
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

}  // namespace
}  // namespace rendo::fb
