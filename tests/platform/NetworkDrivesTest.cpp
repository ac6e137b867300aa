/*
 * Tests the mount-table code that maps local paths to the network source they live on.
 * parseMountInfo reads lines in the /proc/self/mountinfo format, and isNetworkFileSystem
 * classifies file system type names. GetUniversalPath normalizes a path, finds its deepest mount
 * and rewrites the path onto that mount's source when the mount is networked or declared shared.
 * isNetworkPath tells whether such a rewrite applies. The fixture builds a private mount table
 * under a temporary folder and points RENDO_MOUNTINFO at it; RENDO_SHARED_DRIVES and
 * RENDO_COMPUTER_NAME control declared folders.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <system_error>

#include "platform/NetworkDrives.h"
#include "support/ScopedEnvironment.h"
#include "support/TemporaryFolder.h"

namespace rendo::platform {
namespace {

namespace fs = std::filesystem;

TEST(MountInfoTest, ParsesFieldsAndDecodesEscapes)
{
    // The "-" separator ends the optional fields, and the type and source must follow it. Blank,
    // garbage, relative, separator-less and short lines are dropped, leaving 4 entries. \\040,
    // \\011 and \\134 decode to space, tab and backslash, and a final line without a newline still
    // counts.
    const auto entries = platform::parseMountInfo(
        "22 1 0:21 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
        "40 22 0:35 / /mnt/nas rw,relatime shared:5 master:2 - cifs //srv/kaikei rw,vers=3.0\n"
        "41 22 0:36 /sub /mnt/my\\040share\\011tab rw - nfs4 srv:/ex\\134port rw\n"
        "\n"
        "garbage\n"
        "42 22 0:37 / relative rw - cifs //srv/x rw\n"
        "43 22 0:38 / /mnt/no-separator rw cifs //srv/x rw\n"
        "44 22 0:39 / /mnt/short rw - cifs\n"
        "45 22 0:40 / /mnt/last rw - fuse.sshfs me@host:/home/me rw");
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].mountPoint, "/");
    EXPECT_EQ(entries[0].fileSystemType, "ext4");
    EXPECT_EQ(entries[1].mountPoint, "/mnt/nas");
    EXPECT_EQ(entries[1].fileSystemType, "cifs");
    EXPECT_EQ(entries[1].source, "//srv/kaikei");
    EXPECT_EQ(entries[2].mountPoint, "/mnt/my share\ttab");
    EXPECT_EQ(entries[2].source, "srv:/ex\\port");
    EXPECT_EQ(entries[3].source, "me@host:/home/me");
}

TEST(MountInfoTest, NetworkFileSystemTypes)
{
    // "fuse.sshfs" counts as network while plain "fuse" does not.
    for (const char* type : {"cifs", "smb3", "nfs", "nfs4", "fuse.sshfs", "9p"}) {
        EXPECT_TRUE(platform::isNetworkFileSystem(type)) << type;
    }
    // Matching is case-sensitive, so "CIFS" is rejected, and an empty type is not network.
    for (const char* type : {"ext4", "tmpfs", "overlay", "fuse", "CIFS", ""}) {
        EXPECT_FALSE(platform::isNetworkFileSystem(type)) << type;
    }
}

// A mount table with network and local mounts below a private folder, whose
// mount points exist so that links into them can be followed.
class NetworkDrivesTest : public ::testing::Test {
protected:
    NetworkDrivesTest()
    {
        // Mount points must exist as real folders so that links and working-folder changes into
        // them can be resolved.
        for (const char* name : {"nas/local", "nfs", "my share", "over", "shared", "declared"}) {
            fs::create_directories(m_root / name);
        }
        const std::string r = m_root.path().string();
        // Mount 41 puts a local ext4 file system inside the cifs mount. Mounts 44 and 45 sit on
        // the same point, and the later one decides.
        const auto mountInfo =
            m_root.write("mountinfo",
                         "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
                         "40 22 0:35 / " +
                             r +
                             "/nas rw,relatime shared:5 - cifs //fileserver/kaikei rw\n"
                             "41 40 8:2 / " +
                             r +
                             "/nas/local rw - ext4 /dev/sdb1 rw\n"
                             "42 22 0:36 / " +
                             r +
                             "/nfs rw - nfs nfs01:/export/data/ rw\n"
                             "43 22 0:37 / " +
                             r +
                             "/my\\040share rw - smb3 //srv/my\\040share rw\n"
                             "44 22 0:38 / " +
                             r +
                             "/over rw - cifs //old/share rw\n"
                             "45 44 0:39 / " +
                             r + "/over rw - nfs4 new:/share rw\n");
        m_env.set("RENDO_MOUNTINFO", mountInfo);
        // Cleared so that only the mount table decides until a test declares folders.
        m_env.unset("RENDO_SHARED_DRIVES");
        m_env.set("RENDO_COMPUTER_NAME", "jimusho");
    }

    test::ScopedEnvironment m_env;
    test::TemporaryFolder m_root;
};

TEST_F(NetworkDrivesTest, UniversalNameOfPathsOnNetworkMounts)
{
    struct {
        std::string path;
        std::string expected;
    } cases[] = {
        {m_root / "nas/会社/ndacc.fdb", "//fileserver/kaikei/会社/ndacc.fdb"},
        {m_root / "nas", "//fileserver/kaikei"},
        {m_root / "nas/", "//fileserver/kaikei"},
        {m_root / "nas//x/../y", "//fileserver/kaikei/y"},
        {m_root / "nfs/a/b", "nfs01:/export/data/a/b"},
        {m_root / "my share/x", "//srv/my share/x"},
        {m_root / "over/x", "new:/share/x"},
        // A local file system mounted on a network drive is local again.
        {m_root / "nas/local/x", m_root / "nas/local/x"},
        {m_root / "nasx/y", m_root / "nasx/y"},
        {m_root / "shared/x", m_root / "shared/x"},
        {"/etc/hosts", "/etc/hosts"},
        {"", ""},
        {"  ", "  "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // The path is normalized before matching, and a source's trailing slash is not doubled.
        // "nasx" shows that mount points match whole components. Paths off network mounts, and
        // empty or blank strings, come back unchanged.
        EXPECT_EQ(GetUniversalPath(c.path), c.expected);
        // In these cases isNetworkPath is true exactly when the universal name differs from the
        // input.
        EXPECT_EQ(isNetworkPath(c.path), c.expected != c.path);
    }
}

TEST_F(NetworkDrivesTest, LinksAndRelativePathsAreFollowedToTheirDrive)
{
    fs::create_directory_symlink(m_root / "nas", m_root / "link");
    // The link resolves to the nas mount before matching.
    EXPECT_EQ(GetUniversalPath(m_root / "link/x"), "//fileserver/kaikei/x");

    const auto saved = fs::current_path();
    fs::current_path(m_root / "nfs");
    // Relative paths are resolved from the working folder, so "sub/file" lands on the nfs mount.
    EXPECT_EQ(GetUniversalPath("sub/file"), "nfs01:/export/data/sub/file");
    EXPECT_TRUE(isNetworkPath("."));
    fs::current_path(saved);
}

TEST_F(NetworkDrivesTest, DeclaredSharedDrives)
{
    // Entries are separated by colons, and empty or relative entries are ignored. "=source"
    // supplies the universal name and overrides the nfs mount's own source. Without a source, or
    // with an empty one, the name is built from RENDO_COMPUTER_NAME and the folder's last
    // component, for example shared gives //jimusho/shared.
    m_env.set("RENDO_SHARED_DRIVES", "::relative:" + (m_root / "shared/") + ":" +
                                         (m_root / "declared") +
                                         "=//server/decl:" + (m_root / "nfs") +
                                         "=//declared/wins:" + (m_root / "empty") + "=");
    struct {
        std::string path;
        std::string expected;
    } cases[] = {
        {m_root / "shared/会社/x", "//jimusho/shared/会社/x"},
        {m_root / "shared", "//jimusho/shared"},
        {m_root / "declared/b", "//server/decl/b"},
        {m_root / "nfs/a", "//declared/wins/a"},
        {m_root / "empty/a", "//jimusho/empty/a"},
        {m_root / "nas/a", "//fileserver/kaikei/a"},
        {"relative/x", "relative/x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(GetUniversalPath(c.path), c.expected);
    }
}

TEST_F(NetworkDrivesTest, UnreadableMountTableRaisesSystemError)
{
    m_env.set("RENDO_MOUNTINFO", m_root / "missing");
    // An unreadable table makes GetUniversalPath throw, while isNetworkPath just answers false,
    // and an empty path returns before the table is read.
    EXPECT_THROW(GetUniversalPath(m_root / "nas/x"), std::system_error);
    EXPECT_FALSE(isNetworkPath(m_root / "nas/x"));
    EXPECT_EQ(GetUniversalPath(""), "");
}

TEST(NetworkDrivesSystemTest, RealMountTableIsReadable)
{
    test::ScopedEnvironment env;
    // Without the overrides, the system's own mount table is read.
    env.unset("RENDO_MOUNTINFO");
    env.unset("RENDO_SHARED_DRIVES");
    EXPECT_NO_THROW(GetUniversalPath("/"));
}

}  // namespace
}  // namespace rendo::platform
