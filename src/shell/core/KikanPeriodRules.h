#pragma once

#include <cstdint>
#include <string_view>

#include "shell/core/KikanPanelModel.h"

namespace rendo {

// What the main form allows on the calculation-period page, by variant code
// ("HJ", "RC", "SY", "UG_G"; other variants leave the choice as it is).
// startSlot and kaisino are the connected data's StartSlot and KAISINO
// (1: the data begins with the fiscal year, 2 or more: in the middle of it).
struct KikanPeriodContext {
    std::string_view variant;
    std::int32_t startSlot = 0;
    std::int32_t kaisino = 1;
};

// After the user let go of the selector (mouse or keys). May tell the user
// that a mid-year data set is always calculated for the full year.
void applyKikanMouseUpRules(KikanPanelModel& panel, const KikanPeriodContext& context);

// When the user presses Next on the page.
void applyKikanNextRules(KikanPanelModel& panel, const KikanPeriodContext& context);

}  // namespace rendo
