#pragma once

#include <string>

namespace rendo {

class TDM;
class TDataInfomation;
class TDataSentakuListCtl;
class DataStateCheck;
struct TDataListRec;

// What the data selection hands the detail box.
struct DetailBoxInput {
    std::string dataPath;  // upper case
    int updateLock = 0;
    std::string entText;
    // The row is shared and kept on the shared server.
    bool keptOnServer = false;
    // Opened from the shared data selection.
    bool fromSharedSelection = false;
};

// What the box hands back.
struct DetailBoxResult {
    bool accepted = false;
    std::string name;
    // Only when the state-clearing box was offered and ticked.
    bool clearState = false;
    int updateLock = 0;
    // The database was rebuilt while the box was open.
    bool rebuilt = false;
};

// Applies an accepted detail box to the row's data set: the state check,
// the name and update lock into the company database, the information file
// and the data list, and the state clearing. True when record changed.
bool applyDetailResult(TDM& module, TDataSentakuListCtl& store, TDataInfomation& info,
                       DataStateCheck& states, TDataListRec& record, const std::string& dataPath,
                       const DetailBoxResult& result);

}  // namespace rendo
