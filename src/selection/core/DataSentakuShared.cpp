// The data selection's take and keep of shared-server data sets.

#include "common/ApplicationState.h"
#include "database/OperatorSettings.h"
#include "database/TDM.h"
#include "selection/core/DataSentaku.h"

namespace rendo {

// Resolves any displayed row, parent or child, to its parent record through the row's parentIndex,
// and refreshes that parent's LocalPath from the store on each call; at() throws std::out_of_range
// for a row outside m_rows or a parentIndex outside m_records.
TDataSentakuRec& DataSentaku::sharedParentOf(int row)
{
    const SentakuRow& shown = m_rows.at(static_cast<std::size_t>(row));
    TDataSentakuRec& parent = m_records.at(shown.parentIndex);
    // The work folder of the parent's row, whichever of its rows was current.
    parent.LocalPath = m_store.localPathOf(parent);
    return parent;
}

bool DataSentaku::takeShared(int row)
{
    TDataSentakuRec& parent = sharedParentOf(row);
    // The take counts as done only for a positive CheckSharedData result, and this is captured
    // before the reread, so the caller gets the take's outcome even when the reread replaces the
    // record.
    const bool taken = m_store.CheckSharedData(parent, false) > 0;
    // The row shows what the list holds now, taken or not.
    TDataSentakuRec stored;
    // When the reread does not return 1, the record keeps its values in memory and the display
    // shows those.
    if (m_store.ReadSharedData(parent.LocalPath, stored) == 1) {
        parent = stored;
    }
    display();
    return taken;
}

// Rewrites the row's parent as a shared record pointing at sharedFolder under the given name
// before taking it; the work folder is read from the row before any field is changed.
bool DataSentaku::takeSharedInto(int row, const std::string& sharedFolder, const std::string& name)
{
    TDataSentakuRec& record = sharedParentOf(row);
    const std::string workFolder = rowDataPath(row);
    record.NETDRIVE = 1;
    record.PASNAME = sharedFolder;
    record.ENTTEXT = name;
    record.DisplayName = name;
    record.LocalPath = workFolder;
    const bool taken = m_store.CheckSharedData(record, false) > 0;
    TDataSentakuRec stored;
    if (m_store.ReadSharedData(workFolder, stored) == 1) {
        record = stored;
    }
    display();
    return taken;
}

void DataSentaku::rememberSharedLocation(const std::string& location)
{
    // The location goes into the application state before fnPutSysDef, so that write carries the
    // new path.
    ApplicationState().SharedServerPath = location;
    fnPutSysDef(m_module);
}

DataSentaku::KeepCheck DataSentaku::checkBeforeKeep(int row)
{
    const TSystemDef& state = ApplicationState();
    // The row's own folder is checked first; a failure marks the row damaged and stops without
    // looking at any related records.
    if (m_module.RunDataCheck(state.HostName, rowDataPath(row), false, DataCheckRun::AsSet) != 1) {
        markDamaged(row);
        return KeepCheck::Damaged;
    }
    TDataSentakuRec& parent = sharedParentOf(row);
    // Only a parent whose GASSAN is 1 or 2 has its own folder and each child's folder checked as
    // well.
    if (parent.GASSAN != 1 && parent.GASSAN != 2) {
        return KeepCheck::Go;
    }
    bool damaged = false;
    // A record already carrying a nonzero DATA_STATUS counts as damaged without another check; a
    // failing check sets DATA_STATUS to 1. There is no early exit, so every member is examined and
    // flagged.
    const auto examine = [&](TDataListRec& record) {
        if (record.DATA_STATUS != 0) {
            damaged = true;
            return;
        }
        if (m_module.RunDataCheck(state.HostName, record.PASNAME, true, DataCheckRun::Always) !=
            1) {
            record.DATA_STATUS = 1;
            damaged = true;
        }
    };
    examine(parent);
    for (TDataListRec& child : parent.Children) {
        examine(child);
    }
    if (damaged) {
        display();
    }
    return damaged ? KeepCheck::FamilyDamaged : KeepCheck::Go;
}

bool DataSentaku::keepShared(int row)
{
    TDataSentakuRec& parent = sharedParentOf(row);
    // Unlike the take, which accepts any positive result, the keep counts only a result of exactly
    // 1.
    const bool kept = m_store.CheckSharedDataReturn(parent, false) == 1;
    TDataSentakuRec stored;
    if (m_store.ReadSharedData(parent.LocalPath, stored) == 1) {
        parent = stored;
    }
    display();
    return kept;
}

}  // namespace rendo
