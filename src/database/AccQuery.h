#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "firebird/Statement.h"

namespace rendo {

namespace fb {
class Transaction;
}

// A statement of the database module's making: bound to a connection through
// one of its transactions, its SQL text given later. It must not outlive the
// module whose transaction it uses.
class AccQuery {
public:
    explicit AccQuery(fb::Transaction& transaction) : m_transaction(&transaction) {}

    fb::Transaction& transaction() const { return *m_transaction; }

    // Prepares sql in the bound transaction, which must be active, in place
    // of the previous statement.
    fb::Statement& prepare(std::string_view sql);
    // The statement last prepared; throws fb::DatabaseError when there is none.
    fb::Statement& statement();
    bool isPrepared() const { return m_statement.has_value(); }
    // The SQL text last prepared; empty at first.
    const std::string& sql() const { return m_sql; }

private:
    fb::Transaction* m_transaction;
    std::string m_sql;
    std::optional<fb::Statement> m_statement;
};

}  // namespace rendo
