/*
 * Checks DbUpdateCheck. Prepare takes a version text, and the test reads back whether an update is
 * needed, a compatibility value, the parsed version and the latest version. It also reads the
 * index of the first step to apply, taken from the static steps() list. The cases run as named
 * parameters through PrintTo and test::ParamName. Separate tests check that steps() has 41
 * strictly increasing entries and that a later Prepare overrides an earlier one.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "database/DbUpdateCheck.h"
#include "support/ParamName.h"

namespace rendo {
namespace {

struct VersionCase {
    const char* name;
    const char* text;
    bool updateNeeded;
    std::int32_t compatibility;
    // An empty text is tested by its first character rather than by comparing strings.
    const char* firstStep;  // "" when no step is newer
    const char* taken;
};

// gtest calls this overload to print a parameter, so a failure shows the case name instead of
// every field.
void PrintTo(const VersionCase& c, std::ostream* out)
{
    *out << c.name;
}

class DbUpdateCheckTest : public ::testing::TestWithParam<VersionCase> {};

TEST_P(DbUpdateCheckTest, Decides)
{
    const VersionCase& c = GetParam();
    DbUpdateCheck check;
    check.Prepare(1, c.text);
    EXPECT_EQ(check.UpdateNeeded(), c.updateNeeded);
    EXPECT_EQ(check.compatibility(), c.compatibility);
    EXPECT_EQ(schemaVersionText(check.version()), c.taken);
    EXPECT_EQ(schemaVersionText(check.LatestVersion()), "8.0.0");
    if (*c.firstStep == '\0') {
        EXPECT_EQ(check.FirstStep(), -1);
    } else {
        // An ASSERT rather than an EXPECT, because casting -1 to size_t would index far past the
        // end of steps().
        ASSERT_GE(check.FirstStep(), 0);
        EXPECT_EQ(
            schemaVersionText(DbUpdateCheck::steps()[static_cast<std::size_t>(check.FirstStep())]),
            c.firstStep);
    }
}

// Text that is not three numbers ("8.0", "8.x.0" or "") reads as 0.0.0, so the first step is
// "0.1.1". Newer versions need no update: a newer revision gives compatibility 2, while a newer
// major or minor gives 0. "6.0.5" lies between steps, so the next one, "6.1.0", comes first.
INSTANTIATE_TEST_SUITE_P(
    Versions, DbUpdateCheckTest,
    ::testing::Values(VersionCase{"Current", "8.0.0", false, 1, "", "8.0.0"},
                      VersionCase{"OneStepBehind", "7.0.3", true, 1, "7.0.4", "7.0.3"},
                      VersionCase{"TwoPartsReadAsZero", "8.0", true, 1, "0.1.1", "0.0.0"},
                      VersionCase{"NewerRevision", "8.0.1", false, 2, "", "8.0.1"},
                      VersionCase{"NewerMajor", "9.0.0", false, 0, "", "9.0.0"},
                      VersionCase{"NewerMinor", "8.1.0", false, 0, "", "8.1.0"},
                      VersionCase{"BetweenSteps", "6.0.5", true, 1, "6.1.0", "6.0.5"},
                      VersionCase{"NotNumbers", "8.x.0", true, 1, "0.1.1", "0.0.0"},
                      VersionCase{"EmptyWithoutDatabase", "", true, 1, "0.1.1", "0.0.0"}),
    test::ParamName());

TEST(DbUpdateStepsTest, FortyOneStepsInOrder)
{
    const auto steps = DbUpdateCheck::steps();
    ASSERT_EQ(steps.size(), 41U);
    for (std::size_t i = 1; i < steps.size(); ++i) {
        // Comparing each adjacent pair proves strict order over all 41 steps; i names the pair
        // that fails.
        EXPECT_LT(steps[i - 1], steps[i]) << i;
    }
}

TEST(DbUpdateStepsTest, EachPrepareReplacesTheDecision)
{
    DbUpdateCheck check;
    // The first Prepare selects a step. The second, with the latest version, must clear that
    // choice, not keep it.
    check.Prepare(1, "7.0.3");
    check.Prepare(1, "8.0.0");
    EXPECT_FALSE(check.UpdateNeeded());
    EXPECT_EQ(check.FirstStep(), -1);
}

}  // namespace
}  // namespace rendo
