#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "common/Date.h"

namespace rendo {

// The conversion and the checks of a date entered in era form, for the date
// entry widgets: they collect the fields, call convertEraDateEntry and show
// the message and focus the field of a failure.

enum class EraTimeMode {
    None,             // date only
    TwentyFourHour,   // hour 0-23
    MorningAfternoon  // hour 0-11 and a morning/afternoon choice
};

enum class EraDateEntryField { Era, Year, Month, Day, Hour, Minute, Second };

struct EraDateEntryInput {
    // Index into EraTable(); nullopt for a Gregorian year.
    std::optional<std::size_t> era;
    std::string year;
    std::string month;
    std::string day;
    EraTimeMode timeMode = EraTimeMode::None;
    std::string hour;
    std::string minute;
    std::string second;
    bool withSeconds = true;  // only with a time
    bool afternoon = false;   // only in morning/afternoon entry
    bool required = false;
    // The entry shows era years (the era display); it then refuses the years
    // the era table cannot hold.
    bool showsEraYears = false;
    // A Gregorian year entered with two digits takes the century of today.
    bool twoDigitYear = false;
};

struct EraDateEntryFailure {
    std::string_view message;
    EraDateEntryField field = EraDateEntryField::Year;
};

struct EraDateEntryResult {
    // Date 0 when every field is empty and the entry is not required.
    DateTime value;
    std::optional<EraDateEntryFailure> failure;
    bool ok() const { return !failure.has_value(); }
};

namespace eraentry {
inline constexpr std::string_view kAllEmpty = "入力欄が全て空白です．　　";
inline constexpr std::string_view kSomeEmpty = "空白の入力欄があります．　　";
inline constexpr std::string_view kTimeLimit24 = "時刻の入力可能な値は23時59分59秒までです．　　";
inline constexpr std::string_view kTimeLimit12 = "時刻の入力可能な値は11時59分59秒までです．　　";
inline constexpr std::string_view kBadTime = "時刻が正しくありません．　　";
inline constexpr std::string_view kBadDate = "日付が正しくありません（変換できません）．　　";
inline constexpr std::string_view kBeforeMeiji6 =
    "1873年1月1日(明治6年1月1日)より前の日付は処理できません．　　";
inline constexpr std::string_view kBeyondHeisei99 =
    "2088年(平成100年)以降は元号に変換できません．　　";
inline constexpr std::string_view kBadDateTime = "日付または時刻が正しくありません．　　";
inline constexpr std::string_view kOnlyDayOrMonthStyles =
    "現在、年月日・年月スタイルの入力形式のみ対応しています。";
}  // namespace eraentry

// Fields hold decimal digits, surrounded by spaces at most; a field of spaces
// is empty. today supplies the century of a two-digit year.
EraDateEntryResult convertEraDateEntry(const EraDateEntryInput& input, Date today);

// The six display styles of a single-field date entry:
// 0 year/month/day, 1 year/month, 2 year, 3 month/day, 4 month, 5 day.
struct DateEntryStyleFormat {
    std::string_view textFormat;  // printf format of the shown parts
    std::string_view entryMask;
};
// Four-digit years unless the entry shows era years or two-digit years.
// Styles outside 0-5 are taken as style 0.
DateEntryStyleFormat dateEntryStyleFormat(int style, bool twoDigitYear);

// The text a single-field entry shows for a date; the year part is the era
// year of DateToWareki when the entry shows era years. Date 0 shows nothing.
std::string formatDateEntryText(int style, bool showsEraYears, bool twoDigitYear, Date date);

// Asking an entry for another style. An entry showing era years takes only
// styles 0 and 3; any other request (and a style outside 0-5) keeps the
// current style, and at design time comes with kOnlyDayOrMonthStyles.
struct DateEntryStyleChange {
    int style = 0;
    std::string_view designTimeMessage;
};
DateEntryStyleChange changeDateEntryStyle(int current, int requested, bool showsEraYears,
                                          bool designTime);

}  // namespace rendo
