/*
 * Decides whether a data folder may be opened: it first looks for the company database file in the
 * folder, then reads the folder's status record through the data information and judges that
 * status against the server mode. dataStateOf is the shared step: it returns 0 for a missing
 * database, otherwise the status, and hands a state box to stateMessageSink for a status the mode
 * does not accept. checkDataPath trims the path, calls dataStateOf with both messages on, and maps
 * the outcome to 1, 0, -1, -2 or -3.
 */
#include "selection/core/DataState.h"

#include "common/ApplicationState.h"
#include "common/TextHelpers.h"
#include "common/UserMessages.h"
#include "database/DatabaseNames.h"
#include "database/TDM.h"
#include "database/TDataInfomation.h"
#include "platform/Paths.h"
#include "selection/core/DataStateText.h"

namespace rendo {

DataStateCheck::DataStateCheck(TDM& module, TDataInfomation& info) : m_module(module), m_info(info)
{
}

std::int32_t DataStateCheck::dataStateOf(const std::string& path, bool warnNoData,
                                         bool showStateMessage, TDataInfomationRec& status)
{
    const TSystemDef& state = ApplicationState();
    const std::string file = platform::joinPath(path, kCompanyDatabaseFile);
    if (!m_module.fileOps().DataFileExists(file, state.ServerMode)) {
        if (warnNoData) {
            showMessage(MessageKind::Warning, kNoDataMessage, MessageButtons::Yes);
        }
        return 0;
    }
    // ServerMode is a member of the shared data information object, so it is set before every
    // read.
    m_info.ServerMode = state.ServerMode;
    m_info.ReadDataInfo(path, status);
    const std::int32_t folderState = status.Status;
    // Unknown, damaged and accepted statuses, and any call with showStateMessage off, return
    // without a box; only the remaining statuses reach the sink.
    if (folderState == DataStatusUnknown || folderState == DataStatusDamaged ||
        isAcceptedState(state.ServerMode, folderState) || !showStateMessage) {
        return folderState;
    }
    if (stateMessageSink) {
        stateMessageSink(stateMessageOf(path, status));
    }
    return folderState;
}

std::int32_t DataStateCheck::checkDataPath(const std::string& path)
{
    const std::string folder = TrimAll(path);
    if (folder.empty()) {
        return -2;
    }
    const TSystemDef& state = ApplicationState();
    // A refusal is -3 while the application state's DataDamagedFlag is set, otherwise -1.
    const auto refused = [&state] { return state.DataDamagedFlag != 0 ? -3 : -1; };
    TDataInfomationRec status;
    switch (state.ServerMode) {
        case ServerModeKind::StandAlone: {
            const std::int32_t folderState = dataStateOf(folder, true, true, status);
            // Stand-alone accepts only a free folder; the client and group modes below also accept
            // one in use.
            if (folderState != DataStatusFree) {
                return refused();
            }
            // Stand-alone returns 0 without a message when the file is missing at this point,
            // whereas the client and group modes warn and return -1.
            return m_module.fileOps().DataFileExists(
                       platform::joinPath(folder, kCompanyDatabaseFile), state.ServerMode)
                       ? 1
                       : 0;
        }
        case ServerModeKind::Client:
        case ServerModeKind::Group: {
            const std::int32_t folderState = dataStateOf(folder, true, true, status);
            if (folderState != DataStatusFree && folderState != DataStatusInUse) {
                return refused();
            }
            if (m_module.fileOps().DataFileExists(platform::joinPath(folder, kCompanyDatabaseFile),
                                                  state.ServerMode)) {
                return 1;
            }
            showMessage(MessageKind::Warning, kNoDataMessage, MessageButtons::Yes);
            return -1;
        }
    }
    // Reached only for a ServerMode value outside the three handled modes.
    showMessage(MessageKind::Error, "製品タイプ不整合のためデータを起動できませんでした。\r",
                MessageButtons::Yes);
    return -1;
}

}  // namespace rendo
