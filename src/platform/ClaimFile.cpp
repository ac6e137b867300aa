#include "platform/ClaimFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "common/FileDescriptor.h"
#include "common/WriteAll.h"

namespace rendo::platform {
namespace {

bool sameHolder(const ClaimHolder& a, const ClaimHolder& b)
{
    return a.computer == b.computer && a.folder == b.folder;
}

}  // namespace

std::string claimText(const ClaimHolder& holder)
{
    return "computer=" + holder.computer + "\nfolder=" + holder.folder +
           "\nprocess=" + std::to_string(holder.process) + "\n";
}

bool parseClaimText(const std::string& text, ClaimHolder& holder)
{
    ClaimHolder read;
    bool hasComputer = false;
    bool hasFolder = false;
    std::istringstream lines(text);
    std::string line;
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
        } else if (key == "folder") {
            read.folder = value;
            hasFolder = true;
        } else if (key == "process") {
            read.process = std::strtol(value.c_str(), nullptr, 10);
        }
    }
    if (!hasComputer || !hasFolder || read.computer.empty()) {
        return false;
    }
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
    FileDescriptor marker(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
    if (!marker.isOpen()) {
        const int failure = errno;
        struct stat there {};
        // A network file system may answer a lost race with a generic error
        // (sshfs: the server's refusal of an exclusive create arrives as
        // EPERM or EIO when the name was free at the lookup): the marker
        // that is there now decides.
        if (failure != EEXIST && ::lstat(path.c_str(), &there) != 0) {
            error = std::strerror(failure);
            return ClaimOutcome::Failed;
        }
        ClaimHolder existing;
        if (readClaim(path, existing) && sameHolder(existing, holder)) {
            return ClaimOutcome::AlreadyOurs;
        }
        return ClaimOutcome::HeldByAnother;
    }
    const std::string text = claimText(holder);
    int failure = writeAll(marker.get(), text);
    if (failure == 0 && ::fsync(marker.get()) != 0) {
        failure = errno;
    }
    if (const int closing = marker.close(); failure == 0) {
        failure = closing;
    }
    if (failure != 0) {
        error = std::strerror(failure);
        ::unlink(path.c_str());
        return ClaimOutcome::Failed;
    }
    return ClaimOutcome::Taken;
}

bool releaseClaim(const std::string& path, const ClaimHolder& holder)
{
    ClaimHolder existing;
    if (!readClaim(path, existing)) {
        struct stat status {};
        return ::lstat(path.c_str(), &status) != 0 && errno == ENOENT;
    }
    if (!sameHolder(existing, holder)) {
        return true;
    }
    return ::unlink(path.c_str()) == 0 || errno == ENOENT;
}

}  // namespace rendo::platform
