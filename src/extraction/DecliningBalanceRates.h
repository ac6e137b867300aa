#pragma once

#include "common/Amount.h"

namespace rendo {

// The published rate tables of the declining-balance method.
enum class DecliningBalanceTable {
    // Assets acquired from 2007-04-01 to 2012-03-31 (250% method).
    Rate250,
    // Assets acquired from 2012-04-01 on (200% method).
    Rate200,
};

// One useful life's rates: depreciation rate and revised rate with three
// decimals, guarantee rate with five.
struct DecliningBalanceRateRow {
    Rate rate;
    Rate revised;
    Rate guarantee;
};

inline constexpr int kMaxDecliningBalanceLife = 100;

// The rates of a useful life in years. Lives 0 and 1, and any life outside
// 0 .. kMaxDecliningBalanceLife, give all rates 0.
DecliningBalanceRateRow decliningBalanceRates(DecliningBalanceTable table, int usefulLife);

}  // namespace rendo
