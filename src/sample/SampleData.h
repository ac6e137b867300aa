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

    friend bool operator==(const SampleAsset&, const SampleAsset&) = default;
};

// Data set number (from 1) of an installation made with seed: 1 an ordinary
// company with an April-to-March year, 2 a company whose name holds XML
// special characters and whose year starts in October, 3 a medical
// corporation, later ones drawn at random.
SampleCompany makeSampleCompany(int number, std::uint32_t seed);

// The accounts the company's register may use, beyond the base rows.
std::vector<SampleAccount> sampleAccounts(const SampleCompany& company);
// The accounts with a fixed role (ACCDEF2) the company's kind needs beyond
// the base rows; each is also one of sampleAccounts().
std::vector<std::string> sampleSystemAccounts(const SampleCompany& company);

// The register of the company: count assets in KANRI groups per account. The
// first dozen show each case once (all six methods, the old and new rules,
// the 250% and 200% flags, a hand-entered revised cost, a name longer than 16
// bytes with a double-byte character across byte 16, XML special
// characters); the rest are drawn, with NULLs, zero, negative and fractional
// amounts now and then.
std::vector<SampleAsset> makeSampleAssets(const SampleCompany& company, int count,
                                          std::uint32_t seed);

}  // namespace rendo::sample
