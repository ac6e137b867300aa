#pragma once

#include <cstdint>

#include "firebird/Statement.h"

namespace rendo {

// Runs a "SELECT COUNT(...) AS RECCNT ..." statement and gives the count; 0
// when it returns no row or a NULL. The cursor is closed before it returns,
// so the statement's query can be prepared again at once.
std::int64_t fetchRecordCount(fb::Statement& count);

}  // namespace rendo
