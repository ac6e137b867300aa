#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/ApplicationState.h"
#include "common/Date.h"

namespace rendo {

class TDM;
class TDataInfomation;
struct TDataInfomationRec;

namespace fb {
class Statement;
class Transaction;
}  // namespace fb

// One child (distributed) data-list entry.
struct TDataListRec {
    std::int32_t REC = 0;
    std::int32_t ROWNO = 0;  // 0 for a parent
    std::int32_t GROUPID = 0;
    std::string DATACODE;
    std::string ENTTEXT;
    std::string SHOUGOU;
    std::int32_t NENDO = 0;
    std::string PeriodText;
    Date KISHU;
    Date KIMATU;
    std::int32_t NETDRIVE = 0;
    std::string PASNAME;    // with the platform's path delimiter
    std::string LocalPath;  // where the data set's files really are
    std::int32_t DATATYPE = 0;
    std::int32_t CODETYPE = 0;
    std::int32_t DATALOCK = 0;
    std::int32_t KYOYULOCK = 0;
    std::int32_t TANTOU = 0;
    std::int32_t VER_MAJOR = 0;
    std::int32_t VER_MINOR1 = 0;
    std::int32_t VER_MINOR2 = 0;
    std::string VER_TEXT;
    std::int32_t UPDATE_LOCK = 0;
    std::uint8_t GASSAN = 0;  // 0, 1, 2 parents; 10 a child
    std::string DisplayName;
    std::uint8_t DATA_STATUS = 0;  // 1 damaged
    std::string YOBI1;
    std::string YOBI2;
    std::string YOBI3;
};

// One data-list entry with its children.
struct TDataSentakuRec : TDataListRec {
    std::int32_t ChildCount = 0;
    std::vector<TDataListRec> Children;
};

// Which entries a listing reads.
enum class NameFilterKind : std::int32_t { All = 0, Named = 1, Unnamed = 2 };

// The system database's catalogue of company data sets (DATALIST and its
// relatives). Every operation follows the module's transaction rule on
// IBTransactionDEF and reports its own failures.
class TDataSentakuListCtl {
public:
    explicit TDataSentakuListCtl(TDM& module);

    ServerModeKind ServerMode = ServerModeKind::StandAlone;
    bool SharedServerMode = false;
    NameFilterKind NameFilter = NameFilterKind::All;
    std::int32_t YearFilter = 0;
    std::string CompanyFilter;

    // Results of Execute.
    std::vector<TDataSentakuRec> records;
    std::vector<TDataListRec> children;

    const std::string& ListTable() const { return m_listTable; }
    std::int32_t DataPlace() const { return m_dataPlace; }

    void SetDataPlace(std::int32_t place);
    // sortKey 0 uses customOrder; 1 REC, 2 ENTTEXT, 3 NENDO, 4 KISHU,
    // 5 PASNAME, 6 version, 7 DATACODE.
    void Execute(std::int32_t excludeShared, std::int32_t sortKey, std::string_view customOrder,
                 bool descending);
    void InitRecord(TDataSentakuRec& record, const std::string& folder) const;
    void InfoToRecord(const TDataInfomationRec& info, TDataListRec& record) const;
    void GetRecNoOfPath(const std::string& folder, std::int32_t& rec);
    bool ConvLocalPathToSharePath(const std::string& path, std::string& sharePath,
                                  std::int32_t& sharedLock, std::int32_t& netDrive);
    bool GetLocalPathToData(const std::string& path, TDataListRec& record);
    // report false: a failure is thrown to the caller instead of reported.
    void GetDataListRecord(bool byPath, TDataListRec& record, bool report);
    bool InsertDataListRecord(TDataListRec& record, bool report);
    bool UpdateDataListRecord(const TDataListRec& record, std::int32_t placeArg, bool report);
    bool DeleteDataListRecord(const TDataListRec& record, bool report);
    void GetDataListChildRecord(TDataSentakuRec& record, bool report);
    bool UpdateDataListChildRecord(const TDataListRec& child, std::int32_t placeArg, bool report);
    bool DeleteDataListChildRecord(const TDataListRec& record, bool report);
    std::int32_t GetDataFolderName(std::int32_t increment);
    bool IsDataPathToroku(const std::string& path);
    std::int32_t GetRecByPasName(const std::string& path);
    // Server modes: the rows above the fixed data areas numbered N + 1,
    // N + 2, ... again in their order (DeleteDataListRecord does it itself).
    bool RenumberRecords();
    static void NumberChildren(TDataSentakuRec& record);
    static void RemoveChild(TDataSentakuRec& record, std::size_t index);
    static std::string GetStatusText(std::int32_t status);

    // The shared server's lists, keyed on a drive letter (one character)
    // whose folder is sharePath. listKind 0 reads the stored list into
    // records and children; listKind 1 empties it and makes unwritten
    // records of the folders under sharePath and their sub-folders. Only in
    // SharedServerMode; it sets DriveLetter.
    void ServerExecute(std::int32_t listKind, std::string_view driveLetter,
                       const std::string& sharePath, bool descending, std::int32_t sortKey);
    // Inserted when the drive has no row of its path (the record gets the
    // new REC), else rewritten by REC; the lock goes to the local list too.
    bool UpdateServerDataListRecord(TDataListRec& record);
    bool UpdateServerDataListChildRecord(const TDataListRec& child);
    // Every child of the record's REC.
    bool DeleteServerDataListChildRecord(const TDataListRec& record);
    // "sv0001", "sv0002", ...: the highest area of the drive plus increment.
    std::string NextSharedFolderName(std::string_view driveLetter, const std::string& sharePath,
                                     std::int32_t increment);
    // The row of a local work folder with its share path, shared lock and
    // net-drive flag, and its children: 1 found, 0 not.
    std::int32_t ReadSharedData(const std::string& path, TDataSentakuRec& record);
    // Receives the record's shared data set (PASNAME) into its work folder
    // (LocalPath): 1 received, 0 not possible, -1 refused (damaged or held
    // by another computer). The row and its children follow.
    std::int32_t CheckSharedData(TDataSentakuRec& record, bool quiet);
    // Returns it: 1 returned, 0 nothing done, -1 refused.
    std::int32_t CheckSharedDataReturn(TDataSentakuRec& record, bool quiet);

    // The drive the shared-list writes go to.
    std::string DriveLetter;

    // The folder layout rule: where the files of a row really are.
    std::string localPathOf(const TDataListRec& record) const;

private:
    fb::Transaction& transaction();
    // The place a write goes to: the argument when given, else the store's.
    std::int32_t placeOf(std::int32_t placeArg) const;
    static std::string tableOf(std::int32_t place);
    // Stored row to record: group, path form, period, display name, folder.
    void finishRow(TDataListRec& record) const;
    std::string listConditions(std::int32_t excludeShared) const;
    void bindConditions(fb::Statement& statement) const;
    void renumber();
    void deleteChildren(const TDataListRec& record);
    std::int32_t maxRec(std::int32_t place);
    // Each of children under the record of its REC, in the order read.
    void attachChildren();
    void rebuildFromFolders(const std::string& sharePath);
    // Each child with a local copy back into its shared folder, then the
    // shared child folders that have no local child removed; false at the
    // first child that could not go back.
    bool returnChildren(TDataInfomation& information, TDataSentakuRec& record);
    // Each child of a taken parent taken too, or, when one cannot be, the
    // whole family given back; false then.
    bool takeChildren(TDataInfomation& information, TDataSentakuRec& record);
    // True when the drive's shared list (or its children) has the path.
    bool hasSharedPath(const char* table, std::int32_t group, const std::string& path);

    TDM& m_module;
    std::string m_listTable = "DATALIST";
    std::int32_t m_dataPlace = 0;
};

}  // namespace rendo
