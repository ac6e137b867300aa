/*
 * Keeps the era table and converts dates to era form in two independent ways. DateToWareki reads
 * the process-wide table, which LoadBuiltinEras fills from constant rows by parsing their slash
 * dates. officialEraOf uses its own fixed list and ignores that table. officialEraDateParts builds
 * on officialEraOf to give the era name and two-digit text parts.
 */
#include "common/EraCalendar.h"

#include <array>
#include <charconv>
#include <cstdio>
#include <optional>
#include <tuple>

namespace rendo {
namespace {

// The built-in table ends with 令和 so that dates from 2019-05-01 do not come
// out as 平成 31 and later.
constexpr std::array<TGengo2Rec, 5> kBuiltinEras{{
    {"令和", "R", "2019/05/01", 2019},
    {"平成", "H", "1989/01/08", 1989},
    {"昭和", "S", "1926/12/25", 1926},
    {"大正", "T", "1912/07/30", 1912},
    {"明治", "M", "1868/09/08", 1868},
}};

struct OfficialEra {
    std::string_view name;
    std::string_view initial;
    int year;
    int month;
    int day;
};

// Newest first.
constexpr std::array<OfficialEra, 5> kOfficialEras{{
    {"令和", "令", 2019, 5, 1},
    {"平成", "平", 1989, 1, 8},
    {"昭和", "昭", 1926, 12, 25},
    {"大正", "大", 1912, 7, 30},
    {"明治", "明", 1868, 1, 1},
}};

std::optional<int> parseNumber(std::string_view text)
{
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Rejects empty text, trailing characters and numbers out of int range, so "2019x" gives
    // nullopt.
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) {
        return std::nullopt;
    }
    return value;
}

// "yyyy/mm/dd"
std::optional<Date> parseSlashDate(std::string_view text)
{
    const auto first = text.find('/');
    // Both slashes must be present; when the first is missing, second stays npos.
    const auto second = first == std::string_view::npos ? first : text.find('/', first + 1);
    if (second == std::string_view::npos) {
        return std::nullopt;
    }
    auto year = parseNumber(text.substr(0, first));
    auto month = parseNumber(text.substr(first + 1, second - first - 1));
    auto day = parseNumber(text.substr(second + 1));
    if (!year || !month || !day) {
        return std::nullopt;
    }
    // Checking the ranges is left to fromYmd, which refuses days that do not exist.
    return Date::fromYmd(*year, *month, *day);
}

std::string twoDigits(int value)
{
    char buffer[16];
    // Pads to two digits, so 5 gives "05"; wider numbers keep all their digits.
    std::snprintf(buffer, sizeof buffer, "%.2d", value);
    return buffer;
}

}  // namespace

TGengoArray& EraTable()
{
    // A function-local static is built on first call, so the table exists whatever the order in
    // which static objects are initialized.
    static TGengoArray table;
    return table;
}

std::span<const TGengo2Rec> builtinEras()
{
    return kBuiltinEras;
}

void LoadBuiltinEras()
{
    // The rows are built in a local vector and moved in at the end, so the table is replaced
    // whole.
    TGengoArray table;
    table.reserve(kBuiltinEras.size());
    for (const auto& row : kBuiltinEras) {
        TGengoRec era;
        era.eraName = row.eraName;
        era.eraSign = row.eraSign;
        // The rows are constants that parse; a row that did not would only
        // lose its start.
        era.startDate = parseSlashDate(row.startDate).value_or(Date());
        // startYear is taken from the parsed date, not from the row's own startYear field.
        era.startYear = era.startDate.year();
        table.push_back(std::move(era));
    }
    EraTable() = std::move(table);
}

TWarekiRec DateToWareki(Date date)
{
    TWarekiRec result;
    const auto ymd = date.ymd();
    result.year = static_cast<std::int16_t>(ymd.year);
    result.month = static_cast<std::int16_t>(ymd.month);
    result.day = static_cast<std::int16_t>(ymd.day);
    // Day 0 keeps its Gregorian fields and an empty era name.
    if (date.isNull()) {
        return result;
    }
    for (const auto& era : EraTable()) {
        // An empty era name ends the table early.
        if (era.eraName.empty()) {
            break;
        }
        result.eraName = era.eraName;
        result.eraSign = era.eraSign;
        // Wide arithmetic: the start year comes from a database row.
        result.year = static_cast<std::int16_t>(std::int64_t{ymd.year} - era.startYear + 1);
        // The table is newest first, so the first era that starts on or before the date is its
        // era. For 2019-04-30, 令和 is passed over and the loop stops at 平成 with year 2019-1989+1 =
        // 31.
        if (date >= era.startDate) {
            break;
        }
    }
    return result;
}

OfficialEraDate officialEraOf(Date date)
{
    const auto ymd = date.ymd();
    for (const auto& era : kOfficialEras) {
        // Tuples compare year, then month, then day. So 1989-01-07 falls before 平成 and goes to 昭和
        // with year 1989-1926+1 = 64.
        if (std::tie(ymd.year, ymd.month, ymd.day) >= std::tie(era.year, era.month, era.day)) {
            return {era.name, era.initial, ymd.year - era.year + 1};
        }
    }
    // Only dates before 1868-01-01 reach this line.
    return {{}, {}, ymd.year};
}

EraDateParts officialEraDateParts(Date date)
{
    const auto era = officialEraOf(date);
    const auto ymd = date.ymd();
    // For 2019-05-01 this gives 令和, "01", "05" and "01".
    return {std::string(era.eraName), twoDigits(era.eraYear), twoDigits(ymd.month),
            twoDigits(ymd.day)};
}

}  // namespace rendo
