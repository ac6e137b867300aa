// rendo-export on a data set whose information file cannot take the use
// mark: the run is refused before anything is written, naming the file.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <string>

#include "support/ShellTestSupport.h"
#include "support/TemporaryFolder.h"

namespace rendo {
namespace {

namespace fs = std::filesystem;

// The information file before each run, rewritten at the start of every case; after a refused run
// it must still match byte for byte.
constexpr const char* kFreeFile = "[DATASTS]\r\nSTATUS=1\r\n";

TEST(UnwritableDataInfoRunTest, TheRunIsRefusedNamingTheFile)
{
    test::TemporaryFolder folder;
    const test::SampleSite site(folder.path() / "site", 1, 2);
    test::writeFile(folder.path() / "admin.pw", "admin\n");
    const std::string dataFolder = site.layout().dataFolder(1);
    const std::string information = dataFolder + "/ndacc.ini";
    // protect refers to the strings declared above, so the array must not outlive them. One case
    // makes only the file read-only, the other makes its folder read-only.
    struct {
        const char* what;
        const std::string& protect;
        mode_t mode;
    } cases[] = {
        {"read-only file", information, 0444},
        {"read-only folder", dataFolder, 0555},
    };
    int run = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own working folder, so an out.xml left by one case cannot count for
        // the next.
        const fs::path work = folder.path() / ("work-" + std::to_string(run++));
        fs::create_directories(work);
        test::writeFile(information, kFreeFile);
        ASSERT_EQ(::chmod(c.protect.c_str(), c.mode), 0);

        const test::ProgramRun result =
            test::runExportProgram(work, site.environment(),
                                   {"--operator", "10", "--password-file",
                                    (folder.path() / "admin.pw").string(), dataFolder, "out.xml"});

        // Permissions are restored before any expectation, so a failing check still leaves the
        // file writable and the folder removable: 0755 for the folder, 0644 for the file.
        ASSERT_EQ(::chmod(c.protect.c_str(), fs::is_directory(c.protect) ? 0755 : 0644), 0);
        // Exit status 2, and the error text must contain the information file's path even when its
        // folder was the part protected.
        EXPECT_EQ(result.status, 2) << result.err;
        EXPECT_NE(result.err.find(information), std::string::npos) << result.err;
        EXPECT_EQ(test::readFile(information), kFreeFile);
        EXPECT_FALSE(fs::exists(work / "out.xml"));
    }
}

}  // namespace
}  // namespace rendo
