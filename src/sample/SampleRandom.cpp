/*
 * Turns the engine's raw 32-bit outputs into bounded integers, dates and weighted indices. between
 * and dateBetween rest on below, and weighted calls below with the sum of its weights.
 */
#include "sample/SampleRandom.h"

namespace rendo::sample {

std::uint32_t SampleRandom::below(std::uint32_t bound)
{
    if (bound == 0) {
        return 0;
    }
    // The largest multiple of bound that fits: outputs above it are drawn again.
    const std::uint64_t range = std::uint64_t{1} << 32;
    // For bound 3: 2^32 % 3 is 1, so limit is 4294967295 and only that single top output is drawn
    // again.
    const std::uint64_t limit = range - range % bound;
    while (true) {
        const std::uint64_t value = next();
        if (value < limit) {
            return static_cast<std::uint32_t>(value % bound);
        }
    }
}

std::int64_t SampleRandom::between(std::int64_t low, std::int64_t high)
{
    if (high <= low) {
        return low;
    }
    // The span counts both ends: low 1 and high 6 give 6.
    const auto span = static_cast<std::uint64_t>(high - low) + 1;
    if (span <= 0xFFFFFFFFu) {
        return low + static_cast<std::int64_t>(below(static_cast<std::uint32_t>(span)));
    }
    // Wider spans from two draws; the tiny bias does not matter for sample data.
    const std::uint64_t wide = (std::uint64_t{next()} << 32) | next();
    return low + static_cast<std::int64_t>(wide % span);
}

Date SampleRandom::dateBetween(Date first, Date last)
{
    return Date::fromSerial(static_cast<std::int32_t>(between(first.serial(), last.serial())));
}

std::size_t SampleRandom::weighted(std::span<const int> weights)
{
    std::uint32_t total = 0;
    for (int w : weights) {
        total += static_cast<std::uint32_t>(w > 0 ? w : 0);
    }
    std::uint32_t draw = below(total);
    // Weights {2, 0, 3} with draw 3: 3 is not below 2, leaving 1; the zero weight is passed; 1 < 3
    // picks index 2.
    for (std::size_t i = 0; i < weights.size(); ++i) {
        const auto w = static_cast<std::uint32_t>(weights[i] > 0 ? weights[i] : 0);
        if (draw < w) {
            return i;
        }
        draw -= w;
    }
    // Reached when the weights sum to 0: below(0) gives 0 and no zero weight exceeds it, so the
    // last index is returned. Negative weights count as zero.
    return weights.empty() ? 0 : weights.size() - 1;
}

}  // namespace rendo::sample
