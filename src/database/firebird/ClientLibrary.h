#pragma once

// Internal to the Firebird layer: the one place that talks to libfbclient's
// master interface and turns its failures into DatabaseError.

#include <firebird/Interface.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "database/firebird/DatabaseError.h"

namespace rendo::fb::client
{

Firebird::IMaster* master();
Firebird::IUtil* util();
// The dispatcher: picks Remote for "host:path" and "host/port:path", the
// embedded engine for a plain path.
Firebird::IProvider* provider();

// A status object for one call sequence; one per call keeps threads apart.
class Status
{
public:
    Status();
    ~Status();
    Status(const Status&) = delete;
    Status& operator=(const Status&) = delete;
    Firebird::ThrowStatusWrapper* get() { return &m_wrapper; }

private:
    Firebird::IStatus* m_status;
    Firebird::ThrowStatusWrapper m_wrapper;
};

DatabaseError errorFromStatus(const Firebird::IStatus* status);

// Runs f(ThrowStatusWrapper*) and turns a Firebird failure into DatabaseError.
template <typename F>
decltype(auto) call(F&& f)
{
    Status status;
    try {
        return f(status.get());
    } catch (const Firebird::FbException& e) {
        throw errorFromStatus(e.getStatus());
    }
}

// For destructors and cleanup: runs f(CheckStatusWrapper*) and returns the
// failure's message instead of throwing.
template <typename F>
std::optional<std::string> tryCall(F&& f) noexcept
{
    Firebird::IStatus* raw = master()->getStatus();
    Firebird::CheckStatusWrapper status(raw);
    std::optional<std::string> failure;
    f(&status);
    if (status.getState() & Firebird::IStatus::STATE_ERRORS) {
        try {
            failure = errorFromStatus(&status).what();
        } catch (...) {
            failure = "(message unavailable)";
        }
    }
    raw->dispose();
    return failure;
}

// Cleanup that failed in a destructor: noted on stderr, never thrown.
void logCleanupFailure(const char* what, const std::string& message) noexcept;

// Ends a handle with a call that releases the interface when it succeeds
// (commit, rollback, detach, close, free). Either way the handle is null
// afterwards: on failure the interface is released by hand and the error
// thrown.
template <typename Interface, typename End>
void finish(Interface*& handle, End&& end)
{
    Interface* ending = std::exchange(handle, nullptr);
    if (ending == nullptr) {
        return;
    }
    try {
        call([&](auto* status) { end(ending, status); });
    } catch (...) {
        ending->release();
        throw;
    }
}

// The same for destructors: a failure is logged instead of thrown.
template <typename Interface, typename End>
void finishQuietly(Interface*& handle, End&& end, const char* what) noexcept
{
    Interface* ending = std::exchange(handle, nullptr);
    if (ending == nullptr) {
        return;
    }
    if (auto failure = tryCall([&](auto* status) { end(ending, status); })) {
        logCleanupFailure(what, *failure);
        ending->release();
    }
}

// A parameter block (DPB, TPB, SPB) from the library's builder:
// fill(builder, status) adds the items.
template <typename Fill>
std::vector<unsigned char> parameterBlock(unsigned kind, Fill&& fill)
{
    return call([&](auto* status) {
        Firebird::IXpbBuilder* builder = util()->getXpbBuilder(status, kind, nullptr, 0);
        std::vector<unsigned char> block;
        try {
            fill(builder, status);
            const unsigned char* buffer = builder->getBuffer(status);
            block.assign(buffer, buffer + builder->getBufferLength(status));
        } catch (...) {
            builder->dispose();
            throw;
        }
        builder->dispose();
        return block;
    });
}

}  // namespace rendo::fb::client
