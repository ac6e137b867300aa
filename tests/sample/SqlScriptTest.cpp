/*
 * Tests splitSqlScript, which cuts a script into statements, each paired with the line it starts
 * on, and runSqlScript, which executes a script on an attachment. The split cases cover
 * terminators inside literals, quoted identifiers, q-literals and comments, as well as SET TERM
 * and text left open. The run cases use a ScratchDatabase fixture and read results back through
 * column() in a separate, committed transaction, so they see only what the script committed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "firebird/Cursor.h"
#include "firebird/Statement.h"
#include "firebird/Transaction.h"
#include "firebird/TransactionScope.h"
#include "sample/SampleError.h"
#include "sample/SqlScript.h"
#include "support/DatabaseTestSupport.h"
#include "support/ParamName.h"

namespace rendo::sample {
namespace {

// expected pairs each statement's text, cut at the terminator and trimmed, with the line where
// that text starts.
struct SplitCase {
    const char* name;
    std::string script;
    std::vector<ScriptStatement> expected;
};

void PrintTo(const SplitCase& c, std::ostream* os)
{
    *os << c.name;
}

class SplitSqlScriptTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitSqlScriptTest, SplitsAtTheTerminatorOutsideLiteralsAndComments)
{
    EXPECT_EQ(splitSqlScript(GetParam().script), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, SplitSqlScriptTest,
    ::testing::Values(
        SplitCase{"Plain", "A;\nB ;", {{"A", 1}, {"B", 2}}},
        SplitCase{"TerminatorInLiteral",
                  "INSERT INTO T VALUES ('a;b');",
                  {{"INSERT INTO T VALUES ('a;b')", 1}}},
        SplitCase{"DoubledQuote",
                  "SELECT 'it''s;' FROM X; Y;",
                  {{"SELECT 'it''s;' FROM X", 1}, {"Y", 1}}},
        SplitCase{"QuotedIdentifier",
                  "CREATE TABLE \"A;B\" (X INT);",
                  {{"CREATE TABLE \"A;B\" (X INT)", 1}}},
        SplitCase{"QLiteral", "SELECT q'{a;'b}' FROM X;", {{"SELECT q'{a;'b}' FROM X", 1}}},
        SplitCase{"Comments", "/* ; 'x\n */ A; -- ; \"\nB /* ; */ C;", {{"A", 2}, {"B   C", 3}}},
        SplitCase{"SetTerm",
                  "SET TERM ^ ;\nCREATE PROCEDURE P AS BEGIN X; Y; END^\nSET TERM ; ^\nC;",
                  {{"CREATE PROCEDURE P AS BEGIN X; Y; END", 2}, {"C", 4}}},
        SplitCase{
            "MultiCharacterTerminator", "SET TERM !! ;\nA; B!!\nC!!", {{"A; B", 2}, {"C", 3}}},
        SplitCase{"DoubleByteText",
                  "INSERT INTO T VALUES ('建物;附属');\n",
                  {{"INSERT INTO T VALUES ('建物;附属')", 1}}},
        SplitCase{"OnlyComments", "/* nothing */\n-- at all\n", {}}),
    rendo::test::ParamName());

// "A; B" shows that a last statement without a terminator is refused rather than run.
TEST(SplitSqlScriptTest, RefusesWhatIsNotClosed)
{
    for (const char* script : {"SELECT 'open FROM X;", "/* open comment; A;",
                               "CREATE TABLE \"open (X INT);", "A; B", "SELECT q'{x' FROM Y;"}) {
        SCOPED_TRACE(script);
        EXPECT_THROW(splitSqlScript(script), SampleError);
    }
}

class RunSqlScriptTest : public ::testing::Test {
protected:
    // Reads the first column in its own transaction and commits it, so the rows seen are those the
    // script left committed.
    std::vector<std::string> column(const std::string& sql)
    {
        fb::Transaction transaction(m_database.attachment());
        fb::TransactionScope scope(transaction);
        fb::Statement select(transaction, sql);
        fb::Cursor cursor = select.openCursor();
        std::vector<std::string> values;
        while (cursor.fetch()) {
            values.push_back(cursor.getText(0u).value_or("NULL"));
        }
        cursor.close();
        scope.commit();
        return values;
    }

    fb::test::ScratchDatabase m_database;
};

TEST_F(RunSqlScriptTest, CommitAndRollbackEndTheScriptsTransaction)
{
    // X=1 is rolled back, and the last insert, with no COMMIT after it, must still be visible to a
    // new transaction, so the script's open work is expected to be committed when it ends.
    runSqlScript(m_database.attachment(),
                 "SET SQL DIALECT 3;\nCREATE TABLE T (X INTEGER, NAME VARCHAR(20));\nCOMMIT;\n"
                 "INSERT INTO T VALUES (1, '消える');\nROLLBACK WORK;\n"
                 "INSERT INTO T VALUES (2, '建物附属設備');\n",
                 "test.sql");
    EXPECT_EQ(column("SELECT X FROM T"), std::vector<std::string>{"2"});
    EXPECT_EQ(column("SELECT NAME FROM T"), std::vector<std::string>{"建物附属設備"});
}

TEST_F(RunSqlScriptTest, RunsProceduralBodiesWithTheirVariables)
{
    // The semicolons and the colon-prefixed variable inside the body pass through, because SET
    // TERM has moved the terminator to ^.
    runSqlScript(m_database.attachment(),
                 "SET TERM ^ ;\n"
                 "CREATE OR ALTER PROCEDURE TWICE (X INTEGER) RETURNS (Y INTEGER) AS\n"
                 "BEGIN\n  Y = :X * 2;\n  SUSPEND;\nEND^\n"
                 "SET TERM ; ^\nCOMMIT;\n",
                 "procedures.sql");
    EXPECT_EQ(column("SELECT Y FROM TWICE(21)"), std::vector<std::string>{"42"});
}

TEST_F(RunSqlScriptTest, RefusesIsqlCommandsItCannotHonour)
{
    // SET SQL DIALECT 3 runs in the scripts above, but dialect 1 is refused.
    for (const char* script :
         {"INPUT 'other.sql';", "SET LIST ON;", "SET SQL DIALECT 1;", "SET NAMES WIN1252;",
          "CONNECT 'x.fdb';", "CREATE DATABASE 'x.fdb';"}) {
        SCOPED_TRACE(script);
        EXPECT_THROW(runSqlScript(m_database.attachment(), script, "test.sql"), SampleError);
    }
}

TEST_F(RunSqlScriptTest, AFailingStatementNamesScriptAndLine)
{
    try {
        runSqlScript(m_database.attachment(), "CREATE TABLE A (X INTEGER);\n\nCREATE TABLE (;\n",
                     "broken.sql");
        FAIL() << "no error";
    } catch (const SampleError& e) {
        EXPECT_NE(std::string(e.what()).find("broken.sql の 3 行目"), std::string::npos)
            << e.what();
        EXPECT_FALSE(e.detail().empty());
    }
    // What the script did before the failure is not committed.
    EXPECT_TRUE(
        column("SELECT RDB$RELATION_NAME FROM RDB$RELATIONS WHERE RDB$RELATION_NAME='A'").empty());
}

}  // namespace
}  // namespace rendo::sample
