#pragma once

#include <stdexcept>
#include <string>

namespace rendo {

// The start-up could not prepare the application; what() is the message the
// user is shown before the program ends.
class StartUpError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace rendo
