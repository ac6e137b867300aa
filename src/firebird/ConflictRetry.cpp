/*
 * Decides whether a DatabaseError is a write conflict, and repeats a unit of work under a
 * TransactionScope until it commits, fails some other way, or the retry bound runs out. The
 * process-wide default bound is a function-local static: defaultConflictRetry hands out a
 * reference to it and setDefaultConflictRetry assigns over it.
 */
#include "firebird/ConflictRetry.h"

#include <string_view>
#include <thread>

#include "common/StopRequest.h"
#include "firebird/DatabaseError.h"
#include "firebird/Transaction.h"
#include "firebird/TransactionScope.h"

namespace rendo::fb {
namespace {

constexpr std::int32_t kDeadlock = 335544336;
constexpr std::int32_t kLockConflict = 335544345;
constexpr std::int32_t kUpdateConflict = 335544451;
constexpr std::int32_t kUniqueKeyViolation = 335544665;
constexpr std::int32_t kPrimaryKeyViolation = 335544349;
// Firebird 3 reports a row that a concurrent transaction erased and committed
// while this statement was changing it as a plain error with this text.
constexpr std::int32_t kRandom = 335544382;
constexpr std::string_view kErasedRecord = "cannot update erased record";

// Built on first use. A call's default argument binds a reference to this object, so an assignment
// during a running retry would change the pause it sleeps.
ConflictRetry& processConflictRetry()
{
    static ConflictRetry retry;
    return retry;
}

}  // namespace

const ConflictRetry& defaultConflictRetry()
{
    return processConflictRetry();
}

void setDefaultConflictRetry(const ConflictRetry& retry)
{
    processConflictRetry() = retry;
}

// The other codes count on their own. kRandom counts only when the message also contains
// kErasedRecord, because that code alone is a plain error.
bool isWriteConflict(const DatabaseError& error) noexcept
{
    return error.hasCode(kLockConflict) || error.hasCode(kDeadlock) ||
           error.hasCode(kUpdateConflict) || error.hasCode(kUniqueKeyViolation) ||
           error.hasCode(kPrimaryKeyViolation) ||
           (error.hasCode(kRandom) &&
            std::string_view(error.what()).find(kErasedRecord) != std::string_view::npos);
}

void retryWriteConflicts(Transaction& transaction, const std::function<void()>& work,
                         const ConflictRetry& retry)
{
    // Fixed once, so the limit bounds the whole sequence, time spent in work included.
    const auto deadline = std::chrono::steady_clock::now() + retry.limit;
    for (;;) {
        // Stays true if the TransactionScope constructor throws, so a conflict raised while
        // starting is retried too.
        bool repeatable = true;
        try {
            TransactionScope scope(transaction);
            repeatable =
                scope.startedHere() || transaction.kind() == TransactionKind::ReadCommitted;
            work();
            scope.commit();
            return;
        } catch (const DatabaseError& error) {
            // Gives up before a sleep that would pass the deadline. With limit 2000 and pause 50,
            // a failure at 1960 ms throws, since 1960 + 50 > 2000.
            if (!repeatable || !isWriteConflict(error) ||
                std::chrono::steady_clock::now() + retry.pause > deadline) {
                throw;
            }
        }
        // Checked on both sides of the sleep, so a stop requested during the pause ends the loop
        // before another attempt.
        throwIfStopRequested();
        std::this_thread::sleep_for(retry.pause);
        throwIfStopRequested();
    }
}

}  // namespace rendo::fb
