/*
 * Runs the shared-server data selection: it lists the data sets (areas) under a shared location on
 * a shared drive, filters and sorts them, shows them as parent and child rows, and carries out
 * copy and paste, area creation, deletion and detail-box results on both the folders and the
 * shared data list. prepare reads the operator's stored search record, picks a drive and loads;
 * load can first rebuild the list from each folder's database, then loadStored reads it, drops
 * anything outside the location and applies the conditions, and display turns the passing records
 * into rows. m_records, m_passing and m_rows must be refreshed in that order, since passing
 * entries and rows hold indexes into m_records. A copy started by startCopy keeps its folder
 * marked as copying until endCopy.
 */
#include "selection/core/ServerSentaku.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <system_error>
#include <utility>

#include "common/ApplicationProfile.h"
#include "common/ApplicationState.h"
#include "common/IniFile.h"
#include "common/UserMessages.h"
#include "database/DatabaseNames.h"
#include "database/ProtectedFileOperations.h"
#include "database/TDM.h"
#include "database/TDataInfomation.h"
#include "platform/FileOperations.h"
#include "platform/Paths.h"

namespace rendo {

namespace fs = std::filesystem;

namespace {

constexpr const char* kNewArea = "新しい領域";

std::string shareDir()
{
    const std::string& name = ApplicationProfile().ShareDir;
    // An empty profile setting falls back to a fixed folder name.
    return name.empty() ? std::string("rididodorir") : name;
}

bool databaseIn(const std::string& folder)
{
    std::error_code error;
    // The error_code overload makes an unreadable path count as no database instead of throwing.
    return fs::is_regular_file(platform::joinPath(folder, kCompanyDatabaseFile), error);
}

bool folderExists(const std::string& folder)
{
    std::error_code error;
    return fs::is_directory(folder, error);
}

// The shared drive whose location holds folder; none when no drive does.
std::optional<platform::SharedDrive> sharedDriveOf(const std::vector<platform::SharedDrive>& drives,
                                                   const std::string& folder)
{
    for (const platform::SharedDrive& drive : drives) {
        // The first drive whose shared location contains the folder wins.
        if (platform::isInsideFolder(folder, platform::sharedLocationOf(drive, shareDir()))) {
            return drive;
        }
    }
    return std::nullopt;
}

// Writes record to the shared list of letter, then its name and update lock
// into its folder's information (a child's only when it has one).
bool writeSharedEntry(TDataSentakuListCtl& store, TDataInfomation& info, const std::string& letter,
                      TDataListRec& record)
{
    const std::string previous = store.DriveLetter;
    // The store's drive letter is swapped only for this write, then put back, or left at letter
    // when none was set.
    store.DriveLetter = letter;
    // GASSAN 10 is the mark examine gives to child rows.
    const bool child = record.GASSAN == 10;
    const bool written = child ? store.UpdateServerDataListChildRecord(record)
                               : store.UpdateServerDataListRecord(record);
    store.DriveLetter = previous.empty() ? letter : previous;
    if (!written) {
        return false;
    }
    std::error_code error;
    // A parent's information is always written; a child's only when its information file already
    // exists.
    if (!child || fs::exists(TDataInfomation::infoFileOf(record.PASNAME), error)) {
        info.WriteIniValue(record.PASNAME, "DATAINFO", 1, record.ENTTEXT, "DATALISTNAME");
        info.WriteIniValue(record.PASNAME, "DATASTS", 0, std::to_string(record.UPDATE_LOCK),
                           "UPDATE_LOCK");
    }
    return true;
}

bool sameFolder(const std::string& one, const std::string& other)
{
    // Both paths are normalised and stripped of trailing delimiters, so "S/area1/" and "S/area1"
    // match.
    return platform::withoutTrailingDelimiters(platform::normalizeStoredPath(one)) ==
           platform::withoutTrailingDelimiters(platform::normalizeStoredPath(other));
}

}  // namespace

bool updateSharedEntryOfRow(TDM& module, const TDataListRec& row)
{
    const auto drive = sharedDriveOf(platform::listSharedDrives(shareDir()), row.PASNAME);
    if (!drive) {
        return false;
    }
    // A separate store reads the shared list of that drive, so this works without a ServerSentaku
    // instance.
    TDataSentakuListCtl store(module);
    store.SharedServerMode = true;
    store.ServerMode = ServerModeKind::StandAlone;
    store.ServerExecute(0, drive->letter, platform::sharedLocationOf(*drive, shareDir()), false, 5);
    TDataListRec entry = row;
    const bool child = row.GASSAN == 10;
    // A child's parent folder drops the trailing delimiters before parent_path, e.g.
    // "S/area1/sub/" gives "S/area1".
    const std::string parentFolder =
        child ? fs::path(platform::withoutTrailingDelimiters(row.PASNAME)).parent_path().string()
              : row.PASNAME;
    const TDataSentakuRec* parent = nullptr;
    for (const TDataSentakuRec& listed : store.records) {
        if (sameFolder(listed.PASNAME, parentFolder)) {
            parent = &listed;
            break;
        }
    }
    if (child) {
        // A child belongs under its parent's entry, which must be there.
        if (parent == nullptr) {
            return false;
        }
        // A child takes its parent's REC and, when it is already listed, its existing ROWNO; the
        // loop does not stop, so the last match wins.
        entry.REC = parent->REC;
        for (const TDataListRec& listed : parent->Children) {
            if (sameFolder(listed.PASNAME, row.PASNAME)) {
                entry.ROWNO = listed.ROWNO;
            }
        }
    } else {
        // A parent without an entry gets a new one.
        entry.REC = parent != nullptr ? parent->REC : 0;
    }
    TDataInfomation info(module);
    info.ServerMode = ServerModeKind::StandAlone;
    return writeSharedEntry(store, info, drive->letter, entry);
}

ServerSentaku::ServerSentaku(TDM& module)
    : m_module(module), m_store(module), m_info(module), m_states(module, m_info)
{
    m_store.SharedServerMode = true;
    m_store.ServerMode = ServerModeKind::StandAlone;
    m_info.ServerMode = ServerModeKind::StandAlone;
}

void ServerSentaku::setStateMessageSink(std::function<void(const DataStateMessage&)> sink)
{
    m_states.stateMessageSink = std::move(sink);
}

void ServerSentaku::prepare(const std::string& sharedServerPath)
{
    m_chosenFolder.clear();
    m_chosenName.clear();
    m_copy.reset();
    m_stored = TDataKensakuRec{};
    // The stored search record of this operator with LISTTYPE 1 supplies the conditions and the
    // stored sort.
    m_stored.OPCODE = ApplicationState().OperatorCode;
    m_stored.LISTTYPE = 1;
    SelectRecord(m_module, m_stored);
    m_active = rendo::activeConditions(m_stored, std::nullopt);
    m_sort = sharedSortOf(m_keptSort, m_stored);
    m_location = platform::withoutTrailingDelimiters(sharedServerPath);
    // fillDrives may replace m_location with the chosen drive's own location or clear it.
    fillDrives();
    m_records.clear();
    m_passing.clear();
    m_rows.clear();
    if (hasLocation()) {
        loadAsOpened();
    }
}

void ServerSentaku::fillDrives()
{
    const std::string wanted = m_location;
    m_drives = platform::listSharedDrives(shareDir());
    const auto found = platform::driveOfLocation(m_drives, wanted, shareDir());
    // The drive holding the wanted location is used, else the first drive, else none (-1), which
    // clears the letter and location.
    m_currentDrive = found ? static_cast<int>(*found) : (m_drives.empty() ? -1 : 0);
    if (m_currentDrive < 0) {
        m_letter.clear();
        m_location.clear();
        return;
    }
    const platform::SharedDrive& drive = m_drives[static_cast<std::size_t>(m_currentDrive)];
    m_letter = drive.letter;
    m_location = platform::sharedLocationOf(drive, shareDir());
}

bool ServerSentaku::selectDrive(int index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_drives.size()) {
        return false;
    }
    const platform::SharedDrive& drive = m_drives[static_cast<std::size_t>(index)];
    // Choosing the current drive again does nothing and returns false.
    if (drive.letter == m_letter) {
        return false;
    }
    // A pending copy is ended before switching, so its folder does not stay marked as copying.
    endCopy();
    m_currentDrive = index;
    m_letter = drive.letter;
    m_location = platform::sharedLocationOf(drive, shareDir());
    loadAsOpened();
    return true;
}

std::string ServerSentaku::noDriveText() const
{
    return "[" + shareDir() + "]が見つかりません";
}

void ServerSentaku::loadAsOpened()
{
    load(false);
    // The list is rebuilt from the folders when the auto-update setting is on or when the stored
    // list came back empty.
    if (ApplicationState().SharedListAutoUpdate || m_records.empty()) {
        load(true);
    }
}

void ServerSentaku::load(bool rebuild)
{
    if (!hasLocation()) {
        m_records.clear();
        m_passing.clear();
        m_rows.clear();
        return;
    }
    if (rebuild) {
        rebuildList();
    }
    loadStored();
    display();
}

bool ServerSentaku::inLocation(const std::string& folder) const
{
    return hasLocation() && platform::isInsideFolder(folder, m_location);
}

bool ServerSentaku::refuseOutside(const std::string& folder) const
{
    if (inLocation(folder)) {
        return false;
    }
    showMessage(MessageKind::Warning, "\"" + folder + "\"は共有フォルダ\"" + m_location +
                                          "\"の外にあるため、処理を中止しました。");
    return true;
}

std::size_t ServerSentaku::loadStored()
{
    // The store returns the list already sorted by the current column and direction.
    m_store.ServerExecute(0, m_letter, m_location, m_sort.descending,
                          listOrderOfSortColumn(m_sort.column));
    m_records.clear();
    // A row naming a folder outside the location is never shown nor acted on.
    for (TDataSentakuRec& record : m_store.records) {
        if (!inLocation(record.PASNAME)) {
            continue;
        }
        // Children outside the location are dropped too, and ChildCount is recounted to match.
        std::erase_if(record.Children,
                      [this](const TDataListRec& child) { return !inLocation(child.PASNAME); });
        record.ChildCount = static_cast<std::int32_t>(record.Children.size());
        m_records.push_back(std::move(record));
    }
    m_passing.clear();
    // m_passing holds indexes into m_records, not copies.
    for (std::size_t i = 0; i < m_records.size(); ++i) {
        if (passesSharedConditions(m_records[i], m_active)) {
            m_passing.push_back(i);
        }
    }
    return m_records.size();
}

std::int32_t ServerSentaku::shareStatusOf(const std::string& folder) const
{
    const std::string file = TDataInfomation::infoFileOf(folder);
    std::error_code error;
    if (!fs::exists(file, error)) {
        // A folder without an information file counts as status 1; display marks a row taken only
        // for status 2.
        return 1;
    }
    return IniFile(file).readInteger("DATASTS", "SHARE_STATUS", 1);
}

void ServerSentaku::display()
{
    m_rows.clear();
    std::size_t number = 0;
    for (std::size_t index : m_passing) {
        const TDataSentakuRec& record = m_records[index];
        // Only records with GASSAN up to 2 get a top-level row.
        if (record.GASSAN > 2) {
            continue;
        }
        // kMaxRows caps parents and children together, so the last parent shown may lose some of
        // its children.
        if (m_rows.size() >= kMaxRows) {
            break;
        }
        // Only parent rows are numbered; child rows get 0.
        ++number;
        m_rows.push_back(
            buildServerRow(record, false, number, index, 0, shareStatusOf(record.PASNAME) == 2));
        for (std::size_t c = 0; c < record.Children.size() && m_rows.size() < kMaxRows; ++c) {
            const TDataListRec& child = record.Children[c];
            m_rows.push_back(
                buildServerRow(child, true, 0, index, c + 1, shareStatusOf(child.PASNAME) == 2));
        }
    }
    for (std::size_t r = 0; r < m_rows.size(); ++r) {
        // Stripes are set after all rows exist, so they alternate over the rows as finally shown.
        m_rows[r].alternate = r % 2 == 1;
    }
}

void ServerSentaku::examine(TDataListRec& record, bool child)
{
    const std::string folder = record.PASNAME;
    // A folder without a database becomes an empty area, yet keeps its REC and ROWNO so the same
    // list entry is overwritten.
    if (!databaseIn(folder)) {
        const std::int32_t rec = record.REC;
        const std::int32_t rowNo = record.ROWNO;
        resetToEmptyArea(record);
        record.REC = rec;
        record.ROWNO = rowNo;
        return;
    }
    TDataInfomationRec status;
    const std::int32_t state = m_states.dataStateOf(folder, false, false, status);
    updateSharedRecordFromStatus(record, status);
    // DATA_STATUS is 1 for a damaged database and 0 otherwise.
    record.DATA_STATUS = state == DataStatusDamaged ? 1 : 0;
    if (child) {
        record.GASSAN = 10;
    }
}

void ServerSentaku::rebuildList()
{
    // Mode 1 gathers the folders actually found under the location rather than the stored list.
    m_store.ServerExecute(1, m_letter, m_location, false, 5);
    std::vector<TDataSentakuRec> found = m_store.records;
    for (TDataSentakuRec& parent : found) {
        if (!inLocation(parent.PASNAME)) {
            continue;
        }
        examine(parent, false);
        // When the parent's entry cannot be written its children are skipped.
        if (!m_store.UpdateServerDataListRecord(parent)) {
            continue;
        }
        std::int32_t rowNo = 0;
        for (TDataListRec& child : parent.Children) {
            if (!inLocation(child.PASNAME) || !databaseIn(child.PASNAME)) {
                continue;
            }
            examine(child, true);
            // Children take the parent's REC and are numbered 1, 2, ... in order, skipping those
            // outside the location or without a database.
            child.REC = parent.REC;
            child.ROWNO = ++rowNo;
            m_store.UpdateServerDataListChildRecord(child);
        }
    }
}

std::vector<SentakuColumn> ServerSentaku::columns() const
{
    return serverColumns(m_sort.column, m_sort.descending);
}

const TDataListRec* ServerSentaku::recordAt(int row) const
{
    if (row < 0 || static_cast<std::size_t>(row) >= m_rows.size()) {
        return nullptr;
    }
    const SentakuRow& shown = m_rows[static_cast<std::size_t>(row)];
    const TDataSentakuRec& parent = m_records.at(shown.parentIndex);
    // childIndex counts from 1, so it is shifted down by one; at() throws if the rows are stale.
    return shown.child ? &parent.Children.at(shown.childIndex - 1) : &parent;
}

TDataListRec* ServerSentaku::recordAt(int row)
{
    return const_cast<TDataListRec*>(std::as_const(*this).recordAt(row));
}

const TDataSentakuRec* ServerSentaku::parentAt(int row) const
{
    if (row < 0 || static_cast<std::size_t>(row) >= m_rows.size()) {
        return nullptr;
    }
    return &m_records.at(m_rows[static_cast<std::size_t>(row)].parentIndex);
}

ServerRowState ServerSentaku::rowState(int row) const
{
    ServerRowState state;
    const TDataListRec* record = recordAt(row);
    if (record == nullptr) {
        return state;
    }
    const SentakuRow& shown = m_rows[static_cast<std::size_t>(row)];
    state.child = shown.child;
    state.unnamed = isUnnamedEntry(record->ENTTEXT);
    state.taken = shown.taken;
    state.damaged = shown.damaged;
    return state;
}

int ServerSentaku::rowOfFolder(const std::string& folder) const
{
    for (std::size_t r = 0; r < m_rows.size(); ++r) {
        if (m_rows[r].dataPath == folder) {
            return static_cast<int>(r);
        }
    }
    // An unknown folder falls back to the first row, or -1 when there are none.
    return m_rows.empty() ? -1 : 0;
}

void ServerSentaku::cancelSearch()
{
    TDataKensakuRec cleared = m_stored;
    // Conditions are switched off only for the display; m_stored keeps them for the next prepare.
    cleared.JYOKENUSE = 0;
    m_active = rendo::activeConditions(cleared, std::nullopt);
    loadStored();
    display();
}

void ServerSentaku::headerClick(std::int32_t column)
{
    // Columns outside 1 to kVersion are ignored.
    if (column < 1 || column > server_col::kVersion) {
        return;
    }
    m_sort = sortAfterHeaderClick(m_sort, column);
    loadStored();
    display();
}

ChooseOutcome ServerSentaku::choose(int row, bool selectOn)
{
    ChooseFacts facts;
    facts.selectOn = selectOn;
    const TDataListRec* record = recordAt(row);
    facts.hasRow = record != nullptr;
    if (record != nullptr) {
        // The facts come from the parent even when a child row was clicked.
        const TDataSentakuRec& parent = *parentAt(row);
        facts.child = m_rows[static_cast<std::size_t>(row)].child;
        facts.name = parent.ENTTEXT;
        facts.gassan = parent.GASSAN;
        // Only a parent row sets the chosen folder and name, and they are cleared again unless the
        // outcome is Choose.
        if (!facts.child) {
            m_chosenFolder = parent.PASNAME;
            m_chosenName = parent.ENTTEXT;
            facts.shareStatus = shareStatusOf(parent.PASNAME);
            facts.folderExists = inLocation(parent.PASNAME) && folderExists(parent.PASNAME);
        }
        facts.damagedChild =
            std::any_of(parent.Children.begin(), parent.Children.end(),
                        [](const TDataListRec& child) { return child.DATA_STATUS == 1; });
    }
    const ChooseOutcome outcome = decideChoose(facts);
    switch (outcome) {
        case ChooseOutcome::Ignore:
        case ChooseOutcome::Choose:
            break;
        case ChooseOutcome::AreaInCreation:
            showFramedMessage(MessageKind::Information, kAreaInCreation);
            break;
        case ChooseOutcome::FolderMissing:
            showFramedMessage(MessageKind::Information, kSharedFolderMissing);
            break;
        case ChooseOutcome::DamagedChild: {
            const TDataSentakuRec& parent = *parentAt(row);
            const auto damaged =
                std::find_if(parent.Children.begin(), parent.Children.end(),
                             [](const TDataListRec& child) { return child.DATA_STATUS == 1; });
            // The box is shown only when a sink is set; the first damaged child is named.
            if (boxSink) {
                boxSink({"選択データの状態",
                         kSharedDamaged,
                         {"【データフォルダ】", "　" + damaged->PASNAME, "", "【オペレータ】", "",
                          "【オペレータ名】", ""},
                         {}});
            }
            break;
        }
    }
    if (outcome != ChooseOutcome::Choose) {
        m_chosenFolder.clear();
        m_chosenName.clear();
    }
    return outcome;
}

bool ServerSentaku::escape()
{
    // Escape first cancels a pending copy and only returns true when there was none to cancel.
    if (m_copy) {
        endCopy();
        return false;
    }
    return true;
}

void ServerSentaku::close()
{
    endCopy();
    // The current sort is saved into the operator's search record and kept for the next prepare.
    TDataKensakuRec sortRecord = m_stored;
    sortRecord.OPCODE = ApplicationState().OperatorCode;
    sortRecord.LISTTYPE = 1;
    sortRecord.SORTCOL = m_sort.column;
    sortRecord.SORTTYPE = m_sort.descending ? 1 : 0;
    UpdateRecordSortField(m_module, sortRecord);
    m_keptSort = m_sort;
}

bool ServerSentaku::startCopy(int row)
{
    const TDataListRec* record = recordAt(row);
    // Only named parent rows inside the location can be copied.
    if (record == nullptr || m_rows[static_cast<std::size_t>(row)].child ||
        isUnnamedEntry(record->ENTTEXT) || refuseOutside(record->PASNAME)) {
        return false;
    }
    TDataInfomationRec status;
    // Only a free data set can be copied.
    if (m_states.dataStateOf(record->PASNAME, true, true, status) != DataStatusFree) {
        return false;
    }
    CopyState copy;
    copy.folder = record->PASNAME;
    copy.record = *parentAt(row);
    // The whole parent record, children included, is kept so paste can recreate the children's
    // entries.
    copy.name = copyNameOf(record->ENTTEXT);
    copy.row = row;
    // The source stays marked as copying until endCopy.
    m_info.SetStatus(copy.folder, DataStatusCopying);
    m_copy = std::move(copy);
    return true;
}

const std::string& ServerSentaku::copyName() const
{
    // A static empty string keeps the returned reference valid when no copy is pending.
    static const std::string none;
    return m_copy ? m_copy->name : none;
}

void ServerSentaku::endCopy()
{
    if (!m_copy) {
        return;
    }
    const std::string folder = m_copy->folder;
    // The copy is cleared before the status is reset.
    m_copy.reset();
    // The status is reset only when the folder still holds a database.
    if (databaseIn(folder)) {
        m_info.SetStatus(folder, DataStatusFree);
    }
}

bool ServerSentaku::askCollation(const std::string& source, const std::string& target)
{
    // A target without a database has nothing to compare against.
    if (!databaseIn(target)) {
        return true;
    }
    TDataInfomationRec from;
    TDataInfomationRec to;
    m_info.ReadDataInfo(source, from);
    m_info.ReadDataInfo(target, to);
    const std::vector<std::string> lines = collationDifferences("貼り付け", from, to);
    if (lines.empty()) {
        return true;
    }
    // Without a sink, or when the operator declines, the paste is not allowed.
    return boxSink && boxSink({"データ照合チェックの結果", "以下の項目に違いが検出されました。",
                               lines, "データ貼り付け処理の続行に同意します。"});
}

// The source's content goes to a hidden sibling first; only a whole copy
// replaces the target, so a failed one leaves the target as it was.
bool ServerSentaku::replaceFolder(const std::string& source, const std::string& target,
                                  bool childSource)
{
    std::string error;
    // A child source copies only its database file, atomically, into the target.
    if (childSource) {
        if (!platform::copyFileAtomically(platform::joinPath(source, kCompanyDatabaseFile),
                                          platform::joinPath(target, kCompanyDatabaseFile),
                                          error)) {
            showMessage(MessageKind::Error, error);
            return false;
        }
        return true;
    }
    const fs::path targetPath(target);
    const std::string parent = targetPath.parent_path().string();
    const std::string name = targetPath.filename().string();
    // Hidden siblings, e.g. target "S/area2" gives "S/.area2.rendo-paste" and
    // "S/.area2.rendo-old".
    const std::string fresh = platform::joinPath(parent, "." + name + ".rendo-paste");
    const std::string old = platform::joinPath(parent, "." + name + ".rendo-old");
    std::error_code ignored;
    // Leftovers from an earlier attempt are removed before copying.
    fs::remove_all(fresh, ignored);
    fs::remove_all(old, ignored);
    if (!platform::copyPath(source, fresh, error)) {
        fs::remove_all(fresh, ignored);
        showMessage(MessageKind::Error, error);
        return false;
    }
    const bool hadTarget = fs::exists(target, ignored);
    // The old target is moved aside rather than deleted, so it can be put back.
    if (hadTarget && !platform::renamePath(target, old, error)) {
        fs::remove_all(fresh, ignored);
        showMessage(MessageKind::Error, error);
        return false;
    }
    // If the new folder cannot take the target's name, the old one is renamed back and its rename
    // error ignored.
    if (!platform::renamePath(fresh, target, error)) {
        if (hadTarget) {
            std::string restoreError;
            platform::renamePath(old, target, restoreError);
        }
        fs::remove_all(fresh, ignored);
        showMessage(MessageKind::Error, error);
        return false;
    }
    fs::remove_all(old, ignored);
    return true;
}

namespace {

// A claim file in an area (or in one of its members' folders): some computer
// has taken the data set.
bool hasClaimIn(const std::string& folder)
{
    std::error_code code;
    // symlink_status makes a dangling symlink claim count as present.
    if (fs::exists(fs::symlink_status(TDataInfomation::claimFileOf(folder), code))) {
        return true;
    }
    // Only one level of subfolders is searched, symlinked folders are skipped, and an iteration
    // error stops the search.
    for (fs::directory_iterator it(folder, code), end; !code && it != end; it.increment(code)) {
        std::error_code kind;
        if (it->is_directory(kind) && !it->is_symlink(kind) &&
            fs::exists(
                fs::symlink_status(TDataInfomation::claimFileOf(it->path().string()), kind))) {
            return true;
        }
    }
    return false;
}

void removeClaimFiles(const std::string& folder)
{
    std::error_code code;
    fs::remove(TDataInfomation::claimFileOf(folder), code);
    // Claims are removed from the folder and its direct subfolders, ignoring failures.
    for (fs::directory_iterator it(folder, code), end; !code && it != end; it.increment(code)) {
        std::error_code kind;
        if (it->is_directory(kind) && !it->is_symlink(kind)) {
            fs::remove(TDataInfomation::claimFileOf(it->path().string()), kind);
        }
    }
}

}  // namespace

bool ServerSentaku::refuseTaken(const std::string& folder) const
{
    if (!hasClaimIn(folder)) {
        return false;
    }
    showMessage(MessageKind::Information,
                "このデータは、他のコンピュータが取得しているため処理が行えません。");
    return true;
}

int ServerSentaku::paste(int row)
{
    TDataListRec* target = recordAt(row);
    if (!m_copy || target == nullptr) {
        return row;
    }
    const std::string targetFolder = target->PASNAME;
    // Pasting onto the source itself just ends the copy.
    if (targetFolder == m_copy->folder) {
        endCopy();
        return row;
    }
    if (refuseOutside(targetFolder) || refuseOutside(m_copy->folder)) {
        return row;
    }
    // A target inside the source folder is refused, since copying would recurse into itself.
    if (platform::isInsideFolder(targetFolder, m_copy->folder)) {
        showMessage(MessageKind::Error,
                    "貼付先にコピー元のパスが含まれています。処理を中断します。");
        return row;
    }
    if (refuseTaken(targetFolder)) {
        return row;
    }
    TDataInfomationRec status;
    // A target without a database counts as free.
    const std::int32_t state = databaseIn(targetFolder)
                                   ? m_states.dataStateOf(targetFolder, false, false, status)
                                   : DataStatusFree;
    if (state != DataStatusFree && state != DataStatusDamaged) {
        return row;
    }
    // A damaged target asks a yes/no question and skips the collation check; otherwise the
    // differences decide.
    const bool allowed = state == DataStatusDamaged
                             ? showFramedMessage(MessageKind::Confirmation,
                                                 "このデータは破損データのため、データ間の照合チェ"
                                                 "ックは行わずにコピーを行います。\r"
                                                 "よろしいですか？",
                                                 MessageButtons::YesNo) == MessageResult::Yes
                             : askCollation(m_copy->folder, targetFolder);
    if (!allowed) {
        return row;
    }
    const CopyState copy = *m_copy;
    TDataListRec record = *target;
    // The target is marked as pasting while it is replaced, and freed again whether or not the
    // copy worked.
    m_info.SetStatus(targetFolder, DataStatusPasting);
    // Targets with GASSAN 1 or 2 lose their child entries before the folder is replaced.
    if (record.GASSAN == 1 || record.GASSAN == 2) {
        m_store.DeleteServerDataListChildRecord(record);
    }
    const bool copied = replaceFolder(copy.folder, targetFolder, copy.record.GASSAN == 10);
    // The source's claim, when it is out, is not the copy's.
    removeClaimFiles(targetFolder);
    m_info.SetStatus(targetFolder, DataStatusFree);
    if (copied) {
        TDataInfomationRec from;
        m_info.ReadDataInfo(copy.folder, from);
        TDataInfomationRec info;
        m_info.ReadDataInfo(targetFolder, info);
        // The identity fields come from the source, the name from the copy's name, and the share
        // status starts at 1.
        info.Shougou = from.Shougou;
        info.Code = from.Code;
        info.DataListName = copy.name;
        info.UpdateLock = from.UpdateLock;
        info.GassanKbn = from.GassanKbn;
        m_info.WriteDataInfoFile(targetFolder, "DATAINFO", info);
        m_info.SetShareStatus(targetFolder, 1);
        TDataInfomationRec fresh;
        m_info.ReadDataInfo(targetFolder, fresh);
        updateSharedRecordFromStatus(record, fresh);
        record.DATA_STATUS = 0;
        if (m_store.UpdateServerDataListRecord(record)) {
            std::int32_t rowNo = 0;
            // Children are re-pointed into the target by folder name, e.g. "S/area1/sub" becomes
            // "S/area2/sub", and renumbered from 1.
            for (TDataListRec child : copy.record.Children) {
                const std::string name = fs::path(child.PASNAME).filename().string();
                child.PASNAME = platform::joinPath(targetFolder, name);
                child.REC = record.REC;
                child.ROWNO = ++rowNo;
                m_store.UpdateServerDataListChildRecord(child);
            }
        }
    }
    endCopy();
    loadStored();
    display();
    // The selection moves to the target's row, or the first row if it is no longer shown.
    return rowOfFolder(targetFolder);
}

bool ServerSentaku::mayAddArea()
{
    if (!hasLocation()) {
        return false;
    }
    // The limit counts only the records inside the location.
    if (m_records.size() >= static_cast<std::size_t>(kMaxSharedAreas)) {
        showMessage(MessageKind::Warning, "これ以上の領域追加は行えません。(最大" +
                                              std::to_string(kMaxSharedAreas) + "件)");
        return false;
    }
    return true;
}

std::string ServerSentaku::proposedAreaName()
{
    return m_store.NextSharedFolderName(m_letter, m_location, 1);
}

int ServerSentaku::addArea(const std::string& typed)
{
    const AreaName area = checkAreaName(typed);
    if (!area.refusal.empty()) {
        showMessage(MessageKind::Warning, area.refusal);
        return -1;
    }
    const std::string folder = platform::joinPath(m_location, area.name);
    if (refuseOutside(folder)) {
        return -1;
    }
    std::error_code error;
    // is_symlink also catches a dangling link, which exists alone would miss.
    if (fs::exists(folder, error) || fs::is_symlink(folder, error)) {
        showMessage(MessageKind::Warning, "\"" + area.name + "\"は既に作成されています。");
        return -1;
    }
    // Either a false result or a set error counts as failure.
    if (!fs::create_directory(folder, error) || error) {
        showMessage(MessageKind::Warning, "\"" + area.name + "\"の作成に失敗しました。");
        return -1;
    }
    TDataListRec record;
    record.PASNAME = folder;
    // The new folder is listed as an empty area named "新しい領域" until a data set is put in it.
    resetToEmptyArea(record);
    record.ENTTEXT = kNewArea;
    record.DisplayName = kNewArea;
    m_store.UpdateServerDataListRecord(record);
    loadStored();
    display();
    return rowOfFolder(folder);
}

bool ServerSentaku::deleteRow(int row)
{
    const TDataListRec* record = recordAt(row);
    // Only parent rows can be deleted.
    if (record == nullptr || m_rows[static_cast<std::size_t>(row)].child) {
        return false;
    }
    const std::string folder = record->PASNAME;
    if (refuseOutside(folder) || refuseTaken(folder)) {
        return false;
    }
    if (databaseIn(folder)) {
        TDataInfomationRec status;
        const std::int32_t state = m_states.dataStateOf(folder, false, true, status);
        // Only a free or damaged data set can be deleted.
        if (state != DataStatusFree && state != DataStatusDamaged) {
            return false;
        }
    }
    const SentakuRow& shown = m_rows[static_cast<std::size_t>(row)];
    const SharedMessageBox box{
        "データの削除",
        "選択中のデータを削除します。",
        {"【データ名】", "　" + shown.texts[server_col::kName], "", "【会計期間】",
         "　" + shown.texts[server_col::kPeriod], "", "【データフォルダ】", "　" + folder},
        "データの削除に同意します"};
    // Deletion needs the operator's explicit agreement through the sink; without a sink nothing is
    // deleted.
    if (!boxSink || !boxSink(box)) {
        return false;
    }
    // A protected path is passed to protectedDelete with its last flag set, and the row counts as
    // not deleted.
    if (isProtectedFilePath(folder)) {
        protectedDelete(folder, false, true);
        return false;
    }
    if (!protectedDelete(folder, false, false)) {
        showMessage(MessageKind::Error, "データの削除に失敗しました。\r削除処理を中止しました。");
        return false;
    }
    // The list is rebuilt from the folders so the deleted area disappears.
    load(true);
    return true;
}

DetailBoxInput ServerSentaku::detailInputOf(int row) const
{
    const TDataListRec* record = recordAt(row);
    DetailBoxInput input;
    if (record == nullptr) {
        return input;
    }
    input.dataPath = record->PASNAME;
    input.updateLock = record->UPDATE_LOCK;
    input.entText = record->ENTTEXT;
    // fromSharedSelection makes a rebuild work on a copy in the work folder.
    input.fromSharedSelection = true;
    input.rec = record->REC;
    input.dataLock = record->DATALOCK;
    return input;
}

void ServerSentaku::finishDetail(int row, const DetailBoxResult& result)
{
    TDataListRec* record = recordAt(row);
    // Rows outside the location are never written back.
    if (record == nullptr || !inLocation(record->PASNAME)) {
        return;
    }
    if (result.accepted) {
        // Clearing the state drops the row's lock holder and frees its status before the entry is
        // written.
        if (result.clearState) {
            record->DATALOCK = 0;
            m_info.SetStatus(record->PASNAME, DataStatusFree);
        }
        updateSharedEntry(*record);
    }
    // After a rebuild the status is freed and the list rebuilt from the folders instead of just
    // redrawn.
    if (result.rebuilt) {
        m_info.SetStatus(record->PASNAME, DataStatusFree);
        record->DATA_STATUS = 0;
        updateSharedEntry(*record);
        load(true);
        return;
    }
    display();
}

bool ServerSentaku::updateSharedEntry(TDataListRec& record)
{
    // Drives are listed on first use when none are known yet.
    if (m_drives.empty()) {
        fillDrives();
    }
    const auto drive = sharedDriveOf(m_drives, record.PASNAME);
    return drive && writeSharedEntry(m_store, m_info, drive->letter, record);
}

bool ServerSentaku::setSharedStatus(const std::string& folder, std::int32_t status)
{
    // Only share statuses 1 and 2 are accepted.
    if (status != 1 && status != 2) {
        return false;
    }
    return m_info.MarkShared(folder, status);
}

}  // namespace rendo
