/*
 * Tests ForceFolder, ListSubfolders and GetShortPath against temporary folders. ForceFolder
 * reports whether an absolute folder exists afterwards, creating any missing levels, and fails for
 * empty, relative and drive-style paths and for paths under a file or an unwritable folder.
 * ListSubfolders replaces the list with the sorted subfolders, as bare names in mode 1 and as full
 * paths in other modes. GetShortPath makes an existing path absolute and canonical, and throws
 * ConversionError for one that is missing.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "platform/ConversionError.h"
#include "platform/FileUtils.h"
#include "support/TemporaryFolder.h"

namespace rendo::platform {
namespace {

namespace fs = std::filesystem;

TEST(ForceFolderTest, ExistingFoldersAndNewNestedOnes)
{
    test::TemporaryFolder folder;
    struct {
        std::string path;
        bool expected;
    } cases[] = {
        {"/", true},
        {"//", true},
        {folder.path().string(), true},
        {folder.path().string() + "/", true},
        {folder / "a/b/c", true},
        {folder / "a/b/c", true},
        {folder / "x/y/", true},
        {folder / "会社/データ", true},
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(ForceFolder(c.path), c.expected);
        if (c.expected) {
            EXPECT_TRUE(fs::is_directory(c.path));
        }
    }
}

TEST(ForceFolderTest, CreatesNothingForDriveFormsAndRelativePaths)
{
    test::TemporaryFolder folder;
    const auto previous = fs::current_path();
    // The working directory is moved into the empty temporary folder, so anything a relative path
    // created would appear there. It is restored at the end.
    fs::current_path(folder.path());
    for (const char* path : {"X:\\", "X:", "Y:/data", "relative/folder"}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(ForceFolder(path));
    }
    // An empty folder shows that none of the four paths created anything.
    EXPECT_TRUE(fs::is_empty(folder.path()));
    fs::current_path(previous);
}

TEST(ForceFolderTest, FailsUnderAFile)
{
    test::TemporaryFolder folder;
    const auto file = folder.write("file", "x");
    EXPECT_FALSE(ForceFolder(file));
    // A path below a regular file fails at every depth, and the file itself is left in place.
    EXPECT_FALSE(ForceFolder(file + "/sub"));
    EXPECT_FALSE(ForceFolder(file + "/sub/deeper"));
    EXPECT_TRUE(fs::is_regular_file(file));
}

TEST(ForceFolderTest, FailsUnderAnUnwritableFolder)
{
    // The superuser is not bound by mode bits, so the expected failure would not happen.
    if (geteuid() == 0) {
        GTEST_SKIP() << "permissions do not bind the superuser";
    }
    test::TemporaryFolder folder;
    fs::create_directory(folder / "locked");
    // Only the owner's write bit is removed, so the folder can still be read and searched.
    fs::permissions(folder / "locked", fs::perms::owner_write, fs::perm_options::remove);
    EXPECT_FALSE(ForceFolder(folder / "locked/a/b"));
    // A failed call leaves no partly created tree.
    EXPECT_FALSE(fs::exists(folder / "locked/a"));
}

class ListSubfoldersTest : public ::testing::Test {
protected:
    // Six entries count as folders: the five real ones, including a hidden name, a multibyte name
    // and a name with a space, plus link-to-b. link-to-file and dangling, which points at a
    // missing gone, do not count, and b/nested is one level too deep.
    ListSubfoldersTest()
    {
        for (const char* name : {"b", "A", ".hidden", "データ", "a b"}) {
            fs::create_directory(m_folder / name);
        }
        m_folder.write("file.txt", "x");
        m_folder.write("b/nested/deeper.txt", "x");
        fs::create_directory_symlink(m_folder / "b", m_folder / "link-to-b");
        fs::create_symlink(m_folder / "file.txt", m_folder / "link-to-file");
        fs::create_directory_symlink(m_folder / "gone", m_folder / "dangling");
    }

    test::TemporaryFolder m_folder;
};

TEST_F(ListSubfoldersTest, NamesOnlySortedWithHiddenAndLinkedFolders)
{
    // The stale entry shows that the list is replaced rather than appended to.
    std::vector<std::string> list{"stale"};
    ListSubfolders(m_folder.path().string(), 1, list);
    // The expected order is byte order: '.' before 'A', 'A' before 'a', and multibyte UTF-8 names
    // after all ASCII names.
    EXPECT_EQ(list, (std::vector<std::string>{".hidden", "A", "a b", "b", "link-to-b", "データ"}));
}

TEST_F(ListSubfoldersTest, FullPathsForAnyOtherMode)
{
    for (int mode : {0, 2}) {
        SCOPED_TRACE(mode);
        std::vector<std::string> list;
        ListSubfolders(m_folder.path().string(), mode, list);
        ASSERT_EQ(list.size(), 6u);
        EXPECT_EQ(list.front(), m_folder / ".hidden");
        EXPECT_EQ(list.back(), m_folder / "データ");
    }
    std::vector<std::string> list;
    // With a trailing slash, the full paths still come out with a single separator.
    ListSubfolders(m_folder.path().string() + "/", 0, list);
    ASSERT_FALSE(list.empty());
    EXPECT_EQ(list.front(), m_folder / ".hidden");
}

TEST_F(ListSubfoldersTest, NothingToListEmptiesTheList)
{
    // A blank name, a missing path, a file and a folder with no subfolders each leave the list
    // empty.
    for (const std::string& folder : {std::string(), std::string("   "), m_folder / "missing",
                                      m_folder / "file.txt", m_folder / "A"}) {
        SCOPED_TRACE(folder);
        std::vector<std::string> list{"stale"};
        ListSubfolders(folder, 1, list);
        EXPECT_TRUE(list.empty());
    }
}

TEST(GetShortPathTest, ExistingPathsBecomeAbsoluteAndCanonical)
{
    test::TemporaryFolder folder;
    const auto file = folder.write("sub/file.xml", "x");
    fs::create_directory_symlink(folder / "sub", folder / "link");
    EXPECT_EQ(GetShortPath(file), file);
    EXPECT_EQ(GetShortPath(folder / "sub/../sub//file.xml"), file);
    EXPECT_EQ(GetShortPath(folder / "link/file.xml"), file);
    // The trailing slash is dropped from the result.
    EXPECT_EQ(GetShortPath(folder / "sub/"), folder / "sub");

    const auto saved = fs::current_path();
    // A relative name is resolved against the current directory, which is restored afterwards.
    fs::current_path(folder / "sub");
    EXPECT_EQ(GetShortPath("file.xml"), file);
    fs::current_path(saved);
}

TEST(GetShortPathTest, MissingFileRaisesConversionError)
{
    test::TemporaryFolder folder;
    // The empty path is treated as a missing file and raises the same error.
    for (const std::string& path : {folder / "missing.fdb", folder / "missing/x", std::string()}) {
        SCOPED_TRACE(path);
        try {
            GetShortPath(path);
            ADD_FAILURE() << "no error";
        } catch (const ConversionError& error) {
            EXPECT_STREQ(error.what(), "ファイルが見つかりません。");
        }
    }
}

}  // namespace
}  // namespace rendo::platform
