#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rendo {

// The field at a 1-based index: every separator counts as a line break and
// the text is read as lines (CR, LF and CR LF all end a line). An index
// outside the lines, or an empty text, gives "".
std::string GetDelimitedField(std::string_view text, std::string_view separator, int index);

// "#,##0": 1234567 gives "1,234,567", -1234 gives "-1,234".
std::string FormatGrouped(std::int64_t value);

// Sets bit n - 1 for n from 1 to 24; any other n leaves the mask alone.
void SetFlagBit(std::uint32_t& mask, int n);

// Bit (n - 1) mod 32 of the mask, as 0 or 1; n 33 tests bit 0, n 0 bit 31.
int TestFlagBit(std::uint32_t mask, int n);

// Drops the characters a file name must not hold: " * , / : ; < > ? \ |
std::string RemoveInvalidFileNameChars(std::string_view text);

// The item scan both text splitters share. Blanks (space and control bytes
// 0x00-0x20) around items are skipped and also end an unquoted item; an item
// starting with a double quote runs to the closing quote, may hold the
// delimiter and blanks, and "" inside stands for one quote (an unclosed quote
// runs to the end of the text). A delimiter that is the last character of the
// text adds one empty item. No item at all gives an empty list.
// The delimiter must be an ASCII character: the text is UTF-8 and a byte of
// 0x80 or above never counts as a delimiter, so no character is cut apart.
std::vector<std::string> splitDelimitedText(std::string_view text, char delimiter);

// Upper or lower case of the ASCII letters only; every other byte (the
// bytes of Japanese text included) stays as it is.
std::string asciiUpper(std::string_view text);
std::string asciiLower(std::string_view text);

// A UTF-8 text as a terminal may show it: every control character that could
// move the cursor or start an escape sequence (C0 other than tab and line
// feed, DEL, and the C1 range U+0080-U+009F) is written as "\xHH" (C0, DEL)
// or "\u00HH" (C1) in capital hexadecimal; everything else stays.
std::string escapeControls(std::string_view text);

}  // namespace rendo
