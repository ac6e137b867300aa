#pragma once

#include <string>

// A claim on a folder that several computers reach over a network file
// system: a marker file created with O_CREAT|O_EXCL, which the file server
// itself refuses when the name exists. Locks (flock, fcntl) are not used: on
// several network file systems (sshfs among them) they hold only on the
// computer that took them.
//
// The marker names its holder (computer name, the holder's own folder and
// the process), so that a holder can recognise its own claim after a crash,
// and its text shows a person who holds a data set.

namespace rendo::platform {

struct ClaimHolder {
    std::string computer;
    // The machine's own identity (machineIdentity()): computers cloned from
    // one image, or left with a default host name, share a name but not it.
    std::string machine;
    // The folder the holder keeps its copy in; one computer may hold several
    // claims, one per folder.
    std::string folder;
    long process = 0;
};

enum class ClaimOutcome {
    Taken,          // created now
    AlreadyOurs,    // this computer and folder made it before
    HeldByAnother,  // someone else's (or unreadable: taken as someone else's)
    Failed,         // could not be created (no folder, read-only, server gone)
};

// The system's machine id (/etc/machine-id, else /var/lib/dbus/machine-id);
// empty when there is none.
std::string machineIdentity();

// The same computer (name and machine identity) and the same folder.
bool sameHolder(const ClaimHolder& a, const ClaimHolder& b);

// The holder written into, and read from, a marker file's text.
std::string claimText(const ClaimHolder& holder);
bool parseClaimText(const std::string& text, ClaimHolder& holder);

// Creates the marker at path for holder, whole: the text is written into a
// file of the holder's own first and linked to the marker's name, which the
// file server refuses when the name exists, so no marker is ever seen empty.
// Where hard links are not offered, the marker is created exclusively and
// then written. error gets the system's reason for Failed.
ClaimOutcome takeClaim(const std::string& path, const ClaimHolder& holder, std::string& error);

// The holder of an existing marker; false when there is none or it cannot be
// read.
bool readClaim(const std::string& path, ClaimHolder& holder);

// Removes the marker when it is holder's; true when no marker of holder's is
// left.
bool releaseClaim(const std::string& path, const ClaimHolder& holder);

}  // namespace rendo::platform
