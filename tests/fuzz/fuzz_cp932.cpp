// Arbitrary bytes through the CP932 codec and the text helpers built on it.
// Input layout: byte 0 and 1 are two widths (signed), byte 2 a delimiter,
// byte 3 a field index; the rest is the text.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "common/Cp932.h"
#include "common/StringUtils.h"
#include "common/TMojiBunkatu.h"
#include "common/TextHelpers.h"

namespace {

using namespace rendo;

// Aborting on a failed condition is what makes the fuzzer record the input as a crash.
void check(bool condition)
{
    if (!condition) {
        std::abort();
    }
}

// Only the shape of each sequence is checked (lead-byte pattern and continuation count), not
// overlong forms or code point ranges.
bool isValidUtf8(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size()) {
        auto c = static_cast<unsigned char>(text[i]);
        // For example, 0xC3 >> 5 is 6, giving 2 bytes; 0xF0 >> 3 is 0x1E, giving 4; stray
        // continuation bytes 0x80..0xBF and bytes from 0xF8 up give 0.
        std::size_t length = c < 0x80           ? 1
                             : (c >> 5) == 0x6  ? 2
                             : (c >> 4) == 0xE  ? 3
                             : (c >> 3) == 0x1E ? 4
                                                : 0;
        // Length 0 rejects a stray or invalid lead byte, and the size test rejects a sequence cut
        // off at the end.
        if (length == 0 || i + length > text.size()) {
            return false;
        }
        for (std::size_t k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) {
                return false;
            }
        }
        i += length;
    }
    return true;
}

// Walking from the start, every lead byte has a valid second byte.
bool isRepaired(std::string_view bytes)
{
    std::size_t i = 0;
    while (i < bytes.size()) {
        if (!cp932::isLeadByte(static_cast<unsigned char>(bytes[i]))) {
            ++i;
            // A lead byte that is the last byte, or is followed by a byte that is not a valid
            // trail byte, makes the check fail.
            continue;
        }
        // Lead bytes are skipped as pairs, so a byte that merely looks like a lead byte inside a
        // pair is never tested as one.
        if (i + 1 == bytes.size() ||
            !cp932::isTrailByte(static_cast<unsigned char>(bytes[i + 1]))) {
            return false;
        }
        i += 2;
    }
    return true;
}

// Feeds the same bytes to the strict decoder and, as UTF-8, to the strict encoder; either may
// throw Cp932Error, whose offset may equal the size, as for input ending mid-character.
void strictCodec(std::string_view bytes)
{
    try {
        std::string utf8 = cp932::toUtf8(bytes);
        check(isValidUtf8(utf8));
        // Unicode -> CP932 -> Unicode is stable for what CP932 gave us.
        check(cp932::toUtf8(cp932::fromUtf8(utf8)) == utf8);
    } catch (const Cp932Error& error) {
        check(error.byteOffset() <= bytes.size());
    }
    std::string encoded;
    try {
        encoded = cp932::fromUtf8(bytes);
    } catch (const Cp932Error& error) {
        check(error.byteOffset() <= bytes.size());
        // Encoding failed, so there is nothing to decode back.
        return;
    }
    // What the strict encoder wrote, the strict decoder reads.
    try {
        check(isValidUtf8(cp932::toUtf8(encoded)));
    } catch (const Cp932Error&) {
        check(false);
    }
}

// Both fits must come out exactly width CP932 bytes long, with zero or negative width meaning
// empty: width -3 expects 0 bytes, width 5 expects 5.
void fitting(std::string_view text, int width)
{
    const std::size_t expected = width < 1 ? 0 : static_cast<std::size_t>(width);
    std::string left = FitLeft(text, width);
    check(isValidUtf8(left));
    std::string leftBytes = cp932::fromUtf8Lenient(left);
    check(leftBytes.size() == expected);
    check(isRepaired(leftBytes));

    std::string right = FitRight(text, width);
    check(isValidUtf8(right));
    check(cp932::byteLength(right) == expected);
}

// Pieces must rejoin to the whole CP932 text, and each must fit the width unless it is one
// character that cannot be split further.
void byLength(std::string_view text, int width)
{
    TMojiBunkatu splitter;
    splitter.SplitByLength(text, width);
    check(splitter.Count() >= 1);
    const std::string whole = cp932::fromUtf8Lenient(text);
    std::string joined;
    for (const auto& piece : splitter.Items()) {
        std::string bytes = cp932::fromUtf8Lenient(piece);
        // An empty piece is allowed only when the whole text is empty.
        check(!bytes.empty() || whole.empty());
        bool oneCharacter =
            bytes.size() <= 1 ||
            (bytes.size() == 2 && cp932::isLeadByte(static_cast<unsigned char>(bytes[0])));
        // The signed cast makes a negative width compare correctly, so with width -3 only
        // single-character pieces pass.
        check(static_cast<std::ptrdiff_t>(bytes.size()) <= width || oneCharacter);
        joined += bytes;
    }
    check(joined == whole);
}

void delimited(std::string_view text, char delimiter)
{
    TMojiBunkatu splitter(delimiter);
    splitter.Split(text);
    check(splitter.Count() >= 1);
    // The item at index Count() must read as empty.
    check(splitter.Item(splitter.Count()).empty());
    // Without quotes, no item may keep a byte at or below 0x20 or the delimiter itself when the
    // delimiter is ASCII.
    if (text.find('"') == std::string_view::npos) {
        for (const auto& item : splitter.Items()) {
            for (char c : item) {
                check(static_cast<unsigned char>(c) > 0x20);
                check(c != delimiter || static_cast<unsigned char>(c) >= 0x80);
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Fewer than four bytes leave no room for the header.
    if (size < 4) {
        return 0;
    }
    // width1 spans -128..127; width2 is shifted to 0..255, so 0x80 gives 0 and 0x7F gives 255.
    const int width1 = static_cast<std::int8_t>(data[0]);
    const int width2 = static_cast<std::int8_t>(data[1]) + 128;
    const char delimiter = static_cast<char>(data[2]);
    // Index spans -2..13: byte 0 gives -2, byte 17 gives -1.
    const int index = static_cast<int>(data[3] % 16) - 2;
    const std::string_view bytes(reinterpret_cast<const char*>(data + 4), size - 4);

    strictCodec(bytes);

    std::string lenientUtf8 = cp932::toUtf8Lenient(bytes);
    check(isValidUtf8(lenientUtf8));
    std::string lenientBytes = cp932::fromUtf8Lenient(bytes);
    // The byte length of the raw input must match what the lenient encoder produces from it.
    check(cp932::byteLength(bytes) == lenientBytes.size());

    std::string repaired = RepairDoubleByte(bytes);
    // Repair keeps the length, leaves no broken pair and is stable when applied again.
    check(repaired.size() == bytes.size());
    check(isRepaired(repaired));
    check(RepairDoubleByte(repaired) == repaired);
    for (int position : {width2 % 64, 1, static_cast<int>(bytes.size())}) {
        if (IsLeadByteAt(bytes, position)) {
            check(!IsLeadByteAt(bytes, position + 1));
            // The byte before position must be a lead byte, so position counts from 1 here.
            check(cp932::isLeadByte(
                static_cast<unsigned char>(bytes[static_cast<std::size_t>(position - 1)])));
        }
    }

    // Both the raw bytes (often not UTF-8 at all) and their decoded text.
    for (std::string_view text : {bytes, std::string_view(lenientUtf8)}) {
        fitting(text, width1);
        fitting(text, width2);
        byLength(text, width1);
        // Taking width2 modulo 20 keeps this width in 0..19.
        byLength(text, width2 % 20);
        delimited(text, delimiter);
        // The result is discarded; the call only has to survive the input.
        GetDelimitedField(text, std::string_view(&delimiter, 1), index);
        Date date = TextToDate(text);
        // Any date parsed from the text must parse back to itself from its own text form.
        check(date.isNull() || TextToDate(DateText(4, date)) == date);
        TextToAmount(text);
        // The first two bytes of the text serve as a delimiter of zero, one or two bytes.
        GetDelimitedField(text, text.substr(0, 2), index);
    }
    return 0;
}
