#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "common/ApplicationState.h"
#include "database/TDataSentakuListCtl.h"
#include "selection/core/TDataKensakuRec.h"

namespace rendo {

// The grid's columns by index.
namespace sentaku_col {
inline constexpr int kNo = 0;
inline constexpr int kCode = 1;
inline constexpr int kName = 2;
inline constexpr int kNendo = 3;
inline constexpr int kPeriod = 4;
inline constexpr int kFolder = 5;
inline constexpr int kVersion = 6;
inline constexpr int kLockIcon = 7;
inline constexpr int kSharedIcon = 8;
inline constexpr int kLock = 9;
inline constexpr int kShared = 10;
inline constexpr int kFullVersion = 11;
inline constexpr int kUpdateLock = 12;
inline constexpr int kGassan = 13;
inline constexpr int kParentIndex = 14;
inline constexpr int kChildIndex = 15;
inline constexpr int kDataStatus = 16;
inline constexpr int kCount = 17;
}  // namespace sentaku_col

// Header, width at 96 dpi (0 hidden) and alignment of a grid column.
enum class ColumnAlign { Left, Right, Center };
struct SentakuColumn {
    std::string header;
    int width = 0;
    ColumnAlign align = ColumnAlign::Left;
};
// The headers carry "▲" or "▼" on the sort column (sortColumn -1: none).
std::vector<SentakuColumn> sentakuColumns(ServerModeKind mode, std::int32_t sortColumn,
                                          bool descending);

// The three row icons.
enum class RowIcon { Blank = 0, Lock = 1, SharedKept = 2 };

// One displayed row: a parent data set or one of its distributed children.
struct SentakuRow {
    std::array<std::string, sentaku_col::kCount> texts;
    RowIcon lockIcon = RowIcon::Blank;
    RowIcon sharedIcon = RowIcon::Blank;
    std::size_t parentIndex = 0;
    std::size_t childIndex = 0;  // 0 for a parent
    bool child = false;
    // Background by row number; a damaged row is red instead.
    bool alternate = false;
    bool damaged = false;
    // Updates would be due on a data set whose updates are prohibited.
    bool grey = false;
    bool shared = false;
    bool taken = false;  // shared and taken from the shared server
    std::string dataPath;
};

// ENTTEXT empty, "空き領域" or "新しい領域".
bool isUnnamedEntry(std::string_view entText);
// Shared (NETDRIVE 1) and not taken (KYOYULOCK 0).
bool isKeptOnServer(const TDataListRec& record);

// Where a row's data set is: for a shared parent SystemDir + "/%.4d" of its
// REC, for a shared child SystemDir + the parent's four digits + the file
// name part of the child's PASNAME; otherwise PASNAME without a trailing
// delimiter.
std::string sentakuDataPath(const TDataListRec& record, const TDataListRec* parent,
                            const std::string& systemDir);

// Whether a data set of this "%d.%d.%d" version still needs updates.
using UpdateDueCheck = std::function<bool(const std::string& versionText)>;
// The update box's decision on the company database.
bool companyUpdateDue(const std::string& versionText);

// The grid's rows of the passing records: parents whose GASSAN is 0, 1 or
// 2, each followed by its children, at most maxRows.
std::vector<SentakuRow> buildSentakuRows(const std::vector<TDataSentakuRec>& records,
                                         const std::vector<std::size_t>& passing,
                                         const std::string& dataRoot, const std::string& systemDir,
                                         const UpdateDueCheck& updateDue, std::size_t maxRows);
// One row's texts and states again (after its record changed).
SentakuRow buildSentakuRow(const TDataListRec& record, const TDataListRec* parent,
                           std::size_t parentIndex, std::size_t childIndex,
                           const std::string& dataRoot, const std::string& systemDir,
                           const UpdateDueCheck& updateDue);

// The list order code of the data list store for a sort column.
std::int32_t listOrderOfSortColumn(std::int32_t column);

// Whether a parent record passes the active conditions.
bool passesConditions(const TDataListRec& record, const TDataKensakuRec& conditions);
// The indices, in load order, of the parents that pass.
std::vector<std::size_t> filterRecords(const std::vector<TDataSentakuRec>& records,
                                       const TDataKensakuRec& conditions);

// The sort after a click on the header of column (0-6); other columns keep it.
struct SortState {
    std::int32_t column = -1;
    bool descending = false;
    friend bool operator==(const SortState&, const SortState&) = default;
};
SortState sortAfterHeaderClick(const SortState& current, std::int32_t column);

// The active conditions of a preparation: the stored ones with their filter
// fields cleared when not in use, or the parameter conditions with the
// stored sort.
TDataKensakuRec activeConditions(const TDataKensakuRec& stored,
                                 const std::optional<TDataKensakuRec>& parameters);

// The parameters of the dialog's SetParams.
class SelectionParamError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
struct SentakuParams {
    std::int32_t SyoriType = 0;
    std::int32_t FormStyle = 0;
    bool manualFree = false;
    std::optional<TDataKensakuRec> conditions;
};
// Reads Name=Value lines (names without regard to ASCII case) onto params;
// a processing type above 5 throws SelectionParamError with the message
// "処理タイプに範囲外の値が設定されました。".
void readSentakuParams(const std::vector<std::string>& lines, std::int32_t operatorCode,
                       SentakuParams& params);

// The row the incremental search lands on: from the row after current to the
// last, then from the first up to current, the first whose code starts with
// text (ASCII case ignored); -1 when none.
int incrementalSearchRow(const std::vector<SentakuRow>& rows, int current, std::string_view text);
// The search box's timer interval after one more key: 500 ms more, at most 1000.
int incrementalSearchInterval(int current);

// What F12 reads: on unless the grid is disabled, or the grid has the focus
// and its current row is damaged, or (stand-alone, the automatic check box
// visible and SharedAutoTransfer off) shared and kept on the server.
struct CommandButtonInput {
    bool gridEnabled = true;
    bool gridHasFocus = false;
    const SentakuRow* current = nullptr;
    ServerModeKind mode = ServerModeKind::StandAlone;
    bool autoTransferVisible = false;
    bool sharedAutoTransfer = false;
};
bool selectEnabled(const CommandButtonInput& input);
inline constexpr const char* kSelectCaption = "F12:選択";
inline constexpr const char* kSelectOffCaption = "F12:";
inline constexpr const char* kCancelCaption = "ESC:ｷｬﾝｾﾙ";

}  // namespace rendo
