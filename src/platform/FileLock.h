#pragma once

#include <chrono>
#include <string>

namespace rendo::platform {

// An exclusive lock across processes on a lock file, held with flock() for
// the life of the object: a short critical section that programs of one
// machine (the wizard, the export command) pass one at a time.
//
// Within one process the lock is counted instead: a holder that takes it
// again, on any thread, shares it, so that a step may guard what the steps it
// calls guard as well. Another process's holder is waited for up to wait.
// When the lock file cannot be made (a read-only folder) or the wait runs
// out, nothing is held and held() says so: the caller goes on unguarded, no
// worse off than without the lock.
//
// The lock file is never removed: removing a file that another process has
// open could give two owners.
class FileLock {
public:
    explicit FileLock(std::string path,
                      std::chrono::milliseconds wait = std::chrono::milliseconds(5000));
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    bool held() const { return m_held; }

private:
    std::string m_path;
    bool m_held = false;
};

}  // namespace rendo::platform
