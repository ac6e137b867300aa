#pragma once

#include <chrono>
#include <functional>

namespace rendo::fb {

class DatabaseError;
class Transaction;

// Whether another transaction holds the row, or wrote it first: a lock
// conflict of a nowait transaction, an update conflict, a row that a
// concurrent transaction erased while this one was changing it, or a key
// that a concurrent transaction inserted a moment earlier.
bool isWriteConflict(const DatabaseError& error) noexcept;

// How long a bookkeeping write waits for a row that another run holds.
struct ConflictRetry {
    std::chrono::milliseconds limit{2000};
    std::chrono::milliseconds pause{50};
};

// The bound the bookkeeping writes use when given none: ConflictRetry{} unless
// replaced for the whole process, as tests do to give up sooner. Replace it
// only while no write is running.
const ConflictRetry& defaultConflictRetry();
void setDefaultConflictRetry(const ConflictRetry& retry);

// Runs work under our transaction rule (the transaction is started when it
// is not active and committed when it was started here) and runs it again
// while it fails with a write conflict, until retry.limit has passed; then,
// like any other failure, the error propagates.
//
// For the rows a run only keeps its books in (the logon record, the
// operator's settings and registry rows, the company registry's bookkeeping
// values), where two runs of one operator meet for a moment. A transaction
// started here is rolled back and started afresh for the next attempt. One
// that was active already is its owner's: only the work is repeated in it,
// which is sound because a failed statement leaves nothing behind and a
// read-committed transaction sees what the other one has committed since; a
// snapshot transaction would not, so there the conflict propagates at once.
// A requested stop ends the waiting (StopRequested).
void retryWriteConflicts(Transaction& transaction, const std::function<void()>& work,
                         const ConflictRetry& retry = defaultConflictRetry());

}  // namespace rendo::fb
