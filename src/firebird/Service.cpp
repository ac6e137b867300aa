/*
 * Drives the server's service manager. attach builds a parameter block and opens the service
 * handle; each action builds a start block, starts it, and drains its text output through repeated
 * queries until the service reports nothing more and nothing pending. The output is split into
 * lines and converted from the server's text form. A failed action detaches the handle before the
 * error goes on, so a further call needs a new attach. attachedDatabases parses a single query
 * reply holding the database names.
 */
#include "firebird/Service.h"

#include <ibase.h>

#include <utility>

#include "firebird/ClientLibrary.h"
#include "firebird/WireText.h"

namespace rendo::fb {

namespace {

// With a 64 KB buffer the service reported truncated output forever and gave
// none; 32 KB works.
constexpr unsigned kQueryBuffer = 32 * 1024;

unsigned readLength(const unsigned char* p, unsigned bytes)
{
    // isc_portable_integer reads a little-endian integer of the given byte count, whatever the
    // host's byte order.
    return static_cast<unsigned>(isc_portable_integer(p, static_cast<short>(bytes)));
}

// The whole output of the running action.
template <typename Status>
std::string readOutput(Firebird::IService* service, Status* status)
{
    // isc_info_svc_to_eof asks for as much output as fits in the buffer, not one line at a time.
    const unsigned char items[] = {isc_info_svc_to_eof};
    std::vector<unsigned char> buffer(kQueryBuffer);
    std::string output;
    for (;;) {
        service->query(status, 0, nullptr, sizeof items, items,
                       static_cast<unsigned>(buffer.size()), buffer.data());
        bool waiting = false;
        unsigned received = 0;
        const unsigned char* p = buffer.data();
        const unsigned char* end = p + buffer.size();
        // A reply is a run of tagged clusters ended by isc_info_end; the output cluster is a
        // two-byte length followed by that many bytes.
        while (p < end && *p != isc_info_end) {
            const unsigned char tag = *p++;
            if (tag == isc_info_svc_to_eof && end - p >= 2) {
                const unsigned length = readLength(p, 2);
                p += 2;
                // A length reaching past the buffer stops the parse of this reply instead of
                // reading beyond its end.
                if (length > static_cast<unsigned>(end - p)) {
                    break;
                }
                output.append(reinterpret_cast<const char*>(p), length);
                received += length;
                p += length;
            } else if (tag == isc_info_svc_timeout || tag == isc_info_data_not_ready) {
                waiting = true;
            } else if (tag != isc_info_truncated) {
                break;
            }
        }
        // Nothing more and nothing pending: the action has ended.
        if (received == 0 && !waiting) {
            return output;
        }
    }
}

std::vector<std::string> splitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        std::string line = text.substr(start, end - start);
        // A trailing carriage return is dropped, so CRLF output gives the same lines as LF output.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines.push_back(wire::fromServer(line));
        // A final newline gives no empty last line: for "a\nb\n" start then equals the size, and
        // two lines result.
        start = end + 1;
    }
    return lines;
}

}  // namespace

Service::Service() = default;

Service::~Service()
{
    // The quiet form is used because a destructor must not throw.
    client::finishQuietly(
        m_service, [](auto* service, auto* status) { service->detach(status); }, "service detach");
}

Service::Service(Service&& other) noexcept : m_service(std::exchange(other.m_service, nullptr)) {}

Service& Service::operator=(Service&& other) noexcept
{
    if (this != &other) {
        // The current handle moves into a temporary, which detaches it when the block ends, after
        // the other object's handle has been taken over.
        Service old(std::move(*this));
        m_service = std::exchange(other.m_service, nullptr);
    }
    return *this;
}

void Service::attach(const std::string& serviceManager, const ServiceOptions& options)
{
    // A second attach would lose the first handle, so it is refused.
    if (m_service != nullptr) {
        throw DatabaseError("Cannot attach " + serviceManager +
                            ": the service manager is already attached");
    }
    const auto spb =
        client::parameterBlock(Firebird::IXpbBuilder::SPB_ATTACH, [&](auto* b, auto* status) {
            // Database names in our requests are UTF-8, whatever the locale.
            b->insertTag(status, isc_spb_utf8_filename);
            if (!options.userName.empty()) {
                b->insertString(status, isc_spb_user_name, options.userName.c_str());
            }
            if (!options.password.empty()) {
                b->insertString(status, isc_spb_password, options.password.c_str());
            }
        });
    // The handle is stored only when the call returns, so a failed attach leaves the object
    // detached.
    m_service = client::call([&](auto* status) {
        return client::provider()->attachServiceManager(
            status, serviceManager.c_str(), static_cast<unsigned>(spb.size()), spb.data());
    });
}

void Service::detach()
{
    client::finish(m_service, [](auto* service, auto* status) { service->detach(status); });
}

bool Service::isAttached() const
{
    return m_service != nullptr;
}

Firebird::IService* Service::handle() const
{
    if (m_service == nullptr) {
        throw DatabaseError("The service manager is not attached");
    }
    return m_service;
}

std::vector<std::string> Service::validateFull(const std::string& database)
{
    return run(client::parameterBlock(Firebird::IXpbBuilder::SPB_START, [&](auto* b, auto* status) {
        b->insertTag(status, isc_action_svc_repair);
        b->insertString(status, isc_spb_dbname, database.c_str());
        b->insertInt(status, isc_spb_options,
                     isc_spb_rpr_validate_db | isc_spb_rpr_full | isc_spb_rpr_ignore_checksum);
    }));
}

std::vector<std::string> Service::validateOnline(const std::string& database)
{
    return run(client::parameterBlock(Firebird::IXpbBuilder::SPB_START, [&](auto* b, auto* status) {
        b->insertTag(status, isc_action_svc_validate);
        b->insertString(status, isc_spb_dbname, database.c_str());
    }));
}

std::vector<std::string> Service::backup(const std::string& database, const std::string& backupFile)
{
    // Verbose, so that the output runs until the action has ended.
    return run(client::parameterBlock(Firebird::IXpbBuilder::SPB_START, [&](auto* b, auto* status) {
        b->insertTag(status, isc_action_svc_backup);
        b->insertString(status, isc_spb_dbname, database.c_str());
        b->insertString(status, isc_spb_bkp_file, backupFile.c_str());
        b->insertTag(status, isc_spb_verbose);
    }));
}

std::vector<std::string> Service::restoreReplacing(const std::string& backupFile,
                                                   const std::string& database)
{
    return run(client::parameterBlock(Firebird::IXpbBuilder::SPB_START, [&](auto* b, auto* status) {
        b->insertTag(status, isc_action_svc_restore);
        b->insertString(status, isc_spb_bkp_file, backupFile.c_str());
        b->insertString(status, isc_spb_dbname, database.c_str());
        // isc_spb_res_replace lets the restore overwrite an existing database.
        b->insertInt(status, isc_spb_options, isc_spb_res_replace);
        b->insertTag(status, isc_spb_verbose);
    }));
}

std::vector<std::string> Service::run(const std::vector<unsigned char>& request)
{
    // Fetched outside the try, so a call on a detached object throws without reaching the detach
    // below.
    Firebird::IService* service = handle();
    try {
        // Starting the action and draining its output run in one call, so a failure in either
        // reaches the same catch.
        return splitLines(client::call([&](auto* status) {
            service->start(status, static_cast<unsigned>(request.size()), request.data());
            return readOutput(service, status);
        }));
    } catch (const DatabaseError&) {
        // The detach is quiet because an exception is already in flight; the object is left
        // unattached and the original error is rethrown.
        client::finishQuietly(
            m_service, [](auto* failed, auto* status) { failed->detach(status); },
            "service detach");
        throw;
    }
}

std::vector<std::string> Service::attachedDatabases()
{
    Firebird::IService* service = handle();
    std::vector<std::string> names;
    client::call([&](auto* status) {
        const unsigned char items[] = {isc_info_svc_svr_db_info};
        std::vector<unsigned char> buffer(kQueryBuffer);
        {
            service->query(status, 0, nullptr, sizeof items, items,
                           static_cast<unsigned>(buffer.size()), buffer.data());
            const unsigned char* p = buffer.data();
            const unsigned char* end = p + buffer.size();
            // Only a reply that starts with the database-info cluster is parsed; otherwise the
            // list stays empty.
            if (*p == isc_info_svc_svr_db_info) {
                ++p;
                // Within the cluster each count is a four-byte value that is skipped, and each
                // database name is a two-byte length plus its text, up to isc_info_flag_end.
                while (p < end && *p != isc_info_flag_end) {
                    const unsigned char tag = *p++;
                    if ((tag == isc_spb_num_att || tag == isc_spb_num_db) && end - p >= 4) {
                        p += 4;
                    } else if (tag == isc_spb_dbname && end - p >= 2) {
                        const unsigned length = readLength(p, 2);
                        p += 2;
                        if (length > static_cast<unsigned>(end - p)) {
                            break;
                        }
                        names.push_back(wire::fromServer(
                            std::string_view(reinterpret_cast<const char*>(p), length)));
                        p += length;
                    } else {
                        // An unknown tag ends the parse, since the length of what follows it is
                        // not known.
                        break;
                    }
                }
            }
        }
    });
    return names;
}

}  // namespace rendo::fb
