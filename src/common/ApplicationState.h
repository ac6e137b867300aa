#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "common/ApplicationSettings.h"

namespace rendo {

// How the data is reached (ServerMode), by its stored number: on this
// computer, as a client of a database server, or in the second server mode
// (a group installation), which the database side treats like a client. A
// value outside the three can be held and is none of them.
enum class ServerModeKind : std::uint8_t { StandAlone = 0, Client = 1, Group = 2 };

// Client and group installations reach their data through a database server.
constexpr bool isServerMode(ServerModeKind mode) noexcept
{
    return mode == ServerModeKind::Client || mode == ServerModeKind::Group;
}

// The process-wide record of folders, names, connection settings, the
// logged-on operator and flags (TSystemDef). The start-up fills the folders
// and the settings, the logon the connection and the operator, the settings
// loader the operator's settings, the data selection the chosen data set;
// the framework's dialogs read it. The road's own values (the operator, the
// chosen data set) are the session's, which mirrors them here. Paths are
// UTF-8 and never end in a path delimiter.
struct TSystemDef {
    // 10000, or 0 in the second server mode with group mode on.
    std::int32_t GroupId = 10000;
    std::string AppIniFile;
    std::string WinUserName;
    std::string WinSystemDir;
    std::string DocHomeDir;
    std::string DataRoot;
    std::string ProgramDir;
    std::string InstallDir;
    std::string PrintDir;
    std::string HelpDir;
    std::string SqlDir;
    std::string IniDir;
    std::string LogDir;
    std::string WorkDir;
    std::string TempDir;
    std::string EChoboDir;
    // The folder of the system database as the database server sees it.
    std::string SystemDir;
    // The folder of the selected data set; empty when none is selected.
    std::string DataDir;
    // The data-list folder (PASNAME) of the row chosen in the data selection;
    // differs from DataDir for a shared row. Empty when none was chosen.
    std::string SelectedListFolder;
    // The database server; "127.0.0.1" is this machine. Empty stand-alone.
    std::string HostName;
    // The global-address flag (setting GOGLOBAL).
    bool GoGlobal = false;
    bool GroupMode = false;
    // The database account, user upper-case and password lower-case; the
    // settings file replaces the defaults.
    std::string DbUser{settings::kDefaultDbUser};
    std::string DbPassword{settings::kDefaultDbPassword};
    std::string PcName;
    std::string AppDisplayName;

    // Screen metrics the dialogs use for layout.
    std::int32_t OsMajorVersion = 0;
    std::int32_t MenuHeight = 0;
    std::int32_t CaptionHeight = 0;
    std::int32_t FrameHeight = 0;
    std::int32_t FrameAdjust = 0;

    ServerModeKind ServerMode = ServerModeKind::StandAlone;
    std::uint8_t OemFlag = 0;
    std::string DataVersion;
    std::int32_t DataDamagedFlag = 0;
    bool SharedAutoTransfer = false;
    // The shared location last chosen in the shared data selection.
    std::string SharedServerPath;
    // The shared data selection rebuilds its list at every opening.
    bool SharedListAutoUpdate = false;
    // 1: dates are shown in the Japanese era calendar.
    std::int32_t EraDisplay = 0;

    // The logged-on operator. OperatorCode is GroupId × 10000 + OperatorNo.
    std::int32_t OperatorCode = 0;
    std::int32_t OperatorNo = 0;
    std::string OperatorName;
    // Job level 9 or the office flag (JIMUSHO) give full rights.
    std::int32_t JobLevel = 0;
    bool Jimusho = false;
    // The personal-number (マイナンバー) administrator flag.
    bool MyNumberAdmin = false;
    // Client installations: the drive of SystemDir and the server data folder.
    std::string ServerDataDrivePath;

    // From the operator's settings in the system database.
    // 1: data sets are checked for damage after a failed connection.
    std::int32_t DataCheckSetting = 0;
    // The data place whose data list the server modes show.
    std::int32_t ServerDataPlace = 0;
    // 1: every operator has full rights to every data set.
    std::int32_t AllDataPermitted = 0;
    // The accounting office (SYSTEMINI row 10): name, address, telephone and
    // the row's three further values.
    std::string OfficeName;
    std::string OfficeAddress;
    std::string OfficeTel;
    std::array<std::int32_t, 3> OfficeValues{};
};

// The one instance of the process.
TSystemDef& ApplicationState();

// The operator number within the group: the code modulo GroupId × 10000
// (the code itself when the group number is 0, as in group mode).
std::int32_t operatorNumberOf(std::int32_t operatorCode, std::int32_t groupId);

}  // namespace rendo
