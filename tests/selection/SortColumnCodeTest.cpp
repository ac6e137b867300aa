#include <gtest/gtest.h>

#include "selection/core/TDataKensakuRec.h"

namespace rendo {
namespace {

// The stored code and the grid column are two numberings of the same seven
// sorts: every column survives a round trip, unknown codes fall back to "No".
TEST(SortColumnCode, RoundTripsEveryColumnAndFallsBackToNo)
{
    for (std::int32_t column = 0; column <= 6; ++column) {
        EXPECT_EQ(sortColumnOfStored(storedOfSortColumn(column)), column) << column;
    }
    EXPECT_EQ(sortColumnOfStored(6), 1);  // コード
    EXPECT_EQ(sortColumnOfStored(1), 2);  // データ名
    for (std::int32_t odd : {-1, 0, 7, 99}) {
        EXPECT_EQ(sortColumnOfStored(odd), 0) << odd;
    }
}

}  // namespace
}  // namespace rendo
