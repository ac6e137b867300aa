/*
 * Tests fixed-width layout in CP932 bytes, the space and boolean helpers, and conversion of dates
 * and amounts to and from text. Widths are measured with cp932::byteLength, so a single-byte
 * character counts one byte and a double-byte character two. Whenever a cut would split a
 * double-byte character, the stray half becomes a space so that the result keeps its exact width.
 * Date tests pair accepted forms with near misses that must be rejected, and a round-trip test
 * ties TextToDate to DateText.
 */
#include <gtest/gtest.h>

#include <string>

#include "common/Cp932.h"
#include "common/TextHelpers.h"
#include "support/Dates.h"
#include "support/ParamName.h"

namespace rendo {
namespace {

// CP932 bytes of the characters used below:
//   漢 8A BF, 字 8E 9A (second byte in the lead range), ソ 83 5C, 表 95 5C,
//   ａ 82 81 (second byte 0x81), ｱ B1 / ｶ B6 / ﾞ DE (single bytes).

std::string repeat(char c, std::size_t n)
{
    return std::string(n, c);
}

// One width case; expected is compared byte for byte, and for a positive width its byte length
// must also equal width.
struct FitCase {
    std::string name;
    std::string text;
    int width;
    std::string expected;
};

void PrintTo(const FitCase& c, std::ostream* os)
{
    *os << c.name;
}

class FitLeftTest : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitLeftTest, FitsToExactWidth)
{
    const auto& c = GetParam();
    std::string fitted = FitLeft(c.text, c.width);
    EXPECT_EQ(fitted, c.expected);
    // A width of zero or below yields empty text, so the length check only applies to positive
    // widths.
    if (c.width > 0) {
        EXPECT_EQ(cp932::byteLength(fitted), static_cast<std::size_t>(c.width));
    }
}

// With 39 'a' bytes and width 40, byte 40 would be the first half of 漢, so it becomes a space. In
// a字字 at width 4, the second byte of 字 lies in the lead range, so character starts have to be
// tracked from the beginning of the text rather than judged from one byte. The four bytes before b
// in the unconvertible case come out as a single '?'.
INSTANTIATE_TEST_SUITE_P(
    Cases, FitLeftTest,
    ::testing::Values(
        FitCase{"FortiethByteIsFirstHalf", repeat('a', 39) + "漢字", 40, repeat('a', 39) + " "},
        FitCase{"CutBetweenCharacters", repeat('a', 38) + "漢字", 40, repeat('a', 38) + "漢"},
        FitCase{"PadsShortText", "abc", 6, "abc   "},
        FitCase{"PadsAfterDoubleByte", "漢", 5, "漢   "}, FitCase{"ExactFit", "漢字", 4, "漢字"},
        FitCase{"SecondByteInLeadRangeIsNotCut", "a字字", 4, "a字 "},
        FitCase{"SecondByteBackslash", "ソ表", 3, "ソ "},
        FitCase{"HalfWidthKatakanaAreSingleBytes", "ｶﾞｶﾞ", 3, "ｶﾞｶ"},
        FitCase{"UnconvertibleCountsAsOneByte",
                "\xF0\x9F\x98\x80"
                "b",
                3, "?b "},
        FitCase{"EmptyTextIsPadded", "", 3, "   "}, FitCase{"ZeroWidth", "abc", 0, ""},
        FitCase{"NegativeWidth", "abc", -4, ""}),
    test::ParamName());

class FitRightTest : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitRightTest, KeepsTheEndAtExactWidth)
{
    const auto& c = GetParam();
    std::string fitted = FitRight(c.text, c.width);
    EXPECT_EQ(fitted, c.expected);
    if (c.width > 0) {
        EXPECT_EQ(cp932::byteLength(fitted), static_cast<std::size_t>(c.width));
    }
}

// FitRight keeps the last width bytes and pads in front. When the cut leaves the second half of a
// double-byte character at the front, that half becomes a space, so 漢字 at width 3 gives " 字".
INSTANTIATE_TEST_SUITE_P(
    Cases, FitRightTest,
    ::testing::Values(FitCase{"PadsInFront", "abc", 5, "  abc"},
                      FitCase{"KeepsLastBytes", "abcdef", 3, "def"},
                      FitCase{"WholeDoubleBytes", "a漢字", 4, "漢字"},
                      FitCase{"CutFirstHalfBecomesSpace", "漢字", 3, " 字"},
                      // 9A 8E 9A would read as the pair 9A 8E without the repair.
                      FitCase{"OrphanSecondHalfInLeadRange", "字字", 3, " 字"},
                      FitCase{"HalfWidthKatakana", "ｱｲｳ", 2, "ｲｳ"},
                      FitCase{"EmptyText", "", 2, "  "}, FitCase{"ZeroWidth", "abc", 0, ""},
                      FitCase{"NegativeWidth", "abc", -1, ""}),
    test::ParamName());

struct RepairCase {
    std::string name;
    std::string bytes;
    std::string expected;
};

void PrintTo(const RepairCase& c, std::ostream* os)
{
    *os << c.name;
}

class RepairDoubleByteTest : public ::testing::TestWithParam<RepairCase> {};

TEST_P(RepairDoubleByteTest, Repairs)
{
    EXPECT_EQ(RepairDoubleByte(GetParam().bytes), GetParam().expected);
}

// A lead byte followed by a byte that cannot finish a pair turns both bytes into spaces, keeping
// the length, so 8A then '0' gives two spaces. A lead byte at the end becomes one space. Pairs are
// read from the start, so after the valid pair 82 81 the final 81 is a lone lead byte and becomes
// a space.
INSTANTIATE_TEST_SUITE_P(
    Cases, RepairDoubleByteTest,
    ::testing::Values(RepairCase{"LeadByteAtEnd", "ab\x8A", "ab "},
                      RepairCase{"LeadByteBeforeDigit",
                                 "\x8A"
                                 "0x",
                                 "  x"},
                      RepairCase{"LeadByteBeforeDel",
                                 "\x8A\x7F"
                                 "a",
                                 "  a"},
                      RepairCase{"LeadByteBeforeFD", "\xE0\xFD", "  "},
                      RepairCase{"ValidPairsStay", "\x8A\xBF\x8E\x9A", "\x8A\xBF\x8E\x9A"},
                      RepairCase{"SecondHalfInLeadRangeAtEnd", "a\x82\x81", "a\x82\x81"},
                      RepairCase{"LoneLeadAfterPair", "\x82\x81\x81", "\x82\x81 "},
                      RepairCase{"KatakanaThenLeadAtEnd", "\xB1\x95", "\xB1 "},
                      RepairCase{"Empty", "", ""}),
    test::ParamName());

// Position is one-based. The result is true only when the byte there starts a double-byte
// character, found by walking pairs from the beginning. In 8E 9A 8E 9A, position 3 is a lead but
// position 2 is not, even though 9A lies in the lead range. A lead byte at the end still counts,
// and positions outside 1..length give false.
TEST(IsLeadByteAtTest, WalksFromTheStart)
{
    struct {
        const char* name;
        std::string bytes;
        int position;
        bool expected;
    } cases[] = {
        {"SoFirstByte", "\x83\x5C", 1, true},
        {"SoSecondByte", "\x83\x5C", 2, false},
        {"HyouSecondByte", "a\x95\x5C", 3, false},
        {"FullWidthASecondByte0x81", "\x82\x81", 2, false},
        {"AfterFullWidthA", "\x82\x81\x8A\xBF", 3, true},
        {"JiSecondByte", "\x8E\x9A\x8E\x9A", 2, false},
        {"JiSecondCharacter", "\x8E\x9A\x8E\x9A", 3, true},
        {"JiLastByte", "\x8E\x9A\x8E\x9A", 4, false},
        {"HalfWidthKatakana", "\xB1\x8A\xBF", 1, false},
        {"AfterKatakana", "\xB1\x8A\xBF", 2, true},
        {"LeadByteAtEnd", "a\x8A", 2, true},
        {"Ascii", "abc", 2, false},
        {"PositionZero", "\x8A\xBF", 0, false},
        {"NegativePosition", "\x8A\xBF", -3, false},
        {"PastTheEnd", "\x8A\xBF", 3, false},
        {"EmptyText", "", 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsLeadByteAt(c.bytes, c.position), c.expected);
    }
}

// TrimAll drops half- and full-width spaces only at the two ends, while RemoveSpaces drops them
// everywhere; tabs are treated as neither.
TEST(SpaceHelpersTest, TrimAndRemoveHalfAndFullWidthSpaces)
{
    struct {
        std::string text;
        std::string trimmed;
        std::string removed;
    } cases[] = {
        {"　 abc 　", "abc", "abc"}, {" a　b c ", "a　b c", "abc"}, {"　　", "", ""}, {"", "", ""},
        {"\tx\t", "\tx\t", "\tx\t"},  // only spaces count
        {"漢字　", "漢字", "漢字"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TrimAll(c.text), c.trimmed);
        EXPECT_EQ(RemoveSpaces(c.text), c.removed);
    }
}

// Spaces gives n blanks for n from 1 to 510, and an empty string for zero, for negative n and for
// anything above 510.
TEST(SpaceHelpersTest, SpacesUpTo510)
{
    EXPECT_EQ(Spaces(3), "   ");
    EXPECT_EQ(Spaces(510), std::string(510, ' '));
    EXPECT_EQ(Spaces(511), "");
    EXPECT_EQ(Spaces(0), "");
    EXPECT_EQ(Spaces(-1), "");
}

// Only the exact word TRUE, in any letter case, counts as true; surrounding blanks or extra
// letters make the text false. BoolText output must also read back correctly through IsTrueText.
TEST(BooleanTextTest, TrueInAnyCaseOnly)
{
    struct {
        const char* text;
        bool expected;
    } cases[] = {
        {"TRUE", true}, {"true", true},   {"True", true}, {"TRUE ", false}, {"", false},
        {"T", false},   {"FALSE", false}, {"1", false},   {" ", false},     {"TRUEx", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(IsTrueText(c.text), c.expected);
    }
    EXPECT_EQ(BoolText(true), "TRUE");
    EXPECT_EQ(BoolText(false), "FALSE");
    EXPECT_TRUE(IsTrueText(BoolText(true)));
    EXPECT_FALSE(IsTrueText(BoolText(false)));
}

using rendo::test::ymd;

// A default Date is the empty date: every kind, including an unknown one, formats it as empty
// text, even when a time of day is attached.
TEST(DateTextTest, DateZeroIsEmptyForEveryKind)
{
    for (int kind : {0, 1, 2, 3, 4, 5, -1}) {
        SCOPED_TRACE(kind);
        EXPECT_EQ(DateText(kind, Date()), "");
        EXPECT_EQ(DateText(kind, DateTime{Date(), 13 * 3600}), "");
    }
}

// Kind 2 gives a two-digit year and kind 4 the date alone; kinds 0, 1 and 3 add hours and minutes.
// Seconds are never shown.
TEST(DateTextTest, FormatsByKind)
{
    // 13 * 3600 + 5 * 60 + 59 = 47159 seconds after midnight, which prints as 13:05.
    const DateTime afternoon{ymd(2016, 4, 1), 13 * 3600 + 5 * 60 + 59};
    struct {
        int kind;
        DateTime value;
        const char* expected;
    } cases[] = {
        {2, afternoon, "16/04/01"},
        {4, afternoon, "2016/04/01"},
        {0, afternoon, "2016/04/01 13:05"},
        {3, afternoon, "2016/04/01 13:05"},
        {2, {ymd(2005, 12, 9), 0}, "05/12/09"},
        {4, {ymd(987, 1, 2), 0}, "0987/01/02"},
        {1, {ymd(2016, 4, 1), 0}, "2016/04/01 00:00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(DateText(c.kind, c.value), c.expected);
    }
    EXPECT_EQ(DateText(4, ymd(2016, 4, 1)), "2016/04/01");
    // An unlisted kind such as 9 falls back to date and time.
    EXPECT_EQ(DateText(9, ymd(2016, 4, 1)), "2016/04/01 00:00");
}

struct ToDateCase {
    std::string name;
    std::string text;
    Date expected;
};

void PrintTo(const ToDateCase& c, std::ostream* os)
{
    *os << c.name;
}

class TextToDateTest : public ::testing::TestWithParam<ToDateCase> {};

TEST_P(TextToDateTest, Reads)
{
    EXPECT_EQ(TextToDate(GetParam().text), GetParam().expected);
}

// Years of one or two digits pivot at 50: 0 to 49 map into the 2000s and 50 to 99 into the 1900s.
// A four-digit year is taken as written, so 0099 is year 99. An optional time may follow after
// blanks, with a one-digit hour allowed.
INSTANTIATE_TEST_SUITE_P(
    Accepted, TextToDateTest,
    ::testing::Values(ToDateCase{"Written", "2016/04/01", ymd(2016, 4, 1)},
                      ToDateCase{"OneDigitMonthDay", "2016/4/1", ymd(2016, 4, 1)},
                      ToDateCase{"Hyphens", "2016-04-01", ymd(2016, 4, 1)},
                      ToDateCase{"Blanks", " 　2016/04/01 ", ymd(2016, 4, 1)},
                      ToDateCase{"WithTime", "2016/04/01 13:05", ymd(2016, 4, 1)},
                      ToDateCase{"WithSeconds", "2016/04/01  9:05:59", ymd(2016, 4, 1)},
                      ToDateCase{"TwoDigitYear", "16/04/01", ymd(2016, 4, 1)},
                      ToDateCase{"TwoDigitYear49", "49/1/1", ymd(2049, 1, 1)},
                      ToDateCase{"TwoDigitYear50", "50/1/1", ymd(1950, 1, 1)},
                      ToDateCase{"TwoDigitYear99", "99/12/31", ymd(1999, 12, 31)},
                      ToDateCase{"OneDigitYear", "5/1/2", ymd(2005, 1, 2)},
                      ToDateCase{"FourDigitSmallYear", "0099/1/1", ymd(99, 1, 1)},
                      ToDateCase{"LeapDay", "2024/02/29", ymd(2024, 2, 29)}),
    test::ParamName());

// Any text that is not one whole valid date gives the default Date. Separators must match, fields
// must be within their digit counts and ranges, and a time must have two-digit minutes and follow
// a blank.
INSTANTIATE_TEST_SUITE_P(
    Rejected, TextToDateTest,
    ::testing::Values(
        ToDateCase{"Empty", "", Date()}, ToDateCase{"OneSpace", " ", Date()},
        ToDateCase{"Word", "abc", Date()}, ToDateCase{"NoLeapDay", "2023/02/29", Date()},
        ToDateCase{"Month13", "2016/13/01", Date()}, ToDateCase{"DayZero", "2016/04/00", Date()},
        ToDateCase{"YearZero", "0000/01/01", Date()}, ToDateCase{"NoDay", "2016/04", Date()},
        ToDateCase{"TrailingText", "2016/04/01x", Date()},
        ToDateCase{"MixedSeparators", "2016/04-01", Date()},
        ToDateCase{"Dots", "2016.04.01", Date()},
        ToDateCase{"FiveDigitYear", "12016/01/01", Date()},
        ToDateCase{"ThreeDigitMonth", "2016/001/01", Date()},
        ToDateCase{"Hour24", "2016/04/01 24:00", Date()},
        ToDateCase{"Minute60", "2016/04/01 12:60", Date()},
        ToDateCase{"HourOnly", "2016/04/01 12", Date()},
        ToDateCase{"OneDigitMinute", "2016/04/01 1:5", Date()},
        ToDateCase{"TimeWithoutBlank", "2016/04/0112:00", Date()},
        ToDateCase{"Signed", "+2016/04/01", Date()},
        ToDateCase{"FullWidthDigits", "２０１６/04/01", Date()}),
    test::ParamName());

// The chosen years sit at both ends of the two-digit window, so kind 2 output such as 50/01/01
// must come back as 1950, not 2050.
TEST(TextToDateTest, ReadsBackWhatDateTextWrites)
{
    for (Date date : {ymd(1950, 1, 1), ymd(1999, 12, 31), ymd(2016, 4, 1), ymd(2049, 12, 31)}) {
        for (int kind : {2, 4, 0}) {
            SCOPED_TRACE(DateText(kind, date));
            EXPECT_EQ(TextToDate(DateText(kind, date)), date);
        }
    }
}

// One unit is 0.0001, so 1234 reads as 12340000 units and 1234.0001 as 12340001. More than four
// decimals, exponents, doubled signs, full-width digits and values too large to hold all give
// zero, the same as a real zero.
TEST(TextToAmountTest, ReadsAmountsAndGivesZeroOtherwise)
{
    struct {
        const char* text;
        std::int64_t units;
    } cases[] = {
        {"1234", 12340000},
        {" -12.5 ", -125000},
        {"1,234.0001", 12340001},
        {"0", 0},
        {"", 0},
        {" ", 0},  // the registry's reading of an empty stored text
        {"abc", 0},
        {"12.34567", 0},
        {"1e5", 0},
        {"--1", 0},
        {"１２", 0},
        {"99999999999999999999", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TextToAmount(c.text), Amount::fromUnits(c.units));
    }
}

}  // namespace
}  // namespace rendo
