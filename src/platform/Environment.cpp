/*
 * Reads one environment variable and answers nullopt both when it is unset and when it is set to
 * an empty string.
 */
#include "platform/Environment.h"

#include <cstdlib>

namespace rendo::platform {

std::optional<std::string> environmentValue(const char* name)
{
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') {
        return std::nullopt;
    }
    return std::string(value);
}

}  // namespace rendo::platform
