/*
 * Builds one sample installation per suite with a fixed seed and checks what it wrote: the folder
 * layout, the CP932 CRLF registry and settings files, each data set's information file, the system
 * and company Firebird databases, the plugin's logon procedure, and a separate isql-fb process
 * served by the installation's own Firebird root. Tests read the shared installation through
 * layout() and rebuild each expected company with makeSampleCompany from the same seed, so
 * expected values come from the generator rather than from copied literals. A second fixture, with
 * its own temporary folder per test, drives refusals and mid-run failures through expectRefused.
 * That helper demands a SampleError and an unchanged folder listing.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/Cp932.h"
#include "common/IniFile.h"
#include "common/TextHelpers.h"
#include "firebird/Attachment.h"
#include "firebird/Cursor.h"
#include "firebird/Statement.h"
#include "firebird/Transaction.h"
#include "firebird/TransactionScope.h"
#include "platform/MachineRegistry.h"
#include "sample/SampleError.h"
#include "sample/SampleInstallation.h"
#include "support/DatabaseTestSupport.h"
#include "support/SampleQueries.h"
#include "support/SampleTestSupport.h"

namespace rendo::sample {
namespace {

namespace fs = std::filesystem;
using test::query;
using test::registerDigest;
using test::Rows;

// A date as the server casts it to text.
std::string isoDate(Date date)
{
    // DateText(4, ...) is taken to put a four-character year first, so offsets 4 and 7 hold the
    // separators after the year and the month.
    std::string text = DateText(4, date);
    // Both separators are overwritten with hyphens so the text compares equal to a DATE column
    // cast to text by the server, as the DATALIST rows are read back.
    text[4] = '-';
    text[7] = '-';
    return text;
}

std::string fileBytes(const std::string& path)
{
    // Binary mode keeps CR bytes intact, which expectWindowsText depends on; a missing or
    // unreadable file yields an empty string.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// CP932 text with every line ended by CRLF.
void expectWindowsText(const std::string& path, const std::string& someText)
{
    // Labels every failure below with the file path, since several files go through this check.
    SCOPED_TRACE(path);
    const std::string bytes = fileBytes(path);
    // An empty file fails here before the CRLF loop, which also keeps the final substr(size() - 2)
    // from running on fewer than two bytes.
    ASSERT_FALSE(bytes.empty());
    // The files are stored in CP932, so the UTF-8 literal has to be converted before it can be
    // found byte for byte.
    EXPECT_NE(bytes.find(cp932::fromUtf8(someText)), std::string::npos);
    // Walks every LF in the file; each must sit right after a CR, and the at > 0 guard keeps a
    // leading LF from reading before the buffer.
    for (std::size_t at = bytes.find('\n'); at != std::string::npos;
         at = bytes.find('\n', at + 1)) {
        ASSERT_TRUE(at > 0 && bytes[at - 1] == '\r') << "a line without CR at byte " << at;
    }
    // The last line must be terminated too, so the file has to end in CRLF rather than in bare
    // text.
    EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
}

// Two data sets of 60 assets each keep the suite fast while still exercising branches, licenses
// and the missing-account asset; the seed alone decides the generated companies.
SampleOptions smallOptions(std::uint32_t seed)
{
    SampleOptions options;
    options.dataSets = 2;
    options.assets = 60;
    options.seed = seed;
    // Scripts and plugin come from the test build, so installations made here use the freshly
    // built resources.
    options.resources = test::buildResources();
    return options;
}

class SampleInstallationTest : public ::testing::Test {
protected:
    // One installation is created for the whole suite and then only read, so every test sees the
    // same databases and files.
    static void SetUpTestSuite()
    {
        s_folder = std::make_unique<rendo::test::TemporaryFolder>();
        // Seed 4242 is kept in s_options so tests can regenerate the expected companies with
        // makeSampleCompany and the same seed.
        s_options = std::make_unique<SampleOptions>(smallOptions(4242));
        s_summary = std::make_unique<SampleSummary>(
            createSampleInstallation((s_folder->path() / "office").string(), *s_options));
    }
    // Releases in reverse order of creation, leaving the folder for last, after nothing refers to
    // its contents any more.
    static void TearDownTestSuite()
    {
        s_summary.reset();
        s_options.reset();
        s_folder.reset();
    }

    const SampleLayout& layout() const { return s_summary->layout; }

    // Static because SetUpTestSuite and TearDownTestSuite are static and the state must outlive
    // single tests.
    static std::unique_ptr<rendo::test::TemporaryFolder> s_folder;
    static std::unique_ptr<SampleOptions> s_options;
    static std::unique_ptr<SampleSummary> s_summary;
};

// Out-of-class definitions of the static members.
std::unique_ptr<rendo::test::TemporaryFolder> SampleInstallationTest::s_folder;
std::unique_ptr<SampleOptions> SampleInstallationTest::s_options;
std::unique_ptr<SampleSummary> SampleInstallationTest::s_summary;

TEST_F(SampleInstallationTest, LaysOutAMachineInTheFolder)
{
    const std::string folder = (s_folder->path() / "office").string();
    EXPECT_EQ(layout().folder, folder);
    // The data root is fixed relative to the chosen folder, and systemDir is expected to sit under
    // it.
    EXPECT_EQ(layout().dataRoot, folder + "/appdata/vantor/rididodorir");
    EXPECT_EQ(layout().systemDir, layout().dataRoot + "/data");
    for (const std::string& path : {layout().iniDir, layout().logDir, layout().workDir,
                                    layout().documents, layout().firebirdLock}) {
        // The stream operator prints the failing path, since the loop checks five directories.
        EXPECT_TRUE(fs::is_directory(path)) << path;
    }
    EXPECT_TRUE(fs::is_regular_file(layout().firebirdRoot + "/firebird.conf"));
    // The installation carries its own copy of the plugin and names it.
    EXPECT_TRUE(fs::is_regular_file(layout().firebirdRoot + "/udr/librendo_fileop.so"));
    // plugins.conf has to mention the installation's own udr folder, so the engine loads the
    // copied plugin rather than one from elsewhere.
    EXPECT_NE(
        fileBytes(layout().firebirdRoot + "/plugins.conf").find(layout().firebirdRoot + "/udr"),
        std::string::npos);
    // Nothing of the work remains beside it.
    EXPECT_EQ(test::folderListing(s_folder->path()), std::vector<std::string>{"office"});
}

TEST_F(SampleInstallationTest, TheRegistryNamesTheInstalledProduct)
{
    // The registry file must be CP932 with CRLF line ends and contain the product name.
    expectWindowsText(layout().registryFile, "ノルデン財務");
    const platform::MachineRegistry registry(layout().registryFile);
    // Exactly one key under the vendor key is expected; the key path is written here with a
    // leading backslash and without one in readString below.
    const std::vector<std::string> keys = registry.subKeyNames("\\SOFTWARE\\VANTOR");
    EXPECT_EQ(keys, std::vector<std::string>{"rididodorir08"});
    EXPECT_EQ(registry.readString("SOFTWARE\\VANTOR\\rididodorir08", "Product"), "ノルデン財務");
    // The Version value has to equal the kProductVersion constant.
    EXPECT_EQ(registry.readString("SOFTWARE\\VANTOR\\rididodorir08", "Version"), kProductVersion);
}

TEST_F(SampleInstallationTest, TheSettingsFileIsThatOfAStandAloneInstallation)
{
    // The settings file lives directly under the data root, not under the system directory.
    EXPECT_EQ(layout().appIniFile, layout().dataRoot + "/ndzaimu.ini");
    expectWindowsText(layout().appIniFile, "NORDEN");
    const IniFile settings(layout().appIniFile);
    // keyExists together with the "x" default shows HOSTNAME is present with an empty value,
    // rather than missing.
    EXPECT_TRUE(settings.keyExists("LOCAL", "HOSTNAME"));
    EXPECT_EQ(settings.readString("LOCAL", "HOSTNAME", "x"), "");
    // SYSDIR under LOCAL points at the system directory from the layout, which ties the program's
    // settings to this installation.
    EXPECT_EQ(settings.readString("LOCAL", "SYSDIR"), layout().systemDir);
    EXPECT_EQ(settings.readString("LOCAL", "USER"), "NORDEN");
    EXPECT_EQ(settings.readString("LOCAL", "PASSWORD"), "tormip");
    EXPECT_EQ(settings.readString("LOCAL", "GOGLOBAL"), "NO");
    EXPECT_EQ(settings.readString("APPLICATION", "CONNECT"), "0");
    // The "x" default again separates an empty SERVER SYSDIR entry from an absent key.
    EXPECT_EQ(settings.readString("SERVER", "SYSDIR", "x"), "");
}

TEST_F(SampleInstallationTest, EveryDataSetHasItsInformationFile)
{
    // Vectors compare in order, so both sections must hold exactly these keys in exactly this
    // sequence.
    const std::vector<std::string> statusKeys{"STATUS",       "OPCODE",       "OPERATOR",
                                              "SHARE_STATUS", "SHARE_OPCODE", "SHARE_OPERATOR",
                                              "UPDATE_LOCK"};
    const std::vector<std::string> infoKeys{"DATALISTNAME", "CODE",     "DATAKBN",   "CODEKBN",
                                            "SHOUGOU",      "KANA",     "NENDO",     "KISHU",
                                            "KIMATU",       "TANTO",    "SITEN",     "SITENCNT",
                                            "BUMON",        "BUMONCNT", "SIWAKE",    "TOTALSIWAKE",
                                            "VERSION1",     "VERSION2", "GASSANKBN", "USEMYNUMBER"};
    // Matches options.dataSets = 2 from smallOptions; the loop below relies on data sets being
    // numbered 1 and 2.
    ASSERT_EQ(s_summary->dataSets.size(), 2u);
    for (int number = 1; number <= 2; ++number) {
        SCOPED_TRACE(number);
        // Regenerates the company with the suite's seed, so the expected values are the ones the
        // installer drew.
        const SampleCompany company = makeSampleCompany(number, s_options->seed);
        const std::string path = layout().dataInfoFile(number);
        EXPECT_EQ(path, layout().dataFolder(number) + "/ndacc.ini");
        // The trade name must appear in CP932 in the file, which also checks the file's CRLF form.
        expectWindowsText(path, company.SHOUGOU);
        const IniFile info(path);
        EXPECT_EQ(info.keys("DATASTS"), statusKeys);
        EXPECT_EQ(info.keys("DATAINFO"), infoKeys);
        // A default of 0 makes a missing key fail, since 1 is expected.
        EXPECT_EQ(info.readInteger("DATASTS", "STATUS", 0), 1);
        EXPECT_EQ(info.readInteger("DATASTS", "SHARE_STATUS", 0), 1);
        EXPECT_EQ(info.readString("DATAINFO", "DATALISTNAME"), company.ENTTEXT);
        EXPECT_EQ(info.readString("DATAINFO", "SHOUGOU"), company.SHOUGOU);
        // Dates in the information file use DateText(4, ...) directly, unlike the isoDate form the
        // database returns.
        EXPECT_EQ(info.readString("DATAINFO", "KISHU"), DateText(4, company.KISHU));
        EXPECT_EQ(info.readString("DATAINFO", "KIMATU"), DateText(4, company.KIMATU));
        EXPECT_EQ(info.readInteger("DATAINFO", "NENDO", 0), company.NENDO);
        EXPECT_EQ(info.readString("DATAINFO", "VERSION1"), "8.0.0");
        EXPECT_EQ(info.readString("DATAINFO", "VERSION2"), "16版");
    }
}

TEST_F(SampleInstallationTest, TheSystemDatabaseListsTheDataSets)
{
    // ORDER BY REC lets row number - 1 line up with data set number, given REC runs 1, 2.
    const Rows list = query(layout().systemDatabase,
                            "SELECT REC,GROUPID,PASNAME,ENTTEXT,SHOUGOU,NETDRIVE,VER_MAJOR,"
                            "VER_TEXT,KISHU,KIMATU,DATA_STATUS FROM DATALIST ORDER BY REC");
    ASSERT_EQ(list.size(), 2u);
    for (int number = 1; number <= 2; ++number) {
        SCOPED_TRACE(number);
        const SampleCompany company = makeSampleCompany(number, s_options->seed);
        const auto& row = list[static_cast<std::size_t>(number - 1)];
        // Every column comes back as text: REC is the data set number, the folder is the data
        // set's own folder, and KISHU and KIMATU compare through isoDate.
        EXPECT_EQ(row, (std::vector<std::string>{
                           std::to_string(number), "10000", layout().dataFolder(number),
                           company.ENTTEXT, company.SHOUGOU, "0", "8", "16版",
                           isoDate(company.KISHU), isoDate(company.KIMATU), "0"}));
        // Every data set listed must also have its company database file on disk.
        EXPECT_TRUE(fs::is_regular_file(layout().companyDatabase(number)));
    }
    // The GENGO table must hold five rows.
    EXPECT_EQ(query(layout().systemDatabase, "SELECT COUNT(*) FROM GENGO"), (Rows{{"5"}}));
    // The group 10000 must hold two operators, 10 and 20, with these names, job levels and JIMUSHO
    // values.
    EXPECT_EQ(query(layout().systemDatabase,
                    "SELECT OPCODE,OPNAME,JOBLEVEL,JIMUSHO FROM OPERATOR WHERE GROUPID=10000 "
                    "ORDER BY OPCODE"),
              (Rows{{"10", "管理者", "9", "1"}, {"20", "一般 太郎", "1", "0"}}));
    // Only the plugin's salted hash is stored.
    const Rows hashes = query(layout().systemDatabase,
                              "SELECT PASHASH FROM OPERATOR WHERE GROUPID=10000 ORDER BY OPCODE");
    // Two rows in OPCODE order put operator 20 at index 1; only that row's hash is checked.
    ASSERT_EQ(hashes.size(), 2u);
    // rfind with position 0 matches only at the start, so this is a prefix test for the hash
    // format marker.
    EXPECT_EQ(hashes[1][0].rfind("PBKDF2-SHA256$", 0), 0u) << hashes[1][0];
    // The plain password of operator 20 must not appear inside the stored hash.
    EXPECT_EQ(hashes[1][0].find("user20"), std::string::npos);
    // Rights are per operator, not every data set for everyone.
    EXPECT_EQ(query(layout().systemDatabase, "SELECT RESERVE1 FROM SYSTEMINI WHERE REC=20"),
              (Rows{{"0"}}));
}

TEST_F(SampleInstallationTest, TheOperatorLogsOnWithThePluginsPasswordCheck)
{
    // The procedure's arguments are a PC name, group, operator code, a 2 and the password; NUM 0
    // with the login code and job level marks a successful logon.
    EXPECT_EQ(query(layout().systemDatabase,
                    "SELECT NUM,LOGINCODE,JOBLEVEL FROM LOGONUSERTEST('PC1',10000,10,2,'admin')"),
              (Rows{{"0", "10", "9"}}));
    // The clerk logs on with its own password and gets its lower job level.
    EXPECT_EQ(query(layout().systemDatabase,
                    "SELECT NUM,LOGINCODE,JOBLEVEL FROM LOGONUSERTEST('PC1',10000,20,2,'user20')"),
              (Rows{{"0", "20", "1"}}));
    // The administrator's password under the clerk's code gives NUM -1, so passwords are checked
    // per operator.
    EXPECT_EQ(
        query(layout().systemDatabase, "SELECT NUM FROM LOGONUSERTEST('PC1',10000,20,2,'admin')"),
        (Rows{{"-1"}}));
}

TEST_F(SampleInstallationTest, BranchesAndTheClerksLicenseOnTheFirstDataSetOnly)
{
    // The head-office row has a single-space code, which ORDER BY SCODE places before "001".
    const Rows branches{{" ", "本社"}, {"001", "本店"}, {"002", "大阪支店"}, {"003", "福岡営業所"}};
    // The operator code in company databases is 10000 * 10000 + 20 = 100000020.
    const std::string opCode = std::to_string(10000 * 10000 + 20);
    for (int number = 1; number <= 2; ++number) {
        SCOPED_TRACE(number);
        const std::string database = layout().companyDatabase(number);
        // Both company databases share the same branch table.
        EXPECT_EQ(query(database, "SELECT SCODE,SNAME FROM SISETUMST ORDER BY SCODE"), branches);
        // The join pairs the operator's default branch with each licensed branch; only data set 1
        // licenses operator 100000020, for branches 001 and 002, while data set 2 returns no rows.
        EXPECT_EQ(query(database,
                        "SELECT OD.OPCODE,OD.SCODE,OL.SCODE FROM OPDEFSISETU OD "
                        "INNER JOIN OPLICENSE OL ON (OD.OPCODE=OL.OPCODE) ORDER BY OL.SCODE"),
                  number == 1 ? (Rows{{opCode, "001", "001"}, {opCode, "001", "002"}}) : Rows{});
    }
}

TEST_F(SampleInstallationTest, TheCompanyDatabasesHoldTheirRegisters)
{
    for (int number = 1; number <= 2; ++number) {
        SCOPED_TRACE(number);
        const SampleCompany company = makeSampleCompany(number, s_options->seed);
        const std::string database = layout().companyDatabase(number);
        // The register header row must carry the generated trade name and two numeric settings as
        // text.
        EXPECT_EQ(query(database, "SELECT SHOUGOU,KAISINO,SDAI_HASUU1 FROM ACCDEF1"),
                  (Rows{{company.SHOUGOU, std::to_string(company.KAISINO),
                         std::to_string(company.SDAI_HASUU1)}}));
        // Every asset but the one whose account code has no account is
        // found by the export's join.
        EXPECT_EQ(query(database,
                        "SELECT COUNT(*) FROM KS_SISAN KS "
                        "INNER JOIN KAMOKUMST K ON (KS.KCODE=K.KCODE)"),
                  (Rows{{"59"}}));
        // NOT IN returning exactly one row shows that the single unjoined asset is the one with
        // kMissingAccountCode, and no other asset lacks an account.
        EXPECT_EQ(query(database,
                        "SELECT KCODE FROM KS_SISAN WHERE KCODE NOT IN "
                        "(SELECT KCODE FROM KAMOKUMST)"),
                  (Rows{{std::to_string(kMissingAccountCode)}}));
        // NULL amounts arrive as NULL.
        EXPECT_EQ(query(database,
                        "SELECT COUNT(*) FROM KS_SISAN WHERE SYUTOKIN IS NULL AND "
                        "SYOUKINKEI IS NULL AND MATUMISYOUKIN IS NULL AND KISOKIN IS NULL AND "
                        "FUTUSYOUKIN IS NULL"),
                  (Rows{{"1"}}));
        // All six GSHOUHOU values 1 to 6 have to be present among the 60 generated assets.
        EXPECT_EQ(query(database, "SELECT DISTINCT GSHOUHOU FROM KS_SISAN ORDER BY 1"),
                  (Rows{{"1"}, {"2"}, {"3"}, {"4"}, {"5"}, {"6"}}));
        // The company database records version 8.0.0 to match VERSION1 in its information file.
        EXPECT_EQ(query(database, "SELECT MAJOR,MINOR1,MINOR2 FROM ACCVERSION"),
                  (Rows{{"8", "0", "0"}}));
    }
}

TEST_F(SampleInstallationTest, TheSameSeedGivesTheSameRegisterAnotherSeedAnother)
{
    // A separate temporary folder keeps the extra installations apart from the shared one.
    rendo::test::TemporaryFolder other;
    SampleOptions again = smallOptions(s_options->seed);
    // One data set is enough: data set 1 must come out the same whether one or two data sets are
    // generated.
    again.dataSets = 1;
    const SampleSummary same = createSampleInstallation((other.path() / "same").string(), again);
    // Changing only the seed, after the first run, isolates it as the cause of any difference.
    again.seed = s_options->seed + 1;
    const SampleSummary different =
        createSampleInstallation((other.path() / "different").string(), again);

    // Data set 1 of the shared installation, made with the same seed, is the reference.
    const std::uint64_t digest = registerDigest(layout().companyDatabase(1));
    EXPECT_EQ(registerDigest(same.layout.companyDatabase(1)), digest);
    // A different seed must change the digest, so the digest does follow the generated data.
    EXPECT_NE(registerDigest(different.layout.companyDatabase(1)), digest);
}

// The installation's own Firebird root, as the programs use it through the
// environment that "rendo-sample env" prints: another process, its engine
// configured by that root alone, logs the operator on.
TEST_F(SampleInstallationTest, ItsOwnFirebirdRootServesAnotherProcess)
{
    // The test needs the isql-fb client on PATH and skips rather than fails without it.
    if (std::system("command -v isql-fb >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "isql-fb is not installed";
    }
    const std::string script = (s_folder->path() / "logon.sql").string();
    // The script connects as NORDEN and tags its row with a 'RESULT' literal so the row can be
    // found in mixed output; ROLLBACK leaves the system database untouched.
    std::ofstream(script) << "CONNECT '" << layout().systemDatabase << "' USER NORDEN;\n"
                          << "SELECT 'RESULT', NUM, LOGINCODE FROM "
                             "LOGONUSERTEST('OTHER',10000,10,2,'admin');\nROLLBACK;\n";
    std::string command;
    // Each variable is prefixed as NAME=value, so only the child shell and isql-fb see the
    // environment, not this test process.
    for (const auto& [name, value] : sampleEnvironment(layout())) {
        command += name + "=" + shellQuoted(value) + " ";
    }
    // Stderr is merged so connection errors appear in output and in the failure messages.
    command += "isql-fb -q -i " + shellQuoted(script) + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[512];
    // Collects the full output in chunks of up to 511 characters.
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
        output += buffer;
    }
    // A nonzero exit status fails the test and shows what isql-fb printed.
    EXPECT_EQ(pclose(pipe), 0) << output;
    // Starts at the last "RESULT" in the output; if it is absent, reading from size() gives an
    // empty stream and the comparison below fails with the output shown.
    std::istringstream words(output.substr(
        output.find("RESULT") == std::string::npos ? output.size() : output.rfind("RESULT")));
    std::string label, num, code;
    // Reads the label, NUM and LOGINCODE as whitespace-separated words; a successful logon of
    // operator 10 reads "RESULT 0 10".
    words >> label >> num >> code;
    EXPECT_EQ(label + " " + num + " " + code, "RESULT 0 10") << output;
}

// ---- Refusals and failures ----------------------------------------------------

class SampleInstallationFailureTest : public ::testing::Test {
protected:
    // Builds paths inside this test's own temporary folder.
    fs::path path(const std::string& name) const { return m_folder.path() / name; }

    void expectRefused(const fs::path& target, const SampleOptions& options,
                       const std::string& messagePart)
    {
        // Lists the test folder before the attempt, so anything a refused run leaves beside the
        // target is caught.
        const std::vector<std::string> before = test::folderListing(m_folder.path());
        try {
            createSampleInstallation(target.string(), options);
            // Reaching this line means no SampleError was thrown; any other exception type is not
            // caught here and fails the test.
            ADD_FAILURE() << "created " << target;
        } catch (const SampleError& e) {
            // Only part of the message is matched, so callers can pin down which refusal happened.
            EXPECT_NE(std::string(e.what()).find(messagePart), std::string::npos) << e.what();
        }
        // The folder must look exactly as before, including any entries the test made itself.
        EXPECT_EQ(test::folderListing(m_folder.path()), before);
    }

    // Scripts whose company script fails at its end, after the folders, the
    // settings files and the Firebird root have been written.
    SampleOptions brokenOptions()
    {
        // Seed 1 and the small option set are used; only the script folder is replaced.
        SampleOptions options = smallOptions(1);
        const fs::path scripts = m_folder.path() / "broken-scripts";
        // Creating udr under the new folder also creates the folder itself, ready for the nested
        // procedures script.
        fs::create_directories(scripts / "udr");
        // Copies the five scripts into the new folder under the same relative names.
        for (const char* script : {"system.sql", "system-base.sql", "company.sql",
                                   "company-base.sql", "udr/procedures.sql"}) {
            fs::copy_file(fs::path(options.resources.scriptFolder) / script, scripts / script);
        }
        // Appending an invalid statement makes company-base.sql fail only at its end, after its
        // valid statements have run.
        std::ofstream(scripts / "company-base.sql", std::ios::app) << "\nCREATE TABLE (;\n";
        // The copy is made before any expectRefused call, so broken-scripts is already in the
        // "before" listing.
        options.resources.scriptFolder = scripts.string();
        return options;
    }

    // A fresh folder per test, so every refusal starts from a known listing.
    rendo::test::TemporaryFolder m_folder;
};

TEST_F(SampleInstallationFailureTest, AFileIsNoFolder)
{
    // A regular file stands where the installation folder would go.
    std::ofstream(path("plain-file")) << "keep me";
    expectRefused(path("plain-file"), smallOptions(1), "フォルダではありません");
    // The refused run must not change the file's content.
    EXPECT_EQ(fileBytes(path("plain-file").string()), "keep me");
}

TEST_F(SampleInstallationFailureTest, AFolderInUseIsNotTouched)
{
    // A non-empty folder is the target here.
    fs::create_directories(path("busy"));
    std::ofstream(path("busy") / "letter.txt") << "x";
    // Without force the error has to mention the --force option.
    expectRefused(path("busy"), smallOptions(1), "--force");
    SampleOptions force = smallOptions(1);
    force.force = true;
    // With force the folder is still refused, and with a different message.
    expectRefused(path("busy"), force, "見本の導入先ではない");
    // The folder's own file survives both refusals.
    EXPECT_EQ(test::folderListing(path("busy")), std::vector<std::string>{"letter.txt"});
}

TEST_F(SampleInstallationFailureTest, APathThroughAFolderNamedDataIsRefused)
{
    // A folder named "Data" sits on the path to the target.
    fs::create_directories(path("Data"));
    const std::vector<std::string> before = test::folderListing(path("Data"));
    // Its listing is compared separately, since the outer listing does not show what is inside it.
    expectRefused(path("Data") / "office", smallOptions(1), "という名前のフォルダ");
    EXPECT_EQ(test::folderListing(path("Data")), before);
}

// A folder nobody may write in, root included (permissions do not bind root,
// the immutable attribute does), until the object ends.
class LockedFolder {
public:
    // Creates the folder, then locks it by one of two means depending on the effective user.
    explicit LockedFolder(const fs::path& folder) : m_folder(folder)
    {
        fs::create_directories(folder);
        // For root, locked() reports whether chattr succeeded, which can fail where the file
        // system lacks the attribute; its error output is discarded.
        if (geteuid() == 0) {
            m_locked =
                std::system(
                    ("chattr +i " + shellQuoted(folder.string()) + " 2>/dev/null").c_str()) == 0;
        } else {
            // Leaves the owner read and search only, so no entry can be created inside.
            fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
            m_locked = true;
        }
    }
    // Undoes the lock so the enclosing temporary folder can be removed afterwards.
    ~LockedFolder()
    {
        if (geteuid() == 0) {
            // The result is discarded, since a destructor has no way to report a failure.
            [[maybe_unused]] const int ignored = std::system(
                ("chattr -i " + shellQuoted(m_folder.string()) + " 2>/dev/null").c_str());
        } else {
            fs::permissions(m_folder, fs::perms::owner_all);
        }
    }
    // Not copyable, so two objects never unlock the same folder.
    LockedFolder(const LockedFolder&) = delete;
    LockedFolder& operator=(const LockedFolder&) = delete;
    bool locked() const { return m_locked; }

private:
    fs::path m_folder;
    bool m_locked = false;
};

TEST_F(SampleInstallationFailureTest, AnUnwritableParentLeavesNothing)
{
    const LockedFolder locked(path("locked"));
    // Skips when the lock could not be applied, since the refusal would not happen.
    if (!locked.locked()) {
        GTEST_SKIP() << "the folder cannot be made unwritable here";
    }
    expectRefused(path("locked") / "office", smallOptions(1), "作成できません");
    // Nothing may be left inside the locked parent.
    EXPECT_TRUE(fs::is_empty(path("locked")));
}

TEST_F(SampleInstallationFailureTest, AFailureHalfWayLeavesNothingBehind)
{
    // Uses scripts that fail partway through the company database.
    const SampleOptions options = brokenOptions();
    // Missing parents are made for the run and taken back with it.
    expectRefused(path("new") / "parents" / "office", options, "company-base.sql");
    // The parents created for the run are removed along with the partial installation.
    EXPECT_FALSE(fs::exists(path("new")));
}

TEST_F(SampleInstallationFailureTest, ForceReplacesAnEarlierInstallationOnlyOnSuccess)
{
    SampleOptions options = smallOptions(1);
    options.dataSets = 1;
    options.assets = 3;
    // A first installation with one data set and three assets serves as the earlier one to
    // replace.
    const SampleSummary earlier = createSampleInstallation(path("office").string(), options);
    // Its register digest is taken to detect any change by the failed replacement.
    const std::uint64_t digest = registerDigest(earlier.layout.companyDatabase(1));

    SampleOptions broken = brokenOptions();
    broken.force = true;
    // The replacement with force fails in the company script.
    expectRefused(path("office"), broken, "company-base.sql");
    // After the failed run, the earlier installation's register is unchanged.
    EXPECT_EQ(registerDigest(earlier.layout.companyDatabase(1)), digest);

    // The same options, now forced and with more data, succeed on the existing installation.
    options.force = true;
    options.assets = 5;
    options.dataSets = 2;
    const SampleSummary replaced = createSampleInstallation(path("office").string(), options);
    // Two data sets show the replacement took the new options.
    EXPECT_EQ(query(replaced.layout.systemDatabase, "SELECT COUNT(*) FROM DATALIST"),
              (Rows{{"2"}}));
    EXPECT_EQ(query(replaced.layout.companyDatabase(1), "SELECT COUNT(*) FROM KS_SISAN"),
              (Rows{{"5"}}));
    // Only the scripts folder and the installation remain; nothing of the replacement work is
    // left.
    EXPECT_EQ(test::folderListing(m_folder.path()),
              (std::vector<std::string>{"broken-scripts", "office"}));
}

TEST_F(SampleInstallationFailureTest, AnEmptyFolderIsFilled)
{
    // An empty existing folder is accepted without force.
    fs::create_directories(path("empty"));
    SampleOptions options = smallOptions(1);
    options.dataSets = 1;
    // Zero assets gives a company database with no asset rows.
    options.assets = 0;
    const SampleSummary summary = createSampleInstallation(path("empty").string(), options);
    // The filled folder is then recognized as a sample installation for the same profile.
    EXPECT_TRUE(isSampleInstallation(path("empty").string(), options.profile));
    EXPECT_EQ(query(summary.layout.companyDatabase(1), "SELECT COUNT(*) FROM KS_SISAN"),
              (Rows{{"0"}}));
    // The installation went into the folder itself, with nothing placed beside it.
    EXPECT_EQ(test::folderListing(m_folder.path()), std::vector<std::string>{"empty"});
}

TEST_F(SampleInstallationFailureTest, AnEmptyCompanyDatabaseHasTheBaseRowsOnly)
{
    // The parents a and b do not exist yet; the call is expected to create them.
    const fs::path file = path("a") / "b" / "ndacc.fdb";
    createEmptyCompanyDatabase(file.string(), test::buildResources());
    EXPECT_EQ(query(file.string(), "SELECT COUNT(*) FROM KS_SISAN"), (Rows{{"0"}}));
    // The base rows provide a header row with a fixed trade name, and there are no assets.
    EXPECT_EQ(query(file.string(), "SELECT SHOUGOU FROM ACCDEF1"), (Rows{{"株式会社見本商事"}}));
    // A second call on an existing file throws SampleError instead of overwriting it.
    EXPECT_THROW(createEmptyCompanyDatabase(file.string(), test::buildResources()), SampleError);
}

}  // namespace
}  // namespace rendo::sample
