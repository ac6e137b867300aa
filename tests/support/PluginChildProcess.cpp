/*
 * Builds single-quoted shell commands and uses them to re-run the current Google Test in a child
 * process that has a prepared Firebird root. A sourced bash script creates the root and its lock
 * folder first. The test binary then runs with only this test selected, and its output goes to a
 * log. The parent's result is judged from that log.
 */
#include "support/PluginChildProcess.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/Paths.h"
#include "support/FileText.h"

namespace rendo::test {

std::string shellQuoted(const std::string& text)
{
    std::string result = "'";
    for (const char c : text) {
        // Each single quote ends the quoted run, adds an escaped quote and opens a new run, so
        // it's becomes 'it'\''s'.
        result += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return result + "'";
}

void runCurrentTestWithPluginRoot(const std::filesystem::path& workFolder,
                                  const std::string& childVariable)
{
    const std::string sourceDir = RENDO_SOURCE_DIR;
    const std::string udrDir = RENDO_UDR_DIR;
    // If the plugin library is not built, the test fails and returns before it creates anything
    // under workFolder.
    if (!std::filesystem::exists(udrDir + "/librendo_fileop.so")) {
        ADD_FAILURE() << udrDir << "/librendo_fileop.so is not built";
        return;
    }
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string fullName = std::string(info->test_suite_name()) + "." + info->name();
    const auto root = (workFolder / "firebird").string();
    const auto log = (workFolder / "child.log").string();
    const std::string makeRoot =
        "bash -c " + shellQuoted(". " + shellQuoted(sourceDir + "/db/firebird-root.bash") +
                                 " && firebird_root_create " + shellQuoted(root) + " " +
                                 shellQuoted(udrDir) + " && mkdir " + shellQuoted(root + "/lock"));
    // On failure, ASSERT_EQ returns from this function, so no child runs when the root script
    // fails.
    ASSERT_EQ(std::system(makeRoot.c_str()), 0) << makeRoot;
    const std::string run =
        "FIREBIRD=" + shellQuoted(root) + " FIREBIRD_LOCK=" + shellQuoted(root + "/lock") + " " +
        childVariable + "=" + shellQuoted(root) + " " + shellQuoted(platform::executablePath()) +
        " --gtest_filter=" + shellQuoted(fullName) + " >" + shellQuoted(log) + " 2>&1";
    const int status = std::system(run.c_str());
    const std::string output = fileText(log);
    EXPECT_EQ(status, 0) << output;
    // A zero exit is not enough. The log must report exactly one passed test and no skip, so a
    // filter that matched nothing, or a child that skipped, fails here.
    EXPECT_NE(output.find("[  PASSED  ] 1 test."), std::string::npos) << output;
    EXPECT_EQ(output.find("SKIPPED"), std::string::npos) << output;
}

}  // namespace rendo::test
