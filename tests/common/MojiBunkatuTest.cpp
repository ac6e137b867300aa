/*
 * Checks the TMojiBunkatu splitter in two modes: splitting a line at a chosen delimiter with quote
 * and blank handling, and cutting text into pieces no wider than a byte width without breaking a
 * double-byte character. Each parameterized case runs on a splitter that has already split other
 * text, so stale items from an earlier call must not survive. Delimiter cases also check that Item
 * and Items agree and that out-of-range indices give an empty string. Width cases check that the
 * pieces, joined again, give back the input exactly.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/Cp932.h"
#include "common/TMojiBunkatu.h"
#include "support/ParamName.h"

namespace rendo {
namespace {

using Items = std::vector<std::string>;

// One delimiter case; name labels the generated test through PrintTo and ParamName, and expected
// is the complete item list in order.
struct SplitCase {
    std::string name;
    char delimiter;
    std::string text;
    Items expected;
};

// Makes gtest print a case by its name alone, so failure messages show the case label rather than
// the raw struct.
void PrintTo(const SplitCase& c, std::ostream* os)
{
    *os << c.name;
}

// Runs one split on a used splitter and returns its items, checking the accessors against each
// other along the way.
Items splitWith(char delimiter, const std::string& text)
{
    TMojiBunkatu splitter;
    splitter.setDelimiter(delimiter);
    // This first split leaves two stale items, so a one-item case fails if the next Split appends
    // instead of starting over.
    splitter.Split("left,over");
    splitter.Split(text);
    Items items;
    // Items are collected by index so that the comparison below catches any disagreement between
    // Item and Items.
    for (int i = 0; i < splitter.Count(); ++i) {
        items.push_back(splitter.Item(i));
    }
    EXPECT_EQ(items, splitter.Items());
    // Index Count is one past the last item and -1 lies before the first; both must give an empty
    // string instead of failing.
    EXPECT_EQ(splitter.Item(splitter.Count()), "");
    EXPECT_EQ(splitter.Item(-1), "");
    return items;
}

class SplitTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitTest, DelimitedItems)
{
    const auto& c = GetParam();
    EXPECT_EQ(splitWith(c.delimiter, c.text), c.expected);
}

// Outside quotes, blanks and control characters end an item just as the delimiter does. A blank
// run at the very end adds no item, but a delimiter at the end adds an empty one, so "a," gives
// two items and "a, " only one.
INSTANTIATE_TEST_SUITE_P(
    Cases, SplitTest,
    ::testing::Values(SplitCase{"VersionAtDots", '.', "8.0.0", {"8", "0", "0"}},
                      SplitCase{"EmptyText", ',', "", {""}},
                      SplitCase{"BlanksOnly", ',', " \t ", {""}},
                      SplitCase{"QuotedPartHoldsDelimiter", ',', "a,\"b,c\",d", {"a", "b,c", "d"}},
                      SplitCase{"TrailingDelimiter", ',', "a,", {"a", ""}},
                      SplitCase{"DelimiterThenBlankAtEnd", ',', "a, ", {"a"}},
                      SplitCase{"EmptyMiddle", ',', "a,,b", {"a", "", "b"}},
                      SplitCase{"LeadingDelimiter", ',', ",a", {"", "a"}},
                      SplitCase{"BlanksSeparate", ',', "a b,c", {"a", "b", "c"}},
                      SplitCase{"BlanksAroundItems", ',', "  a ,  b  ", {"a", "b"}},
                      SplitCase{"ControlCharactersSeparate", ',', "a\tb\r\nc", {"a", "b", "c"}},
                      SplitCase{"DoubledQuote", ',', "\"say \"\"hi\"\"\"", {"say \"hi\""}},
                      SplitCase{"QuotedBlanks", ',', "\" a b \",c", {" a b ", "c"}},
                      SplitCase{"EmptyQuotes", ',', "\"\",\"\"", {"", ""}},
                      SplitCase{"UnclosedQuoteRunsToEnd", ',', "\"open,x", {"open,x"}},
                      SplitCase{"TextAfterClosingQuote", ',', "\"ab\"cd,e", {"ab", "cd", "e"}},
                      SplitCase{"QuoteInsideUnquotedItem", ',', "ab\"c,d", {"ab\"c", "d"}},
                      SplitCase{"OtherDelimiter", ';', "a;b,c", {"a", "b,c"}},
                      SplitCase{"DoubleByteText", ',', "漢字,ｱｲｳ,ソ表", {"漢字", "ｱｲｳ", "ソ表"}},
                      SplitCase{"FullWidthSpaceIsNoBlank", ',', "a　b,c", {"a　b", "c"}},
                      SplitCase{"NonAsciiDelimiterNeverCuts", '\x80', "漢\x80字", {"漢\x80字"}}),
    test::ParamName());

// A fresh splitter uses a comma and holds no items; Clear must return a used splitter to that same
// empty state.
TEST(MojiBunkatuTest, DefaultsAndClear)
{
    TMojiBunkatu exporter;
    EXPECT_EQ(exporter.Delimiter(), ',');
    EXPECT_EQ(exporter.Count(), 0);
    EXPECT_EQ(exporter.Item(0), "");

    exporter.Split("a,b");
    exporter.Clear();
    EXPECT_EQ(exporter.Count(), 0);
    EXPECT_EQ(exporter.Item(0), "");
}

struct LengthCase {
    std::string name;
    std::string text;
    int width;
    Items expected;
};

void PrintTo(const LengthCase& c, std::ostream* os)
{
    *os << c.name;
}

class SplitByLengthTest : public ::testing::TestWithParam<LengthCase> {};

// Joining the pieces must rebuild the input, so no byte may be dropped, repeated or padded at a
// cut.
TEST_P(SplitByLengthTest, CutsAtCharacterBoundaries)
{
    const auto& c = GetParam();
    TMojiBunkatu splitter;
    // Leaves pieces from other text behind, which the split below must discard.
    splitter.SplitByLength("left over", 2);
    splitter.SplitByLength(c.text, c.width);
    EXPECT_EQ(splitter.Items(), c.expected);
    std::string joined;
    for (const auto& piece : splitter.Items()) {
        joined += piece;
    }
    EXPECT_EQ(joined, c.text);
}

const std::string kTwenty(20, 'a');

// At width 16, fifteen 'a' bytes plus 漢 would need 17 bytes, so the cut falls before 漢 and the
// first piece is 15 bytes long. A width of zero or below still yields one whole character per
// piece, and empty text gives a single empty piece.
INSTANTIATE_TEST_SUITE_P(
    Cases, SplitByLengthTest,
    ::testing::Values(
        LengthCase{"TwentyBytes", kTwenty, 16, {std::string(16, 'a'), std::string(4, 'a')}},
        LengthCase{"DoubleByteAcrossBoundary",
                   std::string(15, 'a') + "漢字",
                   16,
                   {std::string(15, 'a'), "漢字"}},
        LengthCase{"FitsUnpadded", "漢字", 16, {"漢字"}},
        LengthCase{"ExactWidth", std::string(16, 'b'), 16, {std::string(16, 'b')}},
        // 8A BF 8E 9A 8E 9A: each cut at 3 would end on a first half.
        LengthCase{"SecondByteInLeadRange", "漢字字", 3, {"漢", "字", "字"}},
        LengthCase{"BackslashSecondBytes", "ソ表ソ", 4, {"ソ表", "ソ"}},
        LengthCase{"HalfWidthKatakana", "ｱｲｳｴｵ", 2, {"ｱｲ", "ｳｴ", "ｵ"}},
        LengthCase{"WidthOneKeepsDoubleByteWhole", "a漢b", 1, {"a", "漢", "b"}},
        LengthCase{"WidthZeroOneCharacterEach", "ab", 0, {"a", "b"}},
        LengthCase{"NegativeWidth", "a字", -5, {"a", "字"}}, LengthCase{"EmptyText", "", 16, {""}}),
    test::ParamName());

}  // namespace
}  // namespace rendo
