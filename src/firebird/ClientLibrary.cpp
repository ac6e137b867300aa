/*
 * Wraps the Firebird client's entry points and turns its status vectors into DatabaseError.
 * master, util and provider are fetched once, on first use, and shared afterwards; Status owns a
 * status object taken from the master interface. errorFromStatus reads the error codes, SQLCODE
 * and SQLSTATE from a status, rewrites its text arguments to UTF-8 through utf8Vector and lets the
 * library format the message.
 */
#include "firebird/ClientLibrary.h"

#include <ibase.h>

#include <cstdio>
#include <deque>
#include <vector>

#include "firebird/WireText.h"

namespace rendo::fb::client {

Firebird::IMaster* master()
{
    // A function-local static is initialised once, on the first call, even when several threads
    // call at once.
    static Firebird::IMaster* instance = Firebird::fb_get_master_interface();
    return instance;
}

Firebird::IUtil* util()
{
    static Firebird::IUtil* instance = master()->getUtilInterface();
    return instance;
}

Firebird::IProvider* provider()
{
    // Kept for the life of the process: releasing it during static
    // destruction would race the library's own shutdown.
    static Firebird::IProvider* instance = master()->getDispatcher();
    return instance;
}

Status::Status() : m_status(master()->getStatus()), m_wrapper(m_status.get()) {}

Status::~Status() = default;

namespace {

// The error vector with every text argument in UTF-8, so that the library's
// own formatter builds a UTF-8 message.
std::vector<intptr_t> utf8Vector(const intptr_t* vector, std::deque<std::string>& texts)
{
    std::vector<intptr_t> out;
    // Each entry is a tag followed by one value, except isc_arg_cstring, which carries a length
    // and then a pointer.
    for (const intptr_t* p = vector; *p != isc_arg_end;) {
        const intptr_t tag = *p++;
        switch (tag) {
            // A counted string becomes a plain string argument, since the converted copy is
            // NUL-terminated.
            case isc_arg_cstring: {
                const auto length = static_cast<std::size_t>(*p++);
                const auto* text = reinterpret_cast<const char*>(*p++);
                // The texts live in a deque because appending to it does not move earlier
                // elements, so the pointers already pushed into out stay valid.
                texts.push_back(wire::fromServer(std::string_view(text, length)));
                out.push_back(isc_arg_string);
                out.push_back(reinterpret_cast<intptr_t>(texts.back().c_str()));
                break;
            }
            case isc_arg_string:
            case isc_arg_interpreted:
            case isc_arg_sql_state: {
                const auto* text = reinterpret_cast<const char*>(*p++);
                // A null text is converted as an empty one.
                texts.push_back(wire::fromServer(text != nullptr ? text : ""));
                out.push_back(tag);
                out.push_back(reinterpret_cast<intptr_t>(texts.back().c_str()));
                break;
            }
            default:
                out.push_back(tag);
                out.push_back(*p++);
                break;
        }
    }
    out.push_back(isc_arg_end);
    return out;
}

}  // namespace

DatabaseError errorFromStatus(const Firebird::IStatus* status)
{
    const intptr_t* vector = status->getErrors();

    std::vector<std::int32_t> codes;
    // Collects every isc_arg_gds code in order; the first one names the error when formatting
    // yields no text.
    for (const intptr_t* p = vector; *p != isc_arg_end;) {
        const intptr_t tag = *p++;
        if (tag == isc_arg_gds) {
            codes.push_back(static_cast<std::int32_t>(*p++));
        } else if (tag == isc_arg_cstring) {
            p += 2;
        } else {
            ++p;
        }
    }

    const auto sqlCode = static_cast<std::int32_t>(isc_sqlcode(vector));
    char sqlState[FB_SQLSTATE_SIZE] = {};
    fb_sqlstate(sqlState, vector);

    std::deque<std::string> texts;
    const std::vector<intptr_t> converted = utf8Vector(vector, texts);
    const Disposed<Firebird::IStatus> formatted(master()->getStatus());
    formatted->setErrors(converted.data());
    // The length is clamped to leave room for a terminator, and trailing newlines and NULs are
    // trimmed from the formatted text.
    std::vector<char> buffer(8192);
    const unsigned length =
        util()->formatStatus(buffer.data(), static_cast<unsigned>(buffer.size()), formatted.get());
    std::string message(buffer.data(), std::min<std::size_t>(length, buffer.size() - 1));
    while (!message.empty() && (message.back() == '\n' || message.back() == '\0')) {
        message.pop_back();
    }
    if (message.empty()) {
        // With no codes at all the fallback reads "Firebird error 0".
        message = "Firebird error " + std::to_string(codes.empty() ? 0 : codes.front());
    }
    return DatabaseError(message, sqlCode, sqlState, std::move(codes));
}

// Only writes to standard error, so a failure while releasing resources is reported without
// throwing.
void logCleanupFailure(const char* what, const std::string& message) noexcept
{
    std::fprintf(stderr, "rendo: %s failed during cleanup: %s\n", what, message.c_str());
}

}  // namespace rendo::fb::client
