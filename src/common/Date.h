#pragma once

#include <compare>
#include <cstdint>
#include <optional>

namespace rendo {

// A calendar date as the accounting data count it: whole days since
// 1899-12-30, so that day 0 is the "no date" every register and setting uses
// for a missing date. Real dates before 1899-12-30 are negative.
class Date {
public:
    constexpr Date() = default;
    static constexpr Date fromSerial(std::int32_t serial) { return Date(serial); }
    // nullopt for a day that does not exist (2023-02-29, month 13, year 0).
    static std::optional<Date> fromYmd(int year, int month, int day);
    static Date today();

    static bool isValidYmd(int year, int month, int day);
    static bool isLeapYear(int year);
    static int daysInMonth(int year, int month);

    constexpr std::int32_t serial() const { return m_serial; }
    // The "no date" of the data: day 0.
    constexpr bool isNull() const { return m_serial == 0; }

    struct Ymd {
        int year;
        int month;
        int day;
        friend bool operator==(const Ymd&, const Ymd&) = default;
    };
    Ymd ymd() const;
    int year() const { return ymd().year; }
    int month() const { return ymd().month; }
    int day() const { return ymd().day; }

    constexpr Date addDays(std::int32_t days) const { return Date(m_serial + days); }

    friend constexpr auto operator<=>(const Date&, const Date&) = default;

private:
    constexpr explicit Date(std::int32_t serial) : m_serial(serial) {}
    std::int32_t m_serial = 0;
};

// A date with a time of day, for the few texts that show hours and minutes.
struct DateTime {
    Date date;
    int secondsOfDay = 0;

    int hour() const { return secondsOfDay / 3600; }
    int minute() const { return secondsOfDay / 60 % 60; }
    int second() const { return secondsOfDay % 60; }
    static DateTime now();
    friend auto operator<=>(const DateTime&, const DateTime&) = default;
};

}  // namespace rendo
