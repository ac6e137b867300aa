#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace rendo {

// The application profile from AppInfo.ini: which edition of the accounting
// product this installation serves, its registry keys, folder and file names.
// Text is UTF-8; paths keep the form the file gives them.
struct TAppInfoRec {
    std::string OEM;
    std::string Since;
    std::string RegKey;
    std::int32_t VerMajorDiff = 0;
    std::int32_t VerMinorDiff = 0;
    std::int32_t VerRevDiff = 0;
    std::string VerTest;
    std::string AppName;
    std::string AppTitle;
    std::string AppTitle_CL;
    std::string ZaimuRegKey;
    std::string HomeDir;
    std::string ShareDir;
    std::string ServerDir;
    std::string ServerTempDir;
    std::string DataDefFile;
    std::string DataFile;
    std::string DataBackupFile;
    std::string DataInitFile;
    std::string DataIniFile;
    std::int32_t DataListCnt = 0;
    std::string EChoboTitle;
    std::string EChoboDataDir;
    std::string EChoboWriteDirFmt;
    std::string DataCon;
    std::string DataCon01;
    std::string DataCon02;
    std::string DataCon03;

    friend bool operator==(const TAppInfoRec&, const TAppInfoRec&) = default;
};

// Reads AppInfo.ini from the executable's folder; an installed program
// without one there reads the installation's settings folder's (/etc/rendo).
// 1: loaded (from the file, or
// the built-in defaults when the file names no OEM edition); 0: no such file,
// the record untouched; -10: the file could not be read (the record may be
// partly filled).
std::int32_t LoadApplicationProfile(const std::string& executablePath, TAppInfoRec& profile);

// The built-in profile of the standard edition.
void FillDefaultProfile(TAppInfoRec& profile);

// The one profile of the process: filled once at start-up, read-only afterwards.
TAppInfoRec& ApplicationProfile();

// Colours are COLORREF values, 0x00BBGGRR: the framework's own grid colours
// (blue) and those of the OEM edition (green).
inline constexpr std::array<std::uint32_t, 3> kDefaultGridColors{0xFFF6EE, 0xFFE6C8, 0x800000};
inline constexpr std::array<std::uint32_t, 3> kOemGridColors{0xF2FFEE, 0xD6FFC8, 0x008000};

struct FrameworkSettings {
    std::string Since;
    std::string AppName;
    std::string HomeDir;
    std::string ShareDir;
    std::string ServerDir;
    std::string ServerTempDir;
    std::string DataDefFile;
    std::string DataFile;
    std::string DataBackupFile;
    std::string DataIniFile;
    std::string EChoboDataDir;
    // The initial-data files for the codes 11, 21, 22, 23 and 31.
    std::array<std::string, 5> DataInitFiles;
    std::int32_t DataListCnt = 0;
    // The data list grid's three colours, in the order the data list takes them.
    std::array<std::uint32_t, 3> GridColors = kDefaultGridColors;
};

// The names the framework's folders, database module and data list share.
FrameworkSettings& frameworkNames();

// Copies the profile into frameworkNames(); oemFlag 1 or 2 selects the OEM
// grid colours, any other value the framework's own.
void PublishProfile(const TAppInfoRec& profile, int oemFlag);

// One "%d" conversion (flags "-+ 0", width and precision allowed) filled with
// the number, "%%" as "%"; everything else, a second conversion included, is
// kept as text. The format comes from a file, so it must never reach printf.
std::string formatFileNumber(const std::string& format, int number);

}  // namespace rendo
