#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "common/ApplicationState.h"

// Facts about this computer and its user. RENDO_COMPUTER_NAME, RENDO_USER_NAME
// and RENDO_OS_MAJOR_VERSION replace what the system says.

namespace rendo::platform {

// The name of the real user (its passwd entry); empty when it cannot be read.
std::string GetWindowsUserName();

// RENDO_OS_MAJOR_VERSION when it holds a whole number, else 10: the checks
// that depend on the version (6 or later) are meant for every current system.
std::int32_t GetOsMajorVersion();

// "/usr", the folder of the operating system's own programs and libraries:
// the counterpart of the Windows system directory (it is one of the protected
// folders), and its drive, the root, is the system drive.
std::string GetSystemFolder();

// This computer's name as the data lists record it: in ServerMode 2 the user
// name recorded at start-up (WinUserName), or "ANONYMOUS" when that is empty;
// otherwise the host name, or "PCNAME-ERROR" when it cannot be read.
std::string ComputerName();

// RENDO_COMPUTER_NAME, else gethostname(); nullopt when neither gives a name.
std::optional<std::string> hostName();

// The rule of ComputerName() on given facts.
std::string computerNameFor(ServerModeKind serverMode, const std::string& userName,
                            const std::optional<std::string>& host);

}  // namespace rendo::platform
