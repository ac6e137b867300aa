#pragma once

#include <stdexcept>
#include <string>

namespace rendo::platform {

// A value that cannot be turned into the form asked for, such as a path to a
// file that is not there.
class ConversionError : public std::runtime_error {
public:
    explicit ConversionError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace rendo::platform
