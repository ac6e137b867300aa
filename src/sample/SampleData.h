#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/Amount.h"
#include "common/Date.h"

// The invented companies and fixed-asset registers of a sample installation.
// Everything is drawn from the seed alone (see SampleRandom), so one seed
// always gives the same data sets, row for row. Fields carry the names of the
// columns they fill.
namespace rendo::sample {

inline constexpr std::uint32_t kDefaultSeed = 20240401;

// The distributed children of a consolidated sample data set.
inline constexpr int kSampleChildren = 2;

// The account code of the register rows whose account has no KAMOKUMST row.
inline constexpr std::int32_t kMissingAccountCode = 9999;

// A schema version of a company database (ACCVERSION).
struct DataVersion {
    int major = 0;
    int minor1 = 0;
    int minor2 = 0;
    friend bool operator==(const DataVersion&, const DataVersion&) = default;
};

// ACCDEF1 of one company data set.
struct SampleCompany {
    int number = 0;  // the data set's data list row and folder number
    std::string SHOUGOU;
    std::string SKANA;
    std::string ENTTEXT;
    std::string SCODE1;
    std::string GYOUSHU;
    std::string POST;
    std::string ADD1;
    std::string ADD2;
    std::string TEL;
    std::string YAKUMEI1;
    int DATATYPE = 1;  // 1 corporation, 3 medical corporation
    int CODETYPE = 1;
    int NENDO = 1;
    int TANTOU = 0;
    int SIME = 99;
    int KAISINO = 1;
    int SDAI_HASUU1 = 0;
    Date KISHU;
    Date KIMATU;
    Date KAISI;
    Date zKISHU;
    Date zzKISHU;
    // Set: the data set was last updated by an older program (ACCVERSION).
    std::optional<DataVersion> ACCVERSION;
    // Consolidation kind of the data list: 0 ordinary, 1 a consolidated
    // parent, 10 one of its distributed children.
    int GASSAN = 0;

    bool isMedicalCorporation() const { return DATATYPE == 3 && CODETYPE == 1; }
    friend bool operator==(const SampleCompany&, const SampleCompany&) = default;
};

// A KAMOKUMST account the register uses.
struct SampleAccount {
    std::string KNAME;
    std::string USERCODE;
    std::string KKANA;
};

// One KS_SISAN row (REC is given by the database in insertion order).
// std::nullopt is written as NULL.
struct SampleAsset {
    std::int32_t KANRI = 0;
    std::string account;  // KNAME of the asset's KAMOKUMST account
    // Set (account empty): a code that no KAMOKUMST row has.
    std::optional<std::int32_t> KCODE;
    std::optional<std::string> MEISYOU;
    int GSHOUHOU = 0;
    std::optional<Date> SYUTODATE;
    int TAIYOUYY = 0;
    int SYOUKIKANSTR = 0;
    int SYOUKIKANEND = 0;
    Amount SYUTOKIN;
    Amount MATUMISYOUKIN;
    Amount SYOUKINKEI;
    Amount KISOKIN;
    Rate SYOURITU;
    Amount FUTUSYOUKIN;
    std::optional<Amount> WARISYOUKIN;
    std::optional<int> TEIRITU250;
    std::optional<int> TEIRITU200;
    std::optional<Amount> SYUTOKUKAGAKUCHOSEI;
    std::optional<Amount> KAITEISYUTOKUKAGAKU;
    std::optional<int> ISINPKAITEISYUTOKUKAGAKU;
    std::optional<Amount> KAITEISYUTOKUKAGAKU_INPUT;
    std::optional<Amount> ZANKAHOSYOUGAKU;
    std::optional<std::string> BIKOU;
    // SYUTOKIN, MATUMISYOUKIN, SYOUKINKEI, KISOKIN and FUTUSYOUKIN written as
    // NULL; their fields then hold 0, as a reader takes NULL.
    bool nullAmounts = false;

    friend bool operator==(const SampleAsset&, const SampleAsset&) = default;
};

// Data set number (from 1) of an installation made with seed: 1 an ordinary
// company with an April-to-March year, 2 a company whose name holds XML
// special characters and whose year starts in October, 3 a medical
// corporation, later ones drawn at random; 4 was last updated by program
// version 7.9.0.
SampleCompany makeSampleCompany(int number, std::uint32_t seed);

// A consolidated data set with the number given: the parent (GASSAN 1, a
// company drawn like makeSampleCompany's, always of the current data
// version) and its kSampleChildren distributed children (GASSAN 10), the same
// company and year under names of their own, in their row order.
std::vector<SampleCompany> makeConsolidatedCompanies(int number, std::uint32_t seed);

// The accounts the company's register may use, beyond the base rows.
std::vector<SampleAccount> sampleAccounts(const SampleCompany& company);
// The accounts with a fixed role (ACCDEF2) the company's kind needs beyond
// the base rows; each is also one of sampleAccounts().
std::vector<std::string> sampleSystemAccounts(const SampleCompany& company);

// A branch (SISETUMST) beside the whole company's row " ".
struct SampleBranch {
    std::string SCODE;
    std::string SNAME;
};
std::vector<SampleBranch> sampleBranches(const SampleCompany& company);

// An operator of the installation. The password is only ever stored as the
// server plugin's hash.
struct SampleOperator {
    int OPCODE = 0;  // the operator number within group 10000
    std::string OPNAME;
    std::string OPKANA;
    int JOBLEVEL = 0;
    int JIMUSHO = 0;
    int MYNUMBER_ADM = 0;
    std::string password;
};
// The operators beyond operator 10 (管理者, full rights, password "admin",
// made by the base script): 20 一般 太郎, password "user20", no full rights.
std::vector<SampleOperator> sampleOperators();

// An operator's license for a data set: OPDEFSISETU and OPLICENSE rows.
struct SampleLicense {
    std::int32_t OPCODE = 0;  // OperatorCode: group * 10000 + operator number
    std::string startBranch;
    std::vector<std::string> branches;
};
// Operator 20 may use data set 1 only.
std::vector<SampleLicense> sampleLicenses(const SampleCompany& company);

// The register of the company: count assets in KANRI groups per account. The
// first two dozen show each case once (all six methods, the old and new
// rules, the 250% and 200% flags, a hand-entered revised cost, a name longer
// than 16 bytes with a double-byte character across byte 16, XML special
// characters; then old-rule assets exactly at and one yen above 5% of their
// cost, both 250% and 200% flags set, NULL flags and NULL amounts,
// small-amount assets on the last day of the year, the day before it and
// with long names, an account code without account); the rest are drawn,
// with NULLs, zero, negative and fractional amounts now and then.
std::vector<SampleAsset> makeSampleAssets(const SampleCompany& company, int count,
                                          std::uint32_t seed);

}  // namespace rendo::sample
