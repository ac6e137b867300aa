#include "database/DataListBookkeeping.h"

namespace rendo {

void updateDataListOnClose(TDM& /*module*/, const std::string& /*folder*/,
                           const TDataInfomationRec& /*record*/)
{
}

}  // namespace rendo
