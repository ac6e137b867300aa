/*
 * Tests checkOutputFile, which takes an export file name and a documents folder and returns a
 * problem kind together with the path it resolved. In each case string, {tmp} is replaced by the
 * canonical path of a fresh folder that holds docs, real, a link to /, a FIFO and a link to that
 * FIFO. A name without a file part gives NoFileName and an empty path, and a bare name lands in
 * docs. Dots and doubled slashes fold, and links in the folder part are followed. A file directly
 * in / gives DirectlyInRoot, while a folder, FIFO, link to a FIFO or /dev/null gives NotAFile.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <ostream>
#include <string>

#include "shell/core/OutputChecks.h"
#include "support/DatabaseTestSupport.h"
#include "support/ParamName.h"
#include "support/ShellTestSupport.h"

namespace rendo {
namespace {

namespace fs = std::filesystem;

struct OutputCheckCase {
    std::string name;
    // "{tmp}" stands for a private folder holding the documents folder
    // "docs", a folder "real", a link "toRoot" to "/", a FIFO "pipe" and a
    // link "toPipe" to it.
    std::string exportFile;
    OutputProblem problem;
    std::string path;

    friend void PrintTo(const OutputCheckCase& c, std::ostream* out) { *out << c.name; }
};

// Replaces every {tmp} (5 characters), searching again from the start after each replacement.
std::string withFolder(std::string text, const std::string& folder)
{
    for (auto at = text.find("{tmp}"); at != std::string::npos; at = text.find("{tmp}")) {
        text.replace(at, 5, folder);
    }
    return text;
}

class OutputChecksTest : public ::testing::TestWithParam<OutputCheckCase> {
protected:
    // These are asserted so the FIFO cases do not run against a missing node.
    void SetUp() override
    {
        fs::create_directories(m_folder.path() / "docs");
        fs::create_directories(m_folder.path() / "real");
        // The link to / lets a short path reach the root through a link, as well as by climbing
        // with ...
        fs::create_directory_symlink("/", m_folder.path() / "toRoot");
        ASSERT_EQ(::mkfifo((m_folder.path() / "pipe").c_str(), 0644), 0);
        fs::create_symlink(m_folder.path() / "pipe", m_folder.path() / "toPipe");
    }

    rendo::test::TemporaryFolder m_folder;
};

TEST_P(OutputChecksTest, AppliesTheChecksToTheResolvedPath)
{
    const OutputCheckCase& c = GetParam();
    // The private folder itself may lie behind a link.
    const std::string folder = fs::canonical(m_folder.path()).string();
    // The documents folder is also built from the canonical folder, so the expected paths match
    // without further resolving.
    const OutputCheck check = checkOutputFile(withFolder(c.exportFile, folder), folder + "/docs");
    EXPECT_EQ(check.problem, c.problem);
    EXPECT_EQ(check.path, withFolder(c.path, folder));
}

// Traced examples: {tmp}/real/./../real//out.xml folds to {tmp}/real/out.xml. Any number of ..
// stops at /, giving /escape.xml. {tmp}/toRoot/usr/x.xml resolves to /usr/x.xml, which is not
// directly in / and so passes. Missing folders need not exist.
INSTANTIATE_TEST_SUITE_P(
    Cases, OutputChecksTest,
    ::testing::Values(
        OutputCheckCase{"Empty", "", OutputProblem::NoFileName, ""},
        OutputCheckCase{"EndsWithADelimiter", "{tmp}/real/", OutputProblem::NoFileName, ""},
        OutputCheckCase{"TheRootItself", "/", OutputProblem::NoFileName, ""},
        OutputCheckCase{"CurrentFolderName", "{tmp}/real/.", OutputProblem::NoFileName, ""},
        OutputCheckCase{"ParentFolderName", "{tmp}/real/..", OutputProblem::NoFileName, ""},
        OutputCheckCase{"BareNameLiesInTheDocuments", "out.xml", OutputProblem::None,
                        "{tmp}/docs/out.xml"},
        OutputCheckCase{"FileInAFolder", "{tmp}/real/out.xml", OutputProblem::None,
                        "{tmp}/real/out.xml"},
        OutputCheckCase{"MissingFolderStaysAsWritten", "{tmp}/missing/deeper/out.xml",
                        OutputProblem::None, "{tmp}/missing/deeper/out.xml"},
        OutputCheckCase{"FoldsDots", "{tmp}/real/./../real//out.xml", OutputProblem::None,
                        "{tmp}/real/out.xml"},
        OutputCheckCase{"DirectlyInTheRoot", "/escape.xml", OutputProblem::DirectlyInRoot,
                        "/escape.xml"},
        OutputCheckCase{"ClimbsToTheRootAbsolutely",
                        "{tmp}/real/../../../../../../../../../"
                        "../../../../../../escape.xml",
                        OutputProblem::DirectlyInRoot, "/escape.xml"},
        OutputCheckCase{"ClimbsToTheRootRelatively", test::upToTheRoot() + "escape.xml",
                        OutputProblem::DirectlyInRoot, "/escape.xml"},
        OutputCheckCase{"ThroughALinkToTheRoot", "{tmp}/toRoot/escape.xml",
                        OutputProblem::DirectlyInRoot, "/escape.xml"},
        OutputCheckCase{"IntoAFolderBelowTheLinkedRoot", "{tmp}/toRoot/usr/x.xml",
                        OutputProblem::None, "/usr/x.xml"},
        // The file would take the place of what stands there.
        OutputCheckCase{"AFolder", "{tmp}/real", OutputProblem::NotAFile, "{tmp}/real"},
        OutputCheckCase{"AFifo", "{tmp}/pipe", OutputProblem::NotAFile, "{tmp}/pipe"},
        OutputCheckCase{"ALinkToAFifo", "{tmp}/toPipe", OutputProblem::NotAFile, "{tmp}/toPipe"},
        OutputCheckCase{"TheNullDevice", "/dev/null", OutputProblem::NotAFile, "/dev/null"}),
    test::ParamName());

}  // namespace
}  // namespace rendo
