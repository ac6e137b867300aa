#pragma once

#include <string>
#include <vector>

#include "sample/SampleData.h"
#include "sample/SampleResources.h"

namespace rendo::sample {

// The product version label of a data version, as the data list and the
// information file show it: "%d版" of the major version plus 8.
std::string dataVersionLabel(const DataVersion& version);

// A data list row of the system database: a DATALIST row, or with ROWNO
// a CHILD_DATALIST row of the parent row company.number (GASSAN from the
// company).
struct SampleDataListRow {
    SampleCompany company;
    std::string PASNAME;  // the data folder as the installation will see it
    DataVersion version;
    int NETDRIVE = 0;
    int ROWNO = 0;
};

// A fixed data area of a server installation that holds no data set yet.
struct SampleFreeArea {
    int REC = 0;
    std::string PASNAME;
};

// The entry name of a free fixed data area.
inline constexpr const char* kFreeAreaName = "空き領域";

// The system database from system.sql, system-base.sql (operator 10,
// password "admin") and the plugin's procedures, with the further operators
// (sampleOperators, passwords hashed by the plugin, which the engine must
// load), the data list rows (parents and children), the free areas and the
// office of the installation. The file must not exist; on failure
// it is removed again. Throws SampleError.
void createSystemDatabase(const std::string& file, const SampleResources& resources,
                          const std::vector<SampleDataListRow>& dataList,
                          const std::vector<SampleFreeArea>& freeAreas = {});

// A database made by the schema scripts alone (file names in the script
// folder, run in order), as the two kinds below start. The file must not
// exist; on failure it is removed again. Throws SampleError.
void createSchemaDatabase(const std::string& file, const SampleResources& resources,
                          const std::vector<std::string>& scripts);

// A company database from company.sql and company-base.sql. With a company,
// its settings, accounts, branches, operator licenses and data version
// replace the base ones and the assets fill the register (one transaction,
// one prepared INSERT). The file must not exist;
// on failure it is removed again. Throws SampleError.
DataVersion createCompanyDatabase(const std::string& file, const SampleResources& resources,
                                  const SampleCompany* company = nullptr,
                                  const std::vector<SampleAsset>& assets = {});

}  // namespace rendo::sample
