/*
 * Drives the data selection list. prepare reads the operator's saved conditions and sort, loads
 * the data list for currentPlace through m_store, filters it and builds the display rows. Later
 * calls map a display row back to its parent or child record through parentIndex and childIndex.
 * Refreshing a row reads its data set's information, through the StandAlone prefetch or m_info,
 * writes it to the list, and redraws only that record's rows when their count is unchanged. choose
 * sets the application's DataDir, and close stores the sort and the place. m_rows is rebuilt by
 * each display, so a row index holds only until the next one.
 */
#include "selection/core/DataSentaku.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <filesystem>
#include <optional>
#include <string_view>
#include <utility>

#include "common/ApplicationState.h"
#include "common/StringUtils.h"
#include "common/TextHelpers.h"
#include "common/UserMessages.h"
#include "database/DataInfoPrefetch.h"
#include "database/DatabaseNames.h"
#include "database/ErrorReporter.h"
#include "database/OperatorSettings.h"
#include "database/TDM.h"
#include "firebird/DatabaseError.h"
#include "firebird/Transaction.h"
#include "firebird/TransactionScope.h"
#include "platform/Paths.h"
#include "selection/core/DataStateText.h"
#include "selection/core/ServerSentaku.h"

namespace rendo {
namespace {

constexpr std::string_view kListUpdateFailure = "データリストの更新に失敗しました。";

}  // namespace

DataSentaku::DataSentaku(TDM& module)
    : m_module(module), m_store(module), m_info(module), m_states(module, m_info)
{
    // ServerMode is copied here and copied again by each loadAndFilter, so a mode changed since
    // construction is used on reload.
    m_store.ServerMode = ApplicationState().ServerMode;
    m_info.ServerMode = ApplicationState().ServerMode;
}

DataSentaku::~DataSentaku() = default;

void DataSentaku::setParams(const std::vector<std::string>& lines)
{
    // The parameter conditions land in m_params, and prepare later combines them with the stored
    // record.
    readSentakuParams(lines, ApplicationState().OperatorCode, m_params);
}

void DataSentaku::setStateMessageSink(std::function<void(const DataStateMessage&)> sink)
{
    m_states.stateMessageSink = std::move(sink);
}

bool DataSentaku::prepare()
{
    // prepare starts from a blank record keyed by operator and LISTTYPE 0, so SelectRecord reads
    // this operator's saved list settings.
    m_stored = TDataKensakuRec{};
    m_stored.OPCODE = ApplicationState().OperatorCode;
    m_stored.LISTTYPE = 0;
    SelectRecord(m_module, m_stored);
    // m_active combines the stored record with the parameter conditions. Its SORTCOL seeds the
    // sort, and a SORTTYPE other than 0 means descending.
    m_active = rendo::activeConditions(m_stored, m_params.conditions);
    m_sort = {m_active.SORTCOL, m_active.SORTTYPE != 0};
    // prepare fails on an empty list without displaying anything or capturing the previous
    // DataDir.
    if (loadAndFilter() == 0) {
        return false;
    }
    display();
    // The previous DataDir is captured only here, so recheckPrevious does nothing unless prepare
    // succeeded.
    m_previousDataDir = ApplicationState().DataDir;
    m_previousCaptured = true;
    cancelRequested = false;
    return true;
}

std::size_t DataSentaku::loadAndFilter()
{
    m_store.ServerMode = ApplicationState().ServerMode;
    m_store.SetDataPlace(currentPlace);
    // The store does the sorting, which is why a change of sort reloads the whole list.
    m_store.Execute(0, listOrderOfSortColumn(m_sort.column), {}, m_sort.descending);
    m_records = m_store.records;
    m_passing = filterRecords(m_records, m_active);
    // The count is taken before filtering, so prepare goes on even when the filter passes no
    // record.
    return m_records.size();
}

void DataSentaku::display()
{
    const TSystemDef& state = ApplicationState();
    // m_passing decides which records are shown, and kMaxRows caps how many rows are built.
    m_rows = buildSentakuRows(m_records, m_passing, state.DataRoot, state.SystemDir,
                              companyUpdateDue, kMaxRows);
}

std::vector<SentakuColumn> DataSentaku::columns() const
{
    return sentakuColumns(ApplicationState().ServerMode, m_sort.column, m_sort.descending);
}

int DataSentaku::rowOfDataDir() const
{
    // The comparison ignores ASCII case, and an empty DataDir matches no row; the first matching
    // row wins.
    const std::string wanted = asciiLower(ApplicationState().DataDir);
    if (wanted.empty()) {
        return -1;
    }
    for (std::size_t r = 0; r < m_rows.size(); ++r) {
        if (asciiLower(m_rows[r].dataPath) == wanted) {
            return static_cast<int>(r);
        }
    }
    return -1;
}

void DataSentaku::headerClick(std::int32_t column)
{
    const SortState next = sortAfterHeaderClick(m_sort, column);
    // The next sort is computed first, but it is kept only for columns 0 to kVersion; any other
    // click leaves the sort and the list as they are.
    if (column < 0 || column > sentaku_col::kVersion) {
        return;
    }
    m_sort = next;
    // m_active is kept in step with m_sort.
    m_active.SORTCOL = m_sort.column;
    m_active.SORTTYPE = m_sort.descending ? 1 : 0;
    loadAndFilter();
    display();
}

const TDataListRec& DataSentaku::recordOf(int row) const
{
    // at() throws std::out_of_range for a bad row; recordAt is the variant that checks first.
    const SentakuRow& shown = m_rows.at(static_cast<std::size_t>(row));
    const TDataSentakuRec& parent = m_records.at(shown.parentIndex);
    if (!shown.child) {
        return parent;
    }
    // childIndex counts children from 1, so childIndex 1 is Children[0].
    return parent.Children.at(shown.childIndex - 1);
}

const TDataListRec* DataSentaku::recordAt(int row) const
{
    // An out-of-range row gives nullptr here instead of the exception that recordOf would throw.
    return row >= 0 && static_cast<std::size_t>(row) < m_rows.size() ? &recordOf(row) : nullptr;
}

TDataListRec& DataSentaku::recordOf(int row)
{
    // The non-const overload reuses the const lookup and removes const from its result.
    return const_cast<TDataListRec&>(std::as_const(*this).recordOf(row));
}

const TDataListRec* DataSentaku::parentOf(int row) const
{
    const SentakuRow& shown = m_rows.at(static_cast<std::size_t>(row));
    // A parent row gives nullptr.
    return shown.child ? &m_records.at(shown.parentIndex) : nullptr;
}

std::string DataSentaku::rowDataPath(int row) const
{
    return m_rows.at(static_cast<std::size_t>(row)).dataPath;
}

void DataSentaku::rebuildRow(int row)
{
    const TSystemDef& state = ApplicationState();
    SentakuRow& shown = m_rows.at(static_cast<std::size_t>(row));
    // The alternate flag assigned by display is saved and restored, because the single-row build
    // would otherwise replace it.
    const bool alternate = shown.alternate;
    const TDataListRec* parent = parentOf(row);
    shown = buildSentakuRow(recordOf(row), parent, shown.parentIndex, shown.childIndex,
                            state.DataRoot, state.SystemDir, companyUpdateDue);
    shown.alternate = alternate;
}

void DataSentaku::markDamaged(int row)
{
    // A DATA_STATUS of 1 marks a damaged row; refreshRow skips reading such a row and only redraws
    // it.
    recordOf(row).DATA_STATUS = 1;
    rebuildRow(row);
}

DetailBoxInput DataSentaku::detailInputOf(int row)
{
    const TDataListRec& record = recordOf(row);
    DetailBoxInput input;
    input.dataPath = rowDataPath(row);
    input.updateLock = record.UPDATE_LOCK;
    input.entText = record.ENTTEXT;
    input.keptOnServer = isKeptOnServer(record);
    // A child's data set lies under its parent's data list row.
    const TDataListRec* parent = parentOf(row);
    const TDataListRec& listRow = parent != nullptr ? *parent : record;
    input.rec = listRow.REC;
    input.dataLock = listRow.DATALOCK;
    return input;
}

bool DataSentaku::checkBeforeDetail(int row)
{
    const std::string path = rowDataPath(row);
    // A result of 0 is what leads to marking the row damaged, as in choose, and only then is the
    // detail box allowed; any other result answers false.
    if (m_module.RunDataCheck(ApplicationState().HostName, path, false, DataCheckRun::AsSet) != 0) {
        return false;
    }
    markDamaged(row);
    return true;
}

void DataSentaku::finishDetail(int row, const DetailBoxResult& result)
{
    // Only an accepted result is written back. The callback also updates the shared entry for a
    // record whose NETDRIVE is 1.
    if (result.accepted) {
        applyDetailResult(m_module, m_store, m_info, m_states, recordOf(row), rowDataPath(row),
                          result, [this](TDataListRec& record) {
                              if (record.NETDRIVE == 1) {
                                  updateSharedEntryOfRow(m_module, record);
                              }
                          });
    }
    // A rebuilt data set counts as undamaged again, so its status is reset before the row is read
    // afresh.
    if (result.rebuilt) {
        recordOf(row).DATA_STATUS = 0;
        refreshRow(row);
    }
    // display runs in every case, because the detail result or the refresh may have changed which
    // rows a record has.
    display();
}

std::vector<RowKey> DataSentaku::rowKeys() const
{
    std::vector<RowKey> keys;
    keys.reserve(m_rows.size());
    for (std::size_t r = 0; r < m_rows.size(); ++r) {
        // keyOf cannot answer nullopt here, because r is always in range.
        keys.push_back(*keyOf(static_cast<int>(r)));
    }
    return keys;
}

std::optional<RowKey> DataSentaku::keyOf(int row) const
{
    if (recordAt(row) == nullptr) {
        return std::nullopt;
    }
    // The key pairs REC with the folder text shown, so a reload can find the same row even after
    // positions shift.
    return RowKey{recordOf(row).REC,
                  m_rows[static_cast<std::size_t>(row)].texts[sentaku_col::kFolder]};
}

int DataSentaku::reload(const std::optional<RowKey>& key)
{
    loadAndFilter();
    display();
    return rowAfterReload(rowKeys(), key);
}

bool DataSentaku::choose(int row, bool selectOn)
{
    // A choice with selectOn false is refused, just like an out-of-range row.
    if (!selectOn || row < 0 || static_cast<std::size_t>(row) >= m_rows.size()) {
        return false;
    }
    TSystemDef& state = ApplicationState();
    state.DataDamagedFlag = 0;
    const TDataListRec& record = recordOf(row);
    m_chosenPath = rowDataPath(row);
    m_chosenFolder = record.PASNAME;
    // A data set kept on the server can be chosen only when automatic transfer is on.
    if (isKeptOnServer(record) && !state.SharedAutoTransfer) {
        showMessage(MessageKind::Information,
                    "このデータは、共有サーバーに保管されています。\r"
                    "共有取得を実行してから選択して下さい。");
        return false;
    }
    if (isKeptOnServer(record)) {
        // The work folder here holds an old copy or none: the data set is
        // the server's, and its state is checked when it is taken before use.
        state.DataDir = platform::withoutTrailingDelimiters(m_chosenPath);
        state.SelectedListFolder = m_chosenFolder;
        return true;
    }
    std::int32_t result = 0;
    try {
        // A negative result is a failure, 0 means no data set in the folder, and a positive result
        // means the data set can be used.
        result = m_states.checkDataPath(m_chosenPath);
    } catch (const std::exception&) {
        // When the check throws, a data check decides instead: its result 0 becomes -3, which
        // marks the row damaged, and anything else becomes -1, which only refuses.
        const std::int32_t check =
            m_module.RunDataCheck(state.HostName, m_chosenPath, false, DataCheckRun::AsSet);
        result = check == 0 ? -3 : -1;
    }
    if (result < 0) {
        if (result == -3) {
            markDamaged(row);
        }
        // The chosen path and folder are cleared on every refusal, so they never name a data set
        // that was not taken.
        m_chosenPath.clear();
        m_chosenFolder.clear();
        return false;
    }
    if (result == 0) {
        // The folder vanished between the state check and here.
        if (!m_module.fileOps().DataDirExists(m_chosenPath, state.ServerMode)) {
            // In StandAlone the folder is made locally, and other modes go through fileOps. Either
            // way a failure is not checked, and the question below is still asked.
            if (state.ServerMode == ServerModeKind::StandAlone) {
                std::error_code error;
                std::filesystem::create_directories(m_chosenPath, error);
            } else {
                m_module.fileOps().DataMkDir(m_chosenPath, state.ServerMode);
            }
        }
        // Only Yes keeps the choice, and DataDir then names a folder with no data yet.
        if (showMessage(MessageKind::Confirmation,
                        "選択したパスにはデータが存在しません。\r新規にデータを作成しますか？",
                        MessageButtons::YesNo) != MessageResult::Yes) {
            m_chosenPath.clear();
            m_chosenFolder.clear();
            return false;
        }
    }
    state.DataDir = platform::withoutTrailingDelimiters(m_chosenPath);
    state.SelectedListFolder = m_chosenFolder;
    return true;
}

void DataSentaku::recheckPrevious()
{
    if (!m_previousCaptured) {
        return;
    }
    const std::string path = platform::withoutTrailingDelimiters(m_previousDataDir);
    // The DataDir captured at prepare is checked again. If it still holds data (1), it is restored
    // with no list folder; if it is gone (0), the user is told; a negative result leaves DataDir
    // as it is.
    const std::int32_t result = m_states.checkDataPath(path);
    if (result == 1) {
        ApplicationState().DataDir = path;
        ApplicationState().SelectedListFolder.clear();
    } else if (result == 0) {
        showMessage(MessageKind::Information, "前回、選択したデータは削除されています。\r");
    }
}

void DataSentaku::close()
{
    TSystemDef& state = ApplicationState();
    TDataKensakuRec sortRecord = m_stored;
    sortRecord.OPCODE = state.OperatorCode;
    sortRecord.LISTTYPE = 0;
    // A negative column, which means no sort, is saved as column 0.
    sortRecord.SORTCOL = m_sort.column < 0 ? 0 : m_sort.column;
    sortRecord.SORTTYPE = m_sort.descending ? 1 : 0;
    UpdateRecordSortField(m_module, sortRecord);
    // The place is kept only in server modes; StandAlone saves 0.
    state.ServerDataPlace = isServerMode(state.ServerMode) ? currentPlace : 0;
    // ServerDataPlace has to be set before fnPutSysDef writes the system settings.
    fnPutSysDef(m_module);
}

void DataSentaku::lockClick(int row)
{
    if (row < 0 || static_cast<std::size_t>(row) >= m_rows.size()) {
        return;
    }
    const TSystemDef& state = ApplicationState();
    const std::string path = rowDataPath(row);
    TDataInfomationRec status;
    // The state is read from the data set itself, not from the row, so the decision sees the
    // current lock holder and its operator.
    const std::int32_t folderState = m_states.dataStateOf(path, true, false, status);
    TDataListRec& record = recordOf(row);
    const LockDecision decision = decideLockClick(folderState, record.DATALOCK, status.OpCode,
                                                  state.OperatorCode, state.GroupId);
    // StateBox and ForeignLockBox only pass a message to the sink and write nothing. Lock and
    // Unlock first change the data set's status and then the list record.
    switch (decision.action) {
        case LockDecision::Action::Nothing:
            return;
        case LockDecision::Action::StateBox:
        case LockDecision::Action::ForeignLockBox:
            if (m_states.stateMessageSink) {
                m_states.stateMessageSink(decision.action == LockDecision::Action::StateBox
                                              ? stateMessageOf(path, status)
                                              : foreignLockMessageOf(path, status));
            }
            return;
        case LockDecision::Action::Lock:
            m_info.SetStatus(path, DataStatusLocked);
            break;
        case LockDecision::Action::Unlock:
            m_info.SetStatus(path, DataStatusFree);
            break;
    }
    const std::int32_t holder = decision.holder;
    // decision.holder becomes the row's DATALOCK and is written to the list of currentPlace.
    record.DATALOCK = holder;
    m_store.UpdateDataListRecord(record, currentPlace, true);
    rebuildRow(row);
}

void DataSentaku::updateRows(const std::function<void(std::size_t row)>& starting,
                             const std::function<bool()>& stopped)
{
    // The rows' writes to the data list go in one transaction at a time,
    // committed a moment after it began: a commit a row waited for the disk
    // each time, and a long one would hold the rows from other programs.
    using Clock = std::chrono::steady_clock;
    // Example: if each row takes 40 ms to refresh, the check after a row first sees at least 250
    // ms after the seventh row, so seven rows share one commit.
    constexpr auto kBatchTime = std::chrono::milliseconds(250);
    fb::Transaction& listTransaction = m_module.IBTransactionDEF();
    std::optional<fb::TransactionScope> batch;
    Clock::time_point batchStart;
    // A failed commit is reported and its batch is dropped, and the next row opens a new batch.
    const auto commitBatch = [&batch] {
        if (!batch) {
            return;
        }
        try {
            batch->commit();
        } catch (const fb::DatabaseError& error) {
            ReportDbError(error, "TDataSentaku.updateRows", kListUpdateFailure, false);
        }
        batch.reset();
    };
    // startPrefetch can leave m_prefetch null, outside StandAlone or when no row qualifies;
    // refreshRow then reads each data set directly.
    startPrefetch();
    // Whichever way the update ends, the workers are stopped.
    struct PrefetchStop {
        std::unique_ptr<DataInfoPrefetch>& prefetch;
        ~PrefetchStop() { prefetch.reset(); }
    } prefetchStop{m_prefetch};
    for (std::size_t r = 0; r < m_rows.size(); ++r) {
        starting(r);
        // A batch opens only while the list database is connected and its transaction is idle, so
        // a transaction that is already running is left alone.
        if (!batch && m_module.IBDatabaseDEF().isConnected() && !listTransaction.isActive()) {
            batch.emplace(listTransaction);
            batchStart = Clock::now();
        }
        refreshRow(static_cast<int>(r));
        // The time is checked only after a whole row, so a batch can run past 250 ms by one row's
        // refresh.
        if (batch && Clock::now() - batchStart >= kBatchTime) {
            commitBatch();
        }
        // stopped is asked after the row's refresh, so a row that was started is always finished,
        // and the final commit below still runs.
        if (stopped()) {
            break;
        }
    }
    commitBatch();
}

void DataSentaku::startPrefetch()
{
    const TSystemDef& state = ApplicationState();
    // The prefetch is used only in StandAlone, the one mode in which refreshRow consults
    // m_prefetch.
    if (state.ServerMode != ServerModeKind::StandAlone) {
        return;
    }
    // The rows that refreshRow reads from their company database.
    DataFileOps& files = m_module.fileOps();
    std::vector<DataInfoPrefetch::Item> items;
    for (std::size_t r = 0; r < m_rows.size(); ++r) {
        const std::string path = rowDataPath(static_cast<int>(r));
        // Damaged rows and rows without the company database or its information file are skipped;
        // refreshRow would not take a prefetch result for any of them.
        if (recordOf(static_cast<int>(r)).DATA_STATUS == 1 ||
            !files.DataFileExists(platform::joinPath(path, kCompanyDatabaseFile),
                                  state.ServerMode) ||
            !files.DataFileExists(TDataInfomation::infoFileOf(path), state.ServerMode)) {
            continue;
        }
        items.push_back(
            {path, databaseName(state.ServerMode, state.HostName, path, kCompanyDatabaseFile)});
    }
    if (items.empty()) {
        return;
    }
    m_prefetch =
        std::make_unique<DataInfoPrefetch>(std::move(items), TDM::attachOptions(),
                                           m_info.versions(), DataInfoPrefetch::defaultWorkers());
}

void DataSentaku::redisplayRecord(std::size_t parentIndex)
{
    // A record's rows are contiguous, its parent row first and then its children. If no parent row
    // is found, last is end as well.
    const auto first =
        std::find_if(m_rows.begin(), m_rows.end(), [parentIndex](const SentakuRow& row) {
            return row.parentIndex == parentIndex && !row.child;
        });
    const auto last = std::find_if(first, m_rows.end(), [parentIndex](const SentakuRow& row) {
        return row.parentIndex != parentIndex;
    });
    const TDataSentakuRec& record = m_records.at(parentIndex);
    // A record that left the list or whose children came or went moves the
    // rows after it.
    if (first == m_rows.end() || record.GASSAN > 2 ||
        static_cast<std::size_t>(last - first) != record.Children.size() + 1) {
        display();
        return;
    }
    for (auto row = first; row != last; ++row) {
        rebuildRow(static_cast<int>(row - m_rows.begin()));
    }
}

void DataSentaku::refreshRow(int row)
{
    if (row < 0 || static_cast<std::size_t>(row) >= m_rows.size()) {
        return;
    }
    const TSystemDef& state = ApplicationState();
    TDataListRec& record = recordOf(row);
    // A damaged row is never read; it is only redrawn.
    if (record.DATA_STATUS == 1) {
        rebuildRow(row);
        return;
    }
    const std::string path = rowDataPath(row);
    const std::string file = platform::joinPath(path, kCompanyDatabaseFile);
    const bool exists = m_module.fileOps().DataFileExists(file, state.ServerMode);
    // named comes from the displayed name before any change, so it tells whether the row showed a
    // data set until now.
    const bool named = !m_rows[static_cast<std::size_t>(row)].texts[sentaku_col::kName].empty();
    const bool child = m_rows[static_cast<std::size_t>(row)].child;
    const std::size_t parentIndex = m_rows[static_cast<std::size_t>(row)].parentIndex;
    TDataInfomationRec status;
    // Server modes have no prefetch: the information is read through m_info, written to the list,
    // and only this row is redrawn.
    if (isServerMode(state.ServerMode)) {
        if (exists) {
            m_info.ReadDataInfo(path, status);
            updateRecordFromStatus(record, status, state.OperatorCode, state.GroupId);
            m_store.UpdateDataListRecord(record, currentPlace, true);
        } else if (named) {
            resetToEmptyRow(record);
            m_store.UpdateDataListRecord(record, currentPlace, true);
        }
        rebuildRow(row);
        return;
    }
    if (exists) {
        // Without its information file the data set is opened for the use
        // recording first, and read only afterwards.
        const bool informed =
            m_prefetch != nullptr &&
            m_module.fileOps().DataFileExists(TDataInfomation::infoFileOf(path), state.ServerMode);
        // ReadDataInfo fills status first, and a prefetched record or a read from the database
        // then adds to it.
        m_info.ReadDataInfo(path, status);
        // Set afresh by the data check of a failed read, never left from
        // another data set's check.
        ApplicationState().DataDamagedFlag = 0;
        std::optional<TDataInfomationRec> early;
        if (informed) {
            // take gives nothing when the prefetch holds no result for this path, and the database
            // is then read directly.
            early = m_prefetch->take(path);
        }
        if (early) {
            takeDataInfo(*early, status);
        }
        // -1 is a read that failed: nothing of the record is known then.
        if (early || m_info.ReadFromDatabase(path, status) > 0) {
            // The lock and the full status go to the information file, so the next ReadDataInfo
            // starts from them.
            m_info.WriteIniValue(path, "DATASTS", 0, std::to_string(status.UpdateLock),
                                 "UPDATE_LOCK");
            m_info.WriteDataInfoFile(path, "DATAINFO", status);
            updateRecordFromStatus(record, status, state.OperatorCode, state.GroupId);
            m_store.UpdateDataListRecord(record, currentPlace, true);
            if (record.NETDRIVE == 1 && record.KYOYULOCK != 0) {
                // The shared list follows what this computer holds; it is
                // only a catalogue, so a failure there does not stop the update.
                try {
                    updateSharedEntryOfRow(m_module, record);
                } catch (const std::exception&) {
                }
            }
            // Only a parent row reads its record's children again; redisplayRecord then decides
            // whether the rows moved.
            if (!child) {
                m_store.GetDataListChildRecord(m_records.at(parentIndex), true);
            }
        } else if (state.DataDamagedFlag != 0) {
            // A failed read marks the row damaged only when the data check set the flag; otherwise
            // the record is left as it was.
            record.DATA_STATUS = 1;
        }
        redisplayRecord(parentIndex);
        return;
    }
    // For a data set that vanished and whose NETDRIVE is not 1, the file next to the company
    // database with the same name and extension .ini is removed; errors are ignored.
    if (record.NETDRIVE != 1) {
        std::error_code error;
        std::filesystem::path sideFile(file);
        sideFile.replace_extension(".ini");
        std::filesystem::remove(sideFile, error);
    }
    if (named) {
        // A vanished child is taken out of its parent, with childIndex reduced by 1 for the
        // 0-based position. A vanished parent is reset and loses all its children.
        if (child) {
            TDataSentakuRec& parent = m_records.at(parentIndex);
            TDataSentakuListCtl::RemoveChild(parent,
                                             m_rows[static_cast<std::size_t>(row)].childIndex - 1);
        } else {
            resetToEmptyRow(record);
            m_records.at(parentIndex).Children.clear();
            m_records.at(parentIndex).ChildCount = 0;
        }
    }
    // redisplayRecord rebuilds the whole display here whenever the record's number of rows
    // changed.
    redisplayRecord(parentIndex);
}

}  // namespace rendo
