#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "common/ApplicationState.h"

namespace rendo {

class TDM;

// A take or return of shared data that could not be carried out; the text
// is the user's message.
class SharedTransferError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline constexpr const char* kSharedServerGoneText =
    "共有サーバーが起動していない、接続が切断されている \rまたは "
    "共有サーバー上のデータ領域が削除された可能性があります。\r処理を中止します。";
inline constexpr const char* kSharedDamagedText =
    "共有サーバー上のデータが破損しているため、共有データの取得を中止します。\rデータのバック"
    "アップを行っている場合は、適正な方法で破損前の状態へ戻して下さい。";

// Status codes of a data set (STATUS of its information file).
enum DataStatusCode : std::uint8_t {
    DataStatusUnknown = 0,  // the database did not open
    DataStatusFree = 1,
    DataStatusInUse = 2,
    DataStatusLocked = 3,
    DataStatusSaving = 4,
    DataStatusRestoring = 5,
    DataStatusCopying = 6,
    DataStatusPasting = 7,
    DataStatusDeleting = 8,
    DataStatusCreating = 9,
    DataStatusDamaged = 10,
};

// "－", "使用中", …, "破損"; "状態不明" for any other value.
std::string dataStatusText(std::int32_t status);

// The facts a data set carries about itself: in stand-alone mode its
// "ndacc.ini" ([DATASTS] the first seven fields, [DATAINFO] the rest).
struct TDataInfomationRec {
    std::uint8_t Status = DataStatusFree;
    std::int32_t OpCode = 0;
    std::string OpName;
    std::uint8_t ShareStatus = 1;
    std::int32_t ShareOpCode = 0;
    std::string ShareOpName;
    std::int32_t UpdateLock = 0;
    std::string DataListName;
    std::string Code;
    std::int32_t DataKbn = 0;
    std::int32_t CodeKbn = 0;
    std::string Shougou;
    std::string Kana;
    std::int32_t Nendo = 0;
    std::string Kishu;   // "yyyy/mm/dd"
    std::string Kimatu;  // "yyyy/mm/dd"
    std::int32_t Tanto = 0;
    std::int32_t Siten = 0;
    std::int32_t SitenCnt = 0;
    std::int32_t Bumon = 0;
    std::int32_t BumonCnt = 0;
    std::int32_t Siwake = 0;
    std::int32_t TotalSiwake = 0;
    std::int32_t VerMajor = 0;
    std::int32_t VerMinor1 = 0;
    std::int32_t VerMinor2 = 0;
    std::string VerText;
    std::uint8_t GassanKbn = 0;
    std::uint8_t UseMyNumber = 0;

    bool operator==(const TDataInfomationRec&) const = default;
};

// The product version labels of data versions ("1.0" → "09版", …).
class TSeihinVersionList {
public:
    struct Entry {
        std::int32_t major = 0;
        std::int32_t minor = 0;
        std::string label;
    };
    // Built-in rows (standard edition), the labels up to the product's
    // current major, then the machine registry's product subkeys.
    TSeihinVersionList();
    const std::vector<Entry>& entries() const { return m_entries; }
    // The label of "%d.%d"; the text itself when unknown.
    std::string VersionText(std::int32_t major, std::int32_t minor) const;

private:
    std::vector<Entry> m_entries;
};

namespace fb {
class Transaction;
}

// What GetDataInfoRec reads from a company database, in one statement in the
// caller's transaction, into record. False, with record in part filled, when
// the database lacks a row or a setting that GetDataInfoRec would first
// store or leave out: then that read must run instead. Failures are thrown
// as fb::DatabaseError and reported nowhere, so that it can run on any thread.
bool readDataInfoAtOnce(fb::Transaction& transaction, const TSeihinVersionList& versions,
                        TDataInfomationRec& record);
// Puts what readDataInfoAtOnce read into record, as GetDataInfoRec would
// have: all but the state fields, which come from the information file.
void takeDataInfo(const TDataInfomationRec& read, TDataInfomationRec& record);

// A data set's facts, read from and written to its information file
// (stand-alone) or derived from the data list and the database (server
// modes). Reports its failures itself and answers false or 0.
class TDataInfomation {
public:
    explicit TDataInfomation(TDM& module);

    ServerModeKind ServerMode = ServerModeKind::StandAlone;
    TDataInfomationRec rec;

    static void InitRec(TDataInfomationRec& record);
    // From the company database (DataDir is opened when none is connected,
    // and closed again after a failure). A "Dynamic SQL Error" (335544569)
    // goes to the caller; other failures are reported and answer false.
    bool GetDataInfoRec(TDataInfomationRec& record);
    // 0 when "ndacc.fdb" is missing in folder; else connects, fills and
    // disconnects: 1 when filled, -1 when the database did not open or could
    // not be read (reported).
    std::int32_t ReadFromDatabase(const std::string& folder, TDataInfomationRec& record);
    bool ReadIniFile(const std::string& host, const std::string& folder,
                     TDataInfomationRec& record);
    bool ReadDataInfo(const std::string& folder, TDataInfomationRec& record);
    // The writers of the information file answer false when it could not be
    // saved. Then failure, when given, says why (naming the file); without
    // it a warning says so, so that a lost mark is never silent.
    bool SetStatus(const std::string& folder, std::int32_t status, std::string* failure = nullptr);
    bool SetShareStatus(const std::string& folder, std::int32_t status);
    // section "DATASTS", "DATAINFO" or empty for both.
    bool WriteDataInfoFile(const std::string& folder, std::string_view section,
                           const TDataInfomationRec& record, std::string* failure = nullptr);
    // kind 0 integer, 1 text.
    bool WriteIniValue(const std::string& folder, std::string_view section, std::int32_t kind,
                       std::string_view value, std::string_view key);
    void RefreshInfoFile(const std::string& folder, std::string_view section);
    void UpdateDataInfomation(const std::string& host, const std::string& folder,
                              const TDataInfomationRec& record);
    bool IsUseData(const std::string& folder);
    std::string VersionText(std::int32_t major, std::int32_t minor) const;
    const TSeihinVersionList& versions() const { return m_versions; }
    bool MarkShared(const std::string& folder, std::int32_t shareStatus);

    // Takes the data set of a shared server's folder into a local folder: 1
    // taken, -1 held by another computer (or damaged, when quiet), 0 not
    // possible. Who holds a shared folder is decided by a claim file in it
    // (platform/ClaimFile), kept from the take to the return; the files are
    // copied whole or not at all (DataSetFiles). Unless quiet, a failure
    // other than a holder is thrown as SharedTransferError.
    std::int32_t TakeSharedData(const std::string& sharedFolder, const std::string& localFolder,
                                bool quiet);
    // Returns the local data set into its shared folder: 1 returned, -1
    // the shared folder is another's (or was never taken from here), 0 not
    // possible. Failures as for TakeSharedData.
    std::int32_t ReturnSharedData(const std::string& sharedFolder, const std::string& localFolder,
                                  bool quiet);
    // Undoes a take whose copy nobody has used yet (a consolidation whose
    // other members could not be taken): the marks of both sides back to
    // "kept" and the claim released, nothing copied.
    void AbandonSharedData(const std::string& sharedFolder, const std::string& localFolder);
    // Whether this computer holds the shared folder for localFolder.
    static bool HoldsSharedData(const std::string& sharedFolder, const std::string& localFolder);
    // The claim file of a shared folder.
    static std::string claimFileOf(const std::string& sharedFolder);

    // "<folder>/ndacc.ini".
    static std::string infoFileOf(const std::string& folder);

private:
    // STATUS or SHARE_STATUS (prefix "SHARE_") with the operator, who is
    // cleared for 1.
    bool writeStatusOf(const std::string& folder, std::string_view prefix, std::int32_t status,
                       std::string* failure);

    TDM& m_module;
    TSeihinVersionList m_versions;
};

}  // namespace rendo
