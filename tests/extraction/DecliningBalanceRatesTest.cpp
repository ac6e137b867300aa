/*
 * Checks the declining-balance rate lookup against a CSV table. For each life the CSV lists, the
 * test compares the rate, revised rate and guarantee rate of both the 250% and the 200% table as
 * fixed-decimal text, and confirms the CSV covers every life from 2 to kMaxDecliningBalanceLife. A
 * parameterised suite checks that lives with no row give zero for all three rates in both tables.
 * Another pins the revised and guarantee rates at the lives where they change. Case names come
 * from each parameter's name field through test::ParamName.
 */
#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "extraction/DecliningBalanceRates.h"
#include "support/ParamName.h"

namespace rendo {
namespace {

// Splits at every comma, with no quoting. Consecutive commas give an empty cell, but a trailing
// comma adds no final empty cell, because getline fails at the end of the stream.
std::vector<std::string> splitCsvLine(const std::string& line)
{
    std::vector<std::string> cells;
    std::stringstream stream(line);
    std::string cell;
    while (std::getline(stream, cell, ','))
        cells.push_back(cell);
    return cells;
}

// Texts compared, so that the number of decimals the table carries counts too.
TEST(DecliningBalanceRatesTest, EveryCellMatchesThePublishedTable)
{
    // RENDO_TEST_DATA_DIR must expand to a string literal, since it is joined to the file name by
    // adjacent-literal concatenation.
    std::ifstream file(RENDO_TEST_DATA_DIR "/declining_balance_rates.csv");
    ASSERT_TRUE(file.is_open());
    std::string line;
    ASSERT_TRUE(std::getline(file, line));
    // The header must match exactly, so a reordered or renamed column stops the test here rather
    // than comparing cells against the wrong rates.
    ASSERT_EQ(line, "life,rate250,revised250,guarantee250,rate200,revised200,guarantee200");
    std::set<int> lives;
    while (std::getline(file, line)) {
        // Drops a CR so a file with CRLF line ends reads the same. Blank lines, such as one after
        // a final newline, are skipped.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty())
            continue;
        SCOPED_TRACE(line);
        const auto cells = splitCsvLine(line);
        // ASSERT rather than EXPECT, because the indexing up to cells[6] below would run past a
        // short row.
        ASSERT_EQ(cells.size(), 7u);
        const int life = std::stoi(cells[0]);
        lives.insert(life);
        const auto r250 = decliningBalanceRates(DecliningBalanceTable::Rate250, life);
        const auto r200 = decliningBalanceRates(DecliningBalanceTable::Rate200, life);
        // Three decimals for rate and revised rate and five for the guarantee, the precision each
        // CSV column is written with.
        EXPECT_EQ(r250.rate.toFixed(3), cells[1]);
        EXPECT_EQ(r250.revised.toFixed(3), cells[2]);
        EXPECT_EQ(r250.guarantee.toFixed(5), cells[3]);
        EXPECT_EQ(r200.rate.toFixed(3), cells[4]);
        EXPECT_EQ(r200.revised.toFixed(3), cells[5]);
        EXPECT_EQ(r200.guarantee.toFixed(5), cells[6]);
        // Besides the text, the Rate values themselves must equal what parsing the cell yields.
        EXPECT_EQ(r250.rate, *Rate::parse(cells[1]));
        EXPECT_EQ(r200.guarantee, *Rate::parse(cells[6]));
    }
    // The comparison above covers every life the table has a row for.
    std::set<int> expected;
    // Builds the set 2..kMaxDecliningBalanceLife. A missing life or one outside that range makes
    // the sets differ, while a duplicated row collapses in the set.
    for (int life = 2; life <= kMaxDecliningBalanceLife; ++life)
        expected.insert(life);
    EXPECT_EQ(lives, expected);
}

struct LifeWithoutRates {
    std::string name;
    int life;
};

class LifeWithoutRatesTest : public ::testing::TestWithParam<LifeWithoutRates> {};

TEST_P(LifeWithoutRatesTest, GivesZeroRatesInBothTables)
{
    // Rates compare as values first; the text check after the loop confirms that a zero guarantee
    // still prints five decimals.
    const Rate zero{0, 0};
    for (auto table : {DecliningBalanceTable::Rate250, DecliningBalanceTable::Rate200}) {
        const auto rates = decliningBalanceRates(table, GetParam().life);
        EXPECT_EQ(rates.rate, zero);
        EXPECT_EQ(rates.revised, zero);
        EXPECT_EQ(rates.guarantee, zero);
        EXPECT_EQ(rates.guarantee.toFixed(5), "0.00000");
    }
}

// Covers 0, 1, one past the table, a negative life and both int extremes.
INSTANTIATE_TEST_SUITE_P(Lives, LifeWithoutRatesTest,
                         ::testing::Values(LifeWithoutRates{"Zero", 0}, LifeWithoutRates{"One", 1},
                                           LifeWithoutRates{"AboveTable", 101},
                                           LifeWithoutRates{"Negative", -1},
                                           LifeWithoutRates{"Largest", INT_MAX},
                                           LifeWithoutRates{"Smallest", INT_MIN}),
                         test::ParamName());

struct TellingRow {
    std::string name;
    DecliningBalanceTable table;
    int life;
    std::string revised;
    std::string guarantee;
};

class TellingRowTest : public ::testing::TestWithParam<TellingRow> {};

TEST_P(TellingRowTest, RevisedAndGuaranteeRates)
{
    const auto& c = GetParam();
    const auto rates = decliningBalanceRates(c.table, c.life);
    EXPECT_EQ(rates.revised.toFixed(3), c.revised);
    EXPECT_EQ(rates.guarantee.toFixed(5), c.guarantee);
}

constexpr auto k250 = DecliningBalanceTable::Rate250;
constexpr auto k200 = DecliningBalanceTable::Rate200;

// Life 2 has zero revised and guarantee rates in both tables. The revised rate falls from 1.000 to
// 0.500 at life 5 in the 200% table but at life 6 in the 250% table, which these rows pin.
INSTANTIATE_TEST_SUITE_P(
    Rows, TellingRowTest,
    ::testing::Values(TellingRow{"Life2Of250", k250, 2, "0.000", "0.00000"},
                      TellingRow{"Life2Of200", k200, 2, "0.000", "0.00000"},
                      TellingRow{"Life3Of250", k250, 3, "1.000", "0.02789"},
                      TellingRow{"Life3Of200", k200, 3, "1.000", "0.11089"},
                      TellingRow{"Life4Of250", k250, 4, "1.000", "0.05274"},
                      TellingRow{"Life4Of200", k200, 4, "1.000", "0.12499"},
                      TellingRow{"Life5Of250", k250, 5, "1.000", "0.06249"},
                      TellingRow{"Life5Of200", k200, 5, "0.500", "0.10800"},
                      TellingRow{"Life6Of250", k250, 6, "0.500", "0.05776"},
                      TellingRow{"Life6Of200", k200, 6, "0.334", "0.09911"},
                      TellingRow{"Life10Of250", k250, 10, "0.334", "0.04448"},
                      TellingRow{"Life10Of200", k200, 10, "0.250", "0.06552"},
                      TellingRow{"Life100Of250", k250, 100, "0.026", "0.00546"},
                      TellingRow{"Life100Of200", k200, 100, "0.020", "0.00742"}),
    test::ParamName());

}  // namespace
}  // namespace rendo
