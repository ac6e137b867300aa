/*
 * Converts text between UTF-8 and CP932 through iconv, in a strict form and a lenient form. Each
 * direction has one thread_local Converter, which is reset before each use. convertAll drives that
 * converter over the input. At every spot the converter cannot handle, convertAll passes the
 * position to a callback. The callback either throws Cp932Error with that byte offset, or appends
 * a replacement and returns how many bytes to skip. firstUnrepresentable and byteLength reuse the
 * encoder to probe or to measure text.
 */
#include "common/Cp932.h"

#include <iconv.h>

#include <cerrno>
#include <memory>

namespace rendo {

Cp932Error::Cp932Error(const std::string& message, std::size_t byteOffset)
    : std::runtime_error(message), m_byteOffset(byteOffset)
{
}

namespace cp932 {
namespace {

// One converter per direction and thread: opening one costs more than most
// of the strings we convert.
class Converter {
public:
    Converter(const char* to, const char* from) : m_cd(iconv_open(to, from))
    {
        // iconv_open reports failure as (iconv_t)-1, not as null. Throwing here means the
        // destructor only ever closes a descriptor that opened.
        if (m_cd == reinterpret_cast<iconv_t>(-1)) {
            throw std::runtime_error(std::string("iconv cannot convert ") + from + " to " + to);
        }
    }
    ~Converter() { iconv_close(m_cd); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    enum class Result { Done, Invalid, Incomplete };

    // Converts as far as possible, appending to out. Stops at the first
    // sequence it cannot convert; consumed tells how far it got.
    Result convert(std::string_view in, std::string& out, std::size_t& consumed)
    {
        // Resets the shift state, since an earlier call on this thread may have stopped in the
        // middle of a sequence.
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        char* inPtr = const_cast<char*>(in.data());
        std::size_t inLeft = in.size();
        Result result = Result::Done;
        while (inLeft > 0) {
            char buffer[1024];
            char* outPtr = buffer;
            std::size_t outLeft = sizeof buffer;
            std::size_t rc = iconv(m_cd, &inPtr, &inLeft, &outPtr, &outLeft);
            // Output written before an error is kept, so out holds everything converted up to the
            // bad spot.
            out.append(buffer, sizeof buffer - outLeft);
            if (rc != static_cast<std::size_t>(-1)) {
                break;
            }
            // E2BIG only means the 1024-byte buffer is full; the loop empties it into out and goes
            // on.
            if (errno == E2BIG) {
                continue;
            }
            // EINVAL means the input ends inside a sequence; any other error counts as Invalid.
            result = errno == EINVAL ? Result::Incomplete : Result::Invalid;
            break;
        }
        consumed = in.size() - inLeft;
        return result;
    }

private:
    iconv_t m_cd;
};

Converter& encoder()
{
    thread_local Converter converter("CP932", "UTF-8");
    return converter;
}

Converter& decoder()
{
    thread_local Converter converter("UTF-8", "CP932");
    return converter;
}

// The bytes of the character at pos that did not convert: its continuation
// bytes at most, so that a broken sequence never swallows the text after it.
std::size_t badCharacterLength(std::string_view in, std::size_t pos)
{
    // For a three-byte UTF-8 lead followed by only one continuation byte and then "a", length is 3
    // but skip stops at 2, so "a" is still converted.
    const std::size_t length = utf8SequenceLength(static_cast<unsigned char>(in[pos]));
    std::size_t skip = 1;
    while (skip < length && pos + skip < in.size() &&
           (static_cast<unsigned char>(in[pos + skip]) & 0xC0) == 0x80) {
        ++skip;
    }
    return skip;
}

// Converts the whole input; onBad decides what a bad spot turns into and how
// many input bytes it covers.
template <typename OnBad>
std::string convertAll(Converter& converter, std::string_view in, OnBad onBad)
{
    std::string out;
    out.reserve(in.size() + in.size() / 2);
    std::size_t pos = 0;
    while (pos < in.size()) {
        std::size_t consumed = 0;
        // Each round restarts the converter on the rest of the input; consumed moves pos past the
        // bytes that converted.
        auto result = converter.convert(in.substr(pos), out, consumed);
        pos += consumed;
        if (result == Converter::Result::Done) {
            break;
        }
        // The callback must either throw or return a nonzero count; otherwise pos would not
        // advance past the bad spot.
        pos += onBad(in, pos, out);
    }
    return out;
}

}  // namespace

std::string fromUtf8(std::string_view utf8)
{
    return convertAll(encoder(), utf8, [](std::string_view in, std::size_t pos, std::string&) {
        (void)in;
        // pos is a byte offset into the UTF-8 input, not a character index.
        throw Cp932Error("文字コード変換エラー: Shift_JIS(CP932)で表せない文字があります (byte " +
                             std::to_string(pos) + ")",
                         pos);
        return std::size_t{0};
    });
}

std::string toUtf8(std::string_view cp932Bytes)
{
    return convertAll(decoder(), cp932Bytes, [](std::string_view, std::size_t pos, std::string&) {
        throw Cp932Error("文字コード変換エラー: Shift_JIS(CP932)でないバイトがあります (byte " +
                             std::to_string(pos) + ")",
                         pos);
        return std::size_t{0};
    });
}

std::string fromUtf8Lenient(std::string_view utf8)
{
    return convertAll(encoder(), utf8, [](std::string_view in, std::size_t pos, std::string& out) {
        // One "?" per bad character, which matches byteLength counting such a character as one
        // byte.
        out.push_back('?');
        return badCharacterLength(in, pos);
    });
}

std::string firstUnrepresentable(std::string_view utf8)
{
    std::string converted;
    std::size_t consumed = 0;
    // A single convert call stops at the first bad spot, so consumed is that spot's offset. A
    // sequence cut off at the end (Incomplete) counts as bad too.
    if (encoder().convert(utf8, converted, consumed) == Converter::Result::Done) {
        return {};
    }
    return std::string(utf8.substr(consumed, badCharacterLength(utf8, consumed)));
}

std::string toUtf8Lenient(std::string_view cp932Bytes)
{
    return convertAll(decoder(), cp932Bytes,
                      [](std::string_view in, std::size_t pos, std::string& out) {
                          out.append("\xEF\xBF\xBD");
                          auto c = static_cast<unsigned char>(in[pos]);
                          // A lead byte followed by a valid trail byte is skipped as one
                          // double-byte character. For 0x81 followed by 0x20, only 0x81 is
                          // skipped, because 0x20 is not a trail byte.
                          bool pair = isLeadByte(c) && pos + 1 < in.size() &&
                                      isTrailByte(static_cast<unsigned char>(in[pos + 1]));
                          return std::size_t{pair ? 2u : 1u};
                      });
}

std::size_t byteLength(std::string_view utf8)
{
    // Pure ASCII maps byte for byte, so its length is the UTF-8 size and iconv is not run.
    bool ascii = true;
    for (char c : utf8) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    }
    return ascii ? utf8.size() : fromUtf8Lenient(utf8).size();
}

}  // namespace cp932
}  // namespace rendo
