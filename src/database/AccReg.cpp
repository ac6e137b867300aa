/*
 * Reads and writes typed setting rows in two registry tables: ACCREG of the company database,
 * keyed by group and name, and SYSREG of the system database, keyed by operator code and name.
 * Values are stored as text, and registryValueFromText and registryText convert between that text
 * and the RegistryValue variant according to the type name. A read that finds no row inserts one
 * holding the default text. That read runs inside fb::retryWriteConflicts, and the retried lambda
 * always starts with its select. The ACCREG functions let database errors propagate, while the
 * SYSREG functions report them and answer false.
 */
#include "database/AccReg.h"

#include <charconv>
#include <utility>

#include "common/ApplicationState.h"
#include "common/TextHelpers.h"
#include "database/ErrorReporter.h"
#include "database/RecordCount.h"
#include "database/TDM.h"
#include "firebird/ConflictRetry.h"
#include "firebird/Cursor.h"
#include "firebird/DatabaseError.h"
#include "firebird/Statement.h"
#include "firebird/TransactionScope.h"

namespace rendo {
namespace {

// Trims surrounding spaces and one leading '+' because std::from_chars accepts neither. Any
// leftover character, an int32 overflow or an empty text yields 0: " +42 " gives 42, "4x" gives 0,
// and " " gives 0.
std::int32_t integerOf(std::string_view text)
{
    while (!text.empty() && text.front() == ' ') {
        text.remove_prefix(1);
    }
    while (!text.empty() && text.back() == ' ') {
        text.remove_suffix(1);
    }
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
    }
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size() || text.empty()) {
        return 0;
    }
    return value;
}

// Binds the value's text only for one of the five type names; any other type name binds NULL to
// the parameter.
void setRegistryText(fb::Statement& statement, std::string_view parameter, std::string_view type,
                     const RegistryValue& value)
{
    if (isRegistryType(type)) {
        statement.setString(parameter, registryText(value));
    } else {
        statement.setNull(parameter);
    }
}

// The stored text of an ACCREG row, in the query's active transaction.
std::optional<std::string> selectAccRegText(AccQuery& query, std::string_view group,
                                            std::string_view name)
{
    // Reprepares the query's single statement, replacing whatever was prepared on it before. Only
    // the first matching row is read. A NULL ATEXT reads as an empty string, which differs from a
    // missing row (nullopt).
    auto& select =
        query.prepare("SELECT ATYPE,ATEXT FROM ACCREG WHERE AGROUP=:AGROUP AND ACODE=:ACODE ");
    select.setString("AGROUP", group);
    select.setString("ACODE", name);
    auto cursor = select.openCursor();
    if (!cursor.fetch()) {
        return std::nullopt;
    }
    std::string text = cursor.getString("ATEXT").value_or(std::string());
    cursor.close();
    return text;
}

}  // namespace

// Exact comparison with the five names, with no trimming or case folding.
bool isRegistryType(std::string_view type)
{
    return type == regtype::kText || type == regtype::kBool || type == regtype::kDate ||
           type == regtype::kInteger || type == regtype::kAmount;
}

RegistryValue registryValueFromText(std::string_view type, std::string_view text, bool strictBool)
{
    // An empty stored text becomes a single space before conversion, so a text value stored empty
    // comes back as " ".
    const std::string stored = text.empty() ? std::string(" ") : std::string(text);
    if (type == regtype::kText) {
        return stored;
    }
    if (type == regtype::kBool) {
        // SYSREG (strictBool) accepts only the exact text "TRUE"; ACCREG leaves the reading to
        // IsTrueText.
        return strictBool ? stored == "TRUE" : IsTrueText(stored);
    }
    if (type == regtype::kDate) {
        return TextToDate(stored);
    }
    if (type == regtype::kInteger) {
        return integerOf(stored);
    }
    if (type == regtype::kAmount) {
        return TextToAmount(stored);
    }
    // An unknown type name does not throw; the value holds the error text instead.
    return std::string(kDataTypeError);
}

std::string registryText(const RegistryValue& value)
{
    // One overload per alternative of RegistryValue, so the visit covers every type the variant
    // can hold.
    struct Visitor {
        std::string operator()(const std::string& text) const { return text; }
        std::string operator()(bool flag) const { return BoolText(flag); }
        std::string operator()(Date date) const { return DateText(4, date); }
        std::string operator()(std::int32_t number) const { return std::to_string(number); }
        std::string operator()(Amount amount) const { return amount.toText(); }
    };
    return std::visit(Visitor{}, value);
}

void GetAccReg(TDM& module, std::string_view group, std::string_view name, std::string_view type,
               RegistryValue& value, std::string_view defaultText)
{
    // A fresh query per call; each prepare below replaces the statement held by this query.
    auto query = module.CreateAccQuery("ACCDAT", false);
    std::string text;
    // Another run may be creating the same row at this moment.
    fb::retryWriteConflicts(query->transaction(), [&] {
        // An existing row's text is used as stored, even when its ATYPE differs from the given
        // type.
        if (auto stored = selectAccRegText(*query, group, name)) {
            text = std::move(*stored);
            return;
        }
        // The new row records the given type and the unconverted default text. When the lambda
        // runs again after a conflict it selects first, so a row made meanwhile is read instead of
        // inserted.
        auto& insert = query->prepare(
            "INSERT INTO ACCREG(AGROUP,ACODE,ATYPE,ATEXT) VALUES(:AGROUP,:ACODE,:ATYPE,:ATEXT)");
        insert.setString("AGROUP", group);
        insert.setString("ACODE", name);
        insert.setString("ATYPE", type);
        insert.setString("ATEXT", defaultText);
        insert.execute();
        text = std::string(defaultText);
    });
    // Conversion happens after the transaction work, by the given type, with the ACCREG boolean
    // rule (strictBool false).
    value = registryValueFromText(type, text, false);
}

void PutAccReg(TDM& module, std::string_view group, std::string_view name, std::string_view type,
               const RegistryValue& value)
{
    auto query = module.CreateAccQuery("ACCDAT", false);
    // Several values are rewritten by every run that connects the data set.
    fb::retryWriteConflicts(query->transaction(), [&] {
        // The count decides between update and insert, and both happen in the same pass of the
        // lambda, so a retry recounts.
        auto& count = query->prepare(
            "SELECT COUNT(AGROUP) AS RECCNT FROM ACCREG\n"
            "WHERE (AGROUP=:AGROUP) AND (ACODE=:ACODE)");
        count.setString("AGROUP", group);
        count.setString("ACODE", name);
        const std::int64_t rows = fetchRecordCount(count);
        if (rows > 0) {
            auto& update = query->prepare(
                "UPDATE ACCREG SET ATEXT=:ATEXT\n"
                "WHERE AGROUP=:AGROUP AND ACODE=:ACODE");
            update.setString("AGROUP", group);
            update.setString("ACODE", name);
            // ATYPE is left unchanged on update; only the text is rewritten, and it becomes NULL
            // when type is not one of the five.
            setRegistryText(update, "ATEXT", type, value);
            update.execute();
        } else {
            auto& insert = query->prepare(
                "INSERT INTO ACCREG(AGROUP,ACODE,ATYPE,ATEXT)\n"
                "VALUES(:AGROUP,:ACODE,:ATYPE,:ATEXT)");
            insert.setString("AGROUP", group);
            insert.setString("ACODE", name);
            insert.setString("ATYPE", type);
            setRegistryText(insert, "ATEXT", type, value);
            insert.execute();
        }
    });
}

void DeleteAccReg(TDM& module, std::string_view group, std::string_view name)
{
    auto query = module.CreateAccQuery("ACCDAT", false);
    // No conflict retry here. If execute throws, commit is never reached. A missing row is not an
    // error; the delete simply affects nothing.
    fb::TransactionScope scope(query->transaction());
    auto& remove = query->prepare("DELETE FROM ACCREG\nWHERE (AGROUP=:AGROUP) AND (ACODE=:ACODE)");
    remove.setString("AGROUP", group);
    remove.setString("ACODE", name);
    remove.execute();
    scope.commit();
}

std::optional<std::string> readAccRegText(TDM& module, std::string_view group,
                                          std::string_view name)
{
    auto query = module.CreateAccQuery("ACCDAT", false);
    // The scope commits even on failure; only a select runs in it.
    fb::TransactionScope scope(query->transaction(), fb::TransactionScope::OnFailure::Commit);
    auto text = selectAccRegText(*query, group, name);
    scope.commit();
    return text;
}

bool funcGetSysReg(TDM& module, std::string_view name, std::string_view type, RegistryValue& value,
                   std::int32_t opCode, std::string_view defaultText)
{
    // Starts as the default, so every failure path below still converts the default.
    std::string text(defaultText);
    bool ok = true;
    try {
        auto query = module.CreateAccQuery("ACCDEF", false);
        // Another run of the operator may be creating the same row.
        fb::retryWriteConflicts(query->transaction(), [&] {
            auto& select =
                query->prepare("SELECT STEXT FROM SYSREG WHERE OPCODE=:OPCODE AND SCODE=:SCODE ");
            select.setInt32("OPCODE", opCode);
            select.setString("SCODE", name);
            auto cursor = select.openCursor();
            if (cursor.fetch()) {
                text = cursor.getString("STEXT").value_or(std::string());
                cursor.close();
                return;
            }
            auto& insert = query->prepare(
                "INSERT INTO SYSREG(OPCODE,SCODE,STYPE,STEXT) "
                "VALUES(:OPCODE,:SCODE,:STYPE,:STEXT )");
            insert.setInt32("OPCODE", opCode);
            insert.setString("SCODE", name);
            insert.setString("STYPE", type);
            insert.setString("STEXT", defaultText);
            insert.execute();
            text = std::string(defaultText);
        });
    } catch (const fb::DatabaseError& error) {
        // The catch also covers query creation. On any database error the default is converted,
        // and false tells the caller.
        ReportDbError(error, "TDM.funcGetSysReg", "システム共通変数の取得に失敗しました。", false);
        text = std::string(defaultText);
        ok = false;
    }
    // strictBool true: a SYSREG boolean is true only for the exact text "TRUE".
    value = registryValueFromText(type, text, true);
    return ok;
}

bool funcPutSysReg(TDM& module, std::string_view name, std::string_view type, std::int32_t opCode,
                   const RegistryValue& value)
{
    try {
        auto query = module.CreateAccQuery("ACCDEF", false);
        // Update only: when no row exists for this operator and name, execute changes nothing and
        // the function still answers true.
        fb::retryWriteConflicts(query->transaction(), [&] {
            auto& update = query->prepare(
                "UPDATE SYSREG SET STEXT=:STEXT WHERE OPCODE=:OPCODE AND SCODE=:SCODE ");
            update.setInt32("OPCODE", opCode);
            update.setString("SCODE", name);
            setRegistryText(update, "STEXT", type, value);
            update.execute();
        });
        return true;
    } catch (const fb::DatabaseError& error) {
        ReportDbError(error, "TDM.funcPutSysReg", "システム共通変数の保存に失敗しました。", false);
        return false;
    }
}

bool GetSysReg(TDM& module, std::string_view name, std::string_view type, RegistryValue& value,
               std::string_view defaultText)
{
    // The operator code is taken from ApplicationState at the time of the call.
    return funcGetSysReg(module, name, type, value, ApplicationState().OperatorCode, defaultText);
}

bool PutSysReg(TDM& module, std::string_view name, std::string_view type,
               const RegistryValue& value)
{
    return funcPutSysReg(module, name, type, ApplicationState().OperatorCode, value);
}

}  // namespace rendo
