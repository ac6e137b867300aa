/*
 * Loads the installation's AppInfo.ini into a TAppInfoRec, or the built-in defaults when it names
 * no OEM edition, and copies part of that record into the process-wide FrameworkSettings.
 * File-supplied file-name patterns are filled by formatFileNumber, a small formatter for a single
 * %d that never hands the pattern to printf. PublishProfile copies the record it is given, so a
 * profile loaded later does not reach frameworkNames() until it is called again.
 */
#include "common/ApplicationProfile.h"

#include <filesystem>
#include <optional>
#include <system_error>

#include "common/IniFile.h"
#include "common/InstallLayout.h"

namespace rendo {
namespace {

// Cap on width and precision, so a pattern from the file cannot ask for huge padding: "%64d" is
// accepted, "%65d" rejected.
constexpr int kMaxFieldWidth = 64;

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Width or precision digits at pos; nullopt when they exceed the cap.
std::optional<int> readCount(const std::string& text, std::size_t& pos)
{
    int count = 0;
    while (pos < text.size() && isDigit(text[pos])) {
        // The cap is checked after each digit, so the count cannot overflow; no digits at all read
        // as 0.
        count = count * 10 + (text[pos] - '0');
        if (count > kMaxFieldWidth) {
            return std::nullopt;
        }
        ++pos;
    }
    return count;
}

struct Conversion {
    bool leftAlign = false;
    bool plus = false;
    bool space = false;
    bool zeroPad = false;
    int width = 0;
    std::optional<int> precision;
    std::size_t length = 0;  // of the conversion text, '%' and 'd' included
};

std::optional<Conversion> parseConversion(const std::string& format, std::size_t start)
{
    Conversion conversion;
    std::size_t pos = start + 1;
    for (; pos < format.size(); ++pos) {
        char c = format[pos];
        if (c == '-') {
            conversion.leftAlign = true;
        } else if (c == '+') {
            conversion.plus = true;
        } else if (c == ' ') {
            conversion.space = true;
        } else if (c == '0') {
            conversion.zeroPad = true;
        } else {
            break;
        }
    }
    auto width = readCount(format, pos);
    if (!width) {
        return std::nullopt;
    }
    conversion.width = *width;
    // A point with no digits gives precision 0, as printf reads "%.d".
    if (pos < format.size() && format[pos] == '.') {
        ++pos;
        conversion.precision = readCount(format, pos);
        if (!conversion.precision) {
            return std::nullopt;
        }
    }
    // Only a plain d ends a conversion; length modifiers or other types leave the whole sequence
    // as text.
    if (pos >= format.size() || format[pos] != 'd') {
        return std::nullopt;
    }
    conversion.length = pos + 1 - start;
    return conversion;
}

std::string formatted(const Conversion& conversion, int number)
{
    // Widened first so that negating INT_MIN cannot overflow.
    const long long value = number;
    std::string digits = std::to_string(value < 0 ? -value : value);
    if (conversion.precision) {
        // As in printf, precision 0 prints nothing for zero, and a shorter number is zero-filled
        // to the precision: "%.2d" of 7 gives "07".
        if (*conversion.precision == 0 && value == 0) {
            digits.clear();
        } else if (digits.size() < static_cast<std::size_t>(*conversion.precision)) {
            digits.insert(0, static_cast<std::size_t>(*conversion.precision) - digits.size(), '0');
        }
    }
    std::string sign = value < 0 ? "-" : conversion.plus ? "+" : conversion.space ? " " : "";
    const std::size_t width = static_cast<std::size_t>(conversion.width);
    const std::size_t length = sign.size() + digits.size();
    if (length >= width) {
        return sign + digits;
    }
    const std::size_t padding = width - length;
    if (conversion.leftAlign) {
        return sign + digits + std::string(padding, ' ');
    }
    // Left alignment wins over zero padding, and zero padding is ignored when a precision is
    // given, as printf does: "%05d" of -42 gives "-0042".
    if (conversion.zeroPad && !conversion.precision) {
        return sign + std::string(padding, '0') + digits;
    }
    return std::string(padding, ' ') + sign + digits;
}

}  // namespace

std::string formatFileNumber(const std::string& format, int number)
{
    std::string result;
    bool converted = false;
    std::size_t pos = 0;
    while (pos < format.size()) {
        char c = format[pos];
        if (c != '%') {
            result += c;
            ++pos;
            continue;
        }
        // "%%" is tested first and never counts as the conversion, before or after it.
        if (pos + 1 < format.size() && format[pos + 1] == '%') {
            result += '%';
            pos += 2;
            continue;
        }
        // Only the first valid conversion is filled; a later or malformed one keeps its "%" as a
        // literal and what follows as text: "ndz%.2dcd" of 7 gives "ndz07cd", "%x%d" of 3 gives
        // "%x3".
        if (!converted) {
            if (auto conversion = parseConversion(format, pos)) {
                result += formatted(*conversion, number);
                pos += conversion->length;
                converted = true;
                continue;
            }
        }
        result += '%';
        ++pos;
    }
    return result;
}

// Sets every field, DataListCnt to the same 120 that LoadApplicationProfile passes as its
// fallback.
void FillDefaultProfile(TAppInfoRec& profile)
{
    profile.OEM = "-";
    profile.Since = "2009-2016";
    profile.RegKey = "\\SOFTWARE\\VANTOR";
    profile.VerMajorDiff = 0;
    profile.VerMinorDiff = 0;
    profile.VerRevDiff = 0;
    profile.VerTest = "";
    profile.AppName = "ndzaimu";
    profile.AppTitle = "ノルデン財務";
    profile.AppTitle_CL = "顧問先版";
    profile.ZaimuRegKey = "RIDIDODORIR";
    profile.HomeDir = "vantor\\rididodorir";
    profile.ShareDir = "rididodorir";
    profile.ServerDir = "\\rididodorir\\data";
    profile.ServerTempDir = "\\rididodorir\\temp";
    profile.DataDefFile = "ndaccdef.fdb";
    profile.DataFile = "ndacc.fdb";
    profile.DataBackupFile = "ndacc.fbk";
    profile.DataInitFile = "acc%d.gbk";
    profile.DataIniFile = "ndacc.ini";
    profile.DataListCnt = 120;
    profile.EChoboTitle = "電子帳簿";
    profile.EChoboDataDir = "ndzview";
    profile.EChoboWriteDirFmt = "ndz%.2dcd";
    profile.DataCon = "データ通信";
    profile.DataCon01 = "データ送信";
    profile.DataCon02 = "データ受信";
    profile.DataCon03 = "通信設定";
}

std::int32_t LoadApplicationProfile(const std::string& executablePath, TAppInfoRec& profile)
{
    try {
        const std::filesystem::path folder = std::filesystem::path(executablePath).parent_path();
        std::filesystem::path file = folder / "AppInfo.ini";
        std::error_code error;
        // Only a definite not_found counts as missing; any other failure to query the path counts
        // as present, so reading is still attempted.
        auto missing = [&error](const std::filesystem::path& path) {
            return std::filesystem::status(path, error).type() ==
                   std::filesystem::file_type::not_found;
        };
        // An installed program keeps its profile with the system's settings.
        if (missing(file) && isInstalledProgramFolder(folder.string())) {
            file = std::filesystem::path(installLayout().configFolder) / "AppInfo.ini";
        }
        if (missing(file)) {
            return 0;
        }
        IniFile ini(file.string());
        if (ini.hasReadError()) {
            return -10;
        }
        const std::string oem = ini.readString("Application", "OEM");
        // An empty or "-" OEM means the standard edition: the rest of the file is ignored and the
        // built-in defaults replace the whole record.
        if (oem.empty() || oem == "-") {
            FillDefaultProfile(profile);
            return 1;
        }
        auto text = [&](const char* section, const char* key) {
            return ini.readString(section, key);
        };
        auto integer = [&](const char* section, const char* key, std::int32_t fallback) {
            return ini.readInteger(section, key, fallback);
        };
        // Each field is overwritten from the file; integers take the fallback given, 120 for
        // DataListCnt and 0 for the others.
        profile.OEM = oem;
        profile.Since = text("Application", "Since");
        profile.RegKey = text("Application", "RegKey");
        profile.VerMajorDiff = integer("Application", "VerMajorDiff", 0);
        profile.VerMinorDiff = integer("Application", "VerMinorDiff", 0);
        profile.VerRevDiff = integer("Application", "VerRevDiff", 0);
        profile.VerTest = text("Application", "VerTest");
        profile.AppName = text("Zaimu", "AppName");
        profile.AppTitle = text("Zaimu", "AppTitle");
        profile.AppTitle_CL = text("Zaimu", "AppTitle_CL");
        profile.ZaimuRegKey = text("Zaimu", "RegKey");
        profile.HomeDir = text("Zaimu", "HomeDir");
        profile.ShareDir = text("Zaimu", "ShareDir");
        profile.ServerDir = text("Zaimu", "ServerDir");
        profile.ServerTempDir = text("Zaimu", "ServerTempDir");
        profile.DataDefFile = text("Zaimu", "DataDefFile");
        profile.DataFile = text("Zaimu", "DataFile");
        profile.DataBackupFile = text("Zaimu", "DataBackupFile");
        profile.DataInitFile = text("Zaimu", "DataInitFile");
        profile.DataIniFile = text("Zaimu", "DataIniFile");
        profile.DataListCnt = integer("Zaimu", "DataListCnt", 120);
        profile.EChoboTitle = text("EChobo", "AppTitle");
        profile.EChoboDataDir = text("EChobo", "DataDir");
        profile.EChoboWriteDirFmt = text("EChobo", "WriteDirFmt");
        profile.DataCon = text("Menu", "DataCon");
        profile.DataCon01 = text("Menu", "DataCon01");
        profile.DataCon02 = text("Menu", "DataCon02");
        profile.DataCon03 = text("Menu", "DataCon03");
        return 1;
    } catch (...) {
        return -10;
    }
}

TAppInfoRec& ApplicationProfile()
{
    // Built on the first call, then shared by the whole process.
    static TAppInfoRec profile;
    return profile;
}

FrameworkSettings& frameworkNames()
{
    static FrameworkSettings names;
    return names;
}

void PublishProfile(const TAppInfoRec& profile, int oemFlag)
{
    FrameworkSettings& names = frameworkNames();
    names.Since = profile.Since;
    names.AppName = profile.AppName;
    names.HomeDir = profile.HomeDir;
    names.ShareDir = profile.ShareDir;
    names.ServerDir = profile.ServerDir;
    names.ServerTempDir = profile.ServerTempDir;
    names.DataDefFile = profile.DataDefFile;
    names.DataFile = profile.DataFile;
    names.DataBackupFile = profile.DataBackupFile;
    names.DataIniFile = profile.DataIniFile;
    names.EChoboDataDir = profile.EChoboDataDir;
    // Each code goes through the DataInitFile pattern: the default "acc%d.gbk" gives "acc11.gbk"
    // through "acc31.gbk".
    constexpr std::array<int, 5> kInitialDataCodes{11, 21, 22, 23, 31};
    for (std::size_t i = 0; i < kInitialDataCodes.size(); ++i) {
        names.DataInitFiles[i] = formatFileNumber(profile.DataInitFile, kInitialDataCodes[i]);
    }
    names.DataListCnt = profile.DataListCnt;
    names.GridColors = (oemFlag == 1 || oemFlag == 2) ? kOemGridColors : kDefaultGridColors;
}

}  // namespace rendo
