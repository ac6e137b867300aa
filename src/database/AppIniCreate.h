#pragma once

#include <string>

namespace rendo {

// Writes the initial application settings file (AppIniFile) from what the
// start-up has put into ApplicationState so far: the window section, and the
// LOCAL and SERVER connection sections. Stand-alone (ServerMode 0) clears
// HostName first. The database password is written only when it is not the
// default account's, which the file reads back when the key is missing. False,
// with errorText (when given) filled, when the file could not be written.
bool writeInitialSettingsFile(std::string* errorText = nullptr);

}  // namespace rendo
