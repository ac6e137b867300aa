/*
 * Checks Date's serial numbers, counted in days from day zero, 1899-12-30, which is also what a
 * default Date holds, and checks that fromYmd refuses days the calendar lacks.
 */
#include <gtest/gtest.h>

#include "common/Date.h"

namespace rendo {
namespace {

TEST(DateTest, SerialDaysCountFromDayZero)
{
    // 1900 is no leap year: 1 January is 2 and 1 March is 2 + 31 + 28 = 61, so no 29 February is
    // counted; dates before day zero get negative serials.
    struct {
        int y, m, d;
        int serial;
    } cases[] = {
        {1899, 12, 30, 0},   {1899, 12, 31, 1},    {1900, 1, 1, 2},      {1900, 3, 1, 61},
        {2016, 4, 1, 42461}, {1868, 9, 8, -11435}, {2000, 2, 29, 36585},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.serial);
        auto date = Date::fromYmd(c.y, c.m, c.d);
        ASSERT_TRUE(date.has_value());
        EXPECT_EQ(date->serial(), c.serial);
        EXPECT_EQ(date->ymd(), (Date::Ymd{c.y, c.m, c.d}));
    }
    EXPECT_TRUE(Date().isNull());
    EXPECT_EQ(Date().ymd(), (Date::Ymd{1899, 12, 30}));
}

TEST(DateTest, RefusesDaysThatDoNotExist)
{
    // Year, month and day 0 are refused, as are 29 February of the century year 1900 and 31 April.
    for (auto [y, m, d] : {std::tuple{2023, 2, 29},
                           {1900, 2, 29},
                           {2024, 13, 1},
                           {2024, 4, 31},
                           {0, 1, 1},
                           {2024, 0, 1},
                           {2024, 1, 0}}) {
        EXPECT_FALSE(Date::fromYmd(y, m, d).has_value()) << y << "-" << m << "-" << d;
    }
    EXPECT_TRUE(Date::fromYmd(2024, 2, 29).has_value());
}

}  // namespace
}  // namespace rendo
