#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "common/ApplicationProfile.h"
#include "sample/SampleResources.h"

namespace rendo::sample {

struct SampleCommandSetup {
    TAppInfoRec profile;
    SampleResources resources;
    // Give the process a Firebird root of its own before the first database
    // call (the tool does; a test process prepares one for all its tests).
    bool ownFirebirdEnvironment = true;
};

// The profile from AppInfo.ini beside the executable (the built-in one when
// there is none) and the resources found beside it.
SampleCommandSetup defaultSampleCommandSetup();

// The command line of rendo-sample without the program name:
//   create DIR [--datasets N] [--assets M] [--seed S] [--force]
//   env DIR
//   company-db FILE
//   --help
// Results go to out, Japanese error messages to err. The answer is the exit
// status: 0 done, 2 failed (usage errors included).
int runSampleCommand(const std::vector<std::string>& arguments, std::ostream& out,
                     std::ostream& err, const SampleCommandSetup& setup);

}  // namespace rendo::sample
