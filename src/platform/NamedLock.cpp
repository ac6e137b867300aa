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

#include "common/FileDescriptor.h"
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
FileDescriptor openLockFile(const std::string& path, bool create)
{
    constexpr int flags = O_RDONLY | O_CLOEXEC | O_NOFOLLOW;
    for (;;) {
        FileDescriptor existing(::open(path.c_str(), flags));
        if (existing.isOpen() || errno != ENOENT || !create) {
            return existing;
        }
        FileDescriptor created(::open(path.c_str(), flags | O_CREAT | O_EXCL, 0644));
        if (created.isOpen()) {
            // Readable by everyone whatever the umask, so that any process
            // can test the lock.
            ::fchmod(created.get(), 0644);
            return created;
        }
        if (errno != EEXIST) {
            return created;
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
    FileDescriptor descriptor = openLockFile(joinPath(folder, safeFileName(name)), true);
    if (!descriptor.isOpen()) {
        return std::nullopt;
    }
    // exists() probes with a brief shared lock, which makes an exclusive
    // request fail as well; only when a shared request fails too is there a
    // real owner. Probes end within microseconds, so a few retries suffice.
    constexpr int attempts = 200;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        if (lockFile(descriptor.get(), LOCK_EX) == 0) {
            return NamedLock(std::string(name), std::move(descriptor));
        }
        if (errno != EWOULDBLOCK || lockFile(descriptor.get(), LOCK_SH) != 0) {
            break;
        }
        ::flock(descriptor.get(), LOCK_UN);
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return std::nullopt;
}

bool NamedLock::exists(std::string_view name)
{
    if (name.empty()) {
        return false;
    }
    const FileDescriptor descriptor = openLockFile(filePath(name), false);
    return descriptor.isOpen() && lockFile(descriptor.get(), LOCK_SH) != 0 && errno == EWOULDBLOCK;
}

NamedLock::NamedLock(std::string name, FileDescriptor descriptor)
    : m_name(std::move(name)), m_descriptor(std::move(descriptor))
{
}

}  // namespace rendo::platform
