/*
 * Checks how values move between Statement setters, Cursor getters and Firebird column types. The
 * types covered are integers, Amount, doubles, dates, timestamps, Shift_JIS text and text blobs,
 * together with NULLs and lookup of parameters and columns by name. SetUp creates T with one
 * column per type and starts the fixture's transaction. Every test works inside that transaction
 * and never commits it. Amount counts in units of 1/10000, so fromUnits(123456789) reads back as
 * the text "12345.6789".
 */
#include <gtest/gtest.h>

#include <string>

#include "firebird/Cursor.h"
#include "firebird/DatabaseError.h"
#include "firebird/Statement.h"
#include "firebird/Transaction.h"
#include "firebird/TransactionScope.h"
#include "support/DatabaseTestSupport.h"
#include "support/Dates.h"

namespace rendo::fb {
namespace {

using rendo::test::ymd;

class ValuesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        db.run(
            "create table T ("
            " ID integer not null primary key,"
            " SMALLV smallint, INTV integer, BIGV bigint,"
            " AMOUNTV numeric(18,4), MONEY2 numeric(15,2), DBLV double precision,"
            " DATEV date, STAMPV timestamp,"
            " CHARV char(6), NAMEV varchar(20), MEMO blob sub_type text)");
        transaction.start();
    }

    // Inserts one row with ID and the named columns from the statement's
    // parameters, then reads it back.
    Cursor readBack(const std::string& columns)
    {
        // Only selects the row with ID 1, so the caller must have inserted it first. The column
        // list is pasted into the SQL as given.
        Statement select(transaction, "select " + columns + " from T where ID = :ID");
        select.setInt32("ID", 1);
        Cursor cursor = select.openCursor();
        // EXPECT rather than ASSERT: a missing row is reported, but the cursor is still returned.
        EXPECT_TRUE(cursor.fetch());
        return cursor;
    }

    test::ScratchDatabase db;
    // Declared after db, so db and its attachment already exist when this member is initialized.
    // Members are initialized in declaration order.
    Transaction transaction{db.attachment()};
};

TEST_F(ValuesTest, NumbersRoundTripExactly)
{
    Statement insert(transaction,
                     "insert into T (ID, SMALLV, INTV, BIGV, AMOUNTV, DBLV) "
                     "values (:ID, :S, :I, :B, :A, :D)");
    // Parameter names match regardless of case, so "id" sets :ID.
    insert.setInt32("id", 1);
    insert.setInt32("S", -32768);
    insert.setInt32("I", 2147483647);
    // One above the lowest int64 value. -32768 and 2147483647 are the lowest smallint and the
    // highest integer.
    insert.setInt64("B", -9223372036854775807LL);
    insert.setAmount("A", Amount::fromUnits(123456789));
    insert.setDouble("D", 0.1);
    insert.execute();
    EXPECT_EQ(insert.affectedRecords(), 1u);

    Cursor row = readBack("SMALLV, INTV, BIGV, AMOUNTV, DBLV");
    EXPECT_EQ(row.getInt32("SMALLV"), -32768);
    EXPECT_EQ(row.getInt32("INTV"), 2147483647);
    EXPECT_EQ(row.getInt64("BIGV"), -9223372036854775807LL);
    EXPECT_EQ(row.getAmount("AMOUNTV"), Amount::fromUnits(123456789));
    EXPECT_EQ(row.getText("AMOUNTV"), "12345.6789");
    EXPECT_EQ(row.getDouble("DBLV"), 0.1);
    EXPECT_FALSE(row.fetch());
}

TEST_F(ValuesTest, AmountsKeepFourDecimalsAtAnySize)
{
    // 999999999999999999 units is 99999999999999.9999, eighteen digits, which still fits
    // numeric(18,4).
    const Amount amounts[] = {
        Amount::fromUnits(123456789),
        Amount::fromUnits(-123456789),
        Amount::fromUnits(-1),
        Amount::fromUnits(999999999999999999LL),
        Amount::fromUnits(-999999999999999999LL),
        Amount(),
    };
    Statement insert(transaction, "insert into T (ID, AMOUNTV) values (:ID, :A)");
    int id = 0;
    for (const Amount& amount : amounts) {
        insert.setInt32("ID", ++id);
        insert.setAmount("A", amount);
        insert.execute();
    }
    Statement select(transaction, "select AMOUNTV from T order by ID");
    Cursor cursor = select.openCursor();
    for (const Amount& amount : amounts) {
        SCOPED_TRACE(amount.units());
        ASSERT_TRUE(cursor.fetch());
        EXPECT_EQ(cursor.getAmount(0), amount);
    }
}

TEST_F(ValuesTest, AmountIntoTwoDecimalsIsRoundedByTheServer)
{
    Statement insert(transaction, "insert into T (ID, MONEY2, INTV) values (1, :M, :I)");
    // MONEY2 rounds 1234.5678 to 1234.57, which reads back as 12345700 units. The integer column
    // turns -2.5 into -3, rounding away from zero.
    insert.setAmount("M", Amount::fromUnits(12345678));  // 1234.5678
    insert.setAmount("I", Amount::fromUnits(-25000));    // -2.5
    insert.execute();
    Cursor row = readBack("MONEY2, INTV");
    EXPECT_EQ(row.getAmount("MONEY2"), Amount::fromUnits(12345700));
    EXPECT_EQ(row.getText("MONEY2"), "1234.57");
    EXPECT_EQ(row.getInt32("INTV"), -3);
}

TEST_F(ValuesTest, ConversionsBetweenNumberKinds)
{
    Statement insert(transaction,
                     "insert into T (ID, INTV, AMOUNTV, NAMEV) values (1, 42, -7.9999, ' 12 ')");
    insert.execute();
    // Each getter converts from whatever type the column has.
    Cursor row = readBack("INTV, AMOUNTV, NAMEV, CAST(1 AS SMALLINT) AS ONE");
    EXPECT_EQ(row.getAmount("INTV"), Amount::fromYen(42));
    EXPECT_EQ(row.getText("INTV"), "42");
    EXPECT_EQ(row.getDouble("INTV"), 42.0);
    // Read as an integer, -7.9999 becomes -7, while getText keeps all four decimals.
    EXPECT_EQ(row.getInt32("AMOUNTV"), -7);  // truncated toward zero
    EXPECT_EQ(row.getText("AMOUNTV"), "-7.9999");
    EXPECT_EQ(row.getInt32("NAMEV"), 12);
    EXPECT_EQ(row.getAmount("NAMEV"), Amount::fromYen(12));
    EXPECT_EQ(row.getInt64("ONE"), 1);
    EXPECT_THROW(row.getDate("INTV"), DatabaseError);
}

TEST_F(ValuesTest, ValuesThatDoNotFitThrowNamingTheColumn)
{
    // 3000000000 is more than int32 holds (2147483647).
    db.run("insert into T (ID, BIGV, NAMEV) values (1, 3000000000, 'abc')");
    Cursor row = readBack("BIGV, NAMEV");
    EXPECT_EQ(row.getInt64("BIGV"), 3000000000LL);
    try {
        row.getInt32("BIGV");
        ADD_FAILURE() << "no error";
    } catch (const DatabaseError& e) {
        EXPECT_NE(std::string(e.what()).find("BIGV"), std::string::npos) << e.what();
        // The range check happens in the client, so the error has no server code (0), but its
        // message names the column.
        EXPECT_EQ(e.errorCode(), 0);
    }
    EXPECT_THROW(row.getInt32("NAMEV"), DatabaseError);
    EXPECT_THROW(row.getAmount("NAMEV"), DatabaseError);
}

TEST_F(ValuesTest, DatesAndTimestamps)
{
    Statement insert(transaction, "insert into T (ID, DATEV, STAMPV) values (:ID, :D, :S)");
    // stamp is a Date plus seconds since midnight: 13*3600+5*60+9 = 47109 gives 13:05:09, and
    // 86399 gives 23:59:59. A default Date() reads as 1899-12-30.
    struct {
        Date date;
        DateTime stamp;
        const char* dateText;
        const char* stampText;
    } cases[] = {
        {Date(), {Date(), 0}, "1899-12-30", "1899-12-30 00:00:00.0000"},
        {ymd(2024, 2, 29),
         {ymd(2025, 3, 31), 13 * 3600 + 5 * 60 + 9},
         "2024-02-29",
         "2025-03-31 13:05:09.0000"},
        {ymd(1868, 9, 8), {ymd(2019, 5, 1), 86399}, "1868-09-08", "2019-05-01 23:59:59.0000"},
    };
    int id = 0;
    for (const auto& c : cases) {
        insert.setInt32("ID", ++id);
        insert.setDate("D", c.date);
        insert.setDateTime("S", c.stamp);
        insert.execute();
    }
    Statement select(transaction, "select DATEV, STAMPV from T order by ID");
    Cursor cursor = select.openCursor();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dateText);
        ASSERT_TRUE(cursor.fetch());
        EXPECT_EQ(cursor.getDate("DATEV"), c.date);
        EXPECT_EQ(cursor.getText("DATEV"), c.dateText);
        EXPECT_EQ(cursor.getDateTime("STAMPV"), c.stamp);
        EXPECT_EQ(cursor.getDate("STAMPV"), c.stamp.date);
        EXPECT_EQ(cursor.getText("STAMPV"), c.stampText);
        EXPECT_EQ(cursor.getDateTime("DATEV"), (DateTime{c.date, 0}));
    }
}

TEST_F(ValuesTest, DateSentAsTextIsConvertedByTheServer)
{
    Statement insert(transaction, "insert into T (ID, DATEV, INTV) values (1, :D, :I)");
    // Text values for date and integer parameters are converted by the server, not by the client.
    insert.setString("D", "2024-04-01");
    insert.setString("I", "17");
    insert.execute();
    Cursor row = readBack("DATEV, INTV");
    EXPECT_EQ(row.getDate("DATEV"), ymd(2024, 4, 1));
    EXPECT_EQ(row.getInt32("INTV"), 17);
}

TEST_F(ValuesTest, JapaneseTextRoundTrips)
{
    // 表 and ソ have 0x5C ("\") as their second byte in Shift_JIS.
    const std::string texts[] = {"表示ソフト", "①㈱髙", "ｶﾅ abc", ""};
    Statement insert(transaction, "insert into T (ID, NAMEV, CHARV) values (:ID, :N, :C)");
    int id = 0;
    for (const std::string& text : texts) {
        insert.setInt32("ID", ++id);
        insert.setString("N", text);
        // "表" is 2 bytes, so the 12-byte CHAR(6) comes back with 10 blanks of padding.
        insert.setString("C", "表");
        insert.execute();
    }
    // The literal checks that the SQL text is encoded correctly too, not only the parameters. The
    // same prepared statement is reopened for each text.
    Statement select(transaction, "select NAMEV, CHARV, '表ソ' as LITERAL from T where NAMEV = :N");
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        select.setString("N", text);
        Cursor cursor = select.openCursor();
        ASSERT_TRUE(cursor.fetch());
        EXPECT_EQ(cursor.getString("NAMEV"), text);
        // CHAR(6) holds 12 bytes in SJIS_0208; the server pads them with blanks.
        EXPECT_EQ(cursor.getString("CHARV"), "表" + std::string(10, ' '));
        EXPECT_EQ(cursor.getString("LITERAL"), "表ソ");
        EXPECT_FALSE(cursor.fetch());
    }
}

TEST_F(ValuesTest, TextWithoutShiftJisFormIsRefusedBeforeSending)
{
    Statement insert(transaction, "insert into T (ID, NAMEV) values (1, :NAME)");
    try {
        // The emoji has no Shift_JIS form, so setString throws at once and names the parameter.
        insert.setString("NAME", "emoji 😀");
        ADD_FAILURE() << "no error";
    } catch (const DatabaseError& e) {
        EXPECT_NE(std::string(e.what()).find("NAME"), std::string::npos) << e.what();
    }
    // SQL text that cannot be encoded makes the Statement constructor itself throw.
    EXPECT_THROW(Statement(transaction, "select '😀' from rdb$database"), DatabaseError);
}

TEST_F(ValuesTest, TooLongTextIsTheServersTruncationError)
{
    Statement insert(transaction, "insert into T (ID, NAMEV) values (1, :NAME)");
    // The server checks SJIS_0208 text by bytes: VARCHAR(20) holds 40.
    insert.setString("NAME", std::string(41, 'x'));
    try {
        insert.execute();
        ADD_FAILURE() << "no error";
    } catch (const DatabaseError& e) {
        // hasCode looks for the code anywhere among the codes the error carries.
        EXPECT_TRUE(e.hasCode(335544321)) << e.what();
    }
}

TEST_F(ValuesTest, NullsInAndOut)
{
    Statement insert(transaction,
                     "insert into T (ID, INTV, AMOUNTV, DATEV, STAMPV, NAMEV, MEMO) "
                     "values (1, :I, :A, :D, :S, :N, :M)");
    insert.setInt32("I", 5);
    insert.setNull("I");  // the last value set wins
    // A, D, S, N and M were never set: NULL.
    insert.execute();
    Cursor row = readBack("INTV, AMOUNTV, DATEV, STAMPV, NAMEV, MEMO");
    // Every NULL column gives nullopt from getText and getString, whatever its type.
    for (unsigned i = 0; i < row.columnCount(); ++i) {
        SCOPED_TRACE(row.columnName(i));
        EXPECT_TRUE(row.isNull(i));
        EXPECT_EQ(row.getText(i), std::nullopt);
        EXPECT_EQ(row.getString(i), std::nullopt);
    }
    EXPECT_EQ(row.getInt32("INTV"), std::nullopt);
    EXPECT_EQ(row.getAmount("AMOUNTV"), std::nullopt);
    EXPECT_EQ(row.getDate("DATEV"), std::nullopt);
    EXPECT_EQ(row.getDateTime("STAMPV"), std::nullopt);
}

TEST_F(ValuesTest, TextLongerThanAVarcharParameterIsRefused)
{
    Statement insert(transaction, "insert into T (ID, NAMEV) values (1, :NAME)");
    insert.setString("NAME", std::string(70000, 'x'));
    try {
        insert.execute();
        ADD_FAILURE() << "no error";
    } catch (const DatabaseError& e) {
        // Here the error names the parameter, unlike the server error expected in
        // TooLongTextIsTheServersTruncationError.
        EXPECT_NE(std::string(e.what()).find("NAME"), std::string::npos) << e.what();
    }
}

TEST_F(ValuesTest, TextBlobLargerThanOneSegment)
{
    std::string memo;
    // Builds over 100 KiB of numbered CRLF lines with double-byte characters. The text must come
    // back whole, across every segment.
    for (int i = 0; memo.size() < 100 * 1024; ++i) {
        memo += "表ソ" + std::to_string(i) + "\r\n";
    }
    Statement insert(transaction, "insert into T (ID, MEMO) values (1, :M)");
    insert.setString("M", memo);
    insert.execute();
    Cursor row = readBack("MEMO");
    EXPECT_EQ(row.getString("MEMO"), memo);
}

TEST_F(ValuesTest, NumberIntoBlobIsWrittenAsText)
{
    Statement insert(transaction, "insert into T (ID, MEMO) values (1, :M)");
    // -15000 units is -1.5. It is written as text without trailing zeros.
    insert.setAmount("M", Amount::fromUnits(-15000));
    insert.execute();
    EXPECT_EQ(readBack("MEMO").getString("MEMO"), "-1.5");
}

TEST_F(ValuesTest, ParametersKeepTheirValuesBetweenRuns)
{
    Statement insert(transaction, "insert into T (ID, NAMEV) values (:ID, :N)");
    // N keeps its value across all three runs. After clearParameters every parameter is NULL, so
    // row 4 has a NULL NAMEV and count(NAMEV) returns 3.
    insert.setString("N", "same");
    for (int id = 1; id <= 3; ++id) {
        insert.setInt32("ID", id);
        insert.execute();
    }
    insert.clearParameters();
    insert.setInt32("ID", 4);
    insert.execute();
    Statement select(transaction, "select count(*), count(NAMEV) from T");
    Cursor cursor = select.openCursor();
    ASSERT_TRUE(cursor.fetch());
    EXPECT_EQ(cursor.getInt32(0), 4);
    EXPECT_EQ(cursor.getInt32(1), 3);
}

TEST_F(ValuesTest, UnknownParameterNameIsAnError)
{
    Statement insert(transaction, "insert into T (ID, NAMEV) values (:ID, :N)");
    EXPECT_TRUE(insert.hasParameter("n"));
    EXPECT_FALSE(insert.hasParameter("NAME"));
    // Names are listed as written in the SQL, in order of appearance.
    EXPECT_EQ(insert.parameterNames(), (std::vector<std::string>{"ID", "N"}));
    try {
        insert.setInt32("NAME", 1);
        ADD_FAILURE() << "no error";
    } catch (const DatabaseError& e) {
        EXPECT_NE(std::string(e.what()).find("NAME"), std::string::npos) << e.what();
    }
}

TEST_F(ValuesTest, ColumnsFoundByLabel)
{
    db.run("insert into T (ID, INTV) values (1, 7)");
    Statement select(transaction,
                     "select INTV, INTV as \"intv\", 1 + 1, ID as \"Mixed\", ID as \"表示\", "
                     "INTV as lower_case from T");
    Cursor cursor = select.openCursor();
    ASSERT_TRUE(cursor.fetch());
    EXPECT_EQ(cursor.find("INTV"), 0u);
    // An exact match on a quoted label comes before a match that ignores case. Otherwise case is
    // ignored: "MIXED" finds "Mixed", and "Lower_Case" finds the unquoted label, which the server
    // stores in upper case.
    EXPECT_EQ(cursor.find("intv"), 1u);  // the quoted label first
    EXPECT_EQ(cursor.find("ADD"), 2u);   // the server's label of an expression
    EXPECT_EQ(cursor.find("Mixed"), 3u);
    EXPECT_EQ(cursor.find("MIXED"), 3u);
    EXPECT_EQ(cursor.find("表示"), 4u);
    EXPECT_EQ(cursor.find("Lower_Case"), 5u);
    EXPECT_EQ(cursor.columnName(4), "表示");
    // find returns nullopt for an unknown label, while at and the getters throw.
    EXPECT_EQ(cursor.find("XSTR7"), std::nullopt);
    EXPECT_THROW(cursor.at("XSTR7"), DatabaseError);
    EXPECT_THROW(cursor.getInt32("XSTR7"), DatabaseError);
}

TEST_F(ValuesTest, ReadingWithoutCurrentRowIsAnError)
{
    db.run("insert into T (ID) values (1)");
    Statement select(transaction, "select ID from T");
    Cursor cursor = select.openCursor();
    // There is no current row before the first fetch, or after a fetch has returned false. Further
    // fetches keep returning false.
    EXPECT_THROW(cursor.getInt32(0), DatabaseError);
    ASSERT_TRUE(cursor.fetch());
    EXPECT_EQ(cursor.getInt32(0), 1);
    EXPECT_FALSE(cursor.fetch());
    EXPECT_THROW(cursor.getInt32(0), DatabaseError);
    EXPECT_FALSE(cursor.fetch());
}

TEST_F(ValuesTest, StatementsThatReturnOneRow)
{
    db.run("create procedure TWICE (X integer) returns (Y integer) as begin Y = X * 2; end");
    // Execute procedure and insert ... returning both give a cursor with one row. An update gives
    // a cursor with no columns and no rows.
    Statement procedure(transaction, "execute procedure TWICE(:X)");
    procedure.setInt32("X", 21);
    Cursor result = procedure.openCursor();
    ASSERT_TRUE(result.fetch());
    EXPECT_EQ(result.getInt32("Y"), 42);
    EXPECT_FALSE(result.fetch());

    Statement insert(transaction, "insert into T (ID, NAMEV) values (5, 'x') returning ID");
    Cursor returned = insert.openCursor();
    ASSERT_TRUE(returned.fetch());
    EXPECT_EQ(returned.getInt32("ID"), 5);

    Statement update(transaction, "update T set NAMEV = 'y'");
    Cursor none = update.openCursor();
    EXPECT_EQ(none.columnCount(), 0u);
    EXPECT_FALSE(none.fetch());
}

}  // namespace
}  // namespace rendo::fb
