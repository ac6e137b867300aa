/*
 * Tests for retryWriteConflicts and isWriteConflict, run against a scratch database whose BOOK
 * table holds row 1. holdRow makes a second attachment and runs a write in that attachment's own
 * transaction. A background thread then commits that write after a delay, so the test's own write
 * meets a row that another connection still holds. The tests check four outcomes: a read-committed
 * write is repeated until the other commits; a ConflictRetry bound ends the wait with the conflict
 * error; a transaction the caller started is left active; and a snapshot conflict or a
 * non-conflict error fails on the first attempt. holdRow must not be called again until
 * waitForOther has joined the previous thread, because assigning to a joinable std::thread
 * terminates the program.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "firebird/ConflictRetry.h"
#include "firebird/Cursor.h"
#include "firebird/DatabaseError.h"
#include "firebird/Statement.h"
#include "firebird/Transaction.h"
#include "firebird/TransactionScope.h"
#include "support/DatabaseTestSupport.h"

namespace rendo::fb {
namespace {

using namespace std::chrono_literals;

// A bookkeeping row of one run, and another run's attachment that writes the
// same row and holds it for a while before it commits.
class ConflictRetryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Row 1 with VAL 0 is the row that both the other attachment and the test write.
        db.run("create table BOOK (ID integer not null primary key, VAL integer)");
        db.run("insert into BOOK (ID, VAL) values (1, 0)");
    }
    // The join lets the holder finish its commit before m_otherTransaction and m_other are
    // destroyed; destroying a still-joinable std::thread would terminate.
    void TearDown() override { waitForOther(); }

    void waitForOther()
    {
        if (m_holder.joinable()) {
            m_holder.join();
        }
    }

    // The other run writes sql in its own transaction and commits after
    // holdFor.
    void holdRow(const std::string& sql, std::chrono::milliseconds holdFor)
    {
        // A second attachment is needed so that the held write belongs to a different connection
        // than db.attachment(), which the test writes through.
        m_other = db.attachAgain();
        m_otherTransaction = std::make_unique<Transaction>(m_other);
        m_otherTransaction->start();
        // The write runs before the thread starts, so the row is already held, uncommitted, when
        // holdRow returns.
        Statement(*m_otherTransaction, sql).execute();
        // The lambda captures this, so the fixture must outlive the thread; TearDown's join makes
        // sure it does.
        m_holder = std::thread([this, holdFor] {
            std::this_thread::sleep_for(holdFor);
            m_otherTransaction->commit();
        });
    }

    void setValue(Transaction& transaction, int value)
    {
        Statement update(transaction, "update BOOK set VAL = :VAL where ID = 1");
        update.setInt32("VAL", value);
        update.execute();
    }

    // Creates row 2 unless it exists: the shape of the registry reads.
    void createRowTwo(Transaction& transaction)
    {
        // While the other's insert of ID 2 is uncommitted, this select finds nothing and the
        // insert below meets the other's key. Once the other commits, a repeated attempt finds the
        // row and returns, which is why that case expects the other's 3 and not 7.
        Statement select(transaction, "select VAL from BOOK where ID = 2");
        Cursor cursor = select.openCursor();
        if (cursor.fetch()) {
            return;
        }
        cursor.close();
        Statement(transaction, "insert into BOOK (ID, VAL) values (2, 7)").execute();
    }

    std::string committed(const std::string& sql)
    {
        // The read goes through a fresh attachment and its own transaction, so it sees only
        // committed work and never the test's pending changes.
        Attachment reader = db.attachAgain();
        Transaction transaction(reader);
        TransactionScope scope(transaction);
        Statement select(transaction, sql);
        Cursor cursor = select.openCursor();
        // The result is "" when there is no row and "<null>" for a null first column; for example,
        // count(*) over no rows gives "0".
        std::string value = cursor.fetch() ? cursor.getText(0u).value_or("<null>") : "";
        cursor.close();
        scope.commit();
        return value;
    }

    test::ScratchDatabase db;

private:
    Attachment m_other;
    std::unique_ptr<Transaction> m_otherTransaction;
    std::thread m_holder;
};

TEST_F(ConflictRetryTest, AWriteWaitsForARowThatIsReleasedSoon)
{
    struct Case {
        const char* name;
        const char* otherWrite;
        bool insertIfMissing;
        const char* expected;
        const char* query;
    };
    const Case cases[] = {
        {"UpdateOfAHeldRow", "update BOOK set VAL = 1 where ID = 1", false, "5",
         "select VAL from BOOK where ID = 1"},
        {"InsertOfAKeyTheOtherIsInserting", "insert into BOOK (ID, VAL) values (2, 3)", true, "3",
         "select VAL from BOOK where ID = 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The insert case needs ID 2 absent at the start, including after the previous iteration
        // created it.
        db.run("delete from BOOK where ID = 2");
        // The test relies on a 200 ms hold being within retryWriteConflicts' default bound.
        holdRow(c.otherWrite, 200ms);
        // Not started here: the test expects retryWriteConflicts to run the work on it, commit,
        // and leave it inactive, which the checks below confirm.
        Transaction mine(db.attachment());
        int attempts = 0;
        EXPECT_NO_THROW(retryWriteConflicts(mine, [&] {
            ++attempts;
            if (c.insertIfMissing) {
                createRowTwo(mine);
            } else {
                setValue(mine, 5);
            }
        }));
        // The join also frees m_holder for the next iteration's holdRow.
        waitForOther();
        // More than one attempt shows that a conflict really happened and was repeated, not that
        // the row was already free.
        EXPECT_GT(attempts, 1);
        EXPECT_FALSE(mine.isActive());
        EXPECT_EQ(committed(c.query), c.expected);
    }
}

TEST_F(ConflictRetryTest, ARowHeldBeyondTheBoundIsAFailure)
{
    // The row is held for 1500 ms while ConflictRetry{300ms, 50ms} is passed, so the test expects
    // the retries to give up long before the other commits.
    holdRow("update BOOK set VAL = 1 where ID = 1", 1500ms);
    Transaction mine(db.attachment());
    try {
        retryWriteConflicts(
            mine, [&] { setValue(mine, 5); }, ConflictRetry{300ms, 50ms});
        // This is reached only if retryWriteConflicts returned without throwing.
        ADD_FAILURE() << "the write did not fail";
    } catch (const DatabaseError& error) {
        // The error that escapes must be the conflict itself, not some other error raised while
        // giving up.
        EXPECT_TRUE(isWriteConflict(error)) << error.what();
    }
    // What the attempt started is rolled back.
    EXPECT_FALSE(mine.isActive());
}

TEST_F(ConflictRetryTest, TheCallersTransactionStaysTheCallers)
{
    // Read committed: only the work is repeated, in the caller's transaction,
    // which is neither committed nor rolled back.
    {
        holdRow("update BOOK set VAL = 1 where ID = 1", 200ms);
        Transaction mine(db.attachment());
        mine.start();
        // Work done before the retry, which must survive as the caller's own.
        Statement(mine, "insert into BOOK (ID, VAL) values (3, 3)").execute();
        retryWriteConflicts(mine, [&] { setValue(mine, 5); });
        ASSERT_TRUE(mine.isActive());
        EXPECT_EQ(committed("select count(*) from BOOK where ID = 3"), "0");
        mine.commit();
        EXPECT_EQ(committed("select VAL from BOOK where ID = 1"), "5");
        EXPECT_EQ(committed("select count(*) from BOOK where ID = 3"), "1");
        // The join must happen before the second block's holdRow reassigns m_holder.
        waitForOther();
    }
    // A snapshot would never see the other's commit: the conflict is the
    // caller's at once.
    {
        holdRow("update BOOK set VAL = 2 where ID = 1", 200ms);
        Transaction snapshot(db.attachment(), TransactionKind::Snapshot);
        snapshot.start();
        int attempts = 0;
        EXPECT_THROW(retryWriteConflicts(snapshot,
                                         [&] {
                                             ++attempts;
                                             setValue(snapshot, 6);
                                         }),
                     DatabaseError);
        // A single attempt shows that a snapshot conflict is passed straight to the caller without
        // waiting.
        EXPECT_EQ(attempts, 1);
        // The snapshot is left active, and it is the caller's to roll back.
        EXPECT_TRUE(snapshot.isActive());
        snapshot.rollback();
    }
}

TEST_F(ConflictRetryTest, OtherFailuresAreNotRepeated)
{
    Transaction mine(db.attachment());
    int attempts = 0;
    EXPECT_THROW(retryWriteConflicts(mine,
                                     [&] {
                                         ++attempts;
                                         // The missing table gives a DatabaseError that is not a
                                         // write conflict, so the work runs once.
                                         Statement(mine, "update NOSUCHTABLE set X = 1").execute();
                                     }),
                 DatabaseError);
    EXPECT_EQ(attempts, 1);
    // The transaction that retryWriteConflicts started on mine is rolled back after the failure.
    EXPECT_FALSE(mine.isActive());
}

// What the server says when another run of the operator erased the row this
// one changes: waiting it out is right, any other plain error is not.
TEST(ConflictClassificationTest, AnErasedRowIsAConflictOtherPlainErrorsAreNot)
{
    // Each case builds an error from its text, SQL code, SQLSTATE and status codes.
    const struct {
        const char* name;
        DatabaseError error;
        bool conflict;
    } cases[] = {
        {"erased", DatabaseError("cannot update erased record", -901, "HY000", {335544382}), true},
        {"otherPlain", DatabaseError("something else", -901, "HY000", {335544382}), false},
        {"lock", DatabaseError("lock conflict", -913, "40001", {335544345}), true},
        {"ours", DatabaseError("cannot update erased record"), false},
    };
    // The "erased" and "otherPlain" cases carry the same numbers, so the expected answers show
    // that the message text decides for that code. "ours" has the text but no server codes and is
    // not a conflict.
    for (const auto& c : cases) {
        EXPECT_EQ(isWriteConflict(c.error), c.conflict) << c.name;
    }
}

}  // namespace
}  // namespace rendo::fb
