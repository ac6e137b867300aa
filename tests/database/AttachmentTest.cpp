/*
 * Exercises Attachment against embedded databases. The cases cover creating a database with
 * options, per-attachment client configuration, refusing a second attach, repeated detaches and
 * moving an attachment that a transaction is bound to. The lookUp helper runs a single-row query
 * in a transaction of its own.
 */
#include <gtest/gtest.h>

#include "firebird/Cursor.h"
#include "firebird/DatabaseError.h"
#include "firebird/Statement.h"
#include "firebird/Transaction.h"
#include "firebird/TransactionScope.h"
#include "support/DatabaseTestSupport.h"

namespace rendo::fb {
namespace {

// Runs the query in a new transaction and returns the first column of the first row as text. The
// read is committed before the function returns.
std::optional<std::string> lookUp(Attachment& attachment, const std::string& sql)
{
    Transaction transaction(attachment);
    TransactionScope scope(transaction, TransactionScope::OnFailure::Commit);
    Statement statement(transaction, sql);
    Cursor cursor = statement.openCursor();
    EXPECT_TRUE(cursor.fetch());
    auto text = cursor.getText(0);
    scope.commit();
    return text;
}

TEST(AttachmentTest, CreateSetsPageSizeAndDefaultCharacterSet)
{
    rendo::test::TemporaryFolder folder;
    AttachOptions options = test::embeddedOptions();
    options.pageSize = 16384;
    Attachment attachment;
    attachment.create((folder.path() / "new.fdb").string(), options);
    // The page size set in the options is the one the new database reports.
    EXPECT_EQ(lookUp(attachment, "select MON$PAGE_SIZE from MON$DATABASE"), "16384");
    EXPECT_EQ(lookUp(attachment, "select trim(RDB$CHARACTER_SET_NAME) from RDB$DATABASE"),
              "SJIS_0208");
    // The connection's own character set.
    EXPECT_EQ(lookUp(attachment,
                     "select trim(c.RDB$CHARACTER_SET_NAME) from MON$ATTACHMENTS a "
                     "join RDB$CHARACTER_SETS c on c.RDB$CHARACTER_SET_ID = a.MON$CHARACTER_SET_ID "
                     "where a.MON$ATTACHMENT_ID = CURRENT_CONNECTION"),
              "SJIS_0208");
    // drop disconnects and also removes the database file.
    attachment.drop();
    EXPECT_FALSE(attachment.isConnected());
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "new.fdb"));
}

TEST(AttachmentTest, PerAttachmentConfigurationReachesTheClient)
{
    test::ScratchDatabase db;
    AttachOptions options = test::embeddedOptions();
    // Engine12 is Firebird's embedded provider, so the plain path can be opened.
    options.config = "Providers=Engine12";
    Attachment embedded;
    embedded.attach(db.path(), options);
    EXPECT_TRUE(embedded.isConnected());

    // With only the network provider a plain path has nobody to open it.
    options.config = "Providers=Remote";
    Attachment remoteOnly;
    EXPECT_THROW(remoteOnly.attach(db.path(), options), DatabaseError);
    EXPECT_FALSE(remoteOnly.isConnected());
}

TEST(AttachmentTest, AttachWhileAttachedIsRefusedAndDetachTwiceIsHarmless)
{
    test::ScratchDatabase db;
    EXPECT_EQ(db.attachment().databaseName(), db.path());
    // A second attach on a connected attachment throws and leaves the first connection in place.
    EXPECT_THROW(db.attachment().attach(db.path(), test::embeddedOptions()), DatabaseError);
    EXPECT_TRUE(db.attachment().isConnected());
    db.attachment().detach();
    db.attachment().detach();
    EXPECT_FALSE(db.attachment().isConnected());
    // Dropping needs a connection, so it throws once the attachment is detached.
    EXPECT_THROW(db.attachment().drop(), DatabaseError);
}

TEST(AttachmentTest, MovedAttachmentKeepsItsTransactions)
{
    test::ScratchDatabase db;
    Attachment moved = db.attachAgain();
    // The transaction is bound before the move and keeps working through the new owner. Detaching
    // that owner ends the transaction.
    Transaction transaction(moved);
    Attachment owner = std::move(moved);
    EXPECT_FALSE(moved.isConnected());
    transaction.start();
    EXPECT_EQ(lookUp(owner, "select 1 from RDB$DATABASE"), "1");
    owner.detach();
    EXPECT_FALSE(transaction.isActive());
}

}  // namespace
}  // namespace rendo::fb
