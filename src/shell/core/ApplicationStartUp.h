#pragma once

#include <string>

namespace rendo {

// The failure message of the start-up, filled with the program name.
std::string startUpFailureMessage();

// Fills the folders, names and connection settings of ApplicationState from
// the platform, the application profile and the application settings file,
// writing an initial settings file when there is none or its LOCAL section
// is empty. Throws StartUpError with the message for the user.
void InitApplicationFolders();

// InitApplicationFolders and the creation of the database module. On a
// failure the stored message is shown as an error and the answer is false.
bool StartApplication();

}  // namespace rendo
