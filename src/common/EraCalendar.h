#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/Date.h"

namespace rendo {

// One era of the era table: its name (平成), its one-letter sign (H), its first
// day and the Gregorian year of that day.
struct TGengoRec {
    std::string eraName;
    std::string eraSign;
    Date startDate;
    std::int32_t startYear = 0;
};

// One row of the built-in era table, start date as "yyyy/mm/dd".
struct TGengo2Rec {
    std::string_view eraName;
    std::string_view eraSign;
    std::string_view startDate;
    std::int32_t startYear = 0;
};

using TGengoArray = std::vector<TGengoRec>;

// The process-wide era table, newest era first; empty until it is filled from
// the system database or by LoadBuiltinEras().
TGengoArray& EraTable();

// The rows LoadBuiltinEras() uses, newest first.
std::span<const TGengo2Rec> builtinEras();

// Replaces the era table with the built-in rows.
void LoadBuiltinEras();

// A date in era form. An empty era name means year is the Gregorian year.
struct TWarekiRec {
    std::string eraName;
    std::string eraSign;
    std::int16_t year = 0;
    std::int16_t month = 0;
    std::int16_t day = 0;
};

// Converts by the era table. Only day 0 ("no date") stays Gregorian; a date
// before the oldest era keeps the oldest era with a year of 1 or less.
TWarekiRec DateToWareki(Date date);

// The official Japanese era calendar behind the date patterns "gg", "g", "e"
// and "ee". It is a fixed table, independent of EraTable(), since the era
// parts written into the intermediate file must not depend on what a system
// database holds. 明治 counts from 1868-01-01, the first day of Meiji 1 as the
// official calendar reckons it (the era was proclaimed later that year and
// applied to the whole year). Dates before it have no era: empty name and
// short form, and the Gregorian year as era year.
struct OfficialEraDate {
    std::string_view eraName;     // "gg": 令和
    std::string_view eraInitial;  // "g": 令
    int eraYear = 0;              // "e"
};
OfficialEraDate officialEraOf(Date date);

// The era date parts the intermediate file carries for a date: era name
// ("gg"), era year with two digits ("ee"), month ("mm") and day ("dd").
struct EraDateParts {
    std::string eraName;
    std::string eraYear;
    std::string month;
    std::string day;
};
EraDateParts officialEraDateParts(Date date);

}  // namespace rendo
