#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace rendo {

// Validates the data set in folder on host ("" or "127.0.0.1": this
// machine), marks a damaged one in the data list (with a message unless
// silent) and answers 1 when it is sound, 0 when damaged.
using DataCheckFunction =
    std::function<std::int32_t(const std::string& host, const std::string& folder, bool silent)>;

// The process's data check, installed by the main window; empty until then,
// and an empty hook is skipped.
DataCheckFunction& DataCheckHook();

}  // namespace rendo
