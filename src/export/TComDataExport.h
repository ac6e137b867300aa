#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/Date.h"

namespace rendo {

class TXmlSaveDoc;

// The base of the intermediate-file exporters: the identity of the link, the
// installed accounting product, the connected data set's values the file's
// head needs, the output path, and the link's last-used settings, read from
// Solteza.ini in IniFolder at creation and written back at destruction.
// Text fields are UTF-8.
class TComDataExport {
public:
    // Reads the profile (ApplicationProfile()), the machine registry and the
    // settings file; never fails because an entry is missing.
    TComDataExport(const std::string& outputFile, std::int32_t callerParam);
    // SaveLinkState; a failure to write is reported, never thrown.
    virtual ~TComDataExport();
    TComDataExport(const TComDataExport&) = delete;
    TComDataExport& operator=(const TComDataExport&) = delete;

    // REPORT and its SYSTEM node.
    void WriteHeaderNode(TXmlSaveDoc& writer) const;
    // The BASIC node; EDataExportError UnknownPrefix for a prefix outside its
    // table, UnwritableText for a client name holding a control character
    // the file cannot carry.
    void WriteBasicNode(TXmlSaveDoc& writer) const;
    // The DATA node; EDataExportError on failure.
    virtual void ExportData(TXmlSaveDoc& writer) = 0;

    // Value valueName of the last sub-key of the profile's RegKey whose name
    // contains the profile's ZaimuRegKey and versionNumber ("%.2d"), lower
    // case; "" when there is none.
    std::string ReadProductRegistryValue(int versionNumber, std::string_view valueName) const;

    void LoadLinkState();
    // Writes DATA, KOMONSAKI and (CallerParam 0) EXPORTFILE; false when the
    // file could not be written. A value the file cannot hold (a line break)
    // leaves the file as it was and puts the reason into refusal.
    bool SaveLinkState(std::string* refusal = nullptr) const;

    std::string ExeName;
    std::string ExeDir;
    std::string ExeDrive;
    std::string HomeFolder;
    std::string IniFolder;
    std::string Caption;
    std::string TargetName;
    std::string VariantCode;
    std::int32_t CallerParam = 0;
    std::string GyoumuPrefix;
    std::int32_t FormatVersion = 0;
    std::int32_t FunctionId = 0;
    std::string ConnectedProgramVer;
    std::string ProgramName;
    std::string ProgramVer;
    std::string MinProgramVer;
    std::string KomonsakiName;
    std::int32_t FiscalNo = 0;
    Date FiscalStart;
    Date FiscalEnd;
    std::int32_t ClosingDay = 99;
    std::int32_t IncomeKind = 0;
    std::int32_t RoundingKind = 0;
    std::uint8_t DeclarationFlag = 0;
    std::string DataId;
    std::string DataName;
    std::int32_t PeriodStartSlot = 0;
    std::int32_t PeriodEndSlot = 0;
    std::int32_t PeriodLastSlot = 0;
    std::int32_t TaxExcluded = 0;
    std::int32_t SimplifiedTax = 0;
    std::int32_t TaxBusinessKind = 0;
    std::int32_t AccumulateMethod = 0;
    std::int32_t DataType = 0;
    std::int32_t CodeType = 0;
    std::string ExportFile;
    std::int32_t DataKind = 1;
    std::string RequiredDataVerMajor;

    // The settings file: IniFolder + "/Solteza.ini".
    std::string linkStateFile() const;
    // The section of VariantCode in the settings file ("" for an unknown code).
    static std::string_view sectionOfVariant(std::string_view variantCode);
};

}  // namespace rendo
