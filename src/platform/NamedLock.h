#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/FileDescriptor.h"

namespace rendo::platform {

// A lock named across the processes of this user, in place of a named mutex.
//
// Each name has a lock file "<runtime folder>/<name>.lock", held with an
// exclusive flock() by its owner for as long as the owner lives. The runtime
// folder is RENDO_RUNTIME_DIR, else XDG_RUNTIME_DIR, else the temp folder
// (TEMP, else /tmp). Bytes of the name other than letters, digits, '.', '_'
// and '-' are written as "%XX", so "Global\Foo" is "Global%5CFoo.lock" and
// distinct names never share a file. Any program that follows this scheme
// sees the same locks.
//
// Lock files are never removed: a file left by a process that died holds no
// lock and blocks nobody, while removing a file another process has open
// could give two owners.
//
// A process that forks while it owns a lock shares it with the child until
// both have let go.
class NamedLock {
public:
    // The owner of the lock, or nothing when someone (this process included)
    // holds it already, or the lock file cannot be opened.
    static std::optional<NamedLock> acquire(std::string_view name);

    // Whether some process, this one included, holds the lock now.
    static bool exists(std::string_view name);

    // The lock file of a name.
    static std::string filePath(std::string_view name);

    NamedLock(NamedLock&& other) noexcept = default;
    NamedLock& operator=(NamedLock&& other) noexcept = default;
    NamedLock(const NamedLock&) = delete;
    NamedLock& operator=(const NamedLock&) = delete;
    ~NamedLock() = default;

    const std::string& name() const { return m_name; }

private:
    NamedLock(std::string name, FileDescriptor descriptor);

    std::string m_name;
    FileDescriptor m_descriptor;
};

}  // namespace rendo::platform
