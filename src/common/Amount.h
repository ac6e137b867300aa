#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace rendo {

// A rate with a fixed number of decimals (a depreciation rate 0.167, a
// guarantee rate 0.06552), kept exact: value / 10^decimals.
class Rate {
public:
    constexpr Rate() = default;
    constexpr Rate(std::int64_t value, int decimals) : m_value(value), m_decimals(decimals) {}
    // "0.06552", "1", "-0.5"; nullopt when the text is not a decimal number
    // or has more than nine decimals.
    static std::optional<Rate> parse(std::string_view text);

    constexpr std::int64_t value() const { return m_value; }
    constexpr int decimals() const { return m_decimals; }
    // printf "%1.Nf" of the rate, exact (no binary floating point on the way).
    std::string toFixed(int decimals) const;

    friend bool operator==(const Rate& a, const Rate& b) { return a.compare(b) == 0; }
    friend std::strong_ordering operator<=>(const Rate& a, const Rate& b)
    {
        return a.compare(b) <=> 0;
    }

private:
    int compare(const Rate& other) const;
    std::int64_t m_value = 0;
    int m_decimals = 0;
};

// A sum, difference or product of amounts left the range an Amount holds
// (about ±922 trillion yen). Arithmetic never wraps silently: a wrong figure
// in the file is worse than a run that stops.
class AmountOverflow : public std::overflow_error {
public:
    AmountOverflow();
};

// A currency amount as the accounting data keep it: a signed count of
// ten-thousandths of a yen. Arithmetic throws AmountOverflow instead of
// wrapping.
class Amount {
public:
    static constexpr std::int64_t kScale = 10000;

    constexpr Amount() = default;
    static constexpr Amount fromUnits(std::int64_t tenThousandths)
    {
        return Amount(tenThousandths);
    }
    static constexpr Amount fromYen(std::int64_t yen)
    {
        std::int64_t units = 0;
        if (__builtin_mul_overflow(yen, kScale, &units)) {
            throw AmountOverflow();
        }
        return Amount(units);
    }
    // Decimal text such as "1234", "-12.5", "1,234.0001"; nullopt when the
    // text is not an amount (more than four decimals included).
    static std::optional<Amount> parse(std::string_view text);

    constexpr std::int64_t units() const { return m_units; }
    constexpr bool isZero() const { return m_units == 0; }
    // The whole-yen part, truncated toward zero.
    constexpr std::int64_t wholeYen() const { return m_units / kScale; }

    constexpr Amount operator-() const { return Amount() - *this; }
    constexpr Amount operator+(Amount other) const
    {
        std::int64_t units = 0;
        if (__builtin_add_overflow(m_units, other.m_units, &units)) {
            throw AmountOverflow();
        }
        return Amount(units);
    }
    constexpr Amount operator-(Amount other) const
    {
        std::int64_t units = 0;
        if (__builtin_sub_overflow(m_units, other.m_units, &units)) {
            throw AmountOverflow();
        }
        return Amount(units);
    }
    constexpr Amount& operator+=(Amount other) { return *this = *this + other; }
    constexpr Amount& operator-=(Amount other) { return *this = *this - other; }
    friend constexpr auto operator<=>(const Amount&, const Amount&) = default;

    // Amount × rate, taken to four decimals; a tie at the fifth decimal goes
    // to the even neighbour, as the currency type of the accounting product
    // rounds. AmountOverflow when the product leaves the range.
    Amount times(const Rate& rate) const;

    // Plain decimal text with up to four decimals and no trailing zeros
    // ("1234", "-12.5"): the form amounts take in settings tables.
    std::string toText() const;

    // The export's number patterns, whole units rounded half away from zero:
    // "#" gives an empty text for zero, "0" gives "0"; a minus sign for
    // negative values.
    std::string formatHash() const;
    std::string formatZero() const;

private:
    constexpr explicit Amount(std::int64_t units) : m_units(units) {}
    std::int64_t m_units = 0;
};

// RoundAmount's modes: 0 truncates toward zero, 2 rounds away from zero, and
// 1 and every other mode round half away from zero.
Amount RoundAmount(int mode, Amount amount);

}  // namespace rendo
