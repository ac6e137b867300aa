// The headless command records its use of a data set in the data set's
// information file: the start-up installs the bookkeeping of the company
// connection.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <ostream>
#include <string>

#include "common/Cp932.h"
#include "common/IniFile.h"
#include "sample/SampleData.h"
#include "support/ParamName.h"
#include "support/ShellTestSupport.h"
#include "support/TemporaryFolder.h"

namespace rendo {
namespace {

namespace fs = std::filesystem;

struct RunCase {
    std::string name;
    const char* operatorNo;
    const char* password;
    int dataSet;
    int status;

    friend void PrintTo(const RunCase& c, std::ostream* out) { *out << c.name; }
};

class DataBookkeepingRunTest : public ::testing::TestWithParam<RunCase> {
protected:
    static void SetUpTestSuite()
    {
        s_folder = std::make_unique<rendo::test::TemporaryFolder>();
        s_site = std::make_unique<test::SampleSite>(s_folder->path() / "site", 2, 3);
    }
    static void TearDownTestSuite()
    {
        s_site.reset();
        s_folder.reset();
    }

    static std::unique_ptr<rendo::test::TemporaryFolder> s_folder;
    static std::unique_ptr<test::SampleSite> s_site;
};

std::unique_ptr<rendo::test::TemporaryFolder> DataBookkeepingRunTest::s_folder;
std::unique_ptr<test::SampleSite> DataBookkeepingRunTest::s_site;

// A file with stale facts (an old name, an operator's leftover) is
// rewritten from the company database at connect and freed at close, also
// when the operator turns out to have no right to the data set; the mark of
// a data set taken out to a shared server stays. (A file that records a use
// refuses the run: SharedUseTest.)
TEST_P(DataBookkeepingRunTest, TheInformationFileIsRewrittenAndFreed)
{
    const RunCase& c = GetParam();
    const fs::path work = s_folder->path() / c.name;
    fs::create_directories(work);
    const fs::path password = work / "password";
    test::writeFile(password, std::string(c.password) + "\n");
    const std::string information = s_site->layout().dataFolder(c.dataSet) + "/ndacc.ini";
    test::writeFile(information, cp932::fromUtf8("[DATASTS]\r\nSTATUS=1\r\nOPCODE=100000005\r\n"
                                                 "OPERATOR=鈴木\r\nSHARE_STATUS=2\r\n"
                                                 "[DATAINFO]\r\nSHOUGOU=古い名前\r\n"));

    const test::ProgramRun result =
        test::runExportProgram(work, s_site->environment(),
                               {"--operator", c.operatorNo, "--password-file", password.string(),
                                s_site->layout().dataFolder(c.dataSet), "out.xml"});
    EXPECT_EQ(result.status, c.status) << result.err;

    const IniFile file(information);
    EXPECT_EQ(file.readInteger("DATASTS", "STATUS", 0), 1);
    EXPECT_FALSE(file.keyExists("DATASTS", "OPCODE"));
    EXPECT_EQ(file.readInteger("DATASTS", "SHARE_STATUS", 0), 2);
    EXPECT_EQ(file.readString("DATAINFO", "SHOUGOU"),
              sample::makeSampleCompany(c.dataSet, sample::kDefaultSeed).SHOUGOU);
}

INSTANTIATE_TEST_SUITE_P(Cases, DataBookkeepingRunTest,
                         ::testing::Values(RunCase{"Exported", "20", "user20", 1, 0},
                                           RunCase{"NoRights", "20", "user20", 2, 2}),
                         test::ParamName());

}  // namespace
}  // namespace rendo
