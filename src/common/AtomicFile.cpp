#include "common/AtomicFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <system_error>
#include <utility>

#include "common/FileDescriptor.h"
#include "common/StopRequest.h"
#include "common/WriteAll.h"

namespace rendo {
namespace {

constexpr std::string_view kTemporarySuffix = ".rendo-tmp";
constexpr std::size_t kRandomDigits = 8;
constexpr std::size_t kNameMax = 255;

std::string thisHost()
{
    std::array<char, 256> buffer{};
    if (::gethostname(buffer.data(), buffer.size() - 1) != 0 || buffer[0] == '\0') {
        return "localhost";
    }
    return buffer.data();
}

std::string randomDigits()
{
    std::uint32_t value = 0;
    if (::getrandom(&value, sizeof value, GRND_NONBLOCK) != sizeof value) {
        static std::atomic<std::uint32_t> fallback{static_cast<std::uint32_t>(::getpid()) *
                                                   2654435761u};
        value = fallback.fetch_add(0x9E3779B9u) + 0x9E3779B9u;
    }
    static constexpr char hex[] = "0123456789abcdef";
    std::string digits(kRandomDigits, '0');
    for (std::size_t i = 0; i < kRandomDigits; ++i) {
        digits[i] = hex[(value >> (4 * i)) & 0xF];
    }
    return digits;
}

// ".<target name>.<host>.<pid>.<random>.rendo-tmp": hidden, and telling whose
// it is. A long target name is shortened (at a character boundary) so that
// the whole stays a valid file name.
std::string temporaryName(std::string_view targetName, const std::string& host)
{
    const std::string tail = "." + host + "." + std::to_string(::getpid()) + "." + randomDigits() +
                             std::string(kTemporarySuffix);
    const std::size_t room = kNameMax > tail.size() + 1 ? kNameMax - tail.size() - 1 : 0;
    if (targetName.size() > room) {
        std::size_t cut = room;
        while (cut > 0 && (static_cast<unsigned char>(targetName[cut]) & 0xC0) == 0x80) {
            --cut;
        }
        targetName = targetName.substr(0, cut);
    }
    return "." + std::string(targetName) + tail;
}

bool allOf(std::string_view text, bool (*accept)(char))
{
    if (text.empty()) {
        return false;
    }
    for (const char c : text) {
        if (!accept(c)) {
            return false;
        }
    }
    return true;
}

bool isDecimal(char c)
{
    return c >= '0' && c <= '9';
}

bool isLowerHex(char c)
{
    return isDecimal(c) || (c >= 'a' && c <= 'f');
}

// The process that made a temporary file of ours on this host; nothing for
// any other name.
std::optional<pid_t> ownerOf(std::string_view name, const std::string& host)
{
    if (name.size() < 2 || name.front() != '.' || !name.ends_with(kTemporarySuffix)) {
        return std::nullopt;
    }
    std::string_view rest = name.substr(1, name.size() - 1 - kTemporarySuffix.size());
    auto lastField = [&rest]() -> std::optional<std::string_view> {
        const auto dot = rest.rfind('.');
        if (dot == std::string_view::npos) {
            return std::nullopt;
        }
        const std::string_view field = rest.substr(dot + 1);
        rest = rest.substr(0, dot);
        return field;
    };
    const auto random = lastField();
    if (!random || random->size() != kRandomDigits || !allOf(*random, isLowerHex)) {
        return std::nullopt;
    }
    const auto pidText = lastField();
    if (!pidText || !allOf(*pidText, isDecimal)) {
        return std::nullopt;
    }
    pid_t pid = 0;
    const auto end = pidText->data() + pidText->size();
    if (std::from_chars(pidText->data(), end, pid).ptr != end || pid <= 0) {
        return std::nullopt;
    }
    // What is left is "<target name>.<host>", the target name not empty.
    if (rest.size() < host.size() + 2 || !rest.ends_with(host) ||
        rest[rest.size() - host.size() - 1] != '.') {
        return std::nullopt;
    }
    return pid;
}

// Temporary files of ours that a killed process left in the folder: only of
// this host, only of processes that no longer run, only regular files.
void removeStaleTemporaries(const std::string& folder, const std::string& host)
{
    DIR* directory = ::opendir(folder.c_str());
    if (directory == nullptr) {
        return;
    }
    const int folderFd = ::dirfd(directory);
    while (const dirent* entry = ::readdir(directory)) {
        const auto pid = ownerOf(entry->d_name, host);
        if (!pid || *pid == ::getpid() || ::kill(*pid, 0) == 0 || errno != ESRCH) {
            continue;
        }
        struct stat status {};
        if (::fstatat(folderFd, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(status.st_mode)) {
            (void)::unlinkat(folderFd, entry->d_name, 0);
        }
    }
    ::closedir(directory);
}

std::pair<std::string, std::string> folderAndName(const std::string& path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) {
        return {".", path};
    }
    return {slash == 0 ? std::string("/") : path.substr(0, slash), path.substr(slash + 1)};
}

// 0 for a regular file, which may be replaced; why not for anything else.
int refusalOf(const struct stat& status)
{
    if (S_ISREG(status.st_mode)) {
        return 0;
    }
    return S_ISDIR(status.st_mode) ? EISDIR : kNotARegularFile;
}

bool hasNoWriteBit(const struct stat& status)
{
    return (status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

// 0 when the existing regular file may be replaced; why not otherwise.
int targetRefusal(const std::string& fileName, const struct stat& status)
{
    if (const int refusal = refusalOf(status); refusal != 0) {
        return refusal;
    }
    // A file its owner made read-only is not replaced behind their back,
    // not even by root, whom access() lets through.
    if (hasNoWriteBit(status)) {
        return EACCES;
    }
    if (::access(fileName.c_str(), W_OK) != 0) {
        return errno;
    }
    return 0;
}

// The same for a folder made read-only.
bool folderIsReadOnly(const std::string& folder)
{
    struct stat folderStat {};
    return ::stat(folder.c_str(), &folderStat) == 0 && hasNoWriteBit(folderStat);
}

std::string resolvedPath(const std::string& path)
{
    std::string fileName = path;
    if (char* resolved = ::realpath(path.c_str(), nullptr)) {
        fileName = resolved;
        std::free(resolved);
    }
    return fileName;
}

// The temporary file while it is written: removed unless it became the target.
class PendingTemporary {
public:
    PendingTemporary(FileDescriptor file, std::string path)
        : m_file(std::move(file)), m_path(std::move(path))
    {
    }
    ~PendingTemporary()
    {
        m_file.reset();
        if (!m_path.empty()) {
            ::unlink(m_path.c_str());
        }
    }
    PendingTemporary(const PendingTemporary&) = delete;
    PendingTemporary& operator=(const PendingTemporary&) = delete;

    int fd() const { return m_file.get(); }
    const std::string& path() const { return m_path; }
    int close() { return m_file.close(); }
    void keep() { m_path.clear(); }

private:
    FileDescriptor m_file;
    std::string m_path;
};

}  // namespace

// The one whole-or-nothing write behind every file the program saves.
class AtomicWriter {
public:
    static int write(const std::string& path, const std::function<void(FileSink&)>& produce,
                     const CopiedAttributes* copyOf);
};

FileSink::FileSink(int fd) : m_fd(fd), m_buffer(std::make_unique<char[]>(kCapacity)) {}

FileSink::~FileSink() = default;

void FileSink::writeOut(std::string_view bytes)
{
    if (m_error == 0 && !bytes.empty()) {
        m_error = writeAll(m_fd, bytes);
    }
}

bool FileSink::flush()
{
    writeOut(std::string_view(m_buffer.get(), m_used));
    m_used = 0;
    return m_error == 0;
}

// A full buffer in the middle of the file: a point where a stop may end the
// save.
void FileSink::flushFull()
{
    throwIfStopRequested();
    flush();
}

// A piece larger than the buffer goes to the file directly, uncopied.
void FileSink::appendLarge(std::string_view bytes)
{
    flushFull();
    if (m_error != 0) {
        return;
    }
    if (bytes.size() < kCapacity) {
        append(bytes);
        return;
    }
    throwIfStopRequested();
    writeOut(bytes);
}

bool holdsAlready(const std::string& path, std::string_view bytes)
{
    const std::string fileName = resolvedPath(path);
    struct stat status {};
    if (::stat(fileName.c_str(), &status) != 0 || targetRefusal(fileName, status) != 0 ||
        static_cast<std::uintmax_t>(status.st_size) != bytes.size()) {
        return false;
    }
    const std::string folder = folderAndName(fileName).first;
    if (folderIsReadOnly(folder) || ::access(folder.c_str(), W_OK | X_OK) != 0) {
        return false;
    }
    const FileDescriptor file(::open(fileName.c_str(), O_RDONLY | O_CLOEXEC));
    if (!file.isOpen()) {
        return false;
    }
    std::string present(bytes.size() + 1, '\0');
    std::size_t filled = 0;
    while (filled < present.size()) {
        const ssize_t got = ::read(file.get(), present.data() + filled, present.size() - filled);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break;
        }
        filled += static_cast<std::size_t>(got);
    }
    return filled == bytes.size() && std::string_view(present.data(), filled) == bytes;
}

int writeFileAtomically(const std::string& path, std::string_view bytes)
{
    return writeFileAtomically(path, [bytes](FileSink& sink) { sink.append(bytes); });
}

int writeFileAtomically(const std::string& path, const std::function<void(FileSink&)>& produce)
{
    return AtomicWriter::write(path, produce, nullptr);
}

int writeCopyAtomically(const std::string& path, const std::function<void(FileSink&)>& produce,
                        const CopiedAttributes& source)
{
    return AtomicWriter::write(path, produce, &source);
}

// A file that others share (a data set's information file) must keep its
// owner and group. The folder must be writable; a file is never rewritten in
// place, where a full disk would leave half of it.
int AtomicWriter::write(const std::string& path, const std::function<void(FileSink&)>& produce,
                        const CopiedAttributes* copyOf)
{
    // A copy replaces a link at the path; anything else is written where the
    // link points.
    const std::string fileName = copyOf == nullptr ? resolvedPath(path) : path;
    struct stat targetStat {};
    const bool targetExists = copyOf == nullptr && ::stat(fileName.c_str(), &targetStat) == 0;
    if (targetExists) {
        if (const int refusal = targetRefusal(fileName, targetStat); refusal != 0) {
            return refusal;
        }
    }
    if (struct stat present{}; copyOf != nullptr && ::lstat(fileName.c_str(), &present) == 0 &&
                               !S_ISLNK(present.st_mode)) {
        if (const int refusal = refusalOf(present); refusal != 0) {
            return refusal;
        }
    }

    const auto [folder, name] = folderAndName(fileName);
    if (folderIsReadOnly(folder)) {
        return EACCES;
    }
    const std::string host = thisHost();
    removeStaleTemporaries(folder, host);

    std::string tempName;
    FileDescriptor created;
    for (int attempt = 0; !created.isOpen() && attempt < 100; ++attempt) {
        tempName = (folder == "/" ? folder : folder + "/") + temporaryName(name, host);
        // The creation mode leaves the user's umask in force for a new file.
        created.reset(::open(tempName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                             copyOf != nullptr ? 0600 : 0666));
        if (!created.isOpen() && errno != EEXIST) {
            return errno;
        }
    }
    if (!created.isOpen()) {
        return EEXIST;
    }
    PendingTemporary temporary(std::move(created), tempName);
    if (targetExists) {
        // An ordinary user may only keep the group, and only when a member.
        if (::fchown(temporary.fd(), targetStat.st_uid, targetStat.st_gid) != 0) {
            (void)::fchown(temporary.fd(), static_cast<uid_t>(-1), targetStat.st_gid);
        }
        (void)::fchmod(temporary.fd(), targetStat.st_mode & 07777);
    }
    FileSink sink(temporary.fd());
    produce(sink);
    if (!sink.flush()) {
        return sink.m_error;
    }
    if (copyOf != nullptr) {
        const std::array<timespec, 2> times{copyOf->accessed, copyOf->modified};
        if (::fchmod(temporary.fd(), copyOf->mode & 07777) != 0 ||
            ::futimens(temporary.fd(), times.data()) != 0) {
            return errno;
        }
    }
    if (::fsync(temporary.fd()) != 0) {
        return errno;
    }
    if (const int code = temporary.close(); code != 0) {
        return code;
    }
    if (::rename(tempName.c_str(), fileName.c_str()) != 0) {
        return errno;
    }
    temporary.keep();
    // Make the rename itself durable; the file is already in place if this fails.
    const FileDescriptor directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directory.isOpen()) {
        (void)::fsync(directory.get());
    }
    return 0;
}

std::string writeFailureReason(int code)
{
    switch (code) {
        case kNotARegularFile:
            return "通常のファイルではありません（デバイス、FIFO、ソケットなど）。";
        case ENOENT:
        case ENOTDIR:
            return "保存先のフォルダがありません。";
        case EACCES:
        case EPERM:
        case EROFS:
            return "保存先に書き込む権限がありません。";
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            return "ディスクの空き容量が不足しています。";
        case EISDIR:
            return "同じ名前のフォルダがあります。";
        case ENAMETOOLONG:
            return "ファイル名が長すぎます。";
        default:
            return "書き込みに失敗しました。(" + std::generic_category().message(code) + ")";
    }
}

}  // namespace rendo
