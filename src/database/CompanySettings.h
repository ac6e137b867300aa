#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "common/Date.h"
#include "database/ConnectedDataInfo.h"
#include "database/LogonCheck.h"

namespace rendo {

class TDM;

// A data kind or code kind this program cannot handle; what() is the
// message for the user.
class DataKindError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// 1 "法人", 2 "個人", 3 "医療法人"; throws DataKindError for any other kind.
std::string DataTypeName(std::int32_t dataType);
// The code kind name ("" for kinds 1 and 3, "一般"... for 2); combined: the
// data kind name followed by "／" and the code kind name when it has one.
// Throws DataKindError for kinds outside the tables.
std::string CodeTypeName(std::int32_t dataType, std::int32_t codeType, bool combined);

// The period arithmetic of a data set with closing day sime (1-28, 99 the
// month end; anything else leaves dates as they are).
Date monthDateOf(Date date, std::int32_t sime);
std::int32_t monthDistance(Date from, Date to, std::int32_t sime);
// The period-selector slot of month kaisino (1-12) of the fiscal year; 0
// outside.
std::int32_t startSlotOf(std::int32_t kaisino);
// The slot that ends a year whose last month is lastMonthNo (from 0); -1
// beyond twelve months.
std::int32_t endSlotOf(std::int32_t lastMonthNo);
// IsMedicalCorp, FirstMonthNo, LastMonthNo, StartSlot, EndSlot and
// FiscalYears from the columns.
void derivePeriodValues(ConnectedDataInfoRec& info);

// Loads the connected company's settings into info in one transaction of
// IBTransactionDAT. Failures are reported ("基本情報の取得に失敗しました。\r")
// and answer false.
bool fnGetAccInfo(TDM& module, ConnectedDataInfoRec& info);
// The schema version of ACCVERSION row 1, "0.0.0" when there is none or on
// a failure (reported).
std::string fnGetDataBaseVer(TDM& module);

// Full rights: every data set permitted, the office flag, or job level 9; of
// the published operator, or of the one given.
bool HasFullRights();
bool HasFullRights(const LogonOperator& logonOperator);
// Full rights, or an OPLICENSE row of the operator's code in the connected
// data set; of the published operator, or of the one given. A database
// failure is logged and answers false.
bool HasDataRights(TDM& module);
bool HasDataRights(TDM& module, const LogonOperator& logonOperator);

// The value of column (a plain column name) of ACCTOTALNAME for group; the
// last row's; "" when there is none, for a column name that is not a plain
// name, and on a failure (reported).
std::string fnGetAccTotalName(TDM& module, std::string_view group, std::string_view column);

// Whether a table, or a column of it, exists in the company database; false
// on a failure (reported).
bool fnExistence_Table(TDM& module, std::string_view table);
bool fnExistence_Field(TDM& module, std::string_view table, std::string_view column);

// Journal counts of a branch, or of all branches for an empty branch: valid
// entries, updated or deleted entries, and their sum. Database failures are
// reported and propagate.
std::int64_t GetYukouSiwakeCount(TDM& module, std::string_view branch);
std::int64_t GetUpDelSiwakeCount(TDM& module, std::string_view branch);
std::int64_t GetSiwakeCount(TDM& module, std::string_view branch);

}  // namespace rendo
