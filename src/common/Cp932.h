#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

namespace rendo {

// Text that cannot cross the CP932 boundary: bytes that are not CP932, or a
// character that CP932 cannot hold. byteOffset is where the input went wrong.
class Cp932Error : public std::runtime_error {
public:
    Cp932Error(const std::string& message, std::size_t byteOffset);
    std::size_t byteOffset() const noexcept { return m_byteOffset; }

private:
    std::size_t m_byteOffset;
};

// The program keeps text as UTF-8; files, databases and the intermediate file
// carry CP932 (Shift_JIS with the Windows extensions). These are the only
// conversions between the two.
namespace cp932 {

// Strict: throw Cp932Error on anything that does not convert.
std::string fromUtf8(std::string_view utf8);
std::string toUtf8(std::string_view cp932Bytes);

// Lenient, for helpers that must not fail: a character without a CP932 form
// becomes "?" (as the Windows conversion does), a byte sequence that is not
// CP932 becomes U+FFFD.
std::string fromUtf8Lenient(std::string_view utf8);
std::string toUtf8Lenient(std::string_view cp932Bytes);

// The first character of a UTF-8 text that CP932 cannot hold, as its UTF-8
// bytes (a broken sequence counts as one such character); empty when the
// whole text converts.
std::string firstUnrepresentable(std::string_view utf8);
inline bool representable(std::string_view utf8)
{
    return firstUnrepresentable(utf8).empty();
}

// Byte classes of CP932 double-byte characters.
constexpr bool isLeadByte(unsigned char c) noexcept
{
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}
constexpr bool isTrailByte(unsigned char c) noexcept
{
    return (c >= 0x40 && c <= 0x7E) || (c >= 0x80 && c <= 0xFC);
}

// The bytes of the UTF-8 character that lead starts: 1 for ASCII and for a
// byte that starts none.
constexpr std::size_t utf8SequenceLength(unsigned char lead) noexcept
{
    if ((lead & 0xE0) == 0xC0) {
        return 2;
    }
    if ((lead & 0xF0) == 0xE0) {
        return 3;
    }
    if ((lead & 0xF8) == 0xF0) {
        return 4;
    }
    return 1;
}

// Length of the text in CP932 bytes (lenient: an unconvertible character
// counts as one byte, like its "?" replacement).
std::size_t byteLength(std::string_view utf8);

}  // namespace cp932
}  // namespace rendo
