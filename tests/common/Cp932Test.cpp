#include <gtest/gtest.h>

#include <string>

#include "common/Cp932.h"

namespace rendo {
namespace {

TEST(Cp932Test, RoundTripsJapaneseAndWindowsExtensions)
{
    struct {
        const char* utf8;
        const char* cp932;
    } cases[] = {
        {"abc", "abc"},
        {"表", "\x95\x5C"},  // trail byte equals the ASCII backslash
        {"ソ", "\x83\x5C"},
        {"ｱｲｳ", "\xB1\xB2\xB3"},      // half-width katakana are single bytes
        {"①㈱", "\x87\x40\x87\x8A"},  // NEC special characters
        {"髙", "\xFB\xFC"},           // IBM extension kanji
        {"～", "\x81\x60"},           // the Windows form of the wave dash
        {"株式会社　山田", "\x8A\x94\x8E\xAE\x89\xEF\x8E\xD0\x81\x40\x8E\x52\x93\x63"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.utf8);
        EXPECT_EQ(cp932::fromUtf8(c.utf8), c.cp932);
        EXPECT_EQ(cp932::toUtf8(c.cp932), c.utf8);
    }
}

TEST(Cp932Test, JisVariantsOfTypedCharactersMapToTheirWindowsForms)
{
    // Input methods on Linux give the JIS code points; Windows files hold
    // the CP932 ones.
    EXPECT_EQ(cp932::fromUtf8("\u301C"), "\x81\x60");  // WAVE DASH
    EXPECT_EQ(cp932::fromUtf8("\u2212"), "\x81\x7C");  // MINUS SIGN
}

TEST(Cp932Test, StrictConversionsNameWhereTheInputWentWrong)
{
    struct {
        const char* name;
        bool decode;
        std::string input;
        std::size_t offset;
    } cases[] = {
        {"byte 0x80", true, std::string("ab\x80", 3), 2},
        {"lead byte at the end", true, std::string("a\x95", 2), 1},
        {"unassigned pair", true, std::string("\x85\x40", 2), 0},
        {"emoji", false, "ok\xF0\x9F\x98\x80", 2},
        {"broken UTF-8", false, std::string("a\xE3\x81", 3), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            if (c.decode) {
                cp932::toUtf8(c.input);
            } else {
                cp932::fromUtf8(c.input);
            }
            ADD_FAILURE() << "no error";
        } catch (const Cp932Error& error) {
            EXPECT_EQ(error.byteOffset(), c.offset);
        }
    }
}

TEST(Cp932Test, LenientConversionsReplaceOnlyTheBadSpot)
{
    EXPECT_EQ(cp932::fromUtf8Lenient("a\xF0\x9F\x98\x80z"), "a?z");
    EXPECT_EQ(cp932::fromUtf8Lenient(std::string("\xE3"
                                                 "ab",
                                                 3)),
              "?ab");
    EXPECT_EQ(cp932::toUtf8Lenient(std::string("a\x80z", 3)), "a\xEF\xBF\xBDz");
    EXPECT_EQ(cp932::toUtf8Lenient(std::string("\x85\x40z", 3)), "\xEF\xBF\xBDz");
    EXPECT_EQ(cp932::byteLength("表ｱa"), 4u);
    EXPECT_EQ(cp932::byteLength(""), 0u);
}

// Whether a typed text can be stored at all, and the character that
// cannot, for a message that names it.
TEST(Cp932Test, TheFirstCharacterCp932CannotHoldIsFound)
{
    const struct {
        std::string text;
        std::string first;
    } cases[] = {
        {"", ""},
        {"Annex 第二事務所 ｱｲｳ ①Ⅱ㈱", ""},
        {"日本語😀한글", "😀"},
        {"한글", "한"},
        {"caf\xC3\xA9", "\xC3\xA9"},
        {std::string("ab\xE3", 3), "\xE3"},
        {std::string("a\xFFz", 3), "\xFF"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cp932::firstUnrepresentable(c.text), c.first) << c.text;
        EXPECT_EQ(cp932::representable(c.text), c.first.empty()) << c.text;
    }
}

}  // namespace
}  // namespace rendo
