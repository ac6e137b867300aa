/*
 * Stand-alone string helpers with no shared state, working on bytes. Apart from a caller's
 * separator and the C1 pairs that escapeControls looks for, they match only ASCII byte values, so
 * other UTF-8 characters pass through whole.
 */
#include "common/StringUtils.h"

#include <utility>

namespace rendo {
namespace {

// Every byte up to 0x20, space included; bytes of 0x80 and above never match.
bool isSpaceOrControl(char c)
{
    return static_cast<unsigned char>(c) <= 0x20;
}

}  // namespace

std::string GetDelimitedField(std::string_view text, std::string_view separator, int index)
{
    if (index < 1) {
        return {};
    }
    std::string lines;
    if (separator.empty()) {
        lines = text;
    } else {
        lines.reserve(text.size());
        // Each separator becomes one LF: 'a;;b' with ';' gives lines a, empty and b, so field 2 is
        // ''.
        std::size_t pos = 0;
        while (pos < text.size()) {
            std::size_t hit = text.find(separator, pos);
            if (hit == std::string_view::npos) {
                lines.append(text.substr(pos));
                break;
            }
            lines.append(text.substr(pos, hit - pos));
            lines.push_back('\n');
            pos = hit + separator.size();
        }
    }

    int line = 1;
    std::size_t pos = 0;
    while (pos < lines.size()) {
        // CR or LF ends a line; the steps below take CR LF as one break, while LF CR makes an
        // empty line between.
        std::size_t end = lines.find_first_of("\r\n", pos);
        if (end == std::string::npos) {
            end = lines.size();
        }
        if (line == index) {
            return lines.substr(pos, end - pos);
        }
        // A final line break ends the last line without starting another.
        std::size_t next = end;
        if (next < lines.size() && lines[next] == '\r') {
            ++next;
        }
        if (next < lines.size() && lines[next] == '\n') {
            ++next;
        }
        pos = next;
        ++line;
    }
    // Past the last line; a final break starts no line, so 'a\n' has field 1 only.
    return {};
}

std::string FormatGrouped(std::int64_t value)
{
    // Negating as unsigned gives the magnitude of INT64_MIN too, which signed negation would
    // overflow.
    std::uint64_t magnitude =
        value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    std::string digits = std::to_string(magnitude);
    std::string text;
    if (value < 0) {
        text.push_back('-');
    }
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma precedes each digit whose remaining count is a multiple of three: 1234567 has 7
        // digits, so commas go before i 1 and 4.
        if (i > 0 && (digits.size() - i) % 3 == 0) {
            text.push_back(',');
        }
        text.push_back(digits[i]);
    }
    return text;
}

void SetFlagBit(std::uint32_t& mask, int n)
{
    if (n >= 1 && n <= 24) {
        mask |= std::uint32_t{1} << (n - 1);
    }
}

int TestFlagBit(std::uint32_t mask, int n)
{
    // A true modulo, so that n <= 0 never asks for a negative shift.
    std::int64_t bit = (static_cast<std::int64_t>(n) - 1) % 32;
    // n -5 gives -6 % 32, which is -6 in C++, corrected here to bit 26.
    if (bit < 0) {
        bit += 32;
    }
    return static_cast<int>((mask >> bit) & 1u);
}

std::string RemoveInvalidFileNameChars(std::string_view text)
{
    constexpr std::string_view kInvalid = "\"*,/:;<>?\\|";
    std::string result;
    result.reserve(text.size());
    for (char c : text) {
        if (kInvalid.find(c) == std::string_view::npos) {
            result.push_back(c);
        }
    }
    return result;
}

std::vector<std::string> splitDelimitedText(std::string_view text, char delimiter)
{
    const bool delimiterUsable = static_cast<unsigned char>(delimiter) < 0x80;
    auto isDelimiter = [&](char c) { return delimiterUsable && c == delimiter; };

    std::vector<std::string> items;
    const std::size_t n = text.size();
    std::size_t p = 0;
    auto skipBlanks = [&] {
        while (p < n && isSpaceOrControl(text[p])) {
            ++p;
        }
    };

    skipBlanks();
    while (p < n) {
        std::string item;
        // After the closing quote, the text that follows is not joined on: '"a"b' gives a and b.
        if (text[p] == '"') {
            ++p;
            while (p < n) {
                if (text[p] == '"') {
                    if (p + 1 < n && text[p + 1] == '"') {
                        item.push_back('"');
                        p += 2;
                        continue;
                    }
                    ++p;
                    break;
                }
                item.push_back(text[p++]);
            }
        } else {
            std::size_t start = p;
            // A quote inside an unquoted item is kept: 'a"b' stays one item.
            while (p < n && !isSpaceOrControl(text[p]) && !isDelimiter(text[p])) {
                ++p;
            }
            item.assign(text.substr(start, p - start));
        }
        items.push_back(std::move(item));
        skipBlanks();
        // One delimiter per item: 'a,,b' gives a, an empty item and b.
        if (p < n && isDelimiter(text[p])) {
            // Only a delimiter that is the very last byte adds the empty item; 'a, ' with a blank
            // after it gives just a.
            if (p + 1 == n) {
                items.emplace_back();
            }
            ++p;
            skipBlanks();
        }
    }
    return items;
}

std::string asciiUpper(std::string_view text)
{
    std::string result(text);
    for (char& c : result) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return result;
}

std::string asciiLower(std::string_view text)
{
    std::string result(text);
    for (char& c : result) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return result;
}

std::string escapeControls(std::string_view text)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    const auto escaped = [](std::string_view prefix, unsigned char byte) {
        return std::string(prefix) + hex[byte >> 4] + hex[byte & 0x0F];
    };
    std::string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if ((byte < 0x20 && byte != '\t' && byte != '\n') || byte == 0x7F) {
            result += escaped("\\x", byte);
        } else if (byte == 0xC2 && i + 1 < text.size() &&
                   static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
            result += escaped("\\u00", static_cast<unsigned char>(text[++i]));
        } else {
            result += text[i];
        }
    }
    return result;
}

}  // namespace rendo
