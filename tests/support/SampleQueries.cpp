/*
 * Reads query results and a row digest straight from a database file, for checks after a sample
 * tool has run. query attaches with the embedded options and reads every row as text inside a
 * scoped transaction, then detaches. registerDigest feeds every KS_SISAN value into a Digest in
 * REC order, so two databases with equal registers give equal numbers.
 */
#include "support/SampleQueries.h"

#include "firebird/Attachment.h"
#include "firebird/Cursor.h"
#include "firebird/Statement.h"
#include "firebird/Transaction.h"
#include "firebird/TransactionScope.h"
#include "support/DatabaseTestSupport.h"
#include "support/SampleTestSupport.h"

namespace rendo::sample::test {

Rows query(const std::string& database, const std::string& sql)
{
    fb::Attachment attachment;
    attachment.attach(database, fb::test::embeddedOptions());
    Rows rows;
    {
        fb::Transaction transaction(attachment);
        // scope is never committed. Leaving the block ends the transaction without keeping any
        // change.
        fb::TransactionScope scope(transaction);
        fb::Statement statement(transaction, sql);
        fb::Cursor cursor = statement.openCursor();
        while (cursor.fetch()) {
            std::vector<std::string> row;
            for (unsigned i = 0; i < cursor.columnCount(); ++i) {
                // Columns are read by index for every fetched row. A NULL becomes the text NULL,
                // the same text a NULL column gives in registerDigest.
                row.push_back(cursor.getText(i).value_or("NULL"));
            }
            rows.push_back(std::move(row));
        }
        // The cursor is closed before the transaction scope ends, and the attachment detaches only
        // after that block has closed.
        cursor.close();
    }
    attachment.detach();
    return rows;
}

std::uint64_t registerDigest(const std::string& database)
{
    Digest digest;
    // ORDER BY REC fixes the row order, so the digest depends only on the contents. Every column
    // of every row is added as its own value.
    for (const auto& row : query(database, "SELECT * FROM KS_SISAN ORDER BY REC")) {
        for (const std::string& value : row) {
            digest.add(value);
        }
    }
    return digest.value();
}

}  // namespace rendo::sample::test
