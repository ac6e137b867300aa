/*
 * Prepares one SQL statement inside a transaction and runs it with parameter values given by name.
 * The constructor translates :NAME markers, prepares the text, and keeps the server's input and
 * output descriptions in a StatementState that cursors share. Setters store values by name in
 * m_values; each execute or openCursor builds a fresh input message from a description of those
 * values, lets the server convert them to the declared types, and first writes any BLOB parameter
 * as a new blob. openCursor gives a server cursor for a select and a one-row cursor for any other
 * statement.
 */
#include "firebird/Statement.h"

#include <ibase.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "firebird/ClientLibrary.h"
#include "firebird/Cursor.h"
#include "firebird/HandleState.h"
#include "firebird/NamedParameters.h"
#include "firebird/Transaction.h"
#include "firebird/WireText.h"
#include "firebird/WireValues.h"

namespace rendo::fb {

namespace {

// BLOB parameter text is written in pieces of this many bytes.
constexpr unsigned kBlobSegment = 32 * 1024;
// The longest text a VARCHAR parameter carries; BLOBs take any length.
constexpr std::size_t kMaxVaryingBytes = 32765;

// Lets std::visit take a single lambda per alternative of the value variant.
template <typename... Ts>
struct Overloaded : Ts... {
    using Ts::operator()...;
};
template <typename... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

// Copies raw bytes, so the offset into the message buffer need not be aligned for T.
template <typename T>
void put(std::vector<unsigned char>& buffer, unsigned offset, const T& value)
{
    std::memcpy(buffer.data() + offset, &value, sizeof value);
}

void checkActive(const std::shared_ptr<detail::TransactionState>& transaction, const char* what)
{
    // The transaction is checked before its attachment, and the two messages tell an ended
    // transaction from a lost connection.
    if (!transaction || transaction->handle == nullptr) {
        throw DatabaseError(std::string("Cannot ") + what + ": the transaction is not active");
    }
    if (transaction->attachment->handle == nullptr) {
        throw DatabaseError(std::string("Cannot ") + what + ": the database is not connected");
    }
}

}  // namespace

// The input message of one run: our own description of the values (the
// server converts them to the parameters' types) and its buffer.
struct Statement::Input {
    client::Released<Firebird::IMessageMetadata> metadata;
    std::vector<unsigned char> buffer;
    // A statement without parameters passes null rather than a pointer into an empty vector.
    unsigned char* data() { return buffer.empty() ? nullptr : buffer.data(); }
};

Statement::Statement(Transaction& transaction, std::string_view sql)
    : m_transaction(transaction.m_state)
{
    checkActive(m_transaction, "prepare a statement");
    TranslatedSql translated = translateNamedParameters(sql);
    const std::string wireSql = wire::toWire(translated.sql, "the SQL text");
    Firebird::IAttachment* attachment = m_transaction->attachment->handle;
    auto state = std::make_shared<detail::StatementState>();
    const unsigned count = client::call([&](auto* status) {
        // Prepared in SQL dialect 3 with the metadata prefetched, so both descriptions are read
        // right after the prepare inside the same call.
        state->handle = attachment->prepare(status, m_transaction->handle,
                                            static_cast<unsigned>(wireSql.size()), wireSql.data(),
                                            3, Firebird::IStatement::PREPARE_PREFETCH_METADATA);
        state->input.reset(state->handle->getInputMetadata(status));
        state->output.reset(state->handle->getOutputMetadata(status));
        return state->input->getCount(status);
    });
    // An empty name list skips the check; otherwise the scanner's count of marks must equal the
    // server's, or values would be paired with the wrong parameters.
    if (!translated.names.empty() && translated.names.size() != count) {
        throw DatabaseError("The SQL text has " + std::to_string(translated.names.size()) +
                            " parameters where the server sees " + std::to_string(count));
    }
    // Members are set only after every check has passed; if the constructor throws, the prepared
    // statement is freed along with state.
    m_statement = std::move(state);
    m_names = std::move(translated.names);
    // When the counts agree this changes nothing; with no names from the text it pads with empty
    // names, one per server parameter.
    m_names.resize(count);
    // Each parameter starts as NULL, the empty Value.
    m_values.assign(count, Value{});
}

Statement::~Statement() = default;
Statement::Statement(Statement&& other) noexcept = default;
Statement& Statement::operator=(Statement&& other) noexcept = default;

void Statement::assign(std::string_view name, const Value& value)
{
    const std::string key = upperCaseName(name);
    bool found = false;
    for (std::size_t i = 0; i < m_names.size(); ++i) {
        // A name used twice in the text gets the value at both positions, so setting A fills both
        // marks of "x = :a or y = :a". Empty names, from a ? written in the text, can never be set
        // by name.
        if (!m_names[i].empty() && m_names[i] == key) {
            m_values[i] = value;
            found = true;
        }
    }
    if (!found) {
        throw DatabaseError("The statement has no parameter " + key);
    }
}

void Statement::setInt32(std::string_view name, std::int32_t value)
{
    assign(name, value);
}

void Statement::setInt64(std::string_view name, std::int64_t value)
{
    assign(name, value);
}

void Statement::setDouble(std::string_view name, double value)
{
    assign(name, value);
}

void Statement::setAmount(std::string_view name, Amount value)
{
    assign(name, value);
}

void Statement::setDate(std::string_view name, Date value)
{
    assign(name, value);
}

void Statement::setDateTime(std::string_view name, DateTime value)
{
    assign(name, value);
}

void Statement::setString(std::string_view name, std::string_view value)
{
    // Text is converted to wire form when it is set, so a conversion error names the parameter and
    // building the message later only copies bytes.
    assign(name, wire::toWire(value, "parameter " + upperCaseName(name)));
}

void Statement::setNull(std::string_view name)
{
    assign(name, Value{});
}

void Statement::clearParameters()
{
    // Sets every value back to NULL and keeps the names.
    std::fill(m_values.begin(), m_values.end(), Value{});
}

std::vector<std::string> Statement::parameterNames() const
{
    std::vector<std::string> names;
    for (const std::string& name : m_names) {
        // Each name appears once, in the order of its first use, and the empty names of literal ?
        // marks are left out.
        if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end()) {
            names.push_back(name);
        }
    }
    return names;
}

bool Statement::hasParameter(std::string_view name) const
{
    const std::string key = upperCaseName(name);
    // An empty key would match a literal ? mark, so it is refused.
    return std::find(m_names.begin(), m_names.end(), key) != m_names.end() && !key.empty();
}

namespace {

// A value for a BLOB parameter that was not given as text.
template <typename T>
std::string blobText(const T& value)
{
    // Numbers and dates go into a BLOB as their text: 42 as "42", a DateTime as its date, a space,
    // then its time.
    if constexpr (std::is_same_v<T, std::int32_t> || std::is_same_v<T, std::int64_t>) {
        return std::to_string(value);
    } else if constexpr (std::is_same_v<T, double>) {
        return wire::doubleText(value);
    } else if constexpr (std::is_same_v<T, Amount>) {
        return value.toText();
    } else if constexpr (std::is_same_v<T, Date>) {
        return wire::dateText(value);
    } else if constexpr (std::is_same_v<T, DateTime>) {
        return wire::dateText(value.date) + " " +
               wire::timeText(wire::toIscTime(value.secondsOfDay));
    } else {
        // Only the string alternative reaches this branch.
        return std::string(value);
    }
}

}  // namespace

// Works in two passes inside one call: a builder copy of the server's input description is retyped
// to suit each value, then the buffer of the resulting description is filled. A NULL value keeps
// the server's type unchanged.
void Statement::buildInput(Input& input)
{
    // Without parameters the metadata and buffer stay empty and the run gets null for both.
    if (m_values.empty()) {
        return;
    }
    Firebird::IAttachment* attachment = m_transaction->attachment->handle;
    Firebird::ITransaction* transaction = m_transaction->handle;
    client::call([&](auto* status) {
        std::vector<unsigned> described(m_values.size());
        const client::Released<Firebird::IMetadataBuilder> builder(
            m_statement->input->getBuilder(status));
        for (unsigned i = 0; i < m_values.size(); ++i) {
            // The low bit of a type is the nullable flag; masking it lets a nullable VARCHAR
            // compare equal to SQL_VARYING.
            described[i] = m_statement->input->getType(status, i) & ~1u;
            // Numbers and dates are described in their own type, and the server converts them to
            // the parameter's type. An Amount goes as a 64-bit integer with scale -4, so 123456
            // units read as 12.3456.
            auto setNumeric = [&](unsigned type, unsigned length, int scale) {
                builder->setType(status, i, type);
                builder->setSubType(status, i, 0);
                builder->setLength(status, i, length);
                builder->setScale(status, i, scale);
                builder->setCharSet(status, i, 0);
            };
            std::visit(
                Overloaded{
                    [](std::monostate) {},
                    [&](std::int32_t) { setNumeric(SQL_LONG, sizeof(ISC_LONG), 0); },
                    [&](std::int64_t) { setNumeric(SQL_INT64, sizeof(ISC_INT64), 0); },
                    [&](double) { setNumeric(SQL_DOUBLE, sizeof(double), 0); },
                    [&](Amount) { setNumeric(SQL_INT64, sizeof(ISC_INT64), -4); },
                    [&](Date) { setNumeric(SQL_TYPE_DATE, sizeof(ISC_DATE), 0); },
                    [&](DateTime) { setNumeric(SQL_TIMESTAMP, sizeof(ISC_TIMESTAMP), 0); },
                    [&](const std::string& text) {
                        // Text for a BLOB parameter keeps the BLOB description set after this
                        // visit.
                        if (described[i] == SQL_BLOB) {
                            return;
                        }
                        // Checked before the description is built, so 40000 bytes fail here with
                        // the parameter's name.
                        if (text.size() > kMaxVaryingBytes) {
                            throw DatabaseError("The text for parameter " + m_names[i] + " has " +
                                                std::to_string(text.size()) +
                                                " bytes, more than a VARCHAR parameter holds");
                        }
                        // A parameter that is itself text keeps its described character set, so
                        // the server takes the bytes in that set; any other type gets character
                        // set 0.
                        const bool isText = described[i] == SQL_TEXT || described[i] == SQL_VARYING;
                        builder->setType(status, i, SQL_VARYING);
                        builder->setSubType(status, i, 0);
                        // The length is this run's exact byte count and never below 1, so "" is
                        // described as one byte and sent with a zero length prefix.
                        builder->setLength(
                            status, i, std::max<unsigned>(1, static_cast<unsigned>(text.size())));
                        builder->setScale(status, i, 0);
                        if (!isText) {
                            builder->setCharSet(status, i, 0);
                        }
                    },
                },
                m_values[i]);
            // Any non-NULL value for a BLOB parameter, text or not, is sent as a blob id, keeping
            // the server's subtype and character set.
            if (described[i] == SQL_BLOB && !std::holds_alternative<std::monostate>(m_values[i])) {
                // Keep the BLOB: its id is written below.
                builder->setType(status, i, SQL_BLOB);
                builder->setLength(status, i, sizeof(ISC_QUAD));
                builder->setScale(status, i, 0);
                builder->setSubType(status, i, m_statement->input->getSubType(status, i));
                builder->setCharSet(status, i, m_statement->input->getCharSet(status, i));
            }
        }
        // The built description fixes the offsets and the message length used in the second pass.
        input.metadata.reset(builder->getMetadata(status));

        input.buffer.assign(input.metadata->getMessageLength(status), 0);
        for (unsigned i = 0; i < m_values.size(); ++i) {
            const unsigned offset = input.metadata->getOffset(status, i);
            const unsigned nullOffset = input.metadata->getNullOffset(status, i);
            const bool isNull = std::holds_alternative<std::monostate>(m_values[i]);
            // Every parameter gets its null indicator: -1 for NULL, 0 otherwise.
            put(input.buffer, nullOffset, static_cast<short>(isNull ? -1 : 0));
            if (isNull) {
                continue;
            }
            if (described[i] == SQL_BLOB) {
                const std::string text =
                    std::visit(Overloaded{[](std::monostate) { return std::string(); },
                                          [](const auto& value) { return blobText(value); }},
                               m_values[i]);
                ISC_QUAD id{};
                // A new blob is created in the statement's transaction and filled in segments, so
                // 70000 bytes go as 32768, 32768 and 4464.
                Firebird::IBlob* blob =
                    attachment->createBlob(status, transaction, &id, 0, nullptr);
                try {
                    for (std::size_t pos = 0; pos < text.size(); pos += kBlobSegment) {
                        const auto length = static_cast<unsigned>(
                            std::min<std::size_t>(kBlobSegment, text.size() - pos));
                        blob->putSegment(status, length, text.data() + pos);
                    }
                    blob->close(status);
                } catch (...) {
                    client::finishQuietly(
                        blob, [](auto* failed, auto* s) { failed->cancel(s); }, "blob cancel");
                    throw;
                }
                // The closed blob's id fills the parameter's slot.
                put(input.buffer, offset, id);
                continue;
            }
            std::visit(
                Overloaded{
                    [](std::monostate) {},
                    [&](std::int32_t v) { put(input.buffer, offset, static_cast<ISC_LONG>(v)); },
                    [&](std::int64_t v) { put(input.buffer, offset, static_cast<ISC_INT64>(v)); },
                    [&](double v) { put(input.buffer, offset, v); },
                    [&](Amount v) { put(input.buffer, offset, static_cast<ISC_INT64>(v.units())); },
                    [&](Date v) {
                        put(input.buffer, offset, static_cast<ISC_DATE>(wire::toIscDate(v)));
                    },
                    [&](DateTime v) {
                        ISC_TIMESTAMP stamp;
                        stamp.timestamp_date = wire::toIscDate(v.date);
                        stamp.timestamp_time = wire::toIscTime(v.secondsOfDay);
                        put(input.buffer, offset, stamp);
                    },
                    [&](const std::string& text) {
                        // A VARCHAR slot holds a two-byte length followed by the bytes; the
                        // description was sized to this text, so the bytes fit.
                        put(input.buffer, offset, static_cast<unsigned short>(text.size()));
                        std::memcpy(input.buffer.data() + offset + sizeof(unsigned short),
                                    text.data(), text.size());
                    },
                },
                m_values[i]);
        }
    });
}

void Statement::execute()
{
    checkActive(m_transaction, "run a statement");
    // A fresh input message for each run picks up values set since the last one.
    Input input;
    buildInput(input);
    client::call([&](auto* status) {
        std::vector<unsigned char> output;
        Firebird::IMessageMetadata* outputMetadata = nullptr;
        // A statement with output columns is given a buffer to write its row into, although
        // execute then drops that row.
        if (m_statement->output->getCount(status) > 0) {
            outputMetadata = m_statement->output.get();
            output.resize(m_statement->output->getMessageLength(status));
        }
        m_statement->handle->execute(status, m_transaction->handle, input.metadata.get(),
                                     input.data(), outputMetadata,
                                     output.empty() ? nullptr : output.data());
    });
}

Cursor Statement::openCursor()
{
    checkActive(m_transaction, "open a cursor");
    Input input;
    buildInput(input);
    return client::call([&](auto* status) {
        const unsigned type = m_statement->handle->getType(status);
        // A select gets a server cursor that fetches rows later.
        if (type == isc_info_sql_stmt_select || type == isc_info_sql_stmt_select_for_upd) {
            Firebird::IResultSet* resultSet =
                m_statement->handle->openCursor(status, m_transaction->handle, input.metadata.get(),
                                                input.data(), m_statement->output.get(), 0);
            return Cursor(m_transaction, m_statement, resultSet);
        }
        // Any other statement runs now, and a row it returns is handed to the cursor as a one-row
        // result; without output columns the cursor gets hasRow false.
        const bool hasRow = m_statement->output->getCount(status) > 0;
        std::vector<unsigned char> row(m_statement->output->getMessageLength(status));
        m_statement->handle->execute(status, m_transaction->handle, input.metadata.get(),
                                     input.data(), hasRow ? m_statement->output.get() : nullptr,
                                     hasRow ? row.data() : nullptr);
        return Cursor(m_transaction, m_statement, std::move(row), hasRow);
    });
}

std::uint64_t Statement::affectedRecords()
{
    // Only a moved-from statement lacks state, since the constructor either sets it or throws.
    if (!m_statement) {
        throw DatabaseError("The statement was moved away");
    }
    return client::call(
        [&](auto* status) { return m_statement->handle->getAffectedRecords(status); });
}

}  // namespace rendo::fb
