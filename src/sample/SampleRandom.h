#pragma once

#include <cstdint>
#include <iterator>
#include <random>
#include <span>

#include "common/Date.h"

namespace rendo::sample {

// The sample data's source of chance. std::mt19937's sequence is fixed by the
// C++ standard, the std:: distributions are not (they differ between library
// versions), so every draw here is made from the raw 32-bit outputs by rules
// of our own: the same seed gives the same data on every platform.
class SampleRandom {
public:
    explicit SampleRandom(std::uint32_t seed) : m_engine(seed) {}

    std::uint32_t next() { return static_cast<std::uint32_t>(m_engine()); }
    // Uniform in [0, bound), by rejection so that no value is favoured; 0 for
    // a bound of 0.
    std::uint32_t below(std::uint32_t bound);
    // Uniform in [low, high]; low when high < low.
    std::int64_t between(std::int64_t low, std::int64_t high);
    // True in percent cases out of a hundred.
    bool chance(int percent) { return below(100) < static_cast<std::uint32_t>(percent); }
    // A day in [first, last].
    Date dateBetween(Date first, Date last);

    // One element of a non-empty array, vector or span.
    template <typename Items>
    const auto& pick(const Items& items)
    {
        return items[below(static_cast<std::uint32_t>(std::size(items)))];
    }
    // An index by weights (all non-negative, at least one positive).
    std::size_t weighted(std::span<const int> weights);

private:
    std::mt19937 m_engine;
};

}  // namespace rendo::sample
