#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "database/ConnectedDataInfo.h"
#include "extraction/TZaimuDataLoad.h"
#include "support/SettingsTestSupport.h"

namespace rendo::test {

// A connected company data set whose asset register a test fills, with the
// fiscal year 2019-04-01 to 2020-03-31 (the whole year as the period) in its
// company information, which the builder is handed, and the exporter's
// settings file and registry in folders of the test's own. The process-wide
// record of the connected data set names another year: the builder must not
// read it.
class RegisterTest : public SettingsTest {
public:
    // Column name → SQL literal ("NULL", "'text'", "12.5", "DATE '2019-06-01'").
    using Columns = std::map<std::string, std::string>;

protected:
    void SetUp() override;
    void TearDown() override;

    // One KS_SISAN row; columns not given take their defaults (SYUTODATE NULL).
    void insertAsset(const Columns& columns);

    // The XML file the export run writes (REPORT with SYSTEM and BASIC, then
    // ExportData) as bytes, client name komonsaki. An EDataExportError of
    // ExportData passes through.
    std::string exportFile(const std::string& komonsaki = "テスト株式会社");
    // The same file as the program saves it: opened first, the rows going
    // straight into it as they are read.
    std::string exportFileWhileSaving(const std::string& komonsaki = "テスト株式会社");

    // A document with only REPORT, then the builder's DATA; the builder's
    // result in result.
    std::string buildData(DataLoadResult& result);

    ConnectedDataInfoRec company;

private:
    std::map<std::string, std::optional<std::string>> m_savedEnvironment;
};

// The names of the start tags of an XML text, in document order.
std::vector<std::string> StartTags(const std::string& xml);
// The names of the start tags that are not leaf elements of a row or of an
// extra element: DATA, schedules, rows and extra elements.
std::vector<std::string> ScheduleOutline(const std::string& xml);
// The UTF-8 text of the n-th (from 0) element of that name; nullopt when
// there is none. An empty element gives "".
std::optional<std::string> ElementText(const std::string& xml, const std::string& name,
                                       std::size_t occurrence = 0);
// The part of a CP932 file from "<DATA" on, as UTF-8.
std::string DataPart(const std::string& bytes);

}  // namespace rendo::test
