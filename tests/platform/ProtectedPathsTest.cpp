/*
 * Tests isProtectedPath, which flags the root, the system folders directly below it and other
 * names placed directly in the root. Paths are normalized and symbolic links resolved first, so
 * dots, doubled delimiters, relative steps and links are judged by where they lead. Anything
 * deeper, such as /etc/hosts, is not protected, and neither is /tmp. Empty and blank paths count
 * as protected.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/ProtectedPaths.h"
#include "support/TemporaryFolder.h"

namespace rendo::platform {
namespace {

TEST(ProtectedPathsTest, RootSystemFoldersAndFilesInRootAreProtected)
{
    // "/tmp/../var" normalizes to /var. Names in the root that are not system folders, even
    // missing ones such as /usrx, are protected too.
    for (const char* path : {"",
                             "  ",
                             "/",
                             "//",
                             "/bin",
                             "/boot",
                             "/dev",
                             "/etc",
                             "/lib",
                             "/lib64",
                             "/proc",
                             "/run",
                             "/sbin",
                             "/sys",
                             "/usr",
                             "/var",
                             "/etc/",
                             "//usr//",
                             "/usr/../etc",
                             "/tmp/../var",
                             "/./proc/.",
                             "/usrx",
                             "/no-such-file-rendo",
                             "/tmp/../no-such-file-rendo"}) {
        EXPECT_TRUE(isProtectedPath(path)) << '"' << path << '"';
    }
}

TEST(ProtectedPathsTest, WhatLiesInsideOrBesideIsNot)
{
    for (const char* path : {"/usr/share", "/usr/local/bin", "/var/lib/rendo", "/etc/hosts", "/tmp",
                             "/tmp/x.xml", "/usrx/y", "/variable/x"}) {
        // Entries below a system folder, /tmp itself, and anything below a name that only starts
        // like a system folder are not protected.
        EXPECT_FALSE(isProtectedPath(path)) << '"' << path << '"';
    }
}

TEST(ProtectedPathsTest, RelativePathsAreJudgedWhereTheyLead)
{
    const auto current = std::filesystem::current_path();
    // Counting the components of the working folder, root included, gives enough "../" to reach /,
    // so up + "etc" resolves to /etc.
    const auto depth = std::distance(current.begin(), current.end());
    std::string up;
    for (long i = 0; i < depth; ++i) {
        up += "../";
    }
    EXPECT_TRUE(isProtectedPath(up + "etc"));
    EXPECT_FALSE(isProtectedPath(up + "etc/hosts"));
}

TEST(ProtectedPathsTest, SymbolicLinksAreFollowed)
{
    test::TemporaryFolder folder;
    std::filesystem::create_directory_symlink("/etc", folder / "etc-link");
    std::filesystem::create_directory_symlink("/", folder / "root-link");
    std::filesystem::create_directory(folder / "plain");
    // The link target decides: links to /etc or / are protected, and root-link/usr means /usr.
    EXPECT_TRUE(isProtectedPath(folder / "etc-link"));
    EXPECT_TRUE(isProtectedPath(folder / "root-link"));
    EXPECT_TRUE(isProtectedPath(folder / "root-link/usr"));
    EXPECT_FALSE(isProtectedPath(folder / "etc-link/hosts"));
    EXPECT_FALSE(isProtectedPath(folder / "plain"));

    // Where /lib is a link into /usr, its target is the same system folder.
    std::error_code error;
    const auto lib = std::filesystem::canonical("/lib", error);
    // Where /lib is a link, its canonical target must be protected as well; otherwise the check is
    // skipped.
    if (!error && lib != "/lib") {
        EXPECT_TRUE(isProtectedPath(lib.string()));
    }
}

}  // namespace
}  // namespace rendo::platform
