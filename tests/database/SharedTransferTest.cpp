#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>

#include "common/ApplicationProfile.h"
#include "common/ApplicationState.h"
#include "common/IniFile.h"
#include "database/DataSetFiles.h"
#include "database/TDM.h"
#include "database/TDataInfomation.h"
#include "database/TDataSentakuListCtl.h"
#include "firebird/Attachment.h"
#include "firebird/Cursor.h"
#include "firebird/Statement.h"
#include "firebird/Transaction.h"
#include "platform/ClaimFile.h"
#include "platform/Environment.h"
#include "support/FileText.h"
#include "support/ScopedEnvironment.h"
#include "support/SettingsTestSupport.h"

namespace rendo {
namespace {

namespace fs = std::filesystem;

// The shared server of these tests: the sshfs mount scripts/test provides
// (RENDO_TEST_SHARED_MOUNT), else a local folder standing in for one.
std::string sharedServerRoot(const fs::path& fallback)
{
    static const bool told = [] {
        const auto mount = platform::environmentValue("RENDO_TEST_SHARED_MOUNT");
        std::cout << "[ shared server ] "
                  << (mount ? "network file system (sshfs) at " + *mount
                            : std::string("declared local folder (no RENDO_TEST_SHARED_MOUNT)"))
                  << "\n";
        return true;
    }();
    (void)told;
    if (const auto mount = platform::environmentValue("RENDO_TEST_SHARED_MOUNT")) {
        const fs::path root = fs::path(*mount) / ("t" + std::to_string(::getpid()) + "-" +
                                                  fallback.filename().string());
        fs::create_directories(root);
        return root.string();
    }
    return (fallback / "share").string();
}

class SharedTransferTest : public test::SettingsTest {
protected:
    void SetUp() override
    {
        SettingsTest::SetUp();
        m_profile = ApplicationProfile();
        FillDefaultProfile(ApplicationProfile());
        // Work folders are numbered below a "DATA" folder.
        ApplicationState().SystemDir = (folders.path() / "DATA").string();
        connectSystem();
        TSystemDef& state = ApplicationState();
        state.GroupId = 10000;
        state.OperatorCode = 10001;
        state.OperatorName = "一郎";
        environment.set("RENDO_COMPUTER_NAME", "PC-A");
        root = sharedServerRoot(folders.path());
        if (!platform::environmentValue("RENDO_TEST_SHARED_MOUNT")) {
            environment.set("RENDO_SHARED_DRIVES", root);
        }
        area = root + "/rididodorir/sv0001";
        makeDataSet(area, 1, "本社");
    }
    void TearDown() override
    {
        std::error_code ignored;
        if (platform::environmentValue("RENDO_TEST_SHARED_MOUNT")) {
            fs::remove_all(root, ignored);
        }
        ApplicationProfile() = m_profile;
        SettingsTest::TearDown();
    }

    static std::string database(const std::string& folder) { return folder + "/ndacc.fdb"; }

    // A data set whose table V holds value.
    static void makeDataSet(const std::string& folder, int value, const std::string& name)
    {
        fs::create_directories(folder);
        const std::string scratch = folder + "/.making.fdb";
        fb::Attachment attachment;
        fb::AttachOptions options;
        options.forcedWrites = false;
        attachment.create(scratch, options);
        {
            fb::Transaction ddl(attachment);
            ddl.start();
            fb::Statement(ddl, "CREATE TABLE V (X INTEGER)").execute();
            ddl.commit();
            fb::Transaction dml(attachment);
            dml.start();
            fb::Statement(dml, "INSERT INTO V (X) VALUES (" + std::to_string(value) + ")")
                .execute();
            dml.commit();
        }
        attachment.detach();
        fs::rename(scratch, database(folder));
        IniFile info(TDataInfomation::infoFileOf(folder));
        info.writeString("DATAINFO", "DATALISTNAME", name);
        info.writeInteger("DATASTS", "STATUS", 1);
        ASSERT_TRUE(info.flush());
    }
    static int valueIn(const std::string& folder)
    {
        fb::Attachment attachment;
        attachment.attach(database(folder));
        int value = 0;
        {
            fb::Transaction read(attachment);
            read.start();
            fb::Statement select(read, "SELECT X FROM V");
            fb::Cursor cursor = select.openCursor();
            if (cursor.fetch()) {
                value = cursor.getInt32("X").value_or(0);
            }
            cursor.close();
            read.commit();
        }
        attachment.detach();
        return value;
    }
    static void setValue(const std::string& folder, int value)
    {
        fb::Attachment attachment;
        attachment.attach(database(folder));
        {
            fb::Transaction write(attachment);
            write.start();
            fb::Statement(write, "UPDATE V SET X=" + std::to_string(value)).execute();
            write.commit();
        }
        attachment.detach();
    }
    static int shareStatusOf(const std::string& folder)
    {
        return IniFile(TDataInfomation::infoFileOf(folder))
            .readInteger("DATASTS", "SHARE_STATUS", 1);
    }
    std::string local(const char* name) const { return (folders.path() / name).string(); }

    // The area as a computer reaches it: "PC-B" through the second mount of
    // the share when there is one, as another computer would.
    std::string areaOf(const std::string& computer) const
    {
        const auto mount = platform::environmentValue("RENDO_TEST_SHARED_MOUNT");
        const auto second = platform::environmentValue("RENDO_TEST_SHARED_MOUNT_B");
        if (computer != "PC-B" || !mount || !second) {
            return area;
        }
        return *second + area.substr(mount->size());
    }
    std::int32_t take(const std::string& computer, const std::string& folder, bool quiet = true)
    {
        environment.set("RENDO_COMPUTER_NAME", computer);
        TDataInfomation information(DM());
        return information.TakeSharedData(areaOf(computer), folder, quiet);
    }
    std::int32_t keep(const std::string& computer, const std::string& folder, bool quiet = true)
    {
        environment.set("RENDO_COMPUTER_NAME", computer);
        TDataInfomation information(DM());
        return information.ReturnSharedData(areaOf(computer), folder, quiet);
    }

    TAppInfoRec m_profile;
    test::ScopedEnvironment environment;
    std::string root;
    std::string area;
};

// A data set goes out, is changed and comes back; meanwhile the other
// computer can neither take it nor put its own copy over it.
TEST_F(SharedTransferTest, TakeAndKeepCarryTheChangesAndExcludeTheOtherComputer)
{
    ASSERT_EQ(take("PC-A", local("a")), 1);
    EXPECT_EQ(valueIn(local("a")), 1);
    EXPECT_EQ(shareStatusOf(area), 2);
    EXPECT_EQ(shareStatusOf(local("a")), 2);
    EXPECT_TRUE(fs::exists(TDataInfomation::claimFileOf(area)));

    setValue(local("a"), 2);
    EXPECT_EQ(take("PC-B", local("b")), -1);
    makeDataSet(local("b"), 99, "古い写し");
    EXPECT_EQ(keep("PC-B", local("b")), -1);
    EXPECT_EQ(valueIn(area), 1);
    // Taking again on the holder keeps its live copy.
    EXPECT_EQ(take("PC-A", local("a")), 1);
    EXPECT_EQ(valueIn(local("a")), 2);

    ASSERT_EQ(keep("PC-A", local("a")), 1);
    EXPECT_EQ(valueIn(area), 2);
    EXPECT_EQ(shareStatusOf(area), 1);
    EXPECT_FALSE(fs::exists(TDataInfomation::claimFileOf(area)));
    // Kept once: a second keep from the same stale copy is refused.
    EXPECT_EQ(keep("PC-A", local("a")), -1);

    ASSERT_EQ(take("PC-B", local("b")), 1);
    EXPECT_EQ(valueIn(local("b")), 2);
}

// Two takers at the same moment: exactly one wins, and its copy opens.
TEST_F(SharedTransferTest, TwoTakesAtOnceHaveOneWinner)
{
    std::atomic<int> ready{0};
    std::int32_t answers[2] = {0, 0};
    const std::string targets[2] = {local("a"), local("b")};
    auto taker = [&](int index) {
        ready.fetch_add(1);
        while (ready.load() < 2) {
        }
        TDataInfomation information(DM());
        answers[index] =
            information.TakeSharedData(areaOf(index == 0 ? "PC-A" : "PC-B"), targets[index], true);
    };
    std::thread first(taker, 0);
    std::thread second(taker, 1);
    first.join();
    second.join();
    ASSERT_EQ(answers[0] + answers[1], 0) << answers[0] << " " << answers[1];
    const std::string& winner = answers[0] == 1 ? targets[0] : targets[1];
    const std::string& loser = answers[0] == 1 ? targets[1] : targets[0];
    EXPECT_EQ(valueIn(winner), 1);
    EXPECT_FALSE(fs::exists(database(loser)));
}

// The exclusive create decides among processes too, over the network file
// system when there is one.
TEST_F(SharedTransferTest, ClaimFileHasOneHolderAmongProcesses)
{
    constexpr int kProcesses = 6;
    pid_t children[kProcesses];
    for (int i = 0; i < kProcesses; ++i) {
        children[i] = ::fork();
        if (children[i] == 0) {
            // Half of them through each mount: two computers.
            const std::string claim = TDataInfomation::claimFileOf(areaOf(i % 2 ? "PC-B" : "PC-A"));
            std::string error;
            const auto outcome = platform::takeClaim(
                claim, {"PC-" + std::to_string(i), "", "/w", static_cast<long>(::getpid())}, error);
            ::_exit(outcome == platform::ClaimOutcome::Taken ? 0 : 1);
        }
    }
    int winners = 0;
    for (pid_t child : children) {
        int status = 0;
        ::waitpid(child, &status, 0);
        winners += WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 1 : 0;
    }
    EXPECT_EQ(winners, 1);
}

// What a process killed during a copy leaves, and that nothing of it counts.
TEST_F(SharedTransferTest, KilledCopyLeavesTheTargetAsItWas)
{
    // A database large enough that the kill usually lands inside the copy.
    const std::string big = local("big");
    makeDataSet(big, 5, "大");
    fs::resize_file(database(big), fs::file_size(database(big)) + (std::uintmax_t{64} << 20));
    const std::string target = local("target");
    makeDataSet(target, 7, "元");
    const std::string before = test::fileText(database(target));

    const pid_t child = ::fork();
    if (child == 0) {
        std::string error;
        copyDataSetFiles(big, target, "ndacc.fdb", error);
        ::_exit(0);
    }
    ::usleep(20000);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);

    const std::string after = test::fileText(database(target));
    EXPECT_TRUE(after == before || after == test::fileText(database(big)))
        << "the target database is a mixture";
    // The next copy clears what the killed one left.
    std::string error;
    ASSERT_TRUE(copyDataSetFiles(area, target, "ndacc.fdb", error)) << error;
    EXPECT_EQ(valueIn(target), 1);
    for (const auto& entry : fs::directory_iterator(target)) {
        EXPECT_EQ(entry.path().string().find(kCopyInProgressSuffix), std::string::npos)
            << entry.path();
    }
}

// A killed take leaves the claim with its taker: the others stay out, the
// taker takes again.
TEST_F(SharedTransferTest, InterruptedTakeIsFinishedByItsTaker)
{
    std::string error;
    ASSERT_EQ(
        platform::takeClaim(
            TDataInfomation::claimFileOf(area),
            {"PC-A", platform::machineIdentity(), fs::absolute(local("a")).string(), 1}, error),
        platform::ClaimOutcome::Taken);
    EXPECT_EQ(take("PC-B", local("b")), -1);
    EXPECT_EQ(take("PC-A", local("a")), 1);
    EXPECT_EQ(valueIn(local("a")), 1);
}

// Files that are no sound database, a missing area or server, and links out
// of the share end in a message; nothing is copied.
TEST_F(SharedTransferTest, BadSourcesAreRefusedAndTouchNothing)
{
    // Not a database.
    {
        std::ofstream(database(area), std::ios::binary | std::ios::trunc) << "not a database";
        TDataInfomation information(DM());
        EXPECT_THROW(information.TakeSharedData(area, local("a"), false), SharedTransferError);
        EXPECT_FALSE(fs::exists(database(local("a"))));
        EXPECT_FALSE(fs::exists(TDataInfomation::claimFileOf(area)));
        EXPECT_EQ(shareStatusOf(area), 1);
    }
    // The database file a link to a file elsewhere.
    {
        makeDataSet(local("elsewhere"), 3, "外");
        fs::remove(database(area));
        fs::create_symlink(database(local("elsewhere")), database(area));
        EXPECT_EQ(take("PC-A", local("a")), 0);
        EXPECT_FALSE(fs::exists(database(local("a"))));
    }
    // The area gone, then the whole server.
    {
        fs::remove_all(area);
        TDataInfomation information(DM());
        try {
            information.TakeSharedData(area, local("a"), false);
            ADD_FAILURE() << "no failure";
        } catch (const SharedTransferError& error) {
            EXPECT_TRUE(test::contains(error.what(), "共有サーバーが起動していない"));
        }
        EXPECT_EQ(information.TakeSharedData(area, local("a"), true), 0);
        const std::string gone = root + "/absent/rididodorir/sv0001";
        makeDataSet(local("c"), 4, "手元");
        EXPECT_THROW(information.ReturnSharedData(gone, local("c"), false), SharedTransferError);
        EXPECT_FALSE(fs::exists(root + "/absent"));
    }
    // A damaged copy here is never sent.
    {
        std::ofstream(database(local("c")), std::ios::binary | std::ios::trunc) << "garbage";
        TDataInfomation information(DM());
        EXPECT_EQ(information.ReturnSharedData(area, local("c"), true), 0);
        EXPECT_FALSE(fs::exists(area));
    }
}

// A copy that a program of this computer has in use is neither sent back
// nor replaced: the program would go on writing into it while the server's
// copy is free for another computer.
TEST_F(SharedTransferTest, ACopyInUseHereIsNeitherKeptNorReplaced)
{
    makeDataSet(local("b"), 5, "使用中");
    IniFile other(TDataInfomation::infoFileOf(local("b")));
    other.writeInteger("DATASTS", "STATUS", DataStatusInUse);
    ASSERT_TRUE(other.flush());
    EXPECT_EQ(take("PC-B", local("b")), -1);
    EXPECT_EQ(valueIn(local("b")), 5);
    EXPECT_FALSE(fs::exists(TDataInfomation::claimFileOf(area)));

    ASSERT_EQ(take("PC-A", local("a")), 1);
    setValue(local("a"), 2);
    IniFile use(TDataInfomation::infoFileOf(local("a")));
    use.writeInteger("DATASTS", "STATUS", DataStatusInUse);
    ASSERT_TRUE(use.flush());
    EXPECT_EQ(keep("PC-A", local("a")), -1);
    EXPECT_TRUE(fs::exists(TDataInfomation::claimFileOf(area)));
    EXPECT_EQ(valueIn(area), 1);
}

// A row may name any path: only an area inside the product's shared folder
// on a shared drive, reached without symbolic links, is taken or written.
TEST_F(SharedTransferTest, PathsOutsideTheSharedFolderAreRefused)
{
    const std::string outside = local("elsewhere") + "/rididodorir/sv0001";
    makeDataSet(outside, 8, "外");
    makeDataSet(local("mine"), 9, "手元");
    fs::create_directory_symlink(outside, root + "/rididodorir/sv0009");
    fs::create_directories(root + "/other");
    makeDataSet(root + "/other/sv0001", 10, "別");
    struct Case {
        const char* name;
        std::string area;
    };
    const Case cases[] = {
        {"not on a shared drive", outside},
        {"a link out of the share", root + "/rididodorir/sv0009"},
        {"dot-dot out of the share", root + "/rididodorir/sv0001/../../../elsewhere"},
        {"dot-dot behind a link", root + "/rididodorir/sv0009/../sv0001"},
        {"not below the shared folder", root + "/other/sv0001"},
    };
    for (const Case& c : cases) {
        TDataInfomation information(DM());
        try {
            information.TakeSharedData(c.area, local("a"), false);
            ADD_FAILURE() << c.name << ": taken";
        } catch (const SharedTransferError& error) {
            EXPECT_TRUE(test::contains(error.what(), "共有サーバーのデータ領域ではない") ||
                        test::contains(error.what(), "共有サーバーが起動していない"))
                << c.name << ": " << error.what();
        }
        EXPECT_EQ(information.ReturnSharedData(c.area, local("mine"), true), 0) << c.name;
        EXPECT_FALSE(fs::exists(database(local("a")))) << c.name;
    }
    EXPECT_EQ(valueIn(outside), 8);
    EXPECT_EQ(valueIn(root + "/other/sv0001"), 10);
}

// The holder is the computer's name, its machine identity and its folder:
// computers cloned from one image share a name, not the identity.
TEST_F(SharedTransferTest, AClaimIsOnlyItsOwnHoldersOwn)
{
    const std::string claim = TDataInfomation::claimFileOf(area);
    const platform::ClaimHolder first{"PC-A", "machine-1", "/w/0001", 1};
    std::string error;
    ASSERT_EQ(platform::takeClaim(claim, first, error), platform::ClaimOutcome::Taken) << error;
    struct Case {
        const char* name;
        platform::ClaimHolder holder;
        platform::ClaimOutcome outcome;
    };
    const Case cases[] = {
        {"the holder again",
         {"PC-A", "machine-1", "/w/0001", 2},
         platform::ClaimOutcome::AlreadyOurs},
        {"a clone", {"PC-A", "machine-2", "/w/0001", 1}, platform::ClaimOutcome::HeldByAnother},
        {"another folder",
         {"PC-A", "machine-1", "/w/0002", 1},
         platform::ClaimOutcome::HeldByAnother},
        {"another computer",
         {"PC-B", "machine-1", "/w/0001", 1},
         platform::ClaimOutcome::HeldByAnother},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::takeClaim(claim, c.holder, error), c.outcome) << c.name;
    }
    // Never seen empty, and nothing of the holders' own files left beside it.
    platform::ClaimHolder read;
    EXPECT_TRUE(platform::readClaim(claim, read));
    EXPECT_EQ(read.machine, "machine-1");
    for (const auto& entry : fs::directory_iterator(area)) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name == ".rendo-taken" || name.rfind("ndacc.", 0) == 0) << name;
    }
}

// A consolidation travels whole: a member that cannot be taken gives the
// family back; a keep cut short after some members went back finishes.
TEST_F(SharedTransferTest, AConsolidationIsTakenAndKeptWhole)
{
    IniFile parentInfo(TDataInfomation::infoFileOf(area));
    parentInfo.writeInteger("DATAINFO", "GASSANKBN", 1);
    ASSERT_TRUE(parentInfo.flush());
    makeDataSet(area + "/1", 21, "子1");
    makeDataSet(area + "/2", 22, "子2");
    runOnSystem(
        "INSERT INTO DATALIST(GROUPID,REC,PASNAME,ENTTEXT,NETDRIVE,KYOYULOCK,NENDO,GASSAN) "
        "VALUES(10000,1,'" +
        area + "','本社',1,0,1,1)");
    const std::string work = ApplicationState().SystemDir + "/0001";
    TDataSentakuListCtl store(DM());
    const auto claimOf = [](const std::string& folder) {
        return fs::exists(TDataInfomation::claimFileOf(folder));
    };

    // Member 2 is held elsewhere: nothing is taken.
    std::string error;
    ASSERT_EQ(platform::takeClaim(TDataInfomation::claimFileOf(area + "/2"),
                                  {"PC-B", "", "/b/0001/2", 1}, error),
              platform::ClaimOutcome::Taken);
    TDataSentakuRec record;
    ASSERT_EQ(store.ReadSharedData(work, record), 1);
    EXPECT_EQ(store.CheckSharedData(record, true), 0);
    EXPECT_FALSE(claimOf(area));
    EXPECT_FALSE(claimOf(area + "/1"));
    EXPECT_EQ(systemValue("SELECT KYOYULOCK FROM DATALIST WHERE REC=1"), "0");
    fs::remove(TDataInfomation::claimFileOf(area + "/2"));

    // Taken whole, then kept after member 1 already went back alone.
    ASSERT_EQ(store.ReadSharedData(work, record), 1);
    ASSERT_EQ(store.CheckSharedData(record, true), 1);
    EXPECT_EQ(valueIn(work + "/1"), 21);
    EXPECT_EQ(valueIn(work + "/2"), 22);
    EXPECT_TRUE(claimOf(area + "/1") && claimOf(area + "/2"));
    setValue(work + "/2", 32);
    TDataInfomation information(DM());
    ASSERT_EQ(information.ReturnSharedData(area + "/1", work + "/1", true), 1);
    ASSERT_EQ(store.ReadSharedData(work, record), 1);
    ASSERT_EQ(store.CheckSharedDataReturn(record, true), 1);
    EXPECT_FALSE(claimOf(area) || claimOf(area + "/1") || claimOf(area + "/2"));
    EXPECT_EQ(valueIn(area + "/1"), 21);
    EXPECT_EQ(valueIn(area + "/2"), 32);
}

// A kept data set whose area was deleted on the server: the area is made
// again (after saying so) and gets the data set.
TEST_F(SharedTransferTest, KeepMakesADeletedAreaAgain)
{
    ASSERT_EQ(take("PC-A", local("a")), 1);
    fs::remove_all(area);
    TDataInfomation information(DM());
    EXPECT_EQ(information.ReturnSharedData(area, local("a"), false), 1);
    ASSERT_FALSE(messages.shown().empty());
    EXPECT_TRUE(test::contains(messages.shown().back().text, "データ領域を作成します"));
    EXPECT_EQ(valueIn(area), 1);
}

// Through the data list store: the row's shared lock follows, and another
// computer's hold is shown with the box.
TEST_F(SharedTransferTest, StoreReceivesAndReturnsTheRowsDataSet)
{
    runOnSystem(
        "INSERT INTO DATALIST(GROUPID,REC,PASNAME,ENTTEXT,NETDRIVE,KYOYULOCK,NENDO) "
        "VALUES(10000,1,'" +
        area + "','本社',1,0,1)");
    const std::string work = ApplicationState().SystemDir + "/0001";
    TDataSentakuListCtl store(DM());
    TDataSentakuRec record;
    ASSERT_EQ(store.ReadSharedData(work, record), 1);
    EXPECT_EQ(record.PASNAME, area);
    EXPECT_EQ(record.LocalPath, work);
    EXPECT_EQ(record.NETDRIVE, 1);

    EXPECT_EQ(store.CheckSharedData(record, false), 1);
    EXPECT_EQ(systemValue("SELECT KYOYULOCK FROM DATALIST WHERE REC=1"), "1");
    EXPECT_EQ(valueIn(work), 1);

    ASSERT_EQ(store.CheckSharedDataReturn(record, false), 1);
    EXPECT_EQ(systemValue("SELECT KYOYULOCK FROM DATALIST WHERE REC=1"), "0");

    ASSERT_EQ(take("PC-B", local("b")), 1);
    environment.set("RENDO_COMPUTER_NAME", "PC-A");
    messages.clear();
    EXPECT_EQ(store.CheckSharedData(record, false), -1);
    ASSERT_FALSE(messages.shown().empty());
    EXPECT_TRUE(test::contains(messages.shown().back().text, "共有データは現在使用されています。"));
    EXPECT_EQ(messages.shown().back().caption, "選択データの状態");
    EXPECT_EQ(systemValue("SELECT KYOYULOCK FROM DATALIST WHERE REC=1"), "0");
}

}  // namespace
}  // namespace rendo
