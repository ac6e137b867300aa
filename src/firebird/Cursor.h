#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/Amount.h"
#include "common/Date.h"

namespace Firebird {
class IResultSet;
}  // namespace Firebird

namespace rendo::fb {

namespace detail {
struct StatementState;
struct TransactionState;
}  // namespace detail

// The rows of a statement, read one at a time. Columns are found by their
// label: a quoted label matches exactly first, then any label matches
// upper-cased; the first column with that label wins.
//
// Getters give nullopt for NULL and convert where it makes sense: an integer
// read as Amount or text, a NUMERIC read as an integer (truncated toward
// zero), a TIMESTAMP read as Date. A value that does not fit or does not
// convert throws DatabaseError naming the column. Text comes back in UTF-8;
// CHAR values keep the blanks the server pads them with; text BLOBs are read
// whole.
//
// A cursor reads in the transaction its statement ran in: when that ends, the
// server closes the cursor, and the object is left to be destroyed.
class Cursor {
public:
    ~Cursor();
    Cursor(Cursor&& other) noexcept;
    Cursor& operator=(Cursor&& other) noexcept;
    Cursor(const Cursor&) = delete;
    Cursor& operator=(const Cursor&) = delete;

    // Moves to the next row; false (and the cursor closed) after the last.
    bool fetch();
    void close();

    unsigned columnCount() const;
    const std::string& columnName(unsigned index) const;
    std::optional<unsigned> find(std::string_view name) const;
    // Throws DatabaseError when there is no such column.
    unsigned at(std::string_view name) const;

    bool isNull(unsigned index) const;
    std::optional<std::int32_t> getInt32(unsigned index) const;
    std::optional<std::int64_t> getInt64(unsigned index) const;
    std::optional<double> getDouble(unsigned index) const;
    std::optional<Amount> getAmount(unsigned index) const;
    std::optional<Date> getDate(unsigned index) const;
    std::optional<DateTime> getDateTime(unsigned index) const;
    std::optional<std::string> getString(unsigned index) const;
    // Any value as text: numbers as the server casts them ("12.5000" for a
    // NUMERIC(18,4)), dates as 2024-04-01, timestamps as
    // 2024-04-01 13:05:09.0000.
    std::optional<std::string> getText(unsigned index) const;

    bool isNull(std::string_view name) const { return isNull(at(name)); }
    std::optional<std::int32_t> getInt32(std::string_view name) const { return getInt32(at(name)); }
    std::optional<std::int64_t> getInt64(std::string_view name) const { return getInt64(at(name)); }
    std::optional<double> getDouble(std::string_view name) const { return getDouble(at(name)); }
    std::optional<Amount> getAmount(std::string_view name) const { return getAmount(at(name)); }
    std::optional<Date> getDate(std::string_view name) const { return getDate(at(name)); }
    std::optional<DateTime> getDateTime(std::string_view name) const
    {
        return getDateTime(at(name));
    }
    std::optional<std::string> getString(std::string_view name) const
    {
        return getString(at(name));
    }
    std::optional<std::string> getText(std::string_view name) const { return getText(at(name)); }

private:
    friend class Statement;
    struct Column;

    // A cursor of a SELECT.
    Cursor(std::shared_ptr<detail::TransactionState> transaction,
           std::shared_ptr<detail::StatementState> statement, Firebird::IResultSet* resultSet);
    // The one row (or none) a non-SELECT statement returned.
    Cursor(std::shared_ptr<detail::TransactionState> transaction,
           std::shared_ptr<detail::StatementState> statement, std::vector<unsigned char> row,
           bool hasRow);

    void describe();
    const Column& column(unsigned index) const;
    bool transactionEnded() const;
    // The column's bytes in the current row, null for NULL.
    const unsigned char* value(const Column& column) const;
    std::string readBlob(const Column& column) const;
    [[noreturn]] void conversionError(const Column& column, const char* target) const;

    std::shared_ptr<detail::TransactionState> m_transaction;
    std::shared_ptr<detail::StatementState> m_statement;
    Firebird::IResultSet* m_resultSet = nullptr;
    std::vector<Column> m_columns;
    std::vector<unsigned char> m_row;
    bool m_onRow = false;
    // A statement's single returned row, waiting for the first fetch().
    bool m_pendingRow = false;
    std::uint64_t m_generation = 0;
};

}  // namespace rendo::fb
