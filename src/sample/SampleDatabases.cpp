/*
 * Builds the Firebird databases of a sample installation from the data that SampleData.h draws: a
 * bare schema database, the system database (operators, data list, free areas, office) and a
 * company database (settings, branches, licenses, accounts, registry values, fixed assets). Each
 * public function goes through buildDatabase, which makes the file from the schema scripts or a
 * copy of their template, hands the attachment to a fill step and removes the file if anything
 * throws. Fill steps write all their rows in one transaction and turn engine errors into
 * SampleError with the engine's message as detail. The company database also reads back its
 * ACCVERSION row, so the caller learns the version the file really carries.
 */
#include "sample/SampleDatabases.h"

#include <filesystem>
#include <map>
#include <set>
#include <system_error>

#include "firebird/Attachment.h"
#include "firebird/Cursor.h"
#include "firebird/DatabaseError.h"
#include "firebird/Statement.h"
#include "firebird/Transaction.h"
#include "firebird/TransactionScope.h"
#include "platform/Paths.h"
#include "sample/SampleError.h"
#include "sample/SchemaTemplates.h"
#include "sample/SqlScript.h"

namespace rendo::sample {
namespace {

// The one operator group used throughout: OPERATOR, DATALIST and CHILD_DATALIST rows all carry it.
constexpr std::int32_t kGroupId = 10000;

// Options shared by every create and attach below, so a database made from a template copy is
// opened just as one made from the scripts.
fb::AttachOptions creationOptions()
{
    fb::AttachOptions options;
    // The embedded engine trusts the name; the databases' rights are granted
    // to the program's account by the scripts.
    options.userName = "SYSDBA";
    // Applies only when the file is created; an attach to a copied template keeps the template's
    // page size.
    options.pageSize = 8192;
    return options;
}

// Creates the file with the schema scripts (names in the script folder, run
// in order, or a copy of their template), runs fill on it and detaches; on
// any failure the file is dropped (or removed) so that no half-made database
// stays.
template <typename Fill>
void buildDatabase(const std::string& file, const char* what, const SampleResources& resources,
                   const std::vector<std::string>& scripts, Fill&& fill)
{
    // Receives filesystem errors so that exists, copy_file and remove report failure through it
    // instead of throwing; an exists that fails counts as "not there".
    std::error_code error;
    if (std::filesystem::exists(file, error)) {
        throw SampleError(std::string(what) + " " + file + " は既にあります。");
    }
    const auto schema = schemaTemplate(resources.scriptFolder, scripts);
    // copied is true only when a template path was given and copy_file reported success; when a
    // template path is given but the copy did not happen, the scripts run below and their result
    // is then kept as that template.
    const bool copied = schema && std::filesystem::copy_file(*schema, file, error);
    fb::Attachment database;
    try {
        if (copied) {
            database.attach(file, creationOptions());
        } else {
            fb::AttachOptions options = creationOptions();
            if (schema) {
                // Templates serve the tests, whose databases need not
                // survive a crash; their copies keep the setting.
                options.forcedWrites = false;
            }
            database.create(file, options);
        }
    } catch (const fb::DatabaseError& e) {
        // A failed create leaves nothing of ours to remove, but a copy that could not be opened is
        // deleted here.
        if (copied) {
            std::filesystem::remove(file, error);
        }
        // Reported as SampleError with the engine message as detail, so callers need only catch
        // SampleError.
        throw SampleError(std::string(what) + " " + file + " を作成できませんでした。", e.what());
    }
    try {
        if (!copied) {
            for (const std::string& script : scripts) {
                runSqlScriptFile(database, platform::joinPath(resources.scriptFolder, script));
            }
            // The database must be detached before keepSchemaTemplate takes the file, and attached
            // again so that fill gets a live connection.
            if (schema) {
                database.detach();
                keepSchemaTemplate(file, *schema);
                database.attach(file, creationOptions());
            }
        }
        // Errors that fill raises (SampleError from the lambdas, or anything else) land in the
        // catch below, so a half-filled database never stays.
        fill(database);
        database.detach();
    } catch (...) {
        // drop deletes the attached database; if it fails, remove below deletes the file instead,
        // with its own error ignored through the error_code. The original exception is rethrown
        // either way.
        try {
            if (database.isConnected()) {
                database.drop();
            }
        } catch (const std::exception&) {
            // The file is removed below.
        }
        std::filesystem::remove(file, error);
        throw;
    }
}

// Turns an engine error into SampleError carrying a fixed message and the engine text; marked
// noreturn so callers need nothing after it.
[[noreturn]] void failed(const char* what, const fb::DatabaseError& e)
{
    throw SampleError(what, e.what());
}

// The office of the installation (SYSTEMINI row 10).
void insertOffice(fb::Transaction& transaction)
{
    fb::Statement insert(
        transaction,
        "INSERT INTO SYSTEMINI(REC,RESERVE1,RESERVE2,RESERVE3,RESERVE4,RESERVE5,SSTR) "
        "VALUES(:REC,0,0,0,0,0,:SSTR)");
    // Row 10 is the office's SYSTEMINI row; the settings are CRLF-separated KEY=value lines in
    // SSTR.
    insert.setInt32("REC", 10);
    insert.setString("SSTR",
                     "NAME=みなと会計事務所\r\nJYUSHO=東京都港区芝公園1-2-3\r\nTEL=03-5432-1098");
    insert.execute();
}

// SYSTEMINI row 20: the operators' rights are their own (not every data set
// for everyone).
void insertRightsSetting(fb::Transaction& transaction)
{
    fb::Statement insert(
        transaction,
        "INSERT INTO SYSTEMINI(REC,RESERVE1,RESERVE2,RESERVE3,RESERVE4,RESERVE5,SSTR) "
        "VALUES(20,0,0,0,0,0,'')");
    insert.execute();
}

void insertOperators(fb::Transaction& transaction)
{
    // PASSWORD_HASH runs in the database, so the plain password is only a bound parameter and
    // PASHASH receives the hash. The parameter name PASWORD must match the setString call below.
    fb::Statement insert(transaction,
                         "INSERT INTO OPERATOR(GROUPID,OPCODE,OPNAME,OPKANA,JOBLEVEL,JIMUSHO,"
                         "MYNUMBER_ADM,PASHASH) VALUES(:GROUPID,:OPCODE,:OPNAME,:OPKANA,:JOBLEVEL,"
                         ":JIMUSHO,:MYNUMBER_ADM,PASSWORD_HASH(:PASWORD))");
    // One prepared statement is reused; every parameter is bound again on each pass, so no value
    // leaks from one operator to the next.
    for (const SampleOperator& op : sampleOperators()) {
        insert.setInt32("GROUPID", kGroupId);
        insert.setInt32("OPCODE", op.OPCODE);
        insert.setString("OPNAME", op.OPNAME);
        insert.setString("OPKANA", op.OPKANA);
        insert.setInt32("JOBLEVEL", op.JOBLEVEL);
        insert.setInt32("JIMUSHO", op.JIMUSHO);
        insert.setInt32("MYNUMBER_ADM", op.MYNUMBER_ADM);
        insert.setString("PASWORD", op.password);
        insert.execute();
    }
}

void insertDataList(fb::Transaction& transaction, const std::vector<SampleDataListRow>& rows)
{
    // Rows with ROWNO 0 go to DATALIST; the lock columns and DATA_STATUS are fixed at 0 so each
    // data set starts unlocked.
    fb::Statement parent(
        transaction,
        "INSERT INTO DATALIST(REC,GROUPID,PASNAME,ENTTEXT,SHOUGOU,NETDRIVE,DATATYPE,CODETYPE,"
        "NENDO,KISHU,KIMATU,DATALOCK,KYOYULOCK,TANTOU,VER_MAJOR,VER_MINOR1,VER_MINOR2,VER_TEXT,"
        "UPDATE_LOCK,GASSAN,DATACODE,DATA_STATUS) "
        "VALUES(:REC,:GROUPID,:PASNAME,:ENTTEXT,:SHOUGOU,:NETDRIVE,:DATATYPE,:CODETYPE,:NENDO,:"
        "KISHU,"
        ":KIMATU,0,0,:TANTOU,:VER_MAJOR,:VER_MINOR1,:VER_MINOR2,:VER_TEXT,0,:GASSAN,:DATACODE,0)");
    // Distributed children go to CHILD_DATALIST under their parent's REC, told apart by ROWNO.
    fb::Statement child(
        transaction,
        "INSERT INTO CHILD_DATALIST(REC,ROWNO,GROUPID,PASNAME,ENTTEXT,SHOUGOU,NETDRIVE,DATATYPE,"
        "CODETYPE,NENDO,KISHU,KIMATU,DATALOCK,KYOYULOCK,TANTOU,VER_MAJOR,VER_MINOR1,VER_MINOR2,"
        "VER_TEXT,UPDATE_LOCK,GASSAN,DATACODE,DATA_STATUS) "
        "VALUES(:REC,:ROWNO,:GROUPID,:PASNAME,:ENTTEXT,:SHOUGOU,:NETDRIVE,:DATATYPE,:CODETYPE,"
        ":NENDO,:KISHU,:KIMATU,0,0,:TANTOU,:VER_MAJOR,:VER_MINOR1,:VER_MINOR2,:VER_TEXT,0,:GASSAN,"
        ":DATACODE,0)");
    for (const SampleDataListRow& row : rows) {
        const SampleCompany& company = row.company;
        // A row is a child exactly when ROWNO is positive; for example a consolidated set numbered
        // 5 gives a DATALIST row REC 5 and CHILD_DATALIST rows REC 5 with ROWNO 1 and 2.
        fb::Statement& insert = row.ROWNO > 0 ? child : parent;
        insert.setInt32("REC", company.number);
        // Only the child statement has a ROWNO parameter.
        if (row.ROWNO > 0) {
            insert.setInt32("ROWNO", row.ROWNO);
        }
        insert.setInt32("GROUPID", kGroupId);
        insert.setString("PASNAME", row.PASNAME);
        insert.setString("ENTTEXT", company.ENTTEXT);
        insert.setString("SHOUGOU", company.SHOUGOU);
        insert.setInt32("NETDRIVE", row.NETDRIVE);
        insert.setInt32("DATATYPE", company.DATATYPE);
        insert.setInt32("CODETYPE", company.CODETYPE);
        insert.setInt32("NENDO", company.NENDO);
        insert.setDate("KISHU", company.KISHU);
        insert.setDate("KIMATU", company.KIMATU);
        insert.setInt32("TANTOU", company.TANTOU);
        insert.setInt32("VER_MAJOR", row.version.major);
        insert.setInt32("VER_MINOR1", row.version.minor1);
        insert.setInt32("VER_MINOR2", row.version.minor2);
        // VER_TEXT is derived from the same version as the three number columns, so they cannot
        // disagree.
        insert.setString("VER_TEXT", dataVersionLabel(row.version));
        insert.setInt32("GASSAN", company.GASSAN);
        // The data list's DATACODE is the company's SCODE1.
        insert.setString("DATACODE", company.SCODE1);
        insert.execute();
    }
}

// Free fixed areas: a name and the folder, everything else the table's
// defaults, as an area that never held data.
void insertFreeAreas(fb::Transaction& transaction, const std::vector<SampleFreeArea>& areas)
{
    // Only REC, GROUPID, PASNAME, ENTTEXT and NETDRIVE are given; NETDRIVE is fixed at 1 and every
    // free area shares the name kFreeAreaName.
    fb::Statement insert(transaction,
                         "INSERT INTO DATALIST(REC,GROUPID,PASNAME,ENTTEXT,NETDRIVE) "
                         "VALUES(:REC,:GROUPID,:PASNAME,:ENTTEXT,1)");
    for (const SampleFreeArea& area : areas) {
        insert.setInt32("REC", area.REC);
        insert.setInt32("GROUPID", kGroupId);
        insert.setString("PASNAME", area.PASNAME);
        insert.setString("ENTTEXT", kFreeAreaName);
        insert.execute();
    }
}

void updateCompanySettings(fb::Transaction& transaction, const SampleCompany& company)
{
    // Row REC 1 of ACCDEF1 comes from the base script; it is updated, not inserted, so every other
    // column keeps the script's value.
    fb::Statement update(
        transaction,
        "UPDATE ACCDEF1 SET ENTTEXT=:ENTTEXT,TANTOU=:TANTOU,GYOUSHU=:GYOUSHU,DATATYPE=:DATATYPE,"
        "CODETYPE=:CODETYPE,SCODE1=:SCODE1,SKANA=:SKANA,SHOUGOU=:SHOUGOU,POST=:POST,ADD1=:ADD1,"
        "ADD2=:ADD2,TEL=:TEL,YAKUMEI1=:YAKUMEI1,zzKISHU=:ZZKISHU,zKISHU=:ZKISHU,NENDO=:NENDO,"
        "KISHU=:KISHU,KIMATU=:KIMATU,KAISI=:KAISI,SIME=:SIME,KAISINO=:KAISINO,"
        "SDAI_HASUU1=:SDAI_HASUU1 WHERE REC=1");
    update.setString("ENTTEXT", company.ENTTEXT);
    update.setInt32("TANTOU", company.TANTOU);
    update.setString("GYOUSHU", company.GYOUSHU);
    update.setInt32("DATATYPE", company.DATATYPE);
    update.setInt32("CODETYPE", company.CODETYPE);
    update.setString("SCODE1", company.SCODE1);
    update.setString("SKANA", company.SKANA);
    update.setString("SHOUGOU", company.SHOUGOU);
    update.setString("POST", company.POST);
    update.setString("ADD1", company.ADD1);
    update.setString("ADD2", company.ADD2);
    update.setString("TEL", company.TEL);
    update.setString("YAKUMEI1", company.YAKUMEI1);
    update.setDate("ZZKISHU", company.zzKISHU);
    update.setDate("ZKISHU", company.zKISHU);
    update.setInt32("NENDO", company.NENDO);
    update.setDate("KISHU", company.KISHU);
    update.setDate("KIMATU", company.KIMATU);
    update.setDate("KAISI", company.KAISI);
    update.setInt32("SIME", company.SIME);
    update.setInt32("KAISINO", company.KAISINO);
    update.setInt32("SDAI_HASUU1", company.SDAI_HASUU1);
    update.execute();
    // Zero affected rows means the base script made no settings row; the data set would otherwise
    // be left with script defaults without notice.
    if (update.affectedRecords() != 1) {
        throw SampleError("会社データベースに基本設定(ACCDEF1)の行がありません。");
    }
}

// The accounts by name, adding those the company lacks after the highest
// code; the first code of a name wins.
std::map<std::string, std::int32_t> ensureAccounts(fb::Transaction& transaction,
                                                   const SampleCompany& company)
{
    // Account name to code, read in ascending KCODE order; emplace keeps the first entry of a
    // name, so of two rows named alike the lower code wins. A NULL KCODE reads as 0 and a NULL
    // KNAME as the empty name.
    std::map<std::string, std::int32_t> codes;
    std::int32_t highest = 0;
    {
        fb::Statement select(transaction, "SELECT KCODE,KNAME FROM KAMOKUMST ORDER BY KCODE");
        fb::Cursor cursor = select.openCursor();
        while (cursor.fetch()) {
            const std::int32_t code = cursor.getInt32("KCODE").value_or(0);
            codes.emplace(cursor.getString("KNAME").value_or(""), code);
            highest = std::max(highest, code);
        }
    }
    fb::Statement insert(transaction,
                         "INSERT INTO KAMOKUMST(KCODE,USERCODE,KNAME,KKANA) "
                         "VALUES(:KCODE,:USERCODE,:KNAME,:KKANA)");
    for (const SampleAccount& account : sampleAccounts(company)) {
        if (codes.contains(account.KNAME)) {
            continue;
        }
        // New codes follow the highest existing one in sampleAccounts order: with 812 as highest
        // and two missing names, they get 813 and 814.
        insert.setInt32("KCODE", ++highest);
        insert.setString("USERCODE", account.USERCODE);
        insert.setString("KNAME", account.KNAME);
        insert.setString("KKANA", account.KKANA);
        insert.execute();
        // Recorded so that a name that appears twice in sampleAccounts is inserted only once.
        codes.emplace(account.KNAME, highest);
    }

    // Names that already have a fixed role in ACCDEF2; a role is added only for a name lacking one
    // and known in codes, with the code chosen above.
    std::set<std::string> roles;
    {
        fb::Statement select(transaction, "SELECT KNAME FROM ACCDEF2");
        fb::Cursor cursor = select.openCursor();
        while (cursor.fetch()) {
            roles.insert(cursor.getString("KNAME").value_or(""));
        }
    }
    fb::Statement role(transaction, "INSERT INTO ACCDEF2(KNAME,KCODE) VALUES(:KNAME,:KCODE)");
    for (const std::string& name : sampleSystemAccounts(company)) {
        if (!roles.contains(name) && codes.contains(name)) {
            role.setString("KNAME", name);
            role.setInt32("KCODE", codes.at(name));
            role.execute();
        }
    }
    // The caller needs this map for insertAssets, so this must run before the assets are written.
    return codes;
}

void insertBranches(fb::Transaction& transaction, const SampleCompany& company)
{
    fb::Statement insert(transaction,
                         "INSERT INTO SISETUMST(SCODE,SNAME,SIWAKECOUNT) VALUES(:SCODE,:SNAME,0)");
    for (const SampleBranch& branch : sampleBranches(company)) {
        insert.setString("SCODE", branch.SCODE);
        insert.setString("SNAME", branch.SNAME);
        insert.execute();
    }
}

void insertLicenses(fb::Transaction& transaction, const SampleCompany& company)
{
    // Each license gives one OPDEFSISETU row for its start branch and one OPLICENSE row per branch
    // in its list; an empty list gives the start row only.
    fb::Statement start(transaction,
                        "INSERT INTO OPDEFSISETU(OPCODE,SCODE) VALUES(:OPCODE,:SCODE)");
    fb::Statement branch(transaction, "INSERT INTO OPLICENSE(OPCODE,SCODE) VALUES(:OPCODE,:SCODE)");
    for (const SampleLicense& license : sampleLicenses(company)) {
        start.setInt32("OPCODE", license.OPCODE);
        start.setString("SCODE", license.startBranch);
        start.execute();
        for (const std::string& code : license.branches) {
            branch.setInt32("OPCODE", license.OPCODE);
            branch.setString("SCODE", code);
            branch.execute();
        }
    }
}

void updateVersion(fb::Transaction& transaction, const DataVersion& version)
{
    // Overwrites the version row REC 1 so the data set appears last written by the given program
    // version; readVersion later reads the result back.
    fb::Statement update(
        transaction,
        "UPDATE ACCVERSION SET MAJOR=:MAJOR,MINOR1=:MINOR1,MINOR2=:MINOR2 WHERE REC=1");
    update.setInt32("MAJOR", version.major);
    update.setInt32("MINOR1", version.minor1);
    update.setInt32("MINOR2", version.minor2);
    update.execute();
}

// Registry values of the depreciation settings the program only checks for,
// and the consolidation kind of a consolidated or distributed data set.
void insertRegistryValues(fb::Transaction& transaction, const SampleCompany& company)
{
    // UPDATE OR INSERT matching AGROUP and ACODE replaces a value the base script may already hold
    // instead of failing on a duplicate.
    fb::Statement insert(transaction,
                         "UPDATE OR INSERT INTO ACCREG(AGROUP,ACODE,ATYPE,ATEXT) "
                         "VALUES(:AGROUP,:ACODE,:ATYPE,:ATEXT) MATCHING(AGROUP,ACODE)");
    for (const char* code : {"250%定率法で償却する経過措置", "200%定率法で償却する経過措置"}) {
        insert.setString("AGROUP", "減価償却設定");
        insert.setString("ACODE", code);
        insert.setString("ATYPE", "整数");
        // Both transitional-rule settings are written as integer 0.
        insert.setString("ATEXT", "0");
        insert.execute();
    }
    // Ordinary data sets carry no consolidation values.
    if (company.GASSAN == 0) {
        return;
    }
    // A parent (GASSAN 1) records kSampleChildren children, giving "1" and "2"; a distributed
    // child (GASSAN 10) records "10" and "0". Any other nonzero kind is treated like a parent.
    const std::string children = company.GASSAN == 10 ? "0" : std::to_string(kSampleChildren);
    const std::pair<const char*, std::string> values[] = {
        {"合算データ区分", std::to_string(company.GASSAN)}, {"合算データ数", children}};
    for (const auto& [code, value] : values) {
        insert.setString("AGROUP", "基本設定");
        insert.setString("ACODE", code);
        insert.setString("ATYPE", "整数");
        insert.setString("ATEXT", value);
        insert.execute();
    }
}

// Binds the value through set when present and NULL otherwise, so an absent optional always
// becomes NULL and never a leftover value from the previous row.
template <typename T, typename Set>
void setOptional(fb::Statement& statement, const char* name, const std::optional<T>& value,
                 Set&& set)
{
    if (value) {
        set(statement, name, *value);
    } else {
        statement.setNull(name);
    }
}

void setAmount(fb::Statement& s, const char* name, const Amount& value)
{
    s.setAmount(name, value);
}

void setInt(fb::Statement& s, const char* name, int value)
{
    s.setInt32(name, value);
}

void setText(fb::Statement& s, const char* name, const std::string& value)
{
    s.setString(name, value);
}

// The rate's decimals as an amount (rates here have at most four).
Amount rateAsAmount(const Rate& rate)
{
    // Rescales the rate's integer digits to exactly four decimals before Amount::fromUnits: 125
    // with 3 decimals becomes 1250, 5 with 2 decimals becomes 500. Past four decimals the extra
    // digits are cut off by integer division toward zero.
    std::int64_t units = rate.value();
    for (int d = rate.decimals(); d < 4; ++d) {
        units *= 10;
    }
    for (int d = rate.decimals(); d > 4; --d) {
        units /= 10;
    }
    return Amount::fromUnits(units);
}

void insertAssets(fb::Transaction& transaction, const std::map<std::string, std::int32_t>& codes,
                  const std::vector<SampleAsset>& assets)
{
    fb::Statement insert(
        transaction,
        "INSERT INTO KS_SISAN(KANRI,KCODE,MEISYOU,GSHOUHOU,SYUTODATE,TAIYOUYY,SYOUKIKANSTR,"
        "SYOUKIKANEND,SYUTOKIN,MATUMISYOUKIN,SYOUKINKEI,KISOKIN,SYOURITU,FUTUSYOUKIN,WARISYOUKIN,"
        "TEIRITU250,TEIRITU200,SYUTOKUKAGAKUCHOSEI,KAITEISYUTOKUKAGAKU,ISINPKAITEISYUTOKUKAGAKU,"
        "KAITEISYUTOKUKAGAKU_INPUT,ZANKAHOSYOUGAKU,BIKOU) "
        "VALUES(:KANRI,:KCODE,:MEISYOU,:GSHOUHOU,:SYUTODATE,:TAIYOUYY,:SYOUKIKANSTR,"
        ":SYOUKIKANEND,:SYUTOKIN,:MATUMISYOUKIN,:SYOUKINKEI,:KISOKIN,:SYOURITU,:FUTUSYOUKIN,"
        ":WARISYOUKIN,:TEIRITU250,:TEIRITU200,:SYUTOKUKAGAKUCHOSEI,:KAITEISYUTOKUKAGAKU,"
        ":ISINPKAITEISYUTOKUKAGAKU,:KAITEISYUTOKUKAGAKU_INPUT,:ZANKAHOSYOUGAKU,:BIKOU)");
    for (const SampleAsset& asset : assets) {
        // A set KCODE, such as kMissingAccountCode, is written as given without lookup, so the row
        // can point at a code KAMOKUMST does not have.
        std::int32_t accountCode = asset.KCODE.value_or(0);
        if (!asset.KCODE) {
            const auto code = codes.find(asset.account);
            if (code == codes.end()) {
                // SampleError is no DatabaseError, so it passes the fill step's catch and
                // buildDatabase drops the whole database.
                throw SampleError("勘定科目「" + asset.account +
                                  "」が会社データベースにありません。");
            }
            accountCode = code->second;
        }
        insert.setInt32("KANRI", asset.KANRI);
        insert.setInt32("KCODE", accountCode);
        setOptional(insert, "MEISYOU", asset.MEISYOU, setText);
        insert.setInt32("GSHOUHOU", asset.GSHOUHOU);
        if (asset.SYUTODATE) {
            insert.setDate("SYUTODATE", *asset.SYUTODATE);
        } else {
            insert.setNull("SYUTODATE");
        }
        insert.setInt32("TAIYOUYY", asset.TAIYOUYY);
        insert.setInt32("SYOUKIKANSTR", asset.SYOUKIKANSTR);
        insert.setInt32("SYOUKIKANEND", asset.SYOUKIKANEND);
        // The pairs hold references into asset, so the loop binds the asset's own amounts without
        // copies.
        for (const auto& [name, value] :
             {std::pair<const char*, const Amount&>{"SYUTOKIN", asset.SYUTOKIN},
              {"MATUMISYOUKIN", asset.MATUMISYOUKIN},
              {"SYOUKINKEI", asset.SYOUKINKEI},
              {"KISOKIN", asset.KISOKIN},
              {"FUTUSYOUKIN", asset.FUTUSYOUKIN}}) {
            // nullAmounts writes all five amount columns as NULL together, never a subset.
            if (asset.nullAmounts) {
                insert.setNull(name);
            } else {
                insert.setAmount(name, value);
            }
        }
        // SYOURITU is stored as an amount column, hence the conversion from Rate.
        insert.setAmount("SYOURITU", rateAsAmount(asset.SYOURITU));
        setOptional(insert, "WARISYOUKIN", asset.WARISYOUKIN, setAmount);
        setOptional(insert, "TEIRITU250", asset.TEIRITU250, setInt);
        setOptional(insert, "TEIRITU200", asset.TEIRITU200, setInt);
        setOptional(insert, "SYUTOKUKAGAKUCHOSEI", asset.SYUTOKUKAGAKUCHOSEI, setAmount);
        setOptional(insert, "KAITEISYUTOKUKAGAKU", asset.KAITEISYUTOKUKAGAKU, setAmount);
        setOptional(insert, "ISINPKAITEISYUTOKUKAGAKU", asset.ISINPKAITEISYUTOKUKAGAKU, setInt);
        setOptional(insert, "KAITEISYUTOKUKAGAKU_INPUT", asset.KAITEISYUTOKUKAGAKU_INPUT,
                    setAmount);
        setOptional(insert, "ZANKAHOSYOUGAKU", asset.ZANKAHOSYOUGAKU, setAmount);
        setOptional(insert, "BIKOU", asset.BIKOU, setText);
        insert.execute();
    }
}

DataVersion readVersion(fb::Attachment& database)
{
    fb::Transaction transaction(database);
    // The transaction only reads, so the scope is set to commit rather than roll back when leaving
    // early.
    fb::TransactionScope scope(transaction, fb::TransactionScope::OnFailure::Commit);
    fb::Statement select(transaction, "SELECT MAJOR,MINOR1,MINOR2 FROM ACCVERSION WHERE REC=1");
    fb::Cursor cursor = select.openCursor();
    DataVersion version;
    // With no REC 1 row the version stays all zeros; NULL columns also read as 0.
    if (cursor.fetch()) {
        version.major = cursor.getInt32("MAJOR").value_or(0);
        version.minor1 = cursor.getInt32("MINOR1").value_or(0);
        version.minor2 = cursor.getInt32("MINOR2").value_or(0);
    }
    // The cursor is closed before the commit so that no open cursor remains on the transaction.
    cursor.close();
    scope.commit();
    return version;
}

}  // namespace

std::string dataVersionLabel(const DataVersion& version)
{
    // Labels by adding 8 to major: a version with major 2 gives "10版". Minor numbers do not appear
    // in the label.
    return std::to_string(version.major + 8) + "版";
}

void createSchemaDatabase(const std::string& file, const SampleResources& resources,
                          const std::vector<std::string>& scripts)
{
    // Scripts only, with nothing filled in: the result is the bare schema the named scripts make.
    buildDatabase(file, "データベース", resources, scripts, [](fb::Attachment&) {});
}

void createSystemDatabase(const std::string& file, const SampleResources& resources,
                          const std::vector<SampleDataListRow>& dataList,
                          const std::vector<SampleFreeArea>& freeAreas)
{
    // The scripts run in this order; the last one supplies the procedures the data needs.
    buildDatabase(file, "システムデータベース", resources,
                  {"system.sql", "system-base.sql", "udr/procedures.sql"},
                  [&](fb::Attachment& database) {
                      // All rows go in one transaction, so a failed insert leaves none of them
                      // committed before buildDatabase drops the file.
                      try {
                          fb::Transaction transaction(database);
                          fb::TransactionScope scope(transaction);
                          // Operators come first, then the rights setting, data list, free areas
                          // and office row; the order of these independent inserts follows the
                          // calls.
                          insertOperators(transaction);
                          insertRightsSetting(transaction);
                          insertDataList(transaction, dataList);
                          insertFreeAreas(transaction, freeAreas);
                          insertOffice(transaction);
                          scope.commit();
                      } catch (const fb::DatabaseError& e) {
                          failed("オペレータとデータリストを書き込めませんでした。", e);
                      }
                  });
}

DataVersion createCompanyDatabase(const std::string& file, const SampleResources& resources,
                                  const SampleCompany* company,
                                  const std::vector<SampleAsset>& assets)
{
    // Filled inside the lambda, which captures it by reference; it is meaningful only if
    // buildDatabase returns normally.
    DataVersion version;
    buildDatabase(file, "会社データベース", resources, {"company.sql", "company-base.sql"},
                  [&](fb::Attachment& database) {
                      // With no company the file keeps the scripts' default settings and no
                      // assets, and only the version is read.
                      if (company != nullptr) {
                          try {
                              fb::Transaction transaction(database);
                              fb::TransactionScope scope(transaction);
                              updateCompanySettings(transaction, *company);
                              // Written before the other rows so that the version read below
                              // reflects a data set last updated by an older program.
                              if (company->ACCVERSION) {
                                  updateVersion(transaction, *company->ACCVERSION);
                              }
                              insertBranches(transaction, *company);
                              insertLicenses(transaction, *company);
                              // Accounts must exist before insertAssets, which resolves each
                              // asset's account name through the returned codes.
                              const auto codes = ensureAccounts(transaction, *company);
                              insertRegistryValues(transaction, *company);
                              insertAssets(transaction, codes, assets);
                              scope.commit();
                          } catch (const fb::DatabaseError& e) {
                              failed("会社データと減価償却資産を書き込めませんでした。", e);
                          }
                      }
                      try {
                          // Read in its own transaction after the fill commits, so the result is
                          // what the file holds, whether from the script or from updateVersion.
                          version = readVersion(database);
                      } catch (const fb::DatabaseError& e) {
                          failed("データのバージョンを読めませんでした。", e);
                      }
                  });
    return version;
}

}  // namespace rendo::sample
