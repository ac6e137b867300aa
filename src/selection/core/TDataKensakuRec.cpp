/*
 * Reads and writes the KENSAKUJYOKEN row for one operator and list type as a TDataKensakuRec.
 * SORTCOL is converted between its stored numbering and the grid column on every read and write.
 * Each public function passes its statements as a lambda to runOnSystem. runOnSystem opens an
 * ACCDEF query, runs the work inside a TransactionScope and commits. A failure is reported and
 * answers false, or is rethrown, depending on whether a transaction was already active.
 * SelectRecord also inserts a row of empty conditions when none exists.
 */
#include "selection/core/TDataKensakuRec.h"

#include <exception>

#include "database/AccQuery.h"
#include "database/ErrorReporter.h"
#include "database/TDM.h"
#include "firebird/Cursor.h"
#include "firebird/DatabaseError.h"
#include "firebird/TransactionScope.h"

namespace rendo {

// Stored values 1 to 5 move up one grid column and 6 wraps to column 1. For example, stored 6
// gives column 1, and stored 0 or 7 gives column 0.
std::int32_t sortColumnOfStored(std::int32_t stored)
{
    switch (stored) {
        case 1:
            return 2;
        case 2:
            return 3;
        case 3:
            return 4;
        case 4:
            return 5;
        case 5:
            return 6;
        case 6:
            return 1;
        default:
            return 0;
    }
}

// This reverses sortColumnOfStored for columns 1 to 6. Column 0 and any value outside 1 to 6 are
// stored as 0, so a round trip keeps 1 to 6 and turns everything else into 0.
std::int32_t storedOfSortColumn(std::int32_t column)
{
    switch (column) {
        case 2:
            return 1;
        case 3:
            return 2;
        case 4:
            return 3;
        case 5:
            return 4;
        case 6:
            return 5;
        case 1:
            return 6;
        default:
            return 0;
    }
}

}  // namespace rendo

namespace rendo {

namespace {

constexpr const char* kReadFailure = "検索条件レコードの参照に失敗しました。";
constexpr const char* kUpdateFailure = "検索条件レコードの更新に失敗しました。";

// Both the insert and the full update use this, so the two write the same columns. DATAVER2,
// DataVerMode and the spare fields are never bound, so they never reach the table.
void bindAll(fb::Statement& statement, const TDataKensakuRec& record)
{
    statement.setInt32("OPCODE", record.OPCODE);
    statement.setInt32("LISTTYPE", record.LISTTYPE);
    statement.setInt32("JYOKENUSE", record.JYOKENUSE);
    statement.setInt32("DATATYPE", record.DATATYPE);
    statement.setInt32("CODETYPE", record.CODETYPE);
    statement.setString("DATACODE", record.DATACODE);
    statement.setString("DATANAME", record.DATANAME);
    statement.setInt32("TANTO", record.TANTO);
    statement.setString("DATAVER", record.DATAVER);
    statement.setString("SEIHINNAME", record.SEIHINNAME);
    statement.setInt32("SORTCOL", storedOfSortColumn(record.SORTCOL));
    statement.setInt32("SORTTYPE", record.SORTTYPE);
}

// Runs work on the system database by the transaction rule; reports what
// fails in a transaction of its own.
template <typename Work>
bool runOnSystem(TDM& module, const char* message, const char* where, Work&& work)
{
    auto query = module.CreateAccQuery("ACCDEF", false);
    // A missing query answers false without any report.
    if (!query) {
        return false;
    }
    // A transaction this operation could not even start (the server went
    // away) is its own failure too: the dialog goes on.
    const bool ownTransaction = !query->transaction().isActive();
    // commit is reached only when work returns normally. An exception skips it and leaves the
    // uncommitted scope to its destructor.
    try {
        fb::TransactionScope scope(query->transaction());
        work(*query);
        scope.commit();
        return true;
    } catch (const fb::DatabaseError& error) {
        // Inside a caller's active transaction the failure is rethrown unreported, so the caller
        // decides. Only a transaction this call started is reported here.
        if (!ownTransaction) {
            throw;
        }
        // A DatabaseError is reported with the where label. Any other std::exception shows message
        // plus what(). Exceptions not derived from std::exception pass through uncaught.
        ReportDbError(error, where, message, false);
    } catch (const std::exception& error) {
        if (!ownTransaction) {
            throw;
        }
        ShowErrorDetail(message, error.what(), MessageKind::Error);
    }
    return false;
}

}  // namespace

bool SelectRecord(TDM& module, TDataKensakuRec& record)
{
    // The record is reset to its two keys first. A failed read therefore leaves the caller with
    // empty conditions and OPCODE and LISTTYPE kept. empty also supplies the values for the
    // insert.
    TDataKensakuRec empty;
    empty.OPCODE = record.OPCODE;
    empty.LISTTYPE = record.LISTTYPE;
    record = empty;
    // Columns are fetched into a separate copy. record is overwritten only after every column has
    // been read, so an exception mid-read leaves it empty.
    TDataKensakuRec read = empty;
    return runOnSystem(
        module, kReadFailure, "TDataListKensakuBox.SelectRecord", [&](AccQuery& query) {
            fb::Statement& select = query.prepare(
                "SELECT JYOKENUSE,DATATYPE,CODETYPE,DATACODE,DATANAME,TANTO,DATAVER,SEIHINNAME,"
                "SORTCOL,SORTTYPE FROM KENSAKUJYOKEN\n"
                "WHERE (OPCODE=:OPCODE)AND(LISTTYPE=:LISTTYPE)");
            select.setInt32("OPCODE", empty.OPCODE);
            select.setInt32("LISTTYPE", empty.LISTTYPE);
            fb::Cursor cursor = select.openCursor();
            if (cursor.fetch()) {
                // A NULL column becomes 0 or "".
                read.JYOKENUSE = cursor.getInt32("JYOKENUSE").value_or(0);
                read.DATATYPE = cursor.getInt32("DATATYPE").value_or(0);
                read.CODETYPE = cursor.getInt32("CODETYPE").value_or(0);
                read.DATACODE = cursor.getString("DATACODE").value_or("");
                read.DATANAME = cursor.getString("DATANAME").value_or("");
                read.TANTO = cursor.getInt32("TANTO").value_or(0);
                read.DATAVER = cursor.getString("DATAVER").value_or("");
                read.SEIHINNAME = cursor.getString("SEIHINNAME").value_or("");
                // Example: a stored SORTCOL of 1 is read as grid column 2.
                read.SORTCOL = sortColumnOfStored(cursor.getInt32("SORTCOL").value_or(0));
                read.SORTTYPE = cursor.getInt32("SORTTYPE").value_or(0);
                // The cursor is closed before the lambda returns, so it is not open when the scope
                // commits.
                cursor.close();
                record = read;
                return;
            }
            // No row was fetched: a row holding the empty conditions is inserted, record keeps
            // them, and the call answers true once committed.
            fb::Statement& insert = query.prepare(
                "INSERT INTO KENSAKUJYOKEN(OPCODE,LISTTYPE,JYOKENUSE,DATATYPE,CODETYPE,DATACODE,"
                "DATANAME,TANTO,DATAVER,SEIHINNAME,SORTCOL,SORTTYPE)\n"
                "VALUES(:OPCODE,:LISTTYPE,:JYOKENUSE,:DATATYPE,:CODETYPE,:DATACODE,:DATANAME,"
                ":TANTO,:DATAVER,:SEIHINNAME,:SORTCOL,:SORTTYPE)");
            bindAll(insert, empty);
            insert.execute();
        });
}

bool UpdateRecordSortField(TDM& module, const TDataKensakuRec& record)
{
    return runOnSystem(module, kUpdateFailure, "TDataListKensakuBox.UpdateRecordSortField",
                       [&](AccQuery& query) {
                           fb::Statement& update = query.prepare(
                               "UPDATE KENSAKUJYOKEN\n"
                               "SET SORTCOL=:SORTCOL,SORTTYPE=:SORTTYPE\n"
                               "WHERE (OPCODE=:OPCODE)AND(LISTTYPE=:LISTTYPE)");
                           // The grid column is converted back to its stored numbering. Only the
                           // two sort fields change.
                           update.setInt32("SORTCOL", storedOfSortColumn(record.SORTCOL));
                           update.setInt32("SORTTYPE", record.SORTTYPE);
                           update.setInt32("OPCODE", record.OPCODE);
                           update.setInt32("LISTTYPE", record.LISTTYPE);
                           update.execute();
                       });
}

bool UpdateRecord(TDM& module, const TDataKensakuRec& record)
{
    return runOnSystem(
        module, kUpdateFailure, "TDataListKensakuBox.UpdateRecord", [&](AccQuery& query) {
            fb::Statement& update = query.prepare(
                "UPDATE KENSAKUJYOKEN\n"
                "SET JYOKENUSE=:JYOKENUSE,DATATYPE=:DATATYPE,CODETYPE=:CODETYPE,"
                "DATACODE=:DATACODE,DATANAME=:DATANAME,TANTO=:TANTO,\n"
                "DATAVER=:DATAVER,SEIHINNAME=:SEIHINNAME,SORTCOL=:SORTCOL,SORTTYPE=:SORTTYPE\n"
                "WHERE (OPCODE=:OPCODE)AND(LISTTYPE=:LISTTYPE)");
            // bindAll also binds OPCODE and LISTTYPE, which the WHERE clause uses to pick the row.
            bindAll(update, record);
            update.execute();
        });
}

}  // namespace rendo
