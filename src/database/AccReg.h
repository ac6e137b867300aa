#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "common/Amount.h"
#include "common/Date.h"

namespace rendo {

class TDM;

// The type names of the registry tables ACCREG and SYSREG.
namespace regtype {
inline constexpr std::string_view kText = "文字";
inline constexpr std::string_view kBool = "論理";
inline constexpr std::string_view kDate = "日付";
inline constexpr std::string_view kInteger = "整数";
inline constexpr std::string_view kAmount = "金額";
}  // namespace regtype

// A registry value as its type name gives it; the text "Data Type Error"
// for a type name outside the five.
using RegistryValue = std::variant<std::string, bool, Date, std::int32_t, Amount>;

inline constexpr std::string_view kDataTypeError = "Data Type Error";

// Converts a stored text by type name. An empty text reads as " " first.
// strictBool: SYSREG's rule (exactly "TRUE") instead of ACCREG's (any case).
RegistryValue registryValueFromText(std::string_view type, std::string_view text, bool strictBool);
// The stored text of a value: "TRUE"/"FALSE", "yyyy/mm/dd" ("" for the date
// 0), decimal digits, the amount's text, or the text itself.
std::string registryText(const RegistryValue& value);
// One of the five type names; the others store no text.
bool isRegistryType(std::string_view type);

// The company registry ACCREG, on a fresh query of the company database in
// IBTransactionDAT under the transaction rule. Failures roll back what was
// started here and propagate (fb::DatabaseError) for the caller to report.
//
// Reads the value; a missing row is inserted with the type and the default
// text, and the default is used. Converted by the given type, not the stored
// one.
void GetAccReg(TDM& module, std::string_view group, std::string_view name, std::string_view type,
               RegistryValue& value, std::string_view defaultText);
// Updates the row or inserts it; a type name outside the five stores no text.
void PutAccReg(TDM& module, std::string_view group, std::string_view name, std::string_view type,
               const RegistryValue& value);
void DeleteAccReg(TDM& module, std::string_view group, std::string_view name);
// The stored text of a row, without making one when there is none (for
// values that the accounting program alone creates); failures as above.
std::optional<std::string> readAccRegText(TDM& module, std::string_view group,
                                          std::string_view name);

// The operator registry SYSREG of the system database, in IBTransactionDEF.
// A missing row is inserted with the default. Failures are reported
// ("システム共通変数の取得に失敗しました。") and answer false with the default
// converted in value.
bool funcGetSysReg(TDM& module, std::string_view name, std::string_view type, RegistryValue& value,
                   std::int32_t opCode, std::string_view defaultText);
// Updates an existing row only. Failures are reported
// ("システム共通変数の保存に失敗しました。") and answer false.
bool funcPutSysReg(TDM& module, std::string_view name, std::string_view type, std::int32_t opCode,
                   const RegistryValue& value);
// The same for the logged-on operator (OperatorCode).
bool GetSysReg(TDM& module, std::string_view name, std::string_view type, RegistryValue& value,
               std::string_view defaultText);
bool PutSysReg(TDM& module, std::string_view name, std::string_view type,
               const RegistryValue& value);

}  // namespace rendo
