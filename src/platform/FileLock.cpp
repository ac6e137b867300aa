/*
 * Takes an exclusive flock() on a lock file at most once per process and path. The open descriptor
 * sits in a process-wide registry keyed by path, with a count of the live FileLock objects that
 * share it. The constructor either raises an existing entry's count or opens and locks the file,
 * polling until the wait runs out. The destructor lowers the count and erases the entry at zero,
 * which closes the descriptor. Every registry access happens under one mutex.
 */
#include "platform/FileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

#include "common/FileDescriptor.h"

namespace rendo::platform {
namespace {

// The count is at least 1 while the entry exists, and the entry owns the only descriptor that
// holds the flock.
struct Holding {
    FileDescriptor descriptor;
    int count = 0;
};

// The locks this process holds, by path.
std::mutex& registryMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::map<std::string, Holding>& registry()
{
    static std::map<std::string, Holding> holdings;
    return holdings;
}

FileDescriptor lockedFile(const std::string& path, std::chrono::milliseconds wait)
{
    // O_NOFOLLOW keeps a planted symbolic link from redirecting the create.
    FileDescriptor descriptor(
        ::open(path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644));
    if (!descriptor.isOpen()) {
        return descriptor;
    }
    // Polls with a non-blocking flock every 5 ms, so the default 5000 ms wait makes about a
    // thousand tries. The registry mutex stays held meanwhile, so other threads of this process
    // wait behind this one.
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        if (::flock(descriptor.get(), LOCK_EX | LOCK_NB) == 0) {
            return descriptor;
        }
        // Errors other than EWOULDBLOCK or EINTR end the wait at once, and the empty descriptor
        // returned closes the opened file.
        if ((errno != EWOULDBLOCK && errno != EINTR) ||
            std::chrono::steady_clock::now() >= deadline) {
            return FileDescriptor();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

}  // namespace

FileLock::FileLock(std::string path, std::chrono::milliseconds wait) : m_path(std::move(path))
{
    const std::lock_guard guard(registryMutex());
    auto& holdings = registry();
    if (const auto found = holdings.find(m_path); found != holdings.end()) {
        ++found->second.count;
        m_held = true;
        return;
    }
    FileDescriptor descriptor = lockedFile(m_path, wait);
    if (descriptor.isOpen()) {
        holdings.emplace(m_path, Holding{std::move(descriptor), 1});
        m_held = true;
    }
}

FileLock::~FileLock()
{
    if (!m_held) {
        return;
    }
    const std::lock_guard guard(registryMutex());
    auto& holdings = registry();
    const auto found = holdings.find(m_path);
    if (found != holdings.end() && --found->second.count == 0) {
        // Closing the descriptor lets the lock go.
        holdings.erase(found);
    }
}

}  // namespace rendo::platform
