#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace rendo {

class TDM;
class TDataInfomation;
class TDataSentakuListCtl;
class DataStateCheck;
struct TDataListRec;
struct TDataInfomationRec;

// What the data selection hands the detail box.
struct DetailBoxInput {
    // As the data list holds it: the file system tells letter cases apart.
    std::string dataPath;
    int updateLock = 0;
    std::string entText;
    // The row is shared and kept on the shared server.
    bool keptOnServer = false;
    // Opened from the shared data selection.
    bool fromSharedSelection = false;
    // The data list row (REC) and its lock holder (DATALOCK), which the
    // rebuild locks in the server modes.
    std::int32_t rec = 0;
    std::int32_t dataLock = 0;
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

// The facts of the installation and the operator the box depends on;
// current() takes them from the application state and the profile.
struct DetailEnvironment {
    std::string dataRoot;
    std::string appTitle;
    bool allDataPermitted = false;
    bool fullRights = false;
    std::int32_t operatorCode = 0;
    std::int32_t groupId = 10000;

    static DetailEnvironment current();
};

// Everything the detail box shows and offers for one data set, without a
// screen. The value labels of the basic group hold "設定なし" unless the
// status record carries the value.
struct DetailContents {
    std::string statusText;
    std::string dataFolder;
    std::string dataFolderHint;
    bool allDataNotice = false;
    bool updateLocked = false;

    std::string code;
    std::string dataKind;
    std::string companyName;
    std::string kana;
    std::string listName;
    std::string fiscalYear;
    std::string period;
    std::string personInCharge;
    std::string departments;
    std::string branches;
    std::string entries;

    // The company name the box offers for an empty display name.
    std::string shougou;
    bool nameReadOnly = false;
    std::string nameHint;
    bool clearStateOffered = false;
    // "F7:再構築", while the name is not being composed with the input method.
    bool rebuildOffered = false;
    bool okVisible = true;
};

inline constexpr const char* kNotSet = "設定なし";

// The name of a data kind by (DataKbn, CodeKbn); "設定なし" when unknown.
std::string dataKindText(std::int32_t dataKbn, std::int32_t codeKbn);

// The contents for the folder's status record; statusRead false when the
// folder holds no company database (status then stays as initialised).
// statusName is the status's name in the data selection's table.
DetailContents detailContentsOf(const DetailBoxInput& input, const TDataInfomationRec& status,
                                bool statusRead, const std::string& statusName,
                                const DetailEnvironment& environment);

// Applies an accepted detail box to the row's data set: the state check,
// the name and update lock into the company database, the information file
// and the data list, and the state clearing. True when record changed.
// renamed runs on the record once its new name and update lock are written.
bool applyDetailResult(TDM& module, TDataSentakuListCtl& store, TDataInfomation& info,
                       DataStateCheck& states, TDataListRec& record, const std::string& dataPath,
                       const DetailBoxResult& result,
                       const std::function<void(TDataListRec&)>& renamed = {});

}  // namespace rendo
