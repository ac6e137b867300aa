/*
 * Reads and writes the descriptive and status information of a company data folder. In server mode
 * this information comes from the system database's data list and from the company database
 * itself. In stand-alone mode it lives in a .ini file beside the company database and is written
 * back there. TDataInfomation connects through the shared TDM module, disconnects when finished,
 * and reports database errors rather than throwing them, except for deadlocks. TSeihinVersionList
 * maps a data version's major and minor numbers to a display label, built once from the product's
 * update steps and the machine registry. readInformationFile and
 * writeStatusSection/writeInfoSection agree on the same section and key names, so a record written
 * by one reads back through the other.
 */
#include "database/TDataInfomation.h"

#include <algorithm>
#include <charconv>
#include <exception>
#include <limits>
#include <optional>
#include <string_view>
#include <system_error>
#include <variant>
#include <vector>

#include "common/ApplicationProfile.h"
#include "common/IniFile.h"
#include "common/StringUtils.h"
#include "common/TextHelpers.h"
#include "common/UserMessages.h"
#include "database/AccReg.h"
#include "database/CompanySettings.h"
#include "database/ConnectedDataInfo.h"
#include "database/DatabaseNames.h"
#include "database/DbUpdateCheck.h"
#include "database/ErrorReporter.h"
#include "database/TDM.h"
#include "database/TSitenList.h"
#include "firebird/Cursor.h"
#include "firebird/DatabaseError.h"
#include "firebird/Statement.h"
#include "firebird/TransactionScope.h"
#include "platform/MachineRegistry.h"
#include "platform/NetworkDrives.h"
#include "platform/Paths.h"

namespace rendo {
namespace {

// Database errors with this code are rethrown by GetDataInfoRec instead of being reported, so the
// caller decides what to do with them.
constexpr std::int32_t kDeadlock = 335544569;

// Prefix of the warning shown when the information file cannot be saved; the file's own error text
// is appended after it.
constexpr std::string_view kUnwrittenMessage = "データ情報ファイルを書き込めませんでした。\r";

// Status section of the information file, holding STATUS, OPCODE, OPERATOR, their SHARE_
// counterparts and UPDATE_LOCK.
constexpr std::string_view kStatusSection = "DATASTS";
constexpr std::string_view kInfoSection = "DATAINFO";
// Registry group in the company database from which the merge-data and USE values are read.
constexpr std::string_view kInfoBasicGroup = "基本設定";

constexpr std::string_view kGetInfoMessage = "基本情報の取得に失敗しました。\r(iniファイル)";
constexpr std::string_view kLockMessage = "ロック情報の取得に失敗しました。";
constexpr std::string_view kUpdateMessage = "データ情報の更新に失敗しました。";
constexpr std::string_view kUseMessage = "データ使用権限の問い合わせに失敗しました。";
constexpr std::string_view kNoRightsMessage =
    "このデータを扱う権限がありません。\r\r権限を付与するには、管理者でログインし「オペレータ登録」"
    "より[選択中のデータを処理します]にチェックを入れて下さい。";

// Case-insensitive for ASCII letters only, so "datasts" matches kStatusSection.
bool sameName(std::string_view a, std::string_view b)
{
    return asciiUpper(a) == asciiUpper(b);
}

// Clamps into the byte range before narrowing, e.g. 300 becomes 255 and -1 becomes 0, rather than
// wrapping.
std::uint8_t byteOf(std::int32_t value)
{
    return static_cast<std::uint8_t>(std::clamp(value, 0, 255));
}

// A decimal number; 0 for anything else.
std::int32_t infoNumberOf(std::string_view text)
{
    const std::string trimmed = TrimAll(text);
    std::int32_t value = 0;
    const char* begin = trimmed.data();
    const char* end = begin + trimmed.size();
    const auto [next, error] = std::from_chars(begin, end, value);
    return error == std::errc() && next == end ? value : 0;
}

std::string companyDatabaseOf(const std::string& folder)
{
    // Path of the company database file inside a data folder; infoFileOf derives the information
    // file's name from it.
    return platform::joinPath(folder, kCompanyDatabaseFile);
}

// A folder is local when its network name is the folder itself; a mount
// table that cannot be read tells nothing of the kind.
bool isLocalFolder(const std::string& folder)
{
    try {
        return platform::GetUniversalPath(folder) == folder;
    } catch (const std::exception&) {
        return false;
    }
}

std::string dateText(const std::optional<Date>& date)
{
    // Text form 4 of DateText; a null column gives an empty string, which the information file
    // stores as is.
    return date ? DateText(4, *date) : std::string();
}

// The company's definition (ACCDEF1) as both reads of the data information
// select it, by column name.
void readCompanyDefinition(const fb::Cursor& cursor, TDataInfomationRec& record)
{
    record.DataListName = cursor.getString("ENTTEXT").value_or("");
    record.DataKbn = cursor.getInt32("DATATYPE").value_or(0);
    record.CodeKbn = cursor.getInt32("CODETYPE").value_or(0);
    record.Code = cursor.getString("SCODE1").value_or("");
    record.Kana = cursor.getString("SKANA").value_or("");
    record.Shougou = cursor.getString("SHOUGOU").value_or("");
    record.Tanto = cursor.getInt32("TANTOU").value_or(0);
    record.Nendo = cursor.getInt32("NENDO").value_or(0);
    record.Kishu = dateText(cursor.getDate("KISHU"));
    record.Kimatu = dateText(cursor.getDate("KIMATU"));
    record.Siten = cursor.getInt32("SITEN").value_or(0);
    record.Bumon = cursor.getInt32("BUMON").value_or(0);
    record.UpdateLock = cursor.getInt32("DATALOCK").value_or(0);
}

// Narrows a 64-bit count into int32 by clamping, e.g. 3000000000 becomes 2147483647 and a negative
// sum becomes 0.
std::int32_t countOf(std::int64_t value)
{
    return static_cast<std::int32_t>(
        std::clamp<std::int64_t>(value, 0, std::numeric_limits<std::int32_t>::max()));
}

// Reads an integer-typed registry entry of the basic group with "0" as its default; any value that
// is not held as an int32 reads as 0.
std::int32_t basicRegistryInteger(TDM& module, std::string_view name)
{
    RegistryValue value;
    GetAccReg(module, kInfoBasicGroup, name, regtype::kInteger, value, "0");
    const auto* number = std::get_if<std::int32_t>(&value);
    return number ? *number : 0;
}

// Commits a still-active transaction before detaching, and swallows every error so it can run on
// cleanup paths.
void closeSystemConnection(TDM& module) noexcept
{
    try {
        if (module.IBTransactionDEF().isActive()) {
            module.IBTransactionDEF().commit();
        }
        if (module.IBDatabaseDEF().isConnected()) {
            module.IBDatabaseDEF().detach();
        }
    } catch (const std::exception&) {
    }
}

// Erasing the section first means OPCODE/OPERATOR and SHARE_OPCODE/SHARE_OPERATOR disappear when
// their code is 0; readInformationFile then reads them back as 0 and an empty name.
void writeStatusSection(IniFile& file, const TDataInfomationRec& record)
{
    file.eraseSection(kStatusSection);
    file.writeInteger(kStatusSection, "STATUS", record.Status);
    if (record.OpCode != 0) {
        file.writeInteger(kStatusSection, "OPCODE", record.OpCode);
        file.writeString(kStatusSection, "OPERATOR", record.OpName);
    }
    file.writeInteger(kStatusSection, "SHARE_STATUS", record.ShareStatus);
    if (record.ShareOpCode != 0) {
        file.writeInteger(kStatusSection, "SHARE_OPCODE", record.ShareOpCode);
        file.writeString(kStatusSection, "SHARE_OPERATOR", record.ShareOpName);
    }
    file.writeInteger(kStatusSection, "UPDATE_LOCK", record.UpdateLock);
}

// The whole section is rewritten from the record, so keys not written here do not survive.
void writeInfoSection(IniFile& file, const TDataInfomationRec& record)
{
    file.eraseSection(kInfoSection);
    file.writeString(kInfoSection, "DATALISTNAME", record.DataListName);
    file.writeString(kInfoSection, "CODE", record.Code);
    file.writeInteger(kInfoSection, "DATAKBN", record.DataKbn);
    file.writeInteger(kInfoSection, "CODEKBN", record.CodeKbn);
    file.writeString(kInfoSection, "SHOUGOU", record.Shougou);
    file.writeString(kInfoSection, "KANA", record.Kana);
    file.writeInteger(kInfoSection, "NENDO", record.Nendo);
    file.writeString(kInfoSection, "KISHU", record.Kishu);
    file.writeString(kInfoSection, "KIMATU", record.Kimatu);
    file.writeInteger(kInfoSection, "TANTO", record.Tanto);
    file.writeInteger(kInfoSection, "SITEN", record.Siten);
    file.writeInteger(kInfoSection, "SITENCNT", record.SitenCnt);
    file.writeInteger(kInfoSection, "BUMON", record.Bumon);
    file.writeInteger(kInfoSection, "BUMONCNT", record.BumonCnt);
    file.writeInteger(kInfoSection, "SIWAKE", record.Siwake);
    file.writeInteger(kInfoSection, "TOTALSIWAKE", record.TotalSiwake);
    // Stored as "major.minor1.minor2", e.g. 5, 2, 0 gives "5.2.0", which readInformationFile
    // splits back on the dots.
    file.writeString(kInfoSection, "VERSION1",
                     std::to_string(record.VerMajor) + "." + std::to_string(record.VerMinor1) +
                         "." + std::to_string(record.VerMinor2));
    file.writeString(kInfoSection, "VERSION2", record.VerText);
    file.writeInteger(kInfoSection, "GASSANKBN", record.GassanKbn);
    file.writeInteger(kInfoSection, "USEMYNUMBER", record.UseMyNumber);
}

// Saves the information file; a failure is described in failure, or shown
// when nobody asked for it.
bool saved(IniFile& file, std::string* failure)
{
    // A non-null failure takes the error text and nothing is shown; a null one turns the failure
    // into a warning message.
    if (file.flush()) {
        return true;
    }
    if (failure != nullptr) {
        *failure = file.errorString();
    } else {
        showMessage(MessageKind::Warning, std::string(kUnwrittenMessage) + file.errorString());
    }
    return false;
}

void readInformationFile(const std::string& fileName, TDataInfomationRec& record)
{
    // A file that cannot be read reads as an empty one: defaults throughout.
    IniFile file(fileName);
    const auto integer = [&file](std::string_view section, std::string_view key,
                                 std::int32_t fallback = 0) {
        return file.readInteger(section, key, fallback);
    };
    record.Status = byteOf(integer(kStatusSection, "STATUS", DataStatusFree));
    record.OpCode = integer(kStatusSection, "OPCODE");
    record.OpName = file.readString(kStatusSection, "OPERATOR");
    record.ShareStatus = byteOf(integer(kStatusSection, "SHARE_STATUS", 1));
    record.ShareOpCode = integer(kStatusSection, "SHARE_OPCODE");
    record.ShareOpName = file.readString(kStatusSection, "SHARE_OPERATOR");
    record.UpdateLock = integer(kStatusSection, "UPDATE_LOCK");

    record.DataListName = file.readString(kInfoSection, "DATALISTNAME");
    record.Code = file.readString(kInfoSection, "CODE");
    record.DataKbn = integer(kInfoSection, "DATAKBN");
    record.CodeKbn = integer(kInfoSection, "CODEKBN");
    record.Shougou = file.readString(kInfoSection, "SHOUGOU");
    record.Kana = file.readString(kInfoSection, "KANA");
    record.Nendo = integer(kInfoSection, "NENDO");
    record.Kishu = file.readString(kInfoSection, "KISHU");
    record.Kimatu = file.readString(kInfoSection, "KIMATU");
    record.Tanto = integer(kInfoSection, "TANTO");
    record.Siten = integer(kInfoSection, "SITEN");
    record.SitenCnt = integer(kInfoSection, "SITENCNT");
    record.Bumon = integer(kInfoSection, "BUMON");
    record.BumonCnt = integer(kInfoSection, "BUMONCNT");
    record.Siwake = integer(kInfoSection, "SIWAKE");
    record.TotalSiwake = integer(kInfoSection, "TOTALSIWAKE");
    const std::string version = file.readString(kInfoSection, "VERSION1");
    // A blank VERSION1 leaves the version fields as they were. Otherwise up to three dot-separated
    // parts are read, e.g. "5.2" sets VerMajor 5 and VerMinor1 2 and leaves VerMinor2 unchanged; a
    // non-numeric part gives 0.
    if (!TrimAll(version).empty()) {
        const std::vector<std::string> parts = splitDelimitedText(version, '.');
        std::int32_t* const targets[] = {&record.VerMajor, &record.VerMinor1, &record.VerMinor2};
        for (std::size_t i = 0; i < parts.size() && i < 3; ++i) {
            *targets[i] = infoNumberOf(parts[i]);
        }
    }
    record.VerText = file.readString(kInfoSection, "VERSION2");
    record.GassanKbn = byteOf(integer(kInfoSection, "GASSANKBN"));
    record.UseMyNumber = byteOf(integer(kInfoSection, "USEMYNUMBER"));
    // A record without a list name shows the trade name instead.
    if (record.DataListName.empty()) {
        record.DataListName = record.Shougou;
    }
}

}  // namespace

std::string dataStatusText(std::int32_t status)
{
    // Unknown and free share the same dash, and any value outside the listed statuses gets the
    // unknown-state text.
    switch (status) {
        case DataStatusUnknown:
        case DataStatusFree:
            return "－";
        case DataStatusInUse:
            return "使用中";
        case DataStatusLocked:
            return "データロック中";
        case DataStatusSaving:
            return "保存中";
        case DataStatusRestoring:
            return "復元中";
        case DataStatusCopying:
            return "コピー中";
        case DataStatusPasting:
            return "貼り付け中";
        case DataStatusDeleting:
            return "削除中";
        case DataStatusCreating:
            return "新規作成中";
        case DataStatusDamaged:
            return "破損";
        default:
            return "状態不明";
    }
}

// ---- TSeihinVersionList -----------------------------------------------------

TSeihinVersionList::TSeihinVersionList()
{
    // Entries are searched in insertion order and listed() keeps any pair from being added twice,
    // so earlier sources win: the fixed labels, then the numbered ones, then the registry.
    const TAppInfoRec& profile = ApplicationProfile();
    const auto listed = [this](std::int32_t major, std::int32_t minor) {
        return std::any_of(m_entries.begin(), m_entries.end(), [&](const Entry& entry) {
            return entry.major == major && entry.minor == minor;
        });
    };
    // The three fixed labels for majors 1 to 3 are added only when the profile has no OEM value or
    // just "-".
    if (profile.OEM.empty() || profile.OEM == "-") {
        m_entries.push_back({1, 0, "09版"});
        m_entries.push_back({2, 0, "10版"});
        m_entries.push_back({3, 0, "11版"});
    }
    // The product's current major is the one its newest data version has.
    const std::int32_t currentMajor = DbUpdateCheck::steps().back().major;
    for (std::int32_t major = 4; major <= currentMajor; ++major) {
        if (!listed(major, 0)) {
            m_entries.push_back({major, 0, std::to_string(major + 8) + "版"});
        }
    }
    try {
        const platform::MachineRegistry registry;
        const std::string keyText = asciiLower(profile.ZaimuRegKey);
        for (const std::string& name : registry.subKeyNames(profile.RegKey)) {
            // Only subkeys whose lower-cased name contains the lower-cased ZaimuRegKey count; an
            // empty ZaimuRegKey skips every subkey.
            if (keyText.empty() || asciiLower(name).find(keyText) == std::string::npos) {
                continue;
            }
            const std::string path = profile.RegKey + "\\" + name;
            const std::optional<std::string> version = registry.readString(path, "Version");
            if (!version) {
                continue;
            }
            const std::vector<std::string> parts = splitDelimitedText(*version, '.');
            // Only a Version of exactly three dot-separated parts is used. Its first two parts
            // give major and minor, and the Type value becomes the label, or an empty label when
            // Type is absent.
            if (parts.size() != 3) {
                continue;
            }
            const std::int32_t major = infoNumberOf(parts[0]);
            const std::int32_t minor = infoNumberOf(parts[1]);
            if (!listed(major, minor)) {
                m_entries.push_back({major, minor, registry.readString(path, "Type").value_or("")});
            }
        }
    } catch (const std::exception&) {
        // An unreadable registry adds no labels.
    }
}

std::string TSeihinVersionList::VersionText(std::int32_t major, std::int32_t minor) const
{
    for (const Entry& entry : m_entries) {
        if (entry.major == major && entry.minor == minor) {
            return entry.label;
        }
    }
    // Unlisted pairs fall back to plain numbers, e.g. 5 and 2 give "5.2".
    return std::to_string(major) + "." + std::to_string(minor);
}

// ---- TDataInfomation --------------------------------------------------------

TDataInfomation::TDataInfomation(TDM& module)
    : ServerMode(ApplicationState().ServerMode), m_module(module)
{
    // ServerMode is taken once from the application state in the initialiser list, so every later
    // call of this object follows the mode in effect at construction.
    InitRec(rec);
}

std::string TDataInfomation::infoFileOf(const std::string& folder)
{
    std::string file = companyDatabaseOf(folder);
    // Drops the last four characters of the database path and appends .ini, so a file ending in
    // name.abc gives name.ini. Paths with a longer or missing extension are cut the same way.
    return file.substr(0, file.size() - 4) + ".ini";
}

void TDataInfomation::InitRec(TDataInfomationRec& record)
{
    record = TDataInfomationRec{};
}

bool TDataInfomation::GetDataInfoRec(TDataInfomationRec& record)
{
    const TSystemDef& state = ApplicationState();
    const bool wasOpen = m_module.IBDatabaseDAT().isConnected();
    // Opens the data connection from the application's current host and data folder only when none
    // is open yet.
    if (!wasOpen && !m_module.fnAccDatConnected(state.HostName, state.DataDir, false)) {
        return false;
    }
    try {
        fb::Transaction& transaction = m_module.IBTransactionDAT();
        fb::TransactionScope scope(transaction);
        {
            fb::Statement select(transaction,
                                 "SELECT ENTTEXT,DATATYPE,CODETYPE,SCODE1,SKANA,SHOUGOU,TANTOU,"
                                 "NENDO,KISHU,KIMATU,SITEN,BUMON,DATALOCK FROM ACCDEF1\n"
                                 "WHERE REC=1");
            fb::Cursor cursor = select.openCursor();
            // With no REC=1 row, the definition fields keep whatever the record held before.
            if (cursor.fetch()) {
                readCompanyDefinition(cursor, record);
            }
            // Both counts restart at 0 and are filled later only when the definition marks sites
            // or departments as in use.
            record.SitenCnt = 0;
            record.BumonCnt = 0;
        }
        record.GassanKbn = byteOf(basicRegistryInteger(m_module, "合算データ区分"));
        {
            fb::Statement select(transaction,
                                 "SELECT MAJOR,MINOR1,MINOR2 FROM ACCVERSION\n"
                                 "WHERE REC=1\n"
                                 "ORDER BY MAJOR,MINOR1,MINOR2");
            fb::Cursor cursor = select.openCursor();
            if (cursor.fetch()) {
                record.VerMajor = cursor.getInt32("MAJOR").value_or(0);
                record.VerMinor1 = cursor.getInt32("MINOR1").value_or(0);
                record.VerMinor2 = cursor.getInt32("MINOR2").value_or(0);
                record.VerText = VersionText(record.VerMajor, record.VerMinor1);
            }
        }
        // Runs a single COUNT query aliased RECCNT in the same transaction; no row gives 0.
        const auto count = [&transaction](const char* sql) {
            fb::Statement select(transaction, sql);
            fb::Cursor cursor = select.openCursor();
            return cursor.fetch() ? cursor.getInt32("RECCNT").value_or(0) : 0;
        };
        if (record.Siten > 0) {
            record.SitenCnt = count(
                "SELECT COUNT(SCODE) AS RECCNT FROM SISETUMST\n"
                "WHERE SCODE <> ''");
        }
        if (record.Bumon > 0) {
            record.BumonCnt = count(
                "SELECT COUNT(BCODE) AS RECCNT FROM BUMONMST\n"
                "WHERE BCODE <> ''");
        }
        // The empty second argument is passed unchanged to both count helpers; countOf clamps
        // their 64-bit results into int32.
        record.Siwake = countOf(GetYukouSiwakeCount(m_module, ""));
        record.TotalSiwake = countOf(GetSiwakeCount(m_module, ""));
        // This second read overwrites the one made after the definition query, and a failure here
        // sets the value to 0 instead of abandoning the whole read.
        try {
            record.GassanKbn = byteOf(basicRegistryInteger(m_module, "合算データ区分"));
        } catch (const std::exception&) {
            record.GassanKbn = 0;
        }
        record.UseMyNumber = byteOf(basicRegistryInteger(m_module, "＃USE"));
        // Success returns with the connection still open, whether this call opened it or not.
        scope.commit();
        return true;
    } catch (const fb::DatabaseError& error) {
        // Deadlocks propagate to the caller unreported; any other error is reported, and the
        // connection is closed only if this call opened it.
        if (error.errorCode() == kDeadlock) {
            throw;
        }
        ReportDbError(error, "TDataInfomation.GetDataInfoRec", kGetInfoMessage, false);
    } catch (const std::exception& error) {
        ShowErrorDetail(kGetInfoMessage, error.what(), MessageKind::Error);
    }
    if (!wasOpen) {
        m_module.AccDatDisconnect(state.DataDir, false, false);
    }
    return false;
}

// Reads the same record as GetDataInfoRec in one statement. It returns false when there is no
// ACCDEF1 row, no ACCVERSION row (FOUND is null), or either registry row is missing (its subquery
// yields null).
bool readDataInfoAtOnce(fb::Transaction& transaction, const TSeihinVersionList& versions,
                        TDataInfomationRec& record)
{
    fb::Statement select(
        transaction,
        "SELECT A.ENTTEXT,A.DATATYPE,A.CODETYPE,A.SCODE1,A.SKANA,A.SHOUGOU,A.TANTOU,A.NENDO,"
        "A.KISHU,A.KIMATU,A.SITEN,A.BUMON,A.DATALOCK,V.FOUND,V.MAJOR,V.MINOR1,V.MINOR2,\n"
        "CASE WHEN A.SITEN>0 THEN (SELECT COUNT(SCODE) FROM SISETUMST WHERE SCODE <> '') END "
        "AS SITENCNT,\n"
        "CASE WHEN A.BUMON>0 THEN (SELECT COUNT(BCODE) FROM BUMONMST WHERE BCODE <> '') END "
        "AS BUMONCNT,\n"
        "(SELECT SUM(SIWAKECOUNT) FROM SISETUMST) AS YUKOU,\n"
        "(SELECT COUNT(REC) FROM SIWAKE WHERE (DELFLG IN (1,2) AND TAISHAKU=1)) AS UPDEL,\n"
        "(SELECT COALESCE(ATEXT,'') FROM ACCREG WHERE AGROUP=:AGROUP AND ACODE=:GASSAN) "
        "AS GASSAN,\n"
        "(SELECT COALESCE(ATEXT,'') FROM ACCREG WHERE AGROUP=:AGROUP AND ACODE=:MYNUMBER) "
        "AS MYNUMBER\n"
        "FROM ACCDEF1 A\n"
        "LEFT JOIN (SELECT FIRST 1 1 AS FOUND,MAJOR,MINOR1,MINOR2 FROM ACCVERSION\n"
        "WHERE REC=1 ORDER BY MAJOR,MINOR1,MINOR2) V ON 1=1\n"
        "WHERE A.REC=1");
    // Both registry lookups share the basic group and differ only in ACODE.
    select.setString("AGROUP", kInfoBasicGroup);
    select.setString("GASSAN", "合算データ区分");
    select.setString("MYNUMBER", "＃USE");
    fb::Cursor cursor = select.openCursor();
    if (!cursor.fetch()) {
        return false;
    }
    const std::optional<std::string> gassan = cursor.getString("GASSAN");
    const std::optional<std::string> myNumber = cursor.getString("MYNUMBER");
    if (!cursor.getInt32("FOUND") || !gassan || !myNumber) {
        return false;
    }
    // Converts the registry text as an integer-typed value; text that does not become an int32
    // gives 0.
    const auto registryInteger = [](const std::string& text) {
        const RegistryValue value = registryValueFromText(regtype::kInteger, text, false);
        const auto* number = std::get_if<std::int32_t>(&value);
        return number ? *number : 0;
    };
    readCompanyDefinition(cursor, record);
    record.SitenCnt = cursor.getInt32("SITENCNT").value_or(0);
    record.BumonCnt = cursor.getInt32("BUMONCNT").value_or(0);
    record.VerMajor = cursor.getInt32("MAJOR").value_or(0);
    record.VerMinor1 = cursor.getInt32("MINOR1").value_or(0);
    record.VerMinor2 = cursor.getInt32("MINOR2").value_or(0);
    record.VerText = versions.VersionText(record.VerMajor, record.VerMinor1);
    const std::int64_t valid = cursor.getInt64("YUKOU").value_or(0);
    record.Siwake = countOf(valid);
    // The total adds SIWAKE rows with DELFLG 1 or 2 and TAISHAKU 1 to the SISETUMST sum, e.g. 120
    // valid plus 5 gives 125.
    record.TotalSiwake = countOf(valid + cursor.getInt64("UPDEL").value_or(0));
    record.GassanKbn = byteOf(registryInteger(*gassan));
    record.UseMyNumber = byteOf(registryInteger(*myNumber));
    return true;
}

// Copies everything from read except the six status and operator fields, which keep the values
// record already had.
void takeDataInfo(const TDataInfomationRec& read, TDataInfomationRec& record)
{
    const TDataInfomationRec kept = record;
    record = read;
    record.Status = kept.Status;
    record.OpCode = kept.OpCode;
    record.OpName = kept.OpName;
    record.ShareStatus = kept.ShareStatus;
    record.ShareOpCode = kept.ShareOpCode;
    record.ShareOpName = kept.ShareOpName;
}

// Returns 0 when the folder has no company database, 1 when the record was filled, and -1 when
// connecting or reading failed.
std::int32_t TDataInfomation::ReadFromDatabase(const std::string& folder,
                                               TDataInfomationRec& record)
{
    if (!m_module.fileOps().DataFileExists(companyDatabaseOf(folder), ServerMode)) {
        return 0;
    }
    if (!m_module.fnAccDatConnected(ApplicationState().HostName, folder, false)) {
        return -1;
    }
    bool filled = false;
    try {
        // Catches the deadlock that GetDataInfoRec rethrows, so it is reported here like any other
        // database error.
        filled = GetDataInfoRec(record);
    } catch (const fb::DatabaseError& error) {
        ReportDbError(error, "TDataInfomation.GetDataInfoRec", kGetInfoMessage, false);
    }
    // The connection opened above is always closed, so GetDataInfoRec leaves nothing open.
    m_module.AccDatDisconnect(folder, false, false);
    return filled ? 1 : -1;
}

bool TDataInfomation::ReadIniFile(const std::string& host, const std::string& folder,
                                  TDataInfomationRec& record)
{
    // The record starts from defaults, and an empty folder returns true with only those defaults.
    InitRec(record);
    if (folder.empty()) {
        return true;
    }
    if (isServerMode(ServerMode)) {
        const TSystemDef& state = ApplicationState();
        const std::string upper = asciiUpper(platform::normalizeStoredPath(folder));
        // A stored path containing "/DATA/" (compared in upper case) is looked up in DATALIST, any
        // other in DATALIST_EX.
        const std::string table =
            upper.find("/DATA/") != std::string::npos ? "DATALIST" : "DATALIST_EX";
        const bool systemWasOpen = m_module.IBDatabaseDEF().isConnected();
        if (!systemWasOpen && !m_module.fnAccDefConnected(host, ConnectFailure::Report)) {
            return false;
        }
        bool locked = false;
        bool queried = false;
        try {
            fb::Transaction& transaction = m_module.IBTransactionDEF();
            // The scope commits even on failure, so the read-only query never leaves the system
            // transaction open.
            fb::TransactionScope scope(transaction, fb::TransactionScope::OnFailure::Commit);
            fb::Statement select(
                transaction,
                "SELECT D.DATALOCK,O.OPCODE,O.OPNAME,"
                "D.ENTTEXT,D.DATACODE,D.DATATYPE,D.CODETYPE,D.SHOUGOU,D.NENDO,D.KISHU,D.KIMATU,"
                "D.TANTOU,D.UPDATE_LOCK,D.VER_TEXT\n"
                "FROM " +
                    table +
                    " D\n"
                    "LEFT JOIN OPERATOR O ON(D.GROUPID=O.GROUPID AND D.DATALOCK=O.OPCODE)\n"
                    "WHERE (D.DATALOCK<>0)AND(UPPER(D.PASNAME)=:PASNAME)AND(D.GROUPID=:GROUPID)");
            select.setString("PASNAME", asciiUpper(folder));
            select.setInt32("GROUPID", state.GroupId);
            fb::Cursor cursor = select.openCursor();
            if (cursor.fetch()) {
                locked = true;
                record.Status = DataStatusLocked;
                // An operator deleted since still holds the lock by number.
                const std::int32_t opCode =
                    cursor.getInt32("OPCODE").value_or(cursor.getInt32("DATALOCK").value_or(0));
                // The operator code is qualified by group, e.g. group 3 and operator 12 give
                // 30012.
                record.OpCode = opCode + state.GroupId * 10000;
                record.OpName = cursor.getString("OPNAME").value_or("");
                record.DataListName = cursor.getString("ENTTEXT").value_or("");
                record.Code = cursor.getString("DATACODE").value_or("");
                record.DataKbn = cursor.getInt32("DATATYPE").value_or(0);
                record.CodeKbn = cursor.getInt32("CODETYPE").value_or(0);
                record.Shougou = cursor.getString("SHOUGOU").value_or("");
                record.Nendo = cursor.getInt32("NENDO").value_or(0);
                record.Kishu = dateText(cursor.getDate("KISHU"));
                record.Kimatu = dateText(cursor.getDate("KIMATU"));
                record.Tanto = cursor.getInt32("TANTOU").value_or(0);
                record.UpdateLock = cursor.getInt32("UPDATE_LOCK").value_or(0);
                record.VerText = cursor.getString("VER_TEXT").value_or("");
            }
            cursor.close();
            scope.commit();
            queried = true;
        } catch (const fb::DatabaseError& error) {
            ReportDbError(error, "TDataInfomation.ReadIniFile", kLockMessage, false);
        } catch (const std::exception& error) {
            ShowErrorDetail(kLockMessage, error.what(), MessageKind::Error);
        }
        if (!systemWasOpen) {
            closeSystemConnection(m_module);
        }
        // A failed lock query makes the whole read fail, after the system connection has been
        // restored to its earlier state.
        if (!queried) {
            return false;
        }
        // A locked folder is described only from the data list row, without opening the company
        // database.
        if (locked) {
            return true;
        }
        // In-use versus free comes from the module's connection check. If the folder then cannot
        // be opened, the status becomes unknown, but the call still succeeds.
        record.Status = m_module.AccDatInConnection(DatabaseKind::Company, host, false, folder)
                            ? DataStatusInUse
                            : DataStatusFree;
        if (m_module.fnAccDatConnected(host, folder, false)) {
            try {
                GetDataInfoRec(record);
            } catch (const fb::DatabaseError& error) {
                ReportDbError(error, "TDataInfomation.GetDataInfoRec", kGetInfoMessage, false);
            }
            m_module.AccDatDisconnect(folder, false, false);
        } else {
            record.Status = DataStatusUnknown;
        }
        return true;
    }
    // Modes other than server and stand-alone return true with the default record.
    if (ServerMode != ServerModeKind::StandAlone) {
        return true;
    }
    DataFileOps& files = m_module.fileOps();
    const std::string information = infoFileOf(folder);
    const bool hasDatabase = files.DataFileExists(companyDatabaseOf(folder), ServerMode);
    const bool hasInformation = files.DataFileExists(information, ServerMode);
    // Fails only when neither the database nor the information file exists; a lone information
    // file is still read.
    if (!hasDatabase && !hasInformation) {
        return false;
    }
    // For a local folder with a database but no information file, a connect-and-disconnect with
    // the third argument true is used to create the file before reading it.
    if (hasDatabase && !hasInformation && isLocalFolder(folder)) {
        // The use and close recording write the file.
        if (!m_module.fnAccDatConnected(host, folder, true)) {
            record.Status = DataStatusUnknown;
            return true;
        }
        m_module.AccDatDisconnect(folder, true, false);
    }
    readInformationFile(information, record);
    return true;
}

bool TDataInfomation::ReadDataInfo(const std::string& folder, TDataInfomationRec& record)
{
    return ReadIniFile(ApplicationState().HostName, folder, record);
}

bool TDataInfomation::SetStatus(const std::string& folder, std::int32_t status,
                                std::string* failure)
{
    return writeStatusOf(folder, "", status, failure);
}

bool TDataInfomation::SetShareStatus(const std::string& folder, std::int32_t status)
{
    return writeStatusOf(folder, "SHARE_", status, nullptr);
}

bool TDataInfomation::writeStatusOf(const std::string& folder, std::string_view prefix,
                                    std::int32_t status, std::string* failure)
{
    if (ServerMode != ServerModeKind::StandAlone || folder.empty()) {
        return true;
    }
    // The prefix picks the key set: "" writes STATUS, OPCODE and OPERATOR, while "SHARE_" writes
    // SHARE_STATUS, SHARE_OPCODE and SHARE_OPERATOR.
    const std::string key(prefix);
    const TSystemDef& state = ApplicationState();
    // Marking the folder free clears the operator code and name; any other status stamps the
    // current operator into them.
    const bool free = status == DataStatusFree;
    IniFile file(infoFileOf(folder));
    file.writeInteger(kStatusSection, key + "STATUS", status);
    file.writeInteger(kStatusSection, key + "OPCODE", free ? 0 : state.OperatorCode);
    file.writeString(kStatusSection, key + "OPERATOR", free ? "" : state.OperatorName);
    return saved(file, failure);
}

bool TDataInfomation::WriteDataInfoFile(const std::string& folder, std::string_view section,
                                        const TDataInfomationRec& record, std::string* failure)
{
    if (ServerMode != ServerModeKind::StandAlone || folder.empty()) {
        return true;
    }
    // An empty section writes both sections; a section matching neither name writes nothing and
    // still returns true.
    const bool status = section.empty() || sameName(section, kStatusSection);
    const bool info = section.empty() || sameName(section, kInfoSection);
    if (!status && !info) {
        return true;
    }
    IniFile file(infoFileOf(folder));
    if (status) {
        writeStatusSection(file, record);
    }
    if (info) {
        writeInfoSection(file, record);
    }
    return saved(file, failure);
}

bool TDataInfomation::WriteIniValue(const std::string& folder, std::string_view section,
                                    std::int32_t kind, std::string_view value, std::string_view key)
{
    if (ServerMode != ServerModeKind::StandAlone || folder.empty()) {
        return true;
    }
    // Kind 0 writes a number parsed by infoNumberOf, so "abc" is stored as 0; any other kind
    // writes the text unchanged.
    const IniValue written =
        kind == 0 ? IniValue(infoNumberOf(value)) : IniValue(std::string(value));
    std::string failure;
    if (!rendo::WriteIniValue(infoFileOf(folder), section, key, false, written, &failure)) {
        showMessage(MessageKind::Warning, std::string(kUnwrittenMessage) + failure);
        return false;
    }
    return true;
}

void TDataInfomation::RefreshInfoFile(const std::string& folder, std::string_view section)
{
    if (ServerMode != ServerModeKind::StandAlone || folder.empty()) {
        return;
    }
    // With a section named, that section is rewritten from a fresh record. Only DATAINFO is read
    // from the database first, and if that read fails the defaults are written anyway.
    if (!section.empty()) {
        TDataInfomationRec record;
        InitRec(record);
        if (sameName(section, kInfoSection)) {
            ReadFromDatabase(folder, record);
        }
        WriteDataInfoFile(folder, section, record);
        return;
    }
    // With no section, a local folder is refreshed by the same connect-and-disconnect used in
    // ReadIniFile, which writes the file.
    if (isLocalFolder(folder)) {
        const std::string& host = ApplicationState().HostName;
        if (m_module.fnAccDatConnected(host, folder, true)) {
            m_module.AccDatDisconnect(folder, true, false);
        }
    }
}

void TDataInfomation::UpdateDataInfomation(const std::string& host, const std::string& folder,
                                           const TDataInfomationRec& record)
{
    if (!m_module.fnAccDatConnected(host, folder, false)) {
        return;
    }
    try {
        fb::Transaction& transaction = m_module.IBTransactionDAT();
        fb::TransactionScope scope(transaction);
        // An empty list name keeps the name already stored in ACCDEF1.
        std::string name = record.DataListName;
        if (name.empty()) {
            fb::Statement select(transaction,
                                 "SELECT ENTTEXT FROM ACCDEF1\n"
                                 "WHERE REC=1");
            fb::Cursor cursor = select.openCursor();
            if (cursor.fetch()) {
                name = cursor.getString("ENTTEXT").value_or("");
            }
        }
        // The name is fitted to width 40 by FitLeft and then trimmed before it is written.
        name = TrimAll(FitLeft(name, 40));
        fb::Statement update(transaction,
                             "UPDATE ACCDEF1 SET ENTTEXT=:ENTTEXT,DATALOCK=:DATALOCK\n"
                             "WHERE REC=1");
        update.setString("ENTTEXT", name);
        update.setInt32("DATALOCK", record.UpdateLock);
        update.execute();
        scope.commit();
    } catch (const fb::DatabaseError& error) {
        ReportDbError(error, "TDM.UpdateDataInfomation", kUpdateMessage, false);
    } catch (const std::exception& error) {
        ShowErrorDetail(kUpdateMessage, error.what(), MessageKind::Error);
    }
    // The connection is closed after success and failure alike.
    m_module.AccDatDisconnect(folder, false, false);
}

bool TDataInfomation::IsUseData(const std::string& folder)
{
    // An empty folder, a folder without a company database, and full rights all allow use without
    // opening the database.
    if (folder.empty() ||
        !m_module.fileOps().DataFileExists(companyDatabaseOf(folder), ServerMode) ||
        HasFullRights()) {
        return true;
    }
    const TSystemDef& state = ApplicationState();
    if (!m_module.fnAccDatConnected(state.HostName, folder, false)) {
        return false;
    }
    bool decided = false;
    bool allowed = false;
    try {
        fb::Transaction& transaction = m_module.IBTransactionDAT();
        fb::TransactionScope scope(transaction, fb::TransactionScope::OnFailure::Commit);
        // Without data rights, the result is decided as denied.
        if (!HasDataRights(m_module)) {
            decided = true;
        } else {
            ConnectedDataInfoRec info;
            if (fnGetAccInfo(m_module, info)) {
                TSitenList all(transaction);
                TSitenList own(transaction);
                // Use is allowed only when the operator's site list is as long as the full list
                // (operator -1), e.g. 5 against 4 is denied. A failed list or info read leaves the
                // result undecided.
                if (all.Execute(-1) && own.Execute(state.OperatorCode)) {
                    decided = true;
                    allowed = all.Count() == own.Count();
                }
            }
        }
        scope.commit();
    } catch (const fb::DatabaseError& error) {
        decided = false;
        ReportDbError(error, "TDataInfomation.IsUseData", kUseMessage, false);
    } catch (const std::exception& error) {
        decided = false;
        ShowErrorDetail(kUseMessage, error.what(), MessageKind::Error);
    }
    m_module.AccDatDisconnect(folder, false, false);
    // The no-rights warning appears only for a decided denial; errors are reported and return
    // false without it.
    if (decided && !allowed) {
        showMessage(MessageKind::Warning, kNoRightsMessage);
    }
    return decided && allowed;
}

std::string TDataInfomation::VersionText(std::int32_t major, std::int32_t minor) const
{
    return m_versions.VersionText(major, minor);
}

bool TDataInfomation::MarkShared(const std::string& folder, std::int32_t shareStatus)
{
    if (ServerMode != ServerModeKind::StandAlone || folder.empty()) {
        return false;
    }
    const IniFile file(infoFileOf(folder));
    // A missing SHARE_STATUS counts as 1. Returns false when the value already matches, otherwise
    // writes it and rereads the file to confirm it stuck.
    if (file.readInteger(kStatusSection, "SHARE_STATUS", 1) == shareStatus) {
        return false;
    }
    SetShareStatus(folder, shareStatus);
    return IniFile(infoFileOf(folder)).readInteger(kStatusSection, "SHARE_STATUS", 1) ==
           shareStatus;
}

}  // namespace rendo
