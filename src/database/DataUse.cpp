/*
 * Decides whether a data set's state allows use, and builds the box that explains a refusal. It
 * also reads the use marks from a stand-alone folder's information file and names the lock file
 * that DataUseGuard holds.
 */
#include "database/DataUse.h"

#include "common/IniFile.h"
#include "database/TDataInfomation.h"
#include "platform/Paths.h"

namespace rendo {

bool isAcceptedState(ServerModeKind mode, std::int32_t state)
{
    // Free is always accepted; in use is accepted only in a server mode.
    return state == DataStatusFree || (isServerMode(mode) && state == DataStatusInUse);
}

DataStateMessage dataStateBox(std::string caption, std::string mainText, const std::string& path,
                              const TDataInfomationRec& status)
{
    const TSystemDef& state = ApplicationState();
    DataStateMessage box;
    box.caption = std::move(caption);
    box.mainText = std::move(mainText);
    box.details = {"【データフォルダ】",
                   "　" + path,
                   "",
                   "【オペレータ】",
                   "　" + std::to_string(operatorNumberOf(status.OpCode, state.GroupId)),
                   "",
                   "【オペレータ名】",
                   "　" + status.OpName};
    return box;
}

DataStateMessage stateMessageOf(const std::string& path, const TDataInfomationRec& status)
{
    std::string text =
        "このデータは、" + dataStatusText(status.Status) + "のため処理が行えません。";
    // Only the in-use state adds the hint to clear the state after an abnormal end.
    if (status.Status == DataStatusInUse) {
        text += "\r前回、異常終了した場合は情報ボタンを押してデータの状態をクリアして下さい。";
    }
    return dataStateBox("選択データの状態", text, path, status);
}

std::string stateMessageText(const DataStateMessage& box)
{
    std::string text = box.mainText;
    for (const std::string& line : box.details) {
        // Lines are joined with a carriage return, the same separator the main texts use.
        text += "\r" + line;
    }
    return text;
}

TDataInfomationRec recordedUse(const std::string& folder)
{
    const IniFile file(TDataInfomation::infoFileOf(folder));
    TDataInfomationRec use;
    // A missing file or key reads STATUS as free and OPCODE as 0.
    use.Status = static_cast<std::uint8_t>(file.readInteger("DATASTS", "STATUS", DataStatusFree));
    use.OpCode = file.readInteger("DATASTS", "OPCODE", 0);
    use.OpName = file.readString("DATASTS", "OPERATOR");
    return use;
}

DataUseGuard::DataUseGuard(const std::string& folder) : m_lock(lockFileOf(folder)) {}

// The path depends only on folder, so every guard on the same folder uses the same lock file.
std::string DataUseGuard::lockFileOf(const std::string& folder)
{
    return platform::joinPath(folder, ".ndacc.ini.lock");
}

}  // namespace rendo
