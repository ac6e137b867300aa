/*
 * Keeps at most one prepared statement per query, replacing it on each prepare, and refuses
 * statement access before the first prepare.
 */
#include "database/AccQuery.h"

#include "firebird/DatabaseError.h"

namespace rendo {

fb::Statement& AccQuery::prepare(std::string_view sql)
{
    m_statement.reset();
    m_sql.clear();
    m_statement.emplace(*m_transaction, sql);
    m_sql = sql;
    return *m_statement;
}

fb::Statement& AccQuery::statement()
{
    if (!m_statement) {
        throw fb::DatabaseError("The query has no SQL text");
    }
    return *m_statement;
}

}  // namespace rendo
