#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "database/TDataInfomation.h"
#include "database/TDataSentakuListCtl.h"
#include "selection/core/DataSentakuCommands.h"
#include "selection/core/DataSentakuRows.h"
#include "selection/core/DataState.h"
#include "selection/core/DetailInformation.h"
#include "selection/core/TDataKensakuRec.h"

namespace rendo {

class TDM;
class DataInfoPrefetch;

// The data selection dialog's work in processing type 3, without a window:
// its parameters, the conditions, the list with its rows, choosing a row,
// the close handling and the row operations. The window maps it to widgets.
class DataSentaku {
public:
    explicit DataSentaku(TDM& module);
    ~DataSentaku();
    DataSentaku(const DataSentaku&) = delete;
    DataSentaku& operator=(const DataSentaku&) = delete;

    // The grid's row limit.
    static constexpr std::size_t kMaxRows = 10000;

    // SetParams; throws SelectionParamError for a processing type above 5.
    void setParams(const std::vector<std::string>& lines);
    const SentakuParams& params() const { return m_params; }

    // Where the state box goes (the window shows it).
    void setStateMessageSink(std::function<void(const DataStateMessage&)> sink);

    // The data place whose list is shown (server modes).
    std::int32_t currentPlace = 0;
    std::string currentPlacePath;

    // Reads the stored conditions, makes the active ones, loads and
    // filters the list; true when at least one record was loaded, then the
    // rows are made and the previous data folder remembered.
    bool prepare();
    // Loads and filters with the current sort; the number of loaded records.
    std::size_t loadAndFilter();
    // Makes the rows of the passing records.
    void display();

    const std::vector<SentakuRow>& rows() const { return m_rows; }
    const std::vector<TDataSentakuRec>& records() const { return m_records; }
    const std::vector<std::size_t>& passing() const { return m_passing; }
    const TDataKensakuRec& activeConditions() const { return m_active; }
    const TDataKensakuRec& storedConditions() const { return m_stored; }
    SortState sort() const { return m_sort; }
    std::vector<SentakuColumn> columns() const;
    // The row whose data path is DataDir (compared in lower case); -1 none.
    int rowOfDataDir() const;

    // A header click on column: re-sorts, loads and displays again.
    void headerClick(std::int32_t column);

    // The record behind a row (the parent's or a child's).
    TDataListRec& recordOf(int row);
    const TDataListRec& recordOf(int row) const;
    // The record behind row; null for no row.
    const TDataListRec* recordAt(int row) const;
    const TDataListRec* parentOf(int row) const;

    // Choosing a row: true when the dialog closes with result 1 (DataDir
    // and SelectedListFolder set). selectOn: F12 is switched on.
    bool choose(int row, bool selectOn);
    const std::string& chosenPath() const { return m_chosenPath; }
    const std::string& chosenFolder() const { return m_chosenFolder; }

    // Closing without a chosen row: the previous data folder checked again.
    void recheckPrevious();
    bool previousCaptured() const { return m_previousCaptured; }
    const std::string& previousDataDir() const { return m_previousDataDir; }
    // Closing: the sort stored for the operator, ServerDataPlace and the
    // operator's settings saved.
    void close();

    bool cancelRequested = false;

    // A click on the lock column of a row (server modes).
    void lockClick(int row);
    // One row read again from its folder.
    void refreshRow(int row);
    // "更新": every row read again from its folder, in order; starting(row)
    // before each one, and stopped() after each, which ends the update when
    // it says so. The rows that were read keep what was read.
    void updateRows(const std::function<void(std::size_t row)>& starting,
                    const std::function<bool()>& stopped);
    // Marks a row's data set damaged.
    void markDamaged(int row);
    // What the detail box gets for a row: the data path as the list holds it
    // (folders tell letter case apart), and the data list row that the
    // rebuild locks in the server modes.
    DetailBoxInput detailInputOf(int row);
    // "情報" before the detail box, on a row that asks for it
    // (startDataInfo): true when the data check found the data set damaged
    // and the row was marked.
    bool checkBeforeDetail(int row);
    // "情報" after the box: its OK applied to the row's data set, a rebuild
    // clears the damage mark and reads the row again; the rows made anew.
    void finishDetail(int row, const DetailBoxResult& result);

    // The rows as the list update finds them again; keyOf none for no row.
    std::vector<RowKey> rowKeys() const;
    std::optional<RowKey> keyOf(int row) const;
    // "更新" in the server modes: the list loaded anew; the row of the record
    // that key held before (rowAfterReload).
    int reload(const std::optional<RowKey>& key);

    // "共有取得" on a shared row: the parent's data set taken from the
    // shared server into its work folder; true when taken. The rows are
    // made anew either way.
    bool takeShared(int row);
    // "共有取得" on an empty row that is not shared: the data set of a
    // shared folder chosen in the shared data selection taken into the
    // row's work folder, the row becoming a shared one; true when taken.
    bool takeSharedInto(int row, const std::string& sharedFolder, const std::string& name);
    // The shared location chosen in the shared data selection, kept with
    // the operator's settings.
    void rememberSharedLocation(const std::string& location);
    // What stands before "共有保管" on a row.
    enum class KeepCheck { Go, Damaged, FamilyDamaged };
    // The data check of the row's data set (a damaged one is marked) and,
    // for a consolidation, of the parent and each child on the server.
    KeepCheck checkBeforeKeep(int row);
    // "共有保管": the parent's data set sent back to the shared server; true
    // when it went back. The rows are made anew either way.
    bool keepShared(int row);

private:
    // The parent record of row with the work folder the data set is taken
    // into or kept from.
    TDataSentakuRec& sharedParentOf(int row);
    void rebuildRow(int row);
    // The rows of one record made again after it was read: in place, or the
    // whole list when its rows moved.
    void redisplayRecord(std::size_t parentIndex);
    // Stand-alone, the company databases of the rows are read ahead during
    // the list update.
    void startPrefetch();
    std::string rowDataPath(int row) const;

    TDM& m_module;
    TDataSentakuListCtl m_store;
    TDataInfomation m_info;
    DataStateCheck m_states;
    SentakuParams m_params;
    TDataKensakuRec m_stored;
    TDataKensakuRec m_active;
    SortState m_sort;
    std::vector<TDataSentakuRec> m_records;
    std::vector<std::size_t> m_passing;
    std::vector<SentakuRow> m_rows;
    std::string m_previousDataDir;
    bool m_previousCaptured = false;
    std::string m_chosenPath;
    std::string m_chosenFolder;
    std::unique_ptr<DataInfoPrefetch> m_prefetch;
};

}  // namespace rendo
