#pragma once

#include <string>
#include <string_view>

// The user's and the machine's standard folders. Each location is read from an
// environment variable first, so tests and sample installations can move it:
//
//   documents      RENDO_DOCUMENTS_DIR, else XDG_DOCUMENTS_DIR, else the
//                  XDG_DOCUMENTS_DIR line of user-dirs.dirs (in
//                  $XDG_CONFIG_HOME, else ~/.config), else ~/Documents
//   desktop        RENDO_DESKTOP_DIR, else XDG_DESKTOP_DIR, else the
//                  XDG_DESKTOP_DIR line of user-dirs.dirs, else ~/Desktop
//   common data    RENDO_COMMON_APPDATA, else /var/lib/rendo (the machine-wide
//                  folder of every user's installation, as the Filesystem
//                  Hierarchy Standard places variable application state)
//   user data      RENDO_USER_APPDATA, else XDG_DATA_HOME, else ~/.local/share
//   temp           TEMP when it names an existing folder
//   user settings  XDG_CONFIG_HOME when absolute, else ~/.config
//
// The home folder is $HOME, else the passwd entry of the real user. When there
// is none, the folders that depend on it are the executable's folder. No
// folder is checked for existence or created here (except TEMP, which must
// exist), and no result ends in a delimiter.

namespace rendo::platform {

std::string GetDocumentsFolder();
// common: the machine-wide folder, else the user's.
std::string GetAppDataFolder(bool common);
// "desktop" or "mydocument", compared without regard to ASCII case. Any other
// name gives the executable's folder.
std::string GetSpecialFolderByName(std::string_view name);
// The user's settings folder (the XDG configuration home).
std::string GetUserConfigFolder();
// The folder named by TEMP when it exists, else defaultFolder.
std::string GetTempFolder(std::string_view defaultFolder);

}  // namespace rendo::platform
