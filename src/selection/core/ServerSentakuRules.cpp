/*
 * Rules of the shared data selection that need no window or database: the grid's column headers
 * and rows, the search filter, the sort to start with, the command button captions, the outcome of
 * choosing a row, and the naming and collation checks for copies and new areas. Each function
 * takes records, conditions or flags and returns text or a decision, so the caller holds all
 * state. Row and header texts are indexed by the server_col constants, whose columns 1-6 are the
 * only sortable ones.
 */
#include "selection/core/ServerSentakuRules.h"

#include <algorithm>
#include <cstdio>

#include "common/DateFormat.h"
#include "common/StringUtils.h"
#include "common/TextHelpers.h"
#include "database/TDataInfomation.h"

namespace rendo {

namespace {

constexpr const char* kFreeArea = "空き領域";

std::string majorMinorText(std::int32_t major, std::int32_t minor)
{
    return std::to_string(major) + "." + std::to_string(minor);
}

// The UTF-8 text cut to at most count characters.
std::string firstCharacters(const std::string& text, std::size_t count)
{
    // Counts only lead bytes, skipping UTF-8 continuation bytes (10xxxxxx), and cuts just before
    // the lead byte of character count+1. For "データ" (three 3-byte characters) and count 2, the cut
    // falls at i 6, giving "デー"; shorter text comes back whole.
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if ((byte & 0xC0) != 0x80) {
            if (characters == count) {
                return text.substr(0, i);
            }
            ++characters;
        }
    }
    return text;
}

}  // namespace

std::vector<SentakuColumn> serverColumns(std::int32_t sortColumn, bool descending)
{
    std::vector<SentakuColumn> columns = {
        {"No", 40, ColumnAlign::Right},
        {"コード", 70, ColumnAlign::Left},
        {"データ名", 248, ColumnAlign::Left},
        {"会計年度", 80, ColumnAlign::Center},
        {"会計期間", 180, ColumnAlign::Center},
        {"データフォルダ", 200, ColumnAlign::Left},
        {"バージョン", 90, ColumnAlign::Center},
        {"共有", 32, ColumnAlign::Center},
        {"共有値", 0, ColumnAlign::Right},
        {"バージョン", 0, ColumnAlign::Center},
        {"データ更新", 0, ColumnAlign::Center},
        {"", 0, ColumnAlign::Left},
        {"", 0, ColumnAlign::Left},
        {"", 0, ColumnAlign::Left},
        {"データステータス", 0, ColumnAlign::Left},
    };
    // Only columns 1-6 get the marker, so "No" and the zero-width columns never do; column 5
    // descending reads "データフォルダ▼".
    if (sortColumn >= 1 && sortColumn <= server_col::kVersion) {
        columns[static_cast<std::size_t>(sortColumn)].header += descending ? "▼" : "▲";
    }
    return columns;
}

SentakuRow buildServerRow(const TDataListRec& record, bool child, std::size_t number,
                          std::size_t parentIndex, std::size_t childIndex, bool taken)
{
    namespace col = server_col;
    SentakuRow row;
    row.parentIndex = parentIndex;
    row.childIndex = childIndex;
    row.child = child;
    row.shared = true;
    row.taken = taken;
    row.damaged = record.DATA_STATUS == 1;
    row.dataPath = record.PASNAME;
    const bool unnamed = isUnnamedEntry(record.ENTTEXT);
    auto& t = row.texts;
    // Child rows show no number; parents show the number the caller passes in.
    t[col::kNo] = child ? std::string() : std::to_string(number);
    t[col::kCode] = record.DATACODE;
    t[col::kName] = record.DisplayName.empty() ? record.ENTTEXT : record.DisplayName;
    // Unnamed entries leave the year blank and show "～" as the period; otherwise NENDO 12 reads
    // "12 期".
    if (!unnamed) {
        char year[32];
        std::snprintf(year, sizeof year, "%d 期", record.NENDO);
        t[col::kNendo] = year;
    }
    t[col::kPeriod] = unnamed ? std::string("～") : record.PeriodText;
    t[col::kFolder] = record.PASNAME;
    t[col::kVersion] = record.VER_TEXT;
    // The taken flag drives both the lock icon and the zero-width column 8, "1" or "0".
    row.lockIcon = taken ? RowIcon::SharedKept : RowIcon::Blank;
    t[col::kShared] = taken ? "1" : "0";
    t[col::kFullVersion] = std::to_string(record.VER_MAJOR) + "." +
                           std::to_string(record.VER_MINOR1) + "." +
                           std::to_string(record.VER_MINOR2);
    t[col::kUpdateLock] = std::to_string(record.UPDATE_LOCK);
    t[col::kGassan] = std::to_string(record.GASSAN);
    t[col::kParentIndex] = std::to_string(parentIndex);
    t[col::kChildIndex] = std::to_string(childIndex);
    t[col::kDataStatus] = std::to_string(record.DATA_STATUS);
    return row;
}

bool passesSharedConditions(const TDataListRec& record, const TDataKensakuRec& conditions)
{
    // The type filter applies only when both DATATYPE and CODETYPE are set in the conditions; then
    // both must match.
    if (conditions.DATATYPE != 0 && conditions.CODETYPE != 0 &&
        (record.DATATYPE != conditions.DATATYPE || record.CODETYPE != conditions.CODETYPE)) {
        return false;
    }
    // The name condition is a plain substring match on ENTTEXT.
    if (!conditions.DATANAME.empty() &&
        record.ENTTEXT.find(conditions.DATANAME) == std::string::npos) {
        return false;
    }
    if (conditions.TANTO != 0 && record.TANTOU != conditions.TANTO) {
        return false;
    }
    // Only major and minor are compared: VER_MAJOR 2 and VER_MINOR1 5 give "2.5", and VER_MINOR2
    // is ignored.
    if (!conditions.DATAVER.empty() &&
        conditions.DATAVER != majorMinorText(record.VER_MAJOR, record.VER_MINOR1)) {
        return false;
    }
    // The code is a prefix match after trimming and ASCII uppercasing both sides, so " ab" matches
    // "AB01" and "ab01".
    const std::string code = asciiUpper(TrimAll(conditions.DATACODE));
    return code.empty() || asciiUpper(record.DATACODE).starts_with(code);
}

SortState sharedSortOf(const std::optional<SortState>& kept, const TDataKensakuRec& stored)
{
    // A kept sort wins over the stored one; SORTTYPE nonzero means descending. Any column outside
    // 1-6, e.g. a stored SORTCOL 0, falls back to the folder column ascending.
    SortState sort = kept ? *kept : SortState{stored.SORTCOL, stored.SORTTYPE != 0};
    if (sort.column <= 0 || sort.column > server_col::kVersion) {
        sort = {server_col::kFolder, false};
    }
    return sort;
}

bool ServerCommandButtons::on(int key) const
{
    // F12 counts as on only when enabled and its caption is not the bare "F12:".
    if (key == 12) {
        return selectEnabled && selectCaption != "F12:";
    }
    // Keys 9-11 and anything out of range are off; a caption ending in ':' such as "F3:" is off.
    if (key < 0 || key > 8) {
        return false;
    }
    const std::string& caption = captions[static_cast<std::size_t>(key)];
    return !caption.empty() && caption.back() != ':';
}

ServerCommandButtons serverCommandButtons(const ServerCommandInput& input)
{
    ServerCommandButtons buttons;
    // No help file and no print engine are installed: help and printing are
    // not offered.
    buttons.captions = {"ESC:ｷｬﾝｾﾙ",   "F1:", "F2:コピー", "F3:", "F4:領域追加",
                        "F5:ﾃﾞｰﾀ削除", "F6:", "F7:",       "F8:"};
    buttons.selectCaption = kSelectCaption;
    auto off = [&buttons](int key) {
        buttons.captions[static_cast<std::size_t>(key)] = "F" + std::to_string(key) + ":";
    };
    // With focus on a current row, F4 keeps its caption whatever the location; only F2, F5 and the
    // select caption change below.
    if (input.gridHasFocus && input.current) {
        const ServerRowState& row = *input.current;
        if (input.copyMode) {
            buttons.captions[2] = "F2:貼り付け";
        }
        if (row.child) {
            off(2);
            off(5);
            buttons.selectCaption = kSelectOffCaption;
            buttons.selectEnabled = false;
        }
        // An unnamed row cannot be copied, but can receive a paste in copy mode.
        if (row.unnamed && !input.copyMode) {
            off(2);
        }
        // A taken row can be neither deleted nor pasted onto.
        if (row.taken) {
            off(5);
            if (input.copyMode) {
                off(2);
            }
        }
        // For a damaged row only the select caption changes; selectEnabled stays as it was.
        if (row.damaged) {
            buttons.selectCaption = kSelectOffCaption;
            if (!input.copyMode) {
                off(2);
            }
        }
        return buttons;
    }
    // Without grid focus or a current row, F2-F7 go off and F4 comes back only when a shared
    // location exists.
    for (int key = 2; key <= 7; ++key) {
        off(key);
    }
    if (input.hasLocation) {
        buttons.captions[4] = "F4:領域追加";
    }
    return buttons;
}

ChooseOutcome decideChoose(const ChooseFacts& facts)
{
    // The checks run in order, so a status-2 "空き領域" row reports AreaInCreation even when its
    // folder is missing.
    if (!facts.selectOn || !facts.hasRow || facts.child) {
        return ChooseOutcome::Ignore;
    }
    if (facts.shareStatus == 2 && (facts.name == kFreeArea || facts.name == "新しい領域")) {
        return ChooseOutcome::AreaInCreation;
    }
    if (!facts.folderExists) {
        return ChooseOutcome::FolderMissing;
    }
    // A damaged child matters only for GASSAN 1 or 2.
    if ((facts.gassan == 1 || facts.gassan == 2) && facts.damagedChild) {
        return ChooseOutcome::DamagedChild;
    }
    return ChooseOutcome::Choose;
}

void updateSharedRecordFromStatus(TDataListRec& record, const TDataInfomationRec& status)
{
    record.DATACODE = status.Code;
    record.ENTTEXT = status.DataListName;
    record.SHOUGOU = status.Shougou;
    record.NENDO = status.Nendo;
    record.KISHU = TextToDate(status.Kishu);
    record.KIMATU = TextToDate(status.Kimatu);
    // The period falls back to "～" when either date has serial 0.
    record.PeriodText = record.KISHU.serial() != 0 && record.KIMATU.serial() != 0
                            ? FormatPeriod(record.KISHU, record.KIMATU)
                            : std::string("～");
    record.DATATYPE = status.DataKbn;
    record.CODETYPE = status.CodeKbn;
    record.TANTOU = status.Tanto;
    record.VER_MAJOR = status.VerMajor;
    record.VER_MINOR1 = status.VerMinor1;
    record.VER_MINOR2 = status.VerMinor2;
    record.VER_TEXT = status.VerText;
    record.UPDATE_LOCK = status.UpdateLock;
    record.GASSAN = status.GassanKbn;
    record.DATALOCK = status.Status == DataStatusLocked ? 1 : 0;
    // Unnamed entries are shown as free areas with the company name cleared; DisplayName is set
    // afterwards so it follows.
    if (isUnnamedEntry(record.ENTTEXT)) {
        record.ENTTEXT = kFreeArea;
        record.SHOUGOU.clear();
    }
    record.DisplayName = record.ENTTEXT;
}

void resetToEmptyArea(TDataListRec& record)
{
    // Starts from a default record, so only PASNAME and GROUPID survive from the old one.
    TDataListRec empty;
    empty.PASNAME = record.PASNAME;
    empty.GROUPID = record.GROUPID;
    empty.ENTTEXT = kFreeArea;
    empty.DisplayName = kFreeArea;
    empty.PeriodText = "～";
    empty.NETDRIVE = 1;
    record = empty;
}

std::string copyNameOf(const std::string& sourceName)
{
    // Appends before cutting: a 38-character name plus "～コピー" is 42 characters, cut to the name
    // plus "～コ", then trimmed.
    return TrimAll(firstCharacters(sourceName + "～コピー", 40));
}

std::vector<std::string> collationDifferences(const std::string& word,
                                              const TDataInfomationRec& source,
                                              const TDataInfomationRec& target)
{
    std::vector<std::string> lines;
    // Each difference adds four lines: title, source, target and a blank separator.
    auto item = [&](const char* title, const std::string& from, const std::string& to,
                    const char* unit) {
        lines.push_back(title);
        lines.push_back("　【" + word + "元】：" + from + unit);
        lines.push_back("　【" + word + "先】：" + to + unit);
        lines.emplace_back();
    };
    if (source.Shougou != target.Shougou) {
        item("会社名に違いがありました。", source.Shougou, target.Shougou, "");
    }
    if (source.Kishu != target.Kishu) {
        item("期首に違いがありました。", source.Kishu, target.Kishu, "");
    }
    if (source.Kimatu != target.Kimatu) {
        item("期末に違いがありました。", source.Kimatu, target.Kimatu, "");
    }
    // The journal count is reported only when the source has fewer entries than the target.
    if (source.TotalSiwake < target.TotalSiwake) {
        item("仕訳件数(修正・削除仕訳含む)が減っています。", std::to_string(source.TotalSiwake),
             std::to_string(target.TotalSiwake), " 件");
    }
    return lines;
}

AreaName checkAreaName(std::string_view typed)
{
    AreaName result;
    // The checks and the refusal text use the lowered, trimmed name.
    result.name = asciiLower(TrimAll(typed));
    const std::string& name = result.name;
    if (name.empty()) {
        result.refusal = "フォルダ名が入力されていません。";
    } else if (name == "." || name == ".." ||
               name.find_first_of(std::string_view("/\\\0", 3)) != std::string::npos) {
        result.refusal = "\"" + name +
                         "\"はフォルダ名として使用できません。\r"
                         "「/」「\\」を含まない、「.」「..」以外のフォルダ名を入力して下さい。";
    }
    return result;
}

}  // namespace rendo
