#pragma once

#include <memory>
#include <optional>
#include <string>

namespace rendo::fb {

namespace detail {
struct AttachmentState;
}

// How to attach; the same options serve attach, create and drop.
struct AttachOptions {
    std::string userName;
    std::string password;
    // The connection's character set (lc_ctype): CP932 bytes on the wire.
    std::string characterSet = "SJIS_0208";
    // Per-attachment configuration (isc_dpb_config), e.g. "Providers=Engine12".
    std::string config;
    // Used by create only.
    std::optional<int> pageSize;
    // Creates the database with every page written through to the disk
    // (Firebird's default) or, false, left to the system's cache: only for
    // databases whose loss in a crash costs nothing, such as a test's.
    std::optional<bool> forcedWrites;
    std::string defaultCharacterSet = "SJIS_0208";
};

// One database connection, SQL dialect 3. The name decides the way: a plain
// path opens the file with the embedded engine in this process, "host:path"
// and "host/port:path" go to a Firebird server over TCP.
//
// The object can be attached, detached and attached again; the Transactions
// made for it stay bound to it across reconnects. Detaching rolls back every
// transaction of this attachment that is still active.
class Attachment {
public:
    Attachment();
    ~Attachment();
    Attachment(Attachment&& other) noexcept;
    Attachment& operator=(Attachment&& other) noexcept;
    Attachment(const Attachment&) = delete;
    Attachment& operator=(const Attachment&) = delete;

    void attach(const std::string& database, const AttachOptions& options = {});
    // Creates the database file and stays attached to it.
    void create(const std::string& database, const AttachOptions& options = {});
    // Afterwards the object is disconnected even when the server did not
    // answer (the handle is given up and the error thrown).
    void detach();
    // Drops the attached database; on failure it stays attached.
    void drop();

    bool isConnected() const;
    // The name last attached or created, as given.
    const std::string& databaseName() const;

private:
    friend class Transaction;
    void open(const std::string& database, const AttachOptions& options, bool create);

    std::shared_ptr<detail::AttachmentState> m_state;
};

}  // namespace rendo::fb
