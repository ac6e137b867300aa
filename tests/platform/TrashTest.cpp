/*
 * Tests moveToTrash and its helpers against a Trash folder placed inside a temporary folder. The
 * fixture points XDG_DATA_HOME at folder/data, so every move lands in folder/data/Trash, with its
 * files and info subfolders; trashed and info build the paths expected there. ScopedEnvironment
 * restores the variables and TemporaryFolder removes everything after each test. The error member
 * is filled by moveToTrash on failure and streamed into failed assertions.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "platform/Trash.h"
#include "support/FileSystems.h"
#include "support/FileText.h"
#include "support/ScopedEnvironment.h"
#include "support/TemporaryFolder.h"

namespace rendo::platform {
namespace {

namespace fs = std::filesystem;

class TrashTest : public ::testing::Test {
protected:
    // Set before any test body runs, so no test touches the user's own Trash.
    TrashTest() { environment.set("XDG_DATA_HOME", folder / "data"); }

    std::string trashed(const std::string& name) const
    {
        return folder / ("data/Trash/files/" + name);
    }
    std::string info(const std::string& name) const
    {
        // An entry is named after the name the item got in files, so "report.2.txt" has
        // "report.2.txt.trashinfo".
        return folder / ("data/Trash/info/" + name + ".trashinfo");
    }

    test::TemporaryFolder folder;
    test::ScopedEnvironment environment;
    std::string error;
};

TEST_F(TrashTest, TheTrashFolderFollowsXdgDataHome)
{
    // An absolute XDG_DATA_HOME holds the Trash directly. A relative value counts the same as an
    // unset one, so both fall back to HOME/.local/share.
    EXPECT_EQ(trashFolder(), folder / "data/Trash");
    // XDG base directories ignore a relative value.
    environment.set("XDG_DATA_HOME", "relative");
    environment.set("HOME", folder / "home");
    EXPECT_EQ(trashFolder(), folder / "home/.local/share/Trash");
    environment.unset("XDG_DATA_HOME");
    EXPECT_EQ(trashFolder(), folder / "home/.local/share/Trash");
}

TEST_F(TrashTest, AFileGoesToFilesWithAnInfoEntry)
{
    // Only the file name reaches files/; the folder holding it, with its space and multibyte name,
    // shows up only in the info entry's Path.
    const auto file = folder.write("会計 データ/ndacc.fdb", "db");
    ASSERT_TRUE(moveToTrash(file, error)) << error;
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(test::fileText(trashed("ndacc.fdb")), "db");

    // The entry must be exactly these three lines. Path is the percent-encoded form and
    // DeletionDate has seconds and no zone.
    const std::regex expected("\\[Trash Info\\]\nPath=" + trashInfoPath(file) +
                              "\nDeletionDate=\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\n");
    EXPECT_TRUE(std::regex_match(test::fileText(info("ndacc.fdb")), expected))
        << test::fileText(info("ndacc.fdb"));
    // Private to the user, as freedesktop.org recommends.
    for (const char* made : {"data/Trash", "data/Trash/files", "data/Trash/info"}) {
        SCOPED_TRACE(made);
        // Each folder the move created is mode 0700: owner read, write and execute only.
        EXPECT_EQ(fs::status(folder / made).permissions(), fs::perms::owner_all);
    }
}

TEST_F(TrashTest, InfoPathsArePercentEncoded)
{
    // Unreserved characters pass through, while space, '%', '?' and '#' are encoded. Each UTF-8
    // byte becomes uppercase hex, so "会計" turns into six escapes.
    struct {
        std::string path;
        std::string expected;
    } cases[] = {
        {"/data/a-b_c.d~e/F9", "/data/a-b_c.d~e/F9"},
        {"/a b/c%d", "/a%20b/c%25d"},
        {"/会計", "/%E4%BC%9A%E8%A8%88"},
        {"/x?y#z", "/x%3Fy%23z"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(trashInfoPath(c.path), c.expected);
    }
}

TEST_F(TrashTest, ANameTheTrashHoldsGetsANumberBeforeItsExtension)
{
    struct {
        std::string name;
        std::vector<std::string> trashedAs;
    } cases[] = {
        {"report.txt", {"report.txt", "report.2.txt", "report.3.txt"}},
        {"archive.tar.gz", {"archive.tar.gz", "archive.2.tar.gz"}},
        {"noext", {"noext", "noext.2"}},
        {".hidden", {".hidden", ".hidden.2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (std::size_t i = 0; i < c.trashedAs.size(); ++i) {
            // Each round writes the same name again with the round number as content, so the
            // content shows which round got which name. The number goes before the first dot after
            // the start: "archive.tar.gz" becomes "archive.2.tar.gz", while ".hidden" has no
            // extension and becomes ".hidden.2".
            const auto file = folder.write("work/" + c.name, std::to_string(i));
            ASSERT_TRUE(moveToTrash(file, error)) << error;
            EXPECT_EQ(test::fileText(trashed(c.trashedAs[i])), std::to_string(i));
            EXPECT_TRUE(fs::exists(info(c.trashedAs[i])));
        }
    }
}

TEST_F(TrashTest, AFolderGoesWholeAndALinkGoesWithoutWhatItNames)
{
    folder.write("data set/sub/ndacc.fdb", "db");
    // The trailing slash still trashes the folder under its own name, with everything in it.
    ASSERT_TRUE(moveToTrash(folder / "data set/", error)) << error;
    EXPECT_FALSE(fs::exists(folder / "data set"));
    EXPECT_EQ(test::fileText(trashed("data set/sub/ndacc.fdb")), "db");

    folder.write("kept/file", "x");
    fs::create_directory_symlink(folder / "kept", folder / "link");
    // The symlink itself is moved; the folder it names keeps its file.
    ASSERT_TRUE(moveToTrash(folder / "link", error)) << error;
    EXPECT_TRUE(fs::is_symlink(trashed("link")));
    EXPECT_TRUE(fs::exists(folder / "kept/file"));
}

TEST_F(TrashTest, FailuresMoveNothingAndLeaveNoInfoEntry)
{
    EXPECT_FALSE(moveToTrash(folder / "missing", error));
    // The message carries the path in angle brackets.
    EXPECT_NE(error.find("ごみ箱へ移動できません。<" + folder / "missing" + ">"), std::string::npos)
        << error;
    // An empty path and ".." are both refused.
    EXPECT_FALSE(moveToTrash("", error));
    EXPECT_FALSE(moveToTrash(folder / "..", error));

    // The Trash cannot be made where a file stands.
    const auto file = folder.write("kept.txt", "x");
    // A regular file named Trash stands where the Trash folder must be made, so the move fails and
    // the file stays.
    folder.write("blocked/Trash", "not a folder");
    environment.set("XDG_DATA_HOME", folder / "blocked");
    EXPECT_FALSE(moveToTrash(file, error));
    EXPECT_TRUE(fs::exists(file));
}

TEST_F(TrashTest, AnItemOnAnotherFileSystemIsRefusedAndStays)
{
    // otherFileSystemFolder answers empty when it finds no second file system, and the test is
    // then skipped.
    const auto other = test::otherFileSystemFolder(folder.path());
    if (other.empty()) {
        GTEST_SKIP() << "no second file system at /dev/shm";
    }
    const auto file = folder.write("ndacc.fdb", "db");
    const auto otherData = other + "/" + fs::path(folder.path()).filename().string();
    // The Trash is placed on the other file system, so the move is refused with its own message.
    environment.set("XDG_DATA_HOME", otherData);
    EXPECT_FALSE(moveToTrash(file, error));
    EXPECT_EQ(error,
              "ごみ箱と別のファイルシステムにあるため、ごみ箱へ移動できません。<" + file + ">");
    EXPECT_EQ(test::fileText(file), "db");
    // fs::is_empty needs the folder to exist, so the info folder is made even though no entry is
    // left in it.
    EXPECT_TRUE(fs::is_empty(otherData + "/Trash/info"));
    // TemporaryFolder only removes its own folder, so the data made on the other file system is
    // removed here.
    fs::remove_all(otherData);
}

}  // namespace
}  // namespace rendo::platform
