#pragma once

#include <cstdint>
#include <string>

#include "common/Amount.h"
#include "common/Date.h"

namespace rendo {

// One asset of the fixed-asset register (KS_SISAN joined with KAMOKUMST) as
// the schedules read it. Text is UTF-8; a NULL amount or number reads as 0, a
// NULL date as no date; optional columns a database lacks read as 0.
struct AssetRecord {
    std::int32_t GSHOUHOU = 0;
    std::int32_t KANRI = 0;
    std::int32_t REC = 0;
    std::int32_t KCODE = 0;
    std::string KNAME;
    std::string MEISYOU;
    Date SYUTODATE;
    std::int32_t TAIYOUYY = 0;
    std::int32_t SYOUKIKANSTR = 0;
    std::int32_t SYOUKIKANEND = 0;
    Amount SYUTOKIN;
    Amount MATUMISYOUKIN;
    Amount SYOUKINKEI;
    Amount KISOKIN;
    Rate SYOURITU;
    Amount FUTUSYOUKIN;
    Amount WARISYOUKIN;
    std::int32_t TEIRITU250 = 0;
    std::int32_t TEIRITU200 = 0;
    Amount SYUTOKUKAGAKUCHOSEI;
    Amount KAITEISYUTOKUKAGAKU;
    std::int32_t ISINPKAITEISYUTOKUKAGAKU = 0;
    Amount KAITEISYUTOKUKAGAKU_INPUT;
    Amount ZANKAHOSYOUGAKU;
};

// What the schedules take from the connected data set.
struct ScheduleContext {
    // The fiscal year (KISHU, KIMATU).
    Date fiscalStart;
    Date fiscalEnd;
    // Month numbers of the current period's first and last month, counted
    // from the first month of the fiscal year.
    std::int32_t firstMonthNo = 0;
    std::int32_t lastMonthNo = 0;
    // Rounding mode of the lump-sum totals (SDAI_HASUU1).
    std::int32_t lumpSumRounding = 0;
};

}  // namespace rendo
