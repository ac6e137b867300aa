/*
 * Tests the data selection's row logic that needs no window: filtering loaded records by search
 * conditions, the sort that header clicks produce and the headers it marks, how stored and passed
 * conditions combine, reading the main form's key=value parameters, building display rows from
 * records, the incremental code search and the select button's state. Most tests are tables of
 * cases, each run through one free function and compared with its expected value. The filter and
 * row tests start from sampleList, five records that each differ in the fields a condition looks
 * at. The row test then changes fields of single records to reach each row state.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "database/DbUpdateCheck.h"
#include "selection/core/DataSentakuRows.h"

namespace rendo {
namespace {

namespace col = sentaku_col;

// Builds a list record from its listing fields. The name fills both ENTTEXT and DisplayName, and
// PASNAME is made from the REC, so REC 3 gets "/data/3".
TDataSentakuRec entry(std::int32_t rec, std::string code, std::string name, std::int32_t dataType,
                      std::int32_t codeType, std::int32_t tanto, std::int32_t major,
                      std::int32_t minor)
{
    TDataSentakuRec record;
    record.REC = rec;
    // code is a by-value parameter used once, so it is moved; name is used twice, so it is copied.
    record.DATACODE = std::move(code);
    record.ENTTEXT = name;
    record.DisplayName = name;
    record.DATATYPE = dataType;
    record.CODETYPE = codeType;
    record.TANTOU = tanto;
    record.VER_MAJOR = major;
    record.VER_MINOR1 = minor;
    record.PASNAME = "/data/" + std::to_string(rec);
    return record;
}

// A small data list with one record for each thing a condition can tell apart.
std::vector<TDataSentakuRec> sampleList()
{
    // In load order, indexes 0 to 4 hold REC 1 to 5, and the filter cases name passing records by
    // these indexes. Their versions run 7.9, 8.0, 10.0, 9.5 and 9.5, and their codes are A100,
    // a200, B1, empty and A1.
    return {
        entry(1, "A100", "山田商事", 1, 1, 5, 7, 9),
        entry(2, "a200", "田中工業", 2, 1, 0, 8, 0),
        entry(3, "B1", "医療法人山田会", 3, 1, 5, 10, 0),
        entry(4, "", "", 2, 2, 0, 9, 5),
        entry(5, "A1", "佐藤", 1, 2, 7, 9, 5),
    };
}

// passing holds indexes into sampleList, in the order filterRecords must return them.
struct FilterCase {
    const char* name;
    TDataKensakuRec conditions;
    std::vector<std::size_t> passing;
};

// Returns default conditions with one change applied; the parameter is a plain function pointer,
// so only capture-free lambdas convert to it.
TDataKensakuRec with(void (*change)(TDataKensakuRec&))
{
    TDataKensakuRec conditions;
    change(conditions);
    return conditions;
}

TEST(DataSentakuFilter, KeepsThePassingRecordsInLoadOrder)
{
    // DATATYPE -13 passes types 1 and 3, which are indexes 0, 2 and 4, while -1 filters nothing.
    // CODETYPE counts only beside a positive DATATYPE. The name part "山田" matches inside both
    // index 0's and index 2's names, and TANTO 5 keeps the same two records.
    const std::vector<FilterCase> cases = {
        {"nothing set", {}, {0, 1, 2, 3, 4}},
        {"corporate types", with([](TDataKensakuRec& c) { c.DATATYPE = -13; }), {0, 2, 4}},
        {"one type, any code type", with([](TDataKensakuRec& c) { c.DATATYPE = 2; }), {1, 3}},
        {"type and code type",
         with([](TDataKensakuRec& c) {
             // Type 1 alone passes indexes 0 and 4; code type 2 then keeps only index 4.
             c.DATATYPE = 1;
             c.CODETYPE = 2;
         }),
         {4}},
        {"code type alone has no effect",
         with([](TDataKensakuRec& c) { c.CODETYPE = 2; }),
         {0, 1, 2, 3, 4}},
        {"other negative type has no effect",
         with([](TDataKensakuRec& c) { c.DATATYPE = -1; }),
         {0, 1, 2, 3, 4}},
        {"name part, case-sensitive",
         with([](TDataKensakuRec& c) { c.DATANAME = "山田"; }),
         {0, 2}},
        {"person in charge", with([](TDataKensakuRec& c) { c.TANTO = 5; }), {0, 2}},
        {"major only",
         with([](TDataKensakuRec& c) {
             // DataVerMode 1 compares only the major part, so "9" matches the two 9.5 records at
             // indexes 3 and 4 and not 7.9 or 10.0.
             c.DATAVER = "9";
             c.DataVerMode = 1;
         }),
         {3, 4}},
        {"exact major.minor",
         with([](TDataKensakuRec& c) {
             // Mode 0 needs the whole major.minor text to match, which again gives indexes 3 and
             // 4.
             c.DATAVER = "9.5";
             c.DataVerMode = 0;
         }),
         {3, 4}},
        // Text order: "10.0" sorts before "9.5", "8.0" and "7.9" after it.
        {"at least, compared as text",
         with([](TDataKensakuRec& c) {
             // Mode 2 keeps versions not below "8.0" as text, so 8.0 and both 9.5 records pass,
             // while 7.9 and 10.0 fall below it.
             c.DATAVER = "8.0";
             c.DataVerMode = 2;
         }),
         {1, 3, 4}},
        {"code prefix in any case", with([](TDataKensakuRec& c) { c.DATACODE = "a1"; }), {0, 4}},
        {"code prefix trimmed", with([](TDataKensakuRec& c) { c.DATACODE = " A2　"; }), {1}},
        {"code prefix longer than a code",
         with([](TDataKensakuRec& c) { c.DATACODE = "B10"; }),
         {}},
        {"blank code prefix has no effect",
         with([](TDataKensakuRec& c) { c.DATACODE = "  "; }),
         {0, 1, 2, 3, 4}},
        {"all together",
         with([](TDataKensakuRec& c) {
             // The types pass indexes 0, 2 and 4 and major 9 passes 3 and 4, so only index 4 meets
             // both.
             c.DATATYPE = -13;
             c.DATAVER = "9";
             c.DataVerMode = 1;
         }),
         {4}},
    };
    const auto records = sampleList();
    for (const FilterCase& c : cases) {
        EXPECT_EQ(filterRecords(records, c.conditions), c.passing) << c.name;
    }
}

// A click on the sorted column flips its direction, and a click on another column starts it
// ascending. With no sort (column -1), a click on No turns it descending at once, as if No had
// been ascending. A click on column 7 leaves the state as it was.
TEST(DataSentakuSort, HeaderClicksToggleOrRestartTheOrder)
{
    struct Case {
        const char* name;
        SortState before;
        std::int32_t column;
        SortState after;
    };
    const std::vector<Case> cases = {
        {"No from none", {-1, false}, 0, {0, true}},
        {"No ascending turns descending", {0, false}, 0, {0, true}},
        {"No descending turns ascending", {0, true}, 0, {0, false}},
        {"No from another column ascending", {2, false}, 0, {0, false}},
        {"name first click", {0, false}, 2, {2, false}},
        {"name second click", {2, false}, 2, {2, true}},
        {"name third click", {2, true}, 2, {2, false}},
        {"another column restarts ascending", {2, true}, 6, {6, false}},
        {"hidden column keeps the sort", {3, true}, 7, {3, true}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sortAfterHeaderClick(c.before, c.column), c.after) << c.name;
    }
}

// sentakuColumns marks the sort column: a descending header gets two spaces and ▼, an ascending
// one gets ▲ right after it, and column -1 marks nothing. Columns 7 and 8 trade places by mode:
// stand-alone shows 8 at width 32 and hides 7 at width 0, while a client does the reverse.
TEST(DataSentakuSort, HeadersMarkTheSortColumnAndHideTheOtherModesIcons)
{
    auto standAlone = sentakuColumns(ServerModeKind::StandAlone, 2, true);
    EXPECT_EQ(standAlone[2].header, "データ名  ▼");
    EXPECT_EQ(standAlone[0].header, "No");
    EXPECT_EQ(standAlone[7].width, 0);
    EXPECT_EQ(standAlone[8].width, 32);
    EXPECT_EQ(standAlone[8].header, "共有");

    auto client = sentakuColumns(ServerModeKind::Client, 0, false);
    EXPECT_EQ(client[0].header, "No▲");
    EXPECT_EQ(client[7].header, "鍵");
    EXPECT_EQ(client[7].width, 32);
    EXPECT_EQ(client[8].width, 0);

    for (const auto& column : sentakuColumns(ServerModeKind::Group, -1, false)) {
        EXPECT_EQ(column.header.find("▲"), std::string::npos);
    }
}

// activeConditions keeps the stored filter only when its JYOKENUSE is set. Here it starts unset,
// so type, name and version text come back cleared, while DataVerMode and the sort column stay.
TEST(DataSentakuConditions, StoredFiltersApplyOnlyWhenInUseAndParametersKeepTheStoredSort)
{
    TDataKensakuRec stored;
    stored.OPCODE = 100000010;
    stored.DATATYPE = 2;
    stored.DATANAME = "山田";
    stored.DATAVER = "9.5";
    stored.DataVerMode = 2;
    stored.SORTCOL = 5;
    stored.SORTTYPE = 1;

    const TDataKensakuRec unused = activeConditions(stored, std::nullopt);
    EXPECT_EQ(unused.DATATYPE, 0);
    EXPECT_TRUE(unused.DATANAME.empty());
    EXPECT_TRUE(unused.DATAVER.empty());
    EXPECT_EQ(unused.DataVerMode, 2);
    EXPECT_EQ(unused.SORTCOL, 5);

    stored.JYOKENUSE = 1;
    const TDataKensakuRec inUse = activeConditions(stored, std::nullopt);
    EXPECT_EQ(inUse.DATATYPE, 2);
    EXPECT_EQ(inUse.DATANAME, "山田");

    // Passed conditions replace all the stored filters, the name included, while the stored
    // SORTCOL and SORTTYPE are kept.
    TDataKensakuRec given;
    given.JYOKENUSE = 1;
    given.DATATYPE = -13;
    const TDataKensakuRec active = activeConditions(stored, given);
    EXPECT_EQ(active.DATATYPE, -13);
    EXPECT_TRUE(active.DATANAME.empty());
    EXPECT_EQ(active.SORTCOL, 5);
    EXPECT_EQ(active.SORTTYPE, 1);
}

// readSentakuParams reads the filter keys only when a JyokenSet key is present, even with an empty
// value, and it matches key names without letter case. DataVerMore wins over DataVerMajor, and
// DataVerMajor over DataVer, whatever their order, giving DataVerMode 2, 1 or 0. A value that is
// not a number leaves DataType at 0 and SyoriType as it was, and so does a negative SyoriType; 5
// is accepted.
TEST(DataSentakuParams, ReadsTheKeysTheMainFormPasses)
{
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        std::int32_t syoriType;
        bool conditions;
        std::int32_t dataType;
        std::string dataVer;
        std::int32_t verMode;
    };
    const std::vector<Case> cases = {
        {"main form, corporate",
         {"SyoriType=3", "JyokenSet=1", "DataType=-13", "CodeType=0", "DataVerMajor=7",
          "FormStyle=2"},
         3,
         true,
         -13,
         "7",
         1},
        {"without JyokenSet the keys are ignored",
         {"SyoriType=3", "DataType=2", "DataVer=9.5"},
         3,
         false,
         0,
         "",
         0},
        {"major overrides exact",
         {"JyokenSet=", "DataVerMajor=8", "DataVer=9.5"},
         1,
         true,
         0,
         "8",
         1},
        {"at least overrides both",
         {"jyokenset=1", "DataVerMore=9.5", "DataVerMajor=8"},
         1,
         true,
         0,
         "9.5",
         2},
        {"type not a number", {"JyokenSet=1", "DataType=abc", "SyoriType=x"}, 1, true, 0, "", 0},
        {"negative type leaves it", {"SyoriType=-2"}, 1, false, 0, "", 0},
        {"top of the range", {"SyoriType=5"}, 5, false, 0, "", 0},
    };
    for (const Case& c : cases) {
        SentakuParams params;
        // SyoriType starts at 1, so the cases that leave it unchanged expect 1.
        params.SyoriType = 1;
        readSentakuParams(c.lines, 100000010, params);
        EXPECT_EQ(params.SyoriType, c.syoriType) << c.name;
        ASSERT_EQ(params.conditions.has_value(), c.conditions) << c.name;
        if (c.conditions) {
            // The conditions take the operator code passed to readSentakuParams and are marked in
            // use.
            EXPECT_EQ(params.conditions->OPCODE, 100000010) << c.name;
            EXPECT_EQ(params.conditions->JYOKENUSE, 1) << c.name;
            EXPECT_EQ(params.conditions->DATATYPE, c.dataType) << c.name;
            EXPECT_EQ(params.conditions->DATAVER, c.dataVer) << c.name;
            EXPECT_EQ(params.conditions->DataVerMode, c.verMode) << c.name;
        }
    }
}

TEST(DataSentakuParams, RefusesAProcessingTypeAboveFive)
{
    SentakuParams params;
    params.SyoriType = 3;
    // SyoriType 6 throws SelectionParamError with the range message. The FAIL line runs only if
    // nothing was thrown, and the earlier 3 must survive the throw.
    try {
        readSentakuParams({"SyoriType=6"}, 0, params);
        FAIL() << "no error";
    } catch (const SelectionParamError& error) {
        EXPECT_STREQ(error.what(), "処理タイプに範囲外の値が設定されました。");
    }
    EXPECT_EQ(params.SyoriType, 3);
}

// Rows follow the index order, with each parent followed by its Children. records[1] is a child
// entry among the parents (GASSAN 10) and yields no row, so five indexes give five rows: REC 1,
// REC 3, its child, REC 4 and REC 5.
TEST(DataSentakuRows, ShowEachParentWithItsChildrenAndTheRowStates)
{
    auto records = sampleList();
    records[0].DATA_STATUS = 1;
    records[0].PASNAME = "/Home/Acc/0001";
    records[0].NENDO = 12;
    records[0].PeriodText = "R05/04/01～R06/03/31";
    records[1].GASSAN = 10;  // a stray child entry among the parents is not shown
    records[2].GASSAN = 1;
    records[2].NETDRIVE = 1;
    records[2].KYOYULOCK = 1;
    records[2].DATALOCK = 3;
    TDataListRec child;
    child.REC = 3;
    child.ROWNO = 2;
    child.GASSAN = 10;
    child.ENTTEXT = "支店";
    child.DisplayName = "支店";
    child.NETDRIVE = 1;
    child.PASNAME = "//server/share/0003/0002/";
    records[2].Children = {child};
    records[3].ENTTEXT = "空き領域";
    records[3].NETDRIVE = 1;
    records[3].PeriodText = "ignored";
    records[4].UPDATE_LOCK = 1;
    records[4].VER_TEXT = "09版";
    records[4].VER_MINOR2 = 3;

    std::vector<std::string> asked;
    const UpdateDueCheck due = [&asked](const std::string& version) {
        asked.push_back(version);
        return true;
    };
    // After the indexes come the folder that is shown as "~", the system folder, the update check
    // and a row limit. Here "/Home/Acc/0001" shows as "~/0001", so the prefix matches without
    // letter case.
    const auto rows = buildSentakuRows(records, {0, 1, 2, 3, 4}, "/home/acc", "/sys", due, 100);
    ASSERT_EQ(rows.size(), 5u);

    EXPECT_EQ(rows[0].texts[col::kNo], "1");
    EXPECT_EQ(rows[0].texts[col::kFolder], "~/0001");
    EXPECT_EQ(rows[0].texts[col::kNendo], "12 期");
    EXPECT_EQ(rows[0].texts[col::kPeriod], "R05/04/01～R06/03/31");
    EXPECT_TRUE(rows[0].damaged);
    EXPECT_EQ(rows[0].texts[col::kDataStatus], "1");
    // alternate is false for the first shown parent and true for the second.
    EXPECT_FALSE(rows[0].alternate);

    const SentakuRow& taken = rows[1];
    EXPECT_EQ(taken.texts[col::kNo], "3");
    // DATALOCK 3 gives the lock icon and puts its number in the lock column. KYOYULOCK 1 leaves
    // the shared icon blank and puts "1" in the shared column.
    EXPECT_EQ(taken.lockIcon, RowIcon::Lock);
    EXPECT_EQ(taken.texts[col::kLock], "3");
    EXPECT_EQ(taken.sharedIcon, RowIcon::Blank);
    EXPECT_EQ(taken.texts[col::kShared], "1");
    // This shared row and its child both get data paths under "/sys", the system folder passed in,
    // ending in 0003 and 0003/0002, while the parent's own PASNAME is "/data/3".
    EXPECT_EQ(taken.dataPath, "/sys/0003");
    EXPECT_TRUE(taken.alternate);

    const SentakuRow& childRow = rows[2];
    EXPECT_TRUE(childRow.child);
    // A child row has no number of its own. Its parent index column holds 2, the parent's index in
    // records, and its child index column holds 1 for the first of the parent's Children.
    EXPECT_EQ(childRow.texts[col::kNo], "");
    EXPECT_EQ(childRow.texts[col::kParentIndex], "2");
    EXPECT_EQ(childRow.texts[col::kChildIndex], "1");
    EXPECT_EQ(childRow.dataPath, "/sys/0003/0002");
    EXPECT_EQ(childRow.sharedIcon, RowIcon::SharedKept);

    // This shared row, named "空き領域", shows nothing in the term column and only the separator in
    // the period column, although its PeriodText is set. It has the kept icon and "0" in the
    // shared column.
    const SentakuRow& unnamed = rows[3];
    EXPECT_EQ(unnamed.texts[col::kNendo], "");
    EXPECT_EQ(unnamed.texts[col::kPeriod], "～");
    EXPECT_EQ(unnamed.sharedIcon, RowIcon::SharedKept);
    EXPECT_EQ(unnamed.texts[col::kShared], "0");

    // The check answers true for "9.5.3", built from the three version parts, so the row is grey
    // and its update lock column shows "1". The asked list shows that only this record's version
    // reached the check.
    EXPECT_TRUE(rows[4].grey);
    EXPECT_EQ(rows[4].texts[col::kUpdateLock], "1");
    EXPECT_EQ(rows[4].texts[col::kFullVersion], "9.5.3");
    EXPECT_EQ(asked, std::vector<std::string>{"9.5.3"});

    // With the check answering false and no folder to shorten against, the same record is not grey
    // and shows "0", although its UPDATE_LOCK is 1.
    const auto current = buildSentakuRows(
        records, {4}, "", "/sys", [](const std::string&) { return false; }, 100);
    EXPECT_FALSE(current[0].grey);
    EXPECT_EQ(current[0].texts[col::kUpdateLock], "0");

    // The last argument caps the rows: indexes 0, 2 and 3 would give four rows with the child, and
    // the limit of 2 keeps two.
    EXPECT_EQ(buildSentakuRows(records, {0, 2, 3}, "", "/sys", due, 2).size(), 2u);
}

TEST(DataSentakuRows, TheRealUpdateCheckGreysOnlyOldData)
{
    // companyUpdateDue finds "1.0.0" due, and the schema version of the last DbUpdateCheck step
    // not due.
    EXPECT_TRUE(companyUpdateDue("1.0.0"));
    EXPECT_FALSE(companyUpdateDue(schemaVersionText(DbUpdateCheck::steps().back())));
}

// incrementalSearchRow starts after the current row, wraps to the top and matches code prefixes
// without letter case. From row 1, "b2" passes b200 itself and finds B210 at row 3, and from row 3
// it wraps back to row 1. From row 0, "A100" wraps back to row 0 itself, and -1 starts at the top.
// No match, or empty text, gives -1.
TEST(DataSentakuSearch, FindsTheNextCodeAndWrapsToTheTop)
{
    std::vector<SentakuRow> rows(5);
    const char* codes[] = {"A100", "b200", "", "B210", "A150"};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        rows[i].texts[col::kCode] = codes[i];
    }
    struct Case {
        int current;
        const char* text;
        int found;
    };
    const std::vector<Case> cases = {
        {0, "B2", 1},   {1, "b2", 3}, {3, "B2", 1}, {4, "a1", 0}, {0, "A1", 4},
        {0, "A100", 0}, {-1, "A", 0}, {2, "Z", -1}, {2, "", -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(incrementalSearchRow(rows, c.current, c.text), c.found)
            << c.current << " " << c.text;
    }
    // The interval goes from 0 to 500, then from 500 to 1000, and 1000 stays 1000.
    EXPECT_EQ(incrementalSearchInterval(0), 500);
    EXPECT_EQ(incrementalSearchInterval(500), 1000);
    EXPECT_EQ(incrementalSearchInterval(1000), 1000);
}

// By the case names, the flags are, in order: grid enabled, grid focused, the focused row, server
// mode, check box shown and automatic transfer checked. Select is off only for a disabled grid, a
// damaged row while the grid has the focus, or a row kept on the server in stand-alone mode with
// the box shown and unchecked. An empty list, a taken row or a client keep it on, except for a
// damaged focused row.
TEST(DataSentakuButtons, SelectIsOffOnlyForADisabledGridOrAnUnusableFocusedRow)
{
    SentakuRow plain;
    plain.texts[col::kDataStatus] = "0";
    SentakuRow damaged = plain;
    damaged.texts[col::kDataStatus] = "1";
    SentakuRow kept = plain;
    // kept is shared but not taken; taken sets both flags.
    kept.shared = true;
    SentakuRow taken = kept;
    taken.taken = true;

    struct Case {
        const char* name;
        CommandButtonInput input;
        bool enabled;
    };
    const auto stand = ServerModeKind::StandAlone;
    const std::vector<Case> cases = {
        {"empty list", {true, true, nullptr, stand, true, false}, true},
        {"grid disabled", {false, true, &plain, stand, true, false}, false},
        {"plain row", {true, true, &plain, stand, true, false}, true},
        {"damaged row", {true, true, &damaged, stand, true, false}, false},
        {"damaged row, focus elsewhere", {true, false, &damaged, stand, true, false}, true},
        {"kept on the server", {true, true, &kept, stand, true, false}, false},
        {"kept, automatic transfer", {true, true, &kept, stand, true, true}, true},
        {"kept, check box hidden", {true, true, &kept, stand, false, false}, true},
        {"taken", {true, true, &taken, stand, true, false}, true},
        {"kept, client", {true, true, &kept, ServerModeKind::Client, true, false}, true},
        {"damaged, client", {true, true, &damaged, ServerModeKind::Client, false, false}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(selectEnabled(c.input), c.enabled) << c.name;
    }
}

}  // namespace
}  // namespace rendo
