/*
 * Carries out the exact decimal work behind Amount and Rate: one fixed-point scanner turns text
 * into scaled 64-bit integers, products and cross-scale comparisons run in 128 bits, and a result
 * is range-checked before it becomes an Amount. Rounding is half to even for amount times rate,
 * half away from zero for display and RoundAmount's default, and toward or away from zero for its
 * other modes; text is built by integer division, never floating point.
 */
#include "common/Amount.h"

#include <cstdint>
#include <cstdlib>

namespace rendo {
namespace {

// Products of an amount and a rate need more than 64 bits on the way.
__extension__ typedef __int128 Int128;

constexpr std::int64_t kPow10[] = {1,      10,      100,      1000,      10000,
                                   100000, 1000000, 10000000, 100000000, 1000000000};
constexpr int kMaxRateDecimals = 9;

// Parses [-+]digits[.digits] allowing "," between digits of the whole part.
// Gives the value scaled to `decimals` places, nullopt when it has more
// decimals, is empty, or overflows.
std::optional<std::int64_t> parseFixed(std::string_view text, int decimals, int* seenDecimals)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    Int128 value = 0;
    int digits = 0;
    // -1 means no decimal point yet; after the point it counts decimal digits, so a second point,
    // or a comma after the point, falls to the invalid branch.
    int fraction = -1;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            if (fraction >= 0) {
                if (++fraction > decimals)
                    return std::nullopt;
            }
            value = value * 10 + (c - '0');
            // Checked at every digit, so the magnitude never passes INT64_MAX and a negative
            // result is at least -INT64_MAX.
            if (value > INT64_MAX)
                return std::nullopt;
            ++digits;
        } else if (c == '.' && fraction < 0) {
            fraction = 0;
        } else if (c == ',' && fraction < 0 && digits > 0) {
            continue;
        } else {
            return std::nullopt;
        }
    }
    if (digits == 0)
        return std::nullopt;
    int places = fraction < 0 ? 0 : fraction;
    if (seenDecimals)
        *seenDecimals = places;
    // Worked: "1,234.5" with decimals 4 gives value 12345, places 1, times 10^3 = 12345000.
    value *= kPow10[decimals - places];
    if (value > INT64_MAX)
        return std::nullopt;
    auto result = static_cast<std::int64_t>(value);
    return negative ? -result : result;
}

// Whole units of a scaled value, rounded half away from zero (without adding
// the half, which could overflow next to the limits).
std::int64_t roundHalfAway(std::int64_t units)
{
    // Division truncates toward zero, so rest carries the sign of units: 25000 gives 2 rest 5000,
    // so 3; -25000 gives -2 rest -5000, so -3.
    std::int64_t whole = units / Amount::kScale;
    std::int64_t rest = units % Amount::kScale;
    if (rest >= Amount::kScale / 2) {
        ++whole;
    } else if (rest <= -Amount::kScale / 2) {
        --whole;
    }
    return whole;
}

}  // namespace

AmountOverflow::AmountOverflow()
    : std::overflow_error("金額の計算結果が扱える範囲（±922,337,203,685,477円）を超えました。")
{
}

std::optional<Rate> Rate::parse(std::string_view text)
{
    int seen = 0;
    auto value = parseFixed(text, kMaxRateDecimals, &seen);
    if (!value)
        return std::nullopt;
    // The scanner returns nine decimals; dividing by 10^(9 - seen) keeps exactly the digits
    // written: "0.06552" gives 65520000, seen 5, so Rate(6552, 5).
    return Rate(*value / kPow10[kMaxRateDecimals - seen], seen);
}

int Rate::compare(const Rate& other) const
{
    int d = std::max(m_decimals, other.m_decimals);
    Int128 a = static_cast<Int128>(m_value) * kPow10[d - m_decimals];
    Int128 b = static_cast<Int128>(other.m_value) * kPow10[d - other.m_decimals];
    return a < b ? -1 : (a > b ? 1 : 0);
}

std::string Rate::toFixed(int decimals) const
{
    // Rescale to the requested places, half away from zero like printf's
    // decimal rounding of an exact value.
    Int128 v = m_value;
    // Dropping places rounds half away from zero: Rate(6552, 5) to 3 decimals adds 50 and divides
    // by 100 to 66, printed as "0.066" once the fraction is zero-padded.
    if (decimals < m_decimals) {
        Int128 div = kPow10[m_decimals - decimals];
        v = v >= 0 ? (v + div / 2) / div : (v - div / 2) / div;
    } else {
        v *= kPow10[decimals - m_decimals];
    }
    bool negative = v < 0;
    if (negative)
        v = -v;
    auto whole = static_cast<std::int64_t>(v / kPow10[decimals]);
    auto frac = static_cast<std::int64_t>(v % kPow10[decimals]);
    std::string text = (negative ? "-" : "") + std::to_string(whole);
    if (decimals > 0) {
        std::string f = std::to_string(frac);
        text += "." + std::string(static_cast<std::size_t>(decimals) - f.size(), '0') + f;
    }
    return text;
}

std::optional<Amount> Amount::parse(std::string_view text)
{
    auto value = parseFixed(text, 4, nullptr);
    if (!value)
        return std::nullopt;
    return Amount(*value);
}

Amount Amount::times(const Rate& rate) const
{
    Int128 product = static_cast<Int128>(m_units) * rate.value();
    Int128 div = kPow10[rate.decimals()];
    Int128 q = product / div;
    Int128 r = product % div;
    // Half to even on the remainder.
    Int128 twice = 2 * (r < 0 ? -r : r);
    // Tie example: 3 units times Rate(5, 1) gives product 15, q 1, r 5; twice r equals 10 and q is
    // odd, so q becomes 2, while 1 unit times 0.5 stays 0. Truncation gives q and r the product's
    // sign, so negatives mirror this.
    if (twice > div || (twice == div && (q % 2 != 0))) {
        q += product < 0 ? -1 : 1;
    }
    if (q > INT64_MAX || q < INT64_MIN) {
        throw AmountOverflow();
    }
    return Amount(static_cast<std::int64_t>(q));
}

std::string Amount::toText() const
{
    std::int64_t v = m_units;
    bool negative = v < 0;
    std::uint64_t abs =
        negative ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
    std::string text = (negative ? "-" : "") + std::to_string(abs / kScale);
    auto frac = abs % kScale;
    if (frac != 0) {
        std::string f = std::to_string(frac);
        // Padded to four digits before trailing zeros go: 125000 units gives "5000", then "5", so
        // "12.5"; 1 unit gives "0.0001".
        f = std::string(4 - f.size(), '0') + f;
        while (f.back() == '0')
            f.pop_back();
        text += "." + f;
    }
    return text;
}

std::string Amount::formatZero() const
{
    return std::to_string(roundHalfAway(m_units));
}

std::string Amount::formatHash() const
{
    std::int64_t whole = roundHalfAway(m_units);
    return whole == 0 ? std::string() : std::to_string(whole);
}

Amount RoundAmount(int mode, Amount amount)
{
    std::int64_t u = amount.units();
    std::int64_t whole = 0;
    switch (mode) {
        case 0:
            whole = u / Amount::kScale;
            break;
        case 2:
            whole = u / Amount::kScale;
            if (u % Amount::kScale != 0)
                whole += u > 0 ? 1 : -1;
            break;
        default:
            whole = roundHalfAway(u);
            break;
    }
    // Next to the limits the rounded value has no representation; such an
    // amount keeps its whole part.
    constexpr std::int64_t kMaxWhole = INT64_MAX / Amount::kScale;
    // Only a step past the truncated value can leave the range, and the truncated value always
    // fits fromYen, so fromYen never throws here.
    if (whole > kMaxWhole || whole < -kMaxWhole) {
        whole = u / Amount::kScale;
    }
    return Amount::fromYen(whole);
}

}  // namespace rendo
