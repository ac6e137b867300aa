// The take and return of a shared server's data set. A shared folder is
// reached by several computers over a network file system whose locks do not
// reach across computers; the claim file in the folder, created with an
// exclusive create that the file server itself decides, says who holds it.
// It is made before anything is copied and removed only after the data set
// is back, so that the data set is never "yours" on two computers.

#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "common/ApplicationProfile.h"
#include "common/UserMessages.h"
#include "database/DataSetFiles.h"
#include "database/DataUse.h"
#include "database/DatabaseNames.h"
#include "database/TDataInfomation.h"
#include "platform/ClaimFile.h"
#include "platform/FileUtils.h"
#include "platform/NetworkDrives.h"
#include "platform/Paths.h"
#include "platform/SystemInfo.h"

namespace rendo {
namespace fs = std::filesystem;
namespace {

constexpr const char* kClaimFileName = ".rendo-taken";
const std::string kNotSharedAreaText =
    "共有サーバーのデータ領域ではないため、処理を中止します。\r共有データパス: ";

bool folderExists(const std::string& folder)
{
    std::error_code code;
    return fs::is_directory(folder, code);
}

std::string databaseFileName()
{
    const std::string& configured = ApplicationProfile().DataFile;
    return configured.empty() ? std::string(kCompanyDatabaseFile) : configured;
}

platform::ClaimHolder holderFor(const std::string& localFolder)
{
    platform::ClaimHolder holder;
    holder.computer = platform::ComputerName();
    holder.machine = platform::machineIdentity();
    holder.folder = platform::absolutePath(localFolder);
    holder.process = static_cast<long>(::getpid());
    return holder;
}

// 0 quietly, else the failure goes to the caller.
std::int32_t fail(bool quiet, const std::string& text, std::int32_t quietAnswer = 0)
{
    if (quiet) {
        return quietAnswer;
    }
    throw SharedTransferError(text);
}

// A data set's area on a shared server: a folder (or a child's folder one
// level below) inside the product's shared folder on a network drive, no
// part of it a symbolic link. Anything else named by a list row would make
// the take read, and the keep write, outside the shared server.
bool isSharedArea(const std::string& sharedFolder)
{
    const std::string& shareDir = ApplicationProfile().ShareDir;
    // "." and ".." are refused as written: folded away by text they would
    // hide a link that the system follows before going up.
    for (const fs::path& part : fs::path(sharedFolder)) {
        if (part == "." || part == "..") {
            return false;
        }
    }
    const fs::path written(platform::absolutePath(sharedFolder));
    if (shareDir.empty() || written.empty()) {
        return false;
    }
    fs::path share;
    int depth = 0;
    for (fs::path at = written; at.has_relative_path() && depth <= 2;
         at = at.parent_path(), ++depth) {
        if (depth > 0 && at.filename() == shareDir) {
            share = at;
            break;
        }
    }
    if (share.empty() || depth == 0) {
        return false;
    }
    // Written as it really is: no link on the way (real path of the share
    // folder and the rest spelled the same).
    const std::string real = platform::realPath(written.string());
    return real == written.string() && platform::isNetworkPath(share.string());
}

// Whether a program of this computer has the local copy in use: then its
// files are neither replaced by a take nor sent back by a keep.
bool localCopyInUse(const std::string& localFolder)
{
    return recordedUse(localFolder).Status != DataStatusFree;
}

std::string claimFailureText(const std::string& sharedFolder, const std::string& why)
{
    return "共有フォルダに書き込めません。\r" + sharedFolder + "\r" + why;
}

}  // namespace

std::string TDataInfomation::claimFileOf(const std::string& sharedFolder)
{
    return platform::joinPath(sharedFolder, kClaimFileName);
}

bool TDataInfomation::HoldsSharedData(const std::string& sharedFolder,
                                      const std::string& localFolder)
{
    platform::ClaimHolder holder;
    const platform::ClaimHolder self = holderFor(localFolder);
    return platform::readClaim(claimFileOf(sharedFolder), holder) &&
           platform::sameHolder(holder, self);
}

void TDataInfomation::AbandonSharedData(const std::string& sharedFolder,
                                        const std::string& localFolder)
{
    if (!HoldsSharedData(sharedFolder, localFolder)) {
        return;
    }
    std::string ignored;
    writeStatusOf(localFolder, "SHARE_", 1, &ignored);
    SetStatus(sharedFolder, DataStatusFree, &ignored);
    writeStatusOf(sharedFolder, "SHARE_", 1, &ignored);
    platform::releaseClaim(claimFileOf(sharedFolder), holderFor(localFolder));
}

std::int32_t TDataInfomation::TakeSharedData(const std::string& sharedFolder,
                                             const std::string& localFolder, bool quiet)
{
    if (sharedFolder.empty() || localFolder.empty()) {
        return 0;
    }
    if (!platform::ForceFolder(localFolder)) {
        if (!quiet) {
            showMessage(MessageKind::Warning, "\"" + localFolder + "\"の作成に失敗しました。");
        }
        return 0;
    }
    if (!folderExists(sharedFolder)) {
        return fail(quiet, kSharedServerGoneText);
    }
    if (!isSharedArea(sharedFolder)) {
        return fail(quiet, kNotSharedAreaText + sharedFolder);
    }
    // The programs of this computer take up a data set under this guard;
    // held here, none of them opens the copy while it is replaced.
    const DataUseGuard useGuard(localFolder);
    if (localCopyInUse(localFolder)) {
        return -1;
    }
    TDataInfomationRec shared;
    ReadDataInfo(sharedFolder, shared);
    if (shared.Status == DataStatusDamaged) {
        return fail(quiet, kSharedDamagedText, -1);
    }
    const std::string claim = claimFileOf(sharedFolder);
    const platform::ClaimHolder holder = holderFor(localFolder);
    std::string why;
    switch (platform::takeClaim(claim, holder, why)) {
        case platform::ClaimOutcome::Failed:
            return fail(quiet, claimFailureText(sharedFolder, why));
        case platform::ClaimOutcome::HeldByAnother:
            return -1;
        case platform::ClaimOutcome::Taken:
            // Taken by a computer that leaves no claim file, or being saved,
            // restored, copied, pasted onto, deleted or made there.
            if (shared.ShareStatus == 2 ||
                (shared.Status >= DataStatusSaving && shared.Status <= DataStatusCreating)) {
                platform::releaseClaim(claim, holder);
                return -1;
            }
            break;
        case platform::ClaimOutcome::AlreadyOurs: {
            // The take finished before: the local copy is the live one and is
            // never overwritten by the server's older one.
            TDataInfomationRec local;
            const std::string database = platform::joinPath(localFolder, databaseFileName());
            std::string notDatabase;
            if (shared.ShareStatus == 2 && looksLikeDatabaseFile(database, notDatabase) &&
                ReadDataInfo(localFolder, local) && local.ShareStatus == 2) {
                return 1;
            }
            break;
        }
    }
    std::string failure;
    if (!SetStatus(sharedFolder, DataStatusPasting, &failure) ||
        !copyDataSetFiles(sharedFolder, localFolder, databaseFileName(), failure)) {
        SetStatus(sharedFolder, DataStatusFree, &why);
        platform::releaseClaim(claim, holder);
        return fail(quiet, "共有データの受信に失敗しました。\r" + failure);
    }
    const bool marked = SetStatus(localFolder, DataStatusFree, &failure) &&
                        writeStatusOf(localFolder, "SHARE_", 2, &failure) &&
                        SetStatus(sharedFolder, DataStatusFree, &failure) &&
                        writeStatusOf(sharedFolder, "SHARE_", 2, &failure);
    if (!marked) {
        // The claim stays: the copy here is whole and the server knows it
        // is out; the next take from here finishes the marks.
        return fail(quiet, "共有データの受信に失敗しました。\r" + failure);
    }
    return 1;
}

std::int32_t TDataInfomation::ReturnSharedData(const std::string& sharedFolder,
                                               const std::string& localFolder, bool quiet)
{
    if (sharedFolder.empty() || localFolder.empty()) {
        return 0;
    }
    std::string failure;
    if (!looksLikeDatabaseFile(platform::joinPath(localFolder, databaseFileName()), failure)) {
        return fail(quiet, "共有データの送信に失敗しました。\r" + failure);
    }
    // A copy still in use here is not sent: the program using it goes on
    // writing into it, and the server's copy would be free for another
    // computer at the same time.
    const DataUseGuard useGuard(localFolder);
    if (localCopyInUse(localFolder)) {
        return -1;
    }
    const bool areaExists = folderExists(sharedFolder);
    // Only the area itself is made again: without its parent the server is
    // not there, and a folder made now would lie on this computer.
    if (!areaExists &&
        !folderExists(fs::path(platform::withoutTrailingDelimiters(sharedFolder)).parent_path())) {
        return fail(quiet, kSharedServerGoneText);
    }
    if (!isSharedArea(sharedFolder)) {
        return fail(quiet, kNotSharedAreaText + sharedFolder);
    }
    bool recreated = false;
    if (!areaExists) {
        if (!quiet) {
            showMessage(MessageKind::Information,
                        "共有サーバー上のデータ領域が削除された可能性があります。\r現在の領域設定"
                        "情報でデータ領域を作成します。");
        }
        if (!platform::ForceFolder(sharedFolder)) {
            return fail(quiet, "\"" + sharedFolder + "\"の作成に失敗しました。");
        }
        recreated = true;
    }
    const std::string claim = claimFileOf(sharedFolder);
    const platform::ClaimHolder holder = holderFor(localFolder);
    std::string why;
    switch (platform::takeClaim(claim, holder, why)) {
        case platform::ClaimOutcome::Failed:
            return fail(quiet, claimFailureText(sharedFolder, why));
        case platform::ClaimOutcome::HeldByAnother:
            return -1;
        case platform::ClaimOutcome::Taken:
            // Not taken from here: the server's copy may be newer than this
            // one, and is kept unless its area was gone.
            if (!recreated) {
                platform::releaseClaim(claim, holder);
                return -1;
            }
            break;
        case platform::ClaimOutcome::AlreadyOurs:
            break;
    }
    if (!SetStatus(sharedFolder, DataStatusPasting, &failure) ||
        !copyDataSetFiles(localFolder, sharedFolder, databaseFileName(), failure)) {
        // Still out: the claim stays, the local copy is the data set.
        SetStatus(sharedFolder, DataStatusFree, &why);
        return fail(quiet, "共有データの送信に失敗しました。\r" + failure);
    }
    const bool marked = SetStatus(sharedFolder, DataStatusFree, &failure) &&
                        writeStatusOf(sharedFolder, "SHARE_", 1, &failure) &&
                        writeStatusOf(localFolder, "SHARE_", 1, &failure);
    if (!marked || !platform::releaseClaim(claim, holder)) {
        return fail(quiet, "共有データの送信に失敗しました。\r" +
                               (failure.empty() ? claimFailureText(sharedFolder, "") : failure));
    }
    return 1;
}

}  // namespace rendo
