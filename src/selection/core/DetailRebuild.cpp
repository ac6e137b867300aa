/*
 * Rebuilds a data set's company database by backing it up and restoring it over itself through the
 * database service manager, on a background thread, while the caller's hooks keep a progress
 * window alive. rebuildFilesOf names the database, its working copy and the backup;
 * rebuildDatabase checks for other connections in the server modes, asks for confirmation, locks
 * the data list row, copies the database, runs the backup and restore, and then cleans up. The
 * temporary files are deleted and the lock released whether or not the rebuild succeeded, and
 * closeProgress runs before the success message is shown.
 */
#include "selection/core/DetailRebuild.h"

#include <chrono>
#include <exception>
#include <filesystem>
#include <future>
#include <system_error>

#include "common/ApplicationState.h"
#include "common/UserMessages.h"
#include "database/DataFileOps.h"
#include "database/DatabaseNames.h"
#include "database/ErrorReporter.h"
#include "database/TDM.h"
#include "database/TDataInfomation.h"
#include "firebird/DatabaseError.h"
#include "firebird/Service.h"
#include "firebird/Statement.h"
#include "firebird/TransactionScope.h"
#include "selection/core/DetailDataSource.h"
#include "selection/core/DetailInformation.h"

namespace rendo {
namespace {

namespace fs = std::filesystem;

std::string withExtension(const std::string& file, const char* extension)
{
    // Only the last extension is swapped, e.g. ".../ndacc.fdb" with ".fd_" becomes
    // ".../ndacc.fd_".
    return fs::path(file).replace_extension(extension).string();
}

// The data list row's lock, in a transaction of its own unless one runs.
bool setDataListLock(TDM& module, std::int32_t rec, std::int32_t holder)
{
    try {
        // The scope is committed only after the update runs; a DatabaseError skips the commit, is
        // reported and yields false.
        fb::TransactionScope scope(module.IBTransactionDEF());
        fb::Statement statement(module.IBTransactionDEF(),
                                "UPDATE DATALIST SET DATALOCK=:DATALOCK WHERE REC=:REC");
        statement.setInt32("DATALOCK", holder);
        statement.setInt32("REC", rec);
        statement.execute();
        scope.commit();
        return true;
    } catch (const fb::DatabaseError& error) {
        ReportDbError(error, "TDataSyosaiInfoBox.DataLock", "データのロックに失敗しました。", true);
    }
    return false;
}

bool isLocalHost(const std::string& host)
{
    // An empty host or the loopback address counts as local, which picks the embedded service user
    // without a password instead of the configured credentials.
    return host.empty() || host == "127.0.0.1";
}

// The backup and the restore over the same file, in the background.
void backupAndRestore(const std::string& database, const std::string& backupFile)
{
    const TSystemDef& state = ApplicationState();
    const bool tcp = !isLocalHost(state.HostName);
    fb::Service service;
    service.attach(serviceManagerName(tcp, state.HostName),
                   tcp ? fb::ServiceOptions{state.DbUser, state.DbPassword}
                       : fb::ServiceOptions{std::string(kEmbeddedServiceUser), {}});
    // The restore replaces the database from the backup just written; any exception from either
    // step propagates out of the thread and is rethrown by the future's get.
    service.backup(database, backupFile);
    service.restoreReplacing(backupFile, database);
    service.detach();
}

void removeQuietly(const std::string& file)
{
    std::error_code ignored;
    fs::remove(file, ignored);
}

}  // namespace

RebuildFiles rebuildFilesOf(const std::string& dataPath, bool fromSharedSelection)
{
    const TSystemDef& state = ApplicationState();
    RebuildFiles files;
    files.database = dataPath + "/ndacc.fdb";
    files.workingCopy =
        fromSharedSelection ? state.WorkDir + "/ndacc.fdb" : withExtension(files.database, ".fd_");
    // Server modes keep the backup in the data folder, the others in the work folder, e.g.
    // "<WorkDir>/ndacc.fb_".
    files.backup = withExtension(
        (isServerMode(state.ServerMode) ? dataPath : state.WorkDir) + "/ndacc.fbk", ".fb_");
    return files;
}

bool rebuildDatabase(TDM& module, DetailDataSource& source, const DetailBoxInput& input,
                     std::int32_t status, const RebuildHooks& hooks)
{
    const TSystemDef& state = ApplicationState();
    const ServerModeKind mode = state.ServerMode;
    const bool server = isServerMode(mode);
    // A rebuild replaces the database file, so it is refused while another user is connected.
    if (server &&
        module.AccDatInConnection(DatabaseKind::Company, state.HostName, false, input.dataPath)) {
        showFramedMessage(MessageKind::Information,
                          "現在、他のユーザーがデータに接続中です。他のユーザーがデータに接続して"
                          "いる間はデータの再構築は行えません。");
        return false;
    }
    std::string question =
        "データの再構築を行いますか？\r注意１）データサイズによりデータ再構築に時間がかかる場合が"
        "あります。再構築中にコンピュータの電源は切らないで下さい。";
    if (status == DataStatusDamaged) {
        question += "\r注意２）破損データの場合はデータ再構築が適正に行われない場合があります。";
    }
    if (showFramedMessage(MessageKind::Confirmation, question, MessageButtons::OkCancel) !=
        MessageResult::Ok) {
        return false;
    }
    if (hooks.showProgress) {
        hooks.showProgress();
    }
    // The lock is taken only when the row has no holder; locked records whether this call set it,
    // so only its own lock is cleared afterwards.
    const bool locked =
        server && input.dataLock == 0 &&
        setDataListLock(module, input.rec, operatorNumberOf(state.OperatorCode, state.GroupId));
    // Leftover files in the work folder from an earlier run are cleared first; failures are
    // ignored.
    for (const char* name : {"ndacc.fbk", "ndacc.fdb", "ndacc.ini"}) {
        removeQuietly(state.WorkDir + "/" + name);
    }

    const RebuildFiles files = rebuildFilesOf(input.dataPath, input.fromSharedSelection);
    DataFileOps& fileOps = module.fileOps();
    bool rebuilt = false;
    // The copy is either the file that gets rebuilt (shared selection) or the fallback kept in
    // case the in-place rebuild fails.
    if (!fileOps.DataFileCopy(files.database, files.workingCopy, mode)) {
        showFramedMessage(MessageKind::Information,
                          "データ再構築の前処理（会計データのコピー）に失敗しました。");
    } else {
        const std::string target = input.fromSharedSelection ? files.workingCopy : files.database;
        auto work = std::async(std::launch::async, [target, backup = files.backup] {
            backupAndRestore(target, backup);
        });
        // Polls every 300 ms so the waiting hook can keep the window responsive until the work
        // ends.
        while (work.wait_for(std::chrono::milliseconds(300)) != std::future_status::ready) {
            if (hooks.waiting) {
                hooks.waiting();
            }
        }
        try {
            // get rethrows any exception from the background work, sending control to the failure
            // branch.
            work.get();
            if (input.fromSharedSelection) {
                // The rebuilt working copy is copied back over the database.
                fileOps.DataFileCopy(files.workingCopy, files.database, mode);
            }
            source.setStatus(input.dataPath, DataStatusFree);
            rebuilt = true;
        } catch (const std::exception&) {
            showFramedMessage(MessageKind::Information, "データ再構築の処理に失敗しました。");
            // From the shared selection the failed work was on the working
            // copy; copying it back would spoil the untouched database.
            if (!input.fromSharedSelection) {
                // The in-place rebuild failed, so the copy taken beforehand is put back.
                fileOps.DataFileCopy(files.workingCopy, files.database, mode);
            }
        }
    }
    // Both temporary files are deleted on success and on failure alike.
    for (const std::string& file : {files.workingCopy, files.backup}) {
        if (fileOps.DataFileExists(file, mode)) {
            fileOps.DataFileDelete(file, mode, false);
        }
    }
    if (locked) {
        setDataListLock(module, input.rec, 0);
    }
    if (hooks.closeProgress) {
        hooks.closeProgress();
    }
    if (rebuilt) {
        showFramedMessage(MessageKind::Information, "データの再構築は適正に行われました。");
    }
    return rebuilt;
}

}  // namespace rendo
