#pragma once

#include <cstdint>
#include <string>

namespace rendo {

// The Japanese explanation of a Firebird error code for the error log and the
// error dialog, enclosed in full-width parentheses; " " when there is none.
// A few explanations hold only for one SQL code.
std::string IbErrorText(std::int64_t code, int sqlCode);

}  // namespace rendo
