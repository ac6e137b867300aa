#pragma once

#include <optional>
#include <string>

namespace rendo::platform {

// The value of an environment variable, nullopt when it is unset or empty.
// Every location a stand-in reads can be moved by one such variable.
std::optional<std::string> environmentValue(const char* name);

}  // namespace rendo::platform
