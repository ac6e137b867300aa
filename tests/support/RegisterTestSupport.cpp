/*
 * Test fixture and XML probes for the asset-register export and builder. SetUp points the settings
 * environment at the test's folders, connects a fresh company data set and fills company with one
 * fiscal year. It also sets the process-wide connected record to a different year, so any code
 * that reads the global instead of company gives visibly wrong dates. Tests insert KS_SISAN rows
 * through SQL, run the exporter or builder against company, and then inspect the bytes with
 * StartTags, ScheduleOutline, ElementText and DataPart.
 */
#include "support/RegisterTestSupport.h"

#include <cstdlib>
#include <set>

#include "common/Cp932.h"
#include "database/ConnectedDataInfo.h"
#include "export/XmlSaveDoc.h"
#include "extraction/THojinZeiGenka19DataMake.h"
#include "extraction/THojinZeiGenkaDataExport.h"
#include "support/FileText.h"

namespace rendo::test {
namespace {

// These are the variables that SetUp overrides and TearDown puts back.
const char* const kEnvironment[] = {"RENDO_COMMON_APPDATA", "RENDO_REGISTRY_FILE"};

}  // namespace

void RegisterTest::SetUp()
{
    SettingsTest::SetUp();
    for (const char* name : kEnvironment) {
        const char* value = std::getenv(name);
        // An unset variable is stored as nullopt, so TearDown can remove it again instead of
        // setting it to an empty value.
        m_savedEnvironment[name] = value ? std::optional<std::string>(value) : std::nullopt;
    }
    setenv("RENDO_COMMON_APPDATA", (folders.path() / "common").string().c_str(), 1);
    setenv("RENDO_REGISTRY_FILE", (folders.path() / "registry.ini").string().c_str(), 1);

    connectCompany();
    // The record is reset before it is filled, so fields not set here keep their default values
    // rather than values from an earlier test.
    company = ConnectedDataInfoRec{};
    company.KISHU = *Date::fromYmd(2019, 4, 1);
    company.KIMATU = *Date::fromYmd(2020, 3, 31);
    company.FirstMonthNo = 0;
    company.LastMonthNo = 11;
    company.SDAI_HASUU1 = 0;
    ConnectedDataInfoRec elsewhere;
    elsewhere.KISHU = *Date::fromYmd(2009, 1, 1);
    elsewhere.KIMATU = *Date::fromYmd(2009, 12, 31);
    elsewhere.FirstMonthNo = 5;
    elsewhere.LastMonthNo = 7;
    elsewhere.SDAI_HASUU1 = 2;
    // This year (2009, months 5 to 7, rounding 2) differs from company in every field that is set.
    // Output that shows any of these values came from the global record.
    ConnectedDataInfo() = elsewhere;
}

void RegisterTest::TearDown()
{
    // The global record goes back to its default before the base teardown, so the decoy year does
    // not leak into later tests.
    ConnectedDataInfo() = ConnectedDataInfoRec{};
    SettingsTest::TearDown();
    // Each saved variable is restored after the base teardown: it is set again if it had a value,
    // or unset if it had none.
    for (const auto& [name, value] : m_savedEnvironment) {
        if (value) {
            setenv(name.c_str(), value->c_str(), 1);
        } else {
            unsetenv(name.c_str());
        }
    }
}

void RegisterTest::insertAsset(const Columns& columns)
{
    std::string names;
    std::string values;
    // Columns is a std::map, so the columns appear in name order. Names and values come from the
    // same pass and stay paired, for example {"A":"1","B":"'x'"} gives (A,B) VALUES (1,'x').
    for (const auto& [name, value] : columns) {
        names += (names.empty() ? "" : ",") + name;
        values += (values.empty() ? "" : ",") + value;
    }
    // The insert runs and commits in a transaction of its own, through runOnCompany.
    runOnCompany("INSERT INTO KS_SISAN (" + names + ") VALUES (" + values + ")");
}

namespace {

// Both export paths share this setup, so the two files differ only in how they are written. The
// dates and the schedule context come from company, not from the global record.
void setUpExporter(THojinZeiGenkaDataExport& exporter, const std::string& komonsaki,
                   const ConnectedDataInfoRec& company)
{
    exporter.ProgramName = "ノルデン財務";
    exporter.ProgramVer = "8.1.0";
    exporter.KomonsakiName = komonsaki;
    exporter.FiscalStart = company.KISHU;
    exporter.FiscalEnd = company.KIMATU;
    exporter.Schedule = scheduleContextOf(company);
}

}  // namespace

std::string RegisterTest::exportFile(const std::string& komonsaki)
{
    // The out.xml path is passed to the exporter, but these bytes come from SaveToBytes on the
    // in-memory writer.
    THojinZeiGenkaDataExport exporter((folders.path() / "out.xml").string(), 0);
    setUpExporter(exporter, komonsaki, company);
    TXmlSaveDoc writer("1.0", "Shift_JIS", "");
    exporter.WriteHeaderNode(writer);
    exporter.WriteBasicNode(writer);
    exporter.ExportData(writer);
    return writer.SaveToBytes();
}

std::string RegisterTest::exportFileWhileSaving(const std::string& komonsaki)
{
    const std::string path = (folders.path() / "saved.xml").string();
    THojinZeiGenkaDataExport exporter(path, 0);
    setUpExporter(exporter, komonsaki, company);
    TXmlSaveDoc writer("1.0", "Shift_JIS", "");
    // The spool folder and SaveToFile let ExportData write rows while the file is open. The header
    // and BASIC nodes are written before the save starts, so they come first in the file.
    writer.SetSpoolFolder(folders.path().string());
    exporter.WriteHeaderNode(writer);
    exporter.WriteBasicNode(writer);
    writer.SaveToFile(path, [&] { exporter.ExportData(writer); });
    return fileText(path);
}

std::string RegisterTest::buildData(DataLoadResult& result)
{
    TXmlSaveDoc writer("1.0", "Shift_JIS", "");
    // A REPORT root is added first, so the builder's DATA element has a parent, as it does in an
    // export.
    writer.AddRootNode("REPORT", "");
    THojinZeiGenka19DataMake builder(scheduleContextOf(company));
    result = builder.BuildData(writer);
    return writer.SaveToBytes();
}

std::vector<std::string> StartTags(const std::string& xml)
{
    std::vector<std::string> tags;
    // Each '<' is examined in turn. The next search starts one character later, so the scan moves
    // forward even when a tag is skipped.
    for (std::size_t at = xml.find('<'); at != std::string::npos; at = xml.find('<', at + 1)) {
        // End tags and <? declarations are skipped, as is a '<' at the very end of the text.
        if (at + 1 >= xml.size() || xml[at + 1] == '/' || xml[at + 1] == '?') {
            continue;
        }
        // The name ends at the first space, '/' or '>'. For example, <ROW a="1"/> gives ROW and
        // <DATA> gives DATA.
        const std::size_t end = xml.find_first_of(" />", at + 1);
        tags.push_back(xml.substr(at + 1, end - at - 1));
    }
    return tags;
}

std::vector<std::string> ScheduleOutline(const std::string& xml)
{
    // This is the fixed set of outline names. Any other start tag is dropped, while order and
    // repeats of these names are kept.
    static const std::set<std::string> outline = {"DATA",
                                                  "HJK160119",
                                                  "HJK160219",
                                                  "HJK160419",
                                                  "HJK160619",
                                                  "HJK160719",
                                                  "HJK160819",
                                                  "TEIGAKU_MEISAI_19",
                                                  "TEIRITU_MEISAI_19",
                                                  "LEASE_MEISAI",
                                                  "KINTOUSHOUKYAKU_MEISAI",
                                                  "SHOUGAKU_MEISAI",
                                                  "IKKATU_MEISAI",
                                                  "LEASE_OTHER",
                                                  "IKKATU_TOUKI"};
    std::vector<std::string> names;
    for (std::string& tag : StartTags(xml)) {
        if (outline.count(tag) != 0) {
            names.push_back(std::move(tag));
        }
    }
    return names;
}

std::optional<std::string> ElementText(const std::string& xml, const std::string& name,
                                       std::size_t occurrence)
{
    std::size_t at = 0;
    for (std::size_t found = 0;; ++found) {
        // This loop finds the next "<name" whose following character ends the name. That way,
        // searching for HJK1601 does not stop at <HJK160119.
        for (;;) {
            at = xml.find("<" + name, at);
            if (at == std::string::npos) {
                return std::nullopt;
            }
            const char next = xml[at + 1 + name.size()];
            at += 1 + name.size();
            if (next == '>' || next == '/' || next == ' ') {
                break;
            }
        }
        // occurrence counts the matches from 0. With occurrence 1, the first match is passed over
        // and the search goes on after its name.
        if (found == occurrence) {
            break;
        }
    }
    const std::size_t close = xml.find('>', at);
    // A self-closing element such as <A/> gives an empty string, not nullopt.
    if (xml[close - 1] == '/') {
        return std::string();
    }
    // The text runs only up to the next '<'. For an element with children, this is just the text
    // before its first child.
    const std::size_t end = xml.find('<', close);
    return xml.substr(close + 1, end - close - 1);
}

std::string DataPart(const std::string& bytes)
{
    // The text is converted from CP932 before the search, so the result can be compared with UTF-8
    // literals. If there is no <DATA, the result is empty.
    const std::string text = cp932::toUtf8(bytes);
    const std::size_t at = text.find("<DATA");
    return at == std::string::npos ? std::string() : text.substr(at);
}

}  // namespace rendo::test
