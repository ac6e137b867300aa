#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "database/TDataSentakuListCtl.h"
#include "selection/core/DataSentakuRows.h"
#include "selection/core/TDataKensakuRec.h"

namespace rendo {

struct TDataInfomationRec;

// What the shared data selection decides, without a window or a database.

// The grid's columns by index.
namespace server_col {
inline constexpr int kNo = 0;
inline constexpr int kCode = 1;
inline constexpr int kName = 2;
inline constexpr int kNendo = 3;
inline constexpr int kPeriod = 4;
inline constexpr int kFolder = 5;
inline constexpr int kVersion = 6;
inline constexpr int kSharedIcon = 7;
inline constexpr int kShared = 8;
inline constexpr int kFullVersion = 9;
inline constexpr int kUpdateLock = 10;
inline constexpr int kGassan = 11;
inline constexpr int kParentIndex = 12;
inline constexpr int kChildIndex = 13;
inline constexpr int kDataStatus = 14;
inline constexpr int kCount = 15;
}  // namespace server_col

// The headers carry "▲" or "▼" on the sort column.
std::vector<SentakuColumn> serverColumns(std::int32_t sortColumn, bool descending);

inline constexpr int kMaxSharedAreas = 2000;

// One grid row of a record; taken: its folder's shared status is 2.
SentakuRow buildServerRow(const TDataListRec& record, bool child, std::size_t number,
                          std::size_t parentIndex, std::size_t childIndex, bool taken);

// Whether a parent record passes the conditions of the shared list.
bool passesSharedConditions(const TDataListRec& record, const TDataKensakuRec& conditions);

// The sort of a preparation: the one kept from an earlier showing wins over
// the stored one; column 0 (or none) becomes column 5 ascending.
SortState sharedSortOf(const std::optional<SortState>& kept, const TDataKensakuRec& stored);

// The command buttons: ESC, F1 … F8 (index 0-8) and F12; a caption that is
// only its key label ("F3:") is switched off.
struct ServerRowState {
    bool child = false;
    bool unnamed = false;
    bool taken = false;
    bool damaged = false;
};
struct ServerCommandInput {
    bool gridHasFocus = false;
    std::optional<ServerRowState> current;
    bool copyMode = false;
    bool hasLocation = false;
};
struct ServerCommandButtons {
    std::array<std::string, 9> captions;
    std::string selectCaption;
    bool selectEnabled = true;
    bool on(int key) const;  // 0 ESC, 1-8, 12
};
ServerCommandButtons serverCommandButtons(const ServerCommandInput& input);

// Choosing a row with F12, Enter or a double click.
enum class ChooseOutcome { Ignore, AreaInCreation, FolderMissing, DamagedChild, Choose };
struct ChooseFacts {
    bool selectOn = true;
    bool hasRow = false;
    bool child = false;
    std::string name;  // ENTTEXT
    std::int32_t shareStatus = 1;
    bool folderExists = true;
    std::int32_t gassan = 0;
    bool damagedChild = false;
};
ChooseOutcome decideChoose(const ChooseFacts& facts);
inline constexpr const char* kAreaInCreation =
    "この領域は、現在データが作成されている可能性があるため選択できません。";
inline constexpr const char* kSharedFolderMissing =
    "共有サーバーが起動していない、接続が切断されている または "
    "共有サーバー上のデータ領域が削除された可能性があります。\r"
    "共有サーバーが起動している場合は [更新]ボタンを押しデータリストの再作成を行って下さい。";
inline constexpr const char* kSharedDamaged =
    "共有サーバー上のデータが破損しているため、共有データの取得を中止します。\r"
    "データのバックアップを行っている場合は、適正な方法で破損前の状態へ戻して下さい。";

// A record taken over from its folder's status record.
void updateSharedRecordFromStatus(TDataListRec& record, const TDataInfomationRec& status);
// A record made an empty area: REC 0, "空き領域", "～", NETDRIVE 1, its
// PASNAME, everything else cleared.
void resetToEmptyArea(TDataListRec& record);

// The name of a copy: the source name with "～コピー", cut to 40 characters
// and trimmed.
std::string copyNameOf(const std::string& sourceName);

// The lines the collation check adds for each difference; empty when the
// two agree. word: "貼り付け".
std::vector<std::string> collationDifferences(const std::string& word,
                                              const TDataInfomationRec& source,
                                              const TDataInfomationRec& target);

// An area name typed for a new area: lowered and trimmed; refused (with a
// Japanese warning) unless one plain folder name.
struct AreaName {
    std::string name;
    std::string refusal;
};
AreaName checkAreaName(std::string_view typed);

}  // namespace rendo
