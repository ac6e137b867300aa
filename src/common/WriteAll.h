#pragma once

#include <string_view>

namespace rendo {

// Writes every byte to the descriptor, going on after interruptions and short
// writes. Returns 0, or the errno of the write that failed (ENOSPC when the
// system accepts no more bytes without saying why).
int writeAll(int descriptor, std::string_view bytes) noexcept;

}  // namespace rendo
