#include "platform/NamedLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/Environment.h"
#include "platform/Paths.h"
#include "platform/SpecialFolders.h"

namespace rendo::platform {
namespace {

std::string runtimeFolder()
{
    if (auto folder = environmentValue("RENDO_RUNTIME_DIR")) {
        return *folder;
    }
    if (auto folder = environmentValue("XDG_RUNTIME_DIR")) {
        return *folder;
    }
    return GetTempFolder("/tmp");
}

std::string safeFileName(std::string_view name)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string result;
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
            c == '.' || c == '_' || c == '-') {
            result += c;
        } else {
            result += '%';
            result += hex[byte >> 4];
            result += hex[byte & 0x0F];
        }
    }
    return result + ".lock";
}

// Opens without creating first: in a shared sticky folder such as /tmp the
// kernel may refuse O_CREAT on another user's file even though it exists.
// O_NOFOLLOW keeps a planted symbolic link from redirecting us.
int openLockFile(const std::string& path, bool create)
{
    constexpr int flags = O_RDONLY | O_CLOEXEC | O_NOFOLLOW;
    for (;;) {
        const int descriptor = ::open(path.c_str(), flags);
        if (descriptor >= 0 || errno != ENOENT || !create) {
            return descriptor;
        }
        const int created = ::open(path.c_str(), flags | O_CREAT | O_EXCL, 0644);
        if (created >= 0) {
            // Readable by everyone whatever the umask, so that any process
            // can test the lock.
            ::fchmod(created, 0644);
            return created;
        }
        if (errno != EEXIST) {
            return -1;
        }
    }
}

int lockFile(int descriptor, int operation)
{
    int result = 0;
    do {
        result = ::flock(descriptor, operation | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    return result;
}

}  // namespace

std::string NamedLock::filePath(std::string_view name)
{
    return joinPath(runtimeFolder(), safeFileName(name));
}

std::optional<NamedLock> NamedLock::acquire(std::string_view name)
{
    if (name.empty()) {
        return std::nullopt;
    }
    const auto folder = runtimeFolder();
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    const int descriptor = openLockFile(joinPath(folder, safeFileName(name)), true);
    if (descriptor < 0) {
        return std::nullopt;
    }
    // exists() probes with a brief shared lock, which makes an exclusive
    // request fail as well; only when a shared request fails too is there a
    // real owner. Probes end within microseconds, so a few retries suffice.
    constexpr int attempts = 200;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        if (lockFile(descriptor, LOCK_EX) == 0) {
            return NamedLock(std::string(name), descriptor);
        }
        if (errno != EWOULDBLOCK || lockFile(descriptor, LOCK_SH) != 0) {
            break;
        }
        ::flock(descriptor, LOCK_UN);
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    ::close(descriptor);
    return std::nullopt;
}

bool NamedLock::exists(std::string_view name)
{
    if (name.empty()) {
        return false;
    }
    const int descriptor = openLockFile(filePath(name), false);
    if (descriptor < 0) {
        return false;
    }
    const bool held = lockFile(descriptor, LOCK_SH) != 0 && errno == EWOULDBLOCK;
    ::close(descriptor);
    return held;
}

NamedLock::NamedLock(std::string name, int descriptor)
    : m_name(std::move(name)), m_descriptor(descriptor)
{
}

NamedLock::NamedLock(NamedLock&& other) noexcept
    : m_name(std::move(other.m_name)), m_descriptor(std::exchange(other.m_descriptor, -1))
{
}

NamedLock& NamedLock::operator=(NamedLock&& other) noexcept
{
    if (this != &other) {
        release();
        m_name = std::move(other.m_name);
        m_descriptor = std::exchange(other.m_descriptor, -1);
    }
    return *this;
}

NamedLock::~NamedLock()
{
    release();
}

void NamedLock::release() noexcept
{
    if (m_descriptor >= 0) {
        ::close(m_descriptor);
        m_descriptor = -1;
    }
}

}  // namespace rendo::platform
