/*
 * Reads the rows of a Firebird statement's result. describe() copies each output column's label,
 * type, scale and buffer offsets from the statement's output metadata, and m_row is sized to the
 * message length so that fetchNext writes each row into it. Every getter finds the column's bytes
 * through value(), which checks for a current row and for the null indicator, then converts by SQL
 * type. The cursor remembers the transaction's generation when it is made; once the handle is gone
 * or the generation differs, the result set is only released, not closed. A non-SELECT statement's
 * single row waits as a pending row for the first fetch().
 */
#include "firebird/Cursor.h"

#include <ibase.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

#include "common/StopRequest.h"
#include "firebird/ClientLibrary.h"
#include "firebird/DatabaseError.h"
#include "firebird/HandleState.h"
#include "firebird/NamedParameters.h"
#include "firebird/WireText.h"
#include "firebird/WireValues.h"

namespace rendo::fb {

// The type has its nullable bit masked off. offset and nullOffset are byte positions within m_row.
struct Cursor::Column {
    std::string label;
    std::string upperLabel;
    unsigned type = 0;
    int subType = 0;
    unsigned length = 0;
    int scale = 0;
    unsigned offset = 0;
    unsigned nullOffset = 0;
};

namespace {

// Each getSegment call reads at most this many bytes into one reused buffer.
constexpr unsigned kBlobReadSegment = 32 * 1024;

// Copies the bytes with memcpy, so reading does not depend on how the offset within the message
// buffer is aligned for T.
template <typename T>
T get(const unsigned char* data)
{
    T value;
    std::memcpy(&value, data, sizeof value);
    return value;
}

// Only feeds conversionError's message.
const char* typeName(unsigned type)
{
    switch (type) {
        case SQL_TEXT:
            return "CHAR";
        case SQL_VARYING:
            return "VARCHAR";
        case SQL_SHORT:
            return "SMALLINT";
        case SQL_LONG:
            return "INTEGER";
        case SQL_INT64:
            return "BIGINT";
        case SQL_FLOAT:
            return "FLOAT";
        case SQL_DOUBLE:
        case SQL_D_FLOAT:
            return "DOUBLE PRECISION";
        case SQL_TYPE_DATE:
            return "DATE";
        case SQL_TYPE_TIME:
            return "TIME";
        case SQL_TIMESTAMP:
            return "TIMESTAMP";
        case SQL_BLOB:
            return "BLOB";
        case SQL_BOOLEAN:
            return "BOOLEAN";
        default:
            return "an unsupported type";
    }
}

// Returns an empty view for empty or all-blank text. For example, "  12 \n" gives "12".
std::string_view trimBlanks(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// BLOB counts as text because getString reads a BLOB's bytes whole as a string.
bool isText(unsigned type)
{
    return type == SQL_TEXT || type == SQL_VARYING || type == SQL_BLOB;
}

struct ExactNumber {
    std::int64_t value;
    int scale;
};

// The integer and scale of SMALLINT, INTEGER, BIGINT, NUMERIC and DECIMAL.
std::optional<ExactNumber> exactNumber(unsigned type, int scale, const unsigned char* p)
{
    // The value comes back unscaled, with the scale beside it. For example, 12.5 in a
    // NUMERIC(18,4) arrives as SQL_INT64 125000 with scale -4.
    switch (type) {
        case SQL_SHORT:
            return ExactNumber{get<std::int16_t>(p), scale};
        case SQL_LONG:
            return ExactNumber{get<std::int32_t>(p), scale};
        case SQL_INT64:
            return ExactNumber{get<std::int64_t>(p), scale};
        default:
            return std::nullopt;
    }
}

std::optional<double> approximateNumber(unsigned type, const unsigned char* p)
{
    switch (type) {
        case SQL_FLOAT:
            return get<float>(p);
        case SQL_DOUBLE:
        case SQL_D_FLOAT:
            return get<double>(p);
        default:
            return std::nullopt;
    }
}

// The bounds are -2^63 and 2^63, both exact in a double, and the upper bound is exclusive. A NaN
// fails both comparisons, so it is rejected.
bool fitsInt64(double value)
{
    return value >= -9223372036854775808.0 && value < 9223372036854775808.0;
}

// A whole text that is one number, blanks around it allowed.
template <typename T>
std::optional<T> parseNumber(std::string_view text)
{
    const std::string_view number = trimBlanks(text);
    T value{};
    const auto result = std::from_chars(number.data(), number.data() + number.size(), value);
    // The parse must consume the whole trimmed text. " 42 " gives 42, while "42x" and "4 2" give
    // nullopt.
    if (number.empty() || result.ec != std::errc() || result.ptr != number.data() + number.size()) {
        return std::nullopt;
    }
    return value;
}

// Multiplies exponent times, so 4 gives 10000 and any exponent of zero or less gives 1.
std::int64_t powerOfTen(int exponent)
{
    std::int64_t result = 1;
    for (int i = 0; i < exponent; ++i) {
        result *= 10;
    }
    return result;
}

}  // namespace

// Captures the transaction's generation now, so that transactionEnded can later tell whether this
// cursor's transaction is still the live one.
Cursor::Cursor(std::shared_ptr<detail::TransactionState> transaction,
               std::shared_ptr<detail::StatementState> statement, Firebird::IResultSet* resultSet)
    : m_transaction(std::move(transaction)),
      m_statement(std::move(statement)),
      m_resultSet(resultSet),
      m_generation(m_transaction->generation)
{
    // If describing or sizing fails, the result set is closed quietly before rethrowing, so no
    // open cursor is left without an owner.
    try {
        describe();
        // Zero-filled to the output message's length, which is the buffer fetchNext writes each
        // row into.
        m_row.assign(client::call([&](auto* status) {
                         return m_statement->output->getMessageLength(status);
                     }),
                     0);
    } catch (...) {
        client::finishQuietly(
            m_resultSet, [](auto* cursor, auto* status) { cursor->close(status); }, "cursor close");
        throw;
    }
}

// Has no result set, so fetch() yields the pending row once and then returns false. m_generation
// stays 0, which transactionEnded never reads because m_resultSet is null.
Cursor::Cursor(std::shared_ptr<detail::TransactionState> transaction,
               std::shared_ptr<detail::StatementState> statement, std::vector<unsigned char> row,
               bool hasRow)
    : m_transaction(std::move(transaction)),
      m_statement(std::move(statement)),
      m_row(std::move(row)),
      m_pendingRow(hasRow)
{
    describe();
}

// When the transaction has ended, the server has closed the cursor already, so only the interface
// is released. Otherwise it is closed, and a failure is logged rather than thrown.
Cursor::~Cursor()
{
    if (transactionEnded()) {
        std::exchange(m_resultSet, nullptr)->release();
        return;
    }
    client::finishQuietly(
        m_resultSet, [](auto* cursor, auto* status) { cursor->close(status); }, "cursor close");
}

// False when there is no result set, so the callers that release on true never dereference null.
bool Cursor::transactionEnded() const
{
    return m_resultSet != nullptr &&
           (m_transaction->handle == nullptr || m_transaction->generation != m_generation);
}

// Leaves other with no result set and both flags cleared, so its destructor has nothing left to
// close.
Cursor::Cursor(Cursor&& other) noexcept
    : m_transaction(std::move(other.m_transaction)),
      m_statement(std::move(other.m_statement)),
      m_resultSet(std::exchange(other.m_resultSet, nullptr)),
      m_columns(std::move(other.m_columns)),
      m_row(std::move(other.m_row)),
      m_onRow(std::exchange(other.m_onRow, false)),
      m_pendingRow(std::exchange(other.m_pendingRow, false)),
      m_generation(other.m_generation)
{
}

Cursor& Cursor::operator=(Cursor&& other) noexcept
{
    if (this != &other) {
        // old takes over this cursor's previous result set, and its destructor closes that set at
        // the end of the block, after the new state is in place.
        Cursor old(std::move(*this));
        m_transaction = std::move(other.m_transaction);
        m_statement = std::move(other.m_statement);
        m_resultSet = std::exchange(other.m_resultSet, nullptr);
        m_columns = std::move(other.m_columns);
        m_row = std::move(other.m_row);
        m_onRow = std::exchange(other.m_onRow, false);
        m_pendingRow = std::exchange(other.m_pendingRow, false);
        m_generation = other.m_generation;
    }
    return *this;
}

// Labels pass through wire::fromWire, and upperCaseName stores the form that find's second pass
// compares. A null alias gives an empty label.
void Cursor::describe()
{
    Firebird::IMessageMetadata* metadata = m_statement->output.get();
    client::call([&](auto* status) {
        const unsigned count = metadata->getCount(status);
        m_columns.resize(count);
        for (unsigned i = 0; i < count; ++i) {
            Column& column = m_columns[i];
            const char* alias = metadata->getAlias(status, i);
            column.label = wire::fromWire(alias != nullptr ? alias : "");
            column.upperLabel = upperCaseName(column.label);
            // Clears the low bit, which carries the column's nullability, so the switches
            // elsewhere see only the base type.
            column.type = metadata->getType(status, i) & ~1u;
            column.subType = metadata->getSubType(status, i);
            column.length = metadata->getLength(status, i);
            column.scale = metadata->getScale(status, i);
            column.offset = metadata->getOffset(status, i);
            column.nullOffset = metadata->getNullOffset(status, i);
        }
    });
}

// The pending row counts as the first row without calling the server.
bool Cursor::fetch()
{
    // Each row is a point where a stop may end a long read.
    throwIfStopRequested();
    if (m_pendingRow) {
        m_pendingRow = false;
        m_onRow = true;
        return true;
    }
    // Cleared before the server call, so if fetchNext throws there is no current row to read.
    m_onRow = false;
    if (m_resultSet == nullptr) {
        return false;
    }
    const int result =
        client::call([&](auto* status) { return m_resultSet->fetchNext(status, m_row.data()); });
    if (result == Firebird::IStatus::RESULT_OK) {
        m_onRow = true;
        return true;
    }
    // Any result other than RESULT_OK closes the cursor, so after the last row the handle is gone
    // and later calls return false.
    close();
    return false;
}

// Safe to repeat: a second call finds m_resultSet null, and finish returns at once. A failing
// close still releases the interface and then throws.
void Cursor::close()
{
    m_onRow = false;
    m_pendingRow = false;
    if (transactionEnded()) {
        std::exchange(m_resultSet, nullptr)->release();
        return;
    }
    client::finish(m_resultSet, [](auto* cursor, auto* status) { cursor->close(status); });
}

unsigned Cursor::columnCount() const
{
    return static_cast<unsigned>(m_columns.size());
}

const std::string& Cursor::columnName(unsigned index) const
{
    return column(index).label;
}

// Two passes. An exact match anywhere wins over an upper-cased one, and within a pass the lowest
// index wins.
std::optional<unsigned> Cursor::find(std::string_view name) const
{
    for (unsigned i = 0; i < m_columns.size(); ++i) {
        if (m_columns[i].label == name) {
            return i;
        }
    }
    const std::string upper = upperCaseName(name);
    for (unsigned i = 0; i < m_columns.size(); ++i) {
        if (m_columns[i].upperLabel == upper) {
            return i;
        }
    }
    return std::nullopt;
}

unsigned Cursor::at(std::string_view name) const
{
    if (auto index = find(name)) {
        return *index;
    }
    throw DatabaseError("The result has no column " + std::string(name));
}

// The bounds check precedes every getter, so a bad index throws a DatabaseError naming the number
// rather than reading outside m_columns.
const Cursor::Column& Cursor::column(unsigned index) const
{
    if (index >= m_columns.size()) {
        throw DatabaseError("The result has no column number " + std::to_string(index));
    }
    return m_columns[index];
}

void Cursor::conversionError(const Column& c, const char* target) const
{
    throw DatabaseError("Column " + c.label + " (" + typeName(c.type) + ") cannot be read as " +
                        target);
}

bool Cursor::isNull(unsigned index) const
{
    return value(column(index)) == nullptr;
}

// The null indicator is a short at nullOffset, and any nonzero value means NULL.
const unsigned char* Cursor::value(const Column& c) const
{
    if (!m_onRow) {
        throw DatabaseError("Cannot read column " + c.label + ": there is no current row");
    }
    if (get<short>(m_row.data() + c.nullOffset) != 0) {
        return nullptr;
    }
    return m_row.data() + c.offset;
}

// A negative scale divides, truncating toward zero: 125000 at scale -4 gives 12, and -125000 gives
// -12. Approximate numbers are truncated and range-checked. A boolean gives 1 or 0, and text must
// parse whole.
std::optional<std::int64_t> Cursor::getInt64(unsigned index) const
{
    const Column& c = column(index);
    const unsigned char* p = value(c);
    if (p == nullptr) {
        return std::nullopt;
    }
    if (const auto exact = exactNumber(c.type, c.scale, p)) {
        return exact->scale < 0 ? exact->value / powerOfTen(-exact->scale) : exact->value;
    }
    if (const auto approximate = approximateNumber(c.type, p)) {
        const double truncated = std::trunc(*approximate);
        if (!fitsInt64(truncated)) {
            conversionError(c, "a 64-bit integer (out of range)");
        }
        return static_cast<std::int64_t>(truncated);
    }
    if (c.type == SQL_BOOLEAN) {
        return *p != 0 ? 1 : 0;
    }
    if (isText(c.type)) {
        if (const auto value = parseNumber<std::int64_t>(*getString(index))) {
            return value;
        }
    }
    conversionError(c, "an integer");
}

// Goes through getInt64, so the same conversions apply first. A value such as 3000000000 then
// throws as out of range.
std::optional<std::int32_t> Cursor::getInt32(unsigned index) const
{
    const auto value = getInt64(index);
    if (!value) {
        return std::nullopt;
    }
    if (*value < std::numeric_limits<std::int32_t>::min() ||
        *value > std::numeric_limits<std::int32_t>::max()) {
        conversionError(column(index), "a 32-bit integer (out of range)");
    }
    return static_cast<std::int32_t>(*value);
}

// An exact value is divided by 10^-scale, so 125000 at scale -4 gives 12.5.
std::optional<double> Cursor::getDouble(unsigned index) const
{
    const Column& c = column(index);
    const unsigned char* p = value(c);
    if (p == nullptr) {
        return std::nullopt;
    }
    if (const auto exact = exactNumber(c.type, c.scale, p)) {
        return static_cast<double>(exact->value) / std::pow(10.0, -exact->scale);
    }
    if (const auto approximate = approximateNumber(c.type, p)) {
        return approximate;
    }
    if (isText(c.type)) {
        if (const auto value = parseNumber<double>(*getString(index))) {
            return value;
        }
    }
    conversionError(c, "a number");
}

// Exact numbers convert through wire::toTenThousandths, which gives nothing when the value does
// not fit. Approximate ones are multiplied by Amount::kScale and rounded. Text goes to
// Amount::parse after the blanks are trimmed.
std::optional<Amount> Cursor::getAmount(unsigned index) const
{
    const Column& c = column(index);
    const unsigned char* p = value(c);
    if (p == nullptr) {
        return std::nullopt;
    }
    if (const auto exact = exactNumber(c.type, c.scale, p)) {
        if (const auto units = wire::toTenThousandths(exact->value, exact->scale)) {
            return Amount::fromUnits(*units);
        }
        conversionError(c, "an amount (out of range)");
    }
    if (const auto approximate = approximateNumber(c.type, p)) {
        const double units = std::round(*approximate * static_cast<double>(Amount::kScale));
        if (!fitsInt64(units)) {
            conversionError(c, "an amount (out of range)");
        }
        return Amount::fromUnits(static_cast<std::int64_t>(units));
    }
    if (isText(c.type)) {
        if (const auto amount = Amount::parse(trimBlanks(*getString(index)))) {
            return amount;
        }
    }
    conversionError(c, "an amount");
}

// Only DATE and TIMESTAMP convert, and a TIMESTAMP's time part is dropped.
std::optional<Date> Cursor::getDate(unsigned index) const
{
    const Column& c = column(index);
    const unsigned char* p = value(c);
    if (p == nullptr) {
        return std::nullopt;
    }
    switch (c.type) {
        case SQL_TYPE_DATE:
            return wire::fromIscDate(get<ISC_DATE>(p));
        case SQL_TIMESTAMP:
            return wire::fromIscDate(get<ISC_TIMESTAMP>(p).timestamp_date);
        default:
            conversionError(c, "a date");
    }
}

// A DATE gives a time of 0.
std::optional<DateTime> Cursor::getDateTime(unsigned index) const
{
    const Column& c = column(index);
    const unsigned char* p = value(c);
    if (p == nullptr) {
        return std::nullopt;
    }
    switch (c.type) {
        case SQL_TYPE_DATE:
            return DateTime{wire::fromIscDate(get<ISC_DATE>(p)), 0};
        case SQL_TIMESTAMP: {
            const auto stamp = get<ISC_TIMESTAMP>(p);
            return DateTime{wire::fromIscDate(stamp.timestamp_date),
                            wire::secondsOfIscTime(stamp.timestamp_time)};
        }
        default:
            conversionError(c, "a date and time");
    }
}

// CHAR keeps its full declared length, padding included.
std::optional<std::string> Cursor::getString(unsigned index) const
{
    const Column& c = column(index);
    const unsigned char* p = value(c);
    if (p == nullptr) {
        return std::nullopt;
    }
    switch (c.type) {
        case SQL_TEXT:
            return wire::fromWire(std::string_view(reinterpret_cast<const char*>(p), c.length));
        case SQL_VARYING: {
            // The VARCHAR bytes start with a length prefix, which is clamped to the declared
            // length, so a prefix larger than the column cannot read past it.
            const auto length = std::min<unsigned>(get<unsigned short>(p), c.length);
            return wire::fromWire(std::string_view(
                reinterpret_cast<const char*>(p) + sizeof(unsigned short), length));
        }
        case SQL_BLOB:
            return wire::fromWire(readBlob(c));
        default:
            // Non-text types defer to getText. getText sends the three text types back here, and
            // those are handled above, so the two never loop.
            return getText(index);
    }
}

// Each type has its own text form. Exact numbers keep their scale, and a TIMESTAMP joins its date
// and time with one space.
std::optional<std::string> Cursor::getText(unsigned index) const
{
    const Column& c = column(index);
    const unsigned char* p = value(c);
    if (p == nullptr) {
        return std::nullopt;
    }
    switch (c.type) {
        case SQL_TEXT:
        case SQL_VARYING:
        case SQL_BLOB:
            return getString(index);
        case SQL_SHORT:
            return wire::scaledText(get<std::int16_t>(p), c.scale);
        case SQL_LONG:
            return wire::scaledText(get<std::int32_t>(p), c.scale);
        case SQL_INT64:
            return wire::scaledText(get<std::int64_t>(p), c.scale);
        case SQL_FLOAT:
            return wire::doubleText(get<float>(p));
        case SQL_DOUBLE:
        case SQL_D_FLOAT:
            return wire::doubleText(get<double>(p));
        case SQL_TYPE_DATE:
            return wire::dateText(wire::fromIscDate(get<ISC_DATE>(p)));
        case SQL_TYPE_TIME:
            return wire::timeText(get<ISC_TIME>(p));
        case SQL_TIMESTAMP: {
            const auto stamp = get<ISC_TIMESTAMP>(p);
            return wire::dateText(wire::fromIscDate(stamp.timestamp_date)) + " " +
                   wire::timeText(stamp.timestamp_time);
        }
        case SQL_BOOLEAN:
            return std::string(*p != 0 ? "TRUE" : "FALSE");
        default:
            conversionError(c, "text");
    }
}

// Reading needs a live transaction and attachment, because the BLOB is opened by its id through
// them.
std::string Cursor::readBlob(const Column& c) const
{
    if (!m_transaction || m_transaction->handle == nullptr ||
        m_transaction->attachment->handle == nullptr) {
        throw DatabaseError("Cannot read the BLOB of column " + c.label +
                            ": the transaction is not active");
    }
    // value(c) is not null here, because the only caller, getString, has already returned on NULL.
    ISC_QUAD id = get<ISC_QUAD>(value(c));
    std::string bytes;
    client::call([&](auto* status) {
        Firebird::IBlob* blob = m_transaction->attachment->handle->openBlob(
            status, m_transaction->handle, &id, 0, nullptr);
        try {
            std::vector<char> segment(kBlobReadSegment);
            for (;;) {
                unsigned length = 0;
                const int result =
                    blob->getSegment(status, kBlobReadSegment, segment.data(), &length);
                // RESULT_SEGMENT means the buffer held only part of a segment, so the loop
                // continues for the rest. Any other result ends the read.
                if (result != Firebird::IStatus::RESULT_OK &&
                    result != Firebird::IStatus::RESULT_SEGMENT) {
                    break;
                }
                bytes.append(segment.data(), length);
            }
            // On success close also releases the blob interface. Any throw while reading closes it
            // quietly instead, and the error then propagates.
            blob->close(status);
        } catch (...) {
            client::finishQuietly(
                blob, [](auto* failed, auto* s) { failed->close(s); }, "blob close");
            throw;
        }
    });
    return bytes;
}

}  // namespace rendo::fb
