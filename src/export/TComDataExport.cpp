/*
 * Prepares the link to the target program's depreciation import and writes the XML REPORT root,
 * the SYSTEM node and the BASIC node. The constructor gathers the executable, home and ini folders
 * and the product name and version from the machine registry. It fixes the business prefix and
 * variant, then loads the last data name, client name and possibly the export file from
 * Solteza.ini. The destructor saves those values back. WriteBasicNode picks its fields by the
 * business prefix and throws EDataExportError for text it cannot write or a prefix it does not
 * know.
 */
#include "export/TComDataExport.h"

#include <array>
#include <cstdio>
#include <utility>

#include "common/ApplicationProfile.h"
#include "common/DateFormat.h"
#include "common/IniFile.h"
#include "common/StringUtils.h"
#include "common/UserMessages.h"
#include "export/EDataExportError.h"
#include "export/XmlSaveDoc.h"
#include "platform/FileUtils.h"
#include "platform/MachineRegistry.h"
#include "platform/Paths.h"
#include "platform/SpecialFolders.h"

namespace rendo {
namespace {

// Used both for the two-digit registry sub-key pattern and for RequiredDataVerMajor.
constexpr int kProductMajorVersion = 8;
constexpr std::string_view kProductVersion = "8.0.0";

// Maps variant codes to Solteza.ini sections. A code not listed makes both loading and saving do
// nothing.
constexpr std::array<std::pair<std::string_view, std::string_view>, 9> kVariantSections{{
    {"HJ", "HOJINZEI"},
    {"HJ_G", "HOJINZEI_G"},
    {"SY", "SYOUHIZEI"},
    {"UG", "UTIWAKESYO"},
    {"UG_G", "GAIKYOUSYO"},
    {"ST", "SYOTOKUZEI"},
    {"ST_G", "SYOTOKUZEI_G"},
    {"RC", "RENKETUNOUZEI"},
    {"RC_G", "RENKETUNOUZEI_G"},
}};

std::string fileNameOf(const std::string& path)
{
    const auto slash = path.rfind(platform::pathDelimiter);
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string twoDigits(int number)
{
    char text[16];
    // %.2d pads to at least two digits: 8 gives "08", while 123 stays "123".
    std::snprintf(text, sizeof text, "%.2d", number);
    return text;
}

std::string yyyymmdd(Date date)
{
    return formatDateTime("yyyymmdd", date);
}

// The common folder of the machine, else the executable's folder, then the
// profile's home folder below it.
std::string homeFolderOf(const std::string& exeDir)
{
    std::string common = platform::GetAppDataFolder(true);
    if (common.empty()) {
        common = exeDir;
    }
    const std::string homeDir = platform::ExcludeTrailingDelimiter(
        platform::normalizeStoredPath(ApplicationProfile().HomeDir));
    // Without a profile home folder, the common folder itself is used. For example, a common
    // folder of "/data/" and a HomeDir of "app/" give "/data/app".
    if (homeDir.empty()) {
        return platform::ExcludeTrailingDelimiter(common);
    }
    return platform::joinPath(platform::ExcludeTrailingDelimiter(common), homeDir);
}

}  // namespace

TComDataExport::TComDataExport(const std::string& outputFile, std::int32_t callerParam)
{
    const std::string exePath = platform::executablePath();
    ExeName = asciiUpper(fileNameOf(exePath));
    ExeDir = platform::executableFolder();
    // The root stands for the system drive.
    ExeDrive = std::string(1, platform::pathDelimiter);

    HomeFolder = homeFolderOf(ExeDir);
    IniFolder = platform::joinPath(HomeFolder, "ini");
    // A folder that cannot be made shows when the settings are saved.
    (void)platform::ForceFolder(IniFolder);

    ProgramName = ReadProductRegistryValue(kProductMajorVersion, "Product");
    ProgramVer = ReadProductRegistryValue(kProductMajorVersion, "Version");
    MinProgramVer = std::string(kProductVersion);

    Caption = "連結納税のソルテ（平成25年度版 以降） from " + ProgramName + "（減価償却）";
    TargetName = "連結納税のソルテ（減価償却）";
    // The variant is fixed, so DataKind below always resolves to 1 and the ini section is always
    // RENKETUNOUZEI_G.
    VariantCode = "RC_G";
    CallerParam = callerParam;
    GyoumuPrefix = "RC25";
    FormatVersion = 1;
    // A callerParam of 0 selects function 1. It also makes the export file come from, and go back
    // to, the ini file.
    FunctionId = callerParam == 0 ? 1 : callerParam;
    ConnectedProgramVer = std::string(kProductVersion);

    // "RC_G" contains neither "ST" nor "SY", so the else branch applies.
    if (VariantCode.find("ST") != std::string::npos) {
        DataKind = 2;
    } else if (VariantCode.find("SY") != std::string::npos) {
        DataKind = 0;
    } else {
        DataKind = 1;
    }
    RequiredDataVerMajor = std::to_string(kProductMajorVersion);

    ExportFile = outputFile;
    // Runs after ExportFile is set, so with CallerParam 0 the ini's EXPORTFILE value replaces
    // outputFile.
    LoadLinkState();
}

TComDataExport::~TComDataExport()
{
    try {
        std::string refusal;
        if (!SaveLinkState(&refusal)) {
            std::string text =
                "連動設定ファイル(Solteza.ini)を保存できませんでした。\r" + linkStateFile();
            if (!refusal.empty()) {
                text += "\r" + refusal;
            }
            showMessage(MessageKind::Warning, text);
        }
    } catch (...) {
        // Nothing may leave a destructor; the settings are only a convenience.
    }
}

std::string TComDataExport::linkStateFile() const
{
    return platform::joinPath(IniFolder, "Solteza.ini");
}

std::string_view TComDataExport::sectionOfVariant(std::string_view variantCode)
{
    for (const auto& [code, section] : kVariantSections) {
        if (code == variantCode) {
            return section;
        }
    }
    return {};
}

void TComDataExport::LoadLinkState()
{
    const std::string_view section = sectionOfVariant(VariantCode);
    if (section.empty()) {
        return;
    }
    const IniFile ini(linkStateFile());
    DataName = ini.readString(section, "DATA");
    KomonsakiName = ini.readString(section, "KOMONSAKI");
    if (CallerParam == 0) {
        ExportFile = ini.readString(section, "EXPORTFILE");
    }
}

bool TComDataExport::SaveLinkState(std::string* refusal) const
{
    const std::string_view section = sectionOfVariant(VariantCode);
    if (section.empty()) {
        return true;
    }
    IniFile ini(linkStateFile());
    // A read error stops the save before any write and answers false, leaving refusal untouched.
    if (ini.hasReadError()) {
        return false;
    }
    // A value the file cannot hold refuses the whole save: the file keeps
    // all of its old values rather than a mixture.
    ini.writeString(section, "DATA", DataName);
    ini.writeString(section, "KOMONSAKI", KomonsakiName);
    if (CallerParam == 0) {
        ini.writeString(section, "EXPORTFILE", ExportFile);
    }
    if (ini.hasRefusedWrite()) {
        if (refusal != nullptr) {
            *refusal = ini.errorString();
        }
        return false;
    }
    // Values are written to the file only here, so the flush result decides the answer.
    return ini.flush();
}

std::string TComDataExport::ReadProductRegistryValue(int versionNumber,
                                                     std::string_view valueName) const
{
    const TAppInfoRec& profile = ApplicationProfile();
    const platform::MachineRegistry registry;
    if (!registry.keyExists(profile.RegKey)) {
        return {};
    }
    // For example, a ZaimuRegKey of "Abc" and version 8 give the pattern "abc08", which is matched
    // case-insensitively as a substring of each sub-key name.
    const std::string pattern = asciiLower(profile.ZaimuRegKey) + twoDigits(versionNumber);
    const std::vector<std::string> names = registry.subKeyNames(profile.RegKey);
    // Searching in reverse means the last matching sub-key in listed order wins. A missing value
    // reads as an empty string.
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        if (asciiLower(*it).find(pattern) != std::string::npos) {
            return registry.readString(profile.RegKey + "\\" + *it, valueName).value_or("");
        }
    }
    return {};
}

void TComDataExport::WriteHeaderNode(TXmlSaveDoc& writer) const
{
    writer.AddRootNode("REPORT", "");
    const XmlNode system = writer.AddNode(XmlNode(), "SYSTEM", "", "");
    // The array order is the element order inside SYSTEM.
    const std::pair<std::string_view, std::string> values[] = {
        {"GYOUMUPREFIX", GyoumuPrefix},
        {"VERSION", std::to_string(FormatVersion)},
        {"FUNCTIONID", std::to_string(FunctionId)},
        {"CONNECTEDPROGRAMVER", ConnectedProgramVer},
        {"PROGRAMNAME", ProgramName},
        {"PROGRAMVER", ProgramVer},
    };
    for (const auto& [name, text] : values) {
        writer.AddTextNode(system, name, text, "", "");
    }
}

void TComDataExport::WriteBasicNode(TXmlSaveDoc& writer) const
{
    // The writer would refuse it too, but only the exporter knows what the
    // value is and where the user can mend it.
    if (hasForbiddenControlCharacter(KomonsakiName)) {
        throw EDataExportError("顧問先名（会社名）に使用できない制御文字が含まれています。",
                               "会社情報の商号を確認してください。",
                               EDataExportError::ErrorCode::UnwritableText);
    }
    const XmlNode basic = writer.AddNode(XmlNode(), "BASIC", "", "");
    auto text = [&](std::string_view name, std::string_view value) {
        writer.AddTextNode(basic, name, value, "", "");
    };
    auto fiscalYear = [&] {
        text("JIGYOUNENDOFROM", yyyymmdd(FiscalStart));
        text("JIGYOUNENDOTO", yyyymmdd(FiscalEnd));
    };
    text("KOMONSAKINAME", KomonsakiName);

    const std::string& prefix = GyoumuPrefix;
    // These two prefixes add the fiscal year plus a fixed PATTERN tree of balance-sheet and
    // profit-and-loss codes.
    if (prefix == "RC25" || prefix == "HJ21") {
        fiscalYear();
        const XmlNode pattern = writer.AddNode(basic, "PATTERN", "", "");
        const XmlNode bs = writer.AddNode(pattern, "BS", "", "");
        const XmlNode ca = writer.AddNode(bs, "CA", "", "");
        writer.AddTextNode(ca, "Doubtful", "A2", "", "");
        const XmlNode ppe = writer.AddNode(bs, "PPE", "", "");
        writer.AddTextNode(ppe, "DepImp", "B6", "", "");
        const XmlNode ioa = writer.AddNode(bs, "IOA", "", "");
        writer.AddTextNode(ioa, "Doubtful", "C2", "", "");
        writer.AddTextNode(ioa, "DepImp", "D6", "", "");
        const XmlNode pl = writer.AddNode(pattern, "PL", "", "");
        writer.AddTextNode(pl, "Sales", "E3", "", "");
        writer.AddTextNode(pl, "Cos", "F1", "", "");
        writer.AddTextNode(pl, "Sga", "G1", "", "");
    } else if (prefix == "HJ13" || prefix == "HJ16" || prefix == "HJ18" || prefix == "HJ19" ||
               prefix == "UG13" || prefix == "UG16") {
        fiscalYear();
    } else if (prefix == "SY13" || prefix == "SY26") {
        fiscalYear();
        // A non-zero AccumulateMethod gives "2", otherwise "1". Under simplified tax,
        // SHIIREZEIGAKUKEISAN is written empty.
        const std::string_view accumulated = AccumulateMethod != 0 ? "2" : "1";
        text("HOUJINKOJINKUBUN", DataType == 2 ? "2" : "1");
        text("KAZEIKUBUN", SimplifiedTax != 0 ? "2" : "1");
        text("KEIKASHOCHIKAZEISHISAN", prefix == "SY13" ? "2" : "1");
        text("URIAGEZEIGAKUKEISAN", accumulated);
        text("SHIIREZEIGAKUKEISAN", SimplifiedTax != 0 ? std::string_view() : accumulated);
    } else if (prefix == "ST14" && (FunctionId == 1 || FunctionId == 3)) {
        text("AOSIROKUBUN", "1");
        fiscalYear();
        text("SYOTOKUSYURUI", std::to_string(IncomeKind));
    } else if (prefix == "ST14" && (FunctionId == 2 || FunctionId == 4)) {
        fiscalYear();
        std::string_view rounding = "1";
        // RoundingKind 1 maps to "3" and 2 maps to "2". Any other value writes "1".
        if (RoundingKind == 1) {
            rounding = "3";
        } else if (RoundingKind == 2) {
            rounding = "2";
        }
        text("HASUU_SYOUKYAKU", rounding);
    } else {
        // Any prefix not listed above ends the export here, before a BASIC field beyond
        // KOMONSAKINAME is added.
        throw EDataExportError("業務Prefixが条件に加えられていません。",
                               "SetBasicNode(BASICﾉｰﾄﾞを作成)",
                               EDataExportError::ErrorCode::UnknownPrefix);
    }
}

}  // namespace rendo
