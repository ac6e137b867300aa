/*
 * Opens, creates, detaches and drops a Firebird database through the client library's provider,
 * keeping the handle, the name and the transactions in a shared AttachmentState. open builds the
 * parameter block with databaseParameters and refuses a second open while a handle is held; detach
 * and drop roll back the attachment's transactions before the client call. Moving hands the state
 * over, and a moved-from object has no state, which the methods check before using it.
 */
#include "firebird/Attachment.h"

#include <ibase.h>

#include <utility>
#include <vector>

#include "firebird/ClientLibrary.h"
#include "firebird/HandleState.h"

namespace rendo::fb {

namespace {

// Empty user name, password, character set and configuration are left out of the block; the
// dialect is always 3, and page size, forced writes and the default character set go in only when
// creating.
std::vector<unsigned char> databaseParameters(const AttachOptions& options, bool forCreate)
{
    return client::parameterBlock(Firebird::IXpbBuilder::DPB, [&](auto* dpb, auto* status) {
        // Our texts are UTF-8; without this the client would take the file
        // name for text in the locale's character set.
        dpb->insertTag(status, isc_dpb_utf8_filename);
        if (!options.userName.empty()) {
            dpb->insertString(status, isc_dpb_user_name, options.userName.c_str());
        }
        if (!options.password.empty()) {
            dpb->insertString(status, isc_dpb_password, options.password.c_str());
        }
        if (!options.characterSet.empty()) {
            dpb->insertString(status, isc_dpb_lc_ctype, options.characterSet.c_str());
        }
        dpb->insertInt(status, isc_dpb_sql_dialect, 3);
        if (!options.config.empty()) {
            dpb->insertString(status, isc_dpb_config, options.config.c_str());
        }
        if (forCreate) {
            if (options.pageSize) {
                dpb->insertInt(status, isc_dpb_page_size, *options.pageSize);
            }
            if (options.forcedWrites) {
                dpb->insertInt(status, isc_dpb_force_write, *options.forcedWrites ? 1 : 0);
            }
            if (!options.defaultCharacterSet.empty()) {
                dpb->insertString(status, isc_dpb_set_db_charset,
                                  options.defaultCharacterSet.c_str());
            }
        }
    });
}

}  // namespace

Attachment::Attachment() : m_state(std::make_shared<detail::AttachmentState>()) {}

Attachment::~Attachment()
{
    // A moved-from object has no state and detaches nothing.
    if (m_state) {
        m_state->detachQuietly();
    }
}

Attachment::Attachment(Attachment&& other) noexcept : m_state(std::move(other.m_state)) {}

Attachment& Attachment::operator=(Attachment&& other) noexcept
{
    if (this != &other) {
        // The connection held before the assignment is closed quietly before the other's state is
        // taken over.
        if (m_state) {
            m_state->detachQuietly();
        }
        m_state = std::move(other.m_state);
    }
    return *this;
}

void Attachment::attach(const std::string& database, const AttachOptions& options)
{
    open(database, options, false);
}

void Attachment::create(const std::string& database, const AttachOptions& options)
{
    open(database, options, true);
}

void Attachment::open(const std::string& database, const AttachOptions& options, bool create)
{
    // A moved-from object gets fresh state, so it can be opened again.
    if (!m_state) {
        m_state = std::make_shared<detail::AttachmentState>();
    }
    if (m_state->handle != nullptr) {
        throw DatabaseError("Cannot open " + database + ": already attached to " + m_state->name);
    }
    const std::vector<unsigned char> dpb = databaseParameters(options, create);
    // The name is recorded before the call, so it changes even when the attach or create throws.
    m_state->name = database;
    m_state->handle = client::call([&](auto* status) {
        const auto length = static_cast<unsigned>(dpb.size());
        return create ? client::provider()->createDatabase(status, database.c_str(), length,
                                                           dpb.data())
                      : client::provider()->attachDatabase(status, database.c_str(), length,
                                                           dpb.data());
    });
}

void Attachment::detach()
{
    if (!m_state) {
        return;
    }
    // The attachment's active transactions are rolled back before the client detaches.
    m_state->rollBackTransactions();
    client::finish(m_state->handle,
                   [](auto* attachment, auto* status) { attachment->detach(status); });
}

void Attachment::drop()
{
    if (!m_state || m_state->handle == nullptr) {
        throw DatabaseError("Cannot drop the database: not attached");
    }
    m_state->rollBackTransactions();
    client::call([&](auto* status) { m_state->handle->dropDatabase(status); });
    // Cleared only after the drop succeeded; when the call throws, the handle and the attachment
    // remain.
    m_state->handle = nullptr;
}

bool Attachment::isConnected() const
{
    return m_state && m_state->handle != nullptr;
}

const std::string& Attachment::databaseName() const
{
    // A moved-from object answers with an empty name that lives as long as the program.
    static const std::string none;
    return m_state ? m_state->name : none;
}

}  // namespace rendo::fb
