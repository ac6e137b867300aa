/*
 * Pins IbErrorText, which turns an error code and SQL code into a Japanese explanation inside
 * full-width parentheses, or into a single space when there is none. A table of inclusive code
 * ranges lists every explained code. One sweep checks that codes in and around those ranges are
 * explained exactly when listed. Another checks that every explanation converts to CP932 and has
 * balanced, closing parentheses. A parameterized table fixes the exact text for chosen codes,
 * including codes explained under only one SQL code and the extreme integer values.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "common/Cp932.h"
#include "database/IbErrorText.h"
#include "support/ParamName.h"

namespace rendo {
namespace {

// The full-width parentheses that open and close each explanation.
constexpr std::string_view kOpen = "（";
constexpr std::string_view kClose = "）";

struct CodeRange {
    // Both bounds are inclusive.
    std::int64_t first;
    std::int64_t last;
};

// Every code with an explanation; 335544450 is among them but explains nothing.
constexpr CodeRange kExplained[] = {
    {335544321, 335544378}, {335544380, 335544384}, {335544386, 335544386}, {335544388, 335544397},
    {335544403, 335544416}, {335544418, 335544421}, {335544424, 335544439}, {335544441, 335544447},
    {335544450, 335544467}, {335544469, 335544504}, {335544506, 335544701}, {335544788, 335544788},
    {336330766, 336330766}, {336330817, 336330817},
};
// Lies inside a listed range yet gets a blank, so both sweeps handle it apart.
constexpr std::int64_t kBlankExplained = 335544450;

// Linear scan over the ranges. Because bounds are inclusive, a range like {335544386, 335544386}
// matches that one code.
bool isExplained(std::int64_t code)
{
    for (const auto& range : kExplained) {
        if (code >= range.first && code <= range.last) {
            return true;
        }
    }
    return false;
}

// The SQL code under which a code's explanation applies.
int sqlCodeFor(std::int64_t code)
{
    // Two codes are explained only under one SQL code (see the NotOwner and FullWidthPath cases),
    // so the sweeps pass exactly that value for them.
    if (code == 335544788) {
        return -901;
    }
    if (code == 336330817) {
        return -902;
    }
    // Every other code gets an SQL code from -902 to -896, which varies the SQL code across the
    // sweep. For example, 335544321 is a multiple of 7 and gets -902, and 335544322 gets -901.
    return -902 + static_cast<int>(code % 7);
}

int countOf(std::string_view text, std::string_view part)
{
    int count = 0;
    // Each search resumes after the previous match, so matches are counted without overlap.
    for (auto at = text.find(part); at != std::string_view::npos;
         at = text.find(part, at + part.size())) {
        ++count;
    }
    return count;
}

TEST(IbErrorTextTest, RangesHoldTheDocumentedCodes)
{
    std::int64_t total = 0;
    for (const auto& range : kExplained) {
        total += range.last - range.first + 1;
    }
    // The ranges up to 335544701 hold 365 codes, and the three single codes after them add 3. A
    // mistyped bound changes this total.
    EXPECT_EQ(total, 365 + 3);
}

TEST(IbErrorTextTest, ExplainsExactlyTheListedCodes)
{
    // Windows of 1001 codes around each band, so codes just outside the ranges are checked too.
    const CodeRange scanned[] = {{335544000, 335545000}, {336330000, 336331000}};
    for (const auto& window : scanned) {
        for (auto code = window.first; code <= window.last; ++code) {
            SCOPED_TRACE(code);
            const auto text = IbErrorText(code, sqlCodeFor(code));
            if (isExplained(code) && code != kBlankExplained) {
                EXPECT_TRUE(text.starts_with(kOpen)) << text;
            } else {
                // Unexplained codes, including the blank one, give a single space rather than an
                // empty string.
                EXPECT_EQ(text, " ");
            }
        }
    }
}

// The explanations go to the Shift_JIS log and to the dialog as they are.
TEST(IbErrorTextTest, ExplanationsAreClosedAndFitShiftJis)
{
    for (const auto& range : kExplained) {
        for (auto code = range.first; code <= range.last; ++code) {
            if (code == kBlankExplained) {
                continue;
            }
            SCOPED_TRACE(code);
            const auto text = IbErrorText(code, sqlCodeFor(code));
            // The conversion throws when a character has no CP932 form.
            EXPECT_NO_THROW(cp932::fromUtf8(text));
            // This code's explanation is left open (see the CorruptUnclosed case), so only the
            // conversion is checked for it.
            if (code == 335544335) {
                continue;
            }
            EXPECT_TRUE(text.ends_with(kClose)) << text;
            EXPECT_EQ(countOf(text, kOpen), countOf(text, kClose)) << text;
        }
    }
}

struct TextCase {
    const char* name;
    std::int64_t code;
    int sqlCode;
    const char* expected;
};

// Makes gtest print a case by its name.
void PrintTo(const TextCase& c, std::ostream* os)
{
    *os << c.name;
}

class IbErrorTextCaseTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(IbErrorTextCaseTest, GivesTheExactText)
{
    const auto& c = GetParam();
    EXPECT_EQ(IbErrorText(c.code, c.sqlCode), c.expected);
}

// The names become test names through ParamName, and the expected texts are compared byte for
// byte. Codes outside every range, zero, negative values and both int64 extremes all give a single
// space.
const TextCase kTextCases[] = {
    {"ArithmeticException", 335544321, -802,
     "（算術式の例外，数値のオーバーフロー，文字列の切り捨てのいずれかが発生しました）"},
    {"InvalidDbKey", 335544322, -901, "（データベースキーが無効です）"},
    {"InvalidDbKeyAgain", 335544354, 0, "（データベースキーが無効です）"},
    {"ConsistencyCheck", 335544333, -902, "（isc 内部のソフトウェア一貫性チェック）"},
    {"CorruptUnclosed", 335544335, -902, "（データベースファイルが破損している可能性があります"},
    {"Deadlock", 335544336, -913, "（デッドロック：変更できません。）"},
    {"IoError", 335544344, -902, "（ファイルの入出力エラーが発生しました）"},
    {"LockConflict", 335544345, -901, "（NO WAIT トランザクションのロックが衝突しています）"},
    {"LockConflictAnySqlCode", 335544345, 12345,
     "（NO WAIT トランザクションのロックが衝突しています）"},
    {"DuplicateKey", 335544349, -803,
     "（指定のコード（索引）は既に登録されています。『索引は重複値を格納できません』）"},
    {"NotOwner", 335544788, -901,
     "（操作を実行することができません。"
     "データベースのSYSDBAか所有者のどちらかでなければなりません。）"},
    {"NotOwnerOtherSqlCode", 335544788, -902, " "},
    {"NotOwnerNoSqlCode", 335544788, 0, " "},
    {"NoOverwrite", 336330766, 0, "（データベースの上書きはできません。）"},
    {"FullWidthPath", 336330817, -902,
     "（ディレクトリ名・データーベスに全角文字は使用できません。）"},
    {"FullWidthPathOtherSqlCode", 336330817, -901, " "},
    {"MessageOnlyCode", 335544450, -902, " "},
    {"UnlistedInsideRanges", 335544379, -902, " "},
    {"UnlistedInternalError", 335544385, -902, " "},
    {"UnlistedAfterRanges", 335544702, -902, " "},
    {"NetworkError", 335544721, -902, " "},
    {"Zero", 0, 0, " "},
    {"MinusOne", -1, -1, " "},
    {"Smallest", std::numeric_limits<std::int64_t>::min(), 0, " "},
    {"Largest", std::numeric_limits<std::int64_t>::max(), 0, " "},
};

INSTANTIATE_TEST_SUITE_P(KnownTexts, IbErrorTextCaseTest, ::testing::ValuesIn(kTextCases),
                         test::ParamName());

}  // namespace
}  // namespace rendo
