/*
 * Translates between the application's Date and seconds of a day and the server's ISC_DATE and
 * ISC_TIME counts. It also renders values in the server's own VARCHAR text forms. toTenThousandths
 * rescales a scaled integer, such as a NUMERIC's stored value and scale, to a fixed scale of four
 * decimals, rounding or reporting overflow.
 */
#include "firebird/WireValues.h"

#include <charconv>
#include <cstdio>
#include <limits>

namespace rendo::fb::wire {

std::uint32_t toIscTime(int secondsOfDay)
{
    // The input is clamped to one day, so -5 becomes 0 and 90000 becomes 86399; the largest
    // result, 863,990,000, fits in uint32.
    const int clamped = secondsOfDay < 0 ? 0 : (secondsOfDay >= 86400 ? 86399 : secondsOfDay);
    return static_cast<std::uint32_t>(clamped) * kIscTimeUnitsPerSecond;
}

int secondsOfIscTime(std::uint32_t iscTime)
{
    // Integer division drops the sub-second part.
    return static_cast<int>(iscTime / kIscTimeUnitsPerSecond);
}

std::string dateText(Date date)
{
    const Date::Ymd ymd = date.ymd();
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", ymd.year, ymd.month, ymd.day);
    return buffer;
}

std::string timeText(std::uint32_t iscTime)
{
    const std::uint32_t seconds = iscTime / kIscTimeUnitsPerSecond;
    char buffer[32];
    // Example: 471,090,000 gives 47109 seconds, so 47109 / 3600 = 13, 47109 / 60 % 60 = 5 and
    // 47109 % 60 = 9, printed as 13:05:09.0000.
    std::snprintf(buffer, sizeof buffer, "%02u:%02u:%02u.%04u", seconds / 3600, seconds / 60 % 60,
                  seconds % 60, iscTime % kIscTimeUnitsPerSecond);
    return buffer;
}

std::string scaledText(std::int64_t value, int scale)
{
    const bool negative = value < 0;
    // Through the unsigned magnitude, so that INT64_MIN has one.
    std::uint64_t magnitude =
        negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    std::string digits = std::to_string(magnitude);
    if (scale < 0) {
        const auto decimals = static_cast<std::size_t>(-scale);
        if (digits.size() <= decimals) {
            // Padding leaves at least one digit before the point: (5, -3) makes "5" into "0005",
            // then "0.005".
            digits.insert(0, decimals - digits.size() + 1, '0');
        }
        digits.insert(digits.size() - decimals, 1, '.');
    } else if (scale > 0 && magnitude != 0) {
        // A positive scale appends zeros, but zero stays "0" rather than "000".
        digits.append(static_cast<std::size_t>(scale), '0');
    }
    return negative ? "-" + digits : digits;
}

std::string doubleText(double value)
{
    char buffer[64];
    // std::to_chars without a format gives the shortest text that reads back to the same double.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::optional<std::int64_t> toTenThousandths(std::int64_t value, int scale)
{
    // The shift is the number of decimal places to gain: scale -2 gives shift 2, so 12345 (123.45)
    // becomes 1234500.
    int shift = scale + 4;
    std::int64_t result = value;
    if (shift >= 0) {
        for (; shift > 0; --shift) {
            // The bound is checked before each multiplication, so the product never overflows.
            if (result > std::numeric_limits<std::int64_t>::max() / 10 ||
                result < std::numeric_limits<std::int64_t>::min() / 10) {
                return std::nullopt;
            }
            result *= 10;
        }
        return result;
    }
    std::int64_t divisor = 1;
    for (; shift < 0; ++shift) {
        if (divisor > std::numeric_limits<std::int64_t>::max() / 10) {
            return 0;
        }
        divisor *= 10;
    }
    const std::int64_t quotient = result / divisor;
    const std::int64_t remainder = result % divisor;
    // Half away from zero, computed without overflowing 2 * remainder.
    const std::int64_t absRemainder = remainder < 0 ? -remainder : remainder;
    if (absRemainder >= divisor - absRemainder) {
        // Example: value 123456 with scale -6 gives divisor 100, quotient 1234 and remainder 56;
        // since 56 >= 44, the result is 1235. Likewise -123450 gives -1235.
        return result < 0 ? quotient - 1 : quotient + 1;
    }
    return quotient;
}

}  // namespace rendo::fb::wire
