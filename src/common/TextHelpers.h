#pragma once

#include <string>
#include <string_view>

#include "common/Amount.h"
#include "common/Date.h"

namespace rendo {

// The boolean texts of the settings tables.
bool IsTrueText(std::string_view text);  // "TRUE" in any letter case
std::string BoolText(bool value);        // "TRUE" / "FALSE"

// "" for the date 0; kind 2 "yy/mm/dd", kind 4 "yyyy/mm/dd", any other kind
// "yyyy/mm/dd hh:nn" (a plain date shows 00:00).
std::string DateText(int kind, Date date);
std::string DateText(int kind, const DateTime& dateTime);

// The amount of a decimal text ("1234", "-12.5", "1,234.0001", blanks around
// allowed); 0 when the text is not an amount.
Amount TextToAmount(std::string_view text);

// The date of a text; day 0 when the text is not a date. Accepted, with blanks
// around: year, month and day separated by "/" (or all by "-"), month and day
// with one or two digits, the year with one to four digits, optionally
// followed by blanks and a time "h:nn" or "h:nn:ss" (checked, then dropped).
// A year of one or two digits lies in 1950-2049 (00-49 -> 20xx, 50-99 -> 19xx),
// so that the "yy/mm/dd" texts of DateText read back.
Date TextToDate(std::string_view text);

// Without leading and trailing half-width and full-width (U+3000) spaces.
std::string TrimAll(std::string_view text);
// Without any half-width or full-width space.
std::string RemoveSpaces(std::string_view text);
// count half-width spaces; "" for counts below 1 or above 510.
std::string Spaces(int count);

// Fixed-width fields of the Shift_JIS world. Text in and out is UTF-8; the
// width counts the bytes of its CP932 form (a character CP932 cannot hold
// becomes "?"). Widths below 1 give "".
//
// FitLeft: padded with spaces at the end and cut to exactly cp932Width bytes;
// a double-byte character cut in half becomes a space.
std::string FitLeft(std::string_view text, int cp932Width);
// FitRight: the last cp932Width bytes, padded with spaces in front when
// shorter; a double-byte character whose first byte was cut off becomes a
// space, so the result is still exactly cp932Width bytes.
std::string FitRight(std::string_view text, int cp932Width);

// On CP932 bytes, walking from the start: a lead byte (0x81-0x9F, 0xE0-0xFC)
// always takes the next byte as its second half. A lead byte at the end
// becomes a space; a lead byte whose second byte is no valid trail byte
// (0x40-0x7E, 0x80-0xFC) becomes two spaces together with that byte.
std::string RepairDoubleByte(std::string_view cp932Bytes);

// Whether the byte at position (1-based) starts a double-byte character,
// walking from the start so that a second half that looks like a lead byte
// (0x82 0x81 "ａ") is never taken for one. A lead byte at the very end counts.
// Positions outside the text give false.
bool IsLeadByteAt(std::string_view cp932Bytes, int position);

}  // namespace rendo
