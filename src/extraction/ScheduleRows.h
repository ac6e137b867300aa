#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/Amount.h"
#include "extraction/AssetRecord.h"

namespace rendo {

// The six depreciation schedules of the file, by section number 1 to 6:
// 1 straight-line (method 1), 2 declining-balance (2), 3 lease period (6),
// 4 deferred assets (3), 5 small-amount assets (5), 6 lump-sum assets (4).
inline constexpr int kScheduleSections = 6;

// One row: one UTF-8 text per element name of its section, in order; an
// empty text is an empty element.
using ScheduleRow = std::vector<std::string>;

// The register's method code of a section.
std::int32_t methodOfSection(int section);
// The full element names of a section's rows ("TEIGAKU_MEISAI_19_ZOKUSEI",
// ...), in file order.
std::span<const std::string> scheduleElementNames(int section);
// The elements of IKKATU_TOUKI, in file order.
std::span<const std::string> ikkatuToukiElementNames();

// The row of one asset of a section. Sections 1 to 5 throw EDataExportError
// (MissingAcquisitionDate, "資産名:" and the name) for an asset without
// acquisition date; every section throws EDataExportError (AmountOutOfRange,
// naming the asset's management number and the figure) when a figure of the
// row leaves the range of an amount.
ScheduleRow buildScheduleRow(int section, const AssetRecord& asset, const ScheduleContext& context);

// The lump-sum total (the KISOKIN of the assets read so far) with this
// asset's KISOKIN added. EDataExportError (AmountOutOfRange) naming the asset
// when the sum leaves the range of an amount.
Amount addToLumpSumTotal(Amount total, const AssetRecord& asset);

// The texts of IKKATU_TOUKI from the sum of the lump-sum assets' KISOKIN.
std::vector<std::string> ikkatuToukiTexts(Amount kisokinSum, std::int32_t roundingMode);

}  // namespace rendo
