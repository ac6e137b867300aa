// The shared server's lists of the data list store: SERVERDATALIST and
// CHILD_SERVERDATALIST, one list per drive letter.

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "common/ApplicationState.h"
#include "common/Cp932.h"
#include "database/DataListRows.h"
#include "database/ErrorReporter.h"
#include "database/TDM.h"
#include "database/TDataSentakuListCtl.h"
#include "firebird/Cursor.h"
#include "firebird/DatabaseError.h"
#include "firebird/Statement.h"
#include "firebird/Transaction.h"
#include "firebird/TransactionScope.h"
#include "platform/FileUtils.h"
#include "platform/Paths.h"

namespace rendo {
namespace {

using datalistrows::bindCommon;
using datalistrows::firstInt;
using datalistrows::kChildGassan;
using datalistrows::readRow;
using datalistrows::where;

using datalistrows::kFreeArea;
using datalistrows::kNewArea;

// Parent rows carry no ROWNO, so the child column list below differs only by adding ROWNO after
// REC.
constexpr const char* kSharedParentColumns =
    "REC,ENTTEXT,SHOUGOU,PASNAME,DATATYPE,CODETYPE,NENDO,KISHU,KIMATU,DATALOCK,TANTOU,"
    "VER_MAJOR,VER_MINOR1,VER_MINOR2,VER_TEXT,UPDATE_LOCK,GASSAN,DATACODE,DATA_STATUS,YOBI1,"
    "YOBI2,YOBI3";
constexpr const char* kSharedChildColumns =
    "REC,ROWNO,ENTTEXT,SHOUGOU,PASNAME,DATATYPE,CODETYPE,NENDO,KISHU,KIMATU,DATALOCK,TANTOU,"
    "VER_MAJOR,VER_MINOR1,VER_MINOR2,VER_TEXT,UPDATE_LOCK,GASSAN,DATACODE,DATA_STATUS,YOBI1,"
    "YOBI2,YOBI3";
// One SET clause serves both parent and child updates. The key columns (GROUPID, DRIVELETTER, REC
// and, for children, ROWNO) stay out of it and are bound separately for the WHERE clause. The
// parameter names match kSharedInsertValues, so a single bindCommon call fills either form.
constexpr const char* kSharedSetList =
    "SET PASNAME=:PASNAME,DATATYPE=:DATATYPE,CODETYPE=:CODETYPE,\n"
    "NENDO=:NENDO,KISHU=:KISHU,KIMATU=:KIMATU,\n"
    "DATALOCK=:DATALOCK,TANTOU=:TANTOU,\n"
    "VER_MAJOR=:VER_MAJOR,VER_MINOR1=:VER_MINOR1,VER_MINOR2=:VER_MINOR2,VER_TEXT=:VER_TEXT,\n"
    "UPDATE_LOCK=:UPDATE_LOCK,GASSAN=:GASSAN,DATACODE=:DATACODE,DATA_STATUS=:DATA_STATUS,"
    "YOBI1=:YOBI1,YOBI2=:YOBI2,YOBI3=:YOBI3\n"
    ",ENTTEXT=:ENTTEXT,SHOUGOU=:SHOUGOU\n";
// The list ends with the closing parenthesis. Each caller writes its own key columns in front of
// it ("GROUPID,DRIVELETTER,REC," and ROWNO for children), so the same tail fits both tables.
constexpr const char* kSharedInsertColumns =
    "PASNAME,ENTTEXT,SHOUGOU,DATATYPE,CODETYPE,NENDO,KISHU,KIMATU,DATALOCK,TANTOU,VER_MAJOR,"
    "VER_MINOR1,VER_MINOR2,VER_TEXT,UPDATE_LOCK,GASSAN,DATACODE,DATA_STATUS,YOBI1,YOBI2,YOBI3)\n";
// Closes the VALUES list in the same way. Its order must follow kSharedInsertColumns column for
// column.
constexpr const char* kSharedInsertValues =
    ":PASNAME,:ENTTEXT,:SHOUGOU,:DATATYPE,:CODETYPE,:NENDO,:KISHU,:KIMATU,:DATALOCK,:TANTOU,"
    ":VER_MAJOR,:VER_MINOR1,:VER_MINOR2,:VER_TEXT,:UPDATE_LOCK,:GASSAN,:DATACODE,:DATA_STATUS,"
    ":YOBI1,:YOBI2,:YOBI3)";

// The first character of the text (UTF-8), the one the lists key on.
std::string firstCharacter(std::string_view text)
{
    // An empty text gives an empty key.
    if (text.empty()) {
        return {};
    }
    // The lead byte gives the byte length of the first character. For example, "Z:" gives "Z" (1
    // byte), and a three-byte character gives all 3 bytes. string_view::substr clamps the count,
    // so a truncated sequence yields only the bytes that are present.
    return std::string(
        text.substr(0, cp932::utf8SequenceLength(static_cast<unsigned char>(text[0]))));
}

// Only the sort keys that order by a field of named entries produce a clause. Each clause breaks
// ties on PASNAME or REC so rows with equal keys keep a fixed order. Keys 0, 1 and 5 return empty,
// which tells ServerExecute not to split named entries from unnamed ones.
std::string sharedNamedOrder(std::int32_t sortKey, bool descending)
{
    switch (sortKey) {
        case 2:
            return descending ? "ORDER BY ENTTEXT DESC,PASNAME DESC" : "ORDER BY ENTTEXT,PASNAME";
        case 3:
            return descending ? "ORDER BY NENDO DESC,PASNAME DESC" : "ORDER BY NENDO,PASNAME";
        case 4:
            return descending ? "ORDER BY KISHU DESC,PASNAME DESC" : "ORDER BY KISHU,PASNAME";
        case 6:
            return descending ? "ORDER BY VER_MAJOR DESC,VER_MINOR1 DESC,VER_MINOR2 DESC,REC DESC"
                              : "ORDER BY VER_MAJOR,VER_MINOR1,VER_MINOR2,REC";
        case 7:
            return descending ? "ORDER BY DATACODE DESC,REC DESC" : "ORDER BY DATACODE,REC";
        default:
            return {};
    }
}

// Formats a single number. "sv%.4d" pads to at least four digits: 7 gives "sv0007" and 12345 gives
// "sv12345". snprintf cuts anything past 31 characters.
std::string withNumber(const char* format, std::int32_t number)
{
    char text[32];
    std::snprintf(text, sizeof text, format, number);
    return text;
}

// The last four characters of a stored area path as its number.
bool areaNumber(const std::string& path, std::int32_t& number)
{
    // A path shorter than four characters cannot end in a four-digit number.
    if (path.size() < 4) {
        return false;
    }
    number = 0;
    // Example: ".../sv0012" reads 0, 0, 1, 2 and gives 12. Any non-digit among the last four
    // characters, as in "sv12", fails the whole path.
    for (const char c : path.substr(path.size() - 4)) {
        if (c < '0' || c > '9') {
            return false;
        }
        number = number * 10 + (c - '0');
    }
    return true;
}

// The sub-folders of a folder (joined to it) that really lie inside the
// shared folder: a symbolic link out of it is no area, since the data copied
// to and from an area must stay on the shared server.
std::vector<std::string> foldersWithin(const std::string& folder, const std::string& share)
{
    std::vector<std::string> names;
    platform::ListSubfolders(folder, 1, names);
    // The trailing delimiter keeps a sibling such as "/share2" from passing as lying inside
    // "/share".
    const std::string place = platform::IncludeTrailingDelimiter(platform::realPath(share));
    std::vector<std::string> within;
    for (const std::string& name : names) {
        std::string path = platform::joinPath(folder, name);
        const std::string real = platform::realPath(path);
        // The real path must be strictly longer than the prefix, so the shared folder itself never
        // counts as one of its own areas.
        if (real.size() > place.size() && real.compare(0, place.size(), place) == 0) {
            within.push_back(std::move(path));
        }
    }
    return within;
}

}  // namespace

// Each child goes to the first parent with the same REC. A child with no matching parent stays
// only in children. ChildCount is kept equal to the size of Children after every append.
void TDataSentakuListCtl::attachChildren()
{
    for (const TDataListRec& child : children) {
        for (TDataSentakuRec& parent : records) {
            if (parent.REC == child.REC) {
                parent.Children.push_back(child);
                parent.ChildCount = static_cast<std::int32_t>(parent.Children.size());
                break;
            }
        }
    }
}

void TDataSentakuListCtl::ServerExecute(std::int32_t listKind, std::string_view driveLetter,
                                        const std::string& sharePath, bool descending,
                                        std::int32_t sortKey)
{
    // Outside shared mode nothing changes: records, children and DriveLetter all keep their
    // values.
    if (!SharedServerMode) {
        return;
    }
    // Cleared up front, so a listKind other than 0 or 1 ends with both lists empty.
    records.clear();
    children.clear();
    // DriveLetter is set before any database work, and the later shared-list writes use it even
    // when this read fails.
    DriveLetter = firstCharacter(driveLetter);
    const std::int32_t group = ApplicationState().GroupId;
    try {
        fb::TransactionScope scope(transaction());
        if (listKind == 0) {
            fb::Statement count(transaction(),
                                "SELECT COUNT(REC) AS RECCNT FROM SERVERDATALIST\n"
                                "WHERE (DRIVELETTER=:DRIVELETTER) AND (GROUPID=:GROUPID)");
            count.setString("DRIVELETTER", DriveLetter);
            count.setInt32("GROUPID", group);
            // The count only sizes the reservation and skips the parent reads when it is zero. The
            // children are read either way.
            const std::int32_t rows = firstInt(count, "RECCNT");
            if (rows > 0) {
                records.reserve(static_cast<std::size_t>(rows));
                const std::string select =
                    std::string("SELECT ") + kSharedParentColumns +
                    "\nFROM SERVERDATALIST\n"
                    "WHERE (DRIVELETTER=:DRIVELETTER) AND (GROUPID=:GROUPID)";
                auto readInto = [&](const std::string& sql) {
                    fb::Statement statement(transaction(), sql);
                    statement.setString("DRIVELETTER", DriveLetter);
                    statement.setInt32("GROUPID", group);
                    fb::Cursor cursor = statement.openCursor();
                    while (cursor.fetch()) {
                        TDataSentakuRec record;
                        static_cast<TDataListRec&>(record) = readRow(cursor);
                        finishRow(record);
                        records.push_back(std::move(record));
                    }
                };
                // When a named-field order applies, named entries are read first in the requested
                // order. Unnamed entries (empty, free area or new area) follow, always ascending
                // by PASNAME. For example, sortKey 3 descending lists named entries by NENDO DESC,
                // then the free areas in path order.
                const std::string named = sharedNamedOrder(sortKey, descending);
                if (!named.empty()) {
                    readInto(select + "\nAND (ENTTEXT<>'' AND ENTTEXT<>'" + kFreeArea +
                             "' AND ENTTEXT<>'" + kNewArea + "')\n" + named);
                    readInto(select + " AND (ENTTEXT='' OR ENTTEXT='" + kFreeArea +
                             "' OR ENTTEXT='" + kNewArea + "')\nORDER BY PASNAME");
                } else if (sortKey == 5 && descending) {
                    // Only key 5 descending reverses the path order. Every other key, including 0
                    // and 1, reads by PASNAME ascending.
                    readInto(select + "\nORDER BY PASNAME DESC");
                } else {
                    readInto(select + "\nORDER BY PASNAME");
                }
            }
            fb::Statement childCount(transaction(),
                                     "SELECT COUNT(REC) AS RECCNT FROM CHILD_SERVERDATALIST\n"
                                     "WHERE (GROUPID=:GROUPID) AND (DRIVELETTER=:DRIVELETTER)");
            childCount.setInt32("GROUPID", group);
            childCount.setString("DRIVELETTER", DriveLetter);
            children.reserve(static_cast<std::size_t>(firstInt(childCount, "RECCNT")));
            fb::Statement childSelect(
                transaction(), std::string("SELECT ") + kSharedChildColumns +
                                   "\nFROM CHILD_SERVERDATALIST\n"
                                   "WHERE (GROUPID=:GROUPID) AND (DRIVELETTER=:DRIVELETTER)\n"
                                   "ORDER BY REC,PASNAME");
            childSelect.setInt32("GROUPID", group);
            childSelect.setString("DRIVELETTER", DriveLetter);
            fb::Cursor cursor = childSelect.openCursor();
            while (cursor.fetch()) {
                TDataListRec child = readRow(cursor);
                finishRow(child);
                children.push_back(std::move(child));
            }
        } else if (listKind == 1) {
            // An unreachable shared folder (a mount gone) would empty the
            // list with nothing to make it again.
            std::error_code error;
            // The check runs before anything is deleted. The throw lands in the catch below, which
            // reports it, so neither table is emptied.
            if (!std::filesystem::is_directory(sharePath, error)) {
                throw fb::DatabaseError("共有サーバーのフォルダが見つかりません。");
            }
            // Both tables lose only this group's rows for this drive, inside the same transaction.
            for (const char* table : {"SERVERDATALIST", "CHILD_SERVERDATALIST"}) {
                fb::Statement remove(
                    transaction(), std::string("DELETE FROM ") + table +
                                       "\nWHERE (GROUPID=:GROUPID) AND (DRIVELETTER=:DRIVELETTER)");
                remove.setInt32("GROUPID", group);
                remove.setString("DRIVELETTER", DriveLetter);
                remove.execute();
            }
        }
        scope.commit();
    } catch (const fb::DatabaseError& error) {
        // Partial results are dropped so the caller sees empty lists. The return also skips
        // attaching and rebuilding.
        records.clear();
        children.clear();
        ReportDbError(error, where("ServerExecute"), "共有データリストの取得に失敗しました。",
                      false);
        return;
    }
    // These steps run after the commit, outside the try. Rebuilding reads only the file system,
    // and ServerExecute writes none of the records it makes.
    if (listKind == 0) {
        attachChildren();
    } else if (listKind == 1) {
        rebuildFromFolders(sharePath);
    }
}

// Records of the areas as the folders show them, for the caller to examine
// and write: each a free area until its data says otherwise.
void TDataSentakuListCtl::rebuildFromFolders(const std::string& sharePath)
{
    // Whatever InitRecord derives from the folder, every area and member starts as a free area
    // with year 0, a fixed period text and NETDRIVE 1.
    auto areaRecord = [this](TDataSentakuRec& record, const std::string& folder) {
        InitRecord(record, folder);
        record.ENTTEXT = kFreeArea;
        record.NENDO = 0;
        record.PeriodText = "～";
        record.NETDRIVE = 1;
    };
    // The first level of folders under the share forms the areas, and each area's own sub-folders
    // form its members.
    const std::vector<std::string> areas = foldersWithin(sharePath, sharePath);
    records.reserve(areas.size());
    for (const std::string& area : areas) {
        TDataSentakuRec parent;
        areaRecord(parent, area);
        // Members are also checked against the share path, so a link inside an area that points
        // out of the share is dropped.
        const std::vector<std::string> members = foldersWithin(parent.PASNAME, sharePath);
        for (std::size_t i = 0; i < members.size(); ++i) {
            TDataSentakuRec member;
            areaRecord(member, members[i]);
            // The copy keeps only the TDataListRec part. ROWNO counts from 1 in listing order. The
            // child is stored twice: once under its parent and once in the flat children list.
            TDataListRec child = member;
            child.ROWNO = static_cast<std::int32_t>(i + 1);
            child.GASSAN = kChildGassan;
            parent.Children.push_back(child);
            children.push_back(std::move(child));
        }
        parent.ChildCount = static_cast<std::int32_t>(parent.Children.size());
        records.push_back(std::move(parent));
    }
}

// The match uses the DriveLetter member, not a parameter, together with the group and the exact
// PASNAME.
bool TDataSentakuListCtl::hasSharedPath(const char* table, std::int32_t group,
                                        const std::string& path)
{
    fb::Statement count(transaction(), std::string("SELECT COUNT(REC) AS RECCNT FROM ") + table +
                                           "\nWHERE (GROUPID=:GROUPID) AND "
                                           "(DRIVELETTER=:DRIVELETTER) AND (PASNAME=:PASNAME)");
    count.setInt32("GROUPID", group);
    count.setString("DRIVELETTER", DriveLetter);
    count.setString("PASNAME", path);
    return firstInt(count, "RECCNT") > 0;
}

bool TDataSentakuListCtl::UpdateServerDataListRecord(TDataListRec& record)
{
    const std::int32_t group = ApplicationState().GroupId;
    try {
        fb::TransactionScope scope(transaction());
        // The path decides between insert and update, but the update matches by REC. The caller's
        // record must therefore already carry the stored row's REC.
        const bool exists = hasSharedPath("SERVERDATALIST", group, record.PASNAME);
        if (!exists) {
            // The new REC is one above the highest REC in the whole table, across every group and
            // drive; for example, a highest of 41 gives 42. The record keeps this REC even if the
            // write below fails.
            fb::Statement maximum(transaction(), "SELECT MAX(REC) AS RECMAX FROM SERVERDATALIST");
            record.REC = firstInt(maximum, "RECMAX") + 1;
        }
        fb::Statement write(
            transaction(),
            exists ? std::string("UPDATE SERVERDATALIST\n") + kSharedSetList +
                         "WHERE (GROUPID=:GROUPID) AND (DRIVELETTER=:DRIVELETTER) AND (REC=:REC)"
                   : std::string("INSERT INTO SERVERDATALIST(GROUPID,DRIVELETTER,REC,") +
                         kSharedInsertColumns + "VALUES(:GROUPID,:DRIVELETTER,:REC," +
                         kSharedInsertValues);
        // Key parameters are bound after the shared fields because they are not part of
        // bindCommon's set.
        bindCommon(write, record);
        write.setInt32("GROUPID", group);
        write.setString("DRIVELETTER", DriveLetter);
        write.setInt32("REC", record.REC);
        write.execute();
        // The lock is copied into the local DATALIST in the same transaction, so both lists commit
        // together. It applies to every DATALIST row with that path, whatever its group.
        fb::Statement lock(transaction(),
                           "UPDATE DATALIST\n"
                           "SET DATALOCK=:DATALOCK\n"
                           "WHERE PASNAME=:PASNAME");
        lock.setInt32("DATALOCK", record.DATALOCK);
        lock.setString("PASNAME", record.PASNAME);
        lock.execute();
        scope.commit();
        return true;
    } catch (const fb::DatabaseError& error) {
        ReportDbError(error, where("UpdateServerDataListRecord"),
                      "共有データリストの更新に失敗しました。", false);
        return false;
    }
}

bool TDataSentakuListCtl::UpdateServerDataListChildRecord(const TDataListRec& child)
{
    const std::int32_t group = ApplicationState().GroupId;
    try {
        fb::TransactionScope scope(transaction());
        // Existence is decided by path, but the update matches REC and ROWNO, both taken from the
        // child.
        const bool exists = hasSharedPath("CHILD_SERVERDATALIST", group, child.PASNAME);
        fb::Statement write(
            transaction(),
            exists
                ? std::string("UPDATE CHILD_SERVERDATALIST\n") + kSharedSetList +
                      "WHERE (GROUPID=:GROUPID) AND (DRIVELETTER=:DRIVELETTER) AND (REC=:REC) "
                      "AND (ROWNO=:ROWNO)"
                : std::string("INSERT INTO CHILD_SERVERDATALIST(GROUPID,DRIVELETTER,REC,ROWNO,") +
                      kSharedInsertColumns + "VALUES(:GROUPID,:DRIVELETTER,:REC,:ROWNO," +
                      kSharedInsertValues);
        bindCommon(write, child);
        write.setInt32("GROUPID", group);
        write.setString("DRIVELETTER", DriveLetter);
        write.setInt32("REC", child.REC);
        write.setInt32("ROWNO", child.ROWNO);
        write.execute();
        scope.commit();
        return true;
    } catch (const fb::DatabaseError& error) {
        ReportDbError(error, where("UpdateServerDataListChildRecord"),
                      "共有(子)データリストの更新に失敗しました。", false);
        return false;
    }
}

bool TDataSentakuListCtl::DeleteServerDataListChildRecord(const TDataListRec& record)
{
    try {
        fb::TransactionScope scope(transaction());
        // Removes every child row of the REC for this group and drive. The parent row is left in
        // place.
        fb::Statement remove(transaction(),
                             "DELETE FROM CHILD_SERVERDATALIST\n"
                             "WHERE (GROUPID=:GROUPID) AND (DRIVELETTER=:DRIVELETTER) AND "
                             "(REC=:REC)");
        remove.setInt32("GROUPID", ApplicationState().GroupId);
        remove.setString("DRIVELETTER", DriveLetter);
        remove.setInt32("REC", record.REC);
        remove.execute();
        scope.commit();
        return true;
    } catch (const fb::DatabaseError& error) {
        ReportDbError(error, where("DeleteServerDataListChildRecord"),
                      "共有(子)データリストの削除に失敗しました。", false);
        return false;
    }
}

std::string TDataSentakuListCtl::NextSharedFolderName(std::string_view driveLetter,
                                                      const std::string& sharePath,
                                                      std::int32_t increment)
{
    // "sv0001" is the answer whenever the stored names cannot give a number.
    const std::string first = withNumber("sv%.4d", 1);
    try {
        fb::TransactionScope scope(transaction());
        fb::Statement select(transaction(),
                             "SELECT MAX(PASNAME) AS MAXPATH FROM SERVERDATALIST\n"
                             "WHERE (GROUPID=:GROUPID) AND (DRIVELETTER=:DRIVELETTER) AND "
                             "(PASNAME LIKE :PASNAME)");
        select.setInt32("GROUPID", ApplicationState().GroupId);
        // The drive comes from the argument, and the DriveLetter member is left unchanged.
        select.setString("DRIVELETTER", firstCharacter(driveLetter));
        // The pattern matches the share path followed by "sv". MAX compares text, which agrees
        // with the numeric order while the numbers keep four digits, for example "sv0009" <
        // "sv0010".
        select.setString("PASNAME", platform::joinPath(sharePath, "sv%"));
        std::string highest;
        {
            fb::Cursor cursor = select.openCursor();
            if (cursor.fetch()) {
                // A NULL maximum, meaning no area yet, leaves highest empty.
                highest = cursor.getString("MAXPATH").value_or("");
                cursor.close();
            }
        }
        scope.commit();
        std::int32_t number = 0;
        // An empty highest keeps number at 0, so increment 1 gives "sv0001". A highest of
        // ".../sv0012" with increment 1 gives "sv0013". A highest whose last four characters are
        // not digits gives "sv0001".
        if (!highest.empty() && !areaNumber(highest, number)) {
            return first;
        }
        return withNumber("sv%.4d", number + increment);
    } catch (const fb::DatabaseError&) {
        // Asked in passing: the first area is the answer when the list cannot tell.
        return first;
    }
}

}  // namespace rendo
