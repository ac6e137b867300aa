/*
 * Tests the fixed-point Amount and Rate types: rounding to whole yen by mode, exact arithmetic up
 * to the int64 limits with AmountOverflow beyond them, text parsing and printing, and products
 * with rates kept to four decimals. Amounts are held in ten-thousandths of a yen, so "1,234.5" is
 * 12345000 units.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>

#include "common/Amount.h"
#include "support/ParamName.h"

namespace rendo {
namespace {

// Dereferences the parse result, so only literals known to parse are passed.
Amount yen(const char* text)
{
    return *Amount::parse(text);
}

struct RoundCase {
    const char* name;
    int mode;
    const char* amount;
    const char* expected;
};

void PrintTo(const RoundCase& c, std::ostream* os)
{
    *os << c.name;
}

class RoundAmountTest : public ::testing::TestWithParam<RoundCase> {};

TEST_P(RoundAmountTest, RoundsToWholeYen)
{
    const auto& c = GetParam();
    EXPECT_EQ(RoundAmount(c.mode, yen(c.amount)), yen(c.expected));
}

// Mode 0 truncates toward zero, mode 1 rounds halves away from zero (-12.5 gives -13), mode 2
// rounds any fraction away from zero (12.0001 gives 13), and mode 7 shows an unlisted mode
// rounding as mode 1 does.
INSTANTIATE_TEST_SUITE_P(Modes, RoundAmountTest,
                         ::testing::Values(RoundCase{"TruncateNegative", 0, "-12.9", "-12"},
                                           RoundCase{"TruncatePositive", 0, "12.9999", "12"},
                                           RoundCase{"HalfUp", 1, "12.5", "13"},
                                           RoundCase{"HalfDownNegative", 1, "-12.5", "-13"},
                                           RoundCase{"BelowHalf", 1, "12.4999", "12"},
                                           RoundCase{"OtherModeIsHalfAway", 7, "-0.5", "-1"},
                                           RoundCase{"AwayTinyFraction", 2, "12.0001", "13"},
                                           RoundCase{"AwayWhole", 2, "12", "12"},
                                           RoundCase{"AwayNegative", 2, "-12.0001", "-13"},
                                           RoundCase{"AwayZero", 2, "0", "0"}),
                         test::ParamName());

TEST(AmountTest, RoundingNextToTheLimitsDoesNotOverflow)
{
    // Each extreme, rounded in every mode, must come out as whole yen whose whole part equals the
    // truncated quotient units / kScale, and must still format to text, with nothing thrown.
    for (std::int64_t units : {INT64_MAX, INT64_MIN + 1, INT64_MAX - 4999, INT64_MIN}) {
        SCOPED_TRACE(units);
        for (int mode : {0, 1, 2}) {
            const Amount rounded = RoundAmount(mode, Amount::fromUnits(units));
            EXPECT_EQ(rounded.units() % Amount::kScale, 0);
            EXPECT_EQ(rounded.wholeYen(), units / Amount::kScale);
        }
        EXPECT_FALSE(Amount::fromUnits(units).formatZero().empty());
    }
}

struct ArithmeticCase {
    const char* name;
    // Held as a lambda so that the overflow is thrown inside EXPECT_THROW rather than while the
    // table is built.
    std::function<Amount()> compute;
    // The result in ten-thousandths; nullopt when it leaves the range.
    std::optional<std::int64_t> expected;
};

Amount units(std::int64_t value)
{
    return Amount::fromUnits(value);
}

// The largest amount the register's NUMERIC(18,4) columns hold
// (922,337,203,685,477.5807 yen).
constexpr std::int64_t kMax = INT64_MAX;
constexpr std::int64_t kMin = INT64_MIN;

TEST(AmountTest, ArithmeticNextToTheLimitsIsExactOrRefused)
{
    // Worked cases: kMax / 2 is 4611686018427387903 and doubling it gives kMax - 1; kMax times
    // 0.99999 is 9223279803134407259.24..., which rounds to the value expected in the last case.
    const ArithmeticCase cases[] = {
        {"SumAtMax", [] { return units(kMax - 1) + units(1); }, kMax},
        {"SumAboveMax", [] { return units(kMax) + units(1); }, std::nullopt},
        {"SumAtMin", [] { return units(kMin + 1) + units(-1); }, kMin},
        {"SumBelowMin", [] { return units(kMin) + units(-1); }, std::nullopt},
        {"AddAssignAboveMax",
         [] {
             Amount total = units(kMax);
             total += units(1);
             return total;
         },
         std::nullopt},
        {"DifferenceAtMin", [] { return units(kMin + 1) - units(1); }, kMin},
        {"DifferenceBelowMin", [] { return units(kMin) - units(1); }, std::nullopt},
        {"DifferenceAboveMax", [] { return units(kMax) - units(-1); }, std::nullopt},
        {"SubtractAssignBelowMin",
         [] {
             Amount total = units(kMin);
             total -= units(1);
             return total;
         },
         std::nullopt},
        {"NegatedMax", [] { return -units(kMax); }, -kMax},
        {"NegatedMin", [] { return -units(kMin); }, std::nullopt},
        {"WholeYenAtMax", [] { return Amount::fromYen(kMax / Amount::kScale); },
         kMax / Amount::kScale * Amount::kScale},
        {"WholeYenAboveMax", [] { return Amount::fromYen(kMax / Amount::kScale + 1); },
         std::nullopt},
        {"ProductAtMax", [] { return units(kMax).times(Rate(1, 0)); }, kMax},
        {"ProductJustBelowMax", [] { return units(kMax / 2).times(Rate(2, 0)); }, kMax - 1},
        {"ProductAboveMax", [] { return units(kMax / 2 + 1).times(Rate(2, 0)); }, std::nullopt},
        {"ProductBelowMin", [] { return units(kMin / 2 - 1).times(Rate(2, 0)); }, std::nullopt},
        {"ProductWithFractionalRateAboveMax", [] { return units(kMax).times(Rate(100001, 5)); },
         std::nullopt},
        // A product rounded back into the range is no overflow.
        {"ProductRoundedIntoTheRange", [] { return units(kMax).times(Rate(99999, 5)); },
         9223279803134407259},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty expectation means the computation must throw AmountOverflow.
        if (c.expected) {
            EXPECT_EQ(c.compute().units(), *c.expected);
        } else {
            EXPECT_THROW(c.compute(), AmountOverflow);
        }
    }
}

// 24 assets of 99,999,999,999,999.9999 yen: the sum used to wrap round to
// 555,325,592,629,045 yen.
TEST(AmountTest, ASumOfLargeAmountsIsRefusedWhereItLeavesTheRange)
{
    // Each amount is 999999999999999999 units, so nine of them sum to about 9.0e18 and a tenth
    // would pass the int64 maximum of about 9.22e18.
    const Amount each = yen("99999999999999.9999");
    Amount total;
    int added = 0;
    try {
        for (; added < 24; ++added) {
            total += each;
        }
        ADD_FAILURE() << "the sum of 24 did not overflow: " << total.toText();
    } catch (const AmountOverflow& error) {
        // The += that throws leaves total at its value before that addition, the sum of nine.
        EXPECT_EQ(added, 9);
        EXPECT_EQ(total.units(), 9 * each.units());
        EXPECT_NE(std::string(error.what()).find("範囲"), std::string::npos);
    }
}

TEST(AmountTest, PatternsWriteWholeUnitsHalfAwayFromZero)
{
    // formatHash writes nothing for an amount that rounds to zero while formatZero writes 0;
    // 0.4999 rounds to 0 and -0.5 rounds to -1.
    struct {
        const char* amount;
        const char* hash;
        const char* zero;
    } cases[] = {
        {"0", "", "0"},
        {"0.4999", "", "0"},
        {"-0.4", "", "0"},
        {"0.5", "1", "1"},
        {"-0.5", "-1", "-1"},
        {"1234567", "1234567", "1234567"},
        {"-50000", "-50000", "-50000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.amount);
        EXPECT_EQ(yen(c.amount).formatHash(), c.hash);
        EXPECT_EQ(yen(c.amount).formatZero(), c.zero);
    }
}

TEST(AmountTest, ProductWithRateKeepsFourDecimals)
{
    // Products are rounded to four decimals with ties to even; 123.4567 x 0.1 is 12.34567, above
    // the half, so it gives 12.3457.
    struct {
        const char* amount;
        const char* rate;
        const char* expected;
    } cases[] = {
        {"1000000", "0.06552", "65520"},
        {"1000000", "0.04448", "44480"},
        {"200000", "0.200", "40000"},
        {"1", "0.00001", "0"},       // 0.00001 -> below half of the fourth decimal
        {"1", "0.00005", "0"},       // tie goes to even (0.0000)
        {"3", "0.00005", "0.0002"},  // 0.00015 tie goes to even (0.0002)
        {"-3", "0.00005", "-0.0002"},
        {"123.4567", "0.1", "12.3457"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.amount) + " x " + c.rate);
        EXPECT_EQ(yen(c.amount).times(*Rate::parse(c.rate)), yen(c.expected));
    }
}

TEST(AmountTest, ParsesAndPrintsText)
{
    // Grouping commas and surrounding blanks are accepted and trailing zeros are dropped on
    // output; more than four decimals, exponents and a leading comma are refused.
    EXPECT_EQ(yen("1,234.5").units(), 12345000);
    EXPECT_EQ(yen(" -7 ").toText(), "-7");
    EXPECT_EQ(yen("0.0100").toText(), "0.01");
    for (const char* bad : {"", "-", "abc", "1.23456", "1..2", "12e3", ",1"}) {
        EXPECT_FALSE(Amount::parse(bad).has_value()) << bad;
    }
}

TEST(RateTest, FormatsExactly)
{
    EXPECT_EQ(Rate::parse("0.06552")->toFixed(5), "0.06552");
    EXPECT_EQ(Rate::parse("0.2")->toFixed(3), "0.200");
    EXPECT_EQ(Rate::parse("1")->toFixed(3), "1.000");
    // toFixed rounds the half 0.0005 up to 0.001 at three places, and rates compare equal whatever
    // their trailing zeros.
    EXPECT_EQ(Rate::parse("0.0005")->toFixed(3), "0.001");
    EXPECT_EQ(*Rate::parse("0.250"), *Rate::parse("0.25"));
}

}  // namespace
}  // namespace rendo
