#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <string>

#include "common/IniFile.h"
#include "platform/ClaimFile.h"
#include "platform/Environment.h"
#include "sample/SampleInstallation.h"
#include "support/FileText.h"
#include "support/ShellTestSupport.h"
#include "support/TemporaryFolder.h"

namespace rendo {
namespace {

namespace fs = std::filesystem;
using test::contains;

// The shared server: the sshfs mount scripts/test provides, else a local
// folder standing in for one.
fs::path sharedDrive(const fs::path& fallback)
{
    if (const auto mount = platform::environmentValue("RENDO_TEST_SHARED_MOUNT")) {
        std::cout << "[ shared server ] network file system (sshfs) at " << *mount << "\n";
        return fs::path(*mount) / ("headless-" + std::to_string(::getpid()));
    }
    std::cout << "[ shared server ] declared local folder (no RENDO_TEST_SHARED_MOUNT)\n";
    return fallback;
}

// Two installations, two computers, one shared folder: the command takes a
// data set kept there before the export and keeps it back after it, also
// after a stop signal, and is refused while the other computer holds it.
class HeadlessSharedTest : public ::testing::Test {
protected:
    // The installations are made once: each run leaves the data set kept
    // back on the server.
    static void SetUpTestSuite()
    {
        s_folder = std::make_unique<test::TemporaryFolder>();
        s_drive = sharedDrive(s_folder->path() / "share");
        fs::create_directories(s_drive);
        test::SampleSiteExtras extras;
        extras.sharedFolder = s_drive.string();
        extras.computerName = "PC-A";
        s_a = std::make_unique<test::SampleSite>(s_folder->path() / "pc-a", 1, 3, extras);
        extras.computerName = "PC-B";
        // The other computer reaches the share through a mount of its own
        // when there is a second one.
        if (const auto second = platform::environmentValue("RENDO_TEST_SHARED_MOUNT_B")) {
            extras.sharedFolder = (fs::path(*second) / s_drive.filename()).string();
        }
        s_b = std::make_unique<test::SampleSite>(s_folder->path() / "pc-b", 1, 3, extras);
        test::writeFile(s_folder->path() / "admin.pw", "admin\n");
    }
    static void TearDownTestSuite()
    {
        s_a.reset();
        s_b.reset();
        std::error_code ignored;
        fs::remove_all(s_drive, ignored);
        s_folder.reset();
    }
    void SetUp() override
    {
        ASSERT_TRUE(s_a && s_b);
        a = s_a.get();
        b = s_b.get();
        area = a->summary().sharedAreas.at(0);
        for (const test::SampleSite* site : {a, b}) {
            automatic(*site, true);
        }
    }

    static void automatic(const test::SampleSite& site, bool on)
    {
        IniFile settings(site.layout().iniDir + "/rendo-shared.ini");
        settings.writeInteger("OPERATOR100000010", "AUTOTRANSFER", on ? 1 : 0);
        ASSERT_TRUE(settings.flush());
    }
    test::ProgramRun exportOn(const test::SampleSite& site, const std::string& output)
    {
        const fs::path work = folder.path() / "work";
        fs::create_directories(work);
        return test::runExportProgram(
            work, site.environment(),
            {"--operator", "10", "--password-file", (folder.path() / "admin.pw").string(),
             site.layout().dataFolder(1), output});
    }
    std::string sharedKey(const char* key) const
    {
        return IniFile(area + "/ndacc.ini").readString("DATASTS", key);
    }
    long long kept(const test::SampleSite& site) const
    {
        return test::queryNumber(site.layout().systemDatabase,
                                 "SELECT KYOYULOCK FROM DATALIST WHERE REC=1");
    }

    static std::unique_ptr<test::TemporaryFolder> s_folder;
    static fs::path s_drive;
    static std::unique_ptr<test::SampleSite> s_a;
    static std::unique_ptr<test::SampleSite> s_b;
    const test::TemporaryFolder& folder = *s_folder;
    test::SampleSite* a = nullptr;
    test::SampleSite* b = nullptr;
    std::string area;
};

std::unique_ptr<test::TemporaryFolder> HeadlessSharedTest::s_folder;
fs::path HeadlessSharedTest::s_drive;
std::unique_ptr<test::SampleSite> HeadlessSharedTest::s_a;
std::unique_ptr<test::SampleSite> HeadlessSharedTest::s_b;

TEST_F(HeadlessSharedTest, TakesExportsAndKeepsBackInTurns)
{
    const std::string before = test::fileText(area + "/ndacc.fdb");
    for (const test::SampleSite* site : {a, b, a}) {
        const test::ProgramRun run = exportOn(*site, "out.xml");
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(kept(*site), 0);
        EXPECT_EQ(sharedKey("SHARE_STATUS"), "1");
        EXPECT_FALSE(fs::exists(area + "/.rendo-taken"));
    }
    EXPECT_TRUE(fs::is_regular_file(folder.path() / "work" / "out.xml"));
    // The data set went out and came back whole.
    EXPECT_EQ(test::fileText(a->layout().dataFolder(1) + "/ndacc.fdb").size(), before.size());

    // Held by the other computer: refused, nothing written, nothing moved.
    std::string error;
    ASSERT_EQ(platform::takeClaim(area + "/.rendo-taken",
                                  {"PC-B", "", b->layout().dataFolder(1), 1}, error),
              platform::ClaimOutcome::Taken);
    const test::ProgramRun refused = exportOn(*a, "refused.xml");
    EXPECT_EQ(refused.status, 2);
    EXPECT_TRUE(contains(refused.err, "共有データは現在使用されています。")) << refused.err;
    EXPECT_FALSE(fs::exists(folder.path() / "work" / "refused.xml"));
    EXPECT_EQ(kept(*a), 0);
    fs::remove(area + "/.rendo-taken");

    // Without automatic transfer a data set kept on the server is not used.
    automatic(*a, false);
    const test::ProgramRun notTaken = exportOn(*a, "off.xml");
    EXPECT_EQ(notTaken.status, 2);
    EXPECT_TRUE(contains(notTaken.err, "共有取得が行われていません")) << notTaken.err;
}

// A row that says this computer took the data set while the server knows
// nothing of it: used only when the copy here already went back.
TEST_F(HeadlessSharedTest, ARowTakenWithoutTheServersRecordIsNotTrusted)
{
    const std::string localInfo = a->layout().dataFolder(1) + "/ndacc.ini";
    const auto shareStatusHere = [&](int status) {
        IniFile info(localInfo);
        info.writeInteger("DATASTS", "SHARE_STATUS", status);
        ASSERT_TRUE(info.flush());
    };
    ASSERT_EQ(exportOn(*a, "first.xml").status, 0);
    test::runSql(a->layout().systemDatabase, "UPDATE DATALIST SET KYOYULOCK=1 WHERE REC=1");
    shareStatusHere(2);
    const test::ProgramRun orphaned = exportOn(*a, "orphaned.xml");
    EXPECT_EQ(orphaned.status, 2);
    EXPECT_TRUE(contains(orphaned.err, "取得した記録が共有サーバーにありません")) << orphaned.err;
    EXPECT_FALSE(fs::exists(area + "/.rendo-taken"));

    shareStatusHere(1);
    const test::ProgramRun mended = exportOn(*a, "mended.xml");
    EXPECT_EQ(mended.status, 0) << mended.err;
    EXPECT_EQ(kept(*a), 0);
    EXPECT_FALSE(fs::exists(area + "/.rendo-taken"));
}

TEST_F(HeadlessSharedTest, AStopSignalKeepsTheDataSetBack)
{
    const fs::path work = folder.path() / "work";
    fs::create_directories(work);
    const test::ProgramRun run = test::runExportProgramAndSignal(
        work, a->environment(),
        {"--operator", "10", "--password-file", (folder.path() / "admin.pw").string(),
         a->layout().dataFolder(1), "out.xml"},
        "【中間ﾌｧｲﾙ】", SIGTERM);
    EXPECT_EQ(run.status, 143) << run.err;
    EXPECT_EQ(kept(*a), 0);
    EXPECT_EQ(sharedKey("SHARE_STATUS"), "1");
    EXPECT_FALSE(fs::exists(area + "/.rendo-taken"));
    // The other computer gets it at once.
    const test::ProgramRun other = exportOn(*b, "b.xml");
    EXPECT_EQ(other.status, 0) << other.err;
}

}  // namespace
}  // namespace rendo
