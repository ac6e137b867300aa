/*
 * Turns data list records into the selection grid's rows and decides which records pass the search
 * conditions. It also works out how a header click changes the sort, what the caller's parameter
 * lines set and where an incremental code search lands. Conditions come from readSentakuParams and
 * activeConditions, filterRecords gives the indexes of the passing records, and buildSentakuRows
 * makes one row for each passing parent followed by its children, up to maxRows. Row texts and
 * columns are indexed by the sentaku_col constants. Each row carries its parent and child index,
 * so the window can trace it back to its record.
 */
#include "selection/core/DataSentakuRows.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>

#include "common/StringUtils.h"
#include "common/TextHelpers.h"
#include "database/DbUpdateCheck.h"
#include "platform/Paths.h"

namespace rendo {

namespace {

// Output longer than the 64-byte buffer is cut short. The pattern must take exactly one int.
std::string format(const char* pattern, std::int32_t a)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, pattern, a);
    return buffer;
}

std::string versionOf(std::int32_t major, std::int32_t minor)
{
    return std::to_string(major) + "." + std::to_string(minor);
}

// Every occurrence of what, without regard to ASCII case, becomes by.
std::string replaceAllNoCase(const std::string& text, const std::string& what, std::string_view by)
{
    // An empty what would match at every position without advancing, so the text is returned as it
    // is.
    if (what.empty()) {
        return text;
    }
    // Matches are found in upper-cased copies but the result is copied from the original text,
    // which works because ASCII upper-casing keeps every length and position.
    const std::string upperText = asciiUpper(text);
    const std::string upperWhat = asciiUpper(what);
    std::string result;
    std::size_t from = 0;
    for (std::size_t at = upperText.find(upperWhat); at != std::string::npos;
         at = upperText.find(upperWhat, from)) {
        result.append(text, from, at - from);
        result.append(by);
        from = at + what.size();
    }
    result.append(text, from);
    return result;
}

// Only a text that from_chars reads completely as an int32 is accepted. For example, "12" gives
// 12, while "12a", " 12", "+1", "" and out-of-range values give nullopt.
std::optional<std::int32_t> parseInteger(std::string_view text)
{
    std::int32_t value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end || text.empty()) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

std::vector<SentakuColumn> sentakuColumns(ServerModeKind mode, std::int32_t sortColumn,
                                          bool descending)
{
    // Columns 7 and 8 swap by mode: server modes show the lock column at width 32 and hide the
    // shared one, and stand-alone does the reverse. Columns from 9 on have width 0 and hold row
    // values for the window.
    const bool server = isServerMode(mode);
    std::vector<SentakuColumn> columns = {
        {"No", 40, ColumnAlign::Right},
        {"コード", 70, ColumnAlign::Left},
        {"データ名  ", 248, ColumnAlign::Left},
        {"会計年度", 80, ColumnAlign::Center},
        {"会計期間", 180, ColumnAlign::Center},
        {"データフォルダ", 200, ColumnAlign::Left},
        {"バージョン", 90, ColumnAlign::Center},
        {server ? "鍵" : "", server ? 32 : 0, ColumnAlign::Center},
        {server ? "" : "共有", server ? 0 : 32, ColumnAlign::Center},
        {"鍵", 0, ColumnAlign::Right},
        {"共有", 0, ColumnAlign::Right},
        {"バージョン", 0, ColumnAlign::Center},
        {"データ更新", 0, ColumnAlign::Center},
        {"合算区分", 0, ColumnAlign::Left},
        {"", 0, ColumnAlign::Left},
        {"", 0, ColumnAlign::Left},
        {"データステータス", 0, ColumnAlign::Left},
    };
    // Only columns up to kVersion get the ▲ or ▼ mark. A sortColumn of -1 or a hidden column
    // leaves every header plain.
    if (sortColumn >= 0 && sortColumn <= sentaku_col::kVersion) {
        columns[static_cast<std::size_t>(sortColumn)].header += descending ? "▼" : "▲";
    }
    return columns;
}

bool isUnnamedEntry(std::string_view entText)
{
    return entText.empty() || entText == "空き領域" || entText == "新しい領域";
}

bool isKeptOnServer(const TDataListRec& record)
{
    return record.NETDRIVE == 1 && record.KYOYULOCK == 0;
}

std::string sentakuDataPath(const TDataListRec& record, const TDataListRec* parent,
                            const std::string& systemDir)
{
    // A shared record lies under systemDir in a folder named by its REC padded to four digits, so
    // REC 7 gives systemDir/0007. A child uses its parent's REC folder plus the last component of
    // its own PASNAME.
    if (record.NETDRIVE == 1) {
        char digits[32];
        if (parent == nullptr) {
            std::snprintf(digits, sizeof digits, "%.4d", record.REC);
            return systemDir + "/" + digits;
        }
        std::snprintf(digits, sizeof digits, "%.4d", parent->REC);
        std::string childPath = record.PASNAME;
        // Backslashes become slashes so that filename() finds the last component on every
        // platform. Trailing delimiters are dropped first so that the last component is not empty.
        std::replace(childPath.begin(), childPath.end(), '\\', '/');
        return systemDir + "/" + digits + "/" +
               std::filesystem::path(platform::withoutTrailingDelimiters(childPath))
                   .filename()
                   .string();
    }
    return platform::withoutTrailingDelimiters(record.PASNAME);
}

bool companyUpdateDue(const std::string& versionText)
{
    DbUpdateCheck check;
    check.Prepare(1, versionText);
    return check.UpdateNeeded();
}

SentakuRow buildSentakuRow(const TDataListRec& record, const TDataListRec* parent,
                           std::size_t parentIndex, std::size_t childIndex,
                           const std::string& dataRoot, const std::string& systemDir,
                           const UpdateDueCheck& updateDue)
{
    namespace col = sentaku_col;
    SentakuRow row;
    row.parentIndex = parentIndex;
    row.childIndex = childIndex;
    // A row is a child exactly when a parent is given. A taken row is shared with KYOYULOCK
    // nonzero, which also keeps the SharedKept icon off it.
    row.child = parent != nullptr;
    row.shared = record.NETDRIVE == 1;
    row.taken = row.shared && record.KYOYULOCK != 0;
    row.damaged = record.DATA_STATUS == 1;
    row.dataPath = sentakuDataPath(record, parent, systemDir);
    const bool unnamed = isUnnamedEntry(record.ENTTEXT);
    auto& t = row.texts;
    // Children leave No empty, so only parent rows show their REC.
    t[col::kNo] = row.child ? std::string() : std::to_string(record.REC);
    t[col::kCode] = record.DATACODE;
    t[col::kName] = record.DisplayName;
    t[col::kNendo] = unnamed ? std::string() : format("%d 期", record.NENDO);
    t[col::kPeriod] = unnamed ? std::string("～") : record.PeriodText;
    // The data root inside PASNAME is shown as "~", with ASCII case ignored.
    t[col::kFolder] = replaceAllNoCase(record.PASNAME, dataRoot, "~");
    t[col::kVersion] = record.VER_TEXT;
    row.lockIcon = record.DATALOCK != 0 ? RowIcon::Lock : RowIcon::Blank;
    row.sharedIcon = row.shared && !row.taken ? RowIcon::SharedKept : RowIcon::Blank;
    t[col::kLock] = std::to_string(record.DATALOCK);
    t[col::kShared] = row.taken ? "1" : "0";
    t[col::kFullVersion] = std::to_string(record.VER_MAJOR) + "." +
                           std::to_string(record.VER_MINOR1) + "." +
                           std::to_string(record.VER_MINOR2);
    // UPDATE_LOCK 1 greys the row only when the record has a version text and updateDue says that
    // the full version is due. Otherwise the hidden column shows 0. An empty updateDue counts as
    // not due.
    std::int32_t updateLock = record.UPDATE_LOCK;
    if (updateLock == 1 && !record.VER_TEXT.empty()) {
        if (updateDue && updateDue(t[col::kFullVersion])) {
            row.grey = true;
        } else {
            updateLock = 0;
        }
    }
    t[col::kUpdateLock] = std::to_string(updateLock);
    t[col::kGassan] = std::to_string(record.GASSAN);
    // Child index 0 stands for the parent itself, and children count from 1. recordOf-style
    // lookups rely on these hidden values.
    t[col::kParentIndex] = std::to_string(parentIndex);
    t[col::kChildIndex] = std::to_string(childIndex);
    t[col::kDataStatus] = std::to_string(record.DATA_STATUS);
    return row;
}

std::vector<SentakuRow> buildSentakuRows(const std::vector<TDataSentakuRec>& records,
                                         const std::vector<std::size_t>& passing,
                                         const std::string& dataRoot, const std::string& systemDir,
                                         const UpdateDueCheck& updateDue, std::size_t maxRows)
{
    std::vector<SentakuRow> rows;
    for (std::size_t index : passing) {
        // Indexes past the end of records are skipped. A record with GASSAN above 2 gets no row,
        // and neither do its children.
        if (index >= records.size()) {
            continue;
        }
        const TDataSentakuRec& record = records[index];
        if (record.GASSAN > 2) {
            continue;
        }
        // The limit is checked before each parent and each child, so a parent may appear with only
        // some of its children. For example, with maxRows 10, 9 rows made and a parent with 3
        // children, only the parent is added.
        if (rows.size() >= maxRows) {
            break;
        }
        rows.push_back(buildSentakuRow(record, nullptr, index, 0, dataRoot, systemDir, updateDue));
        for (std::size_t c = 0; c < record.Children.size() && rows.size() < maxRows; ++c) {
            rows.push_back(buildSentakuRow(record.Children[c], &record, index, c + 1, dataRoot,
                                           systemDir, updateDue));
        }
    }
    // Alternate shading follows the final row position, children included, so it can only be set
    // after all rows are made.
    for (std::size_t r = 0; r < rows.size(); ++r) {
        rows[r].alternate = r % 2 == 1;
    }
    return rows;
}

// Column 1 gives 7 and columns 2 to 6 keep their number. Any other column, including 0 and -1,
// gives 1.
std::int32_t listOrderOfSortColumn(std::int32_t column)
{
    switch (column) {
        case 1:
            return 7;
        case 2:
            return 2;
        case 3:
            return 3;
        case 4:
            return 4;
        case 5:
            return 5;
        case 6:
            return 6;
        default:
            return 1;
    }
}

bool passesConditions(const TDataListRec& record, const TDataKensakuRec& conditions)
{
    // A positive DATATYPE must match exactly, with CODETYPE checked only when it is nonzero. The
    // value -13 admits DATATYPE 1 or 3, and any other value does not filter by type.
    if (conditions.DATATYPE > 0) {
        if (record.DATATYPE != conditions.DATATYPE) {
            return false;
        }
        if (conditions.CODETYPE != 0 && record.CODETYPE != conditions.CODETYPE) {
            return false;
        }
    } else if (conditions.DATATYPE == -13) {
        if (record.DATATYPE != 1 && record.DATATYPE != 3) {
            return false;
        }
    }
    // DATANAME must appear in the entry text, compared case-sensitively.
    if (!conditions.DATANAME.empty() &&
        record.ENTTEXT.find(conditions.DATANAME) == std::string::npos) {
        return false;
    }
    if (conditions.TANTO != 0 && record.TANTOU != conditions.TANTO) {
        return false;
    }
    // Mode 1 compares DATAVER with the major number alone. Mode 2 passes when DATAVER sorts at or
    // before "major.minor". Any other mode needs DATAVER equal to "major.minor". For example,
    // DATAVER "2.5" fails in mode 2 against version 2.10, because "2.5" sorts after "2.10" as
    // text.
    if (!conditions.DATAVER.empty()) {
        const std::string majorMinor = versionOf(record.VER_MAJOR, record.VER_MINOR1);
        switch (conditions.DataVerMode) {
            case 1:
                if (conditions.DATAVER != std::to_string(record.VER_MAJOR)) {
                    return false;
                }
                break;
            case 2:
                // Compared as texts, as the stored conditions always were.
                if (!(conditions.DATAVER <= majorMinor)) {
                    return false;
                }
                break;
            default:
                if (conditions.DATAVER != majorMinor) {
                    return false;
                }
                break;
        }
    }
    // The condition is trimmed and upper-cased, and the record's code is cut or space-padded to
    // the same length. For example, " ab " passes codes starting "AB" in any ASCII case, while a
    // record code "A" becomes "A " and fails.
    const std::string code = asciiUpper(TrimAll(conditions.DATACODE));
    if (!code.empty()) {
        std::string head = record.DATACODE.substr(0, std::min(code.size(), record.DATACODE.size()));
        head.resize(code.size(), ' ');
        if (asciiUpper(head) != code) {
            return false;
        }
    }
    return true;
}

std::vector<std::size_t> filterRecords(const std::vector<TDataSentakuRec>& records,
                                       const TDataKensakuRec& conditions)
{
    std::vector<std::size_t> passing;
    // The results are indexes into records, kept in record order; the rows point back to records
    // through them.
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (passesConditions(records[i], conditions)) {
            passing.push_back(i);
        }
    }
    return passing;
}

SortState sortAfterHeaderClick(const SortState& current, std::int32_t column)
{
    // A click outside 0 to kVersion leaves the sort as it is.
    if (column < 0 || column > sentaku_col::kVersion) {
        return current;
    }
    // Clicking No from another column sorts ascending. From no sort (-1) or from No, it becomes
    // descending unless it already was, in which case it returns to ascending.
    if (column == 0) {
        const bool fromNumber = current.column == -1 || current.column == 0;
        return {0, fromNumber && !current.descending};
    }
    // Clicking the same column toggles its direction, and a new column starts ascending.
    if (column == current.column) {
        return {column, !current.descending};
    }
    return {column, false};
}

TDataKensakuRec activeConditions(const TDataKensakuRec& stored,
                                 const std::optional<TDataKensakuRec>& parameters)
{
    TDataKensakuRec active = stored;
    // With JYOKENUSE 0 the stored filters are cleared, but the remaining fields, the sort among
    // them, stay.
    if (stored.JYOKENUSE == 0) {
        active.DATATYPE = 0;
        active.CODETYPE = 0;
        active.DATACODE.clear();
        active.DATANAME.clear();
        active.TANTO = 0;
        active.DATAVER.clear();
        active.SEIHINNAME.clear();
    }
    // Conditions given as parameters replace the active ones entirely, except the sort, which is
    // kept from the stored conditions.
    if (parameters) {
        TDataKensakuRec given = *parameters;
        given.SORTCOL = active.SORTCOL;
        given.SORTTYPE = active.SORTTYPE;
        active = given;
    }
    return active;
}

void readSentakuParams(const std::vector<std::string>& lines, std::int32_t operatorCode,
                       SentakuParams& params)
{
    // Names are compared in ASCII upper case. The first line with a matching name wins, and its
    // value is everything after its first '='.
    auto value = [&lines](std::string_view name) -> std::optional<std::string> {
        const std::string wanted = asciiUpper(name);
        for (const std::string& line : lines) {
            const std::size_t equals = line.find('=');
            if (equals != std::string::npos && asciiUpper(line.substr(0, equals)) == wanted) {
                return line.substr(equals + 1);
            }
        }
        return std::nullopt;
    };
    // A SyoriType above 5 throws, while a negative or unreadable value leaves the type as it was.
    // For example, "7" throws, and "-1" and "x" are ignored.
    if (const auto type = value("SyoriType")) {
        if (const auto number = parseInteger(*type)) {
            if (*number > 5) {
                throw SelectionParamError("処理タイプに範囲外の値が設定されました。");
            }
            if (*number >= 0) {
                params.SyoriType = *number;
            }
        }
    }
    if (const auto style = value("FormStyle")) {
        // An unreadable FormStyle becomes 0.
        params.FormStyle = parseInteger(*style).value_or(0);
    }
    // Only the presence of JyokenSet matters, not its value. The conditions then start afresh for
    // the operator, with JYOKENUSE 1.
    if (value("JyokenSet")) {
        TDataKensakuRec conditions;
        conditions.OPCODE = operatorCode;
        conditions.LISTTYPE = 0;
        conditions.JYOKENUSE = 1;
        if (const auto type = value("DataType")) {
            conditions.DATATYPE = parseInteger(*type).value_or(0);
        }
        if (const auto type = value("CodeType")) {
            conditions.CODETYPE = parseInteger(*type).value_or(0);
        }
        // The version keys are read in the order DataVer, DataVerMajor, DataVerMore, so the last
        // one present sets both DATAVER and its mode.
        if (const auto version = value("DataVer")) {
            conditions.DATAVER = *version;
            conditions.DataVerMode = 0;
        }
        if (const auto version = value("DataVerMajor")) {
            conditions.DATAVER = *version;
            conditions.DATAVER2.clear();
            conditions.DataVerMode = 1;
        }
        if (const auto version = value("DataVerMore")) {
            conditions.DATAVER = *version;
            conditions.DATAVER2.clear();
            conditions.DataVerMode = 2;
        }
        params.conditions = conditions;
    }
    if (const auto manual = value("ManualFree")) {
        // Only the exact value "1" turns ManualFree on. When the key is absent, the parameter
        // keeps its value.
        params.manualFree = *manual == "1";
    }
}

int incrementalSearchRow(const std::vector<SentakuRow>& rows, int current, std::string_view text)
{
    // The code column is searched for a prefix, ASCII case ignored, starting after current and
    // wrapping round to current itself. For example, current 3 of 6 rows checks 4, 5, 0, 1, 2, 3.
    // With current -1 the search runs from 0 and makes no second pass.
    if (text.empty() || rows.empty()) {
        return -1;
    }
    const std::string wanted = asciiUpper(text);
    auto matches = [&](std::size_t row) {
        return asciiUpper(rows[row].texts[sentaku_col::kCode]).rfind(wanted, 0) == 0;
    };
    const int count = static_cast<int>(rows.size());
    for (int row = std::max(current + 1, 0); row < count; ++row) {
        if (matches(static_cast<std::size_t>(row))) {
            return row;
        }
    }
    for (int row = 0; row <= std::min(current, count - 1); ++row) {
        if (matches(static_cast<std::size_t>(row))) {
            return row;
        }
    }
    return -1;
}

int incrementalSearchInterval(int current)
{
    // For example, 0 gives 500, and 500 or more gives 1000.
    return std::min(current + 500, 1000);
}

bool selectEnabled(const CommandButtonInput& input)
{
    if (!input.gridEnabled) {
        return false;
    }
    // Without focus or a current row, only the grid's state decides. A row whose hidden status
    // text is not "0" cannot be selected. Stand-alone, a shared row that is not taken also blocks
    // select while the auto transfer box is shown but not on.
    if (input.gridHasFocus && input.current != nullptr) {
        if (input.current->texts[sentaku_col::kDataStatus] != "0") {
            return false;
        }
        if (input.mode == ServerModeKind::StandAlone && input.current->shared &&
            !input.current->taken && input.autoTransferVisible && !input.sharedAutoTransfer) {
            return false;
        }
    }
    return true;
}

}  // namespace rendo
