/*
 * Runs the rendo-sample command-line entry runSampleCommand in process and checks its exit status,
 * standard output and error text. The run helper builds a setup with the default profile and test
 * resources, captures both streams in string streams, and returns them with the status. Usage
 * errors form a parameterised table that expects status 2, nothing on output and a message
 * fragment on error. The other tests make installations under temporary folders and drive the env,
 * create, setup and company-db commands, including a real shell round trip of the env exports.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "sample/SampleCommand.h"
#include "sample/SampleInstallation.h"
#include "sample/SampleLayout.h"
#include "support/DatabaseTestSupport.h"
#include "support/ParamName.h"
#include "support/SampleTestSupport.h"
#include "support/ScopedEnvironment.h"
#include "support/TemporaryFolder.h"

namespace rendo::sample {
namespace {

namespace fs = std::filesystem;

// What one command run gave back: its exit status and the full text written to each stream.
struct CommandResult {
    int status = 0;
    std::string out;
    std::string err;
};

CommandResult run(const std::vector<std::string>& arguments)
{
    // A fresh setup per call, so runs share nothing but the file system and the environment.
    SampleCommandSetup setup;
    FillDefaultProfile(setup.profile);
    setup.resources = test::buildResources();
    // The test process has its engine already.
    setup.ownFirebirdEnvironment = false;
    std::ostringstream out;
    std::ostringstream err;
    CommandResult result;
    result.status = runSampleCommand(arguments, out, err, setup);
    result.out = out.str();
    result.err = err.str();
    return result;
}

struct UsageCase {
    const char* name;
    std::vector<std::string> arguments;
    const char* message;
};

// Lets gtest print a case by its name alone instead of dumping its argument vector.
void PrintTo(const UsageCase& c, std::ostream* os)
{
    *os << c.name;
}

class SampleCommandUsageTest : public ::testing::TestWithParam<UsageCase> {};

TEST_P(SampleCommandUsageTest, FailsWithStatusTwoAndAJapaneseMessage)
{
    const CommandResult result = run(GetParam().arguments);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_NE(result.err.find(GetParam().message), std::string::npos) << result.err;
}

// Numeric options are range-checked: --datasets 1 to 999, --assets 0 to 1000000, and --seed must
// fit 32 unsigned bits, so 4294967296 is one too many and "12ab" is refused whole. --server needs
// a non-empty host without blanks or line breaks, with an optional "/PORT" no larger than 65535.
// Options are taken as "--name value" or "--name=value".
INSTANTIATE_TEST_SUITE_P(
    Arguments, SampleCommandUsageTest,
    ::testing::Values(
        UsageCase{"NoCommand", {}, "コマンドが指定されていません。"},
        UsageCase{"UnknownCommand", {"make"}, "不明なコマンドです: make"},
        UsageCase{"NoFolder", {"create"}, "フォルダが指定されていません。"},
        UsageCase{"NoFile", {"company-db"}, "ファイル名が指定されていません。"},
        UsageCase{"NoDataSets",
                  {"create", "x", "--datasets", "0"},
                  "--datasets には 1 から 999 までの整数"},
        UsageCase{"NegativeAssets",
                  {"create", "x", "--assets=-1"},
                  "--assets には 0 から 1000000 までの整数"},
        UsageCase{"SeedTooLarge",
                  {"create", "x", "--seed", "4294967296"},
                  "--seed には 0 から 4294967295 までの整数"},
        UsageCase{"SeedNotANumber", {"create", "x", "--seed", "12ab"}, "--seed には"},
        UsageCase{
            "MissingValue", {"create", "x", "--assets"}, "--assets の値が指定されていません。"},
        UsageCase{"ExtraArgument", {"create", "x", "y"}, "余分な引数があります: y"},
        UsageCase{"UnknownOption", {"create", "x", "--quick"}, "不明なオプションです: --quick"},
        UsageCase{"ForceIsForCreate", {"env", "x", "--force"}, "不明なオプションです: --force"},
        UsageCase{"ServerEmpty", {"create", "x", "--server="}, "--server には HOST"},
        UsageCase{"ServerWithBlank", {"create", "x", "--server", "my host"}, "--server には HOST"},
        UsageCase{"ServerLineBreak", {"create", "x", "--server", "h\r\nX=1"}, "--server には HOST"},
        UsageCase{"ServerPortNotANumber", {"create", "x", "--server", "h/x"}, "--server には HOST"},
        UsageCase{
            "ServerPortTooLarge", {"create", "x", "--server", "h/65536"}, "--server には HOST"},
        UsageCase{"ServerWithoutHost", {"create", "x", "--server", "/3050"}, "--server には HOST"},
        UsageCase{"SetupTakesOneFolder", {"setup", "x", "y"}, "余分な引数があります: y"},
        UsageCase{"ConsolidatedIsForCreate",
                  {"env", "x", "--consolidated"},
                  "不明なオプションです: --consolidated"}),
    rendo::test::ParamName());

TEST(SampleCommandTest, HelpIsInJapaneseAndEnglish)
{
    // Both spellings work after a command: status 0, both language texts on standard output, and
    // nothing on error.
    for (const char* help : {"--help", "-h"}) {
        const CommandResult result = run({"create", help});
        EXPECT_EQ(result.status, 0);
        EXPECT_NE(result.out.find("使い方: rendo-sample"), std::string::npos);
        EXPECT_NE(result.out.find("Usage: rendo-sample"), std::string::npos);
        EXPECT_EQ(result.err, "");
    }
}

// The export lines must survive the shell whatever the folder's name holds.
TEST(SampleCommandTest, EnvPrintsShellSafeExports)
{
    rendo::test::TemporaryFolder folder;
    // The name holds a single quote, an ampersand, a $ reference, double quotes and multibyte
    // text, each of which breaks unquoted shell text.
    const fs::path installation = folder.path() / "O'Brien & $HOME \"会計\"";
    // This data folder and registry.ini are what env is given as an installation here; a bare
    // folder is refused in the next test.
    fs::create_directories(installation / "appdata/vantor/rididodorir");
    std::ofstream(installation / "registry.ini") << "[SOFTWARE\\VANTOR\\rididodorir08]\r\n";

    const CommandResult result = run({"env", installation.string()});
    ASSERT_EQ(result.status, 0) << result.err;
    const fs::path exports = folder.path() / "exports.sh";
    std::ofstream(exports) << result.out;
    // The shell sources the exports file, passed as $0, then prints each variable on its own line.
    // The file's path is itself quoted with shellQuoted so the command line survives too.
    const std::string command =
        "sh -c '. \"$0\"; printf \"%s\\n\" \"$RENDO_REGISTRY_FILE\" \"$RENDO_COMMON_APPDATA\" "
        "\"$RENDO_DOCUMENTS_DIR\" \"$FIREBIRD\" \"$FIREBIRD_LOCK\" \"$TEMP\"' " +
        shellQuoted(exports.string());
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string values;
    char buffer[1024];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
        values += buffer;
    }
    // A zero status means the sourced exports ran without a shell error.
    ASSERT_EQ(pclose(pipe), 0);
    const std::string root = installation.string();
    const std::string dataRoot = root + "/appdata/vantor/rididodorir";
    // The registry file, appdata and documents sit under the root, while the engine, lock and temp
    // folders sit under the data root.
    EXPECT_EQ(values, root + "/registry.ini\n" + root + "/appdata\n" + root + "/documents\n" +
                          dataRoot + "/firebird\n" + dataRoot + "/firebird/lock\n" + dataRoot +
                          "/temp\n");
}

TEST(SampleCommandTest, EnvRefusesAFolderWithoutInstallation)
{
    rendo::test::TemporaryFolder folder;
    const CommandResult result = run({"env", folder.path().string()});
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find("見本の導入先がありません。"), std::string::npos) << result.err;
}

TEST(SampleCommandTest, CreateReportsTheDataSetsAndRefusesASecondTime)
{
    rendo::test::TemporaryFolder folder;
    const std::string target = (folder.path() / "office").string();
    // Mixes both option forms. The output names the target and the asset count.
    const CommandResult created =
        run({"create", target, "--datasets=1", "--assets", "2", "--seed", "9"});
    ASSERT_EQ(created.status, 0) << created.err;
    EXPECT_NE(created.out.find("見本の導入先を作成しました: " + target), std::string::npos);
    EXPECT_NE(created.out.find("資産 2 件"), std::string::npos) << created.out;

    // A second create into the now non-empty target is refused with status 2.
    const CommandResult again = run({"create", target});
    EXPECT_EQ(again.status, 2);
    EXPECT_NE(again.err.find("は空ではありません。\n"), std::string::npos) << again.err;
}

TEST(SampleCommandTest, CreateReportsTheConsolidatedFamilyAndTheFreeAreas)
{
    rendo::test::TemporaryFolder folder;
    const std::string target = (folder.path() / "office").string();
    // With --consolidated, data folder 2 is listed with two child folders indented one step
    // deeper. Folders 3 to 120 are reported as the free areas: 120 − 3 + 1 = 118.
    const CommandResult created = run({"create", target, "--datasets", "1", "--assets", "1",
                                       "--consolidated", "--server", "127.0.0.1/3050"});
    ASSERT_EQ(created.status, 0) << created.err;
    const SampleLayout layout = sampleLayout(target, SampleOptions().profile);
    for (const std::string& line :
         {"\n  " + layout.dataFolder(2) + "  ", "\n    " + layout.childFolder(2, 1) + "  ",
          "\n    " + layout.childFolder(2, 2) + "  ",
          "\n  空き領域: 118 件 (" + layout.dataFolder(3) + " ～ " + layout.dataFolder(120) +
              ")\n"}) {
        EXPECT_NE(created.out.find(line), std::string::npos) << line << "\n" << created.out;
    }
    EXPECT_NE(created.out.find(" [合算] ("), std::string::npos) << created.out;
    EXPECT_NE(created.out.find(" [分散] ("), std::string::npos) << created.out;
}

// Reads the whole file as text. A missing file gives an empty string, since the failed stream
// yields no characters.
std::string fileText(const fs::path& path)
{
    std::ifstream file(path);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// "setup" is the one command after installing the package: the sample in the
// user's data folder, and the user's settings file naming its locations (not
// its documents folder: the user's own stays the output's place). Run again,
// it keeps the sample and writes the settings again.
TEST(SampleCommandTest, SetupCreatesTheSampleOnceAndWritesTheUserSettings)
{
    rendo::test::TemporaryFolder home;
    rendo::test::ScopedEnvironment env;
    env.unset("RENDO_USER_APPDATA");
    // With no folder argument, setup uses XDG_DATA_HOME/rendo/office for the sample and
    // XDG_CONFIG_HOME/rendo/rendo.conf for the settings.
    env.set("XDG_DATA_HOME", (home.path() / "xdg-data").string());
    env.set("XDG_CONFIG_HOME", (home.path() / "config").string());
    const std::string target = (home.path() / "xdg-data/rendo/office").string();
    const fs::path settings = home.path() / "config/rendo/rendo.conf";

    const CommandResult created = run({"setup", "--datasets=1", "--assets", "1"});
    ASSERT_EQ(created.status, 0) << created.err;
    EXPECT_NE(created.out.find("見本の導入先を作成しました: " + target), std::string::npos)
        << created.out;
    const SampleLayout layout = sampleLayout(target, SampleOptions().profile);
    // The settings must hold these three lines, in this order and next to one another.
    const std::string expected = "RENDO_REGISTRY_FILE=" + layout.registryFile +
                                 "\nRENDO_COMMON_APPDATA=" + layout.commonAppData +
                                 "\nTEMP=" + layout.workDir + "\n";
    const std::string written = fileText(settings);
    EXPECT_NE(written.find(expected), std::string::npos) << written;
    // Neither a documents entry nor an engine entry may be written.
    EXPECT_EQ(written.find("DOCUMENTS"), std::string::npos) << written;
    EXPECT_EQ(written.find("FIREBIRD"), std::string::npos) << written;

    // The settings are removed so the second run has to write them again. Identical text shows the
    // existing sample was reused.
    fs::remove(settings);
    const CommandResult again = run({"setup"});
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_NE(again.out.find("既存の見本の導入先を使います: " + target), std::string::npos)
        << again.out;
    EXPECT_EQ(fileText(settings), written);

    rendo::test::TemporaryFolder other;
    // setup with an explicit folder rewrites the settings to point at that installation.
    const CommandResult elsewhere = run({"setup", (other.path() / "o").string(), "--assets=0"});
    ASSERT_EQ(elsewhere.status, 0) << elsewhere.err;
    EXPECT_NE(
        fileText(settings).find("RENDO_COMMON_APPDATA=" + (other.path() / "o/appdata").string()),
        std::string::npos);
}

TEST(SampleCommandTest, CompanyDbRefusesAnExistingFile)
{
    rendo::test::TemporaryFolder folder;
    const std::string file = (folder.path() / "ndacc.fdb").string();
    // company-db makes a single database file and refuses, with status 2, to overwrite one that
    // exists.
    const CommandResult created = run({"company-db", file});
    EXPECT_EQ(created.status, 0) << created.err;
    EXPECT_TRUE(fs::is_regular_file(file));
    const CommandResult again = run({"company-db", file});
    EXPECT_EQ(again.status, 2);
    EXPECT_NE(again.err.find("は既にあります。"), std::string::npos) << again.err;
}

}  // namespace
}  // namespace rendo::sample
