/*
 * Claims a shared folder with a marker file whose text names the holder. takeClaim writes that
 * text into a private, uniquely named file, hard-links it to the marker's name and then removes
 * the private file. When the link fails, the marker now at that name decides the outcome. Where
 * links are unsupported, the marker is created directly with O_EXCL. sameHolder compares computer,
 * machine and folder but not the process, so a restarted process of the same holder gets
 * AlreadyOurs. releaseClaim deletes only a marker that sameHolder matches.
 */
#include "platform/ClaimFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>

#include "common/FileDescriptor.h"
#include "common/WriteAll.h"

namespace rendo::platform {
namespace {

std::string firstLineOf(const char* file)
{
    // A file that cannot be opened or read leaves the line empty, so it yields an empty string.
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) {
        line.pop_back();
    }
    return line;
}

// Writes the whole text into a new file; 0 or the errno.
int writeNewFile(const std::string& path, const std::string& text, int flags)
{
    // The flags passed in add O_EXCL; both callers pass it.
    FileDescriptor file(::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | flags, 0644));
    if (!file.isOpen()) {
        return errno;
    }
    int failure = writeAll(file.get(), text);
    // fsync runs before returning, so the text is stored before takeClaim links the file to the
    // marker's name.
    if (failure == 0 && ::fsync(file.get()) != 0) {
        failure = errno;
    }
    // The result of closing is kept only when writing and syncing succeeded, so the first failure
    // is the one reported.
    if (const int closing = file.close(); failure == 0) {
        failure = closing;
    }
    return failure;
}

// The outcome when the name was taken: the marker's text decides.
ClaimOutcome outcomeOfExisting(const std::string& path, const ClaimHolder& holder)
{
    ClaimHolder existing;
    // A marker that cannot be read or parsed is counted as another holder's.
    if (readClaim(path, existing) && sameHolder(existing, holder)) {
        return ClaimOutcome::AlreadyOurs;
    }
    return ClaimOutcome::HeldByAnother;
}

bool linksUnsupported(int failure)
{
    // These errno values are read as "hard links are not offered here", which switches takeClaim
    // to creating the marker directly.
    return failure == EPERM || failure == ENOTSUP || failure == EOPNOTSUPP || failure == ENOSYS ||
           failure == EXDEV;
}

}  // namespace

std::string machineIdentity()
{
    // The first file whose first line is not empty wins.
    for (const char* file : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
        if (std::string id = firstLineOf(file); !id.empty()) {
            return id;
        }
    }
    return {};
}

bool sameHolder(const ClaimHolder& a, const ClaimHolder& b)
{
    return a.computer == b.computer && a.machine == b.machine && a.folder == b.folder;
}

std::string claimText(const ClaimHolder& holder)
{
    // Example: computer "pc1", machine "abc", folder "/data", process 42 gives four lines:
    // computer=pc1, machine=abc, folder=/data and process=42.
    return "computer=" + holder.computer + "\nmachine=" + holder.machine +
           "\nfolder=" + holder.folder + "\nprocess=" + std::to_string(holder.process) + "\n";
}

bool parseClaimText(const std::string& text, ClaimHolder& holder)
{
    ClaimHolder read;
    bool hasComputer = false;
    bool hasFolder = false;
    std::istringstream lines(text);
    std::string line;
    // Lines without '=' and unknown keys are skipped, and a repeated key keeps its last value.
    // Everything after the first '=' is the value, so a folder may contain '='.
    while (std::getline(lines, line)) {
        const auto equals = line.find('=');
        if (equals == std::string::npos) {
            continue;
        }
        const std::string key = line.substr(0, equals);
        const std::string value = line.substr(equals + 1);
        if (key == "computer") {
            read.computer = value;
            hasComputer = true;
        } else if (key == "machine") {
            read.machine = value;
        } else if (key == "folder") {
            read.folder = value;
            hasFolder = true;
        } else if (key == "process") {
            // A process value that is not a number reads as 0.
            read.process = std::strtol(value.c_str(), nullptr, 10);
        }
    }
    // The machine and process lines may be missing, but a computer name that is not empty and a
    // folder line are required.
    if (!hasComputer || !hasFolder || read.computer.empty()) {
        return false;
    }
    // On false the caller's holder is left unchanged.
    holder = read;
    return true;
}

bool readClaim(const std::string& path, ClaimHolder& holder)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return false;
    }
    std::ostringstream text;
    text << file.rdbuf();
    return parseClaimText(text.str(), holder);
}

ClaimOutcome takeClaim(const std::string& path, const ClaimHolder& holder, std::string& error)
{
    const std::string text = claimText(holder);
    // The holder's own file beside the marker: its name cannot be another
    // holder's.
    std::string name = holder.computer;
    // Every character that is not alphanumeric becomes '_', so the computer name cannot add path
    // separators to the private file's name.
    for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) {
            c = '_';
        }
    }
    // Unique to this attempt: two attempts of one process, or of two
    // computers of one name, never write into each other's file.
    std::random_device random;
    const std::string own = path + "." + name + "." + std::to_string(::getpid()) + "." +
                            std::to_string(random()) + std::to_string(random());
    // A partly written private file is removed before reporting the failure.
    if (const int failure = writeNewFile(own, text, O_EXCL); failure != 0) {
        ::unlink(own.c_str());
        error = std::strerror(failure);
        return ClaimOutcome::Failed;
    }
    const int linked = ::link(own.c_str(), path.c_str()) == 0 ? 0 : errno;
    ::unlink(own.c_str());
    if (linked == 0) {
        return ClaimOutcome::Taken;
    }
    struct stat there {};
    // A network file system may answer a lost race with a generic error
    // (sshfs: the server's refusal arrives as EPERM or EIO when the name was
    // free at the lookup): the marker that is there now decides.
    if (linked == EEXIST || ::lstat(path.c_str(), &there) == 0) {
        return outcomeOfExisting(path, holder);
    }
    if (!linksUnsupported(linked)) {
        error = std::strerror(linked);
        return ClaimOutcome::Failed;
    }
    // Fallback when links are unsupported: the marker itself is created exclusively and written
    // through writeNewFile.
    const int created = writeNewFile(path, text, O_EXCL);
    if (created == 0) {
        return ClaimOutcome::Taken;
    }
    // As with the link, an existing name, or a marker found there now, is decided by its text.
    if (created == EEXIST || ::lstat(path.c_str(), &there) == 0) {
        return outcomeOfExisting(path, holder);
    }
    error = std::strerror(created);
    return ClaimOutcome::Failed;
}

bool releaseClaim(const std::string& path, const ClaimHolder& holder)
{
    ClaimHolder existing;
    if (!readClaim(path, existing)) {
        struct stat status {};
        // With no readable marker, the result is true only when the path truly does not exist; a
        // marker that exists but cannot be read or parsed gives false.
        return ::lstat(path.c_str(), &status) != 0 && errno == ENOENT;
    }
    if (!sameHolder(existing, holder)) {
        // Another holder's marker is left alone, which still means no marker of this holder's is
        // left.
        return true;
    }
    // ENOENT means the marker disappeared after it was read, which is the same result as removing
    // it.
    return ::unlink(path.c_str()) == 0 || errno == ENOENT;
}

}  // namespace rendo::platform
