/*
 * Pure decisions behind the data selection's command buttons and list tools. Each function takes a
 * snapshot of the grid's state or its current record and returns what to enable, refuse or ask,
 * and the window acts on the answer. They keep no state between calls, so the caller must pass
 * back the previous result as SharedButtonInput::last for sharedButtons to repeat it.
 */
#include "selection/core/DataSentakuCommands.h"

#include <algorithm>

#include "common/StringUtils.h"

namespace rendo {

CommandButtons commandButtons(const CommandButtonInput& input)
{
    CommandButtons buttons;
    buttons.select = selectEnabled(input);
    buttons.selectCaption = buttons.select ? kSelectCaption : kSelectOffCaption;
    buttons.cancelCaption = kCancelCaption;
    return buttons;
}

SharedButtons sharedButtons(const SharedButtonInput& input)
{
    // While auto transfer is checked the previous buttons come back unchanged, even outside
    // stand-alone or without grid focus.
    if (input.autoTransferChecked) {
        return input.last;
    }
    SharedButtons buttons;
    if (!input.standAlone || !input.gridHasFocus || input.current == nullptr) {
        return buttons;
    }
    const TDataListRec& record = *input.current;
    // A row that is not shared offers take only while its ENTTEXT is empty. A shared row whose
    // entry text counts as unnamed gets neither button.
    if (record.NETDRIVE != 1) {
        buttons.take = record.ENTTEXT.empty();
    } else if (!isUnnamedEntry(record.ENTTEXT)) {
        buttons.take = record.KYOYULOCK == 0;
        buttons.keep = record.KYOYULOCK != 0;
    }
    // This runs after both branches, so DATA_STATUS 1 turns keep off whatever they decided.
    if (record.DATA_STATUS == 1) {
        buttons.keep = false;
    }
    return buttons;
}

DataInfoStart startDataInfo(bool gridEnabled, const TDataListRec* current)
{
    DataInfoStart start;
    if (!gridEnabled) {
        start.step = ToolStep::Refuse;
        start.refusal = kNotResponding;
        return start;
    }
    if (current == nullptr) {
        return start;
    }
    start.step = ToolStep::Go;
    // A record is dated when either KISHU or KIMATU has a nonzero serial. With both zero the tool
    // goes ahead without the check.
    const bool dated = current->KISHU.serial() != 0 || current->KIMATU.serial() != 0;
    start.checkFirst = dated && current->DATA_STATUS != 1;
    return start;
}

ListUpdateStart startListUpdate(bool gridEnabled)
{
    ListUpdateStart start;
    if (!gridEnabled) {
        start.step = ToolStep::Refuse;
        start.refusal = kNotResponding;
        return start;
    }
    start.question = "データリストの更新をおこないます。\rよろしいですか？";
    return start;
}

int rowAfterReload(const std::vector<RowKey>& rows, const std::optional<RowKey>& key)
{
    if (!key) {
        return 0;
    }
    const std::string folder = asciiUpper(key->folder);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        // An empty key folder matches any row with the same REC, so the first such row wins.
        if (rows[r].rec == key->rec && (folder.empty() || asciiUpper(rows[r].folder) == folder)) {
            return static_cast<int>(r);
        }
    }
    return 0;
}

std::string listUpdateProgressText(std::size_t row)
{
    return "データリスト（" + std::to_string(row + 1) + "行目）の更新中…";
}

int keptRow(int row, std::size_t rowCount)
{
    if (rowCount == 0) {
        return -1;
    }
    // For example, row 12 with 5 rows gives 4, and row -1 gives 0.
    return std::clamp(row, 0, static_cast<int>(rowCount) - 1);
}

}  // namespace rendo
