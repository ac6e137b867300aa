/*
 * Each Transaction owns a shared TransactionState that holds the server handle, the kind, a count
 * of starts and the attachment's state. start() builds a transaction parameter block from the kind
 * and asks the attachment's current handle to begin. commit() and rollback() leave the handle
 * null, so the same object can be started again. The destructor and move-assignment quietly roll
 * back whatever is still active. Statement, a friend, reads the same shared state.
 */
#include "firebird/Transaction.h"

#include <ibase.h>

#include <utility>
#include <vector>

#include "firebird/Attachment.h"
#include "firebird/ClientLibrary.h"
#include "firebird/HandleState.h"

namespace rendo::fb {

namespace {

// Each kind maps to its fixed list of TPB tags, which are inserted one by one in that order.
std::vector<unsigned char> transactionParameters(TransactionKind kind)
{
    std::vector<unsigned char> tags;
    switch (kind) {
        case TransactionKind::ReadCommitted:
            tags = {isc_tpb_read_committed, isc_tpb_rec_version, isc_tpb_nowait};
            break;
        case TransactionKind::Snapshot:
            tags = {isc_tpb_concurrency, isc_tpb_nowait};
            break;
        case TransactionKind::Consistency:
            tags = {isc_tpb_write, isc_tpb_consistency};
            break;
    }
    return client::parameterBlock(Firebird::IXpbBuilder::TPB, [&](auto* tpb, auto* status) {
        for (unsigned char tag : tags) {
            tpb->insertTag(status, tag);
        }
    });
}

}  // namespace

Transaction::Transaction(Attachment& attachment, TransactionKind kind)
{
    // The attachment's state is created here when it has none yet, so the transaction can point at
    // it before any connection exists; start() later reads the attachment handle through it.
    if (!attachment.m_state) {
        attachment.m_state = std::make_shared<detail::AttachmentState>();
    }
    m_state = std::make_shared<detail::TransactionState>(attachment.m_state, kind);
}

Transaction::~Transaction()
{
    if (m_state) {
        m_state->rollBackQuietly();
    }
}

// The moved-from object is left with a null state, which start() rejects and isActive() reports as
// inactive.
Transaction::Transaction(Transaction&& other) noexcept : m_state(std::move(other.m_state)) {}

Transaction& Transaction::operator=(Transaction&& other) noexcept
{
    // Without this guard, self-assignment would roll back the very transaction it keeps.
    if (this != &other) {
        if (m_state) {
            // The transaction being replaced is ended as the destructor would end it.
            m_state->rollBackQuietly();
        }
        m_state = std::move(other.m_state);
    }
    return *this;
}

void Transaction::start()
{
    if (!m_state) {
        throw DatabaseError("Cannot start a transaction that was moved away");
    }
    if (m_state->handle != nullptr) {
        throw DatabaseError("Cannot start the transaction: it is already active");
    }
    Firebird::IAttachment* attachment = m_state->attachment->handle;
    if (attachment == nullptr) {
        throw DatabaseError("Cannot start the transaction: the database is not connected");
    }
    const std::vector<unsigned char> tpb = transactionParameters(m_state->kind);
    // The handle is stored only when startTransaction returns, and the start count is raised only
    // after that succeeds.
    m_state->handle = client::call([&](auto* status) {
        return attachment->startTransaction(status, static_cast<unsigned>(tpb.size()), tpb.data());
    });
    ++m_state->generation;
}

void Transaction::commit()
{
    if (!isActive()) {
        throw DatabaseError("Cannot commit: the transaction is not active");
    }
    client::call([&](auto* status) { m_state->handle->commit(status); });
    // The handle is cleared only after a successful commit; when the call throws, the handle stays
    // set, so rollback() can still follow.
    m_state->handle = nullptr;
}

void Transaction::rollback()
{
    if (!isActive()) {
        throw DatabaseError("Cannot roll back: the transaction is not active");
    }
    client::finish(m_state->handle,
                   [](auto* transaction, auto* status) { transaction->rollback(status); });
}

bool Transaction::isActive() const
{
    return m_state && m_state->handle != nullptr;
}

TransactionKind Transaction::kind() const
{
    // A moved-from object reports ReadCommitted, the default kind.
    return m_state ? m_state->kind : TransactionKind::ReadCommitted;
}

}  // namespace rendo::fb
