/*
 * Reads and writes the data-list rows of the current group: parent rows in DATALIST, or in
 * DATALIST_EX filtered by DATAPLACEREC once a data place above 0 is set in server mode, and their
 * member rows in CHILD_DATALIST. SetDataPlace picks the table and place that most methods share,
 * and every query is limited to the GROUPID of the application state. Execute fills records and
 * children in one transaction, then hands them to attachChildren. Each public database method
 * opens its own TransactionScope on the module's default transaction and commits it. On a database
 * error it either reports through ReportDbError or, when its report flag is false, rethrows to the
 * caller, and in SharedServerMode it returns before any query.
 */
#include "database/TDataSentakuListCtl.h"

#include <cstdio>
#include <optional>

#include "common/ApplicationProfile.h"
#include "common/ApplicationState.h"
#include "common/EraCalendar.h"
#include "common/StringUtils.h"
#include "common/TextHelpers.h"
#include "database/DataListRows.h"
#include "database/ErrorReporter.h"
#include "database/TDM.h"
#include "database/TDataInfomation.h"
#include "firebird/Cursor.h"
#include "firebird/DatabaseError.h"
#include "firebird/Statement.h"
#include "firebird/Transaction.h"
#include "firebird/TransactionScope.h"
#include "platform/NetworkDrives.h"
#include "platform/Paths.h"

namespace rendo {
namespace {

// Message for a failed list read, shared by Execute and GetDataListRecord.
constexpr const char* kListFailure = "データリストの取得に失敗しました。";

// Parent tables have no ROWNO, so readRow fills it with 0 through optionalInt.
constexpr const char* kParentColumns =
    "REC,ENTTEXT,SHOUGOU,PASNAME,NETDRIVE,DATATYPE,CODETYPE,NENDO,KISHU,KIMATU,DATALOCK,"
    "KYOYULOCK,TANTOU,VER_MAJOR,VER_MINOR1,VER_MINOR2,VER_TEXT,UPDATE_LOCK,GASSAN,DATACODE,"
    "DATA_STATUS,YOBI1,YOBI2,YOBI3";
// Same as the parent list plus ROWNO, which together with REC and GROUPID identifies one member
// row.
constexpr const char* kChildColumns =
    "REC,ROWNO,ENTTEXT,SHOUGOU,PASNAME,NETDRIVE,DATATYPE,CODETYPE,NENDO,KISHU,KIMATU,DATALOCK,"
    "KYOYULOCK,TANTOU,VER_MAJOR,VER_MINOR1,VER_MINOR2,VER_TEXT,UPDATE_LOCK,GASSAN,DATACODE,"
    "DATA_STATUS,YOBI1,YOBI2,YOBI3";
// SET clause shared by parent and child updates; it leaves REC, ROWNO and GROUPID alone, so the
// keys in the appended WHERE never change. It names NETDRIVE, KYOYULOCK and UPDATE_LOCK, so
// bindCommon binds all three for updates.
constexpr const char* kSetList =
    "SET PASNAME=:PASNAME,ENTTEXT=:ENTTEXT,SHOUGOU=:SHOUGOU,NETDRIVE=:NETDRIVE,\n"
    "DATATYPE=:DATATYPE,CODETYPE=:CODETYPE,NENDO=:NENDO,KISHU=:KISHU,KIMATU=:KIMATU,\n"
    "DATALOCK=:DATALOCK,KYOYULOCK=:KYOYULOCK,TANTOU=:TANTOU,\n"
    "VER_MAJOR=:VER_MAJOR,VER_MINOR1=:VER_MINOR1,VER_MINOR2=:VER_MINOR2,VER_TEXT=:VER_TEXT,\n"
    "UPDATE_LOCK=:UPDATE_LOCK,GASSAN=:GASSAN,DATACODE=:DATACODE,DATA_STATUS=:DATA_STATUS,"
    "YOBI1=:YOBI1,YOBI2=:YOBI2,YOBI3=:YOBI3\n";

// Pads with zeros to at least four digits: 7 gives "0007", 12345 stays "12345". This names the
// system data area folder of a row.
std::string folderNumber(std::int32_t rec)
{
    char text[16];
    std::snprintf(text, sizeof text, "%.4d", rec);
    return text;
}

// Pads to two digits: 3 gives "03" and 12 stays "12"; used for the child numbering in
// NumberChildren.
std::string twoDigits(std::int32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%.2d", value);
    return text;
}

// A trailing delimiter is removed first, so "a\b\" and "a\b" both give "b"; a path with no
// delimiter is returned whole.
std::string lastComponent(const std::string& path)
{
    const std::string normal = platform::ExcludeTrailingDelimiter(path);
    const std::size_t slash = normal.rfind(platform::pathDelimiter);
    return slash == std::string::npos ? normal : normal.substr(slash + 1);
}

// Empty parts are kept: "a\\b" gives "a", "", "b". An empty path gives one empty element, so the
// result is never empty and parts.back() in GetLocalPathToData is always valid.
std::vector<std::string> components(const std::string& path)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = path.find(platform::pathDelimiter, start);
        parts.push_back(path.substr(start, end - start));
        if (end == std::string::npos) {
            return parts;
        }
        start = end + 1;
    }
}

// Accepts only 1 to 9 decimal digits, so the value stays below the int32 limit. "0012" gives 12,
// while "", "12a" and ten digits all give 0.
std::int32_t numberOf(const std::string& text)
{
    if (text.empty() || text.size() > 9) {
        return 0;
    }
    std::int32_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return 0;
        }
        value = value * 10 + (c - '0');
    }
    return value;
}

// The fixed data areas of the system folder in a server installation.
std::int32_t fixedAreaCount()
{
    // A zero or negative configured count falls back to 120. Rows with REC above this count are
    // the only ones DeleteDataListRecord removes and renumber moves.
    const std::int32_t count = ApplicationProfile().DataListCnt;
    return count > 0 ? count : 120;
}

// A null date gives empty text. With EraDisplay 1 the date is shown as the era name, a blank and
// two-digit year/month/day from DateToWareki; otherwise it is shown as a four-digit year and
// two-digit month and day.
std::string periodDate(Date date)
{
    if (date.isNull()) {
        return {};
    }
    if (ApplicationState().EraDisplay != 1) {
        const auto ymd = date.ymd();
        char text[32];
        std::snprintf(text, sizeof text, "%.4d/%.2d/%.2d", ymd.year, ymd.month, ymd.day);
        return text;
    }
    const TWarekiRec era = DateToWareki(date);
    char numbers[32];
    std::snprintf(numbers, sizeof numbers, "%.2d/%.2d/%.2d", int{era.year}, int{era.month},
                  int{era.day});
    return era.eraName + " " + numbers;
}

// The fiscal period for display; an entry without dates (a free area) shows
// none rather than the day zero of the calendar.
std::string periodText(Date start, Date end)
{
    // When only one date is null, its side of the range is left empty but the separator is still
    // shown.
    if (start.isNull() && end.isNull()) {
        return {};
    }
    return periodDate(start) + " ～ " + periodDate(end);
}

// An ORDER BY text of the caller's own making: names, commas, blanks and
// brackets only, so that nothing else can ride into the statement.
bool isPlainOrder(std::string_view order)
{
    // An empty text passes, so sort key 0 with no text leaves the order to the database. The
    // caller's text must carry its own ORDER BY, because it is appended verbatim.
    for (const char c : order) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                        (c >= '0' && c <= '9') || c == '_' || c == ',' || c == ' ' || c == '(' ||
                        c == ')' || c == '\n' || c == '\r';
        if (!ok) {
            return false;
        }
    }
    return true;
}

// Keys 1 to 7 give fixed orders that all end on REC, so rows with equal keys still come in a set
// order; key 0 takes the checked caller text, and any other key gives no ORDER BY. With key 2,
// NENDO stays descending inside an ascending ENTTEXT. The throw is a DatabaseError, so Execute's
// handler clears the lists and reports it like a failed query.
std::string namedOrder(std::int32_t sortKey, std::string_view customOrder, bool descending)
{
    switch (sortKey) {
        case 0:
            if (!isPlainOrder(customOrder)) {
                throw fb::DatabaseError("並べ替えの指定が正しくありません。");
            }
            return std::string(customOrder);
        case 1:
            return descending ? "ORDER BY REC DESC" : "ORDER BY REC";
        case 2:
            return descending ? "ORDER BY ENTTEXT DESC,NENDO DESC,REC DESC"
                              : "ORDER BY ENTTEXT,NENDO DESC,REC";
        case 3:
            return descending ? "ORDER BY NENDO DESC,REC DESC" : "ORDER BY NENDO,REC";
        case 4:
            return descending ? "ORDER BY KISHU DESC,REC DESC" : "ORDER BY KISHU,REC";
        case 5:
            return descending ? "ORDER BY UPPER(PASNAME) DESC,REC DESC"
                              : "ORDER BY UPPER(PASNAME),REC";
        case 6:
            return descending ? "ORDER BY VER_MAJOR DESC,VER_MINOR1 DESC,VER_MINOR2 DESC,REC DESC"
                              : "ORDER BY VER_MAJOR,VER_MINOR1,VER_MINOR2,REC";
        case 7:
            return descending ? "ORDER BY DATACODE DESC,REC DESC" : "ORDER BY DATACODE,REC";
        default:
            return {};
    }
}

// Keys 2 to 7 list named rows first and unnamed rows after them in a second query. Keys 0 and 1
// keep both kinds in one query.
bool splitsNamedFromUnnamed(std::int32_t sortKey)
{
    return sortKey >= 2 && sortKey <= 7;
}

}  // namespace

namespace datalistrows {

namespace {

// The shared lists have no NETDRIVE and KYOYULOCK, the parents no ROWNO.
std::int32_t optionalInt(const fb::Cursor& cursor, std::string_view name)
{
    // A missing column and a null value both read as 0.
    const auto column = cursor.find(name);
    return column ? cursor.getInt32(*column).value_or(0) : 0;
}

}  // namespace

// Location text for ReportDbError: where("Execute") gives "TDataSentakuListCtl.Execute".
std::string where(const char* operation)
{
    return std::string("TDataSentakuListCtl.") + operation;
}

// One row of a list table or of CHILD_DATALIST, as stored.
TDataListRec readRow(const fb::Cursor& cursor)
{
    TDataListRec row;
    // Null values become 0, an empty string or a null Date, never an error.
    row.REC = cursor.getInt32("REC").value_or(0);
    row.ROWNO = optionalInt(cursor, "ROWNO");
    row.ENTTEXT = cursor.getString("ENTTEXT").value_or("");
    row.SHOUGOU = cursor.getString("SHOUGOU").value_or("");
    row.PASNAME = cursor.getString("PASNAME").value_or("");
    row.NETDRIVE = optionalInt(cursor, "NETDRIVE");
    row.DATATYPE = cursor.getInt32("DATATYPE").value_or(0);
    row.CODETYPE = cursor.getInt32("CODETYPE").value_or(0);
    row.NENDO = cursor.getInt32("NENDO").value_or(0);
    row.KISHU = cursor.getDate("KISHU").value_or(Date());
    row.KIMATU = cursor.getDate("KIMATU").value_or(Date());
    row.DATALOCK = cursor.getInt32("DATALOCK").value_or(0);
    row.KYOYULOCK = optionalInt(cursor, "KYOYULOCK");
    row.TANTOU = cursor.getInt32("TANTOU").value_or(0);
    row.VER_MAJOR = cursor.getInt32("VER_MAJOR").value_or(0);
    row.VER_MINOR1 = cursor.getInt32("VER_MINOR1").value_or(0);
    row.VER_MINOR2 = cursor.getInt32("VER_MINOR2").value_or(0);
    row.VER_TEXT = cursor.getString("VER_TEXT").value_or("");
    row.UPDATE_LOCK = cursor.getInt32("UPDATE_LOCK").value_or(0);
    // GASSAN and DATA_STATUS are cut to 8 bits when stored in the record.
    row.GASSAN = static_cast<std::uint8_t>(cursor.getInt32("GASSAN").value_or(0));
    row.DATACODE = cursor.getString("DATACODE").value_or("");
    row.DATA_STATUS = static_cast<std::uint8_t>(cursor.getInt32("DATA_STATUS").value_or(0));
    row.YOBI1 = cursor.getString("YOBI1").value_or("");
    row.YOBI2 = cursor.getString("YOBI2").value_or("");
    row.YOBI3 = cursor.getString("YOBI3").value_or("");
    return row;
}

// The columns every write of a row binds, named as in the statements.
void bindCommon(fb::Statement& statement, const TDataListRec& record)
{
    statement.setString("PASNAME", record.PASNAME);
    statement.setString("ENTTEXT", record.ENTTEXT);
    statement.setString("SHOUGOU", record.SHOUGOU);
    // NETDRIVE, KYOYULOCK and UPDATE_LOCK are bound only when the statement names them. Neither
    // parent INSERT lists UPDATE_LOCK, so it is skipped there.
    if (statement.hasParameter("NETDRIVE")) {
        statement.setInt32("NETDRIVE", record.NETDRIVE);
    }
    statement.setInt32("DATATYPE", record.DATATYPE);
    statement.setInt32("CODETYPE", record.CODETYPE);
    statement.setInt32("NENDO", record.NENDO);
    statement.setDate("KISHU", record.KISHU);
    statement.setDate("KIMATU", record.KIMATU);
    statement.setInt32("DATALOCK", record.DATALOCK);
    if (statement.hasParameter("KYOYULOCK")) {
        statement.setInt32("KYOYULOCK", record.KYOYULOCK);
    }
    statement.setInt32("TANTOU", record.TANTOU);
    statement.setInt32("VER_MAJOR", record.VER_MAJOR);
    statement.setInt32("VER_MINOR1", record.VER_MINOR1);
    statement.setInt32("VER_MINOR2", record.VER_MINOR2);
    statement.setString("VER_TEXT", record.VER_TEXT);
    if (statement.hasParameter("UPDATE_LOCK")) {
        statement.setInt32("UPDATE_LOCK", record.UPDATE_LOCK);
    }
    statement.setInt32("GASSAN", record.GASSAN);
    statement.setString("DATACODE", record.DATACODE);
    statement.setInt32("DATA_STATUS", record.DATA_STATUS);
    statement.setString("YOBI1", record.YOBI1);
    statement.setString("YOBI2", record.YOBI2);
    statement.setString("YOBI3", record.YOBI3);
}

// Reads the named column of the first row only; no row or a null value gives 0. For example,
// MAX(REC) over no rows is null, so maxRec answers 0 and the first insert gets REC 1.
std::int32_t firstInt(fb::Statement& statement, const char* column)
{
    fb::Cursor cursor = statement.openCursor();
    std::int32_t value = 0;
    if (cursor.fetch()) {
        value = cursor.getInt32(column).value_or(0);
        cursor.close();
    }
    return value;
}

}  // namespace datalistrows

using datalistrows::bindCommon;
using datalistrows::firstInt;
using datalistrows::kChildGassan;
using datalistrows::readRow;
using datalistrows::where;

// Starts on place 0, i.e. DATALIST, until SetDataPlace is called again.
TDataSentakuListCtl::TDataSentakuListCtl(TDM& module) : m_module(module)
{
    SetDataPlace(0);
}

// Every statement of this class runs on this one transaction, which each TransactionScope
// brackets.
fb::Transaction& TDataSentakuListCtl::transaction()
{
    return m_module.IBTransactionDEF();
}

// Outside server mode the place is always 0, so DATALIST is used whatever is asked. A place above
// 0 switches to DATALIST_EX, and the queries that test m_dataPlace then add a DATAPLACEREC filter.
void TDataSentakuListCtl::SetDataPlace(std::int32_t place)
{
    m_dataPlace = isServerMode(ServerMode) ? place : 0;
    m_listTable = m_dataPlace > 0 ? "DATALIST_EX" : "DATALIST";
}

// A positive argument overrides the current place without changing it, and 0 or a negative
// argument uses the current place. Outside server mode the answer is always 0.
std::int32_t TDataSentakuListCtl::placeOf(std::int32_t placeArg) const
{
    if (!isServerMode(ServerMode)) {
        return 0;
    }
    return placeArg > 0 ? placeArg : m_dataPlace;
}

// Same mapping as SetDataPlace but for any place, with no server-mode check; callers pass a place
// already checked by placeOf or m_dataPlace.
std::string TDataSentakuListCtl::tableOf(std::int32_t place)
{
    return place > 0 ? "DATALIST_EX" : "DATALIST";
}

// A network row with a PASNAME lives in the system folder named by its REC: REC 7 gives
// SystemDir/0007. When GASSAN is above 2, the last part of the stored path is added below that, so
// a stored path ending in X gives SystemDir/0007/X. Any other row uses its stored path as
// normalised.
std::string TDataSentakuListCtl::localPathOf(const TDataListRec& record) const
{
    const std::string& systemDir = ApplicationState().SystemDir;
    if (record.NETDRIVE == 1 && !record.PASNAME.empty()) {
        const std::string area = platform::joinPath(systemDir, folderNumber(record.REC));
        if (record.GASSAN <= 2) {
            return area;
        }
        return platform::joinPath(area,
                                  lastComponent(platform::normalizeStoredPath(record.PASNAME)));
    }
    return platform::normalizeStoredPath(record.PASNAME);
}

// Fills the fields that are not stored (GROUPID, PeriodText, DisplayName, LocalPath) and
// normalises PASNAME before LocalPath is derived from it.
void TDataSentakuListCtl::finishRow(TDataListRec& record) const
{
    record.GROUPID = ApplicationState().GroupId;
    record.PASNAME = platform::normalizeStoredPath(record.PASNAME);
    record.PeriodText = periodText(record.KISHU, record.KIMATU);
    record.DisplayName = record.ENTTEXT;
    record.LocalPath = localPathOf(record);
    // A network row whose derived local path equals its own stored path is treated as local from
    // here on.
    if (record.NETDRIVE == 1 && record.LocalPath == record.PASNAME) {
        record.NETDRIVE = 0;
    }
}

// Clauses appended after a WHERE. Each placeholder is bound by bindConditions only if present, so
// the two methods must stay in step. excludeShared 1 drops rows whose KYOYULOCK is 1.
std::string TDataSentakuListCtl::listConditions(std::int32_t excludeShared) const
{
    std::string sql;
    if (excludeShared == 1) {
        sql += "AND (KYOYULOCK<>1)\n";
    }
    if (YearFilter > 0) {
        sql += "AND (NENDO=:NENDO)\n";
    }
    if (!CompanyFilter.empty()) {
        sql += "AND (SHOUGOU=:SHOUGOU)\n";
    }
    if (m_dataPlace > 0) {
        sql += "AND (DATAPLACEREC=:DATAPLACEREC)\n";
    }
    return sql;
}

// GROUPID is bound unconditionally, so every statement passed here must contain :GROUPID.
void TDataSentakuListCtl::bindConditions(fb::Statement& statement) const
{
    statement.setInt32("GROUPID", ApplicationState().GroupId);
    if (statement.hasParameter("NENDO")) {
        statement.setInt32("NENDO", YearFilter);
    }
    if (statement.hasParameter("SHOUGOU")) {
        statement.setString("SHOUGOU", CompanyFilter);
    }
    if (statement.hasParameter("DATAPLACEREC")) {
        statement.setInt32("DATAPLACEREC", m_dataPlace);
    }
}

// Fills records with parent rows, in the order chosen by NameFilter and sortKey, and children with
// every member row of the group. On any database error both lists are left empty.
void TDataSentakuListCtl::Execute(std::int32_t excludeShared, std::int32_t sortKey,
                                  std::string_view customOrder, bool descending)
{
    if (SharedServerMode) {
        return;
    }
    // Cleared first, so an early return or failure never leaves rows from an earlier call.
    records.clear();
    children.clear();
    if (isServerMode(ServerMode)) {
        // In server mode the KYOYULOCK condition is never added.
        excludeShared = 0;
    }
    const std::string conditions = listConditions(excludeShared);
    try {
        fb::TransactionScope scope(transaction());
        {
            // The count only sizes the reservation; the lists end with as many rows as the selects
            // return.
            std::string sql = "SELECT COUNT(REC) AS RECCNT FROM " + m_listTable + "\n";
            switch (NameFilter) {
                case NameFilterKind::Named:
                    sql += "WHERE (GROUPID=:GROUPID) AND (ENTTEXT<>'')\n";
                    break;
                case NameFilterKind::Unnamed:
                    sql += "WHERE (GROUPID=:GROUPID) AND (ENTTEXT='')\n";
                    break;
                default:
                    sql += "WHERE (GROUPID=:GROUPID)\n";
                    break;
            }
            fb::Statement count(transaction(), sql + conditions);
            bindConditions(count);
            records.reserve(static_cast<std::size_t>(firstInt(count, "RECCNT")));
        }
        // Appends rows in the statement's order. The base part of each record comes from readRow,
        // and then finishRow derives the display fields.
        auto readInto = [&](const std::string& sql) {
            fb::Statement select(transaction(), sql);
            bindConditions(select);
            fb::Cursor cursor = select.openCursor();
            while (cursor.fetch()) {
                TDataSentakuRec record;
                static_cast<TDataListRec&>(record) = readRow(cursor);
                finishRow(record);
                records.push_back(std::move(record));
            }
        };
        const std::string select =
            std::string("SELECT ") + kParentColumns + "\nFROM " + m_listTable + "\n";
        if (NameFilter != NameFilterKind::Unnamed) {
            std::string sql = select + "WHERE (GROUPID=:GROUPID)\n";
            // For NameFilter All with sort key 0, 1 or an unknown key, this single query returns
            // named and unnamed rows mixed in one order. Otherwise it returns only the named rows.
            if (NameFilter == NameFilterKind::Named || splitsNamedFromUnnamed(sortKey)) {
                sql += "AND (ENTTEXT<>'')\n";
            }
            // namedOrder may throw here for a bad custom order, and the catch below then handles
            // it.
            readInto(sql + conditions + namedOrder(sortKey, customOrder, descending));
        }
        // Only unnamed entries are asked for, whatever the order, or they
        // follow the named ones.
        if (NameFilter == NameFilterKind::Unnamed ||
            (NameFilter == NameFilterKind::All && splitsNamedFromUnnamed(sortKey))) {
            std::string order;
            // Key 5 orders unnamed rows by PASNAME as stored, while the named query orders by
            // UPPER(PASNAME). For example, with NameFilter All and key 3, named rows come ordered
            // by NENDO and unnamed rows follow ordered by REC.
            if (sortKey == 5) {
                order = descending ? "ORDER BY PASNAME DESC,REC DESC" : "ORDER BY PASNAME,REC";
            } else if (sortKey == 0) {
                order = namedOrder(sortKey, customOrder, descending);
            } else {
                order = descending ? "ORDER BY REC DESC" : "ORDER BY REC";
            }
            readInto(select + "WHERE (GROUPID=:GROUPID) AND (ENTTEXT='')\n" + conditions + order);
        }
        {
            // Member rows are read for the whole group, with no place, year, company or name
            // condition, ordered by REC and then PASNAME.
            fb::Statement count(transaction(),
                                "SELECT COUNT(REC) AS RECCNT FROM CHILD_DATALIST\n"
                                "WHERE (GROUPID=:GROUPID)");
            count.setInt32("GROUPID", ApplicationState().GroupId);
            children.reserve(static_cast<std::size_t>(firstInt(count, "RECCNT")));
            fb::Statement childSelect(transaction(), std::string("SELECT ") + kChildColumns +
                                                         "\nFROM CHILD_DATALIST\n"
                                                         "WHERE (GROUPID=:GROUPID)\n"
                                                         "ORDER BY REC,PASNAME");
            childSelect.setInt32("GROUPID", ApplicationState().GroupId);
            fb::Cursor cursor = childSelect.openCursor();
            while (cursor.fetch()) {
                TDataListRec child = readRow(cursor);
                finishRow(child);
                children.push_back(std::move(child));
            }
        }
        scope.commit();
    } catch (const fb::DatabaseError& error) {
        // Both lists are emptied, so a partly read result is never kept, and attachChildren is
        // skipped.
        records.clear();
        children.clear();
        ReportDbError(error, where("Execute"), kListFailure, false);
        return;
    }
    // Runs after the commit and outside the try, so an exception it throws is not reported here.
    attachChildren();
}

// Resets every field to its default before filling the group, NENDO 1 and the normalised folder;
// LocalPath is then derived from those values.
void TDataSentakuListCtl::InitRecord(TDataSentakuRec& record, const std::string& folder) const
{
    record = TDataSentakuRec{};
    record.GROUPID = ApplicationState().GroupId;
    record.NENDO = 1;
    record.PASNAME = platform::normalizeStoredPath(folder);
    record.LocalPath = localPathOf(record);
}

// Copies the data information into the record but leaves REC, ROWNO, NETDRIVE and PASNAME as they
// were, so LocalPath is derived from the record's existing location.
void TDataSentakuListCtl::InfoToRecord(const TDataInfomationRec& info, TDataListRec& record) const
{
    const TSystemDef& state = ApplicationState();
    record.GROUPID = state.GroupId;
    record.DATACODE = info.Code;
    record.ENTTEXT = info.DataListName;
    record.SHOUGOU = info.Shougou;
    record.NENDO = info.Nendo;
    record.KISHU = TextToDate(info.Kishu);
    record.KIMATU = TextToDate(info.Kimatu);
    record.PeriodText = periodText(record.KISHU, record.KIMATU);
    record.DATATYPE = info.DataKbn;
    record.CODETYPE = info.CodeKbn;
    record.TANTOU = info.Tanto;
    record.VER_MAJOR = info.VerMajor;
    record.VER_MINOR1 = info.VerMinor1;
    record.VER_MINOR2 = info.VerMinor2;
    record.VER_TEXT = info.VerText;
    record.UPDATE_LOCK = info.UpdateLock;
    record.DATALOCK = 0;
    if (info.Status == DataStatusLocked && info.OpCode != 0) {
        // DATALOCK is set only for a locked status with a nonzero operator code, and is 0
        // otherwise.
        record.DATALOCK = operatorNumberOf(info.OpCode, state.GroupId);
    }
    // KYOYULOCK is only ever set to 1 here, never cleared.
    if (info.ShareStatus == 2 && info.ShareOpCode == state.OperatorCode) {
        record.KYOYULOCK = 1;
    }
    // A positive ROWNO marks the record as a member row, which later decides CHILD_DATALIST in
    // GetDataListRecord and the update methods.
    if (record.ROWNO > 0) {
        record.GASSAN = kChildGassan;
    }
    // A network row named empty or by either of the two fixed names takes SHOUGOU as its name. A
    // local row takes it only when its name is empty.
    if (record.NETDRIVE != 0) {
        if (record.ENTTEXT.empty() || record.ENTTEXT == "空き領域" ||
            record.ENTTEXT == "新しい領域") {
            record.ENTTEXT = record.SHOUGOU;
        }
    } else if (record.ENTTEXT.empty()) {
        record.ENTTEXT = record.SHOUGOU;
    }
    record.DisplayName = record.ENTTEXT;
    record.LocalPath = localPathOf(record);
}

void TDataSentakuListCtl::GetRecNoOfPath(const std::string& folder, std::int32_t& rec)
{
    rec = 0;
    // Outside server mode the number is read from the path itself by SplitLocalDataPath, and the
    // member row number is discarded.
    if (!isServerMode(ServerMode)) {
        std::int32_t childRow = 0;
        SplitLocalDataPath(folder, rec, childRow);
        return;
    }
    TDataSentakuRec record;
    InitRecord(record, folder);
    // A path lookup with reporting on; rec is taken from the record, which GetDataListRecord
    // replaces only when it finds a match.
    GetDataListRecord(true, record, true);
    rec = record.REC;
}

bool TDataSentakuListCtl::ConvLocalPathToSharePath(const std::string& path, std::string& sharePath,
                                                   std::int32_t& sharedLock, std::int32_t& netDrive)
{
    sharePath = platform::normalizeStoredPath(path);
    // In server or shared mode the path is only normalised, and sharedLock and netDrive are not
    // touched.
    if (isServerMode(ServerMode) || SharedServerMode) {
        return true;
    }
    try {
        fb::TransactionScope scope(transaction());
        // Counts case-insensitive matches in both tables. UNION may merge two equal counts into
        // one row, but only whether the sum is zero matters below.
        fb::Statement count(transaction(),
                            "SELECT COUNT(REC) AS RECCNT FROM DATALIST\n"
                            "WHERE (GROUPID=:GROUPID1) AND (UPPER(PASNAME)=:PASNAME1)\n"
                            "UNION\n"
                            "SELECT COUNT(REC) AS RECCNT FROM CHILD_DATALIST\n"
                            "WHERE (GROUPID=:GROUPID2) AND (UPPER(PASNAME)=:PASNAME2)");
        const std::string upper = asciiUpper(sharePath);
        count.setInt32("GROUPID1", ApplicationState().GroupId);
        count.setInt32("GROUPID2", ApplicationState().GroupId);
        count.setString("PASNAME1", upper);
        count.setString("PASNAME2", upper);
        std::int32_t known = 0;
        {
            fb::Cursor cursor = count.openCursor();
            while (cursor.fetch()) {
                known += cursor.getInt32("RECCNT").value_or(0);
            }
        }
        // A path unknown to both tables and not on the network is taken as a system data area
        // folder. Its parent row supplies the stored path, and for a member row the original
        // path's last part is appended.
        if (known == 0 && !platform::isNetworkPath(sharePath)) {
            std::int32_t rec = 0;
            std::int32_t childRow = 0;
            SplitLocalDataPath(sharePath, rec, childRow);
            fb::Statement select(transaction(),
                                 "SELECT REC,PASNAME,NETDRIVE,KYOYULOCK FROM DATALIST\n"
                                 "WHERE REC=:REC");
            select.setInt32("REC", rec);
            fb::Cursor cursor = select.openCursor();
            if (cursor.fetch()) {
                sharePath = platform::normalizeStoredPath(cursor.getString("PASNAME").value_or(""));
                if (childRow > 0) {
                    sharePath = platform::joinPath(sharePath, lastComponent(path));
                }
                // netDrive and sharedLock are written only when the parent row is found; otherwise
                // the caller's values stay.
                netDrive = cursor.getInt32("NETDRIVE").value_or(0);
                sharedLock = cursor.getInt32("KYOYULOCK").value_or(0);
                cursor.close();
            }
        }
        scope.commit();
        return true;
    } catch (const fb::DatabaseError& error) {
        ReportDbError(error, where("ConvLocalPathToSharePath"), "", false);
        return false;
    }
}

bool TDataSentakuListCtl::GetLocalPathToData(const std::string& path, TDataListRec& record)
{
    // In server or shared mode the record is left unchanged and true is returned.
    if (isServerMode(ServerMode) || SharedServerMode) {
        return true;
    }
    const std::string folder = platform::normalizeStoredPath(path);
    record.PASNAME = folder;
    // The record's GASSAN decides between member and parent rows, so the caller must set it before
    // the call.
    const bool child = record.GASSAN == kChildGassan;
    try {
        fb::TransactionScope scope(transaction());
        fb::Statement count(transaction(), std::string("SELECT COUNT(REC) AS RECCNT FROM ") +
                                               (child ? "CHILD_DATALIST" : "DATALIST") +
                                               "\nWHERE (GROUPID=:GROUPID) AND (PASNAME=:PASNAME)");
        count.setInt32("GROUPID", ApplicationState().GroupId);
        count.setString("PASNAME", folder);
        // The stored path is matched exactly and case-sensitively here. When it does not match,
        // the folder is read as SystemDir/REC for a parent, e.g. .../0007 gives REC 7, or as
        // SystemDir/REC/name for a member row; an unparsable part gives REC 0.
        if (firstInt(count, "RECCNT") == 0 && !platform::isNetworkPath(folder)) {
            // A folder of the system's own data areas, named by its row.
            const std::vector<std::string> parts = components(folder);
            if (!child) {
                fb::Statement select(transaction(),
                                     "SELECT PASNAME FROM DATALIST\nWHERE (REC=:REC)");
                select.setInt32("REC", numberOf(parts.back()));
                fb::Cursor cursor = select.openCursor();
                if (cursor.fetch()) {
                    // As stored, so that the row can be found by it again.
                    record.PASNAME = cursor.getString("PASNAME").value_or("");
                    cursor.close();
                }
            } else if (parts.size() >= 2) {
                fb::Statement select(transaction(),
                                     "SELECT PASNAME FROM CHILD_DATALIST\n"
                                     "WHERE (REC=:REC) AND (GROUPID=:GROUPID)\n"
                                     "ORDER BY ROWNO");
                select.setInt32("REC", numberOf(parts[parts.size() - 2]));
                select.setInt32("GROUPID", ApplicationState().GroupId);
                fb::Cursor cursor = select.openCursor();
                while (cursor.fetch()) {
                    const std::string stored = cursor.getString("PASNAME").value_or("");
                    // Takes the first member row of that REC, in ROWNO order, whose stored path
                    // ends in the same last part as the asked folder.
                    if (lastComponent(platform::normalizeStoredPath(stored)) == parts.back()) {
                        record.PASNAME = stored;
                        cursor.close();
                        break;
                    }
                }
            }
            // LocalPath is rederived from whatever PASNAME was found, or from the asked folder if
            // nothing matched.
            record.LocalPath = localPathOf(record);
        }
        scope.commit();
        return true;
    } catch (const fb::DatabaseError& error) {
        ReportDbError(error, where("GetLocalPathToData"), "", false);
        return false;
    }
}

// Looks a row up by path (byPath) or by REC, plus ROWNO for a member row, and replaces the record
// with the first match. Without a match the record keeps its values, or the PASNAME set by
// GetLocalPathToData.
void TDataSentakuListCtl::GetDataListRecord(bool byPath, TDataListRec& record, bool report)
{
    if (SharedServerMode) {
        return;
    }
    const bool child = record.GASSAN == kChildGassan;
    // A parent with GASSAN above 2 is not looked up, and the record is returned as given.
    if (!child && record.GASSAN > 2) {
        return;
    }
    // The asked path is kept before GetLocalPathToData rewrites record.PASNAME, because the
    // matching loop compares each row's derived local path to it.
    const std::string asked = platform::normalizeStoredPath(record.PASNAME);
    if (byPath && !GetLocalPathToData(asked, record)) {
        return;
    }
    try {
        fb::TransactionScope scope(transaction());
        std::string sql;
        if (child) {
            sql = std::string("SELECT ") + kChildColumns + "\nFROM CHILD_DATALIST\n";
            sql += byPath ? "WHERE (GROUPID=:GROUPID) AND (UPPER(PASNAME)=:PASNAME)"
                          : "WHERE (REC=:REC) AND (ROWNO=:ROWNO) AND (GROUPID=:GROUPID)";
        } else {
            sql =
                "SELECT REC,0 AS ROWNO,ENTTEXT,SHOUGOU,PASNAME,NETDRIVE,DATATYPE,CODETYPE,NENDO,"
                "KISHU,KIMATU,DATALOCK,KYOYULOCK,TANTOU,VER_MAJOR,VER_MINOR1,VER_MINOR2,"
                "VER_TEXT,UPDATE_LOCK,GASSAN,DATACODE,DATA_STATUS,YOBI1,YOBI2,YOBI3\nFROM " +
                m_listTable + "\n";
            if (byPath) {
                sql += "WHERE (GROUPID=:GROUPID) AND (UPPER(PASNAME)=:PASNAME)";
            } else {
                sql += "WHERE (REC=:REC) AND (GROUPID=:GROUPID)";
                if (m_dataPlace > 0) {
                    sql += "\nAND (DATAPLACEREC=:DATAPLACEREC)";
                }
            }
        }
        fb::Statement select(transaction(), sql);
        select.setInt32("GROUPID", ApplicationState().GroupId);
        if (byPath) {
            // ASCII upper case on both sides makes the path match case-insensitive.
            select.setString("PASNAME", asciiUpper(record.PASNAME));
        } else {
            select.setInt32("REC", record.REC);
            if (child) {
                select.setInt32("ROWNO", record.ROWNO);
            }
            if (select.hasParameter("DATAPLACEREC")) {
                select.setInt32("DATAPLACEREC", m_dataPlace);
            }
        }
        fb::Cursor cursor = select.openCursor();
        while (cursor.fetch()) {
            TDataListRec row = readRow(cursor);
            finishRow(row);
            // Several rows may share a path when case is ignored. By path, the first row whose
            // derived LocalPath equals the asked path wins; by number, the first row wins.
            if (!byPath || row.LocalPath == asked) {
                record = row;
                cursor.close();
                break;
            }
        }
        scope.commit();
    } catch (const fb::DatabaseError& error) {
        // With report false the error reaches the caller unreported; with report true it is shown
        // and the record keeps its values.
        if (!report) {
            throw;
        }
        ReportDbError(error, where("GetDataListRecord"), kListFailure, false);
    }
}

bool TDataSentakuListCtl::InsertDataListRecord(TDataListRec& record, bool report)
{
    // Outside server mode nothing is inserted and true is still answered.
    if (!isServerMode(ServerMode) || SharedServerMode) {
        return true;
    }
    if (TrimAll(record.PASNAME).empty()) {
        return false;
    }
    try {
        fb::TransactionScope scope(transaction());
        // The next number is read inside the same transaction as the insert and written back into
        // the record, so the caller sees the new REC; an empty table gives 1.
        record.REC = maxRec(m_dataPlace) + 1;
        std::string sql;
        if (m_dataPlace > 0) {
            sql = "INSERT INTO " + m_listTable +
                  "(DATAPLACEREC,REC,GROUPID,PASNAME,ENTTEXT,SHOUGOU,NETDRIVE,DATATYPE,CODETYPE,"
                  "NENDO,KISHU,KIMATU,DATALOCK,KYOYULOCK,TANTOU,VER_MAJOR,VER_MINOR1,VER_MINOR2,"
                  "VER_TEXT,GASSAN,DATACODE,DATA_STATUS,YOBI1,YOBI2,YOBI3)\n"
                  "VALUES(:DATAPLACEREC,:REC,:GROUPID,:PASNAME,:ENTTEXT,:SHOUGOU,:NETDRIVE,"
                  ":DATATYPE,:CODETYPE,:NENDO,:KISHU,:KIMATU,:DATALOCK,:KYOYULOCK,:TANTOU,"
                  ":VER_MAJOR,:VER_MINOR1,:VER_MINOR2,:VER_TEXT,:GASSAN,:DATACODE,:DATA_STATUS,"
                  ":YOBI1,:YOBI2,:YOBI3)";
        } else {
            sql =
                "INSERT INTO DATALIST(REC,GROUPID,PASNAME,ENTTEXT,SHOUGOU,NETDRIVE,DATATYPE,"
                "CODETYPE,NENDO,KISHU,KIMATU,DATALOCK,KYOYULOCK,TANTOU,VER_MAJOR,VER_MINOR1,"
                "VER_MINOR2,VER_TEXT,GASSAN,DATACODE,DATA_STATUS,YOBI1,YOBI2,YOBI3)\n"
                "VALUES(:REC,:GROUPID,:PASNAME,:ENTTEXT,:SHOUGOU,:NETDRIVE,:DATATYPE,:CODETYPE,"
                ":NENDO,:KISHU,:KIMATU,:DATALOCK,:KYOYULOCK,:TANTOU,:VER_MAJOR,:VER_MINOR1,"
                ":VER_MINOR2,:VER_TEXT,:GASSAN,:DATACODE,:DATA_STATUS,:YOBI1,:YOBI2,:YOBI3)";
        }
        fb::Statement insert(transaction(), sql);
        bindCommon(insert, record);
        insert.setInt32("REC", record.REC);
        insert.setInt32("GROUPID", ApplicationState().GroupId);
        if (m_dataPlace > 0) {
            insert.setInt32("DATAPLACEREC", m_dataPlace);
        }
        insert.execute();
        scope.commit();
        return true;
    } catch (const fb::DatabaseError& error) {
        if (!report) {
            throw;
        }
        ReportDbError(error, where("InsertDataListRecord"), "データリストの追加に失敗しました。",
                      false);
        return false;
    }
}

// Refuses REC 0 or a blank path, and hands member rows to UpdateDataListChildRecord with the same
// arguments.
bool TDataSentakuListCtl::UpdateDataListRecord(const TDataListRec& record, std::int32_t placeArg,
                                               bool report)
{
    if (SharedServerMode) {
        return true;
    }
    if (record.REC == 0 || TrimAll(record.PASNAME).empty()) {
        return false;
    }
    if (record.GASSAN == kChildGassan) {
        return UpdateDataListChildRecord(record, placeArg, report);
    }
    const std::int32_t place = placeOf(placeArg);
    try {
        fb::TransactionScope scope(transaction());
        std::string sql = "UPDATE " + tableOf(place) + "\n" + kSetList +
                          "WHERE (REC=:REC) AND (GROUPID=:GROUPID)";
        if (place > 0) {
            sql += "\nAND (DATAPLACEREC=:DATAPLACEREC)";
        }
        fb::Statement update(transaction(), sql);
        bindCommon(update, record);
        update.setInt32("REC", record.REC);
        update.setInt32("GROUPID", ApplicationState().GroupId);
        if (place > 0) {
            update.setInt32("DATAPLACEREC", place);
        }
        update.execute();
        // A row emptied of SHOUGOU and both dates loses all its member rows in the same
        // transaction. That delete is keyed by REC and GROUPID only, not by place.
        if (record.SHOUGOU.empty() && record.KISHU.isNull() && record.KIMATU.isNull()) {
            fb::Statement remove(transaction(),
                                 "DELETE FROM CHILD_DATALIST\n"
                                 "WHERE REC=:REC AND GROUPID=:GROUPID");
            remove.setInt32("REC", record.REC);
            remove.setInt32("GROUPID", ApplicationState().GroupId);
            remove.execute();
        }
        scope.commit();
        return true;
    } catch (const fb::DatabaseError& error) {
        if (!report) {
            throw;
        }
        ReportDbError(error, where("UpdateDataListRecord"), "データリストの更新に失敗しました。",
                      false);
        return false;
    }
}

bool TDataSentakuListCtl::DeleteDataListRecord(const TDataListRec& record, bool report)
{
    if (SharedServerMode) {
        return true;
    }
    if (TrimAll(record.PASNAME).empty()) {
        return false;
    }
    // Outside server mode a member row is removed alone; in server mode it goes through the
    // statement below.
    if (!isServerMode(ServerMode) && record.GASSAN == kChildGassan) {
        return DeleteDataListChildRecord(record, report);
    }
    try {
        fb::TransactionScope scope(transaction());
        // Only rows above the fixed area count are deleted, so with 120 areas a row with REC 120
        // or lower stays. deleteChildren below still removes its member rows.
        std::string sql = "DELETE FROM " + m_listTable +
                          "\nWHERE (PASNAME=:PASNAME) AND (REC>:REC) AND (GROUPID=:GROUPID)";
        if (m_dataPlace > 0) {
            sql += "\nAND (DATAPLACEREC=:DATAPLACEREC)";
        }
        fb::Statement remove(transaction(), sql);
        remove.setString("PASNAME", record.PASNAME);
        remove.setInt32("REC", fixedAreaCount());
        remove.setInt32("GROUPID", ApplicationState().GroupId);
        if (m_dataPlace > 0) {
            remove.setInt32("DATAPLACEREC", m_dataPlace);
        }
        remove.execute();
        deleteChildren(record);
        // Closes the gap left by a deleted parent in server mode. It runs in the same transaction,
        // so a failure rolls back the delete as well.
        if (isServerMode(ServerMode) && record.GASSAN != kChildGassan) {
            renumber();
        }
        scope.commit();
        return true;
    } catch (const fb::DatabaseError& error) {
        if (!report) {
            throw;
        }
        ReportDbError(error, where("DeleteDataListRecord"), "データリストの削除に失敗しました。",
                      false);
        return false;
    }
}

// Numbers the rows above the fixed count consecutively from fixed+1 in REC order: with 120, the
// numbers 121, 123, 126 become 121, 122, 123. Because rows move in ascending order and a new
// number is never above the old one, each target number is already free. It opens no transaction
// of its own and must run inside the caller's scope.
void TDataSentakuListCtl::renumber()
{
    const std::int32_t fixed = fixedAreaCount();
    std::string sql =
        "SELECT REC FROM " + m_listTable + "\nWHERE (REC>:REC) AND (GROUPID=:GROUPID)";
    if (m_dataPlace > 0) {
        sql += "\nAND (DATAPLACEREC=:DATAPLACEREC)";
    }
    fb::Statement select(transaction(), sql + "\nORDER BY REC");
    select.setInt32("REC", fixed);
    select.setInt32("GROUPID", ApplicationState().GroupId);
    if (m_dataPlace > 0) {
        select.setInt32("DATAPLACEREC", m_dataPlace);
    }
    std::vector<std::int32_t> numbers;
    {
        fb::Cursor cursor = select.openCursor();
        while (cursor.fetch()) {
            numbers.push_back(cursor.getInt32("REC").value_or(0));
        }
    }
    std::string move =
        "UPDATE " + m_listTable + " SET REC=:NEWREC\nWHERE (REC=:OLDREC) AND (GROUPID=:GROUPID)";
    if (m_dataPlace > 0) {
        move += "\nAND (DATAPLACEREC=:DATAPLACEREC)";
    }
    fb::Statement update(transaction(), move);
    update.setInt32("GROUPID", ApplicationState().GroupId);
    if (m_dataPlace > 0) {
        update.setInt32("DATAPLACEREC", m_dataPlace);
    }
    // The members of a consolidation are keyed by their parent's number and
    // move with it; those of the further places cannot be told apart.
    std::optional<fb::Statement> moveChildren;
    if (m_dataPlace == 0) {
        moveChildren.emplace(transaction(),
                             "UPDATE CHILD_DATALIST SET REC=:NEWREC\n"
                             "WHERE (REC=:OLDREC) AND (GROUPID=:GROUPID)");
        moveChildren->setInt32("GROUPID", ApplicationState().GroupId);
    }
    std::int32_t next = fixed + 1;
    for (const std::int32_t old : numbers) {
        if (old != next) {
            update.setInt32("NEWREC", next);
            update.setInt32("OLDREC", old);
            update.execute();
            if (moveChildren) {
                moveChildren->setInt32("NEWREC", next);
                moveChildren->setInt32("OLDREC", old);
                moveChildren->execute();
            }
        }
        ++next;
    }
}

// Public form of renumber with its own transaction, run only in server mode.
bool TDataSentakuListCtl::RenumberRecords()
{
    if (!isServerMode(ServerMode) || SharedServerMode) {
        return true;
    }
    try {
        fb::TransactionScope scope(transaction());
        renumber();
        scope.commit();
        return true;
    } catch (const fb::DatabaseError& error) {
        ReportDbError(error, where("RenumberRecords"), "データリストの更新に失敗しました。", false);
        return false;
    }
}

void TDataSentakuListCtl::GetDataListChildRecord(TDataSentakuRec& record, bool report)
{
    // Cleared first, so shared mode and failures both leave an empty member list and a zero count.
    record.Children.clear();
    record.ChildCount = 0;
    if (SharedServerMode) {
        return;
    }
    try {
        fb::TransactionScope scope(transaction());
        fb::Statement count(transaction(),
                            "SELECT COUNT(REC) AS RECCNT FROM CHILD_DATALIST\n"
                            "WHERE (REC=:REC) AND (GROUPID=:GROUPID)");
        count.setInt32("REC", record.REC);
        count.setInt32("GROUPID", ApplicationState().GroupId);
        record.Children.reserve(static_cast<std::size_t>(firstInt(count, "RECCNT")));
        fb::Statement select(transaction(), std::string("SELECT ") + kChildColumns +
                                                "\nFROM CHILD_DATALIST\n"
                                                "WHERE (REC=:REC) AND (GROUPID=:GROUPID)\n"
                                                "ORDER BY PASNAME");
        select.setInt32("REC", record.REC);
        select.setInt32("GROUPID", ApplicationState().GroupId);
        fb::Cursor cursor = select.openCursor();
        while (cursor.fetch()) {
            TDataListRec child = readRow(cursor);
            finishRow(child);
            record.Children.push_back(std::move(child));
        }
        record.ChildCount = static_cast<std::int32_t>(record.Children.size());
        scope.commit();
    } catch (const fb::DatabaseError& error) {
        record.Children.clear();
        record.ChildCount = 0;
        if (!report) {
            throw;
        }
        ReportDbError(error, where("GetDataListChildRecord"),
                      "(子)データリストの取得に失敗しました。", false);
    }
}

// Writes one member row by REC, ROWNO and GROUPID, updating it if it exists and inserting it
// otherwise, with the count and the write in one transaction. The place argument is not used.
bool TDataSentakuListCtl::UpdateDataListChildRecord(const TDataListRec& child,
                                                    std::int32_t /*placeArg*/, bool report)
{
    if (SharedServerMode) {
        return true;
    }
    if (child.REC == 0 || TrimAll(child.PASNAME).empty()) {
        return false;
    }
    try {
        fb::TransactionScope scope(transaction());
        fb::Statement count(transaction(),
                            "SELECT COUNT(REC) AS RECCNT FROM CHILD_DATALIST\n"
                            "WHERE REC=:REC AND ROWNO=:ROWNO AND GROUPID=:GROUPID");
        count.setInt32("REC", child.REC);
        count.setInt32("ROWNO", child.ROWNO);
        count.setInt32("GROUPID", ApplicationState().GroupId);
        const bool exists = firstInt(count, "RECCNT") > 0;
        fb::Statement write(
            transaction(),
            exists ? std::string("UPDATE CHILD_DATALIST\n") + kSetList +
                         "WHERE REC=:REC AND ROWNO=:ROWNO AND GROUPID=:GROUPID"
                   : std::string("INSERT INTO CHILD_DATALIST(REC,ROWNO,GROUPID,ENTTEXT,SHOUGOU,"
                                 "PASNAME,NETDRIVE,DATATYPE,CODETYPE,NENDO,\n"
                                 "KISHU,KIMATU,DATALOCK,TANTOU,VER_MAJOR,VER_MINOR1,VER_MINOR2,"
                                 "VER_TEXT,KYOYULOCK,UPDATE_LOCK,GASSAN,DATACODE,DATA_STATUS,"
                                 "YOBI1,YOBI2,YOBI3)\n"
                                 "VALUES(:REC,:ROWNO,:GROUPID,:ENTTEXT,:SHOUGOU,:PASNAME,"
                                 ":NETDRIVE,:DATATYPE,:CODETYPE,:NENDO,:KISHU,:KIMATU,:DATALOCK,"
                                 ":TANTOU,:VER_MAJOR,:VER_MINOR1,:VER_MINOR2,:VER_TEXT,"
                                 ":KYOYULOCK,:UPDATE_LOCK,:GASSAN,:DATACODE,:DATA_STATUS,:YOBI1,"
                                 ":YOBI2,:YOBI3)"));
        bindCommon(write, child);
        write.setInt32("REC", child.REC);
        write.setInt32("ROWNO", child.ROWNO);
        write.setInt32("GROUPID", ApplicationState().GroupId);
        write.execute();
        scope.commit();
        return true;
    } catch (const fb::DatabaseError& error) {
        if (!report) {
            throw;
        }
        ReportDbError(error, where("UpdateDataListChildRecord"),
                      "(子)データリストの更新に失敗しました。", false);
        return false;
    }
}

// Removes one member row when the record is itself a member, or otherwise every member row of its
// REC. It opens no transaction, so the caller's scope must be open.
void TDataSentakuListCtl::deleteChildren(const TDataListRec& record)
{
    const bool oneChild = record.GASSAN == kChildGassan;
    fb::Statement remove(transaction(), oneChild
                                            ? "DELETE FROM CHILD_DATALIST\n"
                                              "WHERE REC=:REC AND ROWNO=:ROWNO AND GROUPID=:GROUPID"
                                            : "DELETE FROM CHILD_DATALIST\n"
                                              "WHERE REC=:REC AND GROUPID=:GROUPID");
    remove.setInt32("REC", record.REC);
    if (oneChild) {
        remove.setInt32("ROWNO", record.ROWNO);
    }
    remove.setInt32("GROUPID", ApplicationState().GroupId);
    remove.execute();
}

// Public form of deleteChildren with its own transaction and error handling.
bool TDataSentakuListCtl::DeleteDataListChildRecord(const TDataListRec& record, bool report)
{
    if (SharedServerMode) {
        return true;
    }
    try {
        fb::TransactionScope scope(transaction());
        deleteChildren(record);
        scope.commit();
        return true;
    } catch (const fb::DatabaseError& error) {
        if (!report) {
            throw;
        }
        ReportDbError(error, where("DeleteDataListChildRecord"),
                      "(子)データリストの削除に失敗しました。", false);
        return false;
    }
}

// Highest REC of the group in the table of the given place, or 0 when it has no rows; it runs
// inside the caller's transaction.
std::int32_t TDataSentakuListCtl::maxRec(std::int32_t place)
{
    std::string sql =
        "SELECT MAX(REC) AS RECMAX FROM " + tableOf(place) + "\nWHERE (GROUPID=:GROUPID)";
    if (place > 0) {
        sql += "\nAND (DATAPLACEREC=:DATAPLACEREC)";
    }
    fb::Statement select(transaction(), sql);
    select.setInt32("GROUPID", ApplicationState().GroupId);
    if (place > 0) {
        select.setInt32("DATAPLACEREC", place);
    }
    return firstInt(select, "RECMAX");
}

// Answers the highest REC plus the increment, e.g. 130 and 1 give 131, or 0 in shared mode or on
// error.
std::int32_t TDataSentakuListCtl::GetDataFolderName(std::int32_t increment)
{
    if (SharedServerMode) {
        return 0;
    }
    try {
        fb::TransactionScope scope(transaction());
        const std::int32_t result = maxRec(m_dataPlace) + increment;
        scope.commit();
        return result;
    } catch (const fb::DatabaseError& error) {
        ReportDbError(error, where("GetDataFolderName"), "最大のレコー番号の取得に失敗しました。",
                      false);
        return 0;
    }
}

// Case-insensitive path check in the current table and place; an error answers false after
// reporting.
bool TDataSentakuListCtl::IsDataPathToroku(const std::string& path)
{
    if (SharedServerMode) {
        return false;
    }
    try {
        fb::TransactionScope scope(transaction());
        std::string sql = "SELECT COUNT(REC) AS RECCNT FROM " + m_listTable +
                          "\nWHERE (GROUPID=:GROUPID) AND (UPPER(PASNAME)=:PASNAME)";
        if (m_dataPlace > 0) {
            sql += "\nAND (DATAPLACEREC=:DATAPLACEREC)";
        }
        fb::Statement count(transaction(), sql);
        count.setInt32("GROUPID", ApplicationState().GroupId);
        count.setString("PASNAME", asciiUpper(platform::normalizeStoredPath(path)));
        if (m_dataPlace > 0) {
            count.setInt32("DATAPLACEREC", m_dataPlace);
        }
        const bool known = firstInt(count, "RECCNT") > 0;
        scope.commit();
        return known;
    } catch (const fb::DatabaseError& error) {
        ReportDbError(error, where("IsDataPathToroku"),
                      "データリストの登録チェックに失敗しました。", false);
        return false;
    }
}

// Exact, case-sensitive path match; with several matches the lowest REC is answered, and with none
// 0.
std::int32_t TDataSentakuListCtl::GetRecByPasName(const std::string& path)
{
    if (SharedServerMode) {
        return 0;
    }
    try {
        fb::TransactionScope scope(transaction());
        std::string sql =
            "SELECT REC FROM " + m_listTable + "\nWHERE (GROUPID=:GROUPID) AND (PASNAME=:PASNAME)";
        if (m_dataPlace > 0) {
            sql += "\nAND (DATAPLACEREC=:DATAPLACEREC)";
        }
        fb::Statement select(transaction(), sql + "\nORDER BY REC");
        select.setInt32("GROUPID", ApplicationState().GroupId);
        select.setString("PASNAME", platform::normalizeStoredPath(path));
        if (m_dataPlace > 0) {
            select.setInt32("DATAPLACEREC", m_dataPlace);
        }
        const std::int32_t rec = firstInt(select, "REC");
        scope.commit();
        return rec;
    } catch (const fb::DatabaseError&) {
        // Asked in passing: an unknown number is as good as none.
        return 0;
    }
}

// Prefixes each member's name with its 1-based position: the third member named X shows as "03 X".
void TDataSentakuListCtl::NumberChildren(TDataSentakuRec& record)
{
    for (std::size_t i = 0; i < record.Children.size(); ++i) {
        TDataListRec& child = record.Children[i];
        child.DisplayName = twoDigits(static_cast<std::int32_t>(i + 1)) + " " + child.ENTTEXT;
    }
}

// An index out of range removes nothing, but ChildCount is still brought back in line with the
// list.
void TDataSentakuListCtl::RemoveChild(TDataSentakuRec& record, std::size_t index)
{
    if (index < record.Children.size()) {
        record.Children.erase(record.Children.begin() + static_cast<std::ptrdiff_t>(index));
    }
    record.ChildCount = static_cast<std::int32_t>(record.Children.size());
}

// Delegates the status text entirely to dataStatusText.
std::string TDataSentakuListCtl::GetStatusText(std::int32_t status)
{
    return dataStatusText(status);
}

}  // namespace rendo
