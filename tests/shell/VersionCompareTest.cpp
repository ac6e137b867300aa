/*
 * Tests CompareVersions, which accepts an installed version text when it reaches the required one,
 * and versionNumber, which turns a dotted text of up to three parts into one integer. Missing
 * parts and non-numeric parts count as zero. A text of four parts counts as 0 as a whole and is
 * refused. An installed 0.0.0 is refused even against a required 0.0.0.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "session/VersionCompare.h"
#include "support/ParamName.h"

namespace rendo {
namespace {

// accepted is the expected result of comparing installed with the required 8.0.0.
struct VersionCase {
    std::string name;
    std::string installed;
    bool accepted;

    friend void PrintTo(const VersionCase& c, std::ostream* out) { *out << c.name; }
};

class CompareVersionsTest : public ::testing::TestWithParam<VersionCase> {};

// Against the required "8.0.0", as the start-up and the data check ask.
TEST_P(CompareVersionsTest, AgainstTheRequiredVersion)
{
    EXPECT_EQ(CompareVersions(GetParam().installed, "8.0.0"), GetParam().accepted);
}

// "a.b" gives 0 and is refused; "8.x.5" gives 80005, which is above 80000; "8" and "8.0" fill the
// missing parts with 0 and equal 80000.
INSTANTIATE_TEST_SUITE_P(Versions, CompareVersionsTest,
                         ::testing::Values(VersionCase{"Equal", "8.0.0", true},
                                           VersionCase{"OlderRevisionOfOlderMajor", "7.0.3", false},
                                           VersionCase{"TwoParts", "8.0", true},
                                           VersionCase{"NewerRevision", "8.0.1", true},
                                           VersionCase{"NewerMajor", "9.0.0", true},
                                           VersionCase{"TwoDigitMajor", "10.2", true},
                                           VersionCase{"FourPartsCountAsNone", "8.0.0.1", false},
                                           VersionCase{"Empty", "", false},
                                           VersionCase{"Letters", "a.b", false},
                                           VersionCase{"OlderMinor", "7.9", false},
                                           VersionCase{"OnePart", "8", true},
                                           VersionCase{"LetterPartCountsZero", "8.x.5", true}),
                         test::ParamName());

TEST(VersionNumberTest, IsTheTextOfTheThreeTwoDigitNumbers)
{
    // The number is the text of the parts joined, each part after the first padded to two digits:
    // 7, 09, 00 give 70900, and 10, 02, 00 give 100200.
    EXPECT_EQ(versionNumber("8.0.0"), 80000);
    EXPECT_EQ(versionNumber("10.2"), 100200);
    EXPECT_EQ(versionNumber("8.0.0.1"), 0);
    EXPECT_EQ(versionNumber("7.9.0"), 70900);
    // Wider numbers keep all their digits.
    EXPECT_EQ(versionNumber("7.100.0"), 710000);
}

TEST(CompareVersionsRequiredTest, AnInstalledZeroIsRefusedEvenAgainstZero)
{
    // The installed side must be above zero whatever is required.
    EXPECT_FALSE(CompareVersions("0.0.0", "0.0.0"));
    EXPECT_TRUE(CompareVersions("0.0.1", "0.0.0"));
    // An empty required text still accepts a real installed version.
    EXPECT_TRUE(CompareVersions("8.2.0", ""));
}

}  // namespace
}  // namespace rendo
