#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "database/DataUse.h"

namespace rendo {

class TDM;
class TDataInfomation;
struct TDataInfomationRec;

// The state of a data folder at the moment of choosing, shared with other
// programs and computers through the folder and the data list.
class DataStateCheck {
public:
    DataStateCheck(TDM& module, TDataInfomation& info);

    // Shows the state box; without a sink the box is skipped.
    std::function<void(const DataStateMessage&)> stateMessageSink;

    // 0 when the company database is missing (with warnNoData, the warning
    // "このフォルダには財務データがありません。\r"), else the folder's status;
    // a status the mode does not accept shows the state box when asked.
    // status receives the folder's status record.
    std::int32_t dataStateOf(const std::string& path, bool warnNoData, bool showStateMessage,
                             TDataInfomationRec& status);
    // 1 usable, 0 no data file, -1 refused, -2 empty path, -3 refused after
    // a failed data check.
    std::int32_t checkDataPath(const std::string& path);

private:
    TDM& m_module;
    TDataInfomation& m_info;
};

}  // namespace rendo
