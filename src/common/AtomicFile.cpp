#include "common/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <utility>

#include "common/FileDescriptor.h"

namespace rendo {
namespace {

bool writeAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        ssize_t count = ::write(fd, bytes.data(), bytes.size());
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        if (count == 0) {
            errno = ENOSPC;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(count));
    }
    return true;
}

}  // namespace

FileSink::FileSink(int fd) : m_fd(fd), m_buffer(std::make_unique<char[]>(kCapacity)) {}

FileSink::~FileSink() = default;

bool FileSink::flush()
{
    if (m_error == 0 && m_used > 0) {
        if (!writeAll(m_fd, std::string_view(m_buffer.get(), m_used))) {
            m_error = errno != 0 ? errno : EIO;
        }
    }
    m_used = 0;
    return m_error == 0;
}

// A piece larger than the buffer goes to the file directly, uncopied.
void FileSink::appendLarge(std::string_view bytes)
{
    if (!flush()) {
        return;
    }
    if (bytes.size() < kCapacity) {
        append(bytes);
        return;
    }
    if (!writeAll(m_fd, bytes)) {
        m_error = errno != 0 ? errno : EIO;
    }
}

int writeFileAtomically(const std::string& path, std::string_view bytes)
{
    return writeFileAtomically(path, [bytes](FileSink& sink) { sink.append(bytes); });
}

// A file that others share (a data set's information file) must keep its
// owner and group. The folder must be writable; a file is never rewritten in
// place, where a full disk would leave half of it.
int writeFileAtomically(const std::string& path, const std::function<void(FileSink&)>& produce)
{
    static std::atomic<unsigned> counter{0};

    std::string fileName = path;
    if (char* resolved = ::realpath(path.c_str(), nullptr)) {
        fileName = resolved;
        std::free(resolved);
    }
    struct stat targetStat {};
    const bool targetExists = ::stat(fileName.c_str(), &targetStat) == 0;
    // A file its owner made read-only is not replaced behind their back.
    if (targetExists && ::access(fileName.c_str(), W_OK) != 0) {
        return errno;
    }

    std::string tempName;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        tempName = fileName + ".tmp" + std::to_string(::getpid()) + "-" +
                   std::to_string(counter.fetch_add(1));
        // The creation mode leaves the user's umask in force for a new file.
        fd = ::open(tempName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) {
            return errno;
        }
    }
    if (fd < 0) {
        return EEXIST;
    }
    FileDescriptor file(fd);
    auto fail = [&](int code) {
        if (file.get() >= 0) {
            ::close(file.release());
        }
        ::unlink(tempName.c_str());
        return code;
    };
    if (targetExists) {
        // An ordinary user may only keep the group, and only when a member.
        if (::fchown(file.get(), targetStat.st_uid, targetStat.st_gid) != 0) {
            (void)::fchown(file.get(), static_cast<uid_t>(-1), targetStat.st_gid);
        }
        (void)::fchmod(file.get(), targetStat.st_mode & 07777);
    }
    FileSink sink(file.get());
    try {
        produce(sink);
    } catch (...) {
        fail(0);
        throw;
    }
    if (!sink.flush()) {
        return fail(sink.m_error);
    }
    if (::fsync(file.get()) != 0) {
        return fail(errno);
    }
    if (::close(file.release()) != 0) {
        return fail(errno);
    }
    if (::rename(tempName.c_str(), fileName.c_str()) != 0) {
        return fail(errno);
    }
    // Make the rename itself durable; the file is already in place if this fails.
    std::string folder = std::filesystem::path(fileName).parent_path().string();
    FileDescriptor dir(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_CLOEXEC));
    if (dir.get() >= 0) {
        (void)::fsync(dir.get());
    }
    return 0;
}

}  // namespace rendo
