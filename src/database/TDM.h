#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "database/AccQuery.h"
#include "database/DataFileOps.h"
#include "database/DatabaseValidation.h"
#include "firebird/Attachment.h"
#include "firebird/Transaction.h"

namespace rendo {

// What fnAccDefConnected does with a failure (its report flag).
enum class ConnectFailure : std::uint8_t { Propagate = 0, Report = 1 };
// The database AccDatInConnection asks about (its kind).
enum class DatabaseKind { System = 0, Company = 1 };
// How ValidateDatabase reaches the service manager (its protocol).
enum class ServiceProtocol { Tcp = 0, Local = 3 };
// Whether RunDataCheck runs the check whatever the operator's setting says
// (its force flag).
enum class DataCheckRun { AsSet = 0, Always = 1 };

// The database module: the one owner of the connections to the system
// database, the company database of the selected data set and the
// file-manager database, and of their transactions. Connection settings come
// from ApplicationState(). Operations catch their own failures, report them
// through the database error reporter (location "TDM." and the operation)
// and answer their failure value.
//
// Transactions follow one rule: start only when not active, commit or roll
// back only what one started (fb::TransactionScope). The read-committed and
// snapshot transactions are nowait: a lock conflict fails at once.
class TDM {
public:
    // Around the company connection: recording that this operator uses the
    // data set, and rewriting its data information and data list row when it
    // is closed. Empty slots are skipped.
    struct DataBookkeeping {
        // After a successful attach when the open is to be recorded; false
        // (after telling why) gives the connection up.
        std::function<bool(TDM& module, const std::string& folder)> recordOpen;
        // Before the connection closes, when recordClose or updateList is set.
        std::function<void(TDM& module, const std::string& folder, bool recordClose,
                           bool updateList)>
            recordClose;
    };

    // Nothing is connected at creation. Points the embedded engine at the
    // installation's Firebird root (prepareFirebirdEnvironment with DataRoot),
    // so the module must be created before any other use of the client.
    TDM();
    ~TDM();
    TDM(const TDM&) = delete;
    TDM& operator=(const TDM&) = delete;

    // The system database and its read-committed transaction.
    fb::Attachment& IBDatabaseDEF() { return m_def.attachment; }
    fb::Transaction& IBTransactionDEF() { return m_transactionDef; }
    // The company database: read-committed (its default), snapshot,
    // consistency, and read-committed for background work.
    fb::Attachment& IBDatabaseDAT() { return m_dat.attachment; }
    fb::Transaction& IBTransactionDAT() { return m_transactionDat; }
    fb::Transaction& IBTransactionDATSS() { return m_transactionDatSnapshot; }
    fb::Transaction& IBTransactionDATStable() { return m_transactionDatStable; }
    fb::Transaction& IBTransactionDAT_Thread() { return m_transactionDatThread; }
    // The file-manager database.
    fb::Attachment& IBFileMan() { return m_fileMan.attachment; }
    fb::Transaction& IBTransFileMan() { return m_transactionFileMan; }
    // The spare connection.
    fb::Attachment& IBDatabaseZEN() { return m_zen.attachment; }
    fb::Transaction& IBTransactionZEN() { return m_transactionZen; }
    fb::Transaction& IBTransactionZENStable() { return m_transactionZenStable; }

    // Whether the company connection's parameter list is set: a company
    // database was attached and not released with AccDatDisconnect since.
    bool hasDatParams() const { return m_dat.options.has_value(); }

    // Connects the system database; host "" means HostName. True at once
    // when connected. Report reports a failure and answers false; any other
    // value lets the failure propagate.
    bool fnAccDefConnected(const std::string& host, ConnectFailure report);
    // Connects the file-manager database when "ndfileman.fdb" exists in
    // SystemDir; false when it does not, and silently on any failure.
    bool fnFileManConnected(const std::string& host);
    // (Re)connects the company database in folder ("" means DataDir),
    // disconnecting first. After a database error other than an I/O error the
    // data set is examined quietly (RunDataCheck).
    bool fnAccDatConnected(const std::string& host, const std::string& folder, bool recordOpen);
    // Closes the company connection and clears its parameter list, with the
    // bookkeeping when recordClose or updateList is set. Always true.
    bool AccDatDisconnect(const std::string& folder, bool recordClose, bool updateList);
    // Drops the company database in folder; false for an empty folder.
    bool AccDatDropDatabase(const std::string& host, const std::string& folder);
    // Whether anyone on the server has the database of kind in folder
    // attached. Unless keepOwn, this module's own
    // connection of that kind is closed for the check so that it is not
    // counted, and opened again afterwards.
    bool AccDatInConnection(DatabaseKind kind, const std::string& host, bool keepOwn,
                            const std::string& folder);
    // Full validation of one database file: sound, damaged, or not run (the
    // check refused, the file in use or missing; nothing is known then). The
    // local protocol runs it in this process's engine as SYSDBA, which the
    // engine trusts and which may validate any file; over TCP it asks the
    // server with the configured account. The company connection is closed
    // for it and opened again afterwards.
    DatabaseValidation ValidateDatabase(ServiceProtocol protocol, const std::string& host,
                                        const std::string& databasePath);
    // 1 when the data set is sound or not checked; otherwise the data check
    // hook's answer. The hook runs when force is Always or DataCheckSetting
    // is 1.
    std::int32_t RunDataCheck(const std::string& host, const std::string& folder, bool quiet,
                              DataCheckRun force);
    // The data-list row (REC) and child row (ROWNO, 0 for a parent data set)
    // of a data folder; 0 and 0 when not found.
    void GetDataListRecNo(const std::string& folder, std::int32_t& rec, std::int32_t& childRow);

    // A query for the caller to own, bound to the system database for
    // "ACCDEF" and to the company database otherwise (its snapshot
    // transaction when snapshot is set). CreateAccSQL takes the snapshot
    // transaction only for snapshot 1.
    std::unique_ptr<AccQuery> CreateAccQuery(std::string_view databaseName, bool snapshot);
    std::unique_ptr<AccQuery> CreateAccSQL(std::string_view databaseName, std::int32_t snapshot);

    // The file operations on the machine that holds the data, which take the
    // ServerMode: the local file system stand-alone, the server's procedures
    // on the system database (IBTransactionDEF) in the server modes.
    // setFileOps(nullptr) puts back these.
    DataFileOps& fileOps() { return *m_fileOps; }
    void setFileOps(std::unique_ptr<DataFileOps> fileOps);

    DataBookkeeping& bookkeeping() { return m_bookkeeping; }

    // What every attachment of the module gives: the database user of the
    // logon and the program's character set.
    static fb::AttachOptions attachOptions();

private:
    // A connection with its parameter list (user, password, character set),
    // which stays set after a failed attach until it is cleared.
    struct Connection {
        fb::Attachment attachment;
        std::optional<fb::AttachOptions> options;
    };

    static void attachConnection(Connection& connection, const std::string& databaseName);
    static void closeQuietly(Connection& connection) noexcept;
    static bool reattach(Connection& connection) noexcept;
    std::string shortPathName(const std::string& path);

    Connection m_def;
    Connection m_dat;
    Connection m_fileMan;
    Connection m_zen;
    fb::Transaction m_transactionDef;
    fb::Transaction m_transactionDat;
    fb::Transaction m_transactionDatSnapshot;
    fb::Transaction m_transactionDatStable;
    fb::Transaction m_transactionDatThread;
    fb::Transaction m_transactionFileMan;
    fb::Transaction m_transactionZen;
    fb::Transaction m_transactionZenStable;
    std::unique_ptr<DataFileOps> m_fileOps;
    DataBookkeeping m_bookkeeping;
};

// The stand-alone rule for the data-list row of a data folder: the path's
// segments (at "/", and at "\" of a stored Windows path) with every
// half-width and full-width space removed; the segment after the first
// "DATA" or "CB_DATA" (in any letter case) is REC, the one after it ROWNO,
// each 0 when missing or not a number.
void SplitLocalDataPath(std::string_view path, std::int32_t& rec, std::int32_t& childRow);

// The process's module, created on first use: the start-up creates it once
// the folders and the settings are read.
TDM& DM();
// The module if it has been created; the error reporter never creates one.
TDM* existingDM();
// Frees the module with its connections (at process end, and between tests).
void freeDM();

}  // namespace rendo
