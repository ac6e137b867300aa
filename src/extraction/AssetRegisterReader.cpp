/*
 * Reads the fixed-asset register joined with the account master and hands each row, ordered by
 * KANRI then REC, to a visitor as one reused AssetRecord. read takes one GSHOUHOU value at a time,
 * and only value 5 is further limited to acquisition dates within the given range. count covers
 * the values 1 to 6 under the same conditions. Column positions are resolved once per cursor,
 * NULLs read as 0 or empty, and a rate beyond what Rate can hold stops the read with
 * EDataExportError.
 */
#include "extraction/AssetRegisterReader.h"

#include <cmath>
#include <optional>

#include "database/AccQuery.h"
#include "export/EDataExportError.h"
#include "firebird/Cursor.h"
#include "firebird/Statement.h"

namespace rendo {
namespace {

// The only GSHOUHOU whose rows are also filtered by SYUTODATE between KIKAN1 and KIKAN2;
// countQueryText writes the same value inline.
constexpr int kMethodWithPeriod = 5;

// Where each column sits in the result; optional columns a database lacks
// stay empty and read as 0.
struct Columns {
    // Looked up once, after the cursor opens and before the first fetch, so every row reads its
    // columns by index. TEIRITU250 and TEIRITU200 use find, which may come back empty.
    explicit Columns(const fb::Cursor& cursor)
        : GSHOUHOU(cursor.at("GSHOUHOU")),
          KANRI(cursor.at("KANRI")),
          REC(cursor.at("REC")),
          KCODE(cursor.at("KCODE")),
          KNAME(cursor.at("KNAME")),
          MEISYOU(cursor.at("MEISYOU")),
          SYUTODATE(cursor.at("SYUTODATE")),
          TAIYOUYY(cursor.at("TAIYOUYY")),
          SYOUKIKANSTR(cursor.at("SYOUKIKANSTR")),
          SYOUKIKANEND(cursor.at("SYOUKIKANEND")),
          SYUTOKIN(cursor.at("SYUTOKIN")),
          MATUMISYOUKIN(cursor.at("MATUMISYOUKIN")),
          SYOUKINKEI(cursor.at("SYOUKINKEI")),
          KISOKIN(cursor.at("KISOKIN")),
          SYOURITU(cursor.at("SYOURITU")),
          FUTUSYOUKIN(cursor.at("FUTUSYOUKIN")),
          WARISYOUKIN(cursor.at("WARISYOUKIN")),
          SYUTOKUKAGAKUCHOSEI(cursor.at("SYUTOKUKAGAKUCHOSEI")),
          KAITEISYUTOKUKAGAKU(cursor.at("KAITEISYUTOKUKAGAKU")),
          ISINPKAITEISYUTOKUKAGAKU(cursor.at("ISINPKAITEISYUTOKUKAGAKU")),
          KAITEISYUTOKUKAGAKU_INPUT(cursor.at("KAITEISYUTOKUKAGAKU_INPUT")),
          ZANKAHOSYOUGAKU(cursor.at("ZANKAHOSYOUGAKU")),
          TEIRITU250(cursor.find("TEIRITU250")),
          TEIRITU200(cursor.find("TEIRITU200"))
    {
    }

    unsigned GSHOUHOU, KANRI, REC, KCODE, KNAME, MEISYOU, SYUTODATE, TAIYOUYY, SYOUKIKANSTR,
        SYOUKIKANEND, SYUTOKIN, MATUMISYOUKIN, SYOUKINKEI, KISOKIN, SYOURITU, FUTUSYOUKIN,
        WARISYOUKIN, SYUTOKUKAGAKUCHOSEI, KAITEISYUTOKUKAGAKU, ISINPKAITEISYUTOKUKAGAKU,
        KAITEISYUTOKUKAGAKU_INPUT, ZANKAHOSYOUGAKU;
    // The rate-table flags came later than the rest of the register: a
    // database without them reads 0.
    std::optional<unsigned> TEIRITU250, TEIRITU200;
};

std::int32_t integer(const fb::Cursor& cursor, unsigned column)
{
    return cursor.getInt32(column).value_or(0);
}

std::int32_t integer(const fb::Cursor& cursor, std::optional<unsigned> column)
{
    // A column absent from the result reads 0, like a NULL.
    return column ? integer(cursor, *column) : 0;
}

Amount amount(const fb::Cursor& cursor, unsigned column)
{
    return cursor.getAmount(column).value_or(Amount());
}

void readText(const fb::Cursor& cursor, unsigned column, std::string& target)
{
    auto value = cursor.getString(column);
    // The record is reused across rows, so a NULL must clear the text the previous row left.
    if (value) {
        target = std::move(*value);
    } else {
        target.clear();
    }
}

// Exact for the register's NUMERIC column; a floating-point column is taken
// to nine decimals, as far as a rate needs. nullopt for a floating-point
// value no rate can be (beyond about ±9.2 billion, or not a number).
std::optional<Rate> rate(const fb::Cursor& cursor, unsigned column)
{
    const auto text = cursor.getText(column);
    if (!text) {
        // A NULL rate reads as the default Rate.
        return Rate();
    }
    // A decimal text that Rate can parse is taken as it is, without passing through a double.
    if (const auto exact = Rate::parse(*text)) {
        return *exact;
    }
    const double scaled = cursor.getDouble(column).value_or(0.0) * 1e9;
    // The limit keeps the scaled value below the largest 64-bit integer (about 9.22e18), so
    // llround cannot overflow.
    if (!std::isfinite(scaled) || std::fabs(scaled) >= 9.2e18) {
        return std::nullopt;
    }
    // Example: 0.0625 gives 62500000 at nine decimals.
    return Rate(std::llround(scaled), 9);
}

}  // namespace

std::string AssetRegisterReader::queryText(std::int32_t method)
{
    std::string sql =
        "SELECT KS.*,K.KNAME FROM KS_SISAN KS\n"
        "INNER JOIN KAMOKUMST K ON (KS.KCODE=K.KCODE)\n";
    if (method == kMethodWithPeriod) {
        sql +=
            "WHERE (KS.GSHOUHOU=5)\n"
            "AND (KS.SYUTODATE>=:KIKAN1 AND KS.SYUTODATE<=:KIKAN2)\n";
    } else {
        // method is an integer formatted by to_string, so only digits and a sign enter the SQL
        // text, and no parameter is bound here.
        sql += "WHERE KS.GSHOUHOU=" + std::to_string(method) + "\n";
    }
    sql += "ORDER BY KS.KANRI,KS.REC";
    return sql;
}

std::string AssetRegisterReader::countQueryText()
{
    // Counts the same rows that read visits when called for GSHOUHOU 1, 2, 3, 4 and 6 and for 5
    // within the period.
    return "SELECT COUNT(*) FROM KS_SISAN KS\n"
           "INNER JOIN KAMOKUMST K ON (KS.KCODE=K.KCODE)\n"
           "WHERE KS.GSHOUHOU IN (1,2,3,4,6)\n"
           "OR (KS.GSHOUHOU=5 AND KS.SYUTODATE>=:KIKAN1 AND KS.SYUTODATE<=:KIKAN2)";
}

std::uint64_t AssetRegisterReader::count(Date fiscalStart, Date fiscalEnd)
{
    fb::Statement& statement = m_query.prepare(countQueryText());
    statement.setDate("KIKAN1", fiscalStart);
    statement.setDate("KIKAN2", fiscalEnd);
    fb::Cursor cursor = statement.openCursor();
    // No row, a NULL or a negative count all give 0.
    if (!cursor.fetch()) {
        return 0;
    }
    const auto counted = cursor.getInt64(0);
    return counted && *counted > 0 ? static_cast<std::uint64_t>(*counted) : 0;
}

void AssetRegisterReader::read(std::int32_t method, Date fiscalStart, Date fiscalEnd,
                               const Visitor& visit)
{
    fb::Statement& statement = m_query.prepare(queryText(method));
    // Only the period query has the KIKAN placeholders, so the dates are bound for it alone.
    if (method == kMethodWithPeriod) {
        statement.setDate("KIKAN1", fiscalStart);
        statement.setDate("KIKAN2", fiscalEnd);
    }
    fb::Cursor cursor = statement.openCursor();
    const Columns columns(cursor);
    // One record serves every row, and each field is assigned again on each row, so nothing
    // carries over from the previous one.
    AssetRecord asset;
    while (cursor.fetch()) {
        asset.GSHOUHOU = integer(cursor, columns.GSHOUHOU);
        asset.KANRI = integer(cursor, columns.KANRI);
        asset.REC = integer(cursor, columns.REC);
        asset.KCODE = integer(cursor, columns.KCODE);
        readText(cursor, columns.KNAME, asset.KNAME);
        readText(cursor, columns.MEISYOU, asset.MEISYOU);
        asset.SYUTODATE = cursor.getDate(columns.SYUTODATE).value_or(Date());
        asset.TAIYOUYY = integer(cursor, columns.TAIYOUYY);
        asset.SYOUKIKANSTR = integer(cursor, columns.SYOUKIKANSTR);
        asset.SYOUKIKANEND = integer(cursor, columns.SYOUKIKANEND);
        asset.SYUTOKIN = amount(cursor, columns.SYUTOKIN);
        asset.MATUMISYOUKIN = amount(cursor, columns.MATUMISYOUKIN);
        asset.SYOUKINKEI = amount(cursor, columns.SYOUKINKEI);
        asset.KISOKIN = amount(cursor, columns.KISOKIN);
        const auto rateOfAsset = rate(cursor, columns.SYOURITU);
        // Rows already visited stay visited. The error names the asset by KANRI, which has been
        // read by this point.
        if (!rateOfAsset) {
            throw EDataExportError("管理番号 " + std::to_string(asset.KANRI) +
                                       " の資産の償却率が扱える範囲を超えています。",
                                   "", EDataExportError::ErrorCode::AmountOutOfRange);
        }
        asset.SYOURITU = *rateOfAsset;
        asset.FUTUSYOUKIN = amount(cursor, columns.FUTUSYOUKIN);
        asset.WARISYOUKIN = amount(cursor, columns.WARISYOUKIN);
        // Zero when the database lacks these columns.
        asset.TEIRITU250 = integer(cursor, columns.TEIRITU250);
        asset.TEIRITU200 = integer(cursor, columns.TEIRITU200);
        asset.SYUTOKUKAGAKUCHOSEI = amount(cursor, columns.SYUTOKUKAGAKUCHOSEI);
        asset.KAITEISYUTOKUKAGAKU = amount(cursor, columns.KAITEISYUTOKUKAGAKU);
        asset.ISINPKAITEISYUTOKUKAGAKU = integer(cursor, columns.ISINPKAITEISYUTOKUKAGAKU);
        asset.KAITEISYUTOKUKAGAKU_INPUT = amount(cursor, columns.KAITEISYUTOKUKAGAKU_INPUT);
        asset.ZANKAHOSYOUGAKU = amount(cursor, columns.ZANKAHOSYOUGAKU);
        visit(asset);
    }
}

}  // namespace rendo
