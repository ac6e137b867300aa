/*
 * Generates repeatable sample data for fixed-asset registers: companies, account and branch lists,
 * an operator, licences and asset rows, all from one seed. Each public maker seeds its own
 * SampleRandom through streamSeed with its own stream number (company n uses 2n, its assets 2n+1,
 * names 0x10001 to 0x10003, the later showcase rows 0x20000+n), so one register's size never
 * shifts another's data. makeSampleAssets first turns a fixed list of showcase Drafts into rows
 * and then draws the rest with drawDraft. AssetMaker converts each Draft into a SampleAsset,
 * picking a depreciation routine by method and then filling optional columns by chance. The
 * company's KISHU and KIMATU bound every acquisition date and month count, so assets are made for
 * a company already built by makeSampleCompany.
 */
#include "sample/SampleData.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <span>
#include <string_view>

#include "sample/SampleRandom.h"

namespace rendo::sample {
namespace {

// An impossible day yields a default Date instead of failing, so callers pass days that exist;
// addMonths clamps the day for that reason.
Date ymd(int year, int month, int day)
{
    return Date::fromYmd(year, month, day).value_or(Date());
}

// Works on one running month count so that year carries need no special case; for example
// 2024-01-31 plus one month gives total 2024*12+0+1, so year 2024, month 2, day min(31, 29) = 29.
Date addMonths(Date date, int months)
{
    const Date::Ymd d = date.ymd();
    const int total = d.year * 12 + (d.month - 1) + months;
    const int year = total / 12;
    const int month = total % 12 + 1;
    return ymd(year, month, std::min(d.day, Date::daysInMonth(year, month)));
}

// A running month index that ignores the day, so the difference of two dates counts calendar
// months: 2024-04 minus 2023-10 gives 6.
int monthNumber(Date date)
{
    const Date::Ymd d = date.ymd();
    return d.year * 12 + d.month - 1;
}

// Separate streams for the companies and for each register, so that adding
// data sets or assets never changes what the others hold.
std::uint32_t streamSeed(std::uint32_t seed, std::uint32_t stream)
{
    // The stream number is multiplied in and then spread by xor-shift and multiply rounds, so
    // stream 2 and stream 3 of one seed give unrelated seeds.
    std::uint32_t x = seed ^ (stream * 0x9E3779B9u);
    x ^= x >> 16;
    x *= 0x7FEB352Du;
    x ^= x >> 15;
    x *= 0x846CA68Bu;
    x ^= x >> 16;
    return x;
}

// ---- Companies -----------------------------------------------------------

struct CompanyName {
    std::string_view name;
    std::string_view kana;
    std::string_view business;
};

// Data set 1 and data sets 4 onward take their names from here through the shuffled order of
// companyName.
constexpr std::array<CompanyName, 10> kCompanies{{
    {"株式会社山田製作所", "ｶﾌﾞｼｷｶﾞｲｼｬﾔﾏﾀﾞｾｲｻｸｼｮ", "金属製品製造業"},
    {"株式会社さくら商事", "ｶﾌﾞｼｷｶﾞｲｼｬｻｸﾗｼｮｳｼﾞ", "卸売業"},
    {"株式会社北斗運輸", "ｶﾌﾞｼｷｶﾞｲｼｬﾎｸﾄｳﾝﾕ", "道路貨物運送業"},
    {"株式会社みどり建設", "ｶﾌﾞｼｷｶﾞｲｼｬﾐﾄﾞﾘｹﾝｾﾂ", "総合工事業"},
    {"株式会社青葉フーズ", "ｶﾌﾞｼｷｶﾞｲｼｬｱｵﾊﾞﾌｰｽﾞ", "食料品製造業"},
    {"株式会社東邦システム", "ｶﾌﾞｼｷｶﾞｲｼｬﾄｳﾎｳｼｽﾃﾑ", "情報サービス業"},
    {"株式会社丸和不動産", "ｶﾌﾞｼｷｶﾞｲｼｬﾏﾙﾜﾌﾄﾞｳｻﾝ", "不動産賃貸業"},
    {"株式会社中央精機", "ｶﾌﾞｼｷｶﾞｲｼｬﾁｭｳｵｳｾｲｷ", "機械器具製造業"},
    {"株式会社ひかり電機", "ｶﾌﾞｼｷｶﾞｲｼｬﾋｶﾘﾃﾞﾝｷ", "電気工事業"},
    {"株式会社松本工務店", "ｶﾌﾞｼｷｶﾞｲｼｬﾏﾂﾓﾄｺｳﾑﾃﾝ", "職別工事業"},
}};

// Names an XML writer must escape.
constexpr std::array<CompanyName, 4> kMarkedCompanies{{
    {"株式会社A&Sトレーディング", "ｶﾌﾞｼｷｶﾞｲｼｬｴｰｱﾝﾄﾞｴｽﾄﾚｰﾃﾞｨﾝｸﾞ", "貿易業"},
    {"株式会社\"匠\"ホームズ", "ｶﾌﾞｼｷｶﾞｲｼｬﾀｸﾐﾎｰﾑｽﾞ", "住宅建築業"},
    {"株式会社D'sキッチン", "ｶﾌﾞｼｷｶﾞｲｼｬﾃﾞｨｰｽﾞｷｯﾁﾝ", "飲食店"},
    {"株式会社K&M<ケイ・アンド・エム>", "ｶﾌﾞｼｷｶﾞｲｼｬｹｲｱﾝﾄﾞｴﾑ", "広告業"},
}};

// Only data set 3 takes a name from here, always at ordinal 0.
constexpr std::array<CompanyName, 3> kMedicalCorporations{{
    {"医療法人社団健生会", "ｲﾘｮｳﾎｳｼﾞﾝｼｬﾀﾞﾝｹﾝｾｲｶｲ", "病院"},
    {"医療法人さくら歯科クリニック", "ｲﾘｮｳﾎｳｼﾞﾝｻｸﾗｼｶｸﾘﾆｯｸ", "歯科診療所"},
    {"医療法人社団青樹会", "ｲﾘｮｳﾎｳｼﾞﾝｼｬﾀﾞﾝｾｲｼﾞｭｶｲ", "一般診療所"},
}};

struct Address {
    std::string_view post;
    std::string_view line1;
    std::string_view line2;
    std::string_view tel;
};

// One address is picked per company from the company's stream; an empty second line stands for
// none.
constexpr std::array<Address, 6> kAddresses{{
    {"100-0005", "東京都千代田区丸の内1-1-1", "丸の内ビル5階", "03-3211-5678"},
    {"530-0001", "大阪府大阪市北区梅田2-4-9", "", "06-6345-6789"},
    {"460-0008", "愛知県名古屋市中区栄3-15-33", "栄ビル8階", "052-245-6789"},
    {"812-0011", "福岡県福岡市博多区博多駅前2-1-1", "", "092-456-7890"},
    {"060-0001", "北海道札幌市中央区北一条西4-2", "", "011-567-8901"},
    {"980-0021", "宮城県仙台市青葉区中央1-3-1", "アエル12階", "022-678-9012"},
}};

// The position of number among its kind's names in a seed-shuffled order, so
// that the data sets of one installation differ in name.
template <std::size_t N>
const CompanyName& companyName(const std::array<CompanyName, N>& names, int ordinal,
                               std::uint32_t seed, int& round)
{
    // The shuffle depends only on seed, not on ordinal, so every ordinal of one seed sees the same
    // order and ordinals below N never share a name.
    std::array<std::size_t, N> order{};
    for (std::size_t i = 0; i < N; ++i) {
        order[i] = i;
    }
    SampleRandom random(seed);
    for (std::size_t i = N - 1; i > 0; --i) {
        std::swap(order[i], order[random.below(static_cast<std::uint32_t>(i + 1))]);
    }
    // round counts how often the list has wrapped: with N = 10, ordinal 23 gives round 2 and the
    // name at order[3].
    round = ordinal / static_cast<int>(N);
    return names[order[static_cast<std::size_t>(ordinal) % N]];
}

// ---- Accounts and kinds of assets ----------------------------------------

const std::vector<SampleAccount>& assetAccounts()
{
    // Built once on first call; sampleAccounts copies it, so callers never change the shared list.
    static const std::vector<SampleAccount> accounts{
        {"建物", "211", "ﾀﾃﾓﾉ"},
        {"建物附属設備", "212", "ﾀﾃﾓﾉﾌｿﾞｸｾﾂﾋﾞ"},
        {"構築物", "213", "ｺｳﾁｸﾌﾞﾂ"},
        {"機械装置", "214", "ｷｶｲｿｳﾁ"},
        {"車両運搬具", "215", "ｼｬﾘｮｳｳﾝﾊﾟﾝｸﾞ"},
        {"工具器具備品", "216", "ｺｳｸﾞｷｸﾞﾋﾞﾋﾝ"},
        {"リース資産", "217", "ﾘｰｽｼｻﾝ"},
        // Longer than the 16 bytes the schedules keep, cut inside "機".
        {"工具器具備品(IT機器)", "218", "ｺｳｸﾞｷｸﾞﾋﾞﾋﾝｱｲﾃｨｰｷｷ"},
        {"ソフトウェア", "221", "ｿﾌﾄｳｪｱ"},
        {"一括償却資産", "231", "ｲｯｶﾂｼｮｳｷｬｸｼｻﾝ"},
        {"開業費", "241", "ｶｲｷﾞｮｳﾋ"},
        {"創立費", "242", "ｿｳﾘﾂﾋ"},
        {"開発費", "243", "ｶｲﾊﾂﾋ"},
        {"長期前払費用", "251", "ﾁｮｳｷﾏｴﾊﾞﾗｲﾋﾖｳ"},
    };
    return accounts;
}

const std::vector<SampleAccount>& medicalAccounts()
{
    // Appended after the asset accounts for medical corporations only.
    static const std::vector<SampleAccount> accounts{
        {"医療用器械備品", "219", "ｲﾘｮｳﾖｳｷｶｲﾋﾞﾋﾝ"},
        {"前期繰越利益", "522", "ｾﾞﾝｷｸﾘｺｼﾘｴｷ"},
        {"給料", "611", "ｷｭｳﾘｮｳ"},
        {"賞与", "612", "ｼｮｳﾖ"},
        {"賞与引当金繰入額", "613", "ｼｮｳﾖﾋｷｱﾃｷﾝｸﾘｲﾚｶﾞｸ"},
        {"退職給付費用", "614", "ﾀｲｼｮｸｷｭｳﾌﾋﾖｳ"},
    };
    return accounts;
}

// One row of kinds(). method and otherMethod are the codes AssetMaker::make switches on (1
// straight line, 2 declining balance, 3 and 6 equal parts, 4 lump sum, any other small amount);
// lives, the cost range and names are what drawDraft and drawName draw from.
struct AssetKind {
    std::string_view account;
    int method;       // the usual method
    int otherMethod;  // drawn now and then instead (0: none)
    std::vector<int> lives;
    std::int64_t lowCost;
    std::int64_t highCost;
    std::int64_t costStep;
    std::vector<std::string_view> names;
    int weight;         // among the kinds drawn for an ordinary company
    int medicalWeight;  // among those of a medical corporation
};

// Used as a position in kinds() and in AssetMaker's serial counters, so the order here must match
// the rows of kinds() exactly; KindCount sizes those arrays.
enum Kind : std::size_t {
    Building,
    BuildingFixture,
    Structure,
    Machine,
    Vehicle,
    Equipment,
    ItEquipment,
    Software,
    MedicalEquipment,
    Lease,
    LumpSum,
    OpeningCost,
    FoundingCost,
    DevelopmentCost,
    LongTermPrepaid,
    SmallAmount,
    KindCount
};

// A weight of 0 means the kind is never drawn for that kind of company: machines for medical
// corporations, medical equipment for the others. Equipment and SmallAmount share an account but
// differ in method and cost range.
const std::vector<AssetKind>& kinds()
{
    // clang-format off
    static const std::vector<AssetKind> table{
        {"建物", 1, 0, {22, 24, 31, 38, 47, 50}, 5'000'000, 150'000'000, 10'000,
         {"本社事務所", "第二倉庫", "社員寮", "店舗", "工場棟", "研修センター"}, 6, 6},
        {"建物附属設備", 1, 2, {6, 8, 10, 13, 15, 18}, 300'000, 9'000'000, 1'000,
         {"空調設備", "電気設備工事", "給排水設備", "防犯カメラ設備", "LED照明設備",
          "昇降機設備"}, 10, 10},
        {"構築物", 1, 2, {10, 15, 20, 30}, 500'000, 12'000'000, 1'000,
         {"駐車場舗装工事", "外構フェンス", "広告塔", "緑化設備"}, 5, 4},
        {"機械装置", 2, 1, {7, 8, 9, 10, 12}, 1'000'000, 35'000'000, 1'000,
         {"NC旋盤", "マシニングセンタ", "射出成形機", "自動包装機", "エアコンプレッサー",
          "食品加工機"}, 10, 0},
        {"車両運搬具", 2, 1, {2, 3, 4, 5, 6}, 800'000, 6'500'000, 1'000,
         {"営業車", "2tトラック", "フォークリフト", "軽バン", "役員車"}, 8, 4},
        {"工具器具備品", 2, 1, {2, 3, 4, 5, 6, 8, 10}, 300'000, 3'500'000, 100,
         {"応接セット", "デジタル複合機", "金型", "陳列棚", "耐火金庫", "冷蔵ショーケース"},
         10, 8},
        {"工具器具備品(IT機器)", 2, 0, {4, 5}, 200'000, 2'500'000, 100,
         {"ノートパソコン", "ファイルサーバー", "ネットワーク機器一式", "デスクトップPC"}, 6, 6},
        {"ソフトウェア", 1, 0, {3, 5}, 500'000, 12'000'000, 1'000,
         {"販売管理システム", "会計システム", "自社ウェブサイト", "顧客管理システム",
          "生産管理システム"}, 6, 6},
        {"医療用器械備品", 2, 0, {4, 5, 6}, 1'000'000, 25'000'000, 1'000,
         {"超音波診断装置", "電子カルテシステム", "内視鏡システム", "X線撮影装置",
          "歯科用ユニット"}, 0, 20},
        {"リース資産", 6, 0, {3, 4, 5, 6, 7}, 1'000'000, 9'000'000, 1'000,
         {"リース複合機", "リース車両", "リースPC一式", "POSレジシステム", "リース空調機"},
         8, 8},
        {"一括償却資産", 4, 0, {3}, 100'000, 199'999, 1,
         {"パソコン", "事務机", "書庫", "タブレット端末", "業務用エアコン", "応接椅子"}, 8, 8},
        {"開業費", 3, 0, {5}, 200'000, 3'000'000, 1, {"開業準備費用", "開業時広告宣伝費"}, 1, 1},
        {"創立費", 3, 0, {5}, 200'000, 1'500'000, 1, {"会社設立費用", "設立登記費用"}, 1, 1},
        {"開発費", 3, 0, {5}, 500'000, 5'000'000, 1, {"新製品開発費", "新市場開拓費"}, 1, 1},
        {"長期前払費用", 3, 0, {5}, 300'000, 3'000'000, 1,
         {"建物賃借権利金", "共同施設負担金"}, 1, 1},
        {"工具器具備品", 5, 0, {2, 4, 5, 6}, 10'000, 299'000, 100,
         {"レーザープリンター", "デジタルカメラ", "電子レンジ", "事務椅子", "空気清浄機",
          "プロジェクター"}, 10, 10},
    };
    // clang-format on
    return table;
}

// ---- Rates -----------------------------------------------------------------

// Straight-line rate in thousandths: the new table rounds 1/life up, the old
// one down.
int straightRate(int life, bool oldRules)
{
    // Example, life 6: the new table gives (1000+5)/6 = 167, the old one 1000/6 = 166; a life of
    // zero or less yields rate 0.
    if (life <= 0) {
        return 0;
    }
    return oldRules ? 1000 / life : (1000 + life - 1) / life;
}

// Declining-balance rate in thousandths: percent (250 or 200) of the
// straight-line rate, rounded half up, at most 1.000.
int decliningRate(int life, int percent)
{
    if (life <= 0) {
        return 0;
    }
    // percent/100 times 1000/life, rounded half up by doubling both sides: life 8 at 250 gives
    // (5000+8)/16 = 313 from 312.5, life 10 at 200 gives 4010/20 = 200, and life 2 at 250 gives
    // 1250, capped to 1000.
    const int rate = (percent * 20 + life) / (2 * life);
    return std::min(rate, 1000);
}

// The old declining-balance rates of the lives used here.
int oldDecliningRate(int life)
{
    static constexpr std::array<std::pair<int, int>, 21> table{{
        {2, 684}, {3, 536},  {4, 438},  {5, 369},  {6, 319},  {7, 280},  {8, 250},
        {9, 226}, {10, 206}, {12, 175}, {13, 162}, {15, 142}, {18, 120}, {20, 109},
        {22, 99}, {24, 92},  {30, 74},  {31, 72},  {38, 59},  {47, 48},  {50, 45},
    }};
    // A life not in the table falls back to the 200% formula rather than failing.
    for (const auto& [years, rate] : table) {
        if (years == life) {
            return rate;
        }
    }
    return decliningRate(life, 200);
}

Rate thousandths(int rate)
{
    // Every rate here is an integer count of thousandths, hence the fixed 3.
    return Rate(rate, 3);
}

// ---- One asset ---------------------------------------------------------------

const Date kOldRulesEnd = ymd(2007, 4, 1);
// The eras split at these two dates: Old before kOldRulesEnd, Rate250 up to the day before
// kRate200From, Rate200 from kRate200From on.
const Date kRate200From = ymd(2012, 4, 1);

enum class Era { Old, Rate250, Rate200 };

// Picks a date inside the era's span; the Rate200 span ends at the company's year end, so no asset
// is acquired after the register's year.
Date acquisitionIn(Era era, const SampleCompany& company, SampleRandom& random)
{
    switch (era) {
        case Era::Old:
            return random.dateBetween(ymd(1990, 4, 1), kOldRulesEnd.addDays(-1));
        case Era::Rate250:
            return random.dateBetween(kOldRulesEnd, kRate200From.addDays(-1));
        case Era::Rate200:
            break;
    }
    return random.dateBetween(kRate200From, company.KIMATU);
}

// What is fixed before the amounts are worked out.
struct Draft {
    // Drafts from drawDraft and showcaseDraft both replace these defaults; the remaining fields
    // force the rare cases the showcase rows need.
    Kind kind = Building;
    int method = 1;
    Era era = Era::Rate200;
    std::optional<Date> acquired;
    int life = 0;
    std::int64_t cost = 0;
    // Forced cases of the first rows.
    int keeps250 = -1;  // -1: draw
    // Same convention as keeps250: -1 lets declining() draw it, 0 or 1 forces it.
    int uses200 = -1;
    // Forces the revised-cost branch of declining() even before the switch year, and always marks
    // the revised cost as entered.
    bool enteredRevisedCost = false;
    // Forces a residual guarantee on a lease row instead of leaving it to chance.
    bool residualGuarantee = false;
    // >= 0: book value plus the year's depreciation is 5% of the cost plus
    // this many yen (old rules only).
    std::int64_t fivePercentExcess = -1;
    // The optional columns (flags, special and adjusted amounts) NULL.
    bool nullOptional = false;
    // Blanks the amount columns and sets the asset's nullAmounts flag after everything else is
    // computed.
    bool nullAmounts = false;
    // Clears the account name and writes kMissingAccountCode in its place.
    bool missingAccount = false;
    // A string_view, so the text it points to must outlive the call to make, which copies it into
    // the asset.
    std::string_view account;  // empty: the kind's
    std::string_view name;
};

// closing is the year-end value before extra is taken off; make stores closing minus extra as the
// year-end value and ordinary plus extra as the year's total.
struct Amounts {
    std::int64_t closing = 0;
    std::int64_t base = 0;
    std::int64_t ordinary = 0;
    std::int64_t extra = 0;
    int rate = 0;
};

// Months of the register before the current year, the month of acquisition
// counted whole.
int monthsBefore(Date acquired, const SampleCompany& company)
{
    // Example: KISHU 2024-04-01 and acquired 2023-10-15 give (2024*12+3) - (2023*12+9) = 6;
    // anything acquired on or after KISHU gives 0.
    return acquired < company.KISHU ? monthNumber(company.KISHU) - monthNumber(acquired) : 0;
}

// The year's depreciation months: from the month of acquisition in the year.
int firstMonthOfYear(Date acquired, const SampleCompany& company)
{
    // Example: acquired 2024-06-20 with KISHU 2024-04-01 gives 2+1 = 3, so make counts months 3 to
    // 12, ten months; the clamp keeps dates outside the year within 1 to 12.
    if (acquired < company.KISHU) {
        return 1;
    }
    return std::clamp(monthNumber(acquired) - monthNumber(company.KISHU) + 1, 1, 12);
}

// Takes the months of the partial year first and then each whole year. Example: cost 1,000,000,
// rate 200, before 18: 1,000,000 - 1,000,000*200*6/12,000 = 900,000, then one year leaves 720,000.
// The result never drops below 1 yen for a positive cost, nor below 0 for a zero cost.
std::int64_t decliningOpening(std::int64_t cost, int rate, int before)
{
    std::int64_t value = cost;
    value -= value * rate * (before % 12) / 12'000;
    for (int year = 0; year < before / 12 && value > 1; ++year) {
        value -= value * rate / 1000;
    }
    return std::max<std::int64_t>(value, std::min<std::int64_t>(cost, 1));
}

// Months until the old declining balance reaches 5% of the cost.
std::int64_t oldDecliningMonths(std::int64_t cost, int rate)
{
    // Counts whole years only, so the result is a multiple of 12; a zero rate gives 0 and the
    // 1200-month cap stops a rate too small to reach the floor.
    const std::int64_t floor = cost * 5 / 100;
    std::int64_t value = cost;
    std::int64_t months = 0;
    while (value > floor && rate > 0 && months < 1200) {
        value -= value * rate / 1000;
        months += 12;
    }
    return months;
}

// The old rules: depreciation down to 5% of the cost (reached after
// reachMonths), then the rest but one yen in five equal yearly parts.
// opening is the value at the start of the year while the first phase lasts.
void oldRules(std::int64_t cost, int months, int before, std::int64_t reachMonths,
              std::int64_t opening, std::int64_t yearly, Amounts& out)
{
    // Before reachMonths the year's depreciation may not go below the floor; after it, the opening
    // argument is ignored and rebuilt from the yearly parts. Example: cost 1,000,000 gives floor
    // 50,000 and part 9,999; two years past the floor the opening is 30,002, the depreciation
    // 9,999 and the closing 20,003.
    const std::int64_t floor = cost * 5 / 100;
    if (before < reachMonths) {
        out.ordinary = std::min(yearly * months / 12, opening - floor);
    } else {
        const std::int64_t part = std::max<std::int64_t>((floor - 1) / 5, 0);
        const std::int64_t yearsSince = (before - reachMonths) / 12;
        opening =
            std::max<std::int64_t>(floor - part * yearsSince, std::min<std::int64_t>(cost, 1));
        // Taking at most opening - 1 leaves the one yen that stays on the books.
        out.ordinary = std::min(part, opening - 1);
    }
    // A zero-cost row or an opening at the floor would otherwise give a negative depreciation.
    out.ordinary = std::max<std::int64_t>(out.ordinary, 0);
    out.closing = opening - out.ordinary;
}

// Keeps the company and the random stream by reference, so it must not outlive them; every random
// draw in make shifts all later rows, so the order of the draws is part of the output.
class AssetMaker {
public:
    AssetMaker(const SampleCompany& company, SampleRandom& random)
        : m_company(company), m_random(random)
    {
    }

    SampleAsset make(const Draft& draft)
    {
        const AssetKind& kind = kinds()[draft.kind];
        SampleAsset asset;
        // Numbers rows per kind: the first Building is 10001, the first Equipment 60001, the
        // second Equipment 60002.
        asset.KANRI = static_cast<std::int32_t>((draft.kind + 1) * 10'000) + ++m_serial[draft.kind];
        asset.account = std::string(draft.account.empty() ? kind.account : draft.account);
        asset.GSHOUHOU = draft.method;
        asset.SYUTODATE = draft.acquired;
        asset.TAIYOUYY = draft.life;
        asset.SYUTOKIN = Amount::fromYen(draft.cost);
        asset.MEISYOU = std::string(draft.name);

        // A draft without a date counts as acquired at the start of the year.
        const Date acquired = draft.acquired.value_or(m_company.KISHU);
        asset.SYOUKIKANSTR = firstMonthOfYear(acquired, m_company);
        asset.SYOUKIKANEND = 12;
        // Example: SYOUKIKANSTR 3 gives 12 - 3 + 1 = 10 months of depreciation in the year.
        const int months = asset.SYOUKIKANEND - asset.SYOUKIKANSTR + 1;
        const int before = monthsBefore(acquired, m_company);

        Amounts amounts;
        switch (draft.method) {
            case 1:
                straightLine(draft, months, before, amounts);
                break;
            case 2:
                declining(draft, acquired, months, before, asset, amounts);
                break;
            case 3:
            case 6:
                equalParts(draft, months, before, asset, amounts);
                break;
            case 4:
                lumpSum(draft, before, amounts);
                break;
            default:
                smallAmount(draft, amounts);
                break;
        }
        // Runs after the method's routine and overwrites its amounts for the rows that ask for it.
        if (draft.fivePercentExcess >= 0) {
            atFivePercent(draft, amounts);
        }
        asset.KISOKIN = Amount::fromYen(amounts.base);
        asset.SYOURITU = thousandths(amounts.rate);
        asset.FUTUSYOUKIN = Amount::fromYen(amounts.ordinary);
        asset.SYOUKINKEI = Amount::fromYen(amounts.ordinary + amounts.extra);
        asset.MATUMISYOUKIN = Amount::fromYen(amounts.closing - amounts.extra);
        // A nonzero special depreciation is always written; a zero one is sometimes left null.
        if (amounts.extra != 0 || !m_random.chance(20)) {
            asset.WARISYOUKIN = Amount::fromYen(amounts.extra);
        }
        // Only values still unset after declining() are touched: most become 0, some stay null.
        if (!asset.TEIRITU250 && !m_random.chance(15)) {
            asset.TEIRITU250 = 0;
        }
        if (!asset.TEIRITU200 && !m_random.chance(15)) {
            asset.TEIRITU200 = 0;
        }
        optionalZeros(asset);
        note(asset);
        // Applied after the random fills, so the same draws happen with or without the flag and
        // the stream stays aligned.
        if (draft.nullOptional) {
            asset.WARISYOUKIN.reset();
            asset.TEIRITU250.reset();
            asset.TEIRITU200.reset();
            asset.SYUTOKUKAGAKUCHOSEI.reset();
            asset.KAITEISYUTOKUKAGAKU.reset();
            asset.ISINPKAITEISYUTOKUKAGAKU.reset();
            asset.KAITEISYUTOKUKAGAKU_INPUT.reset();
            asset.ZANKAHOSYOUGAKU.reset();
        }
        if (draft.nullAmounts) {
            asset.nullAmounts = true;
            asset.SYUTOKIN = Amount();
            asset.MATUMISYOUKIN = Amount();
            asset.SYOUKINKEI = Amount();
            asset.KISOKIN = Amount();
            asset.FUTUSYOUKIN = Amount();
        }
        if (draft.missingAccount) {
            asset.account.clear();
            asset.KCODE = kMissingAccountCode;
        }
        return asset;
    }

    // The rare oddities of a real register, on drawn rows only.
    void oddities(SampleAsset& asset)
    {
        const std::uint32_t draw = m_random.below(1000);
        if (draw < 10 && (asset.GSHOUHOU == 1 || asset.GSHOUHOU == 2)) {
            // A correction row: a negative depreciation that puts value back.
            const Amount back = Amount::fromYen(m_random.between(1, 50) * 1000);
            // The year-end value gains the year's whole depreciation plus back. Example: total
            // 100,000 and year end 400,000 with back 20,000 give year end 520,000 and a
            // depreciation of -20,000.
            asset.MATUMISYOUKIN += asset.SYOUKINKEI + back;
            asset.FUTUSYOUKIN = -back;
            asset.SYOUKINKEI = -back;
        } else if (draw < 15) {
            // Received without cost.
            asset.SYUTOKIN = Amount();
            asset.KISOKIN = Amount();
            asset.MATUMISYOUKIN = Amount();
            asset.SYOUKINKEI = Amount();
            asset.FUTUSYOUKIN = Amount();
        } else if (draw < 25 && !asset.SYOUKINKEI.isZero()) {
            // Half a yen, for the rounding of the whole-yen patterns.
            const Amount half = Amount::fromUnits(5000);
            asset.FUTUSYOUKIN += half;
            asset.SYOUKINKEI += half;
            asset.MATUMISYOUKIN -= half;
        } else if (draw < 30) {
            asset.MEISYOU.reset();
        } else if (draw < 35 && asset.GSHOUHOU == 4) {
            // The lump-sum schedule is the one that reads no acquisition date.
            asset.SYUTODATE.reset();
        }
    }

private:
    void straightLine(const Draft& draft, int months, int before, Amounts& out)
    {
        // The old rules depreciate 90% of the cost down to a 5% floor. reach is the months to that
        // floor, rounded up: cost 10,000,000 at life 10 gives yearly 900,000 and reach
        // ceil(9,500,000*12/900,000) = 127; a zero yearly amount sets reach so high that the
        // second phase never starts.
        const bool old = draft.era == Era::Old;
        out.rate = straightRate(draft.life, old);
        if (old) {
            out.base = draft.cost * 9 / 10;
            const std::int64_t yearly = out.base * out.rate / 1000;
            const std::int64_t floor = draft.cost * 5 / 100;
            const std::int64_t reach =
                yearly > 0 ? ((draft.cost - floor) * 12 + yearly - 1) / yearly : 1'000'000;
            const std::int64_t opening =
                draft.cost - std::min(yearly * before / 12, draft.cost - floor);
            oldRules(draft.cost, months, before, reach, opening, yearly, out);
            return;
        }
        // Example: cost 1,200,000, life 5, rate 200, 54 months before and 12 in the year: yearly
        // 240,000, opening 120,000, depreciation capped at 119,999, closing 1.
        out.base = draft.cost;
        const std::int64_t yearly = draft.cost * out.rate / 1000;
        const std::int64_t opening = std::max<std::int64_t>(draft.cost - yearly * before / 12,
                                                            std::min<std::int64_t>(draft.cost, 1));
        out.ordinary = std::clamp<std::int64_t>(yearly * months / 12, 0,
                                                std::max<std::int64_t>(opening - 1, 0));
        out.closing = opening - out.ordinary;
        specialDepreciation(draft, before, out);
    }

    void declining(const Draft& draft, Date acquired, int months, int before, SampleAsset& asset,
                   Amounts& out)
    {
        // Old declining balance: the opening never goes below the floor, the yearly amount is the
        // opening times the rate, and base ends up equal to the opening.
        if (draft.era == Era::Old) {
            out.rate = oldDecliningRate(draft.life);
            const std::int64_t floor = draft.cost * 5 / 100;
            const std::int64_t opening =
                std::max(decliningOpening(draft.cost, out.rate, before), floor);
            oldRules(draft.cost, months, before, oldDecliningMonths(draft.cost, out.rate), opening,
                     opening * out.rate / 1000, out);
            out.base = out.closing + out.ordinary;
            return;
        }

        int keeps250 = draft.keeps250;
        int uses200 = draft.uses200;
        // Rate250 rows never keep the 250% rate and move to 200% by chance; Rate200 rows never
        // switch and keep 250% mostly when acquired before 2013.
        if (draft.era == Era::Rate250) {
            keeps250 = 0;
            if (uses200 < 0) {
                uses200 = m_random.chance(25) ? 1 : 0;
            }
        } else {
            uses200 = std::max(uses200, 0);
            if (keeps250 < 0) {
                // The transitional 250% rates were for the first months of the 200% rules.
                const bool transition = acquired < ymd(2013, 1, 1);
                keeps250 = m_random.chance(transition ? 50 : 3) ? 1 : 0;
            }
        }
        // Example: a Rate200 row with keeps250 1 uses the 250% rate; one with uses200 1 uses 200%
        // whatever keeps250 says.
        const bool rate200 = uses200 == 1 || (draft.era == Era::Rate200 && keeps250 != 1);
        out.rate = decliningRate(draft.life, rate200 ? 200 : 250);
        asset.TEIRITU250 = keeps250;
        asset.TEIRITU200 = uses200;
        if (uses200 == 1) {
            // The book value when the asset moved to the 200% rates.
            const int beforeSwitch =
                acquired < kRate200From ? monthNumber(kRate200From) - monthNumber(acquired) : 0;
            asset.SYUTOKUKAGAKUCHOSEI = Amount::fromYen(decliningOpening(
                draft.cost, decliningRate(draft.life, 250), std::min(beforeSwitch, before)));
        }

        out.base = decliningOpening(draft.cost, out.rate, before);
        // The switch is taken at three fifths of the life, at least one year: life 10 switches
        // after 6 years, life 2 after 1.
        const int switchYears = std::max(draft.life * 3 / 5, 1);
        if (before >= switchYears * 12 || draft.enteredRevisedCost) {
            // Past the guarantee amount: equal parts of the revised cost.
            const std::int64_t revised =
                decliningOpening(draft.cost, out.rate, std::min(before, switchYears * 12));
            asset.KAITEISYUTOKUKAGAKU = Amount::fromYen(revised);
            // The revised cost is spread over the remaining years: at life 10 a fourth of it per
            // year, prorated for months and capped to keep one yen.
            out.ordinary = std::min(revised / std::max(draft.life - switchYears, 1) * months / 12,
                                    out.base - 1);
            if (draft.enteredRevisedCost || m_random.chance(20)) {
                asset.ISINPKAITEISYUTOKUKAGAKU = 1;
                // Entered as the next whole thousand.
                asset.KAITEISYUTOKUKAGAKU_INPUT = Amount::fromYen((revised / 1000 + 1) * 1000);
            } else {
                asset.ISINPKAITEISYUTOKUKAGAKU = 0;
            }
        } else {
            // The yearly amount is truncated before it is prorated, so the result can differ from
            // prorating first by a yen.
            out.ordinary = std::min(out.base * out.rate / 1000 * months / 12, out.base - 1);
        }
        out.ordinary = std::max<std::int64_t>(out.ordinary, 0);
        out.closing = out.base - out.ordinary;
        specialDepreciation(draft, before, out);
    }

    // The old rules' last years: the yearly part of the rest, with the
    // year's opening value at 5% of the cost (truncated) plus the excess.
    static void atFivePercent(const Draft& draft, Amounts& out)
    {
        // Example: cost 1,234,567 gives floor 61,728 (from 61,728.35) and with excess 1 an opening
        // of 61,729, a depreciation of 61,727/5 = 12,345 and a closing of 49,384. Straight-line
        // rows keep their 90% base.
        const std::int64_t floor = draft.cost * 5 / 100;
        const std::int64_t opening = floor + draft.fivePercentExcess;
        out.extra = 0;
        out.ordinary = std::clamp<std::int64_t>((floor - 1) / 5, 0, opening);
        out.closing = opening - out.ordinary;
        if (draft.method == 2) {
            out.base = opening;
        }
    }

    // A first-year special depreciation of machines now and then.
    void specialDepreciation(const Draft& draft, int before, Amounts& out)
    {
        // Only in the year of acquisition, only machines and medical equipment, and then only by
        // chance: 30% of the cost, but never more than leaves one yen.
        if (before == 0 && (draft.kind == Machine || draft.kind == MedicalEquipment) &&
            m_random.chance(30)) {
            out.extra = std::max<std::int64_t>(std::min(draft.cost * 30 / 100, out.closing - 1), 0);
        }
    }

    // Leases over the lease years, deferred assets over five years.
    void equalParts(const Draft& draft, int months, int before, SampleAsset& asset, Amounts& out)
    {
        // The guarantee is 5 to 15 percent of the cost, cut to whole thousands: 3,000,000 at 10
        // percent gives 300,000. A zero guarantee is usually written as 0 and sometimes left null.
        std::int64_t guarantee = 0;
        if (draft.method == 6) {
            if (draft.residualGuarantee || m_random.chance(10)) {
                guarantee = draft.cost * m_random.between(5, 15) / 100 / 1000 * 1000;
            }
            if (guarantee != 0 || !m_random.chance(10)) {
                asset.ZANKAHOSYOUGAKU = Amount::fromYen(guarantee);
            }
        }
        // The guarantee is never depreciated, so it stays in the closing value. Example: cost
        // 1,000,000, life 5, 20 months before and 12 in the year: done 333,333, depreciation
        // 200,000, closing 466,667.
        const std::int64_t total = draft.cost - guarantee;
        const std::int64_t allMonths = std::max(draft.life, 1) * 12;
        const std::int64_t done = std::min(total * before / allMonths, total);
        out.rate = straightRate(draft.life, false);
        out.base = draft.cost;
        out.ordinary = std::min(total * months / allMonths, total - done);
        out.closing = draft.cost - done - out.ordinary;
    }

    // A third each year, the last year taking what the thirds leave.
    void lumpSum(const Draft& draft, int before, Amounts& out)
    {
        const std::int64_t third = draft.cost / 3;
        // Counts the years begun before this one, a partial year counting whole, at most 3. Cost
        // 150,000: 0 years gives depreciation 50,000 and closing 100,000; 2 years gives the last
        // 50,000 and closing 0; 3 years gives 0.
        const std::int64_t yearsDone = std::min<std::int64_t>((before + 11) / 12, 3);
        out.rate = 333;
        out.base = draft.cost;
        if (yearsDone >= 2) {
            // The last year takes what the truncated thirds left: cost 100,001 gives thirds of
            // 33,333 and a last year of 33,335.
            out.ordinary = yearsDone == 2 ? draft.cost - 2 * third : 0;
            out.closing = 0;
        } else {
            out.ordinary = third;
            out.closing = draft.cost - third * (yearsDone + 1);
        }
    }

    void smallAmount(const Draft& draft, Amounts& out)
    {
        // The whole cost goes in the year of acquisition, so the rate is 1.000 and nothing
        // remains.
        out.rate = 1000;
        out.base = draft.cost;
        out.ordinary = draft.cost;
        out.closing = 0;
    }

    void optionalZeros(SampleAsset& asset)
    {
        // Each column still unset usually becomes zero and otherwise stays null; a non-lease row
        // gets a zero residual guarantee the same way.
        if (!asset.SYUTOKUKAGAKUCHOSEI && !m_random.chance(30)) {
            asset.SYUTOKUKAGAKUCHOSEI = Amount();
        }
        if (!asset.KAITEISYUTOKUKAGAKU && !m_random.chance(30)) {
            asset.KAITEISYUTOKUKAGAKU = Amount();
        }
        if (!asset.ISINPKAITEISYUTOKUKAGAKU && !m_random.chance(30)) {
            asset.ISINPKAITEISYUTOKUKAGAKU = 0;
        }
        if (!asset.KAITEISYUTOKUKAGAKU_INPUT && !m_random.chance(30)) {
            asset.KAITEISYUTOKUKAGAKU_INPUT = Amount();
        }
        if (asset.GSHOUHOU != 6 && !m_random.chance(30)) {
            asset.ZANKAHOSYOUGAKU = Amount();
        }
    }

    void note(SampleAsset& asset)
    {
        static constexpr std::array<std::string_view, 6> notes{
            "前期より繰越", "国庫補助金圧縮記帳済",      "中古資産（見積耐用年数）",
            "特別償却適用", "リース契約番号L-2019-0042", "本社移転に伴い移設"};
        // Of ten draws, two leave the note null, six make it empty and two pick a text.
        const std::uint32_t draw = m_random.below(10);
        if (draw < 2) {
            asset.BIKOU.reset();
        } else if (draw < 8) {
            asset.BIKOU = std::string();
        } else {
            asset.BIKOU = std::string(m_random.pick(notes));
        }
    }

    const SampleCompany& m_company;
    SampleRandom& m_random;
    // One counter per kind, all starting at zero, so the numbers restart for every AssetMaker.
    std::array<std::int32_t, KindCount> m_serial{};
};

std::int64_t drawCost(const AssetKind& kind, SampleRandom& random)
{
    // The cost is lowCost plus a whole number of costStep steps: the Building range holds
    // (150,000,000 - 5,000,000)/10,000 = 14,500 steps.
    const std::int64_t steps = (kind.highCost - kind.lowCost) / kind.costStep;
    return kind.lowCost + random.between(0, steps) * kind.costStep;
}

// Names now and then longer than the 16 bytes the schedules keep, or with
// characters an XML writer must escape.
std::string drawName(const AssetKind& kind, SampleRandom& random)
{
    static constexpr std::array<std::string_view, 6> suffixes{"一式", "（本社）", "（第2工場）",
                                                              "No.2", "（中古）", "改修工事"};
    static constexpr std::array<std::string_view, 4> models{"A1 ", "KX-7 ", "No.12 ", "R "};
    static constexpr std::array<std::string_view, 5> marked{"<特注>", "&付属品", "\"新型\"", "'改'",
                                                            "<R&D用>"};
    std::string name(random.pick(kind.names));
    // Out of 100 draws, 0 to 19 add a suffix, 20 to 25 add a model prefix, 26 to 28 add characters
    // to escape, and the rest keep the bare name.
    const std::uint32_t draw = random.below(100);
    if (draw < 20) {
        name += random.pick(suffixes);
    } else if (draw < 26) {
        name = std::string(random.pick(models)) + name;
    } else if (draw < 29) {
        name += random.pick(marked);
    }
    return name;
}

Era drawEra(SampleRandom& random)
{
    static constexpr std::array<Era, 3> eras{Era::Old, Era::Rate250, Era::Rate200};
    return random.pick(eras);
}

// Draws in a fixed order (kind, method, life, cost, era and date), so any change to this order
// changes every later random row.
Draft drawDraft(const SampleCompany& company, SampleRandom& random)
{
    const bool medical = company.isMedicalCorporation();
    std::array<int, KindCount> weights{};
    for (std::size_t i = 0; i < KindCount; ++i) {
        weights[i] = medical ? kinds()[i].medicalWeight : kinds()[i].weight;
    }
    Draft draft;
    // The weights depend on the company, so machines never appear for a medical corporation and
    // medical equipment appears only there.
    draft.kind = static_cast<Kind>(random.weighted(std::span<const int>(weights)));
    const AssetKind& kind = kinds()[draft.kind];
    draft.method = kind.method;
    if (kind.otherMethod != 0 && random.chance(15)) {
        draft.method = kind.otherMethod;
    }
    draft.life = random.pick(kind.lives);
    draft.cost = drawCost(kind, random);
    switch (draft.method) {
        case 1:
        case 2:
            draft.era = drawEra(random);
            draft.acquired = acquisitionIn(draft.era, company, random);
            // Fixtures and structures lost the declining balance in 2016.
            if (draft.method == 2 && kind.method == 1 && *draft.acquired >= ymd(2016, 4, 1)) {
                draft.method = 1;
            }
            break;
        case 3:
            // Method 3 rows start up to four years before the year, method 4 rows up to two years
            // before.
            draft.acquired = random.dateBetween(addMonths(company.KISHU, -48), company.KIMATU);
            break;
        case 4:
            draft.acquired = random.dateBetween(addMonths(company.KISHU, -24), company.KIMATU);
            break;
        case 5:
            // Most in the current year; some from the year before, which the
            // schedule leaves out.
            draft.acquired = random.chance(85) ? random.dateBetween(company.KISHU, company.KIMATU)
                                               : random.dateBetween(addMonths(company.KISHU, -12),
                                                                    company.KISHU.addDays(-1));
            break;
        default:
            // Reached by method 6, the leases, which start no earlier than 2008-04-01.
            draft.acquired = random.dateBetween(ymd(2008, 4, 1), company.KIMATU);
            break;
    }
    // Old-era software is moved to Rate200 and given a new date, which uses one more draw from the
    // stream.
    if (draft.method == 1 && draft.era == Era::Old && draft.kind == Software) {
        draft.era = Era::Rate200;
        draft.acquired = acquisitionIn(draft.era, company, random);
    }
    return draft;
}

// A row of the showcase; the cost, and the name when none is given, drawn.
Draft showcaseDraft(Kind kind, int method, Era era, Date acquired, int life, std::string_view name,
                    SampleRandom& random)
{
    // The cost is drawn before the name, and a name is drawn only when none is given, so giving a
    // name changes the draws of the rows after it.
    Draft d;
    d.kind = kind;
    d.method = method;
    d.era = era;
    d.acquired = acquired;
    d.life = life;
    d.cost = drawCost(kinds()[kind], random);
    d.name = name.empty() ? random.pick(kinds()[kind].names) : name;
    return d;
}

// The first rows: one of each case, the six methods first.
std::vector<Draft> showcase(const SampleCompany& company, SampleRandom& random)
{
    // Medical corporations get medical equipment wherever the other rows use machines.
    const Kind machine = company.isMedicalCorporation() ? MedicalEquipment : Machine;
    const Date lastYear = addMonths(company.KISHU, -12);
    auto draft = [&](Kind kind, int method, Era era, Date acquired, int life,
                     std::string_view name) {
        return showcaseDraft(kind, method, era, acquired, life, name, random);
    };
    std::vector<Draft> rows{
        draft(Building, 1, Era::Old, ymd(1998, 7, 15), 38, ""),
        draft(Equipment, 2, Era::Old, ymd(2004, 11, 1), 6, ""),
        draft(OpeningCost, 3, Era::Rate200, addMonths(company.KISHU, -20), 5, ""),
        draft(LumpSum, 4, Era::Rate200, lastYear.addDays(45), 3, ""),
        draft(SmallAmount, 5, Era::Rate200, company.KISHU.addDays(70), 4, ""),
        draft(Lease, 6, Era::Rate200, ymd(2021, 10, 1), 5, ""),
        // "PC-3 " and five double-byte characters: the sixth spans bytes 16-17.
        draft(Equipment, 1, Era::Rate200, ymd(2019, 6, 3), 8, "PC-3 サーバーラック一式"),
        draft(machine, 2, Era::Rate250, ymd(2009, 5, 20), 10, ""),
        draft(machine, 2, Era::Rate200, ymd(2020, 8, 1), 10, ""),
        draft(Vehicle, 2, Era::Rate200, ymd(2012, 6, 15), 6, ""),
        draft(Equipment, 2, Era::Rate250, ymd(2010, 9, 1), 8, ""),
        draft(machine, 2, Era::Rate200, ymd(2016, 4, 10), 7, ""),
        draft(BuildingFixture, 1, Era::Rate200, ymd(2018, 3, 9), 15, "R&D棟 空調設備<\"特注\"'23>"),
    };
    // The overrides below address rows by position, so inserting or moving a row changes which
    // case each one forces.
    rows[5].residualGuarantee = true;
    rows[7].uses200 = 0;
    rows[9].keeps250 = 1;
    rows[9].uses200 = 0;
    rows[10].uses200 = 1;
    rows[11].enteredRevisedCost = true;
    rows[11].keeps250 = 0;
    return rows;
}

// The rows after the first dozen, from a stream of their own so that the
// first rows stay as they were before these were added.
std::vector<Draft> moreShowcase(const SampleCompany& company, SampleRandom& random)
{
    // Uses its own random stream, so these rows leave the earlier showcase draws unchanged.
    const Kind machine = company.isMedicalCorporation() ? MedicalEquipment : Machine;
    auto draft = [&](Kind kind, int method, Era era, Date acquired, int life,
                     std::string_view name) {
        return showcaseDraft(kind, method, era, acquired, life, name, random);
    };
    std::vector<Draft> rows{
        draft(Structure, 1, Era::Old, ymd(1996, 5, 10), 10, ""),
        draft(Structure, 1, Era::Old, ymd(1996, 5, 10), 10, ""),
        draft(Equipment, 2, Era::Old, ymd(1999, 8, 20), 6, ""),
        draft(Equipment, 2, Era::Old, ymd(1999, 8, 20), 6, ""),
        draft(machine, 2, Era::Rate200, ymd(2012, 4, 10), 8, ""),
        draft(Vehicle, 2, Era::Rate200, ymd(2015, 7, 1), 5, ""),
        draft(SmallAmount, 5, Era::Rate200, company.KIMATU, 4, ""),
        draft(SmallAmount, 5, Era::Rate200, company.KISHU.addDays(-1), 4, ""),
        // "A4 " and double-byte characters: the seventh spans bytes 16-17.
        draft(SmallAmount, 5, Era::Rate200, company.KISHU.addDays(30), 4,
              "A4 ドキュメントスキャナー"),
        draft(Software, 1, Era::Rate200, ymd(2022, 1, 15), 5, ""),
        draft(Equipment, 1, Era::Rate200, ymd(2017, 11, 1), 6, "旧科目の応接セット"),
    };
    // Costs whose 5% has a fraction, which the comparison truncates.
    for (std::size_t i = 0; i < 4; ++i) {
        // The cost is still drawn in showcaseDraft and then replaced, so the stream keeps its
        // position; rows 0 and 1 are old straight line and rows 2 and 3 old declining, each with
        // excess 0 and 1.
        rows[i].cost = i < 2 ? 1'234'567 : 2'345'678;
        rows[i].fivePercentExcess = static_cast<std::int64_t>(i % 2);
    }
    // Forces both flags together on a Rate200 row, where uses200 decides the 200% rate.
    rows[4].keeps250 = 1;
    rows[4].uses200 = 1;
    rows[5].nullOptional = true;
    // 20 bytes, "機" across bytes 16-17.
    rows[8].account = "工具器具備品(IT機器)";
    // Software row with both the optional columns and the amounts set to null.
    rows[9].nullOptional = true;
    rows[9].nullAmounts = true;
    rows[10].missingAccount = true;
    return rows;
}

}  // namespace

SampleCompany makeSampleCompany(int number, std::uint32_t seed)
{
    // Company n uses stream 2n and its assets 2n+1, so the two never share draws.
    SampleRandom random(streamSeed(seed, static_cast<std::uint32_t>(number) * 2));
    SampleCompany company;
    company.number = number;

    int round = 0;
    const CompanyName* name = nullptr;
    // Data set 2 takes a name with XML markup characters and data set 3 a medical corporation,
    // each at ordinal 0 of its own list.
    if (number == 2) {
        name = &companyName(kMarkedCompanies, 0, streamSeed(seed, 0x10001), round);
    } else if (number == 3) {
        name = &companyName(kMedicalCorporations, 0, streamSeed(seed, 0x10002), round);
        company.DATATYPE = 3;
        company.CODETYPE = 1;
    } else {
        // Data sets 2 and 3 use other lists, so 1 maps to ordinal 0 and 4, 5, 6 map to 1, 2, 3.
        const int ordinal = number == 1 ? 0 : number - 3;
        name = &companyName(kCompanies, ordinal, streamSeed(seed, 0x10003), round);
    }
    company.SHOUGOU = std::string(name->name);
    // With ten ordinary names, ordinal 10 wraps to round 1 and the name gains "（2）".
    if (round > 0) {
        company.SHOUGOU += "（" + std::to_string(round + 1) + "）";
    }
    company.SKANA = std::string(name->kana);
    company.ENTTEXT = company.SHOUGOU;
    company.GYOUSHU = std::string(name->business);
    company.YAKUMEI1 = company.DATATYPE == 3 ? "理事長" : "代表取締役";

    const Address& address = random.pick(kAddresses);
    company.POST = std::string(address.post);
    company.ADD1 = std::string(address.line1);
    company.ADD2 = std::string(address.line2);
    company.TEL = std::string(address.tel);

    char code[16];
    // Example: data set 5 gives 100,000 + 185 = "100185".
    std::snprintf(code, sizeof code, "%06d", 100'000 + number * 37);
    company.SCODE1 = code;
    company.NENDO = static_cast<int>(random.between(3, 45));
    company.TANTOU = static_cast<int>(random.between(1, 5));

    // Data sets 1 and 3 start in April 2024 and 2 in October 2024; the others draw a quarter start
    // in 2023 or 2024.
    int startYear = 2024;
    int startMonth = 4;
    switch (number) {
        case 1:
        case 3:
            company.SDAI_HASUU1 = number == 1 ? 0 : 2;
            break;
        case 2:
            startMonth = 10;
            company.SDAI_HASUU1 = 1;
            break;
        default: {
            static constexpr std::array<int, 4> months{1, 4, 7, 10};
            startMonth = random.pick(months);
            startYear = static_cast<int>(random.between(2023, 2024));
            company.SDAI_HASUU1 = static_cast<int>(random.between(0, 2));
            company.SIME = random.chance(20) ? 20 : 99;
            break;
        }
    }
    company.KISHU = ymd(startYear, startMonth, 1);
    // The year ends the day before the same date a year later: KISHU 2024-04-01 gives KIMATU
    // 2025-03-31.
    company.KIMATU = addMonths(company.KISHU, 12).addDays(-1);
    company.zKISHU = addMonths(company.KISHU, -12);
    company.zzKISHU = addMonths(company.KISHU, -24);
    company.KAISI = company.KISHU;
    // Data sets 4, 8, 12 and so on start their entries three months into the year.
    if (number >= 4 && number % 4 == 0) {
        // Entries taken over from another system in the fourth month.
        company.KAISI = addMonths(company.KISHU, 3);
        company.KAISINO = 4;
    }
    if (number == 4) {
        company.ACCVERSION = DataVersion{7, 9, 0};
    }
    return company;
}

std::vector<SampleCompany> makeConsolidatedCompanies(int number, std::uint32_t seed)
{
    // Each child is copied from parent before the parent's text gains " 合算", so a child's text is
    // the company name plus its own suffix.
    SampleCompany parent = makeSampleCompany(number, seed);
    // The version is cleared here, so even data set 4 has none when consolidated.
    parent.ACCVERSION.reset();
    parent.GASSAN = 1;
    std::vector<SampleCompany> family{parent};
    family.front().ENTTEXT += " 合算";
    static constexpr std::array<const char*, kSampleChildren> kChildNames{" 本店分", " 支店分"};
    for (const char* name : kChildNames) {
        SampleCompany child = parent;
        child.GASSAN = 10;
        child.ENTTEXT += name;
        family.push_back(child);
    }
    return family;
}

std::vector<SampleAccount> sampleAccounts(const SampleCompany& company)
{
    // A copy, so the static list stays unchanged when medical accounts are appended.
    std::vector<SampleAccount> accounts = assetAccounts();
    if (company.isMedicalCorporation()) {
        const auto& medical = medicalAccounts();
        accounts.insert(accounts.end(), medical.begin(), medical.end());
    }
    return accounts;
}

std::vector<std::string> sampleSystemAccounts(const SampleCompany& company)
{
    // Only medical corporations have these accounts; the others get an empty list.
    if (!company.isMedicalCorporation()) {
        return {};
    }
    return {"給料", "賞与", "賞与引当金繰入額", "退職給付費用", "前期繰越利益"};
}

std::vector<SampleBranch> sampleBranches(const SampleCompany& company)
{
    if (company.isMedicalCorporation()) {
        return {{"001", "本院"}, {"002", "第二診療所"}};
    }
    return {{"001", "本店"}, {"002", "大阪支店"}, {"003", "福岡営業所"}};
}

std::vector<SampleOperator> sampleOperators()
{
    SampleOperator clerk;
    clerk.OPCODE = 20;
    clerk.OPNAME = "一般 太郎";
    clerk.OPKANA = "ｲｯﾊﾟﾝ ﾀﾛｳ";
    clerk.JOBLEVEL = 1;
    clerk.password = "user20";
    return {clerk};
}

std::vector<SampleLicense> sampleLicenses(const SampleCompany& company)
{
    // Only data set 1 gets a licence.
    if (company.number != 1) {
        return {};
    }
    return {{10000 * 10000 + 20, "001", {"001", "002"}}};
}

std::vector<SampleAsset> makeSampleAssets(const SampleCompany& company, int count,
                                          std::uint32_t seed)
{
    // The showcase drafts below also take their costs and names from this stream before any row is
    // made, so they draw first.
    SampleRandom random(streamSeed(seed, static_cast<std::uint32_t>(company.number) * 2 + 1));
    AssetMaker maker(company, random);
    std::vector<SampleAsset> assets;
    assets.reserve(static_cast<std::size_t>(std::max(count, 0)));
    std::vector<Draft> first = showcase(company, random);
    SampleRandom moreRandom(
        streamSeed(seed, 0x20000u + static_cast<std::uint32_t>(company.number)));
    const std::vector<Draft> more = moreShowcase(company, moreRandom);
    first.insert(first.end(), more.begin(), more.end());
    // A count smaller than the showcase gives only its first rows; zero or less gives an empty
    // list; showcase rows never get oddities.
    for (int i = 0; i < count; ++i) {
        if (static_cast<std::size_t>(i) < first.size()) {
            assets.push_back(maker.make(first[static_cast<std::size_t>(i)]));
            continue;
        }
        Draft draft = drawDraft(company, random);
        // name must live until make copies it, because draft.name only views its text.
        const std::string name = drawName(kinds()[draft.kind], random);
        draft.name = name;
        SampleAsset asset = maker.make(draft);
        maker.oddities(asset);
        assets.push_back(std::move(asset));
    }
    return assets;
}

}  // namespace rendo::sample
