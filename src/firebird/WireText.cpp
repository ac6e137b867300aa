/*
 * Changes text encodings at the edge of the Firebird layer. toWire converts UTF-8 to CP932
 * strictly and rethrows a conversion failure as DatabaseError naming the text and the byte offset.
 * fromWire converts leniently. fromServer first checks the bytes with isValidUtf8 and falls back
 * to the lenient CP932 reading only when they are not valid UTF-8.
 */
#include "firebird/WireText.h"

#include <cstdint>

#include "common/Cp932.h"
#include "firebird/DatabaseError.h"

namespace rendo::fb::wire {

std::string toWire(std::string_view utf8, std::string_view what)
{
    try {
        return cp932::fromUtf8(utf8);
    } catch (const Cp932Error& e) {
        throw DatabaseError("Cannot convert " + std::string(what) +
                            " to Shift_JIS (SJIS_0208) at byte " + std::to_string(e.byteOffset()) +
                            ": " + e.what());
    }
}

std::string fromWire(std::string_view cp932)
{
    return cp932::toUtf8Lenient(cp932);
}

std::string fromServer(std::string_view bytes)
{
    // Bytes that form valid UTF-8 are kept unchanged, even if they also came from CP932.
    if (isValidUtf8(bytes)) {
        return std::string(bytes);
    }
    return cp932::toUtf8Lenient(bytes);
}

bool isValidUtf8(std::string_view bytes) noexcept
{
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        std::size_t length = 0;
        std::uint32_t codePoint = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
            codePoint = c & 0x1Fu;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            codePoint = c & 0x0Fu;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            codePoint = c & 0x07u;
        } else {
            return false;
        }
        // A sequence cut short at the end of the text is invalid.
        if (i + length > bytes.size()) {
            return false;
        }
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(bytes[i + k]);
            if ((next & 0xC0) != 0x80) {
                return false;
            }
            // Example: E3 81 82 gives 0x3, then (0x3 << 6) | 0x01 = 0xC1, then (0xC1 << 6) | 0x02
            // = 0x3042.
            codePoint = (codePoint << 6) | (next & 0x3Fu);
        }
        // Overlong forms, surrogates and values past U+10FFFF.
        if ((length == 3 && codePoint < 0x800) || (length == 4 && codePoint < 0x10000) ||
            (codePoint >= 0xD800 && codePoint <= 0xDFFF) || codePoint > 0x10FFFF) {
            return false;
        }
        i += length;
    }
    return true;
}

}  // namespace rendo::fb::wire
