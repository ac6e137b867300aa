#pragma once

#include <string>

namespace rendo {

class TDM;
struct TDataInfomationRec;

// The data-list half of the close bookkeeping: rewrites the row of folder
// (in the current mode, with the operator's data place) with the facts of
// the record just read from the company database.
void updateDataListOnClose(TDM& module, const std::string& folder,
                           const TDataInfomationRec& record);

}  // namespace rendo
