/*
 * Checks DataFolderGuard, which turns a DatabaseAccess-style setting into a list of root folders
 * and then confines requested paths to strictly below those roots. The parameterised cases feed
 * setting strings with /srv/firebird as the server root and compare the roots that result.
 * ConfineTest builds a real folder tree with symbolic links in a temporary folder, so canonical
 * resolution, escapes through '..' or links, and the root itself are tested against real entries.
 * Each confine call is expected to return either the canonical path inside a root or std::nullopt.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "DataFolderGuard.h"
#include "support/ParamName.h"
#include "support/TemporaryFolder.h"

namespace rendo::udr {
namespace {

namespace fs = std::filesystem;

// One parsing case: name labels the generated test, setting is the raw text, and roots are the
// folders expected; an empty roots list means the setting restricts to no folder.
struct SettingCase {
    const char* name;
    const char* setting;
    std::vector<fs::path> roots;
};

// gtest calls PrintTo to show a parameter in failure messages; printing only the name keeps the
// output to the case label instead of a dump of the struct's bytes.
void PrintTo(const SettingCase& c, std::ostream* os)
{
    *os << c.name;
}

class DatabaseAccessTest : public ::testing::TestWithParam<SettingCase> {};

TEST_P(DatabaseAccessTest, NamesTheRestrictedFolders)
{
    const auto& c = GetParam();
    // The server root /srv/firebird is what relative folders resolve against, as the
    // RelativeToServerRoot case shows: data becomes /srv/firebird/data and ../shared collapses to
    // /srv/shared.
    EXPECT_EQ(DataFolderGuard::fromDatabaseAccess(c.setting, "/srv/firebird").roots(), c.roots);
}

// Only the word Restrict, matched without regard to case and after leading blanks, yields folders;
// Full, None, empty text, a bare Restrict and a longer word such as Restricted all yield none.
// Folders are split on ';', trimmed, and empty pieces are dropped, then normalized so that
// /srv/./data/ becomes /srv/data.
INSTANTIATE_TEST_SUITE_P(
    Settings, DatabaseAccessTest,
    ::testing::Values(SettingCase{"Full", "Full", {}}, SettingCase{"None", "None", {}},
                      SettingCase{"Empty", "", {}},
                      SettingCase{"RestrictWithoutFolders", "Restrict", {}},
                      SettingCase{"OtherWord", "Restricted /srv/data", {}},
                      SettingCase{"OneFolder", "Restrict /srv/data", {"/srv/data"}},
                      SettingCase{"AnyCase", "  restrict /srv/data", {"/srv/data"}},
                      SettingCase{"SeveralFolders",
                                  "Restrict /srv/data; /mnt/more ;;",
                                  {"/srv/data", "/mnt/more"}},
                      SettingCase{"TrailingSlashAndDots", "Restrict /srv/./data/", {"/srv/data"}},
                      SettingCase{"RelativeToServerRoot",
                                  "Restrict data;../shared",
                                  {"/srv/firebird/data", "/srv/shared"}}),
    test::ParamName());

TEST(DatabaseAccessTest, DropsRelativeFoldersWithoutServerRoot)
{
    // With an empty server root a relative entry has nothing to resolve against, so only the
    // absolute /srv/x survives.
    EXPECT_EQ(DataFolderGuard::fromDatabaseAccess("Restrict data;/srv/x", "").roots(),
              std::vector<fs::path>{"/srv/x"});
}

class ConfineTest : public ::testing::Test {
protected:
    // Builds data/0001/ndacc.fdb inside the only root, a sibling outside folder holding a file,
    // data/out as a link that leads to outside, and data-link as a link to the root. data2 shares
    // the text prefix data, so a comparison of strings alone would treat it as inside the root.
    void SetUp() override
    {
        fs::create_directories(data() / "0001");
        fs::create_directories(outside());
        fs::create_directories(m_folder.path() / "data2");
        std::ofstream(data() / "0001" / "ndacc.fdb") << "x";
        std::ofstream(outside() / "secret") << "x";
        fs::create_directory_symlink(outside(), data() / "out");
        fs::create_directory_symlink(data(), m_folder.path() / "data-link");
    }

    fs::path data() const { return m_folder.path() / "data"; }
    fs::path outside() const { return m_folder.path() / "outside"; }
    // Each call builds a fresh guard whose only root is data().
    std::optional<fs::path> confine(const fs::path& p) const
    {
        return DataFolderGuard({data()}).confine(p.string());
    }

    test::TemporaryFolder m_folder;
};

TEST_F(ConfineTest, GivesTheCanonicalPathInside)
{
    EXPECT_EQ(confine(data() / "0001" / "ndacc.fdb"), data() / "0001" / "ndacc.fdb");
    // Doubled slashes, '.' and a '..' that stays inside are resolved before the check:
    // 0001/./../0001 returns to 0001.
    EXPECT_EQ(confine(data().string() + "//0001/./../0001/ndacc.fdb"),
              data() / "0001" / "ndacc.fdb");
    // A trailing slash is dropped from the result.
    EXPECT_EQ(confine(data() / "0001/"), data() / "0001");
}

TEST_F(ConfineTest, AcceptsPathsThatDoNotExistYet)
{
    // Neither 0002 nor new exists, yet the path lies inside the root and is returned as given, so
    // missing tails are allowed.
    EXPECT_EQ(confine(data() / "0002" / "new" / "ndacc.fdb"),
              data() / "0002" / "new" / "ndacc.fdb");
}

TEST_F(ConfineTest, RefusesEverythingOutside)
{
    // Covers an absolute path elsewhere, '..' climbing above the root even through a folder that
    // does not exist, the out link whose target lies outside, the link itself, and data2, which
    // only shares the prefix.
    for (const fs::path& p :
         {fs::path("/etc/hostname"), outside() / "secret", data() / ".." / "x",
          data() / "0001" / ".." / ".." / "outside" / "secret", data() / "new" / ".." / ".." / "x",
          data() / "out" / "secret", data() / "out", m_folder.path() / "data2" / "x"}) {
        // Tags any failure with the path being checked, since every case goes through the one
        // assertion.
        SCOPED_TRACE(p);
        EXPECT_EQ(confine(p), std::nullopt);
    }
}

TEST_F(ConfineTest, RefusesTheRootItself)
{
    // The root itself is refused in each spelling, plain, with a trailing slash or reached by '..'
    // from a child; only paths strictly below it pass.
    EXPECT_EQ(confine(data()), std::nullopt);
    EXPECT_EQ(confine(data().string() + "/"), std::nullopt);
    EXPECT_EQ(confine(data() / "0001" / ".."), std::nullopt);
}

TEST_F(ConfineTest, RefusesEmptyAndBrokenPaths)
{
    EXPECT_EQ(confine(""), std::nullopt);
    EXPECT_EQ(DataFolderGuard({data()}).confine("   "), std::nullopt);
    // The string_view with explicit length 4 keeps the embedded NUL that a C string would end at,
    // so the guard sees the whole text and must refuse it.
    EXPECT_EQ(DataFolderGuard({data()}).confine(std::string_view("/a\0b", 4)), std::nullopt);
}

TEST_F(ConfineTest, FollowsARootReachedThroughALink)
{
    // Here the root is given through a link; the guard is expected to resolve the root as well, so
    // both the real path and the path through the link map to the real data/0001.
    const DataFolderGuard guard({m_folder.path() / "data-link"});
    EXPECT_EQ(guard.confine((data() / "0001").string()), data() / "0001");
    EXPECT_EQ(guard.confine((m_folder.path() / "data-link" / "0001").string()), data() / "0001");
}

TEST_F(ConfineTest, WithoutRootsRefusesAll)
{
    // A default-constructed guard has no roots, so no path can be inside one.
    EXPECT_EQ(DataFolderGuard().confine((data() / "0001").string()), std::nullopt);
}

}  // namespace
}  // namespace rendo::udr
