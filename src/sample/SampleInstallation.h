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
    // One more data set after the others: a consolidated parent (GASSAN 1)
    // with kSampleChildren distributed children (GASSAN 10) in the folders
    // named after their rows inside the parent's folder.
    bool consolidated = false;
    // "host/port" of a database server that serves this installation's
    // system folder: the settings file's [SERVER] names it, the system
    // folder and the program's account (and the logon preselects it); the data list rows become the
    // fixed data areas of the system folder (NETDRIVE 1), and the rows up to
    // the profile's DataListCnt free areas ("空き領域") with empty folders.
    // Empty: a stand-alone installation only.
    std::string serverHost;
    // A folder standing for a shared server's drive (a network file system
    // mount, or any folder): the data sets are kept there in the areas
    // "<ShareDir>/sv0001", ... and the installation's rows name them, kept
    // on the server. When the areas already hold data sets (another sample
    // installation made them with the same seed), the installation joins
    // them instead of making new ones. Stand-alone only.
    std::string sharedFolder;
    // The computer the installation stands for (RENDO_COMPUTER_NAME in its
    // environment); empty: this computer's own name.
    std::string computerName;
    // The edition whose folders and file names the installation uses; the
    // standard edition unless the caller loads another.
    TAppInfoRec profile;
    SampleResources resources;

    SampleOptions();
};

struct SampleDataSetSummary {
    int number = 0;
    // A distributed child: its row within the parent number (else 0).
    int ROWNO = 0;
    int GASSAN = 0;
    std::string folder;
    std::string company;
    Date KISHU;
    Date KIMATU;
    int assets = 0;
};

struct SampleSummary {
    SampleLayout layout;
    // Parents in number order, each consolidated parent followed by its
    // children.
    std::vector<SampleDataSetSummary> dataSets;
    // The number of the consolidated parent; 0 without one.
    int consolidated = 0;
    // The free fixed data areas of a server installation.
    std::vector<int> freeAreas;
    // The shared server's areas the installation's rows name, in number
    // order, and whether it joined areas another installation made.
    std::vector<std::string> sharedAreas;
    bool joinedSharedAreas = false;
    // Time spent writing the registers, for the record of large runs.
    double registerSeconds = 0;
};

// Builds a complete installation in folder (stand-alone, and for a server
// too with serverHost): the machine registry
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
