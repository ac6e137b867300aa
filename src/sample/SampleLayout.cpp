/*
 * Derives every path of a sample installation from its folder and the edition's profile, and turns
 * a layout into the environment variables and shell quoting that point programs at it.
 * sampleLayout fills the fixed paths once, and the member functions build data set and child paths
 * from systemDir and dataFile, so those two must be set before the members are called
 * (sampleLayout sets them). sampleEnvironment also reads machineFile, so its extra variables
 * depend on that file's contents when it is called.
 */
#include "sample/SampleLayout.h"

#include <cstdio>
#include <string>

#include "common/IniFile.h"
#include "platform/Paths.h"

namespace rendo::sample {

using platform::joinPath;

std::string SampleLayout::dataFolder(int number) const
{
    // Zero-padded to at least four digits: 1 gives "0001" and 12345 gives "12345"; the buffer is
    // wide enough for any int.
    char name[16];
    std::snprintf(name, sizeof name, "%.4d", number);
    return joinPath(systemDir, name);
}

std::string SampleLayout::companyDatabase(int number) const
{
    return joinPath(dataFolder(number), dataFile);
}

namespace {

// Replaces the extension of the last path segment with ".ini", or appends ".ini" when that segment
// has none: "d/0001/x.fdb" gives "d/0001/x.ini", while "d.v/x" gives "d.v/x.ini" because its dot
// lies before the last slash. Only '/' counts as a separator.
std::string infoFileOf(std::string path)
{
    const std::size_t slash = path.rfind('/');
    const std::size_t dot = path.rfind('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
        path.erase(dot);
    }
    return path + ".ini";
}

}  // namespace

std::string SampleLayout::dataInfoFile(int number) const
{
    return infoFileOf(companyDatabase(number));
}

std::string SampleLayout::childFolder(int number, int rowNo) const
{
    return joinPath(dataFolder(number), std::to_string(rowNo));
}

std::string SampleLayout::childDatabase(int number, int rowNo) const
{
    return joinPath(childFolder(number, rowNo), dataFile);
}

std::string SampleLayout::childInfoFile(int number, int rowNo) const
{
    return infoFileOf(childDatabase(number, rowNo));
}

SampleLayout sampleLayout(const std::string& folder, const TAppInfoRec& profile)
{
    SampleLayout layout;
    layout.folder = folder;
    layout.registryFile = joinPath(folder, "registry.ini");
    layout.machineFile = joinPath(folder, "machine.ini");
    layout.commonAppData = joinPath(folder, "appdata");
    layout.documents = joinPath(folder, "documents");
    // HomeDir passes through normalizeStoredPath before it is joined below commonAppData, so every
    // data path hangs under the installation's own folder.
    layout.dataRoot =
        joinPath(layout.commonAppData, platform::normalizeStoredPath(profile.HomeDir));
    layout.iniDir = joinPath(layout.dataRoot, "ini");
    layout.logDir = joinPath(layout.dataRoot, "log");
    layout.workDir = joinPath(layout.dataRoot, "temp");
    layout.systemDir = joinPath(layout.dataRoot, "data");
    layout.firebirdRoot = joinPath(layout.dataRoot, "firebird");
    layout.firebirdLock = joinPath(layout.firebirdRoot, "lock");
    layout.appIniFile = joinPath(layout.dataRoot, profile.AppName + ".ini");
    layout.systemDatabase = joinPath(layout.systemDir, profile.DataDefFile);
    layout.dataFile = profile.DataFile;
    return layout;
}

// Strips every leading backslash from RegKey, lower-cases only the ASCII letters of ZaimuRegKey,
// and appends the version padded to two digits: RegKey "\A\B", ZaimuRegKey "Xy" and version 8 give
// "A\B\xy08".
std::string productRegistryKey(const TAppInfoRec& profile, int majorVersion)
{
    std::string base = profile.RegKey;
    while (!base.empty() && base.front() == '\\') {
        base.erase(0, 1);
    }
    std::string product = profile.ZaimuRegKey;
    for (char& c : product) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    char version[16];
    std::snprintf(version, sizeof version, "%.2d", majorVersion);
    return base + "\\" + product + version;
}

std::vector<std::pair<std::string, std::string>> sampleEnvironment(const SampleLayout& layout)
{
    std::vector<std::pair<std::string, std::string>> variables{
        {"RENDO_REGISTRY_FILE", layout.registryFile},
        {"RENDO_COMMON_APPDATA", layout.commonAppData},
        {"RENDO_DOCUMENTS_DIR", layout.documents},
        {"FIREBIRD", layout.firebirdRoot},
        {"FIREBIRD_LOCK", layout.firebirdLock},
        {"TEMP", layout.workDir},
    };
    // Only non-empty values in machineFile add variables, so an installation without a computer
    // name or shared drives gets just the six fixed ones.
    const IniFile machine(layout.machineFile);
    if (const std::string name = machine.readString("MACHINE", "COMPUTER"); !name.empty()) {
        variables.emplace_back("RENDO_COMPUTER_NAME", name);
    }
    if (const std::string drives = machine.readString("MACHINE", "SHARED_DRIVES");
        !drives.empty()) {
        variables.emplace_back("RENDO_SHARED_DRIVES", drives);
        // The computer's own drive letters, not the user's of this machine.
        variables.emplace_back("RENDO_SHARED_DRIVE_LETTERS",
                               joinPath(layout.folder, "shared-drive-letters.ini"));
    }
    return variables;
}

// Inside single quotes every character except the single quote is literal, so only that one needs
// the close, escape, reopen sequence: it's becomes 'it'\''s', and an empty value becomes ''.
std::string shellQuoted(const std::string& value)
{
    std::string quoted = "'";
    for (char c : value) {
        if (c == '\'') {
            quoted += "'\\''";
        } else {
            quoted += c;
        }
    }
    return quoted + "'";
}

}  // namespace rendo::sample
