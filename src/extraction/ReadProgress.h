#pragma once

#include <cstdint>
#include <functional>

namespace rendo {

// How far the builder has read the register: assets read of the total the
// six queries give (counted before the reading starts).
struct ReadProgress {
    std::uint64_t read = 0;
    std::uint64_t total = 0;
};

// Told at the start, every few hundred assets and at the end. Runs on the
// reading thread: it must be quick and must not throw.
using ReadProgressSink = std::function<void(const ReadProgress&)>;

}  // namespace rendo
