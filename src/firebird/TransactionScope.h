#pragma once

namespace rendo::fb {

class Transaction;

// Our transaction rule: an operation starts the transaction only when it is
// not active yet, and commits or rolls back only what it started itself. A
// scope that ends without commit() rolls back what it started; the lookup
// form (a read-only lookup) commits it instead, so that a failed lookup
// leaves nothing pending.
//
//     TransactionScope scope(transaction);
//     ... statements ...
//     scope.commit();
class TransactionScope {
public:
    enum class OnFailure { Rollback, Commit };

    explicit TransactionScope(Transaction& transaction, OnFailure onFailure = OnFailure::Rollback);
    ~TransactionScope();
    TransactionScope(const TransactionScope&) = delete;
    TransactionScope& operator=(const TransactionScope&) = delete;

    // Commits when this scope started the transaction; otherwise leaves it to
    // whoever did. Either way the scope is done.
    void commit();
    // Ends what this scope started the way a failure would, at once.
    void abandon() noexcept;

    bool startedHere() const { return m_startedHere; }

private:
    Transaction& m_transaction;
    OnFailure m_onFailure;
    bool m_startedHere = false;
    bool m_done = false;
};

}  // namespace rendo::fb
