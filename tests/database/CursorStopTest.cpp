/*
 * Checks that a stop request raised during a cursor's fetch loop ends the read only while a
 * StopPoints object is alive. Both cases call requestStop(SIGINT) after every row of three. Armed,
 * the next fetch throws StopRequested after one row; unarmed, all three rows arrive.
 * clearStopRequest runs after each case so that a pending request does not carry into the next
 * case or test.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <optional>

#include "common/StopRequest.h"
#include "firebird/Cursor.h"
#include "firebird/Statement.h"
#include "firebird/Transaction.h"
#include "firebird/TransactionScope.h"
#include "support/DatabaseTestSupport.h"

namespace rendo::fb {
namespace {

// A stop asked for while a register is read ends the read at the next row;
// outside an armed scope (logon, close-down) the rows keep coming.
TEST(CursorStopTest, AStopEndsAnArmedReadAtTheNextRow)
{
    test::ScratchDatabase db;
    db.run("create table T (ID integer not null primary key)");
    // rdb$database has one row, so the statement inserts IDs 1, 2 and 3.
    db.run(
        "insert into T (ID) select 1 from rdb$database union all select 2 from rdb$database "
        "union all select 3 from rdb$database");

    struct {
        const char* what;
        bool armed;
        int rowsRead;
        bool stopped;
    } cases[] = {
        {"armed", true, 1, true},
        {"not armed", false, 3, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Transaction transaction(db.attachment());
        TransactionScope scope(transaction);
        Statement select(transaction, "select ID from T order by ID");
        Cursor cursor = select.openCursor();
        int rowsRead = 0;
        bool stopped = false;
        try {
            // The optional is declared inside the try, so the armed scope ends as the block is
            // left, whether normally or by the throw.
            std::optional<StopPoints> armed;
            if (c.armed) {
                armed.emplace();
            }
            while (cursor.fetch()) {
                ++rowsRead;
                // The request is raised after each row; an armed scope turns it into a throw at
                // the next fetch.
                requestStop(SIGINT);
            }
        } catch (const StopRequested& stop) {
            stopped = true;
            EXPECT_EQ(stop.signalNumber(), SIGINT);
        }
        // The request is cleared in both cases, including the unarmed one where it was raised
        // three times and never consumed.
        clearStopRequest();
        EXPECT_EQ(rowsRead, c.rowsRead);
        EXPECT_EQ(stopped, c.stopped);
    }
}

}  // namespace
}  // namespace rendo::fb
