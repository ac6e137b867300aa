#pragma once

#include <string>

#include "database/LogonCheck.h"

namespace rendo {

// Writes the initial application settings file (AppIniFile) from what the
// start-up has put into ApplicationState so far: the window section, and the
// LOCAL and SERVER connection sections. Stand-alone (ServerMode 0) clears
// HostName first. The database password is written only when it is not the
// default account's, which the file reads back when the key is missing. False,
// with errorText (when given) filled, when the file could not be written.
bool writeInitialSettingsFile(std::string* errorText = nullptr);

// The connection settings of one kind as the server settings dialog shows
// and edits them.
struct ConnectionSettings {
    std::string hostName;
    std::string systemDir;
    std::string dbUser;
    std::string dbPassword;
    bool goGlobal = false;
    bool groupMode = false;
};

// The section of kind ("LOCAL" or "SERVER") of AppIniFile, the database
// account in its usual case, the default account where the file names none.
// False when the file exists but cannot be read.
bool readConnectionSettings(ConnectionKind kind, ConnectionSettings& settings);

// The refusal of the server settings dialog's OK ("" when the settings may be
// written): a client needs a computer name, and every kind a database user
// and password.
std::string checkConnectionSettings(ConnectionKind kind, const ConnectionSettings& settings);

// Takes the edited settings into ApplicationState (host in lower case, user
// upper, password lower, no global address; a stand-alone kind has no host)
// and writes them into the section of kind. False, with errorText (when
// given) filled, when the file could not be written.
bool writeConnectionSettings(ConnectionKind kind, const ConnectionSettings& settings,
                             std::string* errorText = nullptr);

}  // namespace rendo
