#pragma once

#include <string>
#include <vector>

// An installed program is started from the desktop menu, without the
// environment variables that move its locations. It reads them from settings
// files instead: the user's $XDG_CONFIG_HOME/rendo/rendo.conf (written by
// "rendo-sample setup"), then the installation's /etc/rendo/rendo.conf. Each
// line is NAME=VALUE with the name of such a variable (RENDO_... or TEMP);
// blank lines and lines starting with '#' are skipped, the value is taken as
// written (UTF-8, no quotes). The environment wins over the files, the
// user's file over the installation's.

namespace rendo::platform {

// The user's settings file: <GetUserConfigFolder()>/rendo/rendo.conf.
std::string userSettingsFile();

// Sets every variable that one of the files names and the environment does
// not, the first file naming it winning. Missing files are skipped.
void applySettingsFiles(const std::vector<std::string>& files);

// At a program's start, before any location is read: the user's and the
// installation's files when the program runs from the installed bin folder;
// nothing for a build tree's programs.
void applyInstalledSettings();

}  // namespace rendo::platform
