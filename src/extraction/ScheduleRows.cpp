/*
 * Turns one fixed-asset record into the text row of one of six schedule sections, and totals the
 * lump-sum assets into one further summary row. Each section has a fixed list of full element
 * names, built once from a prefix and suffixes; a RowTexts keeps one text per name, the section's
 * builder fills texts by suffix, and take() hands over the vector in the list's order.
 * buildScheduleRow dispatches on the section number and turns an amount overflow into an
 * EDataExportError naming the asset, as figure() does for figures that carry a label of their own.
 * For the summary, addToLumpSumTotal runs once per asset and ikkatuToukiTexts once with the final
 * sum.
 */
#include "extraction/ScheduleRows.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "common/EraCalendar.h"
#include "common/TMojiBunkatu.h"
#include "common/TextHelpers.h"
#include "export/EDataExportError.h"
#include "export/XmlSaveDoc.h"
#include "extraction/DecliningBalanceRates.h"

namespace rendo {
namespace {

// The register's rate is a floating column, printed with "%1.3f": a stored
// 0.12350 is the double just below the tie and prints 0.123, as the
// importing side has always received it. The rate tables are exact decimals
// that never fall on such a tie, so they print from their decimal form.
std::string registerRateText(const Rate& rate)
{
    // Turns the stored digits back into a double, for example Rate{12345, 5} into 0.12345, so the
    // text comes from printf's rounding of that double and not from Rate's own decimal formatting.
    const double value =
        static_cast<double>(rate.value()) / std::pow(10.0, static_cast<double>(rate.decimals()));
    // snprintf cuts the text to the buffer and always ends it with a zero, so the array can be
    // returned as a std::string directly.
    char text[64];
    std::snprintf(text, sizeof text, "%1.3f", value);
    return text;
}

// One width for every name: FitLeft cuts one-line names to it, and setNameLines splits two-line
// names by it.
constexpr int kNameWidth = 16;

// Builds full element names by plain concatenation, for example "LEASE_MEISAI_" and "0100" give
// "LEASE_MEISAI_0100"; the order of the suffixes becomes the column order of the section's row.
std::vector<std::string> prefixed(std::string_view prefix,
                                  std::initializer_list<std::string_view> suffixes)
{
    std::vector<std::string> names;
    names.reserve(suffixes.size());
    for (auto suffix : suffixes)
        names.push_back(std::string(prefix) + std::string(suffix));
    return names;
}

// A function-local static is built once on first use, with initialization the language makes
// thread-safe, and lives until program end; RowTexts and the returned spans depend on that, since
// they keep references to it.
const std::vector<std::string>& teigakuNames()
{
    static const auto names = prefixed(
        "TEIGAKU_MEISAI_19_",
        {"ZOKUSEI", "0100", "0200", "0300", "0410", "0420", "0430", "0440", "0510", "0520", "0530",
         "0540",    "0550", "0600", "0700", "0800", "0900", "1000", "1100", "1200", "1300", "1400",
         "1500",    "1600", "1700", "1800", "1900", "2000", "2100", "2210", "2220", "2310", "2320",
         "2400",    "2500", "2600", "2700", "2810", "2820", "2900", "3000", "3110", "3120", "3130",
         "3210",    "3220", "3300", "3400", "3500", "3600", "3700", "3800", "3900", "4000", "4100",
         "4200",    "4300", "4400", "4500", "4600", "4700"});
    return names;
}

// The suffixes here are not in ascending order ("2510" before "2500", "2610" before "2600"); the
// row's texts follow this list position by position, so reordering it moves columns in the output.
const std::vector<std::string>& teirituNames()
{
    static const auto names =
        prefixed("TEIRITU_MEISAI_19_",
                 {"ZOKUSEI", "0100", "0200", "0300", "0410", "0420", "0430", "0440", "0450", "0510",
                  "0520",    "0530", "0540", "0550", "0600", "0700", "0800", "0900", "0910", "1000",
                  "1100",    "1200", "1300", "1400", "1500", "1600", "1700", "1800", "1900", "2000",
                  "2100",    "2210", "2220", "2310", "2320", "2400", "2510", "2500", "2610", "2600",
                  "2700",    "2800", "2900", "3000", "3100", "3210", "3220", "3300", "3400", "3510",
                  "3520",    "3530", "3610", "3620", "3700", "3800", "3900", "4000", "4100", "4200",
                  "4300",    "4400", "4500", "4600", "4700", "4800", "4900", "5000", "5100"});
    return names;
}

// leaseRow fills only part of these elements; the others stay empty strings.
const std::vector<std::string>& leaseNames()
{
    static const auto names = prefixed(
        "LEASE_MEISAI_",
        {"ZOKUSEI", "0100", "0200", "0300", "0410", "0420", "0430", "0440", "0510", "0520",
         "0530",    "0600", "0700", "0800", "0900", "1000", "1110", "1120", "1130", "1140",
         "1150",    "1160", "1170", "1180", "1200", "1300", "1400", "1500", "1600", "1700",
         "1800",    "1900", "2000", "2100", "2200", "2300", "2410", "2420", "2500", "2600",
         "2710",    "2720", "2730", "2810", "2820", "2900", "3000", "3100", "3200", "3300",
         "3400",    "3500", "3600", "3700", "3800", "3900", "4000", "4100", "4200", "4300"});
    return names;
}

// Starts with ZOKUSEI like sections 1 to 3, whereas the two lists below begin straight with the
// name elements.
const std::vector<std::string>& kintouNames()
{
    static const auto names =
        prefixed("KINTOUSHOUKYAKU_MEISAI_",
                 {"ZOKUSEI", "0110", "0120", "0130", "0210", "0220", "0230", "0300", "0400", "0500",
                  "0600", "0700", "0800", "0900", "1000", "1100", "1200"});
    return names;
}

const std::vector<std::string>& shougakuNames()
{
    static const auto names = prefixed(
        "SHOUGAKU_MEISAI_", {"0110", "0120", "0130", "0210", "0220", "0230", "0310", "0320", "0330",
                             "0410", "0420", "0430", "0500", "0600", "0700"});
    return names;
}

// ikkatuRow sets four of these elements and leaves the rest, including the name elements, empty.
const std::vector<std::string>& ikkatuNames()
{
    static const auto names =
        prefixed("IKKATU_MEISAI_", {"0110", "0120", "0130", "0140", "0150", "0160", "0200", "0300",
                                    "0400", "0500", "0600", "0700", "0800", "0900", "1000"});
    return names;
}

// Names of the lump-sum summary row; ikkatuToukiTexts sizes its result by this list, so its texts
// line up with these suffixes, 0200 first.
const std::vector<std::string>& ikkatuToukiNames()
{
    static const auto names = prefixed(
        "IKKATU_TOUKI_", {"0200", "0300", "0400", "0500", "0600", "0700", "0800", "0900", "1000"});
    return names;
}

// Sections 1 to 6 map to their name lists and any other number gives null, which
// scheduleElementNames turns into an empty span. The summary list is not reachable here, only
// through ikkatuToukiElementNames.
const std::vector<std::string>* namesOf(int section)
{
    switch (section) {
        case 1:
            return &teigakuNames();
        case 2:
            return &teirituNames();
        case 3:
            return &leaseNames();
        case 4:
            return &kintouNames();
        case 5:
            return &shougakuNames();
        case 6:
            return &ikkatuNames();
        default:
            return nullptr;
    }
}

// A row under construction, its texts addressed by element suffix.
class RowTexts {
public:
    // Keeps a reference to the name list, so the list must outlive the row; the lists above are
    // statics, which satisfies that. Every text starts empty, and an element that no builder sets
    // reaches the output as an empty string.
    explicit RowTexts(const std::vector<std::string>& names) : m_names(names), m_texts(names.size())
    {
    }

    void set(std::string_view suffix, std::string text)
    {
        // Overwrites any earlier text of the same element; an unknown suffix throws from indexOf
        // before anything is stored.
        m_texts[indexOf(suffix)] = std::move(text);
    }
    const std::string& get(std::string_view suffix) const { return m_texts[indexOf(suffix)]; }
    // Moves the texts out, so it must be the last call: a get or set after it works on a
    // moved-from vector.
    ScheduleRow take() { return std::move(m_texts); }

private:
    // A linear search in which a name matches only when the suffix is its whole last "_" segment.
    // For example, "100" does not match "..._0100", because the character before it is '0' and not
    // '_'. The first matching name wins.
    std::size_t indexOf(std::string_view suffix) const
    {
        for (std::size_t i = 0; i < m_names.size(); ++i) {
            std::string_view name = m_names[i];
            if (name.size() > suffix.size() && name.ends_with(suffix) &&
                name[name.size() - suffix.size() - 1] == '_')
                return i;
        }
        // A suffix missing from the list is a mistake in this file's builders and not in the data,
        // which is why this is a logic_error and not an EDataExportError.
        throw std::logic_error("no schedule element " + std::string(suffix));
    }

    // Parallel to m_texts: index i of one belongs to index i of the other.
    const std::vector<std::string>& m_names;
    ScheduleRow m_texts;
};

// Acquisition dates before this one take the old-method elements, and fiscal years are tested
// against it too; the dereference depends on fromYmd accepting these fixed dates.
const Date kOldMethodsEnd = *Date::fromYmd(2007, 4, 1);
// From this acquisition date on, chooseRateTable defaults to the 200% table.
const Date k200PercentStart = *Date::fromYmd(2012, 4, 1);
// 1 with one decimal is 0.1, the residual share of cost for old straight-line assets.
const Rate kTenth{1, 1};
// 5 with two decimals is 0.05.
const Rate kFivePercent{5, 2};

// Every figure below that is truncated goes through this one call with mode 0, so changing the
// mode here changes all of them.
Amount truncated(Amount amount)
{
    return RoundAmount(0, amount);
}

std::string decimal(std::int64_t value)
{
    return std::to_string(value);
}

// Inclusive month count of the asset's period: start month 4 and end month 12 give 9. The end
// month is widened to 64 bits before the subtraction.
std::string monthsOf(const AssetRecord& asset)
{
    return decimal(std::int64_t{asset.SYOUKIKANEND} - asset.SYOUKIKANSTR + 1);
}

// The same inclusive count for the fiscal period of the context, from firstMonthNo to lastMonthNo.
std::string periodMonthsOf(const ScheduleContext& context)
{
    return decimal(std::int64_t{context.lastMonthNo} - context.firstMonthNo + 1);
}

// Marked noreturn, so figure() and buildScheduleRow need no return after their catch blocks. The
// message carries the asset's KANRI and the figure's label, and the detail argument is empty.
[[noreturn]] void throwAmountOutOfRange(const AssetRecord& asset, std::string_view what)
{
    throw EDataExportError("管理番号 " + std::to_string(asset.KANRI) + " の資産で、" +
                               std::string(what) + "が扱える金額の範囲を超えました。",
                           "", EDataExportError::ErrorCode::AmountOutOfRange);
}

// One figure of an asset's row; an overflow names the asset and the figure,
// so that the user can find the entry that cannot be right.
template <typename Compute>
Amount figure(const AssetRecord& asset, std::string_view what, Compute compute)
{
    // compute runs once. Only AmountOverflow is caught and reworded; any other exception,
    // including an EDataExportError raised inside, passes through unchanged.
    try {
        return compute();
    } catch (const AmountOverflow&) {
        throwAmountOutOfRange(asset, what);
    }
}

// Book value at period end plus the period's depreciation, for example 30,000 + 15,000 = 45,000;
// it feeds element 1600 and the five-percent test.
Amount bookValuePlusDepreciation(const AssetRecord& asset)
{
    return figure(asset, "期末帳簿価額と当期償却額の合計",
                  [&] { return asset.MATUMISYOUKIN + asset.SYOUKINKEI; });
}

// Cost times 0.05, for example 50,000 for a cost of 1,000,000.
Amount fivePercentOfCost(const AssetRecord& asset)
{
    return figure(asset, "取得価額の5%",
                  [&] { return truncated(asset.SYUTOKIN.times(kFivePercent)); });
}

// The asset's texts that reach the file.
enum class NameField { Kind, Detail };

// A name as it enters the file. XML cannot carry a control character other
// than TAB, LF and CR, so such a name stops the run, naming the asset and
// the field where the user can mend it.
std::string checkedName(const AssetRecord& asset, NameField field, std::string text)
{
    // The check runs on the text exactly as it will be written: fittedKind and fittedDetail pass
    // the cut name, while setNameLines passes the whole name. On failure the error gives the KANRI
    // and which of the two fields holds the character.
    if (hasForbiddenControlCharacter(text)) {
        const std::string_view fieldName = field == NameField::Kind ? "種類（勘定科目名）" : "名称";
        throw EDataExportError("管理番号 " + std::to_string(asset.KANRI) + " の資産の" +
                                   std::string(fieldName) +
                                   "に使用できない制御文字が含まれています。",
                               "", EDataExportError::ErrorCode::UnwritableText);
    }
    return text;
}

std::string fittedKind(const AssetRecord& asset)
{
    return checkedName(asset, NameField::Kind, FitLeft(asset.KNAME, kNameWidth));
}

std::string fittedDetail(const AssetRecord& asset)
{
    return checkedName(asset, NameField::Detail, FitLeft(asset.MEISYOU, kNameWidth));
}

// Only buildScheduleRow calls this, and only for sections 1 to 5, so a lump-sum asset without a
// date still gets a row; the error carries the asset name as its detail.
void requireAcquisitionDate(const AssetRecord& asset)
{
    if (asset.SYUTODATE.isNull())
        throw EDataExportError("取得年月が設定されていません。", "資産名:" + asset.MEISYOU,
                               EDataExportError::ErrorCode::MissingAcquisitionDate);
}

// Era name, era year, month and optionally day of the acquisition date into
// consecutive elements.
void setEraParts(RowTexts& row, const EraDateParts& parts,
                 std::initializer_list<std::string_view> suffixes)
{
    // The i-th suffix gets the i-th value, so three suffixes take era name, year and month and
    // leave out the day; pointers avoid copying the parts.
    const std::array<const std::string*, 4> values{&parts.eraName, &parts.eraYear, &parts.month,
                                                   &parts.day};
    std::size_t i = 0;
    for (auto suffix : suffixes)
        row.set(suffix, *values[i++]);
}

bool fiscalYearFrom2007(const ScheduleContext& context)
{
    // True only when both ends of the fiscal year fall on or after 2007-04-01; for a year that
    // ends before it, fivePercentReached is always false.
    return context.fiscalStart >= kOldMethodsEnd && context.fiscalEnd >= kOldMethodsEnd;
}

// The old methods stop depreciating at five percent of the cost: then only
// the year's depreciation is shown, as the final amount.
bool fivePercentReached(const AssetRecord& asset, const ScheduleContext& context)
{
    // The date test comes first, so for earlier years neither figure is computed and neither can
    // raise an overflow error. Example: a cost of 1,000,000 gives 50,000, and book value 30,000
    // plus depreciation 15,000 makes 45,000, so the stop is reached.
    return fiscalYearFrom2007(context) &&
           fivePercentOfCost(asset) >= bookValuePlusDepreciation(asset);
}

// The elements sections 1 and 2 share.
void setCommonDepreciationElements(RowTexts& row, const AssetRecord& asset,
                                   const ScheduleContext& context)
{
    // Computed once and written twice: 0410 to 0440 take the date with the day, and 0510 to 0530
    // take it without.
    const auto era = officialEraDateParts(asset.SYUTODATE);
    // Sections 1 and 2 write "2" here, while leaseRow and kintouRow write "1".
    row.set("ZOKUSEI", "2");
    row.set("0100", fittedKind(asset));
    row.set("0300", fittedDetail(asset));
    setEraParts(row, era, {"0410", "0420", "0430", "0440"});
    setEraParts(row, era, {"0510", "0520", "0530"});
    row.set("0540", monthsOf(asset));
    row.set("0550", periodMonthsOf(context));
    row.set("0600", decimal(asset.TAIYOUYY));
    // The cost goes to both 0700 and 0900, and the period-end book value to both 1000 and 1300.
    row.set("0700", asset.SYUTOKIN.formatHash());
    row.set("0900", asset.SYUTOKIN.formatHash());
    row.set("1000", asset.MATUMISYOUKIN.formatHash());
    row.set("1300", asset.MATUMISYOUKIN.formatHash());
    row.set("1400", asset.SYOUKINKEI.formatHash());
    row.set("1600", bookValuePlusDepreciation(asset).formatHash());
}

// The old methods' depreciation part; gives the suffix of the final amount.
std::string_view setOldMethodElements(RowTexts& row, const AssetRecord& asset,
                                      bool fivePercentHolds)
{
    // Once the stop is reached, only the year's depreciation is written, in 2400, and the rate and
    // amount elements 2000 to 2320 stay empty.
    if (fivePercentHolds) {
        row.set("2400", asset.SYOUKINKEI.formatZero());
        return "2400";
    }
    row.set("2000", registerRateText(asset.SYOURITU));
    row.set("2100", asset.FUTUSYOUKIN.formatHash());
    row.set("2220", asset.WARISYOUKIN.formatHash());
    // A fixed text, not a computed figure.
    row.set("2310", "(21)+(22)");
    row.set("2320", asset.SYOUKINKEI.formatZero());
    return "2320";
}

void copyFinalAmount(RowTexts& row, std::string_view from,
                     std::initializer_list<std::string_view> to)
{
    // Copied into a local first, because get returns a reference into the row that set then
    // writes; the copy keeps the source text intact even when from also appears among the targets.
    const std::string text = row.get(from);
    for (auto suffix : to)
        row.set(suffix, text);
}

ScheduleRow teigakuRow(const AssetRecord& asset, const ScheduleContext& context)
{
    RowTexts row(teigakuNames());
    setCommonDepreciationElements(row, asset, context);
    std::string_view finalAmount;
    // Acquired before 2007-04-01 takes the old method with a 10% residual. Example: a cost of
    // 1,000,000 puts the residual 100,000 in 1700 and 50,000 in 1800, and, unless the stop is
    // reached, 900,000 in 1900.
    if (asset.SYUTODATE < kOldMethodsEnd) {
        const Amount residual = figure(asset, "取得価額の10%（残存価額）",
                                       [&] { return truncated(asset.SYUTOKIN.times(kTenth)); });
        row.set("1700", residual.formatHash());
        row.set("1800", fivePercentOfCost(asset).formatHash());
        const bool reached = fivePercentReached(asset, context);
        if (!reached)
            row.set("1900", figure(asset, "取得価額から残存価額を引いた額", [&] {
                                return asset.SYUTOKIN - residual;
                            }).formatHash());
        finalAmount = setOldMethodElements(row, asset, reached);
    } else {
        row.set("2500", asset.KISOKIN.formatHash());
        row.set("2600", registerRateText(asset.SYOURITU));
        row.set("2700", asset.FUTUSYOUKIN.formatHash());
        row.set("2820", asset.WARISYOUKIN.formatHash());
        row.set("2900", asset.SYOUKINKEI.formatZero());
        finalAmount = "2900";
    }
    // Whichever element holds the final amount, 2320, 2400 or 2900, its text is repeated in 3000,
    // 3400 and 3500.
    copyFinalAmount(row, finalAmount, {"3000", "3400", "3500"});
    return row.take();
}

DecliningBalanceTable chooseRateTable(const AssetRecord& asset, const ScheduleContext& context)
{
    // A fiscal year ending before 2007-04-01 uses the 250% table whatever the flags say.
    if (context.fiscalEnd < kOldMethodsEnd)
        return DecliningBalanceTable::Rate250;
    // Acquired from 2012-04-01, the asset gets 200% unless TEIRITU250 is 1 and TEIRITU200 is not
    // 1; acquired earlier, it gets 250% unless TEIRITU200 is 1. For example, an asset from 2010
    // with both flags 0 gets Rate250, and one from 2013 with both flags 0 gets Rate200.
    if (asset.SYUTODATE >= k200PercentStart) {
        if (asset.TEIRITU250 == 1 && asset.TEIRITU200 != 1)
            return DecliningBalanceTable::Rate250;
        return DecliningBalanceTable::Rate200;
    }
    return asset.TEIRITU200 == 1 ? DecliningBalanceTable::Rate200 : DecliningBalanceTable::Rate250;
}

ScheduleRow teirituRow(const AssetRecord& asset, const ScheduleContext& context)
{
    RowTexts row(teirituNames());
    setCommonDepreciationElements(row, asset, context);
    // The TEIRITU250 flag value is written as a number whatever branch follows.
    row.set("0450", decimal(asset.TEIRITU250));
    row.set("1800", asset.KISOKIN.formatHash());
    std::string_view finalAmount;
    if (asset.SYUTODATE < kOldMethodsEnd) {
        row.set("1900", fivePercentOfCost(asset).formatHash());
        finalAmount = setOldMethodElements(row, asset, fivePercentReached(asset, context));
    } else {
        // A life outside the tables gives all-zero rates, so the guarantee amount is 0 and the
        // revised elements below are written only when the unadjusted amount is negative.
        const auto rates = decliningBalanceRates(chooseRateTable(asset, context), asset.TAIYOUYY);
        Amount guaranteeAmount;
        // With TEIRITU200 equal to 1, the guarantee amount is based on SYUTOKUKAGAKUCHOSEI and
        // truncated at once, and 0910 shows cost minus that amount. Otherwise it is cost times the
        // guarantee rate, kept untruncated for the comparison below and truncated only when
        // written to 2800.
        if (asset.TEIRITU200 == 1) {
            guaranteeAmount = figure(asset, "取得価額調整額×保証率（償却保証額）", [&] {
                return truncated(asset.SYUTOKUKAGAKUCHOSEI.times(rates.guarantee));
            });
            row.set("0910", figure(asset, "取得価額と取得価額調整額の差", [&] {
                                return asset.SYUTOKIN - asset.SYUTOKUKAGAKUCHOSEI;
                            }).formatHash());
        } else {
            guaranteeAmount = figure(asset, "取得価額×保証率（償却保証額）",
                                     [&] { return asset.SYUTOKIN.times(rates.guarantee); });
        }
        // Kept untruncated for the comparison; 2600 shows it truncated.
        const Amount unadjusted = figure(asset, "償却基礎金額×償却率（調整前償却額）",
                                         [&] { return asset.KISOKIN.times(asset.SYOURITU); });
        row.set("2500", registerRateText(asset.SYOURITU));
        row.set("2600", truncated(unadjusted).formatHash());
        // Table rates print with toFixed in their own decimals, five here and three for the
        // revised rate, while the register's rate in 2500 goes through registerRateText.
        row.set("2700", rates.guarantee.toFixed(5));
        row.set("2800", truncated(guaranteeAmount).formatHash());
        // Example: KISOKIN 600,000 at rate 0.250 gives 150,000, and a cost of 1,000,000 at
        // guarantee rate 0.04448 gives 44,480, so 2900 to 3100 stay empty; they are filled only
        // when the guarantee amount is the larger.
        if (guaranteeAmount > unadjusted) {
            // ISINPKAITEISYUTOKUKAGAKU equal to 1 selects the entered value instead of the stored
            // one.
            const Amount revisedCost = asset.ISINPKAITEISYUTOKUKAGAKU == 1
                                           ? asset.KAITEISYUTOKUKAGAKU_INPUT
                                           : asset.KAITEISYUTOKUKAGAKU;
            row.set("2900", revisedCost.formatHash());
            row.set("3000", rates.revised.toFixed(3));
            row.set("3100", asset.FUTUSYOUKIN.formatHash());
        }
        row.set("3220", asset.WARISYOUKIN.formatHash());
        row.set("3300", asset.SYOUKINKEI.formatZero());
        finalAmount = "3300";
    }
    // The final amount, in 2320, 2400 or 3300, is repeated in 3400, 3800 and 3900.
    copyFinalAmount(row, finalAmount, {"3400", "3800", "3900"});
    return row.take();
}

// Lease rows take no context and no rate table: only names, dates, cost, residual guarantee, their
// difference, life, months and depreciation.
ScheduleRow leaseRow(const AssetRecord& asset)
{
    RowTexts row(leaseNames());
    const auto era = officialEraDateParts(asset.SYUTODATE);
    row.set("ZOKUSEI", "1");
    row.set("0100", fittedKind(asset));
    row.set("0300", fittedDetail(asset));
    setEraParts(row, era, {"0410", "0420", "0430", "0440"});
    setEraParts(row, era, {"0510", "0520", "0530"});
    row.set("1700", asset.SYUTOKIN.formatHash());
    row.set("1800", asset.ZANKAHOSYOUGAKU.formatHash());
    // An overflow of this difference is reported under its own label through figure().
    row.set("1900", figure(asset, "取得価額から残価保証額を引いた額", [&] {
                        return asset.SYUTOKIN - asset.ZANKAHOSYOUGAKU;
                    }).formatHash());
    row.set("2420", decimal(asset.TAIYOUYY));
    row.set("2500", monthsOf(asset));
    row.set("2600", asset.FUTUSYOUKIN.formatHash());
    return row.take();
}

ScheduleRow kintouRow(const AssetRecord& asset)
{
    RowTexts row(kintouNames());
    row.set("ZOKUSEI", "1");
    row.set("0110", fittedKind(asset));
    row.set("0130", fittedDetail(asset));
    setEraParts(row, officialEraDateParts(asset.SYUTODATE), {"0210", "0220", "0230"});
    row.set("0300", asset.KISOKIN.formatHash());
    // Life in months, computed in 64 bits: a life of 5 years gives 60.
    row.set("0400", decimal(std::int64_t{asset.TAIYOUYY} * 12));
    row.set("0500", monthsOf(asset));
    row.set("0600", asset.SYOUKINKEI.formatHash());
    row.set("0700", asset.SYOUKINKEI.formatHash());
    return row.take();
}

// A name over two lines of the form: the first piece on the first line and
// the whole rest on the second, so that no part of a long name is dropped.
void setNameLines(RowTexts& row, const AssetRecord& asset, NameField field, std::string_view first,
                  std::string_view second)
{
    const std::string& name = field == NameField::Kind ? asset.KNAME : asset.MEISYOU;
    // The whole name reaches the file over the two lines.
    checkedName(asset, field, name);
    // Pieces are cut by kNameWidth, and pieces 1 onward are joined into the second line, so a name
    // split into A, B and C gives A on the first line and BC on the second.
    TMojiBunkatu splitter;
    splitter.SplitByLength(name, kNameWidth);
    const auto& pieces = splitter.Items();
    std::string rest;
    for (std::size_t i = 1; i < pieces.size(); ++i)
        rest += pieces[i];
    row.set(first, splitter.Item(0));
    row.set(second, rest);
}

// Names go over two lines each through setNameLines, instead of being cut to one width as in the
// other sections.
ScheduleRow shougakuRow(const AssetRecord& asset)
{
    RowTexts row(shougakuNames());
    setNameLines(row, asset, NameField::Kind, "0110", "0120");
    setNameLines(row, asset, NameField::Detail, "0310", "0320");
    setEraParts(row, officialEraDateParts(asset.SYUTODATE), {"0410", "0420", "0430"});
    row.set("0500", asset.SYUTOKIN.formatHash());
    row.set("0700", asset.SYUTOKIN.formatHash());
    return row.take();
}

// No name, no acquisition-date check: only the base amount, the months and the depreciation, the
// last of them twice.
ScheduleRow ikkatuRow(const AssetRecord& asset)
{
    RowTexts row(ikkatuNames());
    row.set("0200", asset.KISOKIN.formatHash());
    row.set("0300", monthsOf(asset));
    row.set("0400", asset.SYOUKINKEI.formatHash());
    row.set("0500", asset.SYOUKINKEI.formatHash());
    return row.take();
}

// One third of an amount, exact, taken to four decimals (nearest; a third
// never ends on a tie).
Amount oneThird(Amount amount)
{
    // units() counts the smallest unit of Amount. Integer division truncates toward zero and the
    // remainder keeps the dividend's sign, so a remainder of 2 or -2 moves the third away from
    // zero. Example: 11 units give 3 rest 2, hence 4; -11 gives -3 rest -2, hence -4; 10 gives 3
    // rest 1 and stays 3.
    std::int64_t units = amount.units();
    std::int64_t third = units / 3;
    std::int64_t rest = units % 3;
    if (rest == 2)
        ++third;
    else if (rest == -2)
        --third;
    return Amount::fromUnits(third);
}

}  // namespace

std::int32_t methodOfSection(int section)
{
    // Indexed by section - 1: section 3 gives 6 and section 6 gives 4; a section outside 1 ..
    // kScheduleSections gives 0.
    static constexpr std::array<std::int32_t, kScheduleSections> kMethods{1, 2, 6, 3, 5, 4};
    if (section < 1 || section > kScheduleSections)
        return 0;
    return kMethods[static_cast<std::size_t>(section - 1)];
}

// The span views a static list, so it stays valid for the rest of the program; an unknown section
// gives an empty span.
std::span<const std::string> scheduleElementNames(int section)
{
    const auto* names = namesOf(section);
    if (!names)
        return {};
    return *names;
}

std::span<const std::string> ikkatuToukiElementNames()
{
    return ikkatuToukiNames();
}

ScheduleRow buildScheduleRow(int section, const AssetRecord& asset, const ScheduleContext& context)
{
    // Section 6 is exempt from the acquisition-date check, and any other number returns an empty
    // row without a check.
    if (section >= 1 && section <= 5)
        requireAcquisitionDate(asset);
    // Overflows that figure() has already reworded arrive as EDataExportError and pass on; only
    // those from unlabelled arithmetic reach the catch below.
    try {
        switch (section) {
            case 1:
                return teigakuRow(asset, context);
            case 2:
                return teirituRow(asset, context);
            case 3:
                return leaseRow(asset);
            case 4:
                return kintouRow(asset);
            case 5:
                return shougakuRow(asset);
            case 6:
                return ikkatuRow(asset);
            default:
                return {};
        }
    } catch (const AmountOverflow&) {
        // A figure without a name of its own still names the asset.
        throwAmountOutOfRange(asset, "金額の計算");
    }
}

Amount addToLumpSumTotal(Amount total, const AssetRecord& asset)
{
    // Called once per lump-sum asset with the running total; an overflow names the asset whose
    // KISOKIN pushed the sum out of range.
    return figure(asset, "一括償却資産の償却基礎金額の合計", [&] { return total + asset.KISOKIN; });
}

std::vector<std::string> ikkatuToukiTexts(Amount kisokinSum, std::int32_t roundingMode)
{
    // The third is formed exactly first and only then rounded with the caller's mode; for example,
    // a sum of 1,000,000 gives 333,333.3333 before rounding.
    const std::string share = RoundAmount(roundingMode, oneThird(kisokinSum)).formatHash();
    // Sized by the summary name list so the texts line up with it: 0200 gets the sum, 0300 gets
    // "12", 0400 and 0500 get the same share, and 0600 to 1000 stay empty.
    std::vector<std::string> texts(ikkatuToukiNames().size());
    texts[0] = kisokinSum.formatHash();
    texts[1] = "12";
    texts[2] = share;
    texts[3] = share;
    return texts;
}

}  // namespace rendo
