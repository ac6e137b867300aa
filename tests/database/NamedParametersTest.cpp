/*
 * A table of cases checks translateNamedParameters, which rewrites :NAME parameters in SQL as
 * positional ? marks and returns the names in mark order. The cases cover upper-casing of names,
 * repeated names, and colons inside literals, quoted identifiers, comments and q-quoted literals,
 * all copied untouched. They also cover unterminated literals and comments, existing ? marks, and
 * statements with procedural bodies whose :variables are left alone.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "firebird/NamedParameters.h"
#include "support/ParamName.h"

namespace rendo::fb {
namespace {

struct TranslationCase {
    // Becomes the test name.
    std::string name;
    // Input SQL.
    std::string sql;
    // Expected output, with each :NAME outside literals, identifiers and comments replaced by ?.
    std::string expectedSql;
    // One entry per ? mark in the output, in order.
    std::vector<std::string> expectedNames;

    // Failure output shows the input SQL.
    friend void PrintTo(const TranslationCase& c, std::ostream* out) { *out << c.sql; }
};

class NamedParametersTest : public ::testing::TestWithParam<TranslationCase> {};

TEST_P(NamedParametersTest, TranslatesToMarksAndNames)
{
    const TranslationCase& c = GetParam();
    // Holds the rewritten SQL and the names in mark order.
    const TranslatedSql translated = translateNamedParameters(c.sql);
    EXPECT_EQ(translated.sql, c.expectedSql);
    // Compared in order, so repeats and empty entries count.
    EXPECT_EQ(translated.names, c.expectedNames);
}

// Some cases need close reading. A repeated name gives one entry per mark, and an existing ? gives
// an empty name so the list lines up with the marks. q'{...}' ends only at the closing brace
// followed by a quote, while Q'!...!' ends at the same character it opened with. The q at the end
// of seq before a quote does not start a q-literal. A colon before a digit or a space is not a
// parameter. The EXECUTE BLOCK, CREATE, CREATE OR ALTER and RECREATE routine cases come back
// unchanged even after leading comments, while EXECUTE PROCEDURE and CREATE TABLE are translated.
INSTANTIATE_TEST_SUITE_P(
    Sql, NamedParametersTest,
    ::testing::Values(
        TranslationCase{"Plain",
                        "SELECT REC FROM DATALIST WHERE (GROUPID=:GROUPID) AND "
                        "(UPPER(PASNAME)=:PASNAME)",
                        "SELECT REC FROM DATALIST WHERE (GROUPID=?) AND (UPPER(PASNAME)=?)",
                        {"GROUPID", "PASNAME"}},
        TranslationCase{"NamesUpperCasedWithDigitsAndDollar",
                        "select * from t where a=:code_1$x",
                        "select * from t where a=?",
                        {"CODE_1$X"}},
        TranslationCase{"RepeatedNameAtEveryPosition",
                        "update t set a=:V, b=:v where c=:V",
                        "update t set a=?, b=? where c=?",
                        {"V", "V", "V"}},
        TranslationCase{"ColonInsideLiteral",
                        "select 'host:path :NOT' from t where a=:A",
                        "select 'host:path :NOT' from t where a=?",
                        {"A"}},
        TranslationCase{"DoubledQuoteStaysInLiteral",
                        "select 'it''s :X' , :Y from t",
                        "select 'it''s :X' , ? from t",
                        {"Y"}},
        TranslationCase{"QuotedIdentifier",
                        "select \"A:B\", \"x\"\":Y\" from t where z=:Z",
                        "select \"A:B\", \"x\"\":Y\" from t where z=?",
                        {"Z"}},
        TranslationCase{"LineComment",
                        "select a -- :NOT here\n from t where b=:B",
                        "select a -- :NOT here\n from t where b=?",
                        {"B"}},
        TranslationCase{"BlockComment",
                        "select /* :NOT\n :ALSO */ a from t where b=:B",
                        "select /* :NOT\n :ALSO */ a from t where b=?",
                        {"B"}},
        TranslationCase{"QLiteralBraces",
                        "select q'{it's :NOT}' from t where a=:A",
                        "select q'{it's :NOT}' from t where a=?",
                        {"A"}},
        TranslationCase{"QLiteralSameCharacter",
                        "select Q'!a'':NOT!' , :A from t",
                        "select Q'!a'':NOT!' , ? from t",
                        {"A"}},
        TranslationCase{"QLiteralBrackets",
                        "select q'[x]:N]' , q'(:M)', q'<:L>' from t",
                        "select q'[x]:N]' , q'(:M)', q'<:L>' from t",
                        {}},
        TranslationCase{"QAtEndOfIdentifierIsNoLiteral",
                        "select seq, 'a:b' from t where x=:X",
                        "select seq, 'a:b' from t where x=?",
                        {"X"}},
        TranslationCase{"ColonBeforeDigitUntouched",
                        "select arr[1:10] from t where a=:A",
                        "select arr[1:10] from t where a=?",
                        {"A"}},
        TranslationCase{"PositionalMarkKeepsItsPlace",
                        "select * from t where a=? and b=:B",
                        "select * from t where a=? and b=?",
                        {"", "B"}},
        TranslationCase{"JapaneseInLiteral",
                        "select '表示:ソフト' from t where name=:NAME and k='ソ'",
                        "select '表示:ソフト' from t where name=? and k='ソ'",
                        {"NAME"}},
        TranslationCase{"UnterminatedLiteralCopied", "select 'abc :X", "select 'abc :X", {}},
        TranslationCase{"UnterminatedCommentCopied", "select a /* :X", "select a /* :X", {}},
        TranslationCase{"LoneColon", "select a : b from t", "select a : b from t", {}},
        TranslationCase{"ExecuteBlockUnchanged",
                        "EXECUTE BLOCK AS DECLARE X INT; BEGIN SELECT 1 FROM T INTO :X; END",
                        "EXECUTE BLOCK AS DECLARE X INT; BEGIN SELECT 1 FROM T INTO :X; END",
                        {}},
        TranslationCase{"CreateProcedureUnchanged",
                        "  -- header\n create procedure P returns (R int) as begin "
                        "select 1 from t into :R; suspend; end",
                        "  -- header\n create procedure P returns (R int) as begin "
                        "select 1 from t into :R; suspend; end",
                        {}},
        TranslationCase{"CreateOrAlterUnchanged",
                        "/* x */ create or alter trigger T for X as begin new.a = :b; end",
                        "/* x */ create or alter trigger T for X as begin new.a = :b; end",
                        {}},
        TranslationCase{"RecreateUnchanged",
                        "recreate procedure P as declare v int; begin v = :v; end",
                        "recreate procedure P as declare v int; begin v = :v; end",
                        {}},
        TranslationCase{"ExecuteProcedureTranslated",
                        "execute procedure P(:A, :B)",
                        "execute procedure P(?, ?)",
                        {"A", "B"}},
        TranslationCase{"CreateTableTranslatedHasNoNames",
                        "create table t (a int)",
                        "create table t (a int)",
                        {}}),
    rendo::test::ParamName());

}  // namespace
}  // namespace rendo::fb
