#pragma once

#include <cstdint>
#include <string>

#include "database/TDataSentakuListCtl.h"

namespace rendo {

namespace fb {
class Cursor;
}  // namespace fb

// What the data list store's source files share about the rows they read and
// write.
namespace datalistrows {

// GASSAN of a child row (the parents have 0, 1 or 2).
inline constexpr std::uint8_t kChildGassan = 10;
// The names of a shared server's areas without a data set.
inline constexpr const char* kFreeArea = "空き領域";
inline constexpr const char* kNewArea = "新しい領域";

// "TDataSentakuListCtl." + operation, the location a failure is logged with.
std::string where(const char* operation);
// One row as stored; the columns a table lacks stay 0.
TDataListRec readRow(const fb::Cursor& cursor);
// The columns a write binds, those the statement names.
void bindCommon(fb::Statement& statement, const TDataListRec& record);
std::int32_t firstInt(fb::Statement& statement, const char* column);

}  // namespace datalistrows
}  // namespace rendo
