/*
 * Runs the start-up's folder and settings handling, InitApplicationFolders and StartApplication,
 * against a private folder tree per test, chosen through environment variables. The tests check
 * the paths placed in ApplicationState and the settings file written or rewritten with CRLF lines.
 * They also check how the LOCAL values are read in each server mode and how a garbled file is
 * backed up. Every unrecoverable case is expected to throw StartUpError with one shared text.
 * StartApplication then shows that text as an error and creates no database module.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>

#include "common/ApplicationProfile.h"
#include "common/ApplicationState.h"
#include "database/TDM.h"
#include "shell/core/ApplicationStartUp.h"
#include "shell/core/StartUpError.h"
#include "support/MessageRecorder.h"
#include "support/ParamName.h"
#include "support/ScopedEnvironment.h"

namespace rendo {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps CRLF line ends, so files compare byte for byte; a missing file reads as empty.
std::string readBytes(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const fs::path& file, const std::string& bytes)
{
    fs::create_directories(file.parent_path());
    // The temporary stream is flushed and closed at the end of the statement, before the test
    // reads the file back.
    std::ofstream(file, std::ios::binary) << bytes;
}

// The single text every unrecoverable start-up failure is expected to carry; \r is its line break.
const std::string kInitialFailure =
    "アプリケーションの初期設定がおこなわれていないため\rを終了します。";

// The start-up on a machine of its own: the common data, documents and
// temporary folders in a private folder, the standard edition's profile.
class StartUpTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id and test name keep parallel runs and separate tests out of each other's
        // trees.
        m_root = fs::temp_directory_path() /
                 ("rendo-startup-" + std::to_string(getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Removes leftovers of an earlier run that had the same process id and test name.
        fs::remove_all(m_root);
        fs::create_directories(m_root / "temp");
        m_environment.set("RENDO_COMMON_APPDATA", (m_root / "common").string());
        m_environment.set("RENDO_DOCUMENTS_DIR", (m_root / "documents").string());
        m_environment.set("TEMP", (m_root / "temp").string());
        m_environment.set("RENDO_COMPUTER_NAME", "PC-TEST");
        // The global state is reset here and again in TearDown, so values never pass between
        // tests.
        ApplicationState() = TSystemDef{};
        FillDefaultProfile(ApplicationProfile());
    }

    void TearDown() override
    {
        freeDM();
        ApplicationState() = TSystemDef{};
        // Owner rights come back first because the read-only test can leave the data root
        // unwritable, which would make remove_all fail.
        fs::permissions(m_root, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(m_root);
    }

    // Where the start-up is expected to place its data, below the common data folder.
    fs::path dataRoot() const { return m_root / "common" / "vantor" / "rididodorir"; }
    fs::path settingsFile() const { return dataRoot() / "ndzaimu.ini"; }
    // Returns the StartUpError text; if nothing is thrown, it records a failure and returns an
    // empty string.
    std::string expectInitFails()
    {
        try {
            InitApplicationFolders();
        } catch (const StartUpError& error) {
            return error.what();
        }
        ADD_FAILURE() << "the start-up went on";
        return {};
    }

    fs::path m_root;
    test::ScopedEnvironment m_environment;
    test::MessageRecorder messages;
};

TEST_F(StartUpTest, FillsTheFoldersAndCreatesTheWorkingOnes)
{
    InitApplicationFolders();
    const TSystemDef& state = ApplicationState();
    EXPECT_EQ(state.DataRoot, dataRoot().string());
    EXPECT_EQ(state.IniDir, (dataRoot() / "ini").string());
    EXPECT_EQ(state.LogDir, (dataRoot() / "log").string());
    EXPECT_EQ(state.WorkDir, (dataRoot() / "temp").string());
    EXPECT_EQ(state.SystemDir, (dataRoot() / "data").string());
    EXPECT_EQ(state.DocHomeDir, (m_root / "documents" / "vantor" / "rididodorir").string());
    EXPECT_EQ(state.TempDir, (m_root / "temp").string());
    EXPECT_EQ(state.EChoboDir, (m_root / "temp" / "ndzview").string());
    EXPECT_EQ(state.AppIniFile, settingsFile().string());
    EXPECT_EQ(state.PcName, "PC-TEST");
    EXPECT_EQ(state.InstallDir, fs::path(state.ProgramDir).parent_path().string());
    EXPECT_EQ(state.SqlDir, state.InstallDir + "/sql");
    // The working folders must exist on disk, not just be named.
    for (const auto* folder : {&state.IniDir, &state.LogDir, &state.WorkDir, &state.DocHomeDir}) {
        EXPECT_TRUE(fs::is_directory(*folder)) << *folder;
    }
    // Stand-alone: no server, the group of every installation.
    EXPECT_EQ(state.HostName, "");
    // Stand-alone defaults: no host, group 10000, the default user and password, and no data
    // folder.
    EXPECT_EQ(state.GroupId, 10000);
    EXPECT_EQ(state.DbUser, "NORDEN");
    EXPECT_EQ(state.DbPassword, "tormip");
    EXPECT_TRUE(state.DataDir.empty());
    EXPECT_TRUE(messages.shown().empty());
}

TEST_F(StartUpTest, WritesTheInitialSettingsFileWithoutTheDefaultPassword)
{
    InitApplicationFolders();
    const std::string sysdir = (dataRoot() / "data").string();
    // Both sections get a USER line but no PASSWORD line, and LOCAL's SYSDIR points at the data
    // folder.
    EXPECT_EQ(readBytes(settingsFile()),
              "[APPLICATION]\r\nTOP=0\r\nLEFT=0\r\nWIDTH=1024\r\nHEIGHT=738\r\nCONNECT=0\r\n"
              "[LOCAL]\r\nHOSTNAME=\r\nGOGLOBAL=NO\r\nGROUP=NO\r\nSYSDIR=" +
                  sysdir +
                  "\r\nUSER=NORDEN\r\n"
                  "[SERVER]\r\nHOSTNAME=\r\nGOGLOBAL=NO\r\nGROUP=NO\r\nSYSDIR=\r\nUSER=NORDEN\r\n");
    EXPECT_EQ(ApplicationState().SystemDir, sysdir);
}

// A LOCAL section without lines is written again from the start-up's values;
// the rest of the file stays, and the server section is reset.
TEST_F(StartUpTest, RewritesAnEmptyLocalSection)
{
    // The expectations below show that comment lines and unrelated sections stay, while MAINFORM
    // and the server's host and password lines are gone.
    writeBytes(settingsFile(),
               "; kept\r\n[MAINFORM]\r\nTOP=5\r\n[LOCAL]\r\n\r\n[SERVER]\r\nHOSTNAME=srv\r\n"
               "PASSWORD=secret\r\n[OTHER]\r\nKEY=1\r\n");
    InitApplicationFolders();
    const std::string bytes = readBytes(settingsFile());
    EXPECT_EQ(bytes.find("MAINFORM"), std::string::npos) << bytes;
    EXPECT_NE(bytes.find("; kept\r\n"), std::string::npos) << bytes;
    EXPECT_NE(bytes.find("[OTHER]\r\nKEY=1\r\n"), std::string::npos) << bytes;
    EXPECT_NE(bytes.find("SYSDIR=" + (dataRoot() / "data").string() + "\r\n"), std::string::npos)
        << bytes;
    EXPECT_EQ(bytes.find("secret"), std::string::npos) << bytes;
    EXPECT_EQ(bytes.find("srv"), std::string::npos) << bytes;
    // The password from the old SERVER section is not taken up; the default remains.
    EXPECT_EQ(ApplicationState().DbPassword, "tormip");
}

// A settings file that has lost its LOCAL section (garbage, a truncated
// copy) is rewritten from the defaults only after a copy of it was kept;
// earlier copies stay as they are.
TEST_F(StartUpTest, AGarbledSettingsFileIsKeptBesideTheNewOne)
{
    // Has no LOCAL header and holds bytes that are not valid text; the backup must match it byte
    // for byte.
    const std::string garbled = "\x81\x01[LOC\r\nSERVER HOSTNAME=srv\r\n\xff\xfe";
    writeBytes(settingsFile(), garbled);
    InitApplicationFolders();
    const fs::path backup = dataRoot() / "ndzaimu.ini.bak";
    EXPECT_EQ(readBytes(backup), garbled);
    EXPECT_NE(readBytes(settingsFile()).find("[LOCAL]\r\n"), std::string::npos);
    // One warning, naming the backup's path.
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].kind, MessageKind::Warning);
    EXPECT_NE(messages.shown()[0].text.find(backup.string()), std::string::npos)
        << messages.shown()[0].text;

    // Garbled again: a second copy, the first one untouched.
    const std::string again = "[SERVER]\r\nHOSTNAME=other\r\n";
    writeBytes(settingsFile(), again);
    messages.clear();
    InitApplicationFolders();
    EXPECT_EQ(readBytes(backup), garbled);
    // The first backup name is taken, so the second copy goes to the numbered name and the first
    // stays unchanged.
    EXPECT_EQ(readBytes(dataRoot() / "ndzaimu.ini.bak2"), again);
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_NE(messages.shown()[0].text.find("ndzaimu.ini.bak2"), std::string::npos);
}

// A blank file holds nothing to keep.
TEST_F(StartUpTest, ABlankSettingsFileIsFilledWithoutACopy)
{
    // Holds only line ends and spaces.
    writeBytes(settingsFile(), "\r\n  \r\n");
    InitApplicationFolders();
    EXPECT_FALSE(fs::exists(dataRoot() / "ndzaimu.ini.bak"));
    EXPECT_TRUE(messages.shown().empty());
    EXPECT_NE(readBytes(settingsFile()).find("[LOCAL]\r\n"), std::string::npos);
}

// One row of the parameterised table: the mode set before start-up, the LOCAL lines written, and
// the state expected afterwards.
struct SettingsCase {
    std::string name;
    ServerModeKind serverMode;
    std::string local;
    std::string hostName;
    bool goGlobal;
    bool groupMode;
    std::int32_t groupId;
    std::string systemDir;
    std::string dbUser;
    std::string dbPassword;

    // Makes gtest print only the case name in failure output.
    friend void PrintTo(const SettingsCase& c, std::ostream* out) { *out << c.name; }
};

class StoredSettingsTest : public StartUpTest,
                           public ::testing::WithParamInterface<SettingsCase> {};

TEST_P(StoredSettingsTest, AreTakenFromTheLocalSection)
{
    const SettingsCase& c = GetParam();
    writeBytes(settingsFile(), "[LOCAL]\r\n" + c.local);
    const std::string before = readBytes(settingsFile());
    ApplicationState().ServerMode = c.serverMode;
    InitApplicationFolders();
    const TSystemDef& state = ApplicationState();
    EXPECT_EQ(state.HostName, c.hostName);
    EXPECT_EQ(state.GoGlobal, c.goGlobal);
    EXPECT_EQ(state.GroupMode, c.groupMode);
    EXPECT_EQ(state.GroupId, c.groupId);
    EXPECT_EQ(state.SystemDir, c.systemDir);
    EXPECT_EQ(state.DbUser, c.dbUser);
    EXPECT_EQ(state.DbPassword, c.dbPassword);
    // The file has LOCAL lines, so it must be left byte for byte as written.
    EXPECT_EQ(readBytes(settingsFile()), before);
}

// The cases show the rules. YES flags are case-insensitive, USER is uppercased, the password
// lowercased, and backslashes in SYSDIR become slashes. Stand-alone drops host and global address,
// and Client keeps the host but not the global address. Only Group mode with GROUP=YES gives group
// id 0; every other case keeps 10000.
INSTANTIATE_TEST_SUITE_P(
    Modes, StoredSettingsTest,
    ::testing::Values(
        // Stand-alone forgets the server and the global address.
        SettingsCase{"StandAlone", ServerModeKind::StandAlone,
                     "HOSTNAME=srv\r\nGOGLOBAL=yes\r\nGROUP=Yes\r\nSYSDIR=D:\\Data\\Sys\r\n"
                     "USER=norden2\r\nPASSWORD=SeCreT\r\n",
                     "", false, true, 10000, "D:/Data/Sys", "NORDEN2", "secret"},
        SettingsCase{"ClientKeepsTheServer", ServerModeKind::Client,
                     "HOSTNAME=Server1\r\nGOGLOBAL=YES\r\nGROUP=YES\r\nSYSDIR=/srv/Data\r\n",
                     "Server1", false, false, 10000, "/srv/Data", "NORDEN", "tormip"},
        SettingsCase{"SecondServerModeWithGroups", ServerModeKind::Group,
                     "HOSTNAME=h\r\nGOGLOBAL=YES\r\nGROUP=YES\r\nSYSDIR=/x\r\n", "h", true, true, 0,
                     "/x", "NORDEN", "tormip"},
        SettingsCase{"SecondServerModeWithoutGroups", ServerModeKind::Group,
                     "HOSTNAME=h\r\nGROUP=NO\r\n", "h", false, false, 10000, "", "NORDEN",
                     "tormip"}),
    test::ParamName());

// Without a way to ask for the server here, a client setting without a
// server name is rewritten once and then ends the start-up.
TEST_F(StartUpTest, AClientWithoutServerNameIsToldAndEndsAfterTheRewrite)
{
    // Client mode with an empty HOSTNAME.
    writeBytes(settingsFile(), "[LOCAL]\r\nHOSTNAME=\r\nSYSDIR=/x\r\n");
    ApplicationState().ServerMode = ServerModeKind::Client;
    EXPECT_EQ(expectInitFails(), kInitialFailure);
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].kind, MessageKind::Information);
    EXPECT_EQ(
        messages.shown()[0].text,
        "データベースサーバーのコンピュータ名が設定されていません。\r初期設定画面を開きます。");
    // The rewrite happened before the failure: the APPLICATION section is now present.
    EXPECT_NE(readBytes(settingsFile()).find("[APPLICATION]"), std::string::npos);
}

TEST_F(StartUpTest, ASettingsFolderThatCannotBeMadeEndsTheStartUp)
{
    // The common data folder is a file: nothing can be made below it.
    writeBytes(m_root / "common", "not a folder");
    // The common path is a file, so no folder can be made below it.
    EXPECT_EQ(expectInitFails(), kInitialFailure);
}

TEST_F(StartUpTest, AnUnreadableSettingsFileIsNotReplaced)
{
    // A folder at the settings path cannot be read as a file, and it must survive.
    fs::create_directories(settingsFile() / "inside");
    EXPECT_EQ(expectInitFails(), kInitialFailure);
    EXPECT_TRUE(fs::is_directory(settingsFile() / "inside"));
}

TEST_F(StartUpTest, AReadOnlySettingsFolderWithAnEmptyLocalSectionEndsTheStartUp)
{
    // Permission bits do not stop the superuser, so the write would succeed and the test would
    // prove nothing.
    if (geteuid() == 0) {
        GTEST_SKIP() << "permissions do not bind the superuser";
    }
    writeBytes(settingsFile(), "[LOCAL]\r\n");
    for (const char* sub : {"ini", "log", "temp"}) {
        fs::create_directories(dataRoot() / sub);
    }
    // Read and execute only: the file can be read, but rewriting the empty LOCAL section fails;
    // the subfolders made above already exist.
    fs::permissions(dataRoot(), fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_EQ(expectInitFails(), kInitialFailure);
    // Rights restored before reading back the unchanged file.
    fs::permissions(dataRoot(), fs::perms::owner_all);
    EXPECT_EQ(readBytes(settingsFile()), "[LOCAL]\r\n");
}

TEST_F(StartUpTest, StartApplicationShowsTheStoredFailure)
{
    writeBytes(m_root / "common", "not a folder");
    EXPECT_FALSE(StartApplication());
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].kind, MessageKind::Error);
    // The error is shown with a single Yes button.
    EXPECT_EQ(messages.shown()[0].buttons, MessageButtons::Yes);
    EXPECT_EQ(messages.shown()[0].text, kInitialFailure);
    // A failed start leaves no database module behind.
    EXPECT_EQ(existingDM(), nullptr);
}

TEST_F(StartUpTest, StartApplicationCreatesTheDatabaseModule)
{
    // A clean start creates the module and shows nothing.
    EXPECT_TRUE(StartApplication());
    EXPECT_NE(existingDM(), nullptr);
    EXPECT_TRUE(messages.shown().empty());
}

}  // namespace
}  // namespace rendo
