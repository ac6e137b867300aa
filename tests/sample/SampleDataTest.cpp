/*
 * Checks the generator of sample companies and asset registers: the data depends on the seed
 * alone, every row keeps the database columns' rules, and fixed leading rows cover each case and
 * boundary the schedules treat. makeSampleCompany takes a data set number and a seed;
 * makeSampleAssets takes a company, a row count and a seed, and answers that many rows. digestOf
 * folds every column of a register into one number so a whole register can be pinned by one value.
 * Text widths are measured in CP932 bytes after conversion.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "common/Cp932.h"
#include "common/TextHelpers.h"
#include "sample/SampleData.h"
#include "support/Dates.h"
#include "support/SampleTestSupport.h"

namespace rendo::sample {
namespace {

using rendo::test::ymd;

// Converts from UTF-8 so that width checks count CP932 bytes, not UTF-8 bytes.
std::string bytesOf(const std::string& text)
{
    return cp932::fromUtf8(text);
}

// True when each single byte of characters occurs somewhere in text; it compares bytes, not
// multibyte characters.
bool hasAll(const std::string& text, const std::string& characters)
{
    return std::all_of(characters.begin(), characters.end(),
                       [&](char c) { return text.find(c) != std::string::npos; });
}

std::uint64_t digestOf(const std::vector<SampleAsset>& assets)
{
    test::Digest digest;
    // An absent value adds "NULL", so an absent amount and a zero amount give different digests.
    auto amount = [&](const std::optional<Amount>& a) {
        digest.add(a ? std::to_string(a->units()) : "NULL");
    };
    auto integer = [&](const std::optional<int>& i) {
        digest.add(i ? std::to_string(*i) : "NULL");
    };
    for (const SampleAsset& a : assets) {
        digest.add(std::to_string(a.KANRI));
        digest.add(a.account);
        integer(a.KCODE);
        digest.add(a.MEISYOU.value_or("NULL"));
        integer(a.GSHOUHOU);
        // Dates enter by serial number and rates as fixed text with five decimals, so the digest
        // does not depend on formatting or floating point.
        digest.add(a.SYUTODATE ? std::to_string(a.SYUTODATE->serial()) : "NULL");
        integer(a.TAIYOUYY);
        integer(a.SYOUKIKANSTR);
        integer(a.SYOUKIKANEND);
        amount(a.SYUTOKIN);
        amount(a.MATUMISYOUKIN);
        amount(a.SYOUKINKEI);
        amount(a.KISOKIN);
        digest.add(a.SYOURITU.toFixed(5));
        amount(a.FUTUSYOUKIN);
        amount(a.WARISYOUKIN);
        integer(a.TEIRITU250);
        integer(a.TEIRITU200);
        amount(a.SYUTOKUKAGAKUCHOSEI);
        amount(a.KAITEISYUTOKUKAGAKU);
        integer(a.ISINPKAITEISYUTOKUKAGAKU);
        amount(a.KAITEISYUTOKUKAGAKU_INPUT);
        amount(a.ZANKAHOSYOUGAKU);
        digest.add(a.BIKOU.value_or("NULL"));
        // Adds an empty string when nullAmounts is off, so the flag still takes a place in the
        // sequence.
        digest.add(a.nullAmounts ? "amounts NULL" : "");
    }
    // The order of the additions is part of the value: reordering any of them changes every
    // digest.
    return digest.value();
}

TEST(SampleDataTest, OneSeedAlwaysGivesTheSameData)
{
    // The same number and seed give an equal company and equal rows on two separate calls.
    for (int number : {1, 2, 3, 4}) {
        SCOPED_TRACE(number);
        const SampleCompany company = makeSampleCompany(number, 77);
        EXPECT_EQ(company, makeSampleCompany(number, 77));
        EXPECT_EQ(makeSampleAssets(company, 120, 77), makeSampleAssets(company, 120, 77));
    }
}

TEST(SampleDataTest, AnotherSeedGivesOtherData)
{
    const SampleCompany company = makeSampleCompany(1, 77);
    // Changing the seed by one must change at least one of the 60 rows.
    EXPECT_NE(makeSampleAssets(company, 60, 77), makeSampleAssets(company, 60, 78));
}

// The data must not depend on the standard library's distributions or on
// anything but the seed: this digest holds on every platform and library.
TEST(SampleDataTest, TheRegisterOfASeedIsFixed)
{
    // Data set 1 under kDefaultSeed has a pinned name, and its 300 rows have a pinned digest.
    const SampleCompany company = makeSampleCompany(1, kDefaultSeed);
    EXPECT_EQ(company.SHOUGOU, "株式会社山田製作所");
    EXPECT_EQ(digestOf(makeSampleAssets(company, 300, kDefaultSeed)), 11154649937084413373u);
}

TEST(SampleDataTest, MoreAssetsOnlyAppendRows)
{
    const SampleCompany company = makeSampleCompany(2, 5);
    // Rows do not depend on the count asked for, so the first 40 of 90 rows equal a 40-row
    // register.
    const auto few = makeSampleAssets(company, 40, 5);
    const auto many = makeSampleAssets(company, 90, 5);
    ASSERT_EQ(many.size(), 90u);
    EXPECT_TRUE(std::equal(few.begin(), few.end(), many.begin()));
}

TEST(SampleDataTest, DataSetsDifferInKindNameAndYear)
{
    std::set<std::string> names;
    // Data sets 1 to 14 keep their number and all have different names.
    for (int number = 1; number <= 14; ++number) {
        SCOPED_TRACE(number);
        const SampleCompany c = makeSampleCompany(number, 11);
        EXPECT_EQ(c.number, number);
        EXPECT_TRUE(names.insert(c.SHOUGOU).second) << c.SHOUGOU;
        // A twelve-month year.
        const Date::Ymd start = c.KISHU.ymd();
        EXPECT_EQ(start.day, 1);
        EXPECT_EQ(c.KIMATU.addDays(1), *Date::fromYmd(start.year + 1, start.month, 1));
        EXPECT_EQ(c.zKISHU, *Date::fromYmd(start.year - 1, start.month, 1));
        EXPECT_EQ(c.zzKISHU, *Date::fromYmd(start.year - 2, start.month, 1));
        // Column widths in CP932 bytes, and text CP932 can carry.
        EXPECT_LE(bytesOf(c.ENTTEXT).size(), 40u);
        EXPECT_LE(bytesOf(c.SHOUGOU).size(), 80u);
        EXPECT_LE(bytesOf(c.SKANA).size(), 80u);
        // Only data set 3 is a medical corporation, with DATATYPE 3 and CODETYPE 1 shown below.
        EXPECT_EQ(c.isMedicalCorporation(), number == 3);
        EXPECT_GE(c.SDAI_HASUU1, 0);
        EXPECT_LE(c.SDAI_HASUU1, 2);
    }
    const SampleCompany first = makeSampleCompany(1, 11);
    // Data set 1 starts in April and data set 2 in another month. Data set 2's name carries
    // characters that markup would escape.
    EXPECT_EQ(first.KISHU, ymd(2024, 4, 1));
    const SampleCompany marked = makeSampleCompany(2, 11);
    EXPECT_NE(marked.KISHU.month(), 4) << "the mid-year start";
    EXPECT_NE(marked.SHOUGOU.find_first_of("&<>\"'"), std::string::npos);
    const SampleCompany medical = makeSampleCompany(3, 11);
    EXPECT_EQ(medical.DATATYPE, 3);
    EXPECT_EQ(medical.CODETYPE, 1);
    const SampleCompany takenOver = makeSampleCompany(4, 11);
    EXPECT_EQ(takenOver.KAISINO, 4);
    // KAISI falls three months after the start month, wrapping past December. Start month 4 gives
    // (4+2)%12+1 = 7, and start month 11 gives 13%12+1 = 2.
    EXPECT_EQ(takenOver.KAISI.month(), (takenOver.KISHU.month() + 2) % 12 + 1);
}

TEST(SampleDataTest, TheFirstRowsShowEveryCase)
{
    // Data sets 1 and 3, the latter being the medical one, each with 13 rows.
    for (int number : {1, 3}) {
        SCOPED_TRACE(number);
        const SampleCompany company = makeSampleCompany(number, 3);
        const auto assets = makeSampleAssets(company, 13, 3);
        ASSERT_EQ(assets.size(), 13u);

        std::set<int> firstSix;
        // Six rows making the set {1..6} means each GSHOUHOU value appears exactly once.
        for (std::size_t i = 0; i < 6; ++i) {
            firstSix.insert(assets[i].GSHOUHOU);
        }
        EXPECT_EQ(firstSix, (std::set<int>{1, 2, 3, 4, 5, 6}));

        auto any = [&](auto predicate) {
            return std::any_of(assets.begin(), assets.end(), predicate);
        };
        // The two dates split acquisitions into three spans: before oldEnd, between the dates, and
        // from rate200 on.
        const Date oldEnd = ymd(2007, 4, 1);
        const Date rate200 = ymd(2012, 4, 1);
        for (int method : {1, 2}) {
            SCOPED_TRACE(method);
            EXPECT_TRUE(any([&](const SampleAsset& a) {
                return a.GSHOUHOU == method && *a.SYUTODATE < oldEnd;
            }));
            EXPECT_TRUE(any([&](const SampleAsset& a) {
                return a.GSHOUHOU == method && *a.SYUTODATE >= rate200;
            }));
        }
        EXPECT_TRUE(any([&](const SampleAsset& a) {
            // GSHOUHOU 2 bought between the two dates, with TEIRITU200 0.
            return a.GSHOUHOU == 2 && *a.SYUTODATE >= oldEnd && *a.SYUTODATE < rate200 &&
                   a.TEIRITU200 == 0;
        }));
        EXPECT_TRUE(any([&](const SampleAsset& a) {
            return a.GSHOUHOU == 2 && *a.SYUTODATE >= rate200 && a.TEIRITU250 == 1;
        }));
        EXPECT_TRUE(any([&](const SampleAsset& a) {
            // SYUTOKUKAGAKUCHOSEI lies strictly between zero and SYUTOKIN.
            return a.GSHOUHOU == 2 && a.TEIRITU200 == 1 && a.SYUTOKUKAGAKUCHOSEI &&
                   *a.SYUTOKUKAGAKUCHOSEI > Amount() && *a.SYUTOKUKAGAKUCHOSEI < a.SYUTOKIN;
        }));
        EXPECT_TRUE(any([&](const SampleAsset& a) {
            // The input value differs from the stored one, with an absent stored value compared as
            // zero.
            return a.ISINPKAITEISYUTOKUKAGAKU == 1 && a.KAITEISYUTOKUKAGAKU_INPUT &&
                   *a.KAITEISYUTOKUKAGAKU_INPUT != a.KAITEISYUTOKUKAGAKU.value_or(Amount());
        }));
        EXPECT_TRUE(any([&](const SampleAsset& a) {
            return a.GSHOUHOU == 6 && a.ZANKAHOSYOUGAKU && *a.ZANKAHOSYOUGAKU > Amount();
        }));
        EXPECT_TRUE(any([&](const SampleAsset& a) {
            // GSHOUHOU 5 bought within the current year, both ends included.
            return a.GSHOUHOU == 5 && *a.SYUTODATE >= company.KISHU &&
                   *a.SYUTODATE <= company.KIMATU;
        }));
        // Longer than the schedules' 16 bytes, with a double-byte character
        // whose first byte is byte 16.
        EXPECT_TRUE(any([&](const SampleAsset& a) {
            // value_or("") makes a NULL name count as empty, and so fail the length test.
            const std::string bytes = bytesOf(a.MEISYOU.value_or(""));
            return bytes.size() > 16 && IsLeadByteAt(bytes, 16);
        }));
        EXPECT_TRUE(
            any([&](const SampleAsset& a) { return hasAll(a.MEISYOU.value_or(""), "&<>\"'"); }));
    }
}

// The rows after the first dozen: each boundary of the schedules once.
TEST(SampleDataTest, TheNextRowsShowTheBoundaries)
{
    const Date oldEnd = ymd(2007, 4, 1);
    const Date rate200 = ymd(2012, 4, 1);
    // Book value plus the year's depreciation against 5% of the cost, in
    // whole yen with the fraction dropped.
    auto overFivePercent = [](const SampleAsset& a) {
        // Dividing units by 10,000 gives whole yen. With a cost of 1,234,567 yen, 5% truncates to
        // 61,728; a sum of 61,728 yen gives 0 and 61,729 gives 1.
        const std::int64_t cost = a.SYUTOKIN.units() / 10'000;
        return (a.MATUMISYOUKIN + a.SYOUKINKEI).units() / 10'000 - cost * 5 / 100;
    };
    auto longAt16 = [](const std::string& text) {
        const std::string bytes = bytesOf(text);
        return bytes.size() > 16 && IsLeadByteAt(bytes, 16);
    };
    for (int number : {1, 3}) {
        SCOPED_TRACE(number);
        const SampleCompany company = makeSampleCompany(number, 3);
        const auto all = makeSampleAssets(company, 24, 3);
        ASSERT_EQ(all.size(), 24u);
        // Rows 13 to 23, the eleven rows after the first thirteen, which must cover the eleven
        // cases below.
        const std::vector<SampleAsset> rows(all.begin() + 13, all.end());
        struct Case {
            const char* name;
            std::function<bool(const SampleAsset&)> shows;
        };
        const std::vector<Case> cases{
            {"old straight-line at 5%",
             [&](const SampleAsset& a) {
                 // A cost that is not a multiple of 20 yen (200,000 units) makes 5% fall between
                 // whole yen, so the truncation matters.
                 return a.GSHOUHOU == 1 && *a.SYUTODATE < oldEnd && overFivePercent(a) == 0 &&
                        a.SYUTOKIN.units() % 200'000 != 0;
             }},
            {"old straight-line one yen above 5%",
             [&](const SampleAsset& a) {
                 return a.GSHOUHOU == 1 && *a.SYUTODATE < oldEnd && overFivePercent(a) == 1;
             }},
            {"old declining-balance at 5%",
             [&](const SampleAsset& a) {
                 return a.GSHOUHOU == 2 && *a.SYUTODATE < oldEnd && overFivePercent(a) == 0 &&
                        a.SYUTOKIN.units() % 200'000 != 0;
             }},
            {"old declining-balance one yen above 5%",
             [&](const SampleAsset& a) {
                 return a.GSHOUHOU == 2 && *a.SYUTODATE < oldEnd && overFivePercent(a) == 1;
             }},
            {"both rate flags after the 200% date",
             [&](const SampleAsset& a) {
                 return a.GSHOUHOU == 2 && *a.SYUTODATE >= rate200 && a.TEIRITU250 == 1 &&
                        a.TEIRITU200 == 1;
             }},
            {"declining-balance with NULL flags and amounts",
             [&](const SampleAsset& a) {
                 // The flags and amounts are absent optionals here, not zero values.
                 return a.GSHOUHOU == 2 && !a.TEIRITU250 && !a.TEIRITU200 &&
                        !a.KAITEISYUTOKUKAGAKU && !a.ISINPKAITEISYUTOKUKAGAKU && !a.WARISYOUKIN;
             }},
            {"small amount on the last day of the year",
             [&](const SampleAsset& a) {
                 return a.GSHOUHOU == 5 && a.SYUTODATE == company.KIMATU;
             }},
            {"small amount on the day before the year",
             [&](const SampleAsset& a) {
                 // One day before KISHU, which is the last day of the year before.
                 return a.GSHOUHOU == 5 && a.SYUTODATE == company.KISHU.addDays(-1);
             }},
            {"small amount with account and name split inside a character",
             [&](const SampleAsset& a) {
                 return a.GSHOUHOU == 5 && *a.SYUTODATE >= company.KISHU &&
                        *a.SYUTODATE <= company.KIMATU && longAt16(a.account) &&
                        longAt16(a.MEISYOU.value_or(""));
             }},
            {"NULL year amounts",
             [&](const SampleAsset& a) {
                 // nullAmounts is set while the amounts themselves hold zero.
                 return a.nullAmounts && a.SYUTOKIN.isZero() && a.SYOUKINKEI.isZero() &&
                        a.KISOKIN.isZero() && a.FUTUSYOUKIN.isZero() && a.MATUMISYOUKIN.isZero();
             }},
            {"an account code without account",
             [&](const SampleAsset& a) {
                 // An empty account paired with kMissingAccountCode, and still with an acquisition
                 // date.
                 return a.account.empty() && a.KCODE == kMissingAccountCode && a.SYUTODATE;
             }},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), c.shows));
        }
        // The drawn rows never have them.
        const auto drawn = makeSampleAssets(company, 1000, 3);
        // Among 1000 rows exactly two have nullAmounts or a KCODE: the fixed rows matched above.
        EXPECT_EQ(std::count_if(drawn.begin(), drawn.end(),
                                [](const SampleAsset& a) { return a.nullAmounts || a.KCODE; }),
                  2);
    }
}

// What a register of real size brings now and then, and what it never breaks.
TEST(SampleDataTest, ALargeRegisterHasTheRareCasesAndKeepsTheColumnRules)
{
    std::vector<SampleAsset> all;
    int smallFromYearBefore = 0;
    // Four data sets with seed 99, 1500 rows each, for 6000 rows in all.
    for (int number = 1; number <= 4; ++number) {
        const SampleCompany company = makeSampleCompany(number, 99);
        std::set<std::string> accounts;
        for (const SampleAccount& account : sampleAccounts(company)) {
            accounts.insert(account.KNAME);
        }
        // Each system account role must be one of the company's account names.
        for (const std::string& role : sampleSystemAccounts(company)) {
            EXPECT_TRUE(accounts.contains(role)) << role;
        }
        for (const SampleAsset& a : makeSampleAssets(company, 1500, 99)) {
            SCOPED_TRACE(a.MEISYOU.value_or("(NULL)"));
            // A KCODE comes only with an empty account and kMissingAccountCode. Every other row
            // names one of the company's accounts.
            if (a.KCODE) {
                EXPECT_TRUE(a.account.empty()) << a.account;
                EXPECT_EQ(*a.KCODE, kMissingAccountCode);
            } else {
                EXPECT_TRUE(accounts.contains(a.account)) << a.account;
            }
            EXPECT_GE(a.GSHOUHOU, 1);
            EXPECT_LE(a.GSHOUHOU, 6);
            // Name and note fit 60 and 80 bytes. The SYOUKIKAN span runs from 1 to 12 with start
            // no later than end.
            EXPECT_LE(bytesOf(a.MEISYOU.value_or("")).size(), 60u);
            EXPECT_LE(bytesOf(a.BIKOU.value_or("")).size(), 80u);
            EXPECT_GE(a.SYOUKIKANSTR, 1);
            EXPECT_LE(a.SYOUKIKANSTR, a.SYOUKIKANEND);
            EXPECT_LE(a.SYOUKIKANEND, 12);
            if (a.SYUTODATE) {
                EXPECT_LE(*a.SYUTODATE, company.KIMATU);
                // The bool adds 1 for each small-amount row bought before the year start.
                smallFromYearBefore += a.GSHOUHOU == 5 && *a.SYUTODATE < company.KISHU;
            } else {
                // Only the schedule that reads no acquisition date gets none.
                EXPECT_EQ(a.GSHOUHOU, 4);
            }
            all.push_back(a);
        }
    }
    // Counts over all 6000 rows; each listed case must occur at least once.
    auto count = [&](auto predicate) { return std::count_if(all.begin(), all.end(), predicate); };
    EXPECT_GT(count([](const SampleAsset& a) { return a.SYOUKINKEI < Amount(); }), 0);
    EXPECT_GT(count([](const SampleAsset& a) { return a.SYUTOKIN.isZero(); }), 0);
    // A SYOUKINKEI that is not a whole yen, since 10,000 units make one yen.
    EXPECT_GT(count([](const SampleAsset& a) { return a.SYOUKINKEI.units() % 10000 != 0; }), 0);
    EXPECT_GT(count([](const SampleAsset& a) { return !a.MEISYOU; }), 0);
    EXPECT_GT(count([](const SampleAsset& a) { return !a.SYUTODATE; }), 0);
    EXPECT_GT(count([](const SampleAsset& a) { return !a.WARISYOUKIN; }), 0);
    EXPECT_GT(count([](const SampleAsset& a) { return !a.TEIRITU250; }), 0);
    EXPECT_GT(count([](const SampleAsset& a) { return !a.ZANKAHOSYOUGAKU; }), 0);
    EXPECT_GT(count([](const SampleAsset& a) { return !a.BIKOU; }), 0);
    EXPECT_GT(count([](const SampleAsset& a) { return a.WARISYOUKIN > Amount(); }), 0);
    // The oddities stay rare.
    EXPECT_LT(count([](const SampleAsset& a) { return a.SYOUKINKEI < Amount(); }),
              static_cast<std::ptrdiff_t>(all.size() / 50));
    // Negative SYOUKINKEI and missing names each stay under 2% of the rows, that is below 120 of
    // 6000.
    EXPECT_LT(count([](const SampleAsset& a) { return !a.MEISYOU; }),
              static_cast<std::ptrdiff_t>(all.size() / 50));
    // Small-amount assets from the year before, which the schedule leaves out.
    EXPECT_GT(smallFromYearBefore, 0);
}

}  // namespace
}  // namespace rendo::sample
