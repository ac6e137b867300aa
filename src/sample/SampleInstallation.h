#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/ApplicationProfile.h"
#include "sample/SampleData.h"
#include "sample/SampleLayout.h"
#include "sample/SampleResources.h"

namespace rendo::sample {

// The product and version the sample machine registry names.
inline constexpr int kProductMajorVersion = 8;
inline constexpr const char* kProductVersion = "8.2.0";

struct SampleOptions {
    int dataSets = 2;
    int assets = 50;
    std::uint32_t seed = kDefaultSeed;
    // Replace an earlier sample installation in the folder.
    bool force = false;
    // The edition whose folders and file names the installation uses; the
    // standard edition unless the caller loads another.
    TAppInfoRec profile;
    SampleResources resources;

    SampleOptions();
};

struct SampleDataSetSummary {
    int number = 0;
    std::string folder;
    std::string company;
    Date KISHU;
    Date KIMATU;
    int assets = 0;
};

struct SampleSummary {
    SampleLayout layout;
    std::vector<SampleDataSetSummary> dataSets;
    // Time spent writing the registers, for the record of large runs.
    double registerSeconds = 0;
};

// Builds a complete stand-alone installation in folder: the machine registry
// file, the data root with its folders, settings file and Firebird root, the
// system database with its data list, and the company data sets with their
// information files. Everything is made in a hidden sibling folder and moved
// into place at the end, so a failure leaves nothing behind (and with force
// leaves the earlier installation as it was).
//
// Refused: an empty name, a protected folder, a file, a folder that is not
// empty (with force: one that is not an earlier sample installation), and a
// folder whose path already holds a segment named "data" or "cb_data" above
// the data folders (the program would take the data list row from it).
// Throws SampleError. The process's Firebird environment must be prepared
// (ToolFirebirdEnvironment).
SampleSummary createSampleInstallation(const std::string& folder, const SampleOptions& options);

// True when the folder holds what createSampleInstallation makes at its top.
bool isSampleInstallation(const std::string& folder, const TAppInfoRec& profile);

// An empty company database (schema and base rows) in file, which must not
// exist; its folder is created when missing. Throws SampleError.
void createEmptyCompanyDatabase(const std::string& file, const SampleResources& resources);

}  // namespace rendo::sample
