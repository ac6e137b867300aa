#include <cstdint>

#include "common/ApplicationState.h"
#include "database/TDataSentakuListCtl.h"
#include "shell/core/DataSelectionFlow.h"

namespace rendo {

std::function<bool(const std::string& dataDir)> sharePathConversion(TDataSentakuListCtl& dataList)
{
    return [&dataList](const std::string& dataDir) {
        const ServerModeKind mode = ApplicationState().ServerMode;
        // Only a stand-alone installation takes data sets out of a shared
        // server; a database server's data sets have no share path.
        if (mode != ServerModeKind::StandAlone) {
            return true;
        }
        dataList.ServerMode = mode;
        std::string sharePath;
        std::int32_t sharedLock = 0;
        std::int32_t netDrive = 0;
        return dataList.ConvLocalPathToSharePath(dataDir, sharePath, sharedLock, netDrive);
    };
}

}  // namespace rendo
