/*
 * Keeps the data places, the rows of DATAPLACEMAN, in memory as m_entries. readAll seeds the table
 * with 100 rows when it is empty and loads every row ordered by ORDERKBN then REC. readNamed then
 * drops the rows that have no name. Each lookup (namesText, recAt, pathAt, indexOfRec, pathOfRec)
 * rereads before it answers, so its indexes are positions among named places only. moveEntry
 * reorders the list in memory and marks the entries it changes. saveChanges writes the marked
 * entries in one transaction and then clears the marks.
 */
#include "database/TDataPlaceList.h"

#include <cstdio>
#include <utility>

#include "common/ApplicationProfile.h"
#include "common/ApplicationState.h"
#include "database/ErrorReporter.h"
#include "database/TDM.h"
#include "firebird/Cursor.h"
#include "firebird/DatabaseError.h"
#include "firebird/Statement.h"
#include "firebird/Transaction.h"
#include "firebird/TransactionScope.h"
#include "platform/Paths.h"

namespace rendo {
namespace {

// Seeded rows get REC 0 to 99 and ORDERKBN 1 to 100.
constexpr std::int32_t kPlaceCount = 100;
// Measured in characters. A SystemDir longer than this is not used as the standard place's name;
// kStandardPlaceName is stored instead.
constexpr std::size_t kLongestStandardName = 40;
constexpr const char* kStandardPlaceName = "標準の場所";

// Characters, not bytes: the name column counts characters.
std::size_t characterCount(const std::string& text)
{
    std::size_t count = 0;
    for (const char c : text) {
        // Counts every byte that is not a UTF-8 continuation byte (10xxxxxx). For example, "標準" is
        // 6 bytes and counts as 2 characters.
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
            ++count;
        }
    }
    return count;
}

std::string placePath(const std::string& systemDir, std::int32_t rec)
{
    char number[16];
    // "%.2d" pads to at least two digits: rec 5 gives "05" and rec 42 gives "42". The number is
    // appended to systemDir with no separator added.
    std::snprintf(number, sizeof number, "%.2d", rec);
    return systemDir + number;
}

}  // namespace

TDataPlaceList::TDataPlaceList(TDM& module) : m_module(module) {}

// Answers true only when it inserted rows. It runs in the caller's transaction and lets failures
// propagate.
bool TDataPlaceList::ensureRows()
{
    fb::Transaction& transaction = m_module.IBTransactionDEF();
    fb::Statement count(transaction, "SELECT COUNT(REC) AS RECCNT FROM DATAPLACEMAN");
    std::int32_t rows = 0;
    {
        fb::Cursor cursor = count.openCursor();
        if (cursor.fetch()) {
            rows = cursor.getInt32("RECCNT").value_or(0);
            cursor.close();
        }
    }
    // Any existing row, even fewer than kPlaceCount, leaves the table as it is.
    if (rows > 0) {
        return false;
    }
    const std::string& systemDir = ApplicationState().SystemDir;
    fb::Statement insert(transaction,
                         "INSERT INTO DATAPLACEMAN(REC,ORDERKBN,NAME,PATH)\n"
                         "VALUES(:REC,:ORDERKBN,:NAME,:PATH)");
    for (std::int32_t rec = 0; rec < kPlaceCount; ++rec) {
        insert.setInt32("REC", rec);
        insert.setInt32("ORDERKBN", rec + 1);
        // Only REC 0 gets a name. After seeding, readNamed therefore offers this one place; the
        // other rows hold an empty name and the path systemDir plus a two-digit number.
        if (rec == 0) {
            insert.setString("NAME", characterCount(systemDir) > kLongestStandardName
                                         ? std::string(kStandardPlaceName)
                                         : systemDir);
            insert.setString("PATH", systemDir);
        } else {
            insert.setString("NAME", "");
            insert.setString("PATH", placePath(systemDir, rec));
        }
        insert.execute();
    }
    return true;
}

bool TDataPlaceList::readAll()
{
    m_entries.clear();
    // m_entries was cleared first, so a failure leaves the list empty rather than stale.
    try {
        fb::Transaction& transaction = m_module.IBTransactionDEF();
        fb::TransactionScope scope(transaction);
        // Any seeded rows are committed together with this read by the same scope.
        ensureRows();
        fb::Statement select(transaction,
                             "SELECT REC,ORDERKBN,NAME,PATH FROM DATAPLACEMAN\n"
                             "ORDER BY ORDERKBN,REC");
        fb::Cursor cursor = select.openCursor();
        while (cursor.fetch()) {
            TDataPlaceEntry entry;
            entry.REC = cursor.getInt32("REC").value_or(0);
            entry.ORDERKBN = cursor.getInt32("ORDERKBN").value_or(0);
            entry.NAME = cursor.getString("NAME").value_or("");
            entry.PATH = platform::normalizeStoredPath(cursor.getString("PATH").value_or(""));
            m_entries.push_back(std::move(entry));
        }
        scope.commit();
        return true;
    } catch (const fb::DatabaseError& error) {
        m_entries.clear();
        // The selection then simply offers no places; the log keeps why.
        ReportDbError(error, "TDataPlaceList.readAll", "", false);
        return false;
    }
}

bool TDataPlaceList::readNamed()
{
    if (!readAll()) {
        return false;
    }
    // An empty NAME marks an unused place. After this filter, the ORDERKBN values may have gaps,
    // for example 1, 4, 7.
    std::erase_if(m_entries, [](const TDataPlaceEntry& entry) { return entry.NAME.empty(); });
    return true;
}

std::string TDataPlaceList::namesText()
{
    // The result of readNamed is not checked: after a read failure the list is empty and the text
    // is empty. Names are joined by '\r', for example "A\rB".
    readNamed();
    std::string text;
    for (const TDataPlaceEntry& entry : m_entries) {
        if (!text.empty()) {
            text += '\r';
        }
        text += entry.NAME;
    }
    return text;
}

std::int32_t TDataPlaceList::recAt(std::int32_t index)
{
    readNamed();
    // An out-of-range index answers -1. pathAt answers an empty path in the same case.
    if (index < 0 || static_cast<std::size_t>(index) >= m_entries.size()) {
        return -1;
    }
    return m_entries[static_cast<std::size_t>(index)].REC;
}

std::string TDataPlaceList::pathAt(std::int32_t index)
{
    readNamed();
    if (index < 0 || static_cast<std::size_t>(index) >= m_entries.size()) {
        return {};
    }
    return m_entries[static_cast<std::size_t>(index)].PATH;
}

std::int32_t TDataPlaceList::indexOfRec(std::int32_t rec)
{
    readNamed();
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].REC == rec) {
            return static_cast<std::int32_t>(i);
        }
    }
    return -1;
}

std::string TDataPlaceList::pathOfRec(std::int32_t rec)
{
    const std::int32_t index = indexOfRec(rec);
    // Relies on indexOfRec having just reread m_entries, so index refers to the current list.
    return index < 0 ? std::string() : m_entries[static_cast<std::size_t>(index)].PATH;
}

std::int32_t TDataPlaceList::moveEntry(std::int32_t index, std::int32_t delta)
{
    // Works on m_entries as last read, with no reread. Any lookup called before saveChanges
    // replaces the list and loses its marks.
    const std::int32_t target = index + delta;
    const auto count = static_cast<std::int32_t>(m_entries.size());
    // A zero delta or a target outside the list changes nothing and answers the index unchanged.
    if (index < 0 || index >= count || target < 0 || target >= count || delta == 0) {
        return index;
    }
    std::swap(m_entries[static_cast<std::size_t>(index)],
              m_entries[static_cast<std::size_t>(target)]);
    // Renumbers ORDERKBN from 1 by position. With the numbers 1, 4, 7, moving the last entry up
    // writes 1, 2, 3, so every entry whose number changes is marked, not only the two swapped
    // ones. Created and Removed marks are kept.
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        TDataPlaceEntry& entry = m_entries[i];
        const auto position = static_cast<std::int32_t>(i + 1);
        if (entry.ORDERKBN != position) {
            entry.ORDERKBN = position;
            if (entry.state == TDataPlaceEntry::Unchanged) {
                entry.state = TDataPlaceEntry::Changed;
            }
        }
    }
    return target;
}

// True when any DATALIST_EX row of the place names a data folder that exists.
bool TDataPlaceList::placeHoldsData(std::int32_t rec)
{
    try {
        fb::Transaction& transaction = m_module.IBTransactionDEF();
        fb::TransactionScope scope(transaction);
        fb::Statement select(transaction,
                             "SELECT PASNAME FROM DATALIST_EX\n"
                             "WHERE (DATAPLACEREC=:REC)\n"
                             "ORDER BY REC");
        select.setInt32("REC", rec);
        std::vector<std::string> folders;
        {
            fb::Cursor cursor = select.openCursor();
            while (cursor.fetch()) {
                const std::string folder =
                    platform::normalizeStoredPath(cursor.getString("PASNAME").value_or(""));
                if (!folder.empty()) {
                    folders.push_back(folder);
                }
            }
        }
        scope.commit();
        // The folder checks may use the same transaction on the server.
        for (const std::string& folder : folders) {
            if (m_module.fileOps().DataDirExists(folder, ApplicationState().ServerMode)) {
                return true;
            }
        }
        return false;
    } catch (const fb::DatabaseError& error) {
        ReportDbError(error, "TDataPlaceList.placeHoldsData", "", false);
        // On a database error it answers true, so the place is treated as holding data.
        return true;
    }
}

void TDataPlaceList::saveChanges()
{
    fb::Transaction& transaction = m_module.IBTransactionDEF();
    fb::TransactionScope scope(transaction);
    const std::int32_t configured = ApplicationProfile().DataListCnt;
    // A DataListCnt that is zero or negative falls back to 120.
    const std::int32_t maxCount = configured > 0 ? configured : 120;
    fb::Statement update(transaction,
                         "UPDATE DATAPLACEMAN SET ORDERKBN=:ORDERKBN,NAME=:NAME\n"
                         "WHERE REC=:REC");
    for (const TDataPlaceEntry& entry : m_entries) {
        if (entry.state == TDataPlaceEntry::Unchanged) {
            continue;
        }
        update.setInt32("ORDERKBN", entry.ORDERKBN);
        update.setString("NAME", entry.NAME);
        update.setInt32("REC", entry.REC);
        // Created and Removed entries are updated too, storing their order and name before the
        // extra step below.
        update.execute();
        if (entry.state == TDataPlaceEntry::Created) {
            fb::Statement create(transaction,
                                 "SELECT REC FROM SP_DATALIST_INSERT(:REC,:PATH,:MAXCNT)");
            create.setInt32("REC", entry.REC);
            create.setString("PATH", entry.PATH);
            create.setInt32("MAXCNT", maxCount);
            fb::Cursor cursor = create.openCursor();
            // The procedure's rows are fetched to the end and discarded.
            while (cursor.fetch()) {
            }
        } else if (entry.state == TDataPlaceEntry::Removed) {
            // Removing deletes the place's DATALIST_EX rows. Its DATAPLACEMAN row is only updated,
            // with the name the entry holds.
            fb::Statement remove(transaction,
                                 "DELETE FROM DATALIST_EX\n"
                                 "WHERE DATAPLACEREC=:REC");
            remove.setInt32("REC", entry.REC);
            remove.execute();
        }
    }
    scope.commit();
    // Marks are cleared only after the commit. If a statement throws, the exception goes to the
    // caller with the marks intact, so calling again writes the same entries.
    for (TDataPlaceEntry& entry : m_entries) {
        entry.state = TDataPlaceEntry::Unchanged;
    }
}

}  // namespace rendo
