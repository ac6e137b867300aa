#pragma once

#include <memory>

namespace rendo::fb {

class Attachment;

namespace detail {
struct TransactionState;
}

// The parameter sets our transactions use.
enum class TransactionKind {
    // read_committed, rec_version, nowait: the everyday transaction.
    ReadCommitted,
    // concurrency, nowait: a stable snapshot for reads.
    Snapshot,
    // write, consistency: locks every table it touches.
    Consistency,
};

// A transaction of one attachment. It can be started again after a commit
// or rollback, and survives a reconnect of its attachment, so one object can
// serve for the life of a connection. The destructor rolls back a transaction
// that is still active.
class Transaction {
public:
    explicit Transaction(Attachment& attachment,
                         TransactionKind kind = TransactionKind::ReadCommitted);
    ~Transaction();
    Transaction(Transaction&& other) noexcept;
    Transaction& operator=(Transaction&& other) noexcept;
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    // Throws DatabaseError when already active or when the attachment is not
    // connected.
    void start();
    // On failure the transaction stays active, so that it can be rolled back.
    void commit();
    // Afterwards the transaction is inactive even when the server did not
    // answer (the handle is given up and the error thrown).
    void rollback();
    bool isActive() const;
    TransactionKind kind() const;

private:
    friend class Statement;
    std::shared_ptr<detail::TransactionState> m_state;
};

}  // namespace rendo::fb
