/*
 * Reads RECCNT from the first row only; no row or NULL gives 0.
 */
#include "database/RecordCount.h"

#include "firebird/Cursor.h"

namespace rendo {

std::int64_t fetchRecordCount(fb::Statement& count)
{
    auto cursor = count.openCursor();
    return cursor.fetch() ? cursor.getInt64("RECCNT").value_or(0) : 0;
}

}  // namespace rendo
