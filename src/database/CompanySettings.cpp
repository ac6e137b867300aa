/*
 * Loads the description of the connected company data set into a ConnectedDataInfoRec and answers
 * questions about that data. fnGetAccInfo does the load under one scope on IBTransactionDAT. It
 * copies the single ACCDEF1 row column by column, derives names and period values, and reads the
 * system accounts, registry values, data version and stored passwords. The caller's record is
 * replaced only after the commit. Smaller helpers check catalogue tables, operator rights and
 * journal counts, each on a fresh query under its own transaction scope.
 */
#include "database/CompanySettings.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <utility>

#include "common/Amount.h"
#include "common/ApplicationState.h"
#include "common/UserMessages.h"
#include "database/AccReg.h"
#include "database/ErrorReporter.h"
#include "database/TDM.h"
#include "firebird/Cursor.h"
#include "firebird/DatabaseError.h"
#include "firebird/Statement.h"
#include "firebird/TransactionScope.h"

namespace rendo {
namespace {

constexpr const char* kDataTypeMessage =
    "このプログラムでは、該当のデータタイプを処理することが出来ません。";
constexpr const char* kCodeTypeMessage =
    "このプログラムでは、該当のコードタイプを処理することが出来ません。";
constexpr std::string_view kBasicGroup = "基本設定";

// Counts months from year zero so that shifts cross year ends, then clamps the day to the target
// month. For 2023-01-31 plus 1: index 2023*12+0+1 gives year 2023, month 2, day min(31,28)=28. A
// null date stays null.
Date shiftMonths(Date date, int months)
{
    if (date.isNull()) {
        return date;
    }
    const int index = date.year() * 12 + (date.month() - 1) + months;
    const int year = index / 12;
    const int month = index % 12 + 1;
    const int day = std::min(date.day(), Date::daysInMonth(year, month));
    return Date::fromYmd(year, month, day).value_or(Date{});
}

std::string text(const fb::Cursor& cursor, std::string_view column)
{
    return cursor.getString(column).value_or(std::string());
}

std::int32_t integer(const fb::Cursor& cursor, std::string_view column)
{
    return cursor.getInt32(column).value_or(0);
}

Date date(const fb::Cursor& cursor, std::string_view column)
{
    return cursor.getDate(column).value_or(Date{});
}

// Rounds the stored rate through RoundAmount and keeps the whole-yen part; NULL reads as zero.
std::int64_t wholeRate(const fb::Cursor& cursor, std::string_view column)
{
    return RoundAmount(1, cursor.getAmount(column).value_or(Amount{})).wholeYen();
}

// Tells a column absent from the row (nullopt) apart from one that is present but NULL (0).
std::optional<std::int32_t> optionalInteger(const fb::Cursor& cursor, std::string_view column)
{
    if (const auto index = cursor.find(column)) {
        return cursor.getInt32(*index).value_or(0);
    }
    return std::nullopt;
}

// A %d of an int32 needs at most 11 characters, so three numbers and two dots fit the 48-byte
// buffer.
std::string versionText(std::int32_t major, std::int32_t minor1, std::int32_t minor2)
{
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%d.%d.%d", major, minor1, minor2);
    return buffer;
}

// Letters, digits, '_' and '$' only, because the name is spliced into the SQL text rather than
// bound.
bool isPlainName(std::string_view name)
{
    if (name.empty()) {
        return false;
    }
    for (const char c : name) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                        (c >= '0' && c <= '9') || c == '_' || c == '$';
        if (!ok) {
            return false;
        }
    }
    return true;
}

// Columns are read by name, so their order in ACCDEF1 does not matter; NULLs become "", 0 or a
// null date.
void copyColumns(const fb::Cursor& row, ConnectedDataInfoRec& info)
{
    info.GROUPID = integer(row, "GROUPID");
    info.ENTTEXT = text(row, "ENTTEXT");
    info.TANTOU = integer(row, "TANTOU");
    info.GYOUSHU = text(row, "GYOUSHU");
    info.DATATYPE = integer(row, "DATATYPE");
    info.CODETYPE = integer(row, "CODETYPE");
    info.SCODE1 = text(row, "SCODE1");
    info.SCODE2 = text(row, "SCODE2");
    info.SKANA = text(row, "SKANA");
    info.SHOUGOU = text(row, "SHOUGOU");
    info.POST = text(row, "POST");
    info.ADD1 = text(row, "ADD1");
    info.ADD2 = text(row, "ADD2");
    info.TEL = text(row, "TEL");
    info.AO_ADD1 = text(row, "AO_ADD1");
    info.AO_ADD2 = text(row, "AO_ADD2");
    info.AO_KANA = text(row, "AO_KANA");
    info.AO_SIMEI = text(row, "AO_SIMEI");
    info.AO_GYOUSHU = text(row, "AO_GYOUSHU");
    info.AO_YAGO = text(row, "AO_YAGO");
    info.AO_KANYU = text(row, "AO_KANYU");
    info.AO_TEL = text(row, "AO_TEL");
    info.AO_SHOKUGYO1 = text(row, "AO_SHOKUGYO1");
    info.AO_SHOKUGYO2 = text(row, "AO_SHOKUGYO2");
    info.MAIL = text(row, "MAIL");
    info.zzKISHU = date(row, "zzKISHU");
    info.zKISHU = date(row, "zKISHU");
    info.NENDO = integer(row, "NENDO");
    info.KISHU = date(row, "KISHU");
    info.KIMATU = date(row, "KIMATU");
    info.KAISI = date(row, "KAISI");
    info.SIME = integer(row, "SIME");
    info.KAISINO = integer(row, "KAISINO");
    info.GENGOU_FLG = integer(row, "GENGOU_FLG");
    info.GENGOU_HOSEI = integer(row, "GENGOU_HOSEI");
    info.GENGOU_NAME = text(row, "GENGOU_NAME");
    for (std::size_t i = 0; i < info.YAKUMEI.size(); ++i) {
        info.YAKUMEI[i] = text(row, "YAKUMEI" + std::to_string(i + 1));
    }
    for (std::size_t i = 0; i < info.OLD_TAX_RATE.size(); ++i) {
        const std::string n = std::to_string(i + 1);
        info.OLD_TAX_RATE[i] = wholeRate(row, "OLD_TAX_RATE" + n);
        info.NEW_TAX_RATE[i] = wholeRate(row, "NEW_TAX_RATE" + n);
        info.CHG_DAYS[i] = date(row, "CHG_DAYS" + n);
    }
    info.KANSA_FIXDATE = date(row, "KANSA_FIXDATE");
    info.KANSA_DATE = date(row, "KANSA_DATE");
    info.CALCU = integer(row, "CALCU");
    info.TAXU_HASUU = integer(row, "TAXU_HASUU");
    info.TAXH_HASUU = integer(row, "TAXH_HASUU");
    info.TAXDEFUH = integer(row, "TAXDEFUH");
    info.TAXKANNI = integer(row, "TAXKANNI");
    info.TAXJIGYOU = integer(row, "TAXJIGYOU");
    info.GENKAPRINT = integer(row, "GENKAPRINT");
    info.KANSA_LOCK = integer(row, "KANSA_LOCK");
    info.TEGATADICSW = integer(row, "TEGATADICSW");
    info.CASHFLOWSW = integer(row, "CASHFLOWSW");
    info.SDAI_HASUU1 = integer(row, "SDAI_HASUU1");
    info.SDAI_HASUU2 = integer(row, "SDAI_HASUU2");
    info.CONVERT = integer(row, "CONVERT");
    info.SHOUHYOU = integer(row, "SHOUHYOU");
    info.SITEN = integer(row, "SITEN");
    info.BUMON = integer(row, "BUMON");
    info.DATALOCK = integer(row, "DATALOCK");
    info.FUMEI_KCODE = integer(row, "FUMEI_KCODE");
    info.GENKA_USE = integer(row, "GENKA_USE");
    // Only the first five words are read unconditionally; the sixth depends on its column being
    // present.
    for (std::size_t i = 0; i < 5; ++i) {
        info.GENKA_HWORD[i] = text(row, "GENKA_HWORD" + std::to_string(i + 1));
    }
    info.PASWORD = text(row, "PASWORD");

    // These columns may be absent from the row. Absent ones get 0 or "", except the KURIKOSI
    // values.
    info.KESSAN_KIKAN = optionalInteger(row, "KESSAN_KIKAN").value_or(0);
    info.CASHFLOW_KIKAN1 = optionalInteger(row, "CASHFLOW_KIKAN1").value_or(0);
    info.CASHFLOW_KIKAN2 = optionalInteger(row, "CASHFLOW_KIKAN2").value_or(0);
    info.SDAI_HASUU3 = optionalInteger(row, "SDAI_HASUU3").value_or(0);
    info.GENKA_HWORD[5] = row.find("GENKA_HWORD6") ? text(row, "GENKA_HWORD6") : std::string();
    info.WEB_HOLDER = row.find("WEB_HOLDER") ? text(row, "WEB_HOLDER") : std::string();
    // The KURIKOSI values fall back to TAXDEFUH, which must already have been assigned above.
    info.KURIKOSI1 = optionalInteger(row, "KURIKOSI1").value_or(info.TAXDEFUH);
    info.KURIKOSI2 = optionalInteger(row, "KURIKOSI2").value_or(info.TAXDEFUH);
}

// A name with no ACCDEF2/KAMOKUMST match still stores a default-constructed SystemAccount under
// key. The key may differ from the name, as in the medical-corporation case.
void SetSystemCode(TDM& module, std::string_view name, ConnectedDataInfoRec& info,
                   std::string_view key)
{
    auto query = module.CreateAccQuery("ACCDAT", false);
    auto& select = query->prepare(
        "SELECT A.KCODE,K.USERCODE FROM ACCDEF2 A\n"
        "INNER JOIN KAMOKUMST K ON (A.KCODE=K.KCODE)\n"
        "WHERE A.KNAME=:NAME");
    select.setString("NAME", name);
    SystemAccount account;
    auto cursor = select.openCursor();
    if (cursor.fetch()) {
        account.code = integer(cursor, "KCODE");
        account.userCode = text(cursor, "USERCODE");
    }
    info.SystemAccounts[std::string(key)] = account;
}

// An empty string when no KAMOKUMST row has the code.
std::string GetUserCode(TDM& module, std::int32_t code)
{
    auto query = module.CreateAccQuery("ACCDAT", false);
    auto& select = query->prepare("SELECT USERCODE FROM KAMOKUMST\nWHERE KCODE=:KCODE");
    select.setInt32("KCODE", code);
    auto cursor = select.openCursor();
    return cursor.fetch() ? text(cursor, "USERCODE") : std::string();
}

// Returns silently when the table is missing. A missing row leaves the fields as they were.
void ReadTusinId(TDM& module, std::int32_t rec, ConnectedDataInfoRec& info)
{
    if (!fnExistence_Table(module, "TUSIN_ID")) {
        return;
    }
    auto query = module.CreateAccQuery("ACCDAT", false);
    auto& select = query->prepare("SELECT REC,HOLDER,PASWORD FROM TUSIN_ID\nWHERE REC=:REC");
    select.setInt32("REC", rec);
    auto cursor = select.openCursor();
    if (cursor.fetch()) {
        info.TusinHolder = text(cursor, "HOLDER");
        info.TusinPassword = text(cursor, "PASWORD");
    }
}

// Goes through GetAccReg, so a missing row is created with defaultText. std::get matches because
// the integer type always converts to int32.
std::int32_t registryInteger(TDM& module, std::string_view group, std::string_view name,
                             std::string_view defaultText = "0")
{
    RegistryValue value;
    GetAccReg(module, group, name, regtype::kInteger, value, defaultText);
    return std::get<std::int32_t>(value);
}

// The extra accounts depend on DATATYPE and IsMedicalCorp, so derivePeriodValues must set
// IsMedicalCorp before this runs.
void readSystemAccounts(TDM& module, ConnectedDataInfoRec& info)
{
    for (const char* name : {"現金", "仮払消費税", "仮受消費税", "繰越利益剰余金", "諸口"}) {
        SetSystemCode(module, name, info, name);
    }
    if (info.DATATYPE == 1) {
        for (const char* name : {"受取手形", "割引手形", "裏書手形"}) {
            SetSystemCode(module, name, info, name);
        }
    } else if (info.DATATYPE == 2) {
        for (const char* name : {"事業主貸", "事業主借", "元入金"}) {
            SetSystemCode(module, name, info, name);
        }
    } else if (info.IsMedicalCorp) {
        for (const char* name : {"給料", "賞与", "賞与引当金繰入額", "退職給付費用"}) {
            SetSystemCode(module, name, info, name);
        }
        // Stands in for the retained earnings of other data kinds.
        SetSystemCode(module, "前期繰越利益", info, "繰越利益剰余金");
    }
    // FUMEI_KCODE comes from ACCDEF1; an unknown code gives an empty user code.
    info.FumeiUserCode = GetUserCode(module, info.FUMEI_KCODE);
}

void readRegistry(TDM& module, ConnectedDataInfoRec& info)
{
    // Each read creates its row with the default when it is missing, so loading the settings can
    // also write to ACCREG.
    info.KakoMeisaiTorikomi = registryInteger(module, kBasicGroup, "過去明細取り込み");
    // Only this read tolerates a database error, falling back to 0; every other read here
    // propagates its error.
    try {
        info.GassanKubun = registryInteger(module, kBasicGroup, "合算データ区分");
    } catch (const fb::DatabaseError&) {
        info.GassanKubun = 0;
    }
    info.GassanCount = registryInteger(module, kBasicGroup, "合算データ数");
    info.IkkatsuZeinuki = registryInteger(module, kBasicGroup, "一括税抜処理");
    // Read first, then reset to 0 in the data set; info keeps the value that was stored before.
    PutAccReg(module, kBasicGroup, "一括税抜処理", regtype::kInteger, std::int32_t{0});
    info.KamokuKeta = registryInteger(module, kBasicGroup, "科目コード桁数");
    info.HojoKeta = registryInteger(module, kBasicGroup, "補助コード桁数");
    info.BumonKeta = registryInteger(module, kBasicGroup, "部門コード桁数");
    info.PrintKikanUse = registryInteger(module, kBasicGroup, "印刷用期間使用区分");
    RegistryValue value;
    // The default "0" is converted through TextToDate. The same value variable is reused and
    // overwritten by each call.
    GetAccReg(module, kBasicGroup, "印刷用期間（期首）", regtype::kDate, value, "0");
    info.PrintKikanStart = std::get<Date>(value);
    GetAccReg(module, kBasicGroup, "印刷用期間（期末）", regtype::kDate, value, "0");
    info.PrintKikanEnd = std::get<Date>(value);
    info.KobetsuGenkaUse = registryInteger(module, kBasicGroup, "個別原価使用区分");
    GetAccReg(module, kBasicGroup, "個別原価別名", regtype::kText, value, "個別原価");
    info.KobetsuGenkaName = std::get<std::string>(value);
    info.KobetsuGenkaKeta = registryInteger(module, kBasicGroup, "個別原価コード桁数");
    // Only read so that the rows exist for the accounting program.
    registryInteger(module, "減価償却設定", "250%定率法で償却する経過措置");
    registryInteger(module, "減価償却設定", "200%定率法で償却する経過措置");
}

// The enciphered data passwords as stored; a data set without one has no
// row, and none is made for it.
void readDataPasswords(TDM& module, std::int32_t dataMajor, ConnectedDataInfoRec& info)
{
    info.DataPassword = readAccRegText(module, kBasicGroup, "データパスワード");
    info.DataPasswordV2.reset();
    // The V2 password is looked up only when the newest ACCVERSION major is 7 or above; otherwise
    // it stays empty.
    if (dataMajor >= 7) {
        info.DataPasswordV2 = readAccRegText(module, kBasicGroup, "データパスワードV2");
    }
}

// Whether a count over the catalogue is above 0; false on a failure
// (reported).
bool catalogueHasRows(TDM& module, std::string_view sql,
                      std::initializer_list<std::pair<std::string_view, std::string_view>> texts,
                      std::string_view where, std::string_view message)
{
    // Binds each name/value pair as a string. A failure is reported and answered as false, so
    // callers cannot tell an error from an empty count.
    try {
        auto query = module.CreateAccQuery("ACCDAT", false);
        fb::TransactionScope scope(query->transaction(), fb::TransactionScope::OnFailure::Commit);
        auto& select = query->prepare(sql);
        for (const auto& [name, value] : texts) {
            select.setString(name, value);
        }
        auto cursor = select.openCursor();
        // Reads column 0 by position, so the SQL must select the count first.
        const bool found = cursor.fetch() && cursor.getInt64(0u).value_or(0) > 0;
        cursor.close();
        scope.commit();
        return found;
    } catch (const fb::DatabaseError& error) {
        ReportDbError(error, where, message, false);
    }
    return false;
}

// A journal count of all branches (allSql) or of one (branchSql); failures
// are reported and propagate.
std::int64_t journalCount(TDM& module, std::string_view branch, std::string_view allSql,
                          std::string_view branchSql, std::string_view where)
{
    try {
        auto query = module.CreateAccQuery("ACCDAT", false);
        fb::TransactionScope scope(query->transaction(), fb::TransactionScope::OnFailure::Commit);
        // An empty branch selects allSql with no parameter; otherwise branchSql must declare
        // :SCODE.
        fb::Statement& select = query->prepare(branch.empty() ? allSql : branchSql);
        if (!branch.empty()) {
            select.setString("SCODE", branch);
        }
        auto cursor = select.openCursor();
        // A missing row or a NULL sum reads as 0.
        const std::int64_t count = cursor.fetch() ? cursor.getInt64("SWKCNT").value_or(0) : 0;
        cursor.close();
        scope.commit();
        return count;
    } catch (const fb::DatabaseError& error) {
        ReportDbError(error, where, "", false);
        // Reported here and then rethrown, unlike catalogueHasRows.
        throw;
    }
}

}  // namespace

ConnectedDataInfoRec& ConnectedDataInfo()
{
    // One process-wide record, created on first use.
    static ConnectedDataInfoRec info;
    return info;
}

std::string DataTypeName(std::int32_t dataType)
{
    switch (dataType) {
        case 1:
            return "法人";
        case 2:
            return "個人";
        case 3:
            return "医療法人";
        default:
            // Any other kind throws DataKindError carrying the value.
            throw DataKindError(std::string(kDataTypeMessage) +
                                "(DataType=" + std::to_string(dataType) + ")");
    }
}

// combined joins the kind and the code name with '／' unless the code name is empty. For example,
// (2,2,true) gives 個人／不動産, while (1,1,true) gives 法人 alone.
std::string CodeTypeName(std::int32_t dataType, std::int32_t codeType, bool combined)
{
    if (combined) {
        const std::string kind = DataTypeName(dataType);
        const std::string code = CodeTypeName(dataType, codeType, false);
        return code.empty() ? kind : kind + "／" + code;
    }
    switch (dataType) {
        case 1:
        case 3:
            // Kinds 1 and 3 accept only code type 1, which has no name of its own.
            if (codeType == 1) {
                return {};
            }
            throw DataKindError(std::string(kDataTypeMessage) +
                                "(CodeType=" + std::to_string(codeType) + ")");
        case 2:
            switch (codeType) {
                case 1:
                    return "一般";
                case 2:
                    return "不動産";
                case 3:
                    return "クリニック";
                case 4:
                    return "農業";
                default:
                    throw DataKindError(std::string(kCodeTypeMessage) +
                                        "(CodeType=" + std::to_string(codeType) + ")");
            }
        default:
            throw DataKindError(std::string(kDataTypeMessage) +
                                "(DataType=" + std::to_string(dataType) + ")");
    }
}

// A sime outside 1..28 other than 99 returns the date unchanged. A date after the closing day
// moves to the next month. With sime 20, 2024-03-25 gives 2024-04-20 and 2024-03-10 gives
// 2024-03-20. With sime 99, 2024-03-10 gives 2024-03-31.
Date monthDateOf(Date value, std::int32_t sime)
{
    if (value.isNull() || ((sime < 1 || sime > 28) && sime != 99)) {
        return value;
    }
    Date month = value;
    if (sime != 99 && sime < value.day()) {
        month = shiftMonths(value, 1);
    }
    const int last = Date::daysInMonth(month.year(), month.month());
    const int day = sime == 99 ? last : sime;
    return Date::fromYmd(month.year(), month.month(), day).value_or(month);
}

std::int32_t monthDistance(Date from, Date to, std::int32_t sime)
{
    const Date p = monthDateOf(from, sime);
    const Date q = monthDateOf(to, sime);
    // Whole months between the two closing dates. With sime 99, from 2024-04-01 to 2025-03-31:
    // (2025-2024)*12 + 3 - 4 = 11.
    return (q.year() - p.year()) * 12 + q.month() - p.month();
}

// The month's position with one extra position after every third month: 1 gives 0, 3 gives 2, 4
// gives 4, 12 gives 14. Values out of range give 0.
std::int32_t startSlotOf(std::int32_t kaisino)
{
    if (kaisino < 1 || kaisino > 12) {
        return 0;
    }
    const std::int32_t month = kaisino - 1;
    return month + month / 3;
}

// The same spacing plus one: lastMonthNo 11 gives 11+3+1=15, and 0 gives 1. Values out of range
// give -1.
std::int32_t endSlotOf(std::int32_t lastMonthNo)
{
    if (lastMonthNo < 0 || lastMonthNo > 11) {
        return -1;
    }
    return lastMonthNo + lastMonthNo / 3 + 1;
}

void derivePeriodValues(ConnectedDataInfoRec& info)
{
    // Set first because readSystemAccounts branches on it.
    info.IsMedicalCorp = info.DATATYPE == 3 && info.CODETYPE == 1;
    info.FirstMonthNo = monthDistance(info.KISHU, info.KAISI, info.SIME);
    info.LastMonthNo = monthDistance(info.KISHU, info.KIMATU, info.SIME);
    info.StartSlot = startSlotOf(info.KAISINO);
    info.EndSlot = endSlotOf(info.LastMonthNo);

    FiscalYearRange& current = info.FiscalYears[0];
    current = {info.KISHU, info.KIMATU, info.KAISI};
    FiscalYearRange& previous = info.FiscalYears[1];
    // A null stored previous start falls back to twelve months before KISHU. The previous year
    // ends the day before KISHU.
    previous.start = info.zKISHU.isNull() ? shiftMonths(info.KISHU, -12) : info.zKISHU;
    previous.end = info.KISHU.isNull() ? Date{} : info.KISHU.addDays(-1);
    previous.dataStart = previous.start;
    FiscalYearRange& before = info.FiscalYears[2];
    // The year before is built from the previous year's start in the same way, so the previous
    // year must be filled in first.
    before.start = info.zzKISHU.isNull() ? shiftMonths(previous.start, -12) : info.zzKISHU;
    before.end = previous.start.isNull() ? Date{} : previous.start.addDays(-1);
    before.dataStart = before.start;
}

bool fnGetAccInfo(TDM& module, ConnectedDataInfoRec& info)
{
    try {
        fb::TransactionScope scope(module.IBTransactionDAT(),
                                   fb::TransactionScope::OnFailure::Commit);
        // Everything is loaded into a local record and moved into info only after the commit, so a
        // failure leaves info as it was.
        ConnectedDataInfoRec loaded;
        {
            auto query = module.CreateAccQuery("ACCDAT", false);
            auto cursor = query->prepare("SELECT * FROM ACCDEF1").openCursor();
            if (!cursor.fetch()) {
                // A missing ACCDEF1 row fails through std::runtime_error, which is caught below.
                throw std::runtime_error("基本設定(ACCDEF1)のレコードが見つかりませんでした。");
            }
            copyColumns(cursor, loaded);
        }
        loaded.DataTypeName = DataTypeName(loaded.DATATYPE);
        loaded.CodeTypeName = CodeTypeName(loaded.DATATYPE, loaded.CODETYPE, true);
        // Total names for five fixed groups, each read from the PLUSNAME column of ACCTOTALNAME.
        for (const char* group : {"5880", "5580", "5680", "5780", "5688"}) {
            loaded.TotalPlusNames[group] = fnGetAccTotalName(module, group, "PLUSNAME");
        }
        // Must run before readSystemAccounts, which branches on IsMedicalCorp.
        derivePeriodValues(loaded);
        readSystemAccounts(module, loaded);
        ReadTusinId(module, 1, loaded);
        readRegistry(module, loaded);
        {
            auto query = module.CreateAccQuery("ACCDAT", false);
            // The highest version row is taken. With no rows the version is 0.0.0 and major is 0,
            // so no V2 password is read.
            auto cursor = query
                              ->prepare(
                                  "SELECT MAJOR,MINOR1,MINOR2 FROM ACCVERSION\n"
                                  "ORDER BY MAJOR DESC,MINOR1 DESC,MINOR2 DESC")
                              .openCursor();
            std::int32_t major = 0;
            if (cursor.fetch()) {
                major = integer(cursor, "MAJOR");
                loaded.DataVersion =
                    versionText(major, integer(cursor, "MINOR1"), integer(cursor, "MINOR2"));
            } else {
                loaded.DataVersion = versionText(0, 0, 0);
            }
            cursor.close();
            readDataPasswords(module, major, loaded);
        }
        scope.commit();
        info = std::move(loaded);
        return true;
    } catch (const fb::DatabaseError& error) {
        // Database errors and other exceptions are reported in different ways; both answer false.
        ReportDbError(error, "TDM.fnGetAccInfo", "基本情報の取得に失敗しました。\r", false);
    } catch (const std::exception& error) {
        ShowErrorDetail("基本情報の取得に失敗しました。\r", error.what(), MessageKind::Error);
    }
    return false;
}

std::string fnGetDataBaseVer(TDM& module)
{
    try {
        auto query = module.CreateAccQuery("ACCDAT", false);
        fb::TransactionScope scope(query->transaction(), fb::TransactionScope::OnFailure::Commit);
        // Unlike fnGetAccInfo, this reads the row with REC=1, not the highest version. Any failure
        // gives 0.0.0.
        auto cursor =
            query->prepare("SELECT MAJOR,MINOR1,MINOR2 FROM ACCVERSION WHERE REC=1").openCursor();
        std::string result = versionText(0, 0, 0);
        if (cursor.fetch()) {
            result = versionText(integer(cursor, "MAJOR"), integer(cursor, "MINOR1"),
                                 integer(cursor, "MINOR2"));
            cursor.close();
        }
        scope.commit();
        return result;
    } catch (const fb::DatabaseError& error) {
        ReportDbError(error, "TDM.fnGetDataBaseVer",
                      "データベースのバージョンの取得に失敗しました。", false);
    }
    return versionText(0, 0, 0);
}

bool HasFullRights()
{
    return HasFullRights(publishedLogonOperator());
}

bool HasFullRights(const LogonOperator& logonOperator)
{
    // Any one of three is enough: the global AllDataPermitted flag, the operator's jimusho flag,
    // or job level 9.
    return ApplicationState().AllDataPermitted == 1 || logonOperator.jimusho ||
           logonOperator.jobLevel == 9;
}

bool HasDataRights(TDM& module)
{
    return HasDataRights(module, publishedLogonOperator());
}

bool HasDataRights(TDM& module, const LogonOperator& logonOperator)
{
    if (HasFullRights(logonOperator)) {
        return true;
    }
    // Without full rights the operator needs an OPDEFSISETU row that joins an OPLICENSE row; an
    // error is reported and denies access.
    try {
        auto query = module.CreateAccQuery("ACCDAT", false);
        fb::TransactionScope scope(query->transaction(), fb::TransactionScope::OnFailure::Commit);
        auto& select = query->prepare(
            "SELECT OD.OPCODE,OD.SCODE FROM OPDEFSISETU OD\n"
            "INNER JOIN OPLICENSE OL ON (OD.OPCODE=OL.OPCODE)\n"
            "WHERE OD.OPCODE=:OPCODE");
        select.setInt32("OPCODE", logonOperator.code);
        auto cursor = select.openCursor();
        const bool found = cursor.fetch();
        cursor.close();
        scope.commit();
        return found;
    } catch (const fb::DatabaseError& error) {
        ReportDbError(error, "TDM.HasDataRights", "", false);
    }
    return false;
}

std::string fnGetAccTotalName(TDM& module, std::string_view group, std::string_view column)
{
    // A column name that is not plain gives "" without querying, since it is spliced into the SQL.
    if (!isPlainName(column)) {
        return {};
    }
    try {
        auto query = module.CreateAccQuery("ACCDAT", false);
        fb::TransactionScope scope(query->transaction(), fb::TransactionScope::OnFailure::Commit);
        auto& select = query->prepare("SELECT " + std::string(column) +
                                      " FROM ACCTOTALNAME\nWHERE KGROUP=:KGROUP");
        select.setString("KGROUP", group);
        std::string result;
        auto cursor = select.openCursor();
        // Every row is fetched and the last row's value is kept; no rows give "".
        while (cursor.fetch()) {
            result = cursor.getText(0u).value_or(std::string());
        }
        scope.commit();
        return result;
    } catch (const fb::DatabaseError& error) {
        ReportDbError(error, "TDM.fnGetAccTotalName", "集計名称の取得に失敗しました。", false);
    }
    return {};
}

bool fnExistence_Table(TDM& module, std::string_view table)
{
    // A table counts as existing when it has any row in RDB$RELATION_FIELDS. The name is compared
    // exactly, so it must match the catalogue's spelling.
    return catalogueHasRows(
        module, "SELECT Count(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME=:Table_NAME",
        {{"Table_NAME", table}}, "TDM.fnExistence_Table",
        "テーブルの存在情報の取得に失敗しました。");
}

bool fnExistence_Field(TDM& module, std::string_view table, std::string_view column)
{
    return catalogueHasRows(module,
                            "SELECT count(*) FROM RDB$RELATION_FIELDS WHERE "
                            "(RDB$RELATION_NAME=:TABLE_NAME) AND (RDB$FIELD_NAME=:FIELD_NAME )",
                            {{"TABLE_NAME", table}, {"FIELD_NAME", column}},
                            "TDM.fnExistence_Field",
                            "テーブル項目の存在情報の取得に失敗しました。");
}

std::int64_t GetYukouSiwakeCount(TDM& module, std::string_view branch)
{
    // An empty branch sums SIWAKECOUNT over the whole of SISETUMST.
    return journalCount(module, branch, "SELECT SUM(SIWAKECOUNT) AS SWKCNT FROM SISETUMST",
                        "SELECT SIWAKECOUNT AS SWKCNT FROM SISETUMST\nWHERE (SCODE=:SCODE)",
                        "TDM.GetYukouSiwakeCount");
}

std::int64_t GetUpDelSiwakeCount(TDM& module, std::string_view branch)
{
    // Counts SIWAKE rows with DELFLG 1 or 2 and TAISHAKU 1, for one branch or for all.
    return journalCount(module, branch,
                        "SELECT COUNT(REC) AS SWKCNT FROM SIWAKE\n"
                        "WHERE (DELFLG IN (1,2) AND TAISHAKU=1)",
                        "SELECT COUNT(REC) AS SWKCNT FROM SIWAKE\n"
                        "WHERE (DELFLG IN (1,2) AND TAISHAKU=1)\n"
                        "AND (SCODE=:SCODE)",
                        "TDM.GetSiwakeCount");
}

std::int64_t GetSiwakeCount(TDM& module, std::string_view branch)
{
    // Two queries under separate transactions; an error in either is reported and then propagates,
    // so no partial sum is returned.
    return GetYukouSiwakeCount(module, branch) + GetUpDelSiwakeCount(module, branch);
}

}  // namespace rendo
