/*
 * Turns a data folder's status into what the selection shows and does: the status name, the box
 * for a lock held by another operator, the decision for a click on the lock column, and the copy
 * of a status record onto a list record. decideLockClick reads only its arguments and returns the
 * action together with the holder afterwards, leaving the locking itself to the caller.
 * updateRecordFromStatus and resetToEmptyRow change only the record they are given.
 */
#include "selection/core/DataStateText.h"

#include "common/DateFormat.h"
#include "common/TextHelpers.h"
#include "database/TDataInfomation.h"
#include "database/TDataSentakuListCtl.h"
#include "selection/core/DataSentakuRows.h"

namespace rendo {

std::string sentakuStatusName(std::int32_t status)
{
    return dataStatusText(status);
}

DataStateMessage foreignLockMessageOf(const std::string& path, const TDataInfomationRec& status)
{
    return dataStateBox("ロックデータの状態",
                        "このデータは、違うオペレータによりロックされているため解除は行えません。",
                        path, status);
}

LockDecision decideLockClick(std::int32_t folderState, std::int32_t holder,
                             std::int32_t statusOperator, std::int32_t operatorCode,
                             std::int32_t groupId)
{
    using Action = LockDecision::Action;
    // Tests run in this order. Example: a locked folder with holder 5, status operator 3 and
    // caller 4 gives ForeignLockBox and keeps holder 5; with status operator 4 it gives Unlock and
    // holder 0.
    if (folderState == 0) {
        return {Action::Nothing, holder};
    }
    if (folderState != DataStatusFree && folderState != DataStatusLocked) {
        return {Action::StateBox, holder};
    }
    // With no holder, a free or a locked folder both lead to Lock, with the caller's operator
    // number as the new holder.
    if (holder == 0) {
        return {Action::Lock, operatorNumberOf(operatorCode, groupId)};
    }
    // A free folder whose row still names a holder does nothing and leaves the holder as it is.
    if (folderState == DataStatusFree) {
        return {Action::Nothing, holder};
    }
    if (statusOperator != operatorCode) {
        return {Action::ForeignLockBox, holder};
    }
    return {Action::Unlock, 0};
}

void updateRecordFromStatus(TDataListRec& record, const TDataInfomationRec& status,
                            std::int32_t operatorCode, std::int32_t groupId)
{
    record.DATACODE = status.Code;
    record.SHOUGOU = status.Shougou;
    record.NENDO = status.Nendo;
    record.KISHU = TextToDate(status.Kishu);
    record.KIMATU = TextToDate(status.Kimatu);
    // The period text is filled only when both dates have a nonzero serial; otherwise it is
    // emptied.
    record.PeriodText = record.KISHU.serial() != 0 && record.KIMATU.serial() != 0
                            ? FormatPeriod(record.KISHU, record.KIMATU)
                            : std::string();
    record.DATATYPE = status.DataKbn;
    record.CODETYPE = status.CodeKbn;
    record.TANTOU = status.Tanto;
    record.VER_MAJOR = status.VerMajor;
    record.VER_MINOR1 = status.VerMinor1;
    record.VER_MINOR2 = status.VerMinor2;
    record.VER_TEXT = status.VerText;
    record.UPDATE_LOCK = status.UpdateLock;
    record.GASSAN = status.GassanKbn;
    // DATALOCK holds the locking operator's number only for a locked folder and is reset to 0 for
    // any other status.
    record.DATALOCK =
        status.Status == DataStatusLocked ? operatorNumberOf(status.OpCode, groupId) : 0;
    // KYOYULOCK is raised to 1 on a match but is never lowered here; in every other case it keeps
    // its value.
    if (status.ShareStatus == 2 && status.ShareOpCode == operatorCode) {
        record.KYOYULOCK = 1;
    }
    record.DisplayName = record.ENTTEXT;
    // A shared record falls back to the company name when ENTTEXT is empty or an unnamed entry;
    // any other record only when ENTTEXT is empty.
    const bool replace =
        record.NETDRIVE == 1 ? isUnnamedEntry(record.ENTTEXT) : record.ENTTEXT.empty();
    if (replace) {
        record.DisplayName = record.SHOUGOU;
    }
}

void resetToEmptyRow(TDataListRec& record)
{
    // Starts from a default record; GROUPID is kept as well, and NENDO is set to 1. A shared row
    // also gets the unnamed entry text and KYOYULOCK 1.
    TDataListRec empty;
    empty.REC = record.REC;
    empty.NETDRIVE = record.NETDRIVE;
    empty.PASNAME = record.PASNAME;
    empty.GROUPID = record.GROUPID;
    empty.NENDO = 1;
    if (empty.NETDRIVE == 1) {
        empty.ENTTEXT = "空き領域";
        empty.KYOYULOCK = 1;
    }
    empty.DisplayName = empty.ENTTEXT;
    record = empty;
}

}  // namespace rendo
