#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "selection/core/DataSentakuRows.h"

namespace rendo {

// What the data selection's buttons decide, without a window: the window
// asks, then does what the answer says.

inline constexpr const char* kNotResponding =
    "データリストが応答状態ではないので処理は行えません。";

// The command buttons for the grid's state and its current row.
struct CommandButtons {
    bool select = true;
    std::string selectCaption;
    bool cancel = true;
    std::string cancelCaption;
    // Searching is not offered when a data set is only chosen.
    bool search = false;
    bool searchCancel = false;
};
CommandButtons commandButtons(const CommandButtonInput& input);

// "共有取得" (take) and "共有保管" (keep), stand-alone only.
struct SharedButtons {
    bool take = false;
    bool keep = false;
    friend bool operator==(const SharedButtons&, const SharedButtons&) = default;
};
struct SharedButtonInput {
    bool standAlone = true;
    bool gridHasFocus = false;
    // The record of the current row; null without one.
    const TDataListRec* current = nullptr;
    // cboxKyoyuDataAuto: while checked the buttons keep their last state.
    bool autoTransferChecked = false;
    SharedButtons last;
};
// A row that is not shared may take into it while it has no name; a shared
// named row takes while kept on the server and keeps while taken; a
// damaged row never keeps.
SharedButtons sharedButtons(const SharedButtonInput& input);

// The first step of a tool button of the list.
enum class ToolStep { Refuse, Nothing, Go };

// "情報": refused while the grid does not answer, nothing without a current
// row; a dated record not yet marked damaged gets the data check first.
struct DataInfoStart {
    ToolStep step = ToolStep::Nothing;
    std::string refusal;
    bool checkFirst = false;
};
DataInfoStart startDataInfo(bool gridEnabled, const TDataListRec* current);

// "更新": refused while the grid does not answer, else asked first.
struct ListUpdateStart {
    ToolStep step = ToolStep::Go;
    std::string refusal;
    std::string question;
};
ListUpdateStart startListUpdate(bool gridEnabled);

// A row as the list update finds it again after the list was loaded anew:
// its record's REC and its shown folder.
struct RowKey {
    std::int32_t rec = 0;
    std::string folder;
};
// The row of key among rows: the same REC and, when key has a folder, the
// same folder (ASCII case ignored); the top row without key or match.
int rowAfterReload(const std::vector<RowKey>& rows, const std::optional<RowKey>& key);
// The busy text while row (from 0) is read again.
std::string listUpdateProgressText(std::size_t row);

// The row that stays current when the grid shows rowCount rows anew: row
// kept inside the list, -1 for an empty one.
int keptRow(int row, std::size_t rowCount);

}  // namespace rendo
