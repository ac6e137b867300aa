/*
 * Implements the place box over a DataPlaceStore, with rows being the store's entries by index.
 * The buttons follow from a row's NAME and REC. Each edit (create, rename, remove, move) changes
 * an entry's fields and state in memory and then calls save. save writes through the store and
 * reads the list again after a database error. DataPlaceListStore forwards each call unchanged to
 * its TDataPlaceList.
 */
#include "selection/core/DataPlaceEditor.h"

#include <utility>

#include "common/ApplicationProfile.h"
#include "common/StringUtils.h"
#include "common/TextHelpers.h"
#include "common/UserMessages.h"
#include "database/DataFileOps.h"
#include "database/ErrorReporter.h"
#include "firebird/DatabaseError.h"
#include "selection/core/TypedText.h"

namespace rendo {

DataPlaceEditor::DataPlaceEditor(DataPlaceStore& store, DataFileOps& files, ServerModeKind mode)
    : m_store(store), m_files(files), m_mode(mode)
{
}

bool DataPlaceEditor::open()
{
    return m_store.readAll();
}

std::int32_t DataPlaceEditor::rowCount() const
{
    return static_cast<std::int32_t>(m_store.entries().size());
}

// Every row index is checked here before it reaches entry(), which indexes the vector with
// operator[] and no bounds check.
bool DataPlaceEditor::validRow(std::int32_t row) const
{
    return row >= 0 && row < rowCount();
}

TDataPlaceEntry& DataPlaceEditor::entry(std::int32_t row)
{
    return m_store.entries()[static_cast<std::size_t>(row)];
}

// This is a linear scan by REC, and it answers 0 both for an unknown REC and for a place on the
// first row.
std::int32_t DataPlaceEditor::rowOfPlace(std::int32_t rec) const
{
    for (std::int32_t row = 0; row < rowCount(); ++row) {
        if (m_store.entries()[static_cast<std::size_t>(row)].REC == rec) {
            return row;
        }
    }
    return 0;
}

// An empty NAME marks an unused slot, which can only be created. A named row can be renamed and,
// unless its REC is 0, removed. Example with three rows: row 2, named with REC 5, gets F3 and F5
// enabled, upEnabled true, and downEnabled false because 2 < 2 fails.
DataPlaceButtons DataPlaceEditor::buttons(std::int32_t row) const
{
    DataPlaceButtons buttons;
    // An out-of-range row keeps the defaults: the bare "F2:", "F3:" and "F5:" captions with every
    // button disabled.
    if (!validRow(row)) {
        return buttons;
    }
    const TDataPlaceEntry& place = m_store.entries()[static_cast<std::size_t>(row)];
    if (place.NAME.empty()) {
        buttons.f2 = "F2:新規作成";
        buttons.f2Enabled = true;
    } else {
        buttons.f3 = "F3:名称変更";
        buttons.f3Enabled = true;
        // The standard place cannot be removed.
        if (place.REC != 0) {
            buttons.f5 = "F5:削除";
            buttons.f5Enabled = true;
        }
    }
    buttons.upEnabled = row > 0;
    buttons.downEnabled = row < rowCount() - 1;
    return buttons;
}

bool DataPlaceEditor::save()
{
    try {
        m_store.saveChanges();
        return true;
    } catch (const fb::DatabaseError& error) {
        // The error is reported here, so callers learn the outcome only from the return value. The
        // edit methods ignore it and still answer true, because their in-memory rows did change.
        ReportDbError(error, "TDataPlaceBox.SaveChanges", "データの場所の更新に失敗しました。",
                      false);
    }
    // What the grid shows must be what the database holds.
    m_store.readAll();
    return false;
}

bool DataPlaceEditor::acceptableName(const std::string& name)
{
    // The callers trim first, so a name made only of spaces also ends up here.
    if (name.empty()) {
        showFramedMessage(MessageKind::Information, "名称が入力されていません。");
        return false;
    }
    // Refused before anything is made or saved: the system database keeps
    // the name in CP932.
    if (const std::string refusal = cp932Refusal("データの場所の名称", name); !refusal.empty()) {
        showFramedMessage(MessageKind::Information, refusal);
        return false;
    }
    return true;
}

bool DataPlaceEditor::createPlace(std::int32_t row, const std::string& typedName)
{
    // Creation is allowed only on an unnamed row. That row's PATH is already set, and only its
    // NAME is filled in.
    if (!validRow(row) || !entry(row).NAME.empty()) {
        return false;
    }
    const std::string name = TrimAll(typedName);
    if (!acceptableName(name)) {
        return false;
    }
    TDataPlaceEntry& place = entry(row);
    // A folder that already exists is reported but does not stop the creation; the place is still
    // named and saved. Only a failed DataMkDir aborts, and it leaves the entry untouched.
    if (m_files.DataDirExists(place.PATH, m_mode)) {
        showFramedMessage(MessageKind::Information,
                          "既にデータサーバーにフォルダが作成されています。");
    } else if (!m_files.DataMkDir(place.PATH, m_mode)) {
        showFramedMessage(MessageKind::Information,
                          "データサーバーへフォルダの作成が失敗しました。");
        return false;
    }
    // NAME is set only after the folder step, so a failed mkdir leaves the row blank. The state
    // Created tells saveChanges how to write the entry.
    place.NAME = name;
    place.state = TDataPlaceEntry::Created;
    save();
    return true;
}

bool DataPlaceEditor::renamePlace(std::int32_t row, const std::string& typedName)
{
    // A rename needs a named row, and REC 0 may be renamed, which matches buttons enabling F3 for
    // it.
    if (!validRow(row) || entry(row).NAME.empty()) {
        return false;
    }
    const std::string name = TrimAll(typedName);
    if (!acceptableName(name)) {
        return false;
    }
    TDataPlaceEntry& place = entry(row);
    // Only NAME and state change; the place's folder and PATH stay as they were.
    place.NAME = name;
    place.state = TDataPlaceEntry::Changed;
    save();
    return true;
}

bool DataPlaceEditor::removePlace(std::int32_t row)
{
    // These are the same conditions under which buttons enables F5: a named row whose REC is not
    // 0.
    if (!validRow(row) || entry(row).NAME.empty() || entry(row).REC == 0) {
        return false;
    }
    TDataPlaceEntry& place = entry(row);
    // This is checked before the confirmation, so the user is never asked about a place that
    // cannot be removed.
    if (m_store.placeHoldsData(place.REC)) {
        showFramedMessage(MessageKind::Information,
                          "このフォルダ配下には会計データが存在しているため削除することが出来ませ"
                          "ん。\rどうしても削除を行いたい場合は、配下の会計データをすべて削除してか"
                          "ら処理して下さい。");
        return false;
    }
    if (showFramedMessage(MessageKind::Confirmation,
                          "[" + place.NAME + "]を削除します。よろしいですか？",
                          MessageButtons::OkCancel) != MessageResult::Ok) {
        return false;
    }
    // The entry stays in the vector with an empty NAME, which buttons treats as an unused slot,
    // and its state Removed tells saveChanges what to write.
    place.NAME.clear();
    place.state = TDataPlaceEntry::Removed;
    save();
    return true;
}

std::int32_t DataPlaceEditor::movePlace(std::int32_t row, std::int32_t step)
{
    // Example: row 2 with step -1 gives target 1. Entries 2 and 1 swap, and ORDERKBN is then
    // renumbered 1-based by position. If ORDERKBN already matched positions, only the two swapped
    // entries get new values and are marked Changed.
    const std::int32_t target = row + step;
    // A move past either end, or a step of 0, changes nothing and answers the same row.
    if (!validRow(row) || !validRow(target) || step == 0) {
        return row;
    }
    std::vector<TDataPlaceEntry>& places = m_store.entries();
    std::swap(places[static_cast<std::size_t>(row)], places[static_cast<std::size_t>(target)]);
    // Renumbering every entry, not only the swapped pair, also evens out any gaps or duplicates in
    // the ORDERKBN values that were read.
    for (std::size_t k = 0; k < places.size(); ++k) {
        const auto position = static_cast<std::int32_t>(k + 1);
        if (places[k].ORDERKBN != position) {
            places[k].ORDERKBN = position;
            // A place named in this very step keeps being new.
            if (places[k].state == TDataPlaceEntry::Unchanged) {
                places[k].state = TDataPlaceEntry::Changed;
            }
        }
    }
    save();
    // The moved place now sits at target, so the caller's current row follows it.
    return target;
}

std::string DataPlaceEditor::gridHint(const TAppInfoRec& profile, std::uint8_t oemFlag)
{
    std::string folder = "\\RIDIDODORIR\\DATA";
    // An OEM edition names its profile's ServerDir, upper-cased by asciiUpper, in place of the
    // default folder. This folder names the row that the hint says may not be deleted.
    if (oemFlag != 0) {
        folder = asciiUpper(profile.ServerDir);
    }
    return "データ管理フォルダの情報を管理します。|[F2]で新規作成、[F3]で名称変更、[F5]で削除し"
           "ます。（例外：\"ﾄﾞﾗｲﾌﾞ:" +
           folder + "\"行の削除は禁止）\r\n[上へ][下へ]でリストの並べ替えが行えます。";
}

// Each DataPlaceListStore method forwards unchanged to the TDataPlaceList built from the module.
DataPlaceListStore::DataPlaceListStore(TDM& module) : m_list(module) {}

bool DataPlaceListStore::readAll()
{
    return m_list.readAll();
}

std::vector<TDataPlaceEntry>& DataPlaceListStore::entries()
{
    return m_list.entries();
}

bool DataPlaceListStore::placeHoldsData(std::int32_t rec)
{
    return m_list.placeHoldsData(rec);
}

void DataPlaceListStore::saveChanges()
{
    m_list.saveChanges();
}

}  // namespace rendo
