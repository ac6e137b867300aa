/*
 * Ties the lifetimes of attachment, transaction and statement handles together. Each transaction
 * state enters its attachment's list when built and leaves it when destroyed, so a detach can
 * first roll back every transaction still alive. A statement state releases its descriptions
 * before the statement handle is freed.
 */
#include "firebird/HandleState.h"

#include <algorithm>
#include <utility>

#include "firebird/ClientLibrary.h"

namespace rendo::fb::detail {

void AttachmentState::rollBackTransactions() noexcept
{
    std::lock_guard lock(mutex);
    // The mutex keeps a transaction from entering or leaving the list while it is walked.
    for (TransactionState* transaction : transactions) {
        transaction->rollBackQuietly();
    }
}

void AttachmentState::detachQuietly() noexcept
{
    if (handle == nullptr) {
        return;
    }
    // Transactions are rolled back before the attachment they belong to is detached.
    rollBackTransactions();
    client::finishQuietly(
        handle, [](auto* attachment, auto* status) { attachment->detach(status); }, "detach");
}

TransactionState::TransactionState(std::shared_ptr<AttachmentState> owner,
                                   TransactionKind transactionKind)
    : attachment(std::move(owner)), kind(transactionKind)
{
    std::lock_guard lock(attachment->mutex);
    attachment->transactions.push_back(this);
}

TransactionState::~TransactionState()
{
    rollBackQuietly();
    std::lock_guard lock(attachment->mutex);
    std::erase(attachment->transactions, this);
}

void TransactionState::rollBackQuietly() noexcept
{
    client::finishQuietly(
        handle, [](auto* transaction, auto* status) { transaction->rollback(status); }, "rollback");
}

StatementState::~StatementState()
{
    input.reset();
    output.reset();
    client::finishQuietly(
        handle, [](auto* statement, auto* status) { statement->free(status); }, "statement free");
}

}  // namespace rendo::fb::detail
