#pragma once

// Internal to the Firebird layer: the one place that talks to libfbclient's
// master interface and turns its failures into DatabaseError.

#include <firebird/Interface.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "firebird/DatabaseError.h"

namespace rendo::fb::client {

// Owners of the library's objects: the reference-counted interfaces
// (metadata, metadata builders) are released, the builders of parameter
// blocks and the status objects disposed.
struct Releaser {
    template <typename Interface>
    void operator()(Interface* object) const noexcept
    {
        object->release();
    }
};
struct Disposer {
    template <typename Interface>
    void operator()(Interface* object) const noexcept
    {
        object->dispose();
    }
};
template <typename Interface>
using Released = std::unique_ptr<Interface, Releaser>;
template <typename Interface>
using Disposed = std::unique_ptr<Interface, Disposer>;

Firebird::IMaster* master();
Firebird::IUtil* util();
// The dispatcher: picks Remote for "host:path" and "host/port:path", the
// embedded engine for a plain path.
Firebird::IProvider* provider();

// A status object for one call sequence; one per call keeps threads apart.
class Status {
public:
    Status();
    ~Status();
    Status(const Status&) = delete;
    Status& operator=(const Status&) = delete;
    Firebird::ThrowStatusWrapper* get() { return &m_wrapper; }

private:
    Disposed<Firebird::IStatus> m_status;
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
    const Disposed<Firebird::IStatus> raw(master()->getStatus());
    Firebird::CheckStatusWrapper status(raw.get());
    std::optional<std::string> failure;
    f(&status);
    if (status.getState() & Firebird::IStatus::STATE_ERRORS) {
        try {
            failure = errorFromStatus(&status).what();
        } catch (...) {
            failure = "(message unavailable)";
        }
    }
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
        const Disposed<Firebird::IXpbBuilder> builder(
            util()->getXpbBuilder(status, kind, nullptr, 0));
        fill(builder.get(), status);
        const unsigned char* buffer = builder->getBuffer(status);
        return std::vector<unsigned char>(buffer, buffer + builder->getBufferLength(status));
    });
}

}  // namespace rendo::fb::client
