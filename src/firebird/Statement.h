#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "common/Amount.h"
#include "common/Date.h"

namespace rendo::fb {

class Cursor;
class Transaction;

namespace detail {
struct StatementState;
struct TransactionState;
}  // namespace detail

// A prepared SQL statement with ":NAME" parameters. It runs in the
// transaction it was prepared in (which must be active whenever it is
// prepared or run; the object may be restarted in between).
//
// Parameters start as NULL and keep their values between runs. Each value is
// sent in its own type and the server converts it to the parameter's type
// (an Amount into a NUMERIC(15,2), a text into an INTEGER); a text for a BLOB
// parameter is written as a blob first. Setting a name that is not in the
// statement throws. A "?" written in the SQL itself has no name and stays
// NULL.
class Statement {
public:
    Statement(Transaction& transaction, std::string_view sql);
    ~Statement();
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Names are matched upper-cased, as the SQL text declares them.
    void setInt32(std::string_view name, std::int32_t value);
    void setInt64(std::string_view name, std::int64_t value);
    void setDouble(std::string_view name, double value);
    void setAmount(std::string_view name, Amount value);
    void setDate(std::string_view name, Date value);
    void setDateTime(std::string_view name, DateTime value);
    // UTF-8; throws DatabaseError when the text has no Shift_JIS form.
    void setString(std::string_view name, std::string_view value);
    void setNull(std::string_view name);
    void clearParameters();

    // The distinct parameter names in order of first use.
    std::vector<std::string> parameterNames() const;
    bool hasParameter(std::string_view name) const;

    // Runs a statement whose result is not needed.
    void execute();
    // Runs a SELECT and returns its rows. Statements that return one row
    // (EXECUTE PROCEDURE, RETURNING) give a cursor over that row; others a
    // cursor without rows.
    Cursor openCursor();
    // Rows changed by the last run.
    std::uint64_t affectedRecords();

private:
    struct Input;
    using Value = std::variant<std::monostate, std::int32_t, std::int64_t, double, Amount, Date,
                               DateTime, std::string>;

    void assign(std::string_view name, const Value& value);
    void buildInput(Input& input);

    std::shared_ptr<detail::TransactionState> m_transaction;
    std::shared_ptr<detail::StatementState> m_statement;
    std::vector<std::string> m_names;  // one per input position
    std::vector<Value> m_values;       // strings held as CP932 bytes
};

}  // namespace rendo::fb
