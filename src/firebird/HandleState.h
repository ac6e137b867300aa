#pragma once

// Internal to the Firebird layer: the shared state behind Attachment and
// Transaction. Statements and cursors hold it too, so a handle object that
// goes away early leaves them with "not connected" errors, never with a
// dangling pointer.

#include <firebird/Interface.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "firebird/ClientLibrary.h"
#include "firebird/Transaction.h"

namespace rendo::fb::detail {

struct TransactionState;

struct AttachmentState {
    Firebird::IAttachment* handle = nullptr;
    std::string name;

    // Transactions made for this attachment, so that a detach can end them.
    std::mutex mutex;
    std::vector<TransactionState*> transactions;

    void rollBackTransactions() noexcept;
    // Detaches without throwing; gives the handle up when the detach fails.
    void detachQuietly() noexcept;
};

struct TransactionState {
    TransactionState(std::shared_ptr<AttachmentState> owner, TransactionKind transactionKind);
    ~TransactionState();
    TransactionState(const TransactionState&) = delete;
    TransactionState& operator=(const TransactionState&) = delete;

    std::shared_ptr<AttachmentState> attachment;
    TransactionKind kind;
    Firebird::ITransaction* handle = nullptr;
    // Counts the starts, so that a cursor can tell that the transaction it
    // ran in has ended (which closed it on the server) even when the object
    // was started again since.
    std::uint64_t generation = 0;

    // Rolls back without throwing; gives the handle up when that fails.
    void rollBackQuietly() noexcept;
};

// A prepared statement with its descriptions. Freeing the statement closes
// its cursors, so a cursor holds this too and the statement is freed after
// the last of them.
struct StatementState {
    StatementState() = default;
    ~StatementState();
    StatementState(const StatementState&) = delete;
    StatementState& operator=(const StatementState&) = delete;

    Firebird::IStatement* handle = nullptr;
    client::Released<Firebird::IMessageMetadata> input;
    client::Released<Firebird::IMessageMetadata> output;
};

}  // namespace rendo::fb::detail
