#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>

#include "database/AccReg.h"

namespace rendo {

class TDM;

// The colours a new operator's SYSDEF row starts with; the start-up may
// change them for an OEM edition.
struct SysDefDefaultColors {
    std::int32_t ColHeaderColor = 14408667;
    std::int32_t ColHeaderGradColor1 = 16777215;
    std::int32_t ColHeaderGradColor2 = 14408667;
    std::int32_t ClientColor = 16777215;
    std::int32_t ClientColor1 = 16777215;
    std::int32_t ClientColor2 = 14807295;
    std::int32_t TotalColor = 9357311;
    std::int32_t ActiveColor = 2386943;
};
SysDefDefaultColors& defaultSysDefColors();

// The logged-on operator's settings as the accounting program keeps them
// (SYSDEF and the operator's registry values). This program only carries
// them: integer columns by their SYSDEF name, the text columns apart.
struct TSysDefRec {
    std::map<std::string, std::int32_t, std::less<>> integers;
    std::string DataDir;
    std::string PrinterName;
    std::string FontName;
    std::string ZenkaiDrive;
    std::string SSTR;
    std::map<std::string, RegistryValue, std::less<>> registry;

    // The integer column, 0 when it was not read.
    std::int32_t value(std::string_view column) const;
};
TSysDefRec& sysDefSettings();

// The columns of SYSDEF after OPCODE, in their order.
struct SysDefColumn {
    std::string_view name;
    bool text = false;
};
std::span<const SysDefColumn> sysDefColumns();

// A SYSTEMINI row.
struct TSysIniRec {
    std::int32_t REC = 0;
    std::array<std::int32_t, 5> RESERVE{};
    std::string SSTR;
};

// Loads the logged-on operator's settings (OperatorCode) in one transaction
// of the system database, inserting a SYSDEF row with the default colours
// and registry rows with their defaults where missing; fills DataDir,
// SharedServerPath, the office, AllDataPermitted, DataCheckSetting and
// ServerDataPlace of ApplicationState. A registry value that cannot be read
// is reported by funcGetSysReg and takes its default; any other failure is
// reported ("システム情報の取得に失敗しました。\rアプリケーションを終了します。")
// and answers false: the caller ends the application. Rows that another run
// of the operator is writing at the same moment are waited for briefly.
bool fnGetSysDef(TDM& module);
// Writes sysDefSettings() (with DataDir and SharedServerPath of
// ApplicationState) back to the operator's SYSDEF row, and ServerDataPlace
// to the operator's registry value that fnGetSysDef reads it from.
bool fnPutSysDef(TDM& module);

// Reads row record.REC; true when it exists. Failures are reported.
bool GetSysIni(TDM& module, TSysIniRec& record);
// Inserts or updates row record.REC. Failures are reported.
bool SetSysIni(TDM& module, const TSysIniRec& record);

// Removes the logon record of OperatorCode while it names attachmentId,
// the attachment of the logon that made it (LogonResult): a record that
// another program of the operator holds, or that names no attachment, is
// not this logon's to remove. Failures are reported
// ("ログイン情報の削除に失敗しました。") and answer false.
bool DeleteLogonInfo(TDM& module, std::int64_t attachmentId);

// Remembered screen values per operator and style name (STYLECOLOR): the
// text of a style, "" when there is none; and writing colours and text.
// Failures are logged and answer false.
bool GetStyleText(TDM& module, std::int32_t opCode, std::string_view style, std::string& text);
// LINECOLOR1..5, NETCOLOR1..2.
using StyleColors = std::array<std::int32_t, 7>;
bool PutStyle(TDM& module, std::int32_t opCode, std::string_view style, const StyleColors& colors,
              std::string_view text);

// Fills the era table from GENGO, newest first; the built-in table when
// GENGO gives no row or cannot be read.
void LoadEraTable(TDM& module);

}  // namespace rendo
