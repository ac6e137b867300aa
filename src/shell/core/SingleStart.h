#pragma once

#include <optional>

#include "platform/NamedLock.h"

namespace rendo {

inline constexpr const char* kAccountingLock = "KORVALE000";
inline constexpr const char* kAccountingToolsLock = "KORVALE_TOOLS";
inline constexpr const char* kWizardLock = "SOLTEZA_RENDO";

// The wizard runs neither beside the accounting program, nor beside its
// tools, nor beside another copy of itself: the first of these found is told
// to the user and nothing is held. Otherwise the wizard's own lock, held for
// as long as the answer lives.
std::optional<platform::NamedLock> guardSingleStart();

}  // namespace rendo
