/*
 * Tests the headless command-line parser one table row at a time: a row either expects a
 * HeadlessArguments, compared field by field, or a UsageError whose text contains a given part.
 * Small builders make the expected commands for a data folder, a listing, a batch run and help.
 * Further tests check the usage error text and the help text. readPasswordFile is tested on
 * temporary files and devices for its first-line rule, line ends, the byte limit
 * kPasswordFileLimit, NUL bytes and a missing file.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <variant>
#include <vector>

#include "shell/core/HeadlessArguments.h"
#include "support/DatabaseTestSupport.h"
#include "support/ParamName.h"
#include "support/ShellTestSupport.h"

namespace rendo {
namespace {

namespace fs = std::filesystem;

struct ArgumentsCase {
    std::string name;
    std::vector<std::string> arguments;
    // The parsed command, or nullopt with a usage error holding errorPart.
    std::optional<HeadlessArguments> expected;
    std::string errorPart = {};

    // Failure output names the case instead of dumping its fields.
    friend void PrintTo(const ArgumentsCase& c, std::ostream* out) { *out << c.name; }
};

// The expected data-folder command; fields not given keep the defaults of a fresh
// HeadlessArguments.
HeadlessArguments command(std::string operatorCode, std::string dataFolder,
                          std::string outputFile = {}, bool client = false,
                          std::optional<std::string> passwordFile = std::nullopt)
{
    HeadlessArguments arguments;
    arguments.client = client;
    arguments.operatorCode = std::move(operatorCode);
    arguments.passwordFile = std::move(passwordFile);
    arguments.dataFolder = std::move(dataFolder);
    arguments.outputFile = std::move(outputFile);
    return arguments;
}

// A listing is a command without folder or output file, with list set.
HeadlessArguments listing(std::string operatorCode, bool client = false,
                          std::optional<std::string> passwordFile = std::nullopt)
{
    HeadlessArguments arguments =
        command(std::move(operatorCode), {}, {}, client, std::move(passwordFile));
    arguments.list = true;
    return arguments;
}

// jobs stays 0 when --jobs is absent, as AllIntoAFolder expects.
HeadlessArguments batch(std::string operatorCode, std::string folder, int jobs = 0)
{
    HeadlessArguments arguments = command(std::move(operatorCode), {});
    arguments.batchFolder = std::move(folder);
    arguments.jobs = jobs;
    return arguments;
}

// Only help is set, so the help cases also check that every other option given is dropped.
HeadlessArguments help()
{
    HeadlessArguments arguments;
    arguments.help = true;
    return arguments;
}

class HeadlessArgumentsTest : public ::testing::TestWithParam<ArgumentsCase> {};

TEST_P(HeadlessArgumentsTest, ParsesOrRefuses)
{
    const ArgumentsCase& c = GetParam();
    const auto parsed = parseHeadlessArguments(c.arguments);
    if (!c.expected) {
        const auto* error = std::get_if<UsageError>(&parsed);
        ASSERT_NE(error, nullptr) << "accepted";
        // errorPart need only appear somewhere in the error text.
        EXPECT_NE(error->text.find(c.errorPart), std::string::npos) << error->text;
        return;
    }
    const auto* arguments = std::get_if<HeadlessArguments>(&parsed);
    // When the parse is refused unexpectedly, its error text is printed.
    ASSERT_NE(arguments, nullptr) << std::get<UsageError>(parsed).text;
    EXPECT_EQ(arguments->help, c.expected->help);
    EXPECT_EQ(arguments->client, c.expected->client);
    EXPECT_EQ(arguments->list, c.expected->list);
    EXPECT_EQ(arguments->operatorCode, c.expected->operatorCode);
    EXPECT_EQ(arguments->passwordFile, c.expected->passwordFile);
    EXPECT_EQ(arguments->dataFolder, c.expected->dataFolder);
    EXPECT_EQ(arguments->outputFile, c.expected->outputFile);
    EXPECT_EQ(arguments->batchFolder, c.expected->batchFolder);
    EXPECT_EQ(arguments->jobs, c.expected->jobs);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HeadlessArgumentsTest,
    ::testing::Values(
        ArgumentsCase{
            "DataFolderOnly", {"--operator", "10", "data/0001"}, command("10", "data/0001")},
        ArgumentsCase{
            "Everything",
            {"--client", "--password-file", "pw", "--operator", "10", "/srv/0001", "o.xml"},
            command("10", "/srv/0001", "o.xml", true, "pw")},
        ArgumentsCase{"OptionsAfterThePositionals",
                      {"d", "o.xml", "--operator", "12"},
                      command("12", "d", "o.xml")},
        ArgumentsCase{"DoubleDashEndsTheOptions",
                      {"--operator", "10", "--", "-odd-folder", "--client"},
                      command("10", "-odd-folder", "--client")},
        ArgumentsCase{"AValueMayLookLikeAnOption",
                      {"--password-file", "--client", "--operator", "10", "d"},
                      command("10", "d", "", false, "--client")},
        ArgumentsCase{"HelpWinsOverEverything", {"--password", "x", "--help"}, help()},
        ArgumentsCase{"ShortHelp", {"-h"}, help()},
        ArgumentsCase{"OperatorWithoutValue",
                      {"d", "--operator"},
                      std::nullopt,
                      "--operator に値がありません。"},
        ArgumentsCase{"PasswordFileWithoutValue",
                      {"--operator", "10", "d", "--password-file"},
                      std::nullopt,
                      "--password-file に値がありません。"},
        ArgumentsCase{"PasswordOnTheCommandLine",
                      {"--operator", "10", "--password", "admin", "d"},
                      std::nullopt,
                      "パスワードはコマンドラインでは指定できません。"},
        ArgumentsCase{"PasswordJoinedToTheOption",
                      {"--operator", "10", "--password=admin", "d"},
                      std::nullopt,
                      "パスワードはコマンドラインでは指定できません。"},
        ArgumentsCase{"UnknownOption",
                      {"--operator", "10", "--verbose", "d"},
                      std::nullopt,
                      "不明なオプション (unknown option): --verbose"},
        ArgumentsCase{"UnknownShortOption",
                      {"-x", "--operator", "10", "d"},
                      std::nullopt,
                      "不明なオプション (unknown option): -x"},
        ArgumentsCase{
            "NoOperator", {"d", "o.xml"}, std::nullopt, "--operator を指定してください。"},
        ArgumentsCase{"NoDataFolder", {"--operator", "10"}, std::nullopt, "DATA_FOLDER"},
        ArgumentsCase{"TooManyPositionals",
                      {"--operator", "10", "d", "o.xml", "extra"},
                      std::nullopt,
                      "DATA_FOLDER"},
        ArgumentsCase{"ListNeedsNoFolder", {"--list", "--operator", "10"}, listing("10")},
        ArgumentsCase{"ListAsAClient",
                      {"--operator", "20", "--client", "--password-file", "pw", "--list"},
                      listing("20", true, "pw")},
        ArgumentsCase{"ListStillNeedsAnOperator",
                      {"--list"},
                      std::nullopt,
                      "--operator を指定してください。"},
        ArgumentsCase{"ListTakesNoFolder",
                      {"--list", "--operator", "10", "d"},
                      std::nullopt,
                      "--list には DATA_FOLDER と OUTPUT_FILE は指定できません。"},
        ArgumentsCase{"ListAfterTheDoubleDashIsAFolder",
                      {"--operator", "10", "--", "--list"},
                      command("10", "--list")},
        ArgumentsCase{"AllIntoAFolder", {"--operator", "10", "--all", "out"}, batch("10", "out")},
        ArgumentsCase{"AllWithJobs",
                      {"--jobs", "3", "--all", "out", "--operator", "10"},
                      batch("10", "out", 3)},
        ArgumentsCase{"JobsWithoutAll",
                      {"--operator", "10", "--jobs", "2", "d"},
                      std::nullopt,
                      "--jobs は --all と一緒に指定してください。"},
        ArgumentsCase{"JobsNotANumber",
                      {"--operator", "10", "--all", "out", "--jobs", "two"},
                      std::nullopt,
                      "--jobs には 1 から 64 までの数を指定してください。"},
        ArgumentsCase{"JobsZero",
                      {"--operator", "10", "--all", "out", "--jobs", "0"},
                      std::nullopt,
                      "--jobs には 1 から 64"},
        ArgumentsCase{"AllTakesNoFolder",
                      {"--operator", "10", "--all", "out", "d"},
                      std::nullopt,
                      "--all には --list、DATA_FOLDER、OUTPUT_FILE は指定できません。"},
        ArgumentsCase{"AllIsNoList",
                      {"--operator", "10", "--all", "out", "--list"},
                      std::nullopt,
                      "--all には --list"},
        ArgumentsCase{"AllWithoutFolder",
                      {"--operator", "10", "--all"},
                      std::nullopt,
                      "--all に値がありません。"}),
    test::ParamName());

TEST(HeadlessUsageTest, ErrorsPointToTheHelpThatExplainsBothLanguages)
{
    // The message is prefixed with the program name, followed by a line pointing to --help, and
    // ends in a newline.
    EXPECT_EQ(usageErrorText(UsageError{"x"}),
              "rendo-export: x\nrendo-export --help で使い方を表示します。 (--help shows the "
              "usage.)\n");
    const std::string helpText(headlessHelpText());
    for (const char* part :
         {"使い方", "Usage", "DATA_FOLDER", "OUTPUT_FILE", "143", "130", "--list", "タブ区切り",
          "separated by tabs", "--all OUTDIR", "--jobs N", "書込み済", "nothing to write"}) {
        EXPECT_NE(helpText.find(part), std::string::npos) << part;
    }
}

struct PasswordFileCase {
    std::string name;
    std::string bytes;
    // The password, or nullopt with a refusal holding errorPart.
    std::optional<std::string> password;
    std::string errorPart;

    friend void PrintTo(const PasswordFileCase& c, std::ostream* out) { *out << c.name; }
};

class PasswordFileTest : public ::testing::TestWithParam<PasswordFileCase> {
protected:
    rendo::test::TemporaryFolder m_folder;
};

TEST_P(PasswordFileTest, ReadsTheFirstLineWithinTheLimit)
{
    const PasswordFileCase& c = GetParam();
    const fs::path file = m_folder.path() / "password";
    // The bytes are written verbatim; a refusal must also name the file's path.
    test::writeFile(file, c.bytes);
    const auto read = readPasswordFile(file.string());
    if (c.password) {
        const auto* password = std::get_if<std::string>(&read);
        ASSERT_NE(password, nullptr) << std::get<UsageError>(read).text;
        EXPECT_EQ(*password, *c.password);
        return;
    }
    const auto* error = std::get_if<UsageError>(&read);
    ASSERT_NE(error, nullptr) << "accepted";
    EXPECT_NE(error->text.find(c.errorPart), std::string::npos) << error->text;
    EXPECT_NE(error->text.find(file.string()), std::string::npos) << error->text;
}

// Exactly the limit in bytes; one more byte before the line end is refused.
const std::string kLongest(kPasswordFileLimit, 'p');

INSTANTIATE_TEST_SUITE_P(
    Cases, PasswordFileTest,
    ::testing::Values(PasswordFileCase{"LineFeed", "admin\nsecond\n", "admin", ""},
                      PasswordFileCase{"CarriageReturnLineFeed", "user20\r\n", "user20", ""},
                      PasswordFileCase{"NoLineEnd", "admin", "admin", ""},
                      PasswordFileCase{"Empty", "", "", ""},
                      PasswordFileCase{"KeepsBlanks", " a b \n", " a b ", ""},
                      PasswordFileCase{"LongestLine", kLongest + "\n", kLongest, ""},
                      PasswordFileCase{"LongestWithoutLineEnd", kLongest, kLongest, ""},
                      PasswordFileCase{"ShortLineBeforeAHugeRest",
                                       "admin\n" + std::string(100000, 'x'), "admin", ""},
                      PasswordFileCase{"LineBeyondTheLimit", kLongest + "p\n", std::nullopt,
                                       "4096 バイトを超えています"},
                      PasswordFileCase{"HugeWithoutLineEnd", std::string(100000, 'x'), std::nullopt,
                                       "4096 バイトを超えています"},
                      PasswordFileCase{"NulInTheLine", std::string("ad\0min\n", 7), std::nullopt,
                                       "NUL 文字を含んでいます"}),
    test::ParamName());

TEST(PasswordFileDeviceTest, AnEndlessDeviceIsRefusedAtOnce)
{
    // Reading on would never end; only the limit is read.
    const auto read = readPasswordFile("/dev/zero");
    // /dev/zero yields only NUL bytes, yet the length refusal is the one expected.
    const auto* error = std::get_if<UsageError>(&read);
    ASSERT_NE(error, nullptr);
    EXPECT_NE(error->text.find("4096 バイトを超えています"), std::string::npos) << error->text;
}

TEST(PasswordFileDeviceTest, AMissingFileSaysWhy)
{
    const auto read = readPasswordFile("/nonexistent/password");
    const auto* error = std::get_if<UsageError>(&read);
    ASSERT_NE(error, nullptr);
    // The message holds the path and the system's text for a missing file.
    EXPECT_NE(error->text.find("/nonexistent/password: No such file or directory"),
              std::string::npos)
        << error->text;
}

}  // namespace
}  // namespace rendo
