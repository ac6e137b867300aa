/*
 * Builds what the detail box shows for one data folder and applies what the box returns.
 * detailContentsOf uses only its arguments: the row's input, the status record, whether that
 * record was read, and an environment snapshot taken by DetailEnvironment::current. It fills every
 * field with kNotSet, overwrites those the status supplies, then decides which controls are
 * offered. After the box closes, applyDetailResult rechecks the folder through DataStateCheck,
 * writes the new name and update lock to the data information, the list store and the folder's ini
 * values, and clears the status on request; the optional renamed callback runs after a rename.
 */
#include "selection/core/DetailInformation.h"

#include <array>
#include <cstdio>
#include <string>

#include "common/ApplicationProfile.h"
#include "common/ApplicationState.h"
#include "common/DateFormat.h"
#include "common/StringUtils.h"
#include "common/TextHelpers.h"
#include "database/CompanySettings.h"
#include "database/TDataInfomation.h"
#include "database/TDataSentakuListCtl.h"
#include "selection/core/DataState.h"

namespace rendo {
namespace {

template <typename... Args>
std::string formatted(const char* pattern, Args... args)
{
    std::array<char, 128> buffer{};
    // snprintf truncates, so any result longer than 127 bytes is cut at that length.
    std::snprintf(buffer.data(), buffer.size(), pattern, args...);
    return buffer.data();
}

// Every occurrence of from, in any ASCII letter case, replaced by to.
std::string replacedAllIgnoringCase(const std::string& text, const std::string& from,
                                    const std::string& to)
{
    // An empty search text returns the text unchanged; without this check find would match at the
    // same position forever.
    if (from.empty()) {
        return text;
    }
    // Matches are found in upper-cased copies, and the pieces are copied from the original text;
    // ASCII upper-casing keeps byte lengths, so offsets line up. The search resumes after each
    // match, so overlapping occurrences are replaced once. Example: text "d:/ACC/0001", from
    // "D:/acc", to "[X]" gives "[X]/0001".
    const std::string upperText = asciiUpper(text);
    const std::string upperFrom = asciiUpper(from);
    std::string result;
    std::size_t done = 0;
    for (std::size_t at = upperText.find(upperFrom); at != std::string::npos;
         at = upperText.find(upperFrom, at + upperFrom.size())) {
        result.append(text, done, at - done);
        result += to;
        done = at + upperFrom.size();
    }
    result.append(text, done, std::string::npos);
    return result;
}

constexpr const char* kNameHint =
    "ﾃﾞｰﾀ選択画面におけるﾃﾞｰﾀの表示名を変更できます。|「データ選択」画面におけるﾃﾞｰﾀの表示名を"
    "変更できます。\r\n決算書、試算表、元帳などの社名の印字は「基本設定」の「名称・期間」ﾀﾌﾞで変"
    "更します。";
constexpr const char* kReadOnlyNameHint =
    "ﾃﾞｰﾀ選択画面におけるﾃﾞｰﾀの表示名です。|「データ選択」画面におけるﾃﾞｰﾀの表示名です。\r\n決"
    "算書、試算表、元帳などの社名の印字は「基本設定」の「名称・期間」ﾀﾌﾞで変更します。";

}  // namespace

DetailEnvironment DetailEnvironment::current()
{
    const TSystemDef& state = ApplicationState();
    DetailEnvironment environment;
    environment.dataRoot = state.DataRoot;
    environment.appTitle = ApplicationProfile().AppTitle;
    // Only a value of exactly 1 counts as permitted.
    environment.allDataPermitted = state.AllDataPermitted == 1;
    environment.fullRights = HasFullRights();
    environment.operatorCode = state.OperatorCode;
    environment.groupId = state.GroupId;
    return environment;
}

std::string dataKindText(std::int32_t dataKbn, std::int32_t codeKbn)
{
    struct Kind {
        std::int32_t dataKbn;
        std::int32_t codeKbn;
        const char* text;
    };
    static constexpr std::array<Kind, 6> kinds{{
        {1, 1, "法人"},
        {2, 1, "個人(一般)"},
        {2, 2, "個人(不動産)"},
        {2, 3, "個人(クリニック)"},
        {2, 4, "個人(農業)"},
        {3, 1, "医療法人"},
    }};
    // Any pair not in the table, such as (1, 2), gives kNotSet.
    for (const Kind& kind : kinds) {
        if (kind.dataKbn == dataKbn && kind.codeKbn == codeKbn) {
            return kind.text;
        }
    }
    return kNotSet;
}

DetailContents detailContentsOf(const DetailBoxInput& input, const TDataInfomationRec& status,
                                bool statusRead, const std::string& statusName,
                                const DetailEnvironment& environment)
{
    DetailContents contents;
    contents.statusText = statusName;

    const std::string bracketed = "[" + environment.appTitle + "のデータ]";
    // The data root is shown as the bracketed application title wherever it occurs in the path, in
    // any ASCII letter case; the hint keeps the full path and states the root.
    contents.dataFolder = replacedAllIgnoringCase(input.dataPath, environment.dataRoot, bracketed);
    contents.dataFolderHint = input.dataPath + "|データの場所です。\r\n\r\n" + bracketed +
                              "は、\"" + environment.dataRoot + "\"です。";
    contents.allDataNotice = environment.allDataPermitted;
    contents.updateLocked = input.updateLock == 1;

    contents.code = contents.dataKind = contents.companyName = contents.kana = kNotSet;
    contents.fiscalYear = contents.period = contents.personInCharge = kNotSet;
    contents.departments = contents.branches = contents.entries = kNotSet;
    // The list name falls back to the company name when the row has no entry text.
    contents.listName = input.entText.empty() ? status.Shougou : input.entText;
    contents.shougou = status.Shougou;

    // Without a read status, only the status text, folder, notices, list name and company name are
    // set; every other field stays kNotSet.
    if (statusRead) {
        if (!status.Code.empty()) {
            contents.code = status.Code;
        }
        contents.dataKind = dataKindText(status.DataKbn, status.CodeKbn);
        if (!status.Shougou.empty()) {
            contents.companyName = status.Shougou;
        }
        if (!status.Kana.empty()) {
            contents.kana = status.Kana;
        }
        if (status.Nendo > 0) {
            contents.fiscalYear = formatted("%d期", status.Nendo);
        }
        if (!status.Kishu.empty() && !status.Kimatu.empty()) {
            const Date start = TextToDate(status.Kishu);
            const Date end = TextToDate(status.Kimatu);
            if (!start.isNull() && !end.isNull()) {
                contents.period = FormatPeriod(start, end);
            }
        }
        if (status.Tanto != 0) {
            contents.personInCharge = formatted("%d", status.Tanto);
        }
        if (status.Bumon == 1) {
            contents.departments = formatted("損益のみに%d部門設定", status.BumonCnt);
        } else if (status.Bumon == 2) {
            contents.departments = formatted("全科目に%d部門設定", status.BumonCnt);
        }
        if (status.Siten == 1) {
            contents.branches = formatted("%d支店設定", status.SitenCnt);
        }
        // The entry count is always filled for a read status, so 0 entries show as "0件".
        contents.entries = formatted("%d件", status.Siwake);
        // A locked folder hides its kana, department, branch and entry figures behind "-", even
        // where they were read.
        if (status.Status == DataStatusLocked) {
            contents.kana = contents.departments = contents.branches = "-";
            contents.entries = "-件";
        }
    }

    const bool noCompany = status.Shougou.empty();
    if (input.fromSharedSelection) {
        contents.nameReadOnly = true;
        // From the shared selection the name is never editable, and a rebuild is offered only with
        // a company name and ShareStatus 1.
        contents.rebuildOffered = !noCompany && status.ShareStatus == 1;
    } else {
        contents.nameReadOnly = input.keptOnServer || status.Status == DataStatusUnknown ||
                                status.Status == DataStatusLocked || noCompany;
        // A row kept on the server is shared and not taken; every other row
        // is either not shared and not taken, or shared and taken.
        contents.rebuildOffered = !noCompany && !input.keptOnServer;
    }
    contents.nameHint = contents.nameReadOnly ? kReadOnlyNameHint : kNameHint;

    // Both operator numbers are derived with the same group id, so the comparison uses one
    // numbering.
    const bool ownStatus = operatorNumberOf(environment.operatorCode, environment.groupId) ==
                           operatorNumberOf(status.OpCode, environment.groupId);
    contents.clearStateOffered = status.Status != DataStatusFree &&
                                 status.Status != DataStatusDamaged &&
                                 (environment.fullRights || ownStatus);
    // Example: a folder locked by this operator without full rights has a read-only name (locked),
    // but clearing is offered (not free, not damaged, own status), so OK stays visible.
    contents.okVisible = !(contents.nameReadOnly && !contents.clearStateOffered) &&
                         status.Status != DataStatusUnknown && status.Status != DataStatusDamaged;
    return contents;
}

// Takes the same steps as the overload without a callback; renamed runs only after a rename,
// before the state clear and the final store write, so any change it makes to the record is stored
// as well.
bool applyDetailResult(TDM& /*module*/, TDataSentakuListCtl& store, TDataInfomation& info,
                       DataStateCheck& states, TDataListRec& record, const std::string& dataPath,
                       const DetailBoxResult& result,
                       const std::function<void(TDataListRec&)>& renamed)
{
    if (!result.accepted) {
        return false;
    }
    const TSystemDef& state = ApplicationState();
    TDataInfomationRec status;
    const std::int32_t dataState = states.dataStateOf(dataPath, true, false, status);
    const bool accepted = dataState == DataStatusFree ||
                          (isServerMode(state.ServerMode) && dataState == DataStatusInUse);
    if (accepted) {
        TDataInfomationRec named = status;
        named.DataListName = result.name;
        named.UpdateLock = result.updateLock;
        info.UpdateDataInfomation(state.HostName, dataPath, named);
        record.ENTTEXT = result.name;
        record.DisplayName = result.name;
        record.UPDATE_LOCK = result.updateLock;
        store.UpdateDataListRecord(record, store.DataPlace(), true);
        info.WriteIniValue(dataPath, "DATAINFO", 1, result.name, "DATALISTNAME");
        info.WriteIniValue(dataPath, "DATASTS", 0, std::to_string(result.updateLock),
                           "UPDATE_LOCK");
        if (renamed) {
            renamed(record);
        }
    }
    if (result.clearState) {
        info.SetStatus(dataPath, DataStatusFree);
        record.DATALOCK = 0;
    }
    // This final write stores a cleared DATALOCK together with anything the callback changed.
    store.UpdateDataListRecord(record, store.DataPlace(), true);
    return accepted || result.clearState;
}

}  // namespace rendo
