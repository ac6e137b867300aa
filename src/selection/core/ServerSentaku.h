#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "database/TDataInfomation.h"
#include "database/TDataSentakuListCtl.h"
#include "platform/SharedDrives.h"
#include "selection/core/DataState.h"
#include "selection/core/DetailInformation.h"
#include "selection/core/ServerSentakuRules.h"
#include "selection/core/TDataKensakuRec.h"

namespace rendo {

class TDM;

// A data selection row's entry in the shared list (after a rename or a list
// update there). The row carries the data list's own REC and ROWNO, which
// mean other rows in the shared list: the entry is found by the row's
// shared folder (PASNAME), a child's under the entry of the folder above
// it, and written with the shared list's numbers; the row itself is left
// as it is. The name and update lock then go into the folder's information.
// False when the folder is on no shared drive or the write failed.
bool updateSharedEntryOfRow(TDM& module, const TDataListRec& row);

// The framework's message box as the shared data selection asks it: a main
// text in red with detail lines, OK only, or OK behind an agreement check
// box when agreement is given. True for OK.
struct SharedMessageBox {
    std::string caption;
    std::string mainText;
    std::vector<std::string> details;
    std::string agreement;
};

// The shared data selection's work without a window: the shared drives, the
// shared list of the chosen one with its rows, choosing a row and the list's
// upkeep (rebuild, copy and paste, new areas, deleting). Every folder it acts
// on must lie inside the current shared location.
class ServerSentaku {
public:
    explicit ServerSentaku(TDM& module);

    static constexpr std::size_t kMaxRows = 10000;

    void setStateMessageSink(std::function<void(const DataStateMessage&)> sink);
    // Shows the framework's message box; without one every box answers
    // Cancel.
    std::function<bool(const SharedMessageBox&)> boxSink;

    // Clears the results and the copy state, reads the conditions, fills the
    // drive list with the drive of sharedServerPath current, and loads the
    // list (rebuilt when the automatic update is on or it is empty).
    void prepare(const std::string& sharedServerPath);
    // The shared drives again; the current one kept when still there.
    void fillDrives();
    const std::vector<platform::SharedDrive>& drives() const { return m_drives; }
    int currentDrive() const { return m_currentDrive; }
    // Another drive becomes current: its list loaded (and rebuilt as in
    // prepare). False when it already was.
    bool selectDrive(int index);
    const std::string& driveLetter() const { return m_letter; }
    const std::string& location() const { return m_location; }
    bool hasLocation() const { return !m_location.empty(); }
    // "[rididodorir]が見つかりません" when there is no drive.
    std::string noDriveText() const;

    // Loads and displays the list; rebuild examines every folder first.
    void load(bool rebuild);
    // With the automatic update, or an empty list, the list rebuilt.
    void loadAsOpened();

    const std::vector<SentakuRow>& rows() const { return m_rows; }
    const std::vector<TDataSentakuRec>& records() const { return m_records; }
    std::vector<SentakuColumn> columns() const;
    SortState sort() const { return m_sort; }
    const TDataListRec* recordAt(int row) const;
    TDataListRec* recordAt(int row);
    const TDataSentakuRec* parentAt(int row) const;
    ServerRowState rowState(int row) const;

    const TDataKensakuRec& activeConditions() const { return m_active; }
    bool searchActive() const { return m_active.JYOKENUSE == 1; }
    // "検索解除": the conditions cleared, the list loaded again.
    void cancelSearch();

    // A header click on columns 1-6.
    void headerClick(std::int32_t column);

    ChooseOutcome choose(int row, bool selectOn);
    const std::string& chosenFolder() const { return m_chosenFolder; }
    const std::string& chosenName() const { return m_chosenName; }

    // Esc: true when the dialog closes (not in copy mode, which it ends).
    bool escape();
    // Closing: copy mode ended, the sort stored and kept for the next showing.
    void close();

    // "F2:コピー" on a named parent row: true when copy mode started.
    bool startCopy(int row);
    bool copyMode() const { return m_copy.has_value(); }
    const std::string& copyName() const;
    void endCopy();
    // "F2:貼り付け": the row to make current afterwards (row itself when
    // nothing was pasted).
    int paste(int row);

    // "F4:領域追加": false (with the warning) when the list is full.
    bool mayAddArea();
    std::string proposedAreaName();
    // The new row, or -1 when refused (with its warning).
    int addArea(const std::string& typed);

    // "F5:ﾃﾞｰﾀ削除": asks, deletes and rebuilds; true when deleted.
    bool deleteRow(int row);

    DetailBoxInput detailInputOf(int row) const;
    void finishDetail(int row, const DetailBoxResult& result);

    // The data selection's calls: a record's entry in the shared list (a
    // parent by UpdateServerDataListRecord with its name and update lock
    // into its folder's information, a child by
    // UpdateServerDataListChildRecord), and a folder's shared status set to
    // 1 or 2 when it differs (true when it changed).
    bool updateSharedEntry(TDataListRec& record);
    bool setSharedStatus(const std::string& folder, std::int32_t status);

    bool inLocation(const std::string& folder) const;

private:
    struct CopyState {
        std::string folder;
        TDataSentakuRec record;
        std::string name;
        int row = -1;
    };

    std::size_t loadStored();
    void display();
    void rebuildList();
    void examine(TDataListRec& record, bool child);
    int rowOfFolder(const std::string& folder) const;
    bool refuseOutside(const std::string& folder) const;
    // Some computer has taken the area's data set: told, and true.
    bool refuseTaken(const std::string& folder) const;
    std::int32_t shareStatusOf(const std::string& folder) const;
    bool askCollation(const std::string& source, const std::string& target);
    bool replaceFolder(const std::string& source, const std::string& target, bool childSource);

    TDM& m_module;
    TDataSentakuListCtl m_store;
    TDataInfomation m_info;
    DataStateCheck m_states;
    std::vector<platform::SharedDrive> m_drives;
    int m_currentDrive = -1;
    std::string m_letter;
    std::string m_location;
    TDataKensakuRec m_stored;
    TDataKensakuRec m_active;
    SortState m_sort{server_col::kFolder, false};
    std::optional<SortState> m_keptSort;
    std::vector<TDataSentakuRec> m_records;
    std::vector<std::size_t> m_passing;
    std::vector<SentakuRow> m_rows;
    std::string m_chosenFolder;
    std::string m_chosenName;
    std::optional<CopyState> m_copy;
};

}  // namespace rendo
