/*
 * Tests the mode-name parsers and the file and folder operations that act only on paths a
 * DataFolderGuard accepts. FileOperationsTest creates data/0001/ndacc.fdb inside the guarded root
 * and outside/keep/secret beside it, then runs each operation through the helpers file() and
 * folder(). These pass the paths as strings to runFileOperation and runDirectoryOperation and
 * return their success flag. The tests check both that flag and the state left on disk, so a
 * refused call must also leave the files unchanged.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "FileOperations.h"
#include "support/TemporaryFolder.h"

namespace rendo::udr {
namespace {

namespace fs = std::filesystem;

// Names match without regard to case but otherwise exactly: a trailing blank, a plural or an
// unknown name gives nullopt, and each parser knows only its own three names.
TEST(FileModeTest, AcceptsTheSixNamesInAnyCase)
{
    EXPECT_EQ(parseFileMode("FExist"), FileMode::FExist);
    EXPECT_EQ(parseFileMode("fcopy"), FileMode::FCopy);
    EXPECT_EQ(parseFileMode("FDEL"), FileMode::FDel);
    EXPECT_EQ(parseDirectoryMode("DExist"), DirectoryMode::DExist);
    EXPECT_EQ(parseDirectoryMode("mkdir"), DirectoryMode::MkDir);
    EXPECT_EQ(parseDirectoryMode("RmDir"), DirectoryMode::RmDir);
    for (const char* other : {"", "FMOVE", "FEXIST ", "DEXIST", "FEXISTS"}) {
        SCOPED_TRACE(other);
        EXPECT_EQ(parseFileMode(other), std::nullopt);
    }
    EXPECT_EQ(parseDirectoryMode("FEXIST"), std::nullopt);
}

class FileOperationsTest : public ::testing::Test {
protected:
    // The guard's root is data; outside sits next to it so that refusals can be checked against
    // real files.
    void SetUp() override
    {
        fs::create_directories(data() / "0001");
        fs::create_directories(outside() / "keep");
        write(data() / "0001" / "ndacc.fdb", "company");
        write(outside() / "keep" / "secret", "secret");
    }

    // Writes through a temporary stream, which is flushed and closed at the end of the statement,
    // before any later line reads the file.
    static void write(const fs::path& p, const std::string& text) { std::ofstream(p) << text; }
    // Copies the file's whole content through its stream buffer into a string.
    static std::string read(const fs::path& p)
    {
        std::ostringstream text;
        text << std::ifstream(p).rdbuf();
        return text.str();
    }

    fs::path data() const { return m_folder.path() / "data"; }
    fs::path outside() const { return m_folder.path() / "outside"; }
    // b defaults to an empty path, so modes that take one path pass an empty second string.
    bool file(FileMode mode, const fs::path& a, const fs::path& b = {}) const
    {
        return runFileOperation(m_guard, mode, a.string(), b.string());
    }
    bool folder(DirectoryMode mode, const fs::path& p) const
    {
        return runDirectoryOperation(m_guard, mode, p.string());
    }

    test::TemporaryFolder m_folder;
    // Declared after m_folder, so the folder already exists and its path is set when the guard is
    // built from it.
    DataFolderGuard m_guard{{m_folder.path() / "data"}};
};

TEST_F(FileOperationsTest, CopyCreatesTheTargetFolderAndReplacesWhole)
{
    // Neither 0002 nor sub exists yet; the copy has to create them.
    const fs::path target = data() / "0002" / "sub" / "ndacc.fdb";
    ASSERT_TRUE(file(FileMode::FCopy, data() / "0001" / "ndacc.fdb", target));
    EXPECT_EQ(read(target), "company");

    write(data() / "0001" / "ndacc.fdb", "changed");
    // A second copy onto an existing target replaces its content with the new source text.
    ASSERT_TRUE(file(FileMode::FCopy, data() / "0001" / "ndacc.fdb", target));
    EXPECT_EQ(read(target), "changed");
    // Nothing but the target is left in its folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(target.parent_path()), fs::directory_iterator()),
              1);
}

TEST_F(FileOperationsTest, CopyNeedsAFileAndAFileTarget)
{
    // A folder as source, a missing source and an existing folder as target are each refused, and
    // none of them creates data/copy.
    EXPECT_FALSE(file(FileMode::FCopy, data() / "0001", data() / "copy"));
    EXPECT_FALSE(file(FileMode::FCopy, data() / "0001" / "missing", data() / "copy"));
    EXPECT_FALSE(file(FileMode::FCopy, data() / "0001" / "ndacc.fdb", data() / "0001"));
    EXPECT_FALSE(fs::exists(data() / "copy"));
    // A FIFO, also behind a link, stays what it is.
    const fs::path fifo = data() / "pipe";
    // Opening a FIFO for writing blocks until a reader appears, so copying onto one is expected to
    // fail, both directly and through a symlink.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    fs::create_symlink(fifo, data() / "toPipe");
    EXPECT_FALSE(file(FileMode::FCopy, data() / "0001" / "ndacc.fdb", fifo));
    EXPECT_FALSE(file(FileMode::FCopy, data() / "0001" / "ndacc.fdb", data() / "toPipe"));
    // symlink_status looks at the entries themselves rather than their targets, so this shows that
    // neither the FIFO nor the link was replaced.
    EXPECT_TRUE(fs::is_fifo(fs::symlink_status(fifo)));
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(data() / "toPipe")));
}

TEST_F(FileOperationsTest, CopyRefusesEitherPathOutside)
{
    // Both directions are refused: reading a file outside into the root, and writing a file from
    // the root to outside.
    EXPECT_FALSE(file(FileMode::FCopy, outside() / "keep" / "secret", data() / "stolen"));
    EXPECT_FALSE(file(FileMode::FCopy, data() / "0001" / "ndacc.fdb", outside() / "planted"));
    EXPECT_FALSE(fs::exists(data() / "stolen"));
    EXPECT_FALSE(fs::exists(outside() / "planted"));
}

TEST_F(FileOperationsTest, ExistsAndDeleteAreForFilesOnly)
{
    EXPECT_TRUE(file(FileMode::FExist, data() / "0001" / "ndacc.fdb"));
    // A folder is neither reported by FExist nor removed by FDel; both count only regular files.
    EXPECT_FALSE(file(FileMode::FExist, data() / "0001"));
    EXPECT_FALSE(file(FileMode::FDel, data() / "0001"));
    EXPECT_TRUE(fs::is_directory(data() / "0001"));
    EXPECT_TRUE(file(FileMode::FDel, data() / "0001" / "ndacc.fdb"));
    EXPECT_FALSE(fs::exists(data() / "0001" / "ndacc.fdb"));
    // Deleting a file that is already gone reports failure.
    EXPECT_FALSE(file(FileMode::FDel, data() / "0001" / "ndacc.fdb"));
}

TEST_F(FileOperationsTest, MakeAndRemoveFolders)
{
    // MkDir creates the missing parents and succeeds again when the folder already exists.
    EXPECT_TRUE(folder(DirectoryMode::MkDir, data() / "0003" / "a" / "b"));
    EXPECT_TRUE(folder(DirectoryMode::MkDir, data() / "0003" / "a" / "b"));
    EXPECT_TRUE(folder(DirectoryMode::DExist, data() / "0003" / "a"));
    write(data() / "0003" / "a" / "b" / "ndacc.fdb", "x");
    // RmDir removes a folder with everything in it, here a file two levels down; a second RmDir on
    // the removed folder fails.
    EXPECT_TRUE(folder(DirectoryMode::RmDir, data() / "0003"));
    EXPECT_FALSE(fs::exists(data() / "0003"));
    EXPECT_FALSE(folder(DirectoryMode::RmDir, data() / "0003"));
    // DExist and MkDir both fail on a path that is a regular file.
    EXPECT_FALSE(folder(DirectoryMode::DExist, data() / "0001" / "ndacc.fdb"));
    EXPECT_FALSE(folder(DirectoryMode::MkDir, data() / "0001" / "ndacc.fdb"));
}

TEST_F(FileOperationsTest, RemovingAFolderLeavesTheTargetsOfItsLinks)
{
    fs::create_directories(data() / "0004");
    // The link inside 0004 points at outside/keep; removing 0004 has to delete only the link,
    // without following it, so the file outside survives.
    fs::create_directory_symlink(outside() / "keep", data() / "0004" / "link");
    EXPECT_TRUE(folder(DirectoryMode::RmDir, data() / "0004"));
    EXPECT_FALSE(fs::exists(data() / "0004"));
    EXPECT_EQ(read(outside() / "keep" / "secret"), "secret");
}

TEST_F(FileOperationsTest, RootAndOutsideAreNeverTouched)
{
    // RmDir on the root fails, matching the guard's refusal of the root itself, and paths outside
    // fail for every mode without changing anything.
    EXPECT_FALSE(folder(DirectoryMode::RmDir, data()));
    EXPECT_FALSE(folder(DirectoryMode::RmDir, outside() / "keep"));
    EXPECT_FALSE(folder(DirectoryMode::MkDir, outside() / "new"));
    EXPECT_FALSE(file(FileMode::FDel, outside() / "keep" / "secret"));
    EXPECT_TRUE(fs::exists(data()));
    EXPECT_TRUE(fs::exists(outside() / "keep" / "secret"));
    EXPECT_FALSE(fs::exists(outside() / "new"));
}

TEST_F(FileOperationsTest, ShortNameIsCanonicalOnlyInsideAndWhenPresent)
{
    const std::string inside = (data() / "0001" / ".." / "0001" / "ndacc.fdb").string();
    // A path inside the root that exists comes back canonical, with 0001/../0001 collapsed.
    EXPECT_EQ(longToShortFileName(m_guard, inside), (data() / "0001" / "ndacc.fdb").string());
    const std::string missing = (data() / "0009" / "ndacc.fdb").string();
    // A missing path, like any path outside the root, comes back unchanged rather than being
    // refused.
    EXPECT_EQ(longToShortFileName(m_guard, missing), missing);
    const std::string outsidePath = (outside() / "keep" / ".." / "keep" / "secret").string();
    EXPECT_EQ(longToShortFileName(m_guard, outsidePath), outsidePath);
}

}  // namespace
}  // namespace rendo::udr
