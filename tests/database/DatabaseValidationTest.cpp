// How the lines of a validation's output are read.

#include "database/DatabaseValidation.h"

#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

namespace rendo {
namespace {

// The lines a validation prints: findings against progress and clean summaries.
TEST(ValidationOutput, FindingsAreToldFromProgressLines)
{
    // Each case pairs the printed lines with whether validationOutputFindsDamage should report
    // damage.
    struct Case {
        std::vector<std::string> lines;
        bool damaged;
    };
    // A summary header makes a case damaged even when its counts are 0. A lone count line with a
    // space before the colon and a count of 0 is not damage. A warning line alone is not damage
    // either.
    const Case cases[] = {
        {{}, false},
        {{"", "  ", "\t"}, false},
        {{"Validation started", "Relation 128 (T)", "  process pointer page    0 of    1",
          "Relation 128 (T) is ok", "Validation finished: 0 errors, 0 warnings, 0 fixed"},
         false},
        {{"Summary of validation errors", "", "\tNumber of data page errors\t: 0"}, true},
        {{"\tNumber of record level errors\t: 3"}, true},
        {{"\tNumber of database page errors : 0"}, false},
        {{"Relation 128 (T)", "Error: Data page 256 (sequence 0) is bad"}, true},
        {{"Validation finished: 2 errors, 0 warnings, 0 fixed"}, true},
        {{"Relation 128 (T) : 1 ERRORS found"}, true},
        {{"database file appears corrupt ()"}, true},
        {{"Warning: Relation has 1 orphan backversions"}, false},
    };
    for (const Case& c : cases) {
        // Each line gets a leading "|" before being appended, so {"a", "b"} becomes "|a|b" and an
        // empty case becomes "". A failing expectation then shows which case broke.
        const std::string joined = std::accumulate(
            c.lines.begin(), c.lines.end(), std::string(),
            [](std::string all, const std::string& line) { return all + "|" + line; });
        // The joined text is streamed after the check, so it appears only in the message of a
        // failing case.
        EXPECT_EQ(validationOutputFindsDamage(c.lines), c.damaged) << joined;
    }
}

}  // namespace
}  // namespace rendo
