/*
 * Loads and saves one operator's settings in the system database, and stores what it loads in
 * ApplicationState and in sysDefSettings. fnGetSysDef reads, in one transaction on
 * IBTransactionDEF, the operator's SYSDEF row, the SYSTEMINI office and permission records and a
 * set of registry values. If the SYSDEF row is missing it inserts a row of defaults and reads that
 * back. It changes the shared state only after the commit. fnPutSysDef writes sysDefSettings back
 * to the row, taking DataDir and the shared server path from ApplicationState first. Writes that
 * can clash with another run of the same operator are retried on write conflicts. Most failures
 * are reported through ReportDbError and answered with false, but the era table falls back to the
 * built-in one.
 */
#include "database/OperatorSettings.h"

#include <sstream>

#include "common/ApplicationState.h"
#include "common/EraCalendar.h"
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

// Used as the user message when fnGetSysDef or GetSysIni fail; its text says the application will
// end.
constexpr const char* kSysDefFailure =
    "システム情報の取得に失敗しました。\rアプリケーションを終了します。";

// The SYSDEF columns that are read and written, in the order the UPDATE of fnPutSysDef lists them;
// true marks a text column. readSysDef maps the text columns by name and sends any text name it
// does not know to SSTR, and fnPutSysDef binds exactly five text parameters by name. A new text
// column therefore needs its own branch in both functions.
constexpr SysDefColumn kColumns[] = {
    {"DataDir", true},
    {"PrinterName", true},
    {"MFLeft"},
    {"MFTop"},
    {"MFWidth"},
    {"MFHeight"},
    {"LastMenu"},
    {"FontName", true},
    {"FontSize"},
    {"FontStyle"},
    {"FontCharSet"},
    {"FontHeight"},
    {"GridResize"},
    {"ShowHint"},
    {"GridMaxRow"},
    {"GridRsiz"},
    {"ClientColor"},
    {"ClientColor1"},
    {"ClientColor2"},
    {"ClientColor3"},
    {"ForeColor"},
    {"BorderColor"},
    {"ActiveColor"},
    {"ThruBorderColor"},
    {"ColHeaderColor"},
    {"FixedTopColor"},
    {"RowHeaderColor"},
    {"FixedLeftColor"},
    {"TotalColor"},
    {"NetColor1"},
    {"NetColor2"},
    {"PLineColor1"},
    {"PLineColor2"},
    {"PreviewZOOM"},
    {"PanelColor"},
    {"PanelBackColor"},
    {"MenuPrintSw"},
    {"Shouhyou"},
    {"HojWait"},
    {"DicSwitch"},
    {"DicTekAuto"},
    {"DicTorAuto"},
    {"DicUsednt"},
    {"DicType"},
    {"DicNum1"},
    {"DicNum2"},
    {"DicSortType"},
    {"ColHeaderGradColor1"},
    {"ColHeaderGradColor2"},
    {"ShowDataSentaku"},
    {"ZenkaiDrive", true},
    {"UserPrint"},
    {"SwkTotal"},
    {"SwkLine"},
    {"KingakuPlus"},
    {"ZeroPrint"},
    {"SankakuPlus"},
    {"TEK_AUTOUP"},
    {"TOR_AUTOUP"},
    {"Reserve1"},
    {"Reserve2"},
    {"Reserve3"},
    {"Reserve4"},
    {"Reserve5"},
    {"SSTR", true},
};

// The operator's registry values: name, type, default.
struct RegistryDefault {
    std::string_view name;
    std::string_view type;
    std::string_view defaultText;
};
// Read for the operator at each load into settings.registry, keyed by name; when a value cannot be
// read, the default text is used, and for several titles that default is empty.
constexpr RegistryDefault kOperatorRegistry[] = {
    {"元帳最終行残高出力区", regtype::kInteger, "0"},
    {"試算表集計出力区分", regtype::kInteger, "0"},
    {"元帳タイトル出力区分", regtype::kInteger, "0"},
    {"試算表ＢＳ改ページ区", regtype::kInteger, "0"},
    {"試算表タイトル出力区", regtype::kInteger, "0"},
    {"試算表期間出力区分", regtype::kInteger, "0"},
    {"試算表タイトル", regtype::kText, "試　算　表"},
    {"２期試算表タイトル", regtype::kText, "２期比較試算表"},
    {"全科目ＢＳタイトル", regtype::kText, "資産・負債・純資産"},
    {"全科目資産タイトル", regtype::kText, "資産の部"},
    {"全科目負債タイトル", regtype::kText, "負債・純資産の部"},
    {"全科目ＰＬタイトル", regtype::kText, "損益"},
    {"定形A4資産タイトル", regtype::kText, ""},
    {"定形A4負債タイトル", regtype::kText, ""},
    {"定形A4ＰＬタイトル", regtype::kText, ""},
    {"定形A4販売費タイトル", regtype::kText, "販売費・一般管理費"},
    {"定形A3ＢＳタイトル", regtype::kText, ""},
    {"定形A3ＰＬタイトル", regtype::kText, ""},
    {"摘要項目の編集モード", regtype::kInteger, "0"},
    {"摘要項目の入力区分", regtype::kInteger, "0"},
    {"取引先項目の入力区分", regtype::kInteger, "0"},
    {"裏面の罫線印刷区分", regtype::kInteger, "0"},
    {"消費税コード印刷区分", regtype::kInteger, "1"},
    {"決算書手形相殺区分", regtype::kInteger, "0"},
    {"決算書販売費組入区分", regtype::kInteger, "0"},
    {"試算表行数調整区分", regtype::kInteger, "0"},
    {"連想辞書コード入力区", regtype::kInteger, "0"},
    {"連想辞書リスト並び順", regtype::kInteger, "0"},
};

// Reads a SYSTEMINI row in the transaction that is already active.
bool readSysIni(TDM& module, TSysIniRec& record)
{
    // No transaction is opened here: the caller's transaction must already be active, as in
    // fnGetSysDef and GetSysIni.
    auto query = module.CreateAccQuery("ACCDEF", false);
    auto& select = query->prepare(
        "SELECT RESERVE1,RESERVE2,RESERVE3,RESERVE4,RESERVE5,SSTR FROM SYSTEMINI\nWHERE REC=:REC");
    select.setInt32("REC", record.REC);
    auto cursor = select.openCursor();
    // With no row for REC, the record keeps what the caller put in it, and the answer is false.
    if (!cursor.fetch()) {
        return false;
    }
    for (std::size_t i = 0; i < record.RESERVE.size(); ++i) {
        // Element i comes from column RESERVE(i+1), so RESERVE[0] is RESERVE1; a NULL column gives
        // 0.
        record.RESERVE[i] = cursor.getInt32("RESERVE" + std::to_string(i + 1)).value_or(0);
    }
    record.SSTR = cursor.getString("SSTR").value_or(std::string());
    return true;
}

// The value of "key=" among the lines of text.
std::string lineValue(const std::string& text, std::string_view key)
{
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        // The character right after the key must be '=', so key "TEL" matches "TEL=03" but not
        // "TELX=1". "TEL=" still matches, because its size 4 is above 3, and gives "".
        if (line.size() > key.size() && line.compare(0, key.size(), key) == 0 &&
            line[key.size()] == '=') {
            // The first matching line wins; with no match the answer is "" (the line after the
            // loop).
            return line.substr(key.size() + 1);
        }
    }
    return {};
}

// Inserts a SYSDEF row of defaults for opCode; columns not listed are left to the table. The
// colors come from defaultSysDefColors, so any change to them must come before this call.
void insertSysDef(TDM& module, std::int32_t opCode)
{
    const SysDefDefaultColors& colors = defaultSysDefColors();
    // OemFlag 1 or 2 gives DICSWITCH 2, DicTekAuto 2, DicTorAuto 0; any other value gives 0, 1, 1.
    const bool oem = ApplicationState().OemFlag == 1 || ApplicationState().OemFlag == 2;
    auto query = module.CreateAccQuery("ACCDEF", false);
    auto& insert = query->prepare(
        "INSERT INTO SYSDEF(OPCODE,SankakuPlus,ColHeaderColor,ColHeaderGradColor1,"
        "ColHeaderGradColor2,\n"
        "ClientColor,ClientColor1,ClientColor2,TotalColor,ActiveColor,NetColor1,NetColor2,"
        "PLineColor1,PLineColor2,DICSWITCH,DicTekAuto,DicTorAuto)\n"
        "VALUES(:OPCODE,1,:ColHeaderColor,:ColHeaderGradColor1,:ColHeaderGradColor2,\n"
        ":ClientColor,:ClientColor1,:ClientColor2,:TotalColor,:ActiveColor,:NetColor1,:NetColor2,"
        ":PLineColor1,:PLineColor2,:DICSWITCH,:DicTekAuto,:DicTorAuto)");
    insert.setInt32("OPCODE", opCode);
    insert.setInt32("ColHeaderColor", colors.ColHeaderColor);
    insert.setInt32("ColHeaderGradColor1", colors.ColHeaderGradColor1);
    insert.setInt32("ColHeaderGradColor2", colors.ColHeaderGradColor2);
    insert.setInt32("ClientColor", colors.ClientColor);
    insert.setInt32("ClientColor1", colors.ClientColor1);
    insert.setInt32("ClientColor2", colors.ClientColor2);
    insert.setInt32("TotalColor", colors.TotalColor);
    insert.setInt32("ActiveColor", colors.ActiveColor);
    insert.setInt32("NetColor1", 14155735);
    insert.setInt32("NetColor2", 14155735);
    insert.setInt32("PLineColor1", 0x7900);
    insert.setInt32("PLineColor2", 0x7900);
    insert.setInt32("DICSWITCH", oem ? 2 : 0);
    insert.setInt32("DicTekAuto", oem ? 2 : 1);
    insert.setInt32("DicTorAuto", oem ? 0 : 1);
    insert.execute();
}

// Answers false when opCode has no row. Otherwise each kColumns name is looked up in the SELECT *
// result, and a column the row lacks is skipped, so its integer stays absent and value() answers
// 0.
bool readSysDef(TDM& module, std::int32_t opCode, TSysDefRec& settings)
{
    auto query = module.CreateAccQuery("ACCDEF", false);
    auto& select = query->prepare("SELECT * FROM SYSDEF WHERE OPCODE=:OPCODE");
    select.setInt32("OPCODE", opCode);
    auto cursor = select.openCursor();
    if (!cursor.fetch()) {
        return false;
    }
    for (const SysDefColumn& column : kColumns) {
        const auto index = cursor.find(column.name);
        if (!index) {
            continue;
        }
        if (column.text) {
            const std::string value = cursor.getString(*index).value_or(std::string());
            if (column.name == "DataDir") {
                settings.DataDir = value;
            } else if (column.name == "PrinterName") {
                settings.PrinterName = value;
            } else if (column.name == "FontName") {
                settings.FontName = value;
            } else if (column.name == "ZenkaiDrive") {
                settings.ZenkaiDrive = value;
            } else {
                settings.SSTR = value;
            }
        } else {
            // Integers are keyed by column name; a NULL reads as 0.
            settings.integers[std::string(column.name)] = cursor.getInt32(*index).value_or(0);
        }
    }
    return true;
}

}  // namespace

SysDefDefaultColors& defaultSysDefColors()
{
    // One shared set of colors for the whole process, created on first use.
    static SysDefDefaultColors colors;
    return colors;
}

std::int32_t TSysDefRec::value(std::string_view column) const
{
    const auto found = integers.find(column);
    // A column that was never loaded answers 0, the same as a NULL column.
    return found == integers.end() ? 0 : found->second;
}

TSysDefRec& sysDefSettings()
{
    // The process-wide settings: fnGetSysDef replaces them as a whole on success, and fnPutSysDef
    // writes them back.
    static TSysDefRec settings;
    return settings;
}

std::span<const SysDefColumn> sysDefColumns()
{
    return kColumns;
}

// Answers true only when every read and the commit succeed. On a database error it reports
// kSysDefFailure and answers false, leaving ApplicationState and sysDefSettings as they were.
bool fnGetSysDef(TDM& module)
{
    TSystemDef& state = ApplicationState();
    try {
        fb::TransactionScope scope(module.IBTransactionDEF());
        TSysDefRec settings;
        // Another run of the operator may be creating the row at this moment.
        fb::retryWriteConflicts(module.IBTransactionDEF(), [&] {
            // Reads the row, inserts defaults if it is missing, then reads again; if the row is
            // still missing, the thrown error ends the load through the report below.
            if (!readSysDef(module, state.OperatorCode, settings)) {
                insertSysDef(module, state.OperatorCode);
                if (!readSysDef(module, state.OperatorCode, settings)) {
                    throw fb::DatabaseError("オペレータの設定(SYSDEF)を読み込めませんでした。");
                }
            }
        });
        // A gradient of 0 would paint the headers black.
        if (settings.value("ColHeaderGradColor1") == 0) {
            settings.integers["ColHeaderGradColor1"] = 16777215;
        }
        if (settings.value("ColHeaderGradColor2") == 0) {
            settings.integers["ColHeaderGradColor2"] = 12303291;
        }

        // SYSTEMINI record 10 gives the office: its SSTR lines NAME, JYUSHO and TEL, and RESERVE1
        // to RESERVE3. Without the record these stay empty strings and zeros.
        TSysIniRec office;
        office.REC = 10;
        std::string officeName;
        std::string officeAddress;
        std::string officeTel;
        std::array<std::int32_t, 3> officeValues{};
        if (readSysIni(module, office)) {
            officeName = lineValue(office.SSTR, "NAME");
            officeAddress = lineValue(office.SSTR, "JYUSHO");
            officeTel = lineValue(office.SSTR, "TEL");
            officeValues = {office.RESERVE[0], office.RESERVE[1], office.RESERVE[2]};
        }
        TSysIniRec permissions;
        permissions.REC = 20;
        // Record 20's RESERVE1, or 0 when the record is missing.
        const std::int32_t allDataPermitted =
            readSysIni(module, permissions) ? permissions.RESERVE[0] : 0;

        // funcGetSysReg takes part in this transaction; a value it cannot
        // read it reports itself and answers its default, and the load goes
        // on with that.
        const auto readRegistry = [&](std::string_view name, std::string_view type,
                                      std::int32_t opCode, std::string_view defaultText) {
            RegistryValue value;
            funcGetSysReg(module, name, type, value, opCode, defaultText);
            return value;
        };
        for (const RegistryDefault& entry : kOperatorRegistry) {
            settings.registry[std::string(entry.name)] =
                readRegistry(entry.name, entry.type, state.OperatorCode, entry.defaultText);
        }
        // Read under the group's code with number 9999 rather than the operator's own code: for
        // GroupId 3 that is 3 × 10000 + 9999 = 39999. The default is 1.
        const auto dataCheck = readRegistry("データ破損チェック区", regtype::kInteger,
                                            state.GroupId * 10000 + 9999, "1");
        const auto serverPlace =
            readRegistry("サーバのデータの場所", regtype::kInteger, state.OperatorCode, "0");
        // The commit comes before any assignment to the shared state, so a failure anywhere above
        // leaves the state unchanged.
        scope.commit();

        state.DataDir = settings.DataDir;
        state.SharedServerPath = settings.ZenkaiDrive;
        state.OfficeName = officeName;
        state.OfficeAddress = officeAddress;
        state.OfficeTel = officeTel;
        state.OfficeValues = officeValues;
        state.AllDataPermitted = allDataPermitted;
        state.DataCheckSetting = std::get<std::int32_t>(dataCheck);
        state.ServerDataPlace = std::get<std::int32_t>(serverPlace);
        // The settings go into the shared store only at the end, after all the values above are
        // published.
        sysDefSettings() = std::move(settings);
        return true;
    } catch (const fb::DatabaseError& error) {
        ReportDbError(error, "TDM.fnGetSysDef", kSysDefFailure, false);
    }
    return false;
}

// Rewrites the operator's SYSDEF row from sysDefSettings and then stores ServerDataPlace in the
// registry. When the UPDATE fails, the error is reported, the registry is not written and the
// answer is false.
bool fnPutSysDef(TDM& module)
{
    TSysDefRec& settings = sysDefSettings();
    // ApplicationState is the copy the program edits, so its DataDir and shared path are taken
    // into the settings before they are written.
    settings.DataDir = ApplicationState().DataDir;
    settings.ZenkaiDrive = ApplicationState().SharedServerPath;
    // Built from kColumns once per call, for example "UPDATE SYSDEF
    // SET\nDataDir=:DataDir,PrinterName=:PrinterName,…,SSTR=:SSTR\nWHERE OPCODE=:OPCODE".
    std::string sql = "UPDATE SYSDEF SET\n";
    bool first = true;
    for (const SysDefColumn& column : kColumns) {
        sql += first ? "" : ",";
        sql += std::string(column.name) + "=:" + std::string(column.name);
        first = false;
    }
    sql += "\nWHERE OPCODE=:OPCODE";
    try {
        auto query = module.CreateAccQuery("ACCDEF", false);
        // Every run of the operator rewrites the row at its close.
        fb::retryWriteConflicts(query->transaction(), [&] {
            // Prepared and bound inside the retried body, so every attempt sets all parameters
            // again.
            auto& update = query->prepare(sql);
            for (const SysDefColumn& column : kColumns) {
                if (!column.text) {
                    // Integer columns that were never loaded are written as 0 (value()).
                    update.setInt32(column.name, settings.value(column.name));
                }
            }
            update.setString("DataDir", settings.DataDir);
            update.setString("PrinterName", settings.PrinterName);
            update.setString("FontName", settings.FontName);
            update.setString("ZenkaiDrive", settings.ZenkaiDrive);
            update.setString("SSTR", settings.SSTR);
            // When no row has this OPCODE, nothing is updated and no row is inserted.
            update.setInt32("OPCODE", ApplicationState().OperatorCode);
            update.execute();
        });
    } catch (const fb::DatabaseError& error) {
        ReportDbError(error, "TDM.fnPutSysDef", "", false);
        return false;
    }
    // The data place is no SYSDEF column: the load reads it from the
    // operator's registry, so it is kept there.
    return PutSysReg(
        module, "サーバのデータの場所", regtype::kInteger,
        RegistryValue(std::in_place_type<std::int32_t>, ApplicationState().ServerDataPlace));
}

// The caller sets record.REC first. Answers false both for a missing row and after a reported
// error, so the answer alone does not tell the two apart.
bool GetSysIni(TDM& module, TSysIniRec& record)
{
    try {
        fb::TransactionScope scope(module.IBTransactionDEF(),
                                   fb::TransactionScope::OnFailure::Commit);
        const bool found = readSysIni(module, record);
        scope.commit();
        return found;
    } catch (const fb::DatabaseError& error) {
        ReportDbError(error, "TDM.GetSysIni", kSysDefFailure, false);
    }
    return false;
}

// Counts the rows with this REC, then updates when there is at least one and inserts otherwise,
// all in one transaction committed after the write.
bool SetSysIni(TDM& module, const TSysIniRec& record)
{
    try {
        auto query = module.CreateAccQuery("ACCDEF", false);
        fb::TransactionScope scope(query->transaction());
        auto& count = query->prepare("SELECT COUNT(REC) AS RECCNT FROM SYSTEMINI\nWHERE REC=:REC");
        count.setInt32("REC", record.REC);
        const std::int64_t rows = fetchRecordCount(count);
        // Only the chosen branch of the conditional is prepared.
        auto& write =
            rows > 0 ? query->prepare(
                           "UPDATE SYSTEMINI SET RESERVE1=:RESERVE1,RESERVE2=:RESERVE2,"
                           "RESERVE3=:RESERVE3,RESERVE4=:RESERVE4,RESERVE5=:RESERVE5,"
                           "SSTR=:SSTR\nWHERE REC=:REC")
                     : query->prepare(
                           "INSERT INTO "
                           "SYSTEMINI(REC,RESERVE1,RESERVE2,RESERVE3,RESERVE4,RESERVE5,SSTR)\n"
                           "VALUES(:REC,:RESERVE1,:RESERVE2,:RESERVE3,:RESERVE4,:RESERVE5,:SSTR)");
        write.setInt32("REC", record.REC);
        for (std::size_t i = 0; i < record.RESERVE.size(); ++i) {
            write.setInt32("RESERVE" + std::to_string(i + 1), record.RESERVE[i]);
        }
        write.setString("SSTR", record.SSTR);
        write.execute();
        scope.commit();
        return true;
    } catch (const fb::DatabaseError& error) {
        ReportDbError(
            error, "TDM.SetSysIni",
            "システム情報の書き込みに失敗しました。\r現在のシステム設定は保存されません。", false);
    }
    return false;
}

// Deletes only the operator's rows whose ATTACHMENTID is this one, so a record that another
// attachment has taken over stays. Finding no row still answers true.
bool DeleteLogonInfo(TDM& module, std::int64_t attachmentId)
{
    try {
        auto query = module.CreateAccQuery("ACCDEF", false);
        // Another run of the operator on this computer may be writing the
        // record at this moment.
        fb::retryWriteConflicts(query->transaction(), [&] {
            auto& remove = query->prepare(
                "DELETE FROM LOGONUSERLIST WHERE OPCODE=:OPCODE AND ATTACHMENTID=:ATTACHMENTID");
            remove.setInt32("OPCODE", ApplicationState().OperatorCode);
            remove.setInt64("ATTACHMENTID", attachmentId);
            remove.execute();
        });
        return true;
    } catch (const fb::DatabaseError& error) {
        ReportDbError(error, "TDM.DeleteLogonInfo", "ログイン情報の削除に失敗しました。", false);
    }
    return false;
}

// text is cleared first, so a missing row and a reported error both leave it "". A missing row
// still answers true.
bool GetStyleText(TDM& module, std::int32_t opCode, std::string_view style, std::string& text)
{
    text.clear();
    try {
        auto query = module.CreateAccQuery("ACCDEF", false);
        fb::TransactionScope scope(query->transaction(), fb::TransactionScope::OnFailure::Commit);
        auto& select = query->prepare(
            "SELECT SSTR FROM STYLECOLOR\n"
            "WHERE OPCODE=:OPCODE AND STYLENAME=:STYLENAME");
        select.setInt32("OPCODE", opCode);
        select.setString("STYLENAME", style);
        auto cursor = select.openCursor();
        if (cursor.fetch()) {
            text = cursor.getString("SSTR").value_or(std::string());
            cursor.close();
        }
        scope.commit();
        return true;
    } catch (const fb::DatabaseError& error) {
        ReportDbError(error, "TDM.GetStyleText", "", false);
    }
    return false;
}

// Upserts one style row: colors[0] to colors[4] go to LINECOLOR1 to LINECOLOR5, and colors[5] and
// colors[6] go to NETCOLOR1 and NETCOLOR2. It updates when a row with this OPCODE and STYLENAME
// exists and inserts otherwise.
bool PutStyle(TDM& module, std::int32_t opCode, std::string_view style, const StyleColors& colors,
              std::string_view text)
{
    try {
        auto query = module.CreateAccQuery("ACCDEF", false);
        fb::TransactionScope scope(query->transaction());
        auto& count = query->prepare(
            "SELECT COUNT(OPCODE) AS RECCNT FROM STYLECOLOR\n"
            "WHERE OPCODE=:OPCODE AND STYLENAME=:STYLENAME");
        count.setInt32("OPCODE", opCode);
        count.setString("STYLENAME", style);
        const std::int64_t rows = fetchRecordCount(count);
        auto& write =
            rows > 0
                ? query->prepare(
                      "UPDATE STYLECOLOR SET LINECOLOR1=:LINECOLOR1,LINECOLOR2=:LINECOLOR2,"
                      "LINECOLOR3=:LINECOLOR3,LINECOLOR4=:LINECOLOR4,LINECOLOR5=:LINECOLOR5,\n"
                      "NETCOLOR1=:NETCOLOR1,NETCOLOR2=:NETCOLOR2,SSTR=:SSTR\n"
                      "WHERE OPCODE=:OPCODE AND STYLENAME=:STYLENAME")
                : query->prepare(
                      "INSERT INTO STYLECOLOR(OPCODE,STYLENAME,LINECOLOR1,LINECOLOR2,LINECOLOR3,"
                      "LINECOLOR4,LINECOLOR5,NETCOLOR1,NETCOLOR2,SSTR)\n"
                      "VALUES(:OPCODE,:STYLENAME,:LINECOLOR1,:LINECOLOR2,:LINECOLOR3,:LINECOLOR4,"
                      ":LINECOLOR5,:NETCOLOR1,:NETCOLOR2,:SSTR)");
        write.setInt32("OPCODE", opCode);
        write.setString("STYLENAME", style);
        for (std::size_t i = 0; i < 5; ++i) {
            write.setInt32("LINECOLOR" + std::to_string(i + 1), colors[i]);
        }
        write.setInt32("NETCOLOR1", colors[5]);
        write.setInt32("NETCOLOR2", colors[6]);
        write.setString("SSTR", text);
        write.execute();
        scope.commit();
        return true;
    } catch (const fb::DatabaseError& error) {
        ReportDbError(error, "TDM.PutStyle", "", false);
    }
    return false;
}

// Replaces EraTable with the GENGO rows, sorted by YEAROFFSET from highest to lowest. An empty
// table or a read error loads the built-in eras instead, and that error is not reported.
void LoadEraTable(TDM& module)
{
    TGengoArray eras;
    try {
        auto query = module.CreateAccQuery("ACCDEF", false);
        fb::TransactionScope scope(query->transaction(), fb::TransactionScope::OnFailure::Commit);
        {
            auto cursor = query->prepare("SELECT COUNT(*) AS RECCNT FROM GENGO").openCursor();
            if (cursor.fetch()) {
                const auto count = cursor.getInt64("RECCNT").value_or(0);
                // The count only sizes the reservation, and only for 1 to 999 rows; the loop below
                // decides the real contents.
                if (count > 0 && count < 1000) {
                    eras.reserve(static_cast<std::size_t>(count));
                }
            }
        }
        auto cursor = query
                          ->prepare(
                              "SELECT GNAME,GSIGN,STARTDATE,YEAROFFSET FROM GENGO\n"
                              "ORDER BY YEAROFFSET DESC")
                          .openCursor();
        while (cursor.fetch()) {
            TGengoRec era;
            era.eraName = cursor.getString("GNAME").value_or(std::string());
            era.eraSign = cursor.getString("GSIGN").value_or(std::string());
            era.startDate = cursor.getDate("STARTDATE").value_or(Date{});
            era.startYear = cursor.getInt32("YEAROFFSET").value_or(0);
            eras.push_back(std::move(era));
        }
        scope.commit();
    } catch (const fb::DatabaseError&) {
        // The built-in table serves instead.
        eras.clear();
    }
    // A read error also lands here, because the catch empties the list.
    if (eras.empty()) {
        LoadBuiltinEras();
    } else {
        EraTable() = std::move(eras);
    }
}

}  // namespace rendo
