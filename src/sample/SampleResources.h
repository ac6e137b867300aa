#pragma once

#include <string>

namespace rendo::sample {

// What the tool needs beside itself: the schema scripts of db/ (system.sql,
// system-base.sql, company.sql, company-base.sql, udr/procedures.sql) and the
// folder of the server plugin librendo_fileop.so, which the engine loads to
// create the system database's password functions.
struct SampleResources {
    std::string scriptFolder;
    std::string udrFolder;
};

// Looked up next to the executable first (<bin>/../share/rendo/db and
// <bin>/../udr, as the build lays them out; installed, the scripts are in
// /usr/share/rendo/db), then the plugin in the Firebird server's UDR folder
// of the installation, then both in the build tree the tool was compiled in. Folders that hold
// neither stay empty.
SampleResources locateSampleResources();

// Throws SampleError naming what is missing.
void checkSampleResources(const SampleResources& resources);

}  // namespace rendo::sample
