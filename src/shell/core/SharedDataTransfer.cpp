/*
 * Moves the chosen data set between this computer and the shared server through the data list
 * store: ReceiveSharedData runs before the data set is connected and SendSharedData when it is
 * released. Both act only in stand-alone mode, and only for a share path on a network drive; other
 * cases answer 1 with nothing done. Each copy is wrapped in the busy indicator, started and ended
 * through the injected display, and m_busy keeps its end from being reported twice. Notices fall
 * back to an information message when no display function is given.
 */
#include "shell/core/SharedDataTransfer.h"

#include <exception>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

#include "common/ApplicationProfile.h"
#include "common/ApplicationState.h"
#include "common/IniFile.h"
#include "common/UserMessages.h"
#include "database/TDM.h"
#include "database/TDataInfomation.h"
#include "database/TDataSentakuListCtl.h"
#include "platform/Paths.h"

namespace rendo {
namespace {

// A file-system error, such as a path out of reach, counts as no file instead of throwing.
bool regularFileExists(const std::string& path)
{
    std::error_code code;
    return std::filesystem::is_regular_file(path, code);
}

}  // namespace

SharedDataTransfer::SharedDataTransfer(TDataSentakuListCtl& dataList, SharedTransferDisplay display)
    : m_dataList(dataList), m_display(std::move(display))
{
}

void SharedDataTransfer::busyStarts(const char* caption, const char* text)
{
    if (m_display.busyStarts) {
        m_display.busyStarts(caption, text);
    }
    m_busy = true;
}

// The flag makes a repeated call harmless: the catch blocks end the busy state, and the code after
// them ends it again.
void SharedDataTransfer::busyEnds()
{
    if (m_busy && m_display.busyEnds) {
        m_display.busyEnds();
    }
    m_busy = false;
}

void SharedDataTransfer::notice(const std::string& first, const std::string& second)
{
    if (m_display.notice) {
        m_display.notice(first, second);
    } else {
        showMessage(MessageKind::Information, first + "\r" + second, MessageButtons::Ok, "情報");
    }
}

SharedDataTransfer::TakenRow SharedDataTransfer::checkTakenRow(const std::string& sharePath)
{
    const std::string& dataDir = ApplicationState().DataDir;
    std::error_code code;
    // Out of reach, the copy here is the one this computer took: it is used.
    if (!std::filesystem::is_directory(sharePath, code) ||
        TDataInfomation::HoldsSharedData(sharePath, dataDir)) {
        return TakenRow::Held;
    }
    // The copy here went back before the row could say so: the row is
    // mended and the data set taken like any kept one.
    if (IniFile(TDataInfomation::infoFileOf(dataDir)).readInteger("DATASTS", "SHARE_STATUS", 1) ==
        1) {
        TDataSentakuRec record;
        // Only a row read successfully (1) is rewritten with its lock cleared; the answer is
        // KeptBefore either way.
        if (m_dataList.ReadSharedData(dataDir, record) == 1) {
            record.KYOYULOCK = 0;
            m_dataList.UpdateDataListRecord(record, 0, true);
        }
        return TakenRow::KeptBefore;
    }
    return TakenRow::Orphaned;
}

std::int32_t SharedDataTransfer::ReceiveSharedData(bool automatic)
{
    const TSystemDef& state = ApplicationState();
    if (state.ServerMode != ServerModeKind::StandAlone) {
        return 1;
    }
    m_dataList.ServerMode = state.ServerMode;
    std::string sharePath;
    std::int32_t sharedLock = 0;
    std::int32_t netDrive = 0;
    if (!m_dataList.ConvLocalPathToSharePath(state.DataDir, sharePath, sharedLock, netDrive)) {
        showMessage(MessageKind::Warning,
                    "共有データパスの変換に失敗しました。データ選択画面を開きます。");
        return 0;
    }
    // A share path that is not on a network drive needs no transfer, so the data set counts as
    // usable.
    if (netDrive != 1) {
        return 1;
    }
    // A nonzero lock marks a row this computer took; only the KeptBefore case goes on and receives
    // the data set again.
    if (sharedLock != 0) {
        switch (checkTakenRow(sharePath)) {
            case TakenRow::Held:
                return 1;
            case TakenRow::Orphaned:
                showMessage(MessageKind::Warning,
                            "このデータを取得した記録が共有サーバーにありません。\r"
                            "データはこのコンピュータに残っています。\r共有データパス: " +
                                sharePath);
                return 0;
            case TakenRow::KeptBefore:
                break;
        }
    }
    // A data set not yet taken is received only on an automatic call; a manual one sends the user
    // back to the selection.
    if (!automatic) {
        showMessage(MessageKind::Warning,
                    "このデータは共有取得が行われていません。データ選択画面を開きます。");
        return 0;
    }
    busyStarts(kReceivingCaption, kReceivingText);
    std::int32_t result = 0;
    bool failed = false;
    try {
        TDataSentakuRec record;
        m_dataList.ReadSharedData(state.DataDir, record);
        result = m_dataList.CheckSharedData(record, true);
    } catch (const std::exception& error) {
        busyEnds();
        showMessage(MessageKind::Warning, error.what());
        failed = true;
    }
    busyEnds();
    // The data set is usable only when the store answered 1 and the database file really stands in
    // DataDir; the file name comes from the profile, with a default when that is empty.
    const std::string database = platform::joinPath(
        state.DataDir, ApplicationProfile().DataFile.empty() ? std::string("ndacc.fdb")
                                                             : ApplicationProfile().DataFile);
    if (result == 1 && regularFileExists(database)) {
        return 1;
    }
    if (!failed) {
        if (result == -1) {
            // Held by another computer, or damaged on the server.
            notice("共有データは現在使用されています。", "共有データパス: " + sharePath);
        } else {
            notice(
                "共有サーバーが起動していない、接続が切断されている または "
                "共有サーバー上のデータ領域が削除された可能性があります。",
                "共有データパス: " + sharePath);
        }
    }
    return 0;
}

std::int32_t SharedDataTransfer::SendSharedData(bool automatic)
{
    const TSystemDef& state = ApplicationState();
    // Without stand-alone mode or a connected folder there is nothing to send back.
    if (state.ServerMode != ServerModeKind::StandAlone || state.DataDir.empty()) {
        return 1;
    }
    // A data set marked as damaged is never sent, and the answer says so.
    if (state.DataDamagedFlag == 1) {
        return 0;
    }
    // A manual release leaves the data set on this computer and counts as nothing to do.
    if (!automatic) {
        return 1;
    }
    m_dataList.ServerMode = state.ServerMode;
    std::string sharePath;
    std::int32_t sharedLock = 0;
    std::int32_t netDrive = 0;
    if (!m_dataList.ConvLocalPathToSharePath(state.DataDir, sharePath, sharedLock, netDrive)) {
        showMessage(MessageKind::Warning,
                    "共有データパスの変換に失敗しました。共有データの"
                    "自動保管は行えませんでした。");
        return 0;
    }
    // Only a data set on a network drive that this computer holds (lock 1) goes back.
    if (netDrive != 1 || sharedLock != 1) {
        return 1;
    }
    busyStarts(kSendingCaption, kSendingText);
    std::int32_t result = 0;
    try {
        TDataSentakuRec record;
        m_dataList.ReadSharedData(state.DataDir, record);
        bool damaged = false;
        TDM& module = DM();
        // The set's own folder and the folders of all its child rows are checked; the loop does
        // not stop at the first damaged one, so every folder gets its check run.
        std::vector<std::string> folders{record.LocalPath};
        for (const TDataListRec& child : record.Children) {
            folders.push_back(m_dataList.localPathOf(child));
        }
        for (const std::string& folder : folders) {
            if (module.RunDataCheck(state.HostName, folder, true, DataCheckRun::AsSet) != 1) {
                damaged = true;
            }
        }
        // On damage, result stays 0, so the caller learns that the data set was not sent.
        if (damaged) {
            busyEnds();
            notice(
                "合算・分散データに破損したデータが存在するため、共有データの自動保管を中止します"
                "。",
                "データのバックアップを行っている場合は、適正な方法で破損前の状態へ戻して下さい。");
        } else {
            result = m_dataList.CheckSharedDataReturn(record, true);
            if (result != 1) {
                // Quietly refused: the data set stays out, which the user
                // must know before working on elsewhere.
                busyEnds();
                notice(
                    "共有データの自動保管を行えませんでした。データはこのコンピュータに残っています"
                    "。",
                    "共有データパス: " + sharePath);
            }
        }
    } catch (const std::exception& error) {
        busyEnds();
        showMessage(MessageKind::Warning, error.what());
        result = 0;
    }
    busyEnds();
    return result;
}

}  // namespace rendo
