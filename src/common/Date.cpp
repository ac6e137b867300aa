/*
 * Converts between calendar dates and the day serial that Date holds, counted from 1899-12-30, and
 * reads the local clock. fromYmd validates its input, turns year, month and day into days since
 * 1970-01-01, and subtracts the offset of 1899-12-30. ymd undoes both steps. today takes the date
 * part of DateTime::now.
 */
#include "common/Date.h"

#include <ctime>

namespace rendo {
namespace {

// Days from 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
constexpr std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d)
{
    // Starts the year in March so the leap day falls at its end; January and February count toward
    // the year before.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// 1899-12-30 counted from 1970-01-01.
constexpr std::int64_t kSerialEpoch = daysFromCivil(1899, 12, 30);

}  // namespace

bool Date::isLeapYear(int year)
{
    // 1900 is not a leap year (divisible by 100 but not by 400); 2000 is.
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int Date::daysInMonth(int year, int month)
{
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) {
        return 0;
    }
    // A month outside 1 to 12 gives 0, so isValidYmd rejects every day in it.
    return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

bool Date::isValidYmd(int year, int month, int day)
{
    return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
           day <= daysInMonth(year, month);
}

std::optional<Date> Date::fromYmd(int year, int month, int day)
{
    if (!isValidYmd(year, month, day)) {
        return std::nullopt;
    }
    auto days = daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
    // For example, 1900-01-01 lies 2 days after 1899-12-30 and gets serial 2.
    return Date(static_cast<std::int32_t>(days - kSerialEpoch));
}

Date::Ymd Date::ymd() const
{
    // Inverse of daysFromCivil.
    std::int64_t z = static_cast<std::int64_t>(m_serial) + kSerialEpoch + 719468;
    // z counts days from 0000-03-01. The subtraction makes the division round down when z is
    // negative.
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    // Adds back the year that was taken off for January and February.
    return {static_cast<int>(y + (m <= 2)), static_cast<int>(m), static_cast<int>(d)};
}

Date Date::today()
{
    return DateTime::now().date;
}

DateTime DateTime::now()
{
    std::time_t t = std::time(nullptr);
    std::tm local{};
    // localtime_r fills a struct owned by the caller, so it does not share the static buffer that
    // std::localtime uses.
    localtime_r(&t, &local);
    DateTime result;
    result.date = *Date::fromYmd(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
    result.secondsOfDay = local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
    return result;
}

}  // namespace rendo
