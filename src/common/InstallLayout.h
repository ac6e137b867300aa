#pragma once

#include <string>

namespace rendo {

// Where an installed copy keeps what a build tree keeps beside its programs:
// the settings folder (AppInfo.ini, rendo.conf), the read-only data (schema
// scripts) and the Firebird server's UDR plugin folder. Fixed when the
// programs are built for their installation prefix.
struct InstallLayout {
    std::string binFolder;     // /usr/bin
    std::string configFolder;  // /etc/rendo
    std::string dataFolder;    // /usr/share/rendo
    std::string udrFolder;     // the Firebird 3 server's plugins/udr
};

const InstallLayout& installLayout();

// True when a program in this folder is an installed one: the folder is the
// installation's bin folder (symbolic links such as /bin -> /usr/bin
// followed). A build tree's programs are not.
bool isInstalledProgramFolder(const std::string& folder);

}  // namespace rendo
