#pragma once

#include <cstdint>
#include <string>

namespace rendo {

// The process-wide record of folders, names, connection settings and flags
// (TSystemDef) that the start-up, the logon, the data selection and the
// settings loader write and everyone reads. Paths are UTF-8 and never end in
// a path delimiter.
struct TSystemDef {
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
    std::string SystemDir;
    std::string DataDir;
    std::string HostName;
    bool GoGlobal = false;
    bool GroupMode = false;
    std::string DbUser;
    std::string DbPassword;
    std::string PcName;
    std::string AppDisplayName;

    // Screen metrics the dialogs use for layout.
    std::int32_t OsMajorVersion = 0;
    std::int32_t MenuHeight = 0;
    std::int32_t CaptionHeight = 0;
    std::int32_t FrameHeight = 0;
    std::int32_t FrameAdjust = 0;

    // 0 stand-alone, 1 client of a database server, 2 the second server mode.
    std::uint8_t ServerMode = 0;
    std::uint8_t OemFlag = 0;
    std::string DataVersion;
    std::int32_t DataDamagedFlag = 0;
    bool SharedAutoTransfer = false;
    // 1: dates are shown in the Japanese era calendar.
    std::int32_t EraDisplay = 0;
};

// The one instance of the process.
TSystemDef& ApplicationState();

}  // namespace rendo
