#pragma once

#include <string>
#include <string_view>

#include "common/Date.h"

namespace rendo {

// The platform's date formatting in a Japanese locale, after the usual
// formatDateTime token rules. Pattern and result are UTF-8.
//   y, yy      year with two digits      yyy, yyyy  year with four digits
//   m, mm      month (mm zero-padded)    mmm, mmmm  month as "4月"
//   d, dd      day (dd zero-padded)      ddd        weekday "金"
//   dddd       weekday "金曜日"          ddddd      "yyyy/mm/dd"
//   dddddd     "yyyy年m月d日"
//   g          era initial "平"          gg         era name "平成"
//   e          era year                  ee         era year, two digits
//   h, hh      hour (0-23)               n, nn      minute
//   s, ss      second
// An m or mm right after an h or hh token stands for minutes. Era tokens use
// the official era calendar (officialEraOf), not the era table. Text between
// double or single quotes is copied without the quotes; every other character,
// other letters and multi-byte characters included, is copied as it is.
// Milliseconds, "am/pm" and the locale shortcuts "c" and "t" are not
// supported and come out as literal letters.
std::string formatDateTime(std::string_view pattern, DateTime value);
std::string formatDateTime(std::string_view pattern, Date value);

// The period text "start ～ end": each date "yyyy/mm/dd", or with the era
// display switched on the era sign form "H 28/04/01".
std::string FormatPeriod(Date start, Date end);

// Display of a date by a pattern with 年/月/日, in the era calendar when
// ApplicationState().EraDisplay is 1. eraStyle: 0 no era text, 1 era name,
// 2 era sign, other the era name.
std::string FormatDisplayDate(std::string_view pattern, int eraStyle, Date date);

// Display of a date by a pattern with "/"; like FormatDisplayDate, with era
// style 3 giving the era sign and no spaces at all.
std::string FormatDisplayDateSlash(std::string_view pattern, int eraStyle, Date date);

}  // namespace rendo
