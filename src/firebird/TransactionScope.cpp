/*
 * Applies the start-if-needed rule: the constructor starts the transaction only when it is
 * inactive and records that it did. commit() and abandon() both set m_done, so whichever runs
 * first decides, and later calls do nothing, including the destructor's.
 */
#include "firebird/TransactionScope.h"

#include <exception>

#include "firebird/ClientLibrary.h"
#include "firebird/Transaction.h"

namespace rendo::fb {

TransactionScope::TransactionScope(Transaction& transaction, OnFailure onFailure)
    : m_transaction(transaction), m_onFailure(onFailure)
{
    if (!m_transaction.isActive()) {
        m_transaction.start();
        m_startedHere = true;
    }
}

TransactionScope::~TransactionScope()
{
    // A scope left by an exception ends what it started here; after commit() this returns at once.
    abandon();
}

void TransactionScope::commit()
{
    if (m_done) {
        return;
    }
    if (m_startedHere && m_transaction.isActive()) {
        m_transaction.commit();
    }
    m_done = true;
}

void TransactionScope::abandon() noexcept
{
    if (m_done) {
        return;
    }
    // m_done is set before any attempt, so a failing rollback is not tried again by a later call.
    m_done = true;
    if (!m_startedHere || !m_transaction.isActive()) {
        return;
    }
    try {
        if (m_onFailure == OnFailure::Commit) {
            // A failed commit leaves the transaction active, which is why the rollback below can
            // still run.
            try {
                m_transaction.commit();
                return;
            } catch (const std::exception& e) {
                client::logCleanupFailure("commit of a lookup", e.what());
            }
        }
        m_transaction.rollback();
    } catch (const std::exception& e) {
        client::logCleanupFailure("rollback", e.what());
    }
}

}  // namespace rendo::fb
