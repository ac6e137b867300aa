#pragma once

#include <string>

#include "shell/core/CallerArguments.h"

namespace rendo::gui {

// Loads the application profile beside the program (its message on a
// failure). A calling program waits for the wizard's end: when the profile
// cannot be loaded it is told of a failed run before the process ends.
bool loadProfileOrTellCaller(const CallerArguments& caller, const std::string& executablePath);

}  // namespace rendo::gui
