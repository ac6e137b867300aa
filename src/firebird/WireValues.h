#pragma once

// Internal to the Firebird layer: the server's date, time and number forms.

#include <cstdint>
#include <optional>
#include <string>

#include "common/Date.h"

namespace rendo::fb::wire {

// ISC_DATE counts days from 1858-11-17; ours from 1899-12-30.
constexpr std::int32_t kIscDateOfDayZero = 15018;
// ISC_TIME counts ten-thousandths of a second.
constexpr std::uint32_t kIscTimeUnitsPerSecond = 10000;

constexpr std::int32_t toIscDate(Date date)
{
    return date.serial() + kIscDateOfDayZero;
}
constexpr Date fromIscDate(std::int32_t iscDate)
{
    return Date::fromSerial(iscDate - kIscDateOfDayZero);
}

std::uint32_t toIscTime(int secondsOfDay);
int secondsOfIscTime(std::uint32_t iscTime);

// The texts the server itself gives when casting to VARCHAR.
std::string dateText(Date date);                        // 2024-04-01
std::string timeText(std::uint32_t iscTime);            // 13:05:09.0000
std::string scaledText(std::int64_t value, int scale);  // 12345.6789 for (123456789, -4)
std::string doubleText(double value);                   // shortest form that reads back the same

// value × 10^(scale + 4): ten-thousandths, half away from zero when the value
// has more decimals; nullopt on overflow.
std::optional<std::int64_t> toTenThousandths(std::int64_t value, int scale);

}  // namespace rendo::fb::wire
