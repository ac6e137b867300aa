#pragma once

#include <string>
#include <utility>
#include <vector>

#include "common/ApplicationProfile.h"

namespace rendo::sample {

// Where everything of a sample installation in a folder lives. The folder
// stands in for a machine: its registry file, its common application data
// (the data root below it, as the profile's HomeDir places it) and the
// user's documents.
struct SampleLayout {
    std::string folder;
    std::string registryFile;    // <folder>/registry.ini
    std::string commonAppData;   // <folder>/appdata
    std::string documents;       // <folder>/documents
    std::string dataRoot;        // <commonAppData>/<HomeDir>
    std::string iniDir;          // <dataRoot>/ini
    std::string logDir;          // <dataRoot>/log
    std::string workDir;         // <dataRoot>/temp
    std::string systemDir;       // <dataRoot>/data: SYSDIR
    std::string firebirdRoot;    // <dataRoot>/firebird
    std::string firebirdLock;    // <firebirdRoot>/lock
    std::string appIniFile;      // <dataRoot>/<AppName>.ini
    std::string systemDatabase;  // <systemDir>/<DataDefFile>
    std::string dataFile;        // the profile's DataFile ("ndacc.fdb")
    std::string machineFile;     // <folder>/machine.ini: computer name, shared drives

    // A data set's folder, named after its data list row: <systemDir>/0001.
    std::string dataFolder(int number) const;
    std::string companyDatabase(int number) const;
    // The company database's path with the extension ".ini".
    std::string dataInfoFile(int number) const;
    // A distributed child of data set number, in the folder named after its
    // row within the parent: <dataFolder(number)>/<rowNo>.
    std::string childFolder(int number, int rowNo) const;
    std::string childDatabase(int number, int rowNo) const;
    std::string childInfoFile(int number, int rowNo) const;
};

SampleLayout sampleLayout(const std::string& folder, const TAppInfoRec& profile);

// The registry key of the installed accounting product: the profile's RegKey
// and its ZaimuRegKey in lower case with the major version, as
// "SOFTWARE\VANTOR\rididodorir08".
std::string productRegistryKey(const TAppInfoRec& profile, int majorVersion);

// The variables that make the programs use the installation, in this order:
// RENDO_REGISTRY_FILE, RENDO_COMMON_APPDATA, RENDO_DOCUMENTS_DIR, FIREBIRD,
// FIREBIRD_LOCK, TEMP; then, when machineFile names them, RENDO_COMPUTER_NAME
// and RENDO_SHARED_DRIVES with RENDO_SHARED_DRIVE_LETTERS (a letters file of
// the installation's own).
std::vector<std::pair<std::string, std::string>> sampleEnvironment(const SampleLayout& layout);

// A value quoted for a POSIX shell: in single quotes, a single quote as '\''.
std::string shellQuoted(const std::string& value);

}  // namespace rendo::sample
