#include "database/DataBookkeeping.h"

#include <optional>
#include <string>

#include "common/ApplicationState.h"
#include "common/IniFile.h"
#include "common/UserMessages.h"
#include "database/DataListBookkeeping.h"
#include "database/DataUse.h"
#include "database/TDM.h"
#include "database/TDataInfomation.h"

namespace rendo {
namespace {

// The facts of the open company database with the given status. The
// database knows nothing of a data set taken out to a shared server: that
// mark stays as the information file keeps it.
bool freshRecord(TDataInfomation& information, const std::string& folder,
                 TDataInfomationRec& record)
{
    TDataInfomation::InitRec(record);
    if (!information.GetDataInfoRec(record)) {
        return false;
    }
    const IniFile file(TDataInfomation::infoFileOf(folder));
    record.ShareStatus =
        static_cast<std::uint8_t>(file.readInteger("DATASTS", "SHARE_STATUS", 1) & 0xFF);
    record.ShareOpCode = file.readInteger("DATASTS", "SHARE_OPCODE", 0);
    record.ShareOpName = file.readString("DATASTS", "SHARE_OPERATOR");
    return true;
}

// Without the mark another computer could open the data set at the same
// time: a mark that cannot be written refuses the connection.
bool recordOpen(TDM& module, const std::string& folder)
{
    const TSystemDef& state = ApplicationState();
    if (state.ServerMode != ServerModeKind::StandAlone) {
        return true;
    }
    const DataUseGuard guard(folder);
    TDataInfomation information(module);
    TDataInfomationRec record;
    if (!freshRecord(information, folder, record)) {
        return true;
    }
    record.Status = DataStatusInUse;
    record.OpCode = state.OperatorCode;
    record.OpName = state.OperatorName;
    std::string failure;
    if (!information.WriteDataInfoFile(folder, {}, record, &failure)) {
        showMessage(MessageKind::Warning,
                    "データの使用中の記録を書き込めませんでした。\r" + failure +
                        "\r他のコンピュータから同じデータが開かれるおそれがあるため、"
                        "データに接続しません。");
        return false;
    }
    return true;
}

void recordClose(TDM& module, const std::string& folder, bool recordClose, bool updateList)
{
    const TSystemDef& state = ApplicationState();
    const bool standAlone = state.ServerMode == ServerModeKind::StandAlone;
    // The marks are a stand-alone folder's; a server's folder is not here.
    std::optional<DataUseGuard> guard;
    bool ownUse = false;
    if (standAlone) {
        guard.emplace(folder);
        // Only the use this operator recorded is released: a mark that another
        // program wrote in the meantime (its use, a damage found, a clearing
        // in the detail box) is not this close's to undo.
        const TDataInfomationRec use = recordedUse(folder);
        ownUse = use.Status == DataStatusInUse && use.OpCode == state.OperatorCode;
    }
    TDataInfomation information(module);
    // A data set whose facts cannot be read is free all the same once it is
    // closed; the facts written at connect stay.
    const auto freeOnly = [&] {
        if (recordClose && standAlone && ownUse) {
            information.SetStatus(folder, DataStatusFree);
        }
    };
    TDataInfomationRec record;
    try {
        if (!freshRecord(information, folder, record)) {
            freeOnly();
            return;
        }
    } catch (...) {
        freeOnly();
        throw;
    }
    record.Status = DataStatusFree;
    if (recordClose && standAlone) {
        information.WriteDataInfoFile(folder, ownUse ? std::string_view() : "DATAINFO", record);
    }
    if (updateList) {
        updateDataListOnClose(module, folder, record);
    }
}

}  // namespace

void installDataBookkeeping(TDM& module)
{
    module.bookkeeping().recordOpen = recordOpen;
    module.bookkeeping().recordClose = recordClose;
}

}  // namespace rendo
