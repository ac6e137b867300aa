/*
 * Validates a data set's company database through the module. When the database is found damaged,
 * the damage is recorded in the process state, in the data list's row and in the data set's
 * information, and the user is told unless silent. DataCheckHookScope puts a lambda calling
 * checkDataSet into the process-wide DataCheckHook on construction and empties the hook on
 * destruction. The lambda holds module by reference, so the module must outlive the scope.
 */
#include "shell/core/DataCheck.h"

#include <exception>
#include <string_view>

#include "common/ApplicationProfile.h"
#include "common/ApplicationState.h"
#include "common/UserMessages.h"
#include "database/DataCheckHook.h"
#include "database/DatabaseValidation.h"
#include "database/ErrorReporter.h"
#include "database/TDM.h"
#include "database/TDataInfomation.h"
#include "firebird/Statement.h"
#include "firebird/TransactionScope.h"
#include "platform/Paths.h"

namespace rendo {
namespace {

constexpr std::string_view kCheckNotRunMessage =
    "データ検証を実行できませんでした。\r"
    "データが他で使用中か、検証の権限がない可能性があります。\r"
    "データの状態は変更していません。";

// GetDataListRecNo fills rec and childRow for the folder: childRow 0 names a parent row of
// DATALIST, and a positive childRow names a row of CHILD_DATALIST. With rec 0 or less no row is
// updated, and the empty transaction is still committed.
void markInDataList(TDM& module, const std::string& folder)
{
    std::int32_t rec = 0;
    std::int32_t childRow = 0;
    module.GetDataListRecNo(folder, rec, childRow);
    fb::TransactionScope scope(module.IBTransactionDEF());
    if (rec > 0 && childRow == 0) {
        fb::Statement update(module.IBTransactionDEF(),
                             "UPDATE DATALIST SET DATA_STATUS=1\n"
                             "WHERE REC=:REC");
        update.setInt32("REC", rec);
        update.execute();
    } else if (rec > 0 && childRow > 0) {
        fb::Statement update(module.IBTransactionDEF(),
                             "UPDATE CHILD_DATALIST SET DATA_STATUS=1\n"
                             "WHERE REC=:REC AND ROWNO=:ROWNO");
        update.setInt32("REC", rec);
        update.setInt32("ROWNO", childRow);
        update.execute();
    }
    // Reached only when no update threw.
    scope.commit();
}

}  // namespace

std::int32_t checkDataSet(TDM& module, const std::string& host, const std::string& folder,
                          bool silent)
{
    TSystemDef& state = ApplicationState();
    // Cleared first so a flag from an earlier check does not outlive this one, including when this
    // check cannot run.
    state.DataDamagedFlag = 0;
    const std::string databaseFile = platform::joinPath(folder, ApplicationProfile().DataFile);
    // An empty host or the loopback address is validated through the local protocol with no host
    // name; any other host goes over TCP.
    const bool local = host.empty() || host == "127.0.0.1";
    const DatabaseValidation validation =
        local ? module.ValidateDatabase(ServiceProtocol::Local, "", databaseFile)
              : module.ValidateDatabase(ServiceProtocol::Tcp, host, databaseFile);
    if (validation.outcome == ValidationOutcome::NotRun) {
        if (!silent) {
            ShowErrorDetail(kCheckNotRunMessage, validation.reason, MessageKind::Warning);
        }
        // A check that was not made answers as a sound one, so callers go on with the data set.
        return 1;
    }
    const bool sound = validation.outcome == ValidationOutcome::Sound;
    if (!sound) {
        state.DataDamagedFlag = 1;
        if (!silent) {
            showMessage(MessageKind::Error,
                        "データ検証の結果、このデータは破損している恐れがあります。\r"
                        "データのバックアップを行っている場合は、適正な方法で破損前の状態へ戻"
                        "して下さい。\r"
                        "ご不明な点がございましたら、お問い合わせ先をご確認の上ご連絡下さい。");
        }
        // The marks are a courtesy to the next user of the data list; one
        // that cannot be made does not keep the other from being made.
        try {
            markInDataList(module, folder);
        } catch (const std::exception&) {
        }
        try {
            // Kept in the data set's information file, on this computer
            // only; the operator who found the damage is named.
            TDataInfomation(module).SetStatus(folder, DataStatusDamaged);
        } catch (const std::exception&) {
        }
    }
    return sound ? 1 : 0;
}

DataCheckHookScope::DataCheckHookScope(TDM& module)
{
    DataCheckHook() = [&module](const std::string& host, const std::string& folder, bool silent) {
        return checkDataSet(module, host, folder, silent);
    };
}

DataCheckHookScope::~DataCheckHookScope()
{
    DataCheckHook() = nullptr;
}

}  // namespace rendo
