/*
 * Rewrites a data set's row in the data list when it is closed. It looks the row up in the current
 * mode and data place, and only when a row exists does it overwrite the row's descriptive columns
 * with those of the record read from the company database.
 */
#include "database/DataListBookkeeping.h"

#include "common/ApplicationState.h"
#include "common/TextHelpers.h"
#include "database/TDM.h"
#include "database/TDataInfomation.h"
#include "database/TDataSentakuListCtl.h"

namespace rendo {

void updateDataListOnClose(TDM& module, const std::string& folder, const TDataInfomationRec& record)
{
    const TSystemDef& state = ApplicationState();
    TDataSentakuListCtl store(module);
    store.ServerMode = state.ServerMode;
    store.SetDataPlace(state.ServerDataPlace);

    TDataSentakuRec row;
    store.InitRecord(row, folder);
    if (!isServerMode(state.ServerMode)) {
        // A member of a consolidation lives one folder below its parent.
        std::int32_t rec = 0;
        std::int32_t childRow = 0;
        SplitLocalDataPath(folder, rec, childRow);
        // In stand-alone mode, a folder with a child row number is a consolidation member. It is
        // marked 10 here, and the check before the update keeps that mark instead of the record's
        // GassanKbn.
        if (childRow > 0) {
            row.GASSAN = 10;
        }
    }
    store.GetDataListRecord(true, row, true);
    if (row.REC == 0) {
        return;  // not in the list: nothing to rewrite
    }
    row.GROUPID = state.GroupId;
    row.DATACODE = record.Code;
    row.SHOUGOU = record.Shougou;
    row.NENDO = record.Nendo;
    row.KISHU = TextToDate(record.Kishu);
    row.KIMATU = TextToDate(record.Kimatu);
    row.DATATYPE = record.DataKbn;
    row.CODETYPE = record.CodeKbn;
    row.TANTOU = record.Tanto;
    row.VER_MAJOR = record.VerMajor;
    row.VER_MINOR1 = record.VerMinor1;
    row.VER_MINOR2 = record.VerMinor2;
    row.VER_TEXT = record.VerText;
    if (row.GASSAN != 10) {
        row.GASSAN = record.GassanKbn;
    }
    store.UpdateDataListRecord(row, 0, true);
}

}  // namespace rendo
