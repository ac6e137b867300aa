/*
 * Checks the copy, remove and rename helpers of the platform layer, each test in a fresh temporary
 * folder. The tests cover where copies go and what they keep, and they check that failures and
 * stops leave the target untouched with no temporary file beside it. They also check which path or
 * message each error names. The fixture gives every test one folder and one error string that the
 * helpers fill on failure. names() lists a folder sorted, so any leftover file makes an exact
 * comparison fail.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>

#include "common/StopRequest.h"
#include "platform/FileOperations.h"
#include "support/FileSystems.h"
#include "support/FileText.h"
#include "support/TemporaryFolder.h"

namespace rendo::platform {
namespace {

namespace fs = std::filesystem;

// Every name in a folder, so that a left-over temporary file shows.
std::vector<std::string> names(const std::string& folder)
{
    // Sorted because directory_iterator yields entries in no specified order.
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(folder)) {
        found.push_back(entry.path().filename().string());
    }
    std::sort(found.begin(), found.end());
    return found;
}

using Names = std::vector<std::string>;

// The error string is reused by every call in a test, so the table test clears it before each
// case.
class FileOperationsTest : public ::testing::Test {
protected:
    test::TemporaryFolder folder;
    std::string error;
};

TEST_F(FileOperationsTest, CopyOfAFileCreatesMissingFoldersAndKeepsModeAndTime)
{
    const auto source = folder.write("src/ndacc.fdb", "database");
    // The mode is set to 0640 and the time moved back 48 hours, so both differ from what a freshly
    // made file gets and the comparisons below mean something.
    fs::permissions(source, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    const auto time = fs::last_write_time(source) - std::chrono::hours(48);
    fs::last_write_time(source, time);

    ASSERT_TRUE(copyPath(source, folder / "new/deep/copy.fdb", error)) << error;
    EXPECT_EQ(test::fileText(folder / "new/deep/copy.fdb"), "database");
    EXPECT_EQ(fs::status(folder / "new/deep/copy.fdb").permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(fs::last_write_time(folder / "new/deep/copy.fdb"), time);
    // Only copy.fdb is there, so no temporary file used on the way stayed behind.
    EXPECT_EQ(names(folder / "new/deep"), Names{"copy.fdb"});
}

TEST_F(FileOperationsTest, CopyIntoAnExistingFolderKeepsTheName)
{
    const auto source = folder.write("src/ndacc.fdb", "database");
    fs::create_directory(folder / "target");
    // The folder must be recognised both with and without a trailing slash.
    for (const auto& target : {folder / "target", folder / "target/"}) {
        SCOPED_TRACE(target);
        ASSERT_TRUE(copyPath(source, target, error)) << error;
        EXPECT_EQ(test::fileText(folder / "target/ndacc.fdb"), "database");
    }
}

TEST_F(FileOperationsTest, CopyReplacesAnExistingFileWithoutAsking)
{
    const auto source = folder.write("a.txt", "new");
    // The target is longer than the source, so a copy that overwrote without truncating would read
    // "new and longer" instead of "new".
    const auto target = folder.write("b.txt", "old and longer");
    ASSERT_TRUE(copyPath(source, target, error)) << error;
    EXPECT_EQ(test::fileText(target), "new");
    EXPECT_EQ(names(folder.path()), (Names{"a.txt", "b.txt"}));
}

// A copy replaces what stands at the target, as the shell's copy does: a
// link is replaced, never written through, and a read-only file is replaced.
TEST_F(FileOperationsTest, CopyReplacesALinkOrAReadOnlyFileAtTheTarget)
{
    const auto source = folder.write("a.txt", "new");
    const auto original = folder.write("original.txt", "original");
    fs::create_symlink(original, folder / "link.txt");
    const auto readOnly = folder.write("read-only.txt", "old");
    // The file is left readable only, so the copy must replace it rather than open it for writing.
    fs::permissions(readOnly, fs::perms::owner_read);

    for (const auto& target : {folder / "link.txt", readOnly}) {
        SCOPED_TRACE(target);
        ASSERT_TRUE(copyPath(source, target, error)) << error;
        EXPECT_FALSE(fs::is_symlink(target));
        EXPECT_EQ(test::fileText(target), "new");
    }
    // The file the link named keeps its text, which shows the link was replaced and not written
    // through.
    EXPECT_EQ(test::fileText(original), "original");
    EXPECT_EQ(names(folder.path()), (Names{"a.txt", "link.txt", "original.txt", "read-only.txt"}));
}

TEST_F(FileOperationsTest, AFailedCopyLeavesTheTargetAsItWasAndNoTemporaryFile)
{
    const auto target = folder.write("out/ndacc.fdb", "precious");
    // Readable as a file, but reading its first byte fails.
    EXPECT_FALSE(copyFileAtomically("/proc/self/mem", target, error));
    // find() is used because the message may carry the path or a system detail after this text.
    EXPECT_NE(error.find("ファイルを複写できません。"), std::string::npos) << error;
    EXPECT_EQ(test::fileText(target), "precious");
    EXPECT_EQ(names(folder / "out"), Names{"ndacc.fdb"});
}

// A stop asked for during a long copy ends it; the target stays as it was.
TEST_F(FileOperationsTest, AStopDuringALongCopyKeepsTheTarget)
{
    // 3 << 20 is 3,145,728 bytes, large enough that the copy meets a stop check before it
    // finishes.
    const auto source = folder.write("src/ndacc.fdb", std::string(3 << 20, 'n'));
    const auto target = folder.write("out/ndacc.fdb", "precious");
    bool stopped = false;
    try {
        // While armed is alive, a pending stop makes the copy throw StopRequested. The stop is
        // requested before copyPath starts, so the first check it meets ends the copy.
        const StopPoints armed;
        requestStop(SIGTERM);
        copyPath(source, target, error);
    } catch (const StopRequested&) {
        stopped = true;
    }
    // Cleared outside the try so that the pending request cannot reach later tests in the same
    // process.
    clearStopRequest();
    EXPECT_TRUE(stopped);
    EXPECT_EQ(test::fileText(target), "precious");
    EXPECT_EQ(names(folder / "out"), Names{"ndacc.fdb"});
}

TEST_F(FileOperationsTest, CopyFailuresNameThePath)
{
    fs::create_directories(folder / "dir/sub");
    const auto file = folder.write("file.txt", "text");
    // Each case names the text its error must contain: the offending path where there is one,
    // otherwise a fixed message.
    struct {
        const char* name;
        std::string source;
        std::string target;
        std::string mentioned;
    } cases[] = {
        {"missing source", folder / "none.txt", folder / "x.txt", folder / "none.txt"},
        {"empty source", "", folder / "x.txt", "複写元または複写先がありません。"},
        {"empty target", file, "", "複写元または複写先がありません。"},
        {"folder over a file", folder / "dir", file, file},
        {"folder into itself", folder / "dir", folder / "dir/sub", "複写先が複写元のフォルダの中"},
        {"no match of a pattern", folder / "*.fdb", folder / "out", folder / "*.fdb"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared so that a case passes only on its own message, never on one left from an earlier
        // case.
        error.clear();
        EXPECT_FALSE(copyPath(c.source, c.target, error));
        EXPECT_NE(error.find(c.mentioned), std::string::npos) << error;
    }
    // None of the failed copies changed anything: the file keeps its text, dir/sub did not receive
    // a copy of dir, and the unmatched pattern made no out folder.
    EXPECT_EQ(test::fileText(file), "text");
    EXPECT_EQ(names(folder / "dir/sub"), Names{});
    EXPECT_FALSE(fs::exists(folder / "out"));
}

TEST_F(FileOperationsTest, CopyOfAFolderTakesEverythingInIt)
{
    folder.write("data/ndacc.fdb", "db");
    folder.write("data/sub/ndacc.ini", "ini");
    fs::create_directory(folder / "data/empty");
    // The link's target is relative, so it must be copied verbatim to keep pointing at the copy's
    // own ndacc.fdb.
    fs::create_symlink("ndacc.fdb", folder / "data/link");

    ASSERT_TRUE(copyPath(folder / "data", folder / "copy", error)) << error;
    EXPECT_EQ(names(folder / "copy"), (Names{"empty", "link", "ndacc.fdb", "sub"}));
    EXPECT_EQ(test::fileText(folder / "copy/sub/ndacc.ini"), "ini");
    // Links inside are copied as links, relative ones still pointing inside.
    EXPECT_TRUE(fs::is_symlink(folder / "copy/link"));
    EXPECT_EQ(fs::read_symlink(folder / "copy/link"), "ndacc.fdb");

    // Into an existing folder it goes below it, under its own name.
    ASSERT_TRUE(copyPath(folder / "data", folder / "copy", error)) << error;
    EXPECT_EQ(test::fileText(folder / "copy/data/sub/ndacc.ini"), "ini");
}

TEST_F(FileOperationsTest, ASourceThatIsALinkIsCopiedAsWhatItNames)
{
    // A working copy must never write through a link into the original.
    folder.write("real.fdb", "db");
    // The link is absolute and points at real.fdb; the copy must hold that file's contents as a
    // plain file.
    fs::create_symlink(folder / "real.fdb", folder / "link.fdb");
    ASSERT_TRUE(copyPath(folder / "link.fdb", folder / "work.fdb", error)) << error;
    EXPECT_FALSE(fs::is_symlink(folder / "work.fdb"));
    EXPECT_EQ(test::fileText(folder / "work.fdb"), "db");
}

TEST_F(FileOperationsTest, APatternCopiesEveryMatchIntoTheTargetFolder)
{
    folder.write("shared/ndacc.fdb", "db");
    folder.write("shared/ndacc.ini", "ini");
    folder.write("shared/other.fdb", "other");
    // local/a does not exist yet and is created as a folder. other.fdb does not match ndacc.* and
    // must not be copied.
    ASSERT_TRUE(copyPath(folder / "shared/ndacc.*", folder / "local/a", error)) << error;
    EXPECT_EQ(names(folder / "local/a"), (Names{"ndacc.fdb", "ndacc.ini"}));
    EXPECT_EQ(test::fileText(folder / "local/a/ndacc.ini"), "ini");
}

TEST_F(FileOperationsTest, RemoveTakesFilesFoldersAndLinksButNotWhatALinkNames)
{
    const auto file = folder.write("file.txt", "x");
    folder.write("tree/a/b/c.txt", "x");
    folder.write("kept/inside.txt", "x");
    fs::create_directory_symlink(folder / "kept", folder / "link");

    // link is a directory symlink, so removing it must delete only the link and leave
    // kept/inside.txt.
    for (const auto& path : {file, folder / "tree", folder / "link"}) {
        SCOPED_TRACE(path);
        ASSERT_TRUE(removePath(path, error)) << error;
        // symlink_status is used so that a link left behind, even a dangling one, would still
        // count as existing.
        EXPECT_FALSE(fs::exists(fs::symlink_status(path)));
    }
    EXPECT_TRUE(fs::exists(folder / "kept/inside.txt"));

    // Removing the same file a second time fails, and the message names its path in angle
    // brackets.
    EXPECT_FALSE(removePath(file, error));
    EXPECT_NE(error.find("ファイルを削除できません。<" + file + ">"), std::string::npos);
    EXPECT_FALSE(removePath("", error));
}

TEST_F(FileOperationsTest, RenameNeverReplacesAnExistingTarget)
{
    const auto source = folder.write("a.txt", "a");
    const auto target = folder.write("b.txt", "b");
    // The target already exists, so the rename is refused and both files keep their text.
    EXPECT_FALSE(renamePath(source, target, error));
    EXPECT_EQ(test::fileText(source), "a");
    EXPECT_EQ(test::fileText(target), "b");

    ASSERT_TRUE(renamePath(source, folder / "c.txt", error)) << error;
    EXPECT_FALSE(fs::exists(source));
    EXPECT_EQ(test::fileText(folder / "c.txt"), "a");

    // The source is gone after the earlier rename, so this call fails without creating d.txt.
    EXPECT_FALSE(renamePath(source, folder / "d.txt", error));
    EXPECT_FALSE(fs::exists(folder / "d.txt"));
}

TEST_F(FileOperationsTest, RenameMovesAFileToAnotherFileSystem)
{
    // Empty when no folder on a different file system is available, in which case the test is
    // skipped.
    const auto other = test::otherFileSystemFolder(folder.path());
    if (other.empty()) {
        GTEST_SKIP() << "no second file system at /dev/shm";
    }
    const auto source = folder.write("a.txt", "a");
    // Named after the unique temporary folder so that parallel runs do not collide. It lies
    // outside that folder, so it is removed by hand at the end.
    const auto target = other + "/" + fs::path(folder.path()).filename().string() + ".txt";
    ASSERT_TRUE(renamePath(source, target, error)) << error;
    EXPECT_FALSE(fs::exists(source));
    EXPECT_EQ(test::fileText(target), "a");
    fs::remove(target);
}

}  // namespace
}  // namespace rendo::platform
