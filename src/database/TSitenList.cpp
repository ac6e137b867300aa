/*
 * Fills the branch list in one transaction. It first reads SITEN from row 1 of ACCDEF1. By that
 * value it adds either a single whole-company entry or the SISETUMST branches. The branches are
 * either all of them or only those joined to the operator's OPLICENSE rows. A database error and
 * any other exception are reported differently, and both leave the list empty.
 */
#include "database/TSitenList.h"

#include <exception>
#include <string_view>
#include <utility>

#include "common/TextHelpers.h"
#include "database/CompanySettings.h"
#include "database/ErrorReporter.h"
#include "firebird/Cursor.h"
#include "firebird/DatabaseError.h"
#include "firebird/Statement.h"
#include "firebird/TransactionScope.h"

namespace rendo {
namespace {

constexpr std::string_view kListMessage = "支店リストの取得に失敗しました。";

}  // namespace

bool TSitenList::Execute(std::int32_t opCode)
{
    m_entries.clear();
    // Operator -1 or full rights pick the unfiltered query. OPCODE is bound only for the joined
    // one.
    const bool all = opCode == -1 || HasFullRights();
    try {
        fb::TransactionScope scope(m_transaction, fb::TransactionScope::OnFailure::Commit);
        std::int32_t siten = 0;
        {
            fb::Statement select(m_transaction,
                                 "SELECT SITEN FROM ACCDEF1\n"
                                 "WHERE REC=1");
            fb::Cursor cursor = select.openCursor();
            if (cursor.fetch()) {
                // A missing row or NULL SITEN leaves 0, which gives the single whole-company
                // entry.
                siten = cursor.getInt32("SITEN").value_or(0);
            }
        }
        // A SITEN other than 0 or 1 adds no entry and still answers true.
        if (siten == 0) {
            m_entries.push_back(Entry{"", "全社", 0, ""});
        } else if (siten == 1) {
            fb::Statement select(m_transaction,
                                 all ? "SELECT S.SCODE,S.SNAME,S.BUMEX,S.XSTR FROM SISETUMST S\n"
                                       "WHERE (S.SCODE<>'')\n"
                                       "ORDER BY S.SCODE"
                                     : "SELECT S.SCODE,S.SNAME,S.BUMEX,S.XSTR FROM SISETUMST S\n"
                                       "INNER JOIN OPLICENSE O ON (O.SCODE=S.SCODE)\n"
                                       "WHERE (S.SCODE<>'') AND (O.OPCODE=:OPCODE)\n"
                                       "ORDER BY S.SCODE");
            if (!all) {
                select.setInt32("OPCODE", opCode);
            }
            fb::Cursor cursor = select.openCursor();
            while (cursor.fetch()) {
                Entry entry;
                entry.SCODE = cursor.getString("SCODE").value_or("");
                // Codes made only of spaces can pass the SQL test against ''. TrimAll drops them
                // here.
                if (TrimAll(entry.SCODE).empty()) {
                    continue;
                }
                entry.SNAME = cursor.getString("SNAME").value_or("");
                entry.BUMEX = cursor.getInt32("BUMEX").value_or(0);
                entry.XSTR = cursor.getString("XSTR").value_or("");
                m_entries.push_back(std::move(entry));
            }
        }
        scope.commit();
        return true;
    } catch (const fb::DatabaseError& error) {
        ReportDbError(error, "TSitenList.Execute", kListMessage, false);
    } catch (const std::exception& error) {
        ShowErrorDetail(kListMessage, error.what(), MessageKind::Error);
    }
    // Entries fetched before a failure are thrown away, so false always comes with an empty list.
    m_entries.clear();
    return false;
}

}  // namespace rendo
