/*
 * Checks that the asset register reader reads the company database's register one depreciation
 * method at a time: columns by name, nulls, order, the account lookup, the small-amount
 * fiscal-year filter, the progress count, rate range errors, and optional versus required columns.
 * The fixture's readMethod opens a data transaction, runs read for one method between the
 * company's KISHU and KIMATU, collects every AssetRecord, and releases the query before
 * committing. A separate test parses the program's statement list and expects every query text the
 * reader builds to appear there verbatim.
 */
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <vector>

#include "database/ConnectedDataInfo.h"
#include "database/TDM.h"
#include "export/EDataExportError.h"
#include "extraction/AssetRegisterReader.h"
#include "firebird/DatabaseError.h"
#include "firebird/TransactionScope.h"
#include "support/FileText.h"
#include "support/RegisterTestSupport.h"

namespace rendo::test {
namespace {

class AssetRegisterReaderTest : public RegisterTest {
protected:
    // Reads every asset of one method in callback order; the query is reset before scope.commit()
    // so it no longer uses the transaction when that transaction ends.
    std::vector<AssetRecord> readMethod(std::int32_t method)
    {
        std::vector<AssetRecord> assets;
        fb::TransactionScope scope(DM().IBTransactionDAT(),
                                   fb::TransactionScope::OnFailure::Commit);
        auto query = DM().CreateAccQuery("ACCDAT", false);
        AssetRegisterReader reader(*query);
        reader.read(method, company.KISHU, company.KIMATU,
                    [&](const AssetRecord& asset) { assets.push_back(asset); });
        query.reset();
        scope.commit();
        return assets;
    }

    // Keeps read order, so comparing with a vector checks order as well as which assets were read.
    std::vector<std::int32_t> kanriOf(std::int32_t method)
    {
        std::vector<std::int32_t> numbers;
        for (const AssetRecord& asset : readMethod(method)) {
            numbers.push_back(asset.KANRI);
        }
        return numbers;
    }
};

// The company statements of the program's statement list.
std::set<std::string> listedCompanyStatements()
{
    std::set<std::string> statements;
    std::istringstream lines(
        fileText(std::string(RENDO_SOURCE_DIR) + "/tests/db/statements.sql-list"));
    std::string sql;
    // Blocks end at a bare "--" line; any "--" comment line in a block may mark it with "--
    // database: company", and the other lines are joined with newlines, so "-- database: company",
    // "SELECT A", "FROM T", "--" yields "SELECT A\nFROM T".
    bool company = false;
    auto flush = [&] {
        if (company && !sql.empty()) {
            statements.insert(sql);
        }
        sql.clear();
        company = false;
    };
    for (std::string line; std::getline(lines, line);) {
        if (line == "--") {
            flush();
        } else if (line.starts_with("--")) {
            // The flag stays set once seen, whatever comment lines follow in the same block.
            company = company || line == "-- database: company";
        } else {
            sql += (sql.empty() ? "" : "\n") + line;
        }
    }
    // The last block may lack a closing "--", so it is flushed here; an empty or non-company block
    // is dropped.
    flush();
    return statements;
}

TEST(AssetRegisterQueryTest, EveryMethodsTextIsInTheStatementList)
{
    const auto listed = listedCompanyStatements();
    // A set holds each text at most once, so a count of 1 means the exact text, line breaks
    // included, is listed.
    for (std::int32_t method = 1; method <= 6; ++method) {
        SCOPED_TRACE(method);
        EXPECT_EQ(listed.count(AssetRegisterReader::queryText(method)), 1u)
            << AssetRegisterReader::queryText(method);
    }
    EXPECT_EQ(listed.count(AssetRegisterReader::countQueryText()), 1u);
}

TEST_F(AssetRegisterReaderTest, ReadsEveryColumnByName)
{
    runOnCompany("INSERT INTO KAMOKUMST (KCODE, USERCODE, KNAME) VALUES (40, '400', '器具')");
    // KNAME is only inserted into KAMOKUMST under KCODE 40, so reading it back shows the account
    // name is looked up by account code.
    insertAsset({{"KANRI", "7"},
                 {"KCODE", "40"},
                 {"MEISYOU", "'応接セット'"},
                 {"GSHOUHOU", "2"},
                 {"SYUTODATE", "DATE '2019-06-01'"},
                 {"TAIYOUYY", "8"},
                 {"SYOUKIKANSTR", "3"},
                 {"SYOUKIKANEND", "12"},
                 {"SYUTOKIN", "1000000.5"},
                 {"MATUMISYOUKIN", "-1234.5678"},
                 {"SYOUKINKEI", "3"},
                 {"KISOKIN", "4"},
                 {"SYOURITU", "0.16700"},
                 {"FUTUSYOUKIN", "5"},
                 {"WARISYOUKIN", "6"},
                 {"TEIRITU250", "1"},
                 {"TEIRITU200", "1"},
                 {"SYUTOKUKAGAKUCHOSEI", "7"},
                 {"KAITEISYUTOKUKAGAKU", "8"},
                 {"ISINPKAITEISYUTOKUKAGAKU", "1"},
                 {"KAITEISYUTOKUKAGAKU_INPUT", "9"},
                 {"ZANKAHOSYOUGAKU", "10"}});

    const auto assets = readMethod(2);

    ASSERT_EQ(assets.size(), 1u);
    const AssetRecord& a = assets[0];
    EXPECT_EQ(a.GSHOUHOU, 2);
    EXPECT_EQ(a.KANRI, 7);
    // REC is not given in the insert, so only a positive value is expected.
    EXPECT_GT(a.REC, 0);
    EXPECT_EQ(a.KCODE, 40);
    EXPECT_EQ(a.KNAME, "器具");
    EXPECT_EQ(a.MEISYOU, "応接セット");
    EXPECT_EQ(a.SYUTODATE, *Date::fromYmd(2019, 6, 1));
    EXPECT_EQ(a.TAIYOUYY, 8);
    EXPECT_EQ(a.SYOUKIKANSTR, 3);
    EXPECT_EQ(a.SYOUKIKANEND, 12);
    // Amounts carry four decimal places: 1000000.5 becomes 10000005000 units and -1234.5678
    // becomes -12345678.
    EXPECT_EQ(a.SYUTOKIN, Amount::fromUnits(10000005000));
    EXPECT_EQ(a.MATUMISYOUKIN, Amount::fromUnits(-12345678));
    EXPECT_EQ(a.SYOUKINKEI, Amount::fromYen(3));
    EXPECT_EQ(a.KISOKIN, Amount::fromYen(4));
    // 0.16700 compares equal to Rate(167, 3), so the trailing zeros of the column are not kept in
    // the rate.
    EXPECT_EQ(a.SYOURITU, Rate(167, 3));
    EXPECT_EQ(a.FUTUSYOUKIN, Amount::fromYen(5));
    EXPECT_EQ(a.WARISYOUKIN, Amount::fromYen(6));
    EXPECT_EQ(a.TEIRITU250, 1);
    EXPECT_EQ(a.TEIRITU200, 1);
    EXPECT_EQ(a.SYUTOKUKAGAKUCHOSEI, Amount::fromYen(7));
    EXPECT_EQ(a.KAITEISYUTOKUKAGAKU, Amount::fromYen(8));
    EXPECT_EQ(a.ISINPKAITEISYUTOKUKAGAKU, 1);
    EXPECT_EQ(a.KAITEISYUTOKUKAGAKU_INPUT, Amount::fromYen(9));
    EXPECT_EQ(a.ZANKAHOSYOUGAKU, Amount::fromYen(10));
}

TEST_F(AssetRegisterReaderTest, NullsReadAsZeroNoDateAndEmptyText)
{
    // The first asset fills every field, so that a value left over from it
    // would show in the second.
    insertAsset({{"KANRI", "1"},
                 {"KCODE", "4"},
                 {"MEISYOU", "'倉庫'"},
                 {"GSHOUHOU", "1"},
                 {"SYUTODATE", "DATE '2010-01-01'"},
                 {"TAIYOUYY", "20"},
                 {"SYUTOKIN", "100"},
                 {"SYOURITU", "0.05"},
                 {"TEIRITU250", "1"},
                 {"ZANKAHOSYOUGAKU", "5"}});
    insertAsset({{"KANRI", "2"},
                 {"KCODE", "4"},
                 {"MEISYOU", "NULL"},
                 {"GSHOUHOU", "1"},
                 {"SYUTODATE", "NULL"},
                 {"TAIYOUYY", "NULL"},
                 {"SYUTOKIN", "NULL"},
                 {"SYOURITU", "NULL"},
                 {"TEIRITU250", "NULL"},
                 {"ZANKAHOSYOUGAKU", "NULL"}});

    const auto assets = readMethod(1);

    ASSERT_EQ(assets.size(), 2u);
    // Index 1 is KANRI 2, since method 1 reads in management number order.
    const AssetRecord& a = assets[1];
    EXPECT_EQ(a.KANRI, 2);
    EXPECT_EQ(a.MEISYOU, "");
    EXPECT_TRUE(a.SYUTODATE.isNull());
    EXPECT_EQ(a.TAIYOUYY, 0);
    EXPECT_EQ(a.SYUTOKIN, Amount());
    EXPECT_EQ(a.SYOURITU, Rate());
    EXPECT_EQ(a.TEIRITU250, 0);
    EXPECT_EQ(a.ZANKAHOSYOUGAKU, Amount());
}

TEST_F(AssetRegisterReaderTest, OneMethodInManagementNumberThenRecordOrder)
{
    // REC 12 has method 2 and is left out; the two KANRI 2 rows are ordered by REC, so 5 comes
    // before 10.
    insertAsset({{"REC", "10"}, {"KANRI", "2"}, {"KCODE", "4"}, {"GSHOUHOU", "1"}});
    insertAsset({{"REC", "11"}, {"KANRI", "1"}, {"KCODE", "4"}, {"GSHOUHOU", "1"}});
    insertAsset({{"REC", "12"}, {"KANRI", "3"}, {"KCODE", "4"}, {"GSHOUHOU", "2"}});
    insertAsset({{"REC", "5"}, {"KANRI", "2"}, {"KCODE", "4"}, {"GSHOUHOU", "1"}});

    const auto assets = readMethod(1);

    ASSERT_EQ(assets.size(), 3u);
    EXPECT_EQ(assets[0].REC, 11);
    EXPECT_EQ(assets[1].REC, 5);
    EXPECT_EQ(assets[2].REC, 10);
}

TEST_F(AssetRegisterReaderTest, AnAssetWhoseAccountIsMissingIsNotRead)
{
    // Both use method 6, but only KCODE 4 has an account, so the KCODE 9999 row is not read.
    insertAsset({{"KANRI", "1"}, {"KCODE", "4"}, {"GSHOUHOU", "6"}});
    insertAsset({{"KANRI", "2"}, {"KCODE", "9999"}, {"GSHOUHOU", "6"}});

    EXPECT_EQ(kanriOf(6), std::vector<std::int32_t>{1});
}

TEST_F(AssetRegisterReaderTest, SmallAmountAssetsOnlyOfTheFiscalYear)
{
    // The expected result {3, 4} shows the test company's fiscal year runs from 2019-04-01 to
    // 2020-03-31 inclusive; a null acquisition date is outside it.
    const struct {
        std::int32_t kanri;
        const char* date;
    } assets[] = {{1, "NULL"},
                  {2, "DATE '2019-03-31'"},
                  {3, "DATE '2019-04-01'"},
                  {4, "DATE '2020-03-31'"},
                  {5, "DATE '2020-04-01'"}};
    for (const auto& asset : assets) {
        insertAsset({{"KANRI", std::to_string(asset.kanri)},
                     {"KCODE", "9"},
                     {"GSHOUHOU", "5"},
                     {"SYUTODATE", asset.date}});
    }
    // Other methods ignore the fiscal year.
    insertAsset(
        {{"KANRI", "6"}, {"KCODE", "9"}, {"GSHOUHOU", "4"}, {"SYUTODATE", "DATE '2001-01-01'"}});

    EXPECT_EQ(kanriOf(5), (std::vector<std::int32_t>{3, 4}));
    // KANRI 6 dates from 2001 yet method 4 still reads it.
    EXPECT_EQ(kanriOf(4), std::vector<std::int32_t>{6});
}

// The progress total counts what the six queries read: the fiscal year's
// small-amount assets only, no asset without its account, no other method.
TEST_F(AssetRegisterReaderTest, TheCountIsWhatTheSixQueriesRead)
{
    // Methods 1 to 4 and 6 read one row each; GSHOUHOU 7 is read by no method.
    for (const char* method : {"1", "2", "3", "4", "6", "7"}) {
        insertAsset({{"KANRI", method}, {"KCODE", "9"}, {"GSHOUHOU", method}});
    }
    // KANRI 8 has method 1 but no account, so it is neither read nor counted.
    insertAsset({{"KANRI", "8"}, {"KCODE", "9999"}, {"GSHOUHOU", "1"}});
    // Of the two method 5 rows only 2019-04-01 falls in the fiscal year, which brings the total to
    // 5 + 1 = 6.
    insertAsset(
        {{"KANRI", "9"}, {"KCODE", "9"}, {"GSHOUHOU", "5"}, {"SYUTODATE", "DATE '2019-04-01'"}});
    insertAsset(
        {{"KANRI", "10"}, {"KCODE", "9"}, {"GSHOUHOU", "5"}, {"SYUTODATE", "DATE '2020-04-01'"}});

    std::size_t read = 0;
    for (std::int32_t method = 1; method <= 6; ++method) {
        read += readMethod(method).size();
    }
    fb::TransactionScope scope(DM().IBTransactionDAT(), fb::TransactionScope::OnFailure::Commit);
    auto query = DM().CreateAccQuery("ACCDAT", false);
    // count takes only the fiscal year bounds, because it covers all six methods at once.
    const std::uint64_t counted = AssetRegisterReader(*query).count(company.KISHU, company.KIMATU);
    query.reset();
    scope.commit();

    EXPECT_EQ(read, 6u);
    EXPECT_EQ(counted, read);
}

// A register whose rate is a floating-point column: a rate no amount can be
// multiplied with stops the reading, naming the asset.
TEST_F(AssetRegisterReaderTest, AFloatingRateBeyondTheRangeIsRefused)
{
    // Replacing the column with DOUBLE PRECISION makes the reader handle a floating-point rate
    // instead of a decimal one.
    runOnCompany("ALTER TABLE KS_SISAN DROP SYOURITU");
    runOnCompany("ALTER TABLE KS_SISAN ADD SYOURITU DOUBLE PRECISION");
    insertAsset({{"KANRI", "1"},
                 {"KCODE", "4"},
                 {"GSHOUHOU", "1"},
                 {"SYUTODATE", "DATE '2015-04-01'"},
                 {"SYOURITU", "0.1665"}});
    // 0.1665 comes back as Rate{1665, 4}, four decimal places.
    EXPECT_EQ(readMethod(1).at(0).SYOURITU, (Rate{1665, 4}));

    insertAsset({{"KANRI", "2"},
                 {"KCODE", "4"},
                 {"GSHOUHOU", "1"},
                 {"SYUTODATE", "DATE '2015-04-01'"},
                 {"SYOURITU", "1e300"}});
    // KANRI 1 is still present and reads normally; the error comes from KANRI 2, whose 1e300
    // cannot be used as a rate.
    try {
        readMethod(1);
        ADD_FAILURE() << "no error";
    } catch (const EDataExportError& error) {
        // The message names management number 2, and the code is AmountOutOfRange.
        EXPECT_STREQ(error.what(), "管理番号 2 の資産の償却率が扱える範囲を超えています。");
        EXPECT_EQ(error.Code(), EDataExportError::ErrorCode::AmountOutOfRange);
    }
}

TEST_F(AssetRegisterReaderTest, TheRateTableFlagsMayBeMissing)
{
    // Both rate table flags are dropped; the read still succeeds and each flag reads as 0.
    for (const char* column : {"TEIRITU250", "TEIRITU200"}) {
        runOnCompany(std::string("ALTER TABLE KS_SISAN DROP ") + column);
    }
    insertAsset({{"KANRI", "1"}, {"KCODE", "7"}, {"GSHOUHOU", "2"}, {"SYUTOKIN", "500"}});

    const auto assets = readMethod(2);

    ASSERT_EQ(assets.size(), 1u);
    EXPECT_EQ(assets[0].SYUTOKIN, Amount::fromYen(500));
    EXPECT_EQ(assets[0].TEIRITU250, 0);
    EXPECT_EQ(assets[0].TEIRITU200, 0);
}

// Any other missing column would turn into silently wrong rows: the run
// stops with the database's message instead.
TEST_F(AssetRegisterReaderTest, AMissingRequiredColumnIsADatabaseError)
{
    // Each column in turn is dropped, read with a DatabaseError expected, and added back as
    // NUMERIC(18,4), so every iteration lacks exactly one required column.
    for (const char* column : {"SYOUKINKEI", "ZANKAHOSYOUGAKU", "KAITEISYUTOKUKAGAKU_INPUT"}) {
        SCOPED_TRACE(column);
        runOnCompany(std::string("ALTER TABLE KS_SISAN DROP ") + column);
        insertAsset({{"KANRI", "1"}, {"KCODE", "7"}, {"GSHOUHOU", "2"}});

        EXPECT_THROW(readMethod(2), fb::DatabaseError);
        runOnCompany(std::string("ALTER TABLE KS_SISAN ADD ") + column + " NUMERIC(18,4)");
    }
}

}  // namespace
}  // namespace rendo::test
