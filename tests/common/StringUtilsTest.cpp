/*
 * Covers string and bit helpers: picking a field from separated text by a one-based index,
 * grouping digits in threes, setting and testing numbered bits in a 32-bit mask, and stripping
 * characters that cannot appear in file names. Each test loops over a table of inputs and expected
 * outputs under SCOPED_TRACE, so a failure names the row that broke.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <limits>

#include "common/StringUtils.h"

namespace rendo {
namespace {

// Indices start at 1. Zero, negative and past-the-end indices all give an empty string, and an
// empty separator leaves the whole text as field 1.
TEST(GetDelimitedFieldTest, FieldByOneBasedIndex)
{
    struct {
        const char* text;
        const char* separator;
        int index;
        const char* expected;
    } cases[] = {
        {"3,5,7", ",", 2, "5"},
        {"3,5,7", ",", 1, "3"},
        {"3,5,7", ",", 3, "7"},
        {"3,5,7", ",", 4, ""},
        {"3,5,7", ",", 0, ""},
        {"3,5,7", ",", -1, ""},
        {"3,5,7", ",", INT_MIN, ""},
        {"a,,b", ",", 2, ""},
        {"a,,b", ",", 3, "b"},
        {"a::b:c", "::", 2, "b:c"},
        {"a\r\nb,c", ",", 2, "b"},  // line breaks in the text separate too
        {"a\rb\nc", ",", 3, "c"},
        {"資産,一覧", ",", 2, "一覧"},
        {"abc", "", 1, "abc"},
        {"abc", "", 2, ""},
        {"", ",", 1, ""},
        {",", ",", 1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " / " + c.separator + " / " + std::to_string(c.index));
        EXPECT_EQ(GetDelimitedField(c.text, c.separator, c.index), c.expected);
    }
}

// The int64 minimum has no positive counterpart, so its row checks that the sign and digits come
// out right without overflow.
TEST(FormatGroupedTest, ThousandsSeparators)
{
    struct {
        std::int64_t value;
        const char* expected;
    } cases[] = {
        {0, "0"},
        {999, "999"},
        {1000, "1,000"},
        {1234567, "1,234,567"},
        {100000, "100,000"},
        {-999, "-999"},
        {-1234, "-1,234"},
        {std::numeric_limits<std::int64_t>::max(), "9,223,372,036,854,775,807"},
        {std::numeric_limits<std::int64_t>::min(), "-9,223,372,036,854,775,808"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(FormatGrouped(c.value), c.expected);
    }
}

// Each row starts from 0x100 so the test can see that the new bit is added without disturbing bit
// 8. n=1 sets bit 0 (0x101), n=8 sets bit 7 (0x180) and n=24 sets bit 23 (0x800100). Any n outside
// 1..24 leaves the mask unchanged.
TEST(FlagBitTest, SetOnlyForOneToTwentyFour)
{
    struct {
        int n;
        std::uint32_t expected;
    } cases[] = {
        {1, 0x101u},  {8, 0x180u}, {24, 0x800100u}, {25, 0x100u},
        {32, 0x100u}, {0, 0x100u}, {-1, 0x100u},    {INT_MIN, 0x100u},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.n);
        std::uint32_t mask = 0x100u;
        SetFlagBit(mask, c.n);
        EXPECT_EQ(mask, c.expected);
    }
}

// TestFlagBit reads bit (n - 1) mod 32 with a non-negative remainder: n=33 reads bit 0, n=-31
// gives -32 mod 32 = 0, and INT_MAX gives bit 30.
TEST(FlagBitTest, TestTakesBitNumberModulo32)
{
    struct {
        std::uint32_t mask;
        int n;
        int expected;
    } cases[] = {
        {0x1u, 1, 1},
        {0x1u, 33, 1},
        {0x1u, 2, 0},
        {0x2u, 34, 1},
        {0x80000000u, 32, 1},
        {0x80000000u, 0, 1},  // (0 - 1) mod 32 = 31
        {0x80000000u, -32, 1},
        {0x1u, -31, 1},
        {0x80000000u, INT_MIN, 1},
        {0x1u, INT_MAX, 0},  // bit 30
        {0x40000000u, INT_MAX, 1},
        {0xFFFFFFFEu, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.n);
        EXPECT_EQ(TestFlagBit(c.mask, c.n), c.expected);
    }
    // Setting n=24 and then testing both 24 and 56 shows the two functions share one numbering and
    // that 56 wraps onto the same bit.
    std::uint32_t mask = 0;
    SetFlagBit(mask, 24);
    EXPECT_EQ(TestFlagBit(mask, 24), 1);
    EXPECT_EQ(TestFlagBit(mask, 56), 1);
}

// The first call lists all eleven dropped characters at once. Double-byte text and ordinary
// punctuation such as '-', '_', '.' and parentheses must pass through unchanged.
TEST(RemoveInvalidFileNameCharsTest, DropsTheElevenCharacters)
{
    EXPECT_EQ(RemoveInvalidFileNameChars("a\"*,/:;<>?\\|b"), "ab");
    EXPECT_EQ(RemoveInvalidFileNameChars("資産:一覧?.xml"), "資産一覧.xml");
    EXPECT_EQ(RemoveInvalidFileNameChars("a-b_c (1).txt"), "a-b_c (1).txt");
    EXPECT_EQ(RemoveInvalidFileNameChars(""), "");
}

}  // namespace
}  // namespace rendo
