// Kept apart from the contents so that code using only the contents does
// not need the data information and the data list store.
#include <string>

#include "common/ApplicationState.h"
#include "database/TDataInfomation.h"
#include "database/TDataSentakuListCtl.h"
#include "selection/core/DataState.h"
#include "selection/core/DetailInformation.h"

namespace rendo {

// Does nothing unless the box was accepted. The name and update lock are written only when the
// folder is free, or in use under a server mode; the state is cleared on request whether or not
// they were written. Returns true when either step happened.
bool applyDetailResult(TDM& /*module*/, TDataSentakuListCtl& store, TDataInfomation& info,
                       DataStateCheck& states, TDataListRec& record, const std::string& dataPath,
                       const DetailBoxResult& result)
{
    if (!result.accepted) {
        return false;
    }
    const TSystemDef& state = ApplicationState();
    TDataInfomationRec status;
    // The warning for a missing database is shown, but no state box; a missing database gives 0,
    // so the rename is skipped.
    const std::int32_t dataState = states.dataStateOf(dataPath, true, false, status);
    const bool accepted = dataState == DataStatusFree ||
                          (isServerMode(state.ServerMode) && dataState == DataStatusInUse);
    if (accepted) {
        TDataInfomationRec named = status;
        named.DataListName = result.name;
        named.UpdateLock = result.updateLock;
        info.UpdateDataInfomation(state.HostName, dataPath, named);
        record.ENTTEXT = result.name;
        record.DisplayName = result.name;
        record.UPDATE_LOCK = result.updateLock;
        // This write stores the new name at once; the write at the end also stores a cleared
        // DATALOCK.
        store.UpdateDataListRecord(record, store.DataPlace(), true);
        info.WriteIniValue(dataPath, "DATAINFO", 1, result.name, "DATALISTNAME");
        info.WriteIniValue(dataPath, "DATASTS", 0, std::to_string(result.updateLock),
                           "UPDATE_LOCK");
    }
    if (result.clearState) {
        info.SetStatus(dataPath, DataStatusFree);
        record.DATALOCK = 0;
    }
    // Runs for every accepted box, even when neither the rename nor the clear took place.
    store.UpdateDataListRecord(record, store.DataPlace(), true);
    return accepted || result.clearState;
}

}  // namespace rendo
