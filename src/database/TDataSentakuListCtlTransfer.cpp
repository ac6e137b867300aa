// The receive and return of shared-server data sets through the data list
// store: the local list's rows follow what the take and return did.

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "common/ApplicationState.h"
#include "common/IniFile.h"
#include "common/TextHelpers.h"
#include "common/UserMessages.h"
#include "database/DataListRows.h"
#include "database/DataUse.h"
#include "database/DatabaseNames.h"
#include "database/TDM.h"
#include "database/TDataInfomation.h"
#include "database/TDataSentakuListCtl.h"
#include "platform/FileOperations.h"
#include "platform/Paths.h"

namespace rendo {
namespace fs = std::filesystem;
namespace {

using datalistrows::kChildGassan;

using datalistrows::kFreeArea;
using datalistrows::kNewArea;
// Caption shared by every warning in this file, both the plain message box and the detailed state
// box.
constexpr const char* kStateCaption = "選択データの状態";
constexpr const char* kServerGoneText =
    "共有サーバーが起動していない、接続が切断されている または "
    "共有サーバー上のデータ領域が削除された可能性があります。";
constexpr const char* kInUseText = "共有データは現在使用されています。";

// True only for the two placeholder list names. CheckSharedData uses this to go on when the
// server's info cannot be read but the row names only an area.
bool isAreaName(const std::string& name)
{
    return name == kFreeArea || name == kNewArea;
}

// A GASSAN of 1 or 2 marks a parent whose database sub-folders are its children. Rows built for
// those children get kChildGassan instead, so they never count as parents.
bool isConsolidationParent(const TDataListRec& record)
{
    return record.GASSAN == 1 || record.GASSAN == 2;
}

// The sub-folders of folder that hold a company database, in name order.
// Symbolic links are left out: they may lead anywhere.
std::vector<std::string> dataSubfolders(const std::string& folder)
{
    std::vector<std::string> found;
    std::error_code code;
    // The error_code overloads never throw. A folder that cannot be opened, or an error part-way
    // through, just ends the loop with whatever was found so far, which may be an empty list.
    for (fs::directory_iterator it(folder, code), end; !code && it != end; it.increment(code)) {
        std::error_code kind;
        if (it->is_symlink(kind) || !it->is_directory(kind)) {
            continue;
        }
        // A sub-folder counts only when kCompanyDatabaseFile directly inside it is a regular file.
        // symlink_status makes a link with that name not count.
        const fs::path database = it->path() / std::string(kCompanyDatabaseFile);
        if (fs::is_regular_file(fs::symlink_status(database, kind))) {
            found.push_back(it->path().string());
        }
    }
    // Sorting by full path gives CheckSharedData the same child order, and so the same ROWNO 1, 2,
    // ..., on every rebuild.
    std::sort(found.begin(), found.end());
    return found;
}

// The state box of a shared folder: who holds it, when anybody does.
void showStateBox(const std::string& mainText, const std::string& sharedPath,
                  const TDataInfomationRec& shared)
{
    const TSystemDef& state = ApplicationState();
    std::vector<std::string> details{"【データフォルダ】", "　" + sharedPath, ""};
    // The sharing operator wins when ShareOpCode is non-zero. The name is picked by the same test,
    // so the number and the name always belong to one operator. When both codes are 0, the number
    // line stays empty but the name still shows.
    const std::int32_t holder = shared.ShareOpCode != 0 ? shared.ShareOpCode : shared.OpCode;
    const std::string& holderName = shared.ShareOpCode != 0 ? shared.ShareOpName : shared.OpName;
    details.push_back("【オペレータ】");
    if (holder != 0) {
        details.push_back("　" + std::to_string(operatorNumberOf(holder, state.GroupId)));
    }
    details.insert(details.end(), {"", "【オペレータ名】", "　" + holderName});
    showDetailedMessage(MessageKind::Warning, kStateCaption, mainText, details);
}

}  // namespace

// Gives back each child that has a local company database. A child without one is skipped and not
// recorded as kept. The first ReturnSharedData that answers other than 1 ends the loop with false,
// so later children are not returned and the server clean-up below does not run.
bool TDataSentakuListCtl::returnChildren(TDataInfomation& information, TDataSentakuRec& record)
{
    std::vector<fs::path> kept;
    for (TDataListRec& child : record.Children) {
        child.LocalPath = localPathOf(child);
        const std::string database =
            platform::joinPath(child.LocalPath, std::string(kCompanyDatabaseFile));
        std::error_code code;
        if (!fs::is_regular_file(database, code)) {
            continue;
        }
        // Recorded before the already-returned test below, so a child that went back earlier still
        // shields its server folder from the clean-up loop.
        kept.push_back(fs::path(child.PASNAME).filename());
        // Gone back in an earlier keep that stopped later on: done.
        if (!TDataInfomation::HoldsSharedData(child.PASNAME, child.LocalPath) &&
            IniFile(TDataInfomation::infoFileOf(child.LocalPath))
                    .readInteger("DATASTS", "SHARE_STATUS", 1) == 1) {
            continue;
        }
        // An answer of 0 or -1 stops here. CheckSharedDataReturn then answers -1 without returning
        // the parent.
        if (information.ReturnSharedData(child.PASNAME, child.LocalPath, true) != 1) {
            return false;
        }
    }
    // A child taken from here whose copy here was removed since is no more;
    // any other folder on the server stays.
    for (const std::string& folder : dataSubfolders(record.PASNAME)) {
        const fs::path name = fs::path(folder).filename();
        const std::string localChild = platform::joinPath(record.LocalPath, name.string());
        // Folders are matched by last path component only. For example, a child whose PASNAME ends
        // in B02 keeps the server folder B02, wherever the two paths lead.
        if (std::find(kept.begin(), kept.end(), name) == kept.end() &&
            TDataInfomation::HoldsSharedData(folder, localChild)) {
            std::string ignored;
            // A removal failure is ignored. Its text goes to ignored and the loop carries on.
            platform::removePath(folder, ignored);
        }
    }
    return true;
}

// Called only after the parent was taken. On rollback it also saves the parent row with KYOYULOCK
// 0, so the list shows nothing held. On success it deletes local sub-folders that no child names,
// then saves each child row with the parent's lock.
bool TDataSentakuListCtl::takeChildren(TDataInfomation& information, TDataSentakuRec& record)
{
    // The family is taken whole: a member that cannot be taken gives back
    // the members taken before it and the parent, none of them used yet.
    std::vector<TDataListRec*> taken;
    for (TDataListRec& child : record.Children) {
        child.LocalPath = localPathOf(child);
        // Passing true keeps each child's take from showing its own box. CheckSharedData shows one
        // box for the whole family.
        if (information.TakeSharedData(child.PASNAME, child.LocalPath, true) != 1) {
            for (TDataListRec* member : taken) {
                information.AbandonSharedData(member->PASNAME, member->LocalPath);
            }
            information.AbandonSharedData(record.PASNAME, record.LocalPath);
            record.KYOYULOCK = 0;
            UpdateDataListRecord(record, 0, true);
            return false;
        }
        taken.push_back(&child);
    }
    // Copies here of members the server no longer has were not this
    // computer's: they go.
    for (const std::string& folder : dataSubfolders(record.LocalPath)) {
        const fs::path name = fs::path(folder).filename();
        // Matching is by last path component, the same rule returnChildren uses for the server
        // side.
        const bool member = std::any_of(
            record.Children.begin(), record.Children.end(),
            [&](const TDataListRec& child) { return fs::path(child.PASNAME).filename() == name; });
        if (!member) {
            std::string ignored;
            platform::removePath(folder, ignored);
        }
    }
    for (TDataListRec& child : record.Children) {
        // Here record.KYOYULOCK is 1, because CheckSharedData sets it before calling. Each child
        // row is therefore saved as held.
        child.KYOYULOCK = record.KYOYULOCK;
        UpdateDataListRecord(child, 0, true);
    }
    return true;
}

// Converts a local path to its share path and lock state, then finds the list row. In server mode
// the row is found by PASNAME; otherwise it is parsed from the stored path. The row and its
// children are re-read and the lock and network-drive values are overlaid. The answer is 1 with
// record replaced, or 0 with record untouched.
std::int32_t TDataSentakuListCtl::ReadSharedData(const std::string& path, TDataSentakuRec& record)
{
    std::string sharePath;
    std::int32_t sharedLock = 0;
    std::int32_t netDrive = 0;
    if (!ConvLocalPathToSharePath(path, sharePath, sharedLock, netDrive)) {
        return 0;
    }
    std::int32_t rec = 0;
    if (isServerMode(ServerMode)) {
        rec = GetRecByPasName(path);
    } else {
        std::int32_t childRow = 0;
        // Only the parent row number is used; childRow is discarded.
        SplitLocalDataPath(platform::normalizeStoredPath(path), rec, childRow);
    }
    TDataSentakuRec row;
    InitRecord(row, sharePath);
    row.REC = rec;
    // Clearing the PASNAME that InitRecord filled means a non-empty PASNAME after the read can
    // only have come from the list store.
    row.PASNAME.clear();
    GetDataListRecord(false, row, true);
    if (row.REC == 0 || row.PASNAME.empty()) {
        return 0;
    }
    GetDataListChildRecord(row, true);
    row.KYOYULOCK = sharedLock;
    row.NETDRIVE = netDrive;
    record = row;
    return 1;
}

// Refreshes the row from the server's info and rebuilds its child rows, then takes the data. The
// answer is 0 for blank paths, unreadable info, a refused take or a failed family take. It is -1
// for damage or data in use; otherwise it is TakeSharedData's answer.
std::int32_t TDataSentakuListCtl::CheckSharedData(TDataSentakuRec& record, bool quiet)
{
    if (TrimAll(record.PASNAME).empty() || TrimAll(record.LocalPath).empty()) {
        return 0;
    }
    TDataInfomation information(m_module);
    information.ServerMode = ServerMode;
    TDataInfomationRec shared;
    // A row whose name is kFreeArea or kNewArea carries on with a default shared record even when
    // the server info cannot be read.
    if (!information.ReadDataInfo(record.PASNAME, shared) && !isAreaName(record.ENTTEXT)) {
        if (!quiet) {
            showMessage(MessageKind::Warning, kServerGoneText, MessageButtons::Ok, kStateCaption);
        }
        return 0;
    }
    // Damage is only noted here. The row is still refreshed and its children listed before -1 is
    // returned below.
    std::int32_t outcome = shared.Status == DataStatusDamaged ? -1 : 0;
    const std::string previousName = record.ENTTEXT;
    InfoToRecord(shared, record);
    // The server's list name comes first, then the row's previous name, then kFreeArea. For
    // example, a blank server name with a previous name of "A" keeps "A".
    record.ENTTEXT = !shared.DataListName.empty() ? shared.DataListName
                     : !previousName.empty()      ? previousName
                                                  : std::string(kFreeArea);
    record.DisplayName = record.ENTTEXT;
    record.UPDATE_LOCK = shared.UpdateLock;
    record.GASSAN = shared.GassanKbn;
    record.KYOYULOCK = 0;
    UpdateDataListRecord(record, 0, true);
    // Child rows are deleted and rebuilt from the server's sub-folders, so the local list follows
    // whatever the server holds now.
    DeleteDataListChildRecord(record, true);
    record.Children.clear();
    record.ChildCount = 0;

    // Children are listed only when the parent itself is not damaged. A damaged child sets outcome
    // to -1, but every later child still gets its row.
    if (isConsolidationParent(record) && outcome == 0) {
        std::int32_t number = 0;
        for (const std::string& folder : dataSubfolders(record.PASNAME)) {
            TDataListRec child;
            child.REC = record.REC;
            child.ROWNO = ++number;
            child.GROUPID = record.GROUPID;
            child.NETDRIVE = record.NETDRIVE;
            child.PASNAME = folder;
            TDataInfomationRec childInfo;
            // The result is ignored. A child whose info cannot be read is filled from a
            // default-constructed record.
            information.ReadDataInfo(folder, childInfo);
            if (childInfo.Status == DataStatusDamaged) {
                outcome = -1;
            }
            InfoToRecord(childInfo, child);
            child.UPDATE_LOCK = record.UPDATE_LOCK;
            child.GASSAN = kChildGassan;
            child.KYOYULOCK = 0;
            UpdateDataListRecord(child, 0, true);
            record.Children.push_back(child);
        }
        record.ChildCount = static_cast<std::int32_t>(record.Children.size());
    }
    if (outcome == -1) {
        if (!quiet) {
            showStateBox(kSharedDamagedText, record.PASNAME, shared);
        }
        return -1;
    }
    const std::int32_t answer = information.TakeSharedData(record.PASNAME, record.LocalPath, quiet);
    if (answer == -1 && !quiet) {
        showStateBox(shared.Status == DataStatusDamaged ? kSharedDamagedText : kInUseText,
                     record.PASNAME, shared);
    }
    if (answer == 0) {
        return 0;
    }
    // Only answer 1 counts as held. Any other non-zero answer, such as -1, is saved as unlocked.
    record.KYOYULOCK = answer == 1 ? 1 : 0;
    UpdateDataListRecord(record, 0, true);
    // When the family take fails, takeChildren has already given back the parent and saved the row
    // unlocked.
    if (answer == 1 && isConsolidationParent(record) && !takeChildren(information, record)) {
        if (!quiet) {
            showStateBox("合算・分散データの取得に失敗したため、共有データの取得を中止します。",
                         record.PASNAME, shared);
        }
        return 0;
    }
    return answer;
}

// Returns 0 for blank paths or when ReturnSharedData answers 0. Returns -1 when a child return
// fails or the parent's return answers -1. Otherwise it returns 1, after the parent and every
// child row are saved unlocked.
std::int32_t TDataSentakuListCtl::CheckSharedDataReturn(TDataSentakuRec& record, bool quiet)
{
    if (TrimAll(record.PASNAME).empty() || TrimAll(record.LocalPath).empty()) {
        return 0;
    }
    TDataInfomation information(m_module);
    information.ServerMode = ServerMode;
    // The children go back first, while the parent's claim still keeps
    // every other computer away: a killed return never leaves a parent
    // on the server without its children.
    const bool parentHeld = TDataInfomation::HoldsSharedData(record.PASNAME, record.LocalPath);
    if (isConsolidationParent(record) && parentHeld && !returnChildren(information, record)) {
        return -1;
    }
    const std::int32_t answer =
        information.ReturnSharedData(record.PASNAME, record.LocalPath, quiet);
    if (answer == 0) {
        return 0;
    }
    if (answer == -1) {
        if (!quiet) {
            TDataInfomationRec local;
            // Damage is judged from the local copy's info. The holder is shown from the server's
            // info.
            information.ReadDataInfo(record.LocalPath, local);
            TDataInfomationRec shared;
            information.ReadDataInfo(record.PASNAME, shared);
            showStateBox(local.Status == DataStatusDamaged ? kSharedDamagedText : kInUseText,
                         record.PASNAME, shared);
        }
        return -1;
    }
    // An area made again on the server gets its children now.
    if (isConsolidationParent(record) && !parentHeld) {
        // The result is ignored: the parent is already back, so a child that fails here still ends
        // in answer 1.
        returnChildren(information, record);
    }
    record.KYOYULOCK = 0;
    UpdateDataListRecord(record, 0, true);
    for (TDataListRec& child : record.Children) {
        child.KYOYULOCK = record.KYOYULOCK;
        UpdateDataListRecord(child, 0, true);
    }
    return 1;
}

}  // namespace rendo
