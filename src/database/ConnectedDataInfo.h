#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "common/Date.h"

namespace rendo {

// One fiscal year of a data set: its first and last day and the day from
// which the data set holds entries.
struct FiscalYearRange {
    Date start;
    Date end;
    Date dataStart;
};

// A system account (ACCDEF2): the internal code and the code users see.
struct SystemAccount {
    std::int32_t code = 0;
    std::string userCode;
};

// The basic settings of the connected company data set (ACCDEF1 and the
// values around it), filled by fnGetAccInfo. Column fields keep their column
// names; NULL reads as 0, "" or the date 0.
struct ConnectedDataInfoRec {
    std::int32_t GROUPID = 0;
    std::string ENTTEXT;
    std::int32_t TANTOU = 0;
    std::string GYOUSHU;
    // 1 corporation, 2 individual, 3 medical corporation.
    std::int32_t DATATYPE = 0;
    std::string DataTypeName;
    std::int32_t CODETYPE = 0;
    // The data kind name with the code kind name ("個人／不動産").
    std::string CodeTypeName;
    std::string SCODE1;
    std::string SCODE2;
    std::string SKANA;
    std::string SHOUGOU;
    std::string POST;
    std::string ADD1;
    std::string ADD2;
    std::string TEL;
    std::string AO_ADD1;
    std::string AO_ADD2;
    std::string AO_KANA;
    std::string AO_SIMEI;
    std::string AO_GYOUSHU;
    std::string AO_YAGO;
    std::string AO_KANYU;
    std::string AO_TEL;
    std::string AO_SHOKUGYO1;
    std::string AO_SHOKUGYO2;
    std::string MAIL;
    Date zzKISHU;
    Date zKISHU;
    std::int32_t NENDO = 0;
    Date KISHU;
    Date KIMATU;
    Date KAISI;
    // Monthly closing day: 1-28, or 99 for the month end.
    std::int32_t SIME = 0;
    // The month of the fiscal year (1-12) in which the data set starts.
    std::int32_t KAISINO = 0;
    std::int32_t GENGOU_FLG = 0;
    std::int32_t GENGOU_HOSEI = 0;
    std::string GENGOU_NAME;
    std::array<std::string, 3> YAKUMEI;          // YAKUMEI1..3
    std::array<std::int64_t, 5> OLD_TAX_RATE{};  // whole numbers
    std::array<std::int64_t, 5> NEW_TAX_RATE{};
    std::array<Date, 5> CHG_DAYS{};
    Date KANSA_FIXDATE;
    Date KANSA_DATE;
    std::int32_t CALCU = 0;
    std::int32_t TAXU_HASUU = 0;
    std::int32_t TAXH_HASUU = 0;
    std::int32_t TAXDEFUH = 0;
    std::int32_t TAXKANNI = 0;
    std::int32_t TAXJIGYOU = 0;
    std::int32_t GENKAPRINT = 0;
    std::int32_t KANSA_LOCK = 0;
    std::int32_t TEGATADICSW = 0;
    std::int32_t CASHFLOWSW = 0;
    std::int32_t SDAI_HASUU1 = 0;
    std::int32_t SDAI_HASUU2 = 0;
    std::int32_t CONVERT = 0;
    std::int32_t SHOUHYOU = 0;
    std::int32_t SITEN = 0;
    std::int32_t BUMON = 0;
    std::int32_t DATALOCK = 0;
    std::int32_t FUMEI_KCODE = 0;
    std::int32_t GENKA_USE = 0;
    std::array<std::string, 6> GENKA_HWORD;  // GENKA_HWORD1..6 (6 optional)
    std::string PASWORD;

    // Columns of later schema versions: the defaults stay when a database
    // does not have them.
    std::int32_t KESSAN_KIKAN = 0;
    std::int32_t CASHFLOW_KIKAN1 = 0;
    std::int32_t CASHFLOW_KIKAN2 = 0;
    std::int32_t SDAI_HASUU3 = 0;
    std::string WEB_HOLDER;
    // The carry-over switches; TAXDEFUH when the columns are missing.
    std::int32_t KURIKOSI1 = 0;
    std::int32_t KURIKOSI2 = 0;

    // Additional names (ACCTOTALNAME.PLUSNAME) of the total groups.
    std::map<std::string, std::string> TotalPlusNames;

    // Derived period values.
    bool IsMedicalCorp = false;
    // Months of the fiscal year from 0: where the data set starts and where
    // the year ends.
    std::int32_t FirstMonthNo = 0;
    std::int32_t LastMonthNo = 0;
    // Period-selector slots (0-15, closing slots 3, 7, 11, 15); EndSlot -1
    // when the year is longer than twelve months.
    std::int32_t StartSlot = 0;
    std::int32_t EndSlot = 0;
    // The current year, the previous year and the year before.
    std::array<FiscalYearRange, 3> FiscalYears{};

    // System accounts by name ("現金", ...), and the user code of FUMEI_KCODE.
    std::map<std::string, SystemAccount> SystemAccounts;
    std::string FumeiUserCode;

    // Communication identifier slot 1 (TUSIN_ID), when the table exists.
    std::string TusinHolder;
    std::string TusinPassword;

    // Registry values of group "基本設定".
    std::int32_t KakoMeisaiTorikomi = 0;  // 過去明細取り込み
    std::int32_t GassanKubun = 0;         // 合算データ区分
    std::int32_t GassanCount = 0;         // 合算データ数
    std::int32_t IkkatsuZeinuki = 0;      // 一括税抜処理
    std::int32_t KamokuKeta = 0;          // 科目コード桁数
    std::int32_t HojoKeta = 0;            // 補助コード桁数
    std::int32_t BumonKeta = 0;           // 部門コード桁数
    std::int32_t PrintKikanUse = 0;       // 印刷用期間使用区分
    Date PrintKikanStart;                 // 印刷用期間（期首）
    Date PrintKikanEnd;                   // 印刷用期間（期末）
    std::int32_t KobetsuGenkaUse = 0;     // 個別原価使用区分
    std::string KobetsuGenkaName;         // 個別原価別名
    std::int32_t KobetsuGenkaKeta = 0;    // 個別原価コード桁数

    // The schema version (ACCVERSION, highest row), "%d.%d.%d".
    std::string DataVersion;

    // The data password in its enciphered form (registry "データパスワード",
    // and "データパスワードV2" from data version 7 on); empty when the data
    // set has none stored.
    std::optional<std::string> DataPassword;
    std::optional<std::string> DataPasswordV2;
};

// The framework windows' copy of the connected data set's information,
// mirrored by the session that connected it; the road takes the session's.
ConnectedDataInfoRec& ConnectedDataInfo();

}  // namespace rendo
