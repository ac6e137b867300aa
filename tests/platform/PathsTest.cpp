/*
 * Tests path helpers that work on '/'-delimited strings. They add or remove one trailing
 * delimiter, join a folder and a name, and turn stored backslash paths into slash paths. They also
 * make paths absolute and normalized, recognize a root made only of delimiters, and locate the
 * running executable. Multibyte UTF-8 names pass through byte for byte.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/Paths.h"
#include "support/ParamName.h"

namespace rendo::platform {
namespace {

TEST(PathsTest, TrailingDelimiterIsAddedOrRemovedOnce)
{
    struct {
        const char* path;
        const char* included;
        const char* excluded;
    } cases[] = {
        {"/data", "/data/", "/data"},
        {"/data/", "/data/", "/data"},
        {"/data//", "/data//", "/data/"},
        {"/", "/", "/"},
        {"", "/", ""},
        {"relative", "relative/", "relative"},
        {"/データ/会社", "/データ/会社/", "/データ/会社"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // Each call adds or removes at most one delimiter: "/data//" loses one, "/" keeps its only
        // one, and an empty path gains one when included.
        EXPECT_EQ(IncludeTrailingDelimiter(c.path), c.included);
        EXPECT_EQ(ExcludeTrailingDelimiter(c.path), c.excluded);
    }
}

TEST(PathsTest, JoinPutsOneDelimiterBetweenFolderAndName)
{
    EXPECT_EQ(joinPath("/var/lib/rendo", "ini"), "/var/lib/rendo/ini");
    // A folder that already ends with a delimiter does not get a second one.
    EXPECT_EQ(joinPath("/", "tmp"), "/tmp");
    EXPECT_EQ(joinPath("/data/", "x"), "/data/x");
    // The folder may be empty (a TEMP that is not set): the join is still made.
    EXPECT_EQ(joinPath("", "EChobo"), "/EChobo");
}

TEST(PathsTest, StoredWindowsPathsGetOurDelimiter)
{
    struct {
        const char* stored;
        const char* normalized;
    } cases[] = {
        {R"(\var\lib\rendo\data)", "/var/lib/rendo/data"},
        {R"(server:\var\lib\data\ndacc.fdb)", "server:/var/lib/data/ndacc.fdb"},
        {"server:/srv/data", "server:/srv/data"},
        {R"(\\nas\share\会社)", "//nas/share/会社"},
        {"表示", "表示"},  // 0x5C only ever stands for "\" in UTF-8
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        // Every backslash becomes a slash, including the doubled lead of a share path, and a
        // host's colon is kept.
        EXPECT_EQ(normalizeStoredPath(c.stored), c.normalized);
    }
}

struct AbsoluteCase {
    std::string name;
    std::string path;
    std::string expected;  // relative to the working folder when not starting with "/"

    // Failure messages show just the quoted input path.
    friend void PrintTo(const AbsoluteCase& c, std::ostream* out) { *out << '"' << c.path << '"'; }
};

class AbsolutePathTest : public ::testing::TestWithParam<AbsoluteCase> {};

TEST_P(AbsolutePathTest, RemovesDotsAndDuplicateDelimiters)
{
    const auto& c = GetParam();
    auto expected = c.expected;
    // Relative expectations are joined onto the working folder at run time, so "sub/./x" becomes
    // cwd/sub/x; an empty expectation stays empty.
    if (!expected.empty() && expected.front() != '/') {
        expected = joinPath(std::filesystem::current_path().string(), expected);
    }
    EXPECT_EQ(absolutePath(c.path), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, AbsolutePathTest,
    ::testing::Values(AbsoluteCase{"Root", "/", "/"}, AbsoluteCase{"DoubleRoot", "//", "/"},
                      AbsoluteCase{"DuplicateSlashes", "//etc//passwd", "/etc/passwd"},
                      AbsoluteCase{"TrailingSlash", "/etc/", "/etc"},
                      AbsoluteCase{"DotsInside", "/a/./b/../c", "/a/c"},
                      AbsoluteCase{"DotDotAboveRoot", "/../../etc", "/etc"},
                      AbsoluteCase{"Relative", "sub/./x", "sub/x"}, AbsoluteCase{"Empty", "", ""}),
    test::ParamName());

TEST(PathsTest, BareRootIsOnlyDelimiters)
{
    // A bare root needs at least one delimiter and nothing else.
    EXPECT_TRUE(isBareRoot("/"));
    EXPECT_TRUE(isBareRoot("//"));
    EXPECT_FALSE(isBareRoot(""));
    EXPECT_FALSE(isBareRoot("/tmp"));
    EXPECT_FALSE(isBareRoot("a/"));
}

TEST(PathsTest, ExecutableIsThisTestProgram)
{
    const auto path = platform::executablePath();
    // The test binary is expected to be named platform_tests, and executableFolder is its parent
    // folder.
    EXPECT_EQ(std::filesystem::path(path).filename(), "platform_tests");
    EXPECT_EQ(platform::executableFolder(), std::filesystem::path(path).parent_path().string());
}

}  // namespace
}  // namespace rendo::platform
