/*
 * Table-driven checks of the pure rules behind the server data selection screen. They cover which
 * key captions a row shows and enables, and what choosing a row leads to. They also cover which
 * list rows pass stored search conditions and how the shared sort and the columns are derived. The
 * rest fills a row from a data status and checks copy names, collation differences and typed area
 * names. No database is touched: each test builds plain structs and compares whole results against
 * named cases.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "database/TDataInfomation.h"
#include "selection/core/ServerSentakuRules.h"

namespace rendo {
namespace {

// Flattens the buttons into one comparable string: each caption followed by a space, then the
// select caption, then " (disabled)" when select is off, e.g. a child row ends in "F8: F12:
// (disabled)".
std::string captionsOf(const ServerCommandButtons& buttons)
{
    std::string text;
    for (const std::string& caption : buttons.captions) {
        text += caption + " ";
    }
    // A blank select caption with select still enabled shows as a bare "F12:", as in the damaged
    // cases.
    return text + buttons.selectCaption + (buttons.selectEnabled ? "" : " (disabled)");
}

TEST(ServerCommandButtonsTest, ByRowKindAndCopyMode)
{
    struct Case {
        const char* name;
        ServerCommandInput input;
        std::string expected;
    };
    // Flags in ServerRowState order: child, unnamed, taken, damaged.
    const auto row = [](bool child, bool unnamed, bool taken, bool damaged) {
        return ServerRowState{child, unnamed, taken, damaged};
    };
    // Every optional key shown, as for a named parent outside copy mode: copy on F2 and delete on
    // F5.
    const std::string all = "ESC:ｷｬﾝｾﾙ F1: F2:コピー F3: F4:領域追加 F5:ﾃﾞｰﾀ削除 F6: F7: F8: ";
    // Input order: grid focus, optional row, copy mode, then a last flag that only the final case
    // clears, which also drops F4's caption. In copy mode, F2 becomes paste for named, unnamed and
    // damaged rows, and goes blank for child and taken rows.
    const std::vector<Case> cases = {
        {"named parent", {true, row(false, false, false, false), false, true}, all + "F12:選択"},
        {"named parent, copy mode",
         {true, row(false, false, false, false), true, true},
         "ESC:ｷｬﾝｾﾙ F1: F2:貼り付け F3: F4:領域追加 F5:ﾃﾞｰﾀ削除 F6: F7: F8: F12:選択"},
        {"child",
         {true, row(true, false, false, false), false, true},
         "ESC:ｷｬﾝｾﾙ F1: F2: F3: F4:領域追加 F5: F6: F7: F8: F12: (disabled)"},
        {"child, copy mode",
         {true, row(true, false, false, false), true, true},
         "ESC:ｷｬﾝｾﾙ F1: F2: F3: F4:領域追加 F5: F6: F7: F8: F12: (disabled)"},
        {"unnamed",
         {true, row(false, true, false, false), false, true},
         "ESC:ｷｬﾝｾﾙ F1: F2: F3: F4:領域追加 F5:ﾃﾞｰﾀ削除 F6: F7: F8: F12:選択"},
        {"unnamed, copy mode (a paste target)",
         {true, row(false, true, false, false), true, true},
         "ESC:ｷｬﾝｾﾙ F1: F2:貼り付け F3: F4:領域追加 F5:ﾃﾞｰﾀ削除 F6: F7: F8: F12:選択"},
        {"taken",
         {true, row(false, false, true, false), false, true},
         "ESC:ｷｬﾝｾﾙ F1: F2:コピー F3: F4:領域追加 F5: F6: F7: F8: F12:選択"},
        {"taken, copy mode",
         {true, row(false, false, true, false), true, true},
         "ESC:ｷｬﾝｾﾙ F1: F2: F3: F4:領域追加 F5: F6: F7: F8: F12:選択"},
        {"damaged",
         {true, row(false, false, false, true), false, true},
         "ESC:ｷｬﾝｾﾙ F1: F2: F3: F4:領域追加 F5:ﾃﾞｰﾀ削除 F6: F7: F8: F12:"},
        {"damaged, copy mode",
         {true, row(false, false, false, true), true, true},
         "ESC:ｷｬﾝｾﾙ F1: F2:貼り付け F3: F4:領域追加 F5:ﾃﾞｰﾀ削除 F6: F7: F8: F12:"},
        {"grid without focus",
         {false, row(false, false, false, false), false, true},
         "ESC:ｷｬﾝｾﾙ F1: F2: F3: F4:領域追加 F5: F6: F7: F8: F12:選択"},
        {"no row, no location",
         {true, std::nullopt, false, false},
         "ESC:ｷｬﾝｾﾙ F1: F2: F3: F4: F5: F6: F7: F8: F12:選択"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(captionsOf(serverCommandButtons(c.input)), c.expected) << c.name;
    }
    // on(n) asks by key number: for a child row, ESC (0) and F4 stay on, while F2 and F12 are off.
    const ServerCommandButtons child =
        serverCommandButtons({true, row(true, false, false, false), false, true});
    EXPECT_FALSE(child.on(12));
    EXPECT_FALSE(child.on(2));
    EXPECT_TRUE(child.on(0));
    EXPECT_TRUE(child.on(4));
}

TEST(ServerChooseTest, Outcomes)
{
    struct Case {
        const char* name;
        ChooseFacts facts;
        ChooseOutcome expected;
    };
    // ChooseFacts order: select on, has row, child, name, share, folder exists, gassan, damaged
    // child.
    const auto facts = [](bool selectOn, bool hasRow, bool child, const char* name, int share,
                          bool exists, int gassan, bool damagedChild) {
        return ChooseFacts{selectOn, hasRow, child, name, share, exists, gassan, damagedChild};
    };
    // The cases fix the order of decisions. F12 off, no row or a child row gives Ignore. The
    // free-area or new-area name with share 2 gives AreaInCreation, but the same name with share 1
    // and named data with share 2 both give Choose. A missing folder gives FolderMissing, and a
    // damaged child counts only when gassan is 1 or 2.
    const std::vector<Case> cases = {
        {"F12 off", facts(false, true, false, "A", 1, true, 0, false), ChooseOutcome::Ignore},
        {"no row", facts(true, false, false, "", 1, true, 0, false), ChooseOutcome::Ignore},
        {"child", facts(true, true, true, "A", 1, true, 0, false), ChooseOutcome::Ignore},
        {"free area being made", facts(true, true, false, "空き領域", 2, true, 0, false),
         ChooseOutcome::AreaInCreation},
        {"new area being made", facts(true, true, false, "新しい領域", 2, true, 0, false),
         ChooseOutcome::AreaInCreation},
        {"taken named data", facts(true, true, false, "A", 2, true, 0, false),
         ChooseOutcome::Choose},
        {"free area", facts(true, true, false, "空き領域", 1, true, 0, false),
         ChooseOutcome::Choose},
        {"folder gone", facts(true, true, false, "A", 1, false, 0, false),
         ChooseOutcome::FolderMissing},
        {"consolidated, damaged child", facts(true, true, false, "A", 1, true, 1, true),
         ChooseOutcome::DamagedChild},
        {"branch data, damaged child", facts(true, true, false, "A", 1, true, 2, true),
         ChooseOutcome::DamagedChild},
        {"ordinary data ignores children", facts(true, true, false, "A", 1, true, 0, true),
         ChooseOutcome::Choose},
        {"consolidated, sound", facts(true, true, false, "A", 1, true, 1, false),
         ChooseOutcome::Choose},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(decideChoose(c.facts), c.expected) << c.name;
    }
}

TEST(ServerFilterTest, Conditions)
{
    // The one record every condition is tested against: data type 2, code type 1, person 7,
    // version 9 and 5, and code "ab123".
    TDataListRec record;
    record.DATATYPE = 2;
    record.CODETYPE = 1;
    record.ENTTEXT = "山田商店 第5期";
    record.TANTOU = 7;
    record.VER_MAJOR = 9;
    record.VER_MINOR1 = 5;
    record.DATACODE = "ab123";
    struct Case {
        const char* name;
        TDataKensakuRec conditions;
        bool passes;
    };
    // Starts from a default TDataKensakuRec and lets one lambda change it, so each case sets only
    // its own fields and the blank rest impose nothing.
    const auto with = [](auto change) {
        TDataKensakuRec conditions;
        change(conditions);
        return conditions;
    };
    // Code type is checked only with data type; data type alone, including -13, filters nothing.
    // The version must match in full, whatever DataVerMode holds. The code is a trimmed,
    // case-insensitive prefix: " AB1 " passes against "ab123", while "B1" and the longer "AB1234"
    // fail.
    const std::vector<Case> cases = {
        {"none", {}, true},
        {"kinds equal", with([](auto& c) { c.DATATYPE = 2, c.CODETYPE = 1; }), true},
        {"code type differs", with([](auto& c) { c.DATATYPE = 2, c.CODETYPE = 2; }), false},
        {"data type alone is no condition", with([](auto& c) { c.DATATYPE = 1; }), true},
        {"-13 is no condition here", with([](auto& c) { c.DATATYPE = -13; }), true},
        {"name part", with([](auto& c) { c.DATANAME = "商店"; }), true},
        {"name missing", with([](auto& c) { c.DATANAME = "鈴木"; }), false},
        {"person", with([](auto& c) { c.TANTO = 7; }), true},
        {"other person", with([](auto& c) { c.TANTO = 8; }), false},
        {"version", with([](auto& c) { c.DATAVER = "9.5"; }), true},
        {"major only is no match", with([](auto& c) { c.DATAVER = "9"; }), false},
        {"version mode ignored", with([](auto& c) { c.DATAVER = "9", c.DataVerMode = 1; }), false},
        {"code prefix, case ignored", with([](auto& c) { c.DATACODE = " AB1 "; }), true},
        {"code not a prefix", with([](auto& c) { c.DATACODE = "B1"; }), false},
        {"code longer than the record's", with([](auto& c) { c.DATACODE = "AB1234"; }), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(passesSharedConditions(record, c.conditions), c.passes) << c.name;
    }
}

TEST(ServerSortTest, KeptSortWinsAndColumnZeroBecomesFolder)
{
    // A stored column 2 with SORTTYPE 1 reads back as SortState{2, true}.
    TDataKensakuRec stored;
    stored.SORTCOL = 2;
    stored.SORTTYPE = 1;
    // With no kept sort, the stored one is used; a kept sort wins over it.
    EXPECT_EQ(sharedSortOf(std::nullopt, stored), (SortState{2, true}));
    EXPECT_EQ(sharedSortOf(SortState{3, false}, stored), (SortState{3, false}));
    // Column 0, whether kept or stored, turns into column 5 with the flag false.
    EXPECT_EQ(sharedSortOf(SortState{0, true}, stored), (SortState{5, false}));
    stored.SORTCOL = 0;
    EXPECT_EQ(sharedSortOf(std::nullopt, stored), (SortState{5, false}));
    // Fifteen columns, and the sorted one's header carries the mark; the last seven have width 0.
    const auto columns = serverColumns(5, false);
    ASSERT_EQ(columns.size(), 15u);
    EXPECT_EQ(columns[5].header, "データフォルダ▲");
    std::vector<int> widths;
    for (const SentakuColumn& column : columns) {
        widths.push_back(column.width);
    }
    EXPECT_EQ(widths, (std::vector<int>{40, 70, 248, 80, 180, 200, 90, 32, 0, 0, 0, 0, 0, 0, 0}));
    // With column 0 passed as the sort, the first header still has no mark.
    EXPECT_EQ(serverColumns(0, false)[0].header, "No");
}

TEST(ServerRecordTest, FromStatusAndEmptyArea)
{
    TDataInfomationRec status;
    // A status still carrying the new-area name is shown as a free area with an empty company
    // name. Lock, gassan and year are still copied, and REC keeps the record's own value.
    status.DataListName = "新しい領域";
    status.Shougou = "株式会社A";
    status.Code = "C1";
    status.Nendo = 12;
    status.Kishu = "2024/04/01";
    status.Kimatu = "2025/03/31";
    // A locked status gives DATALOCK 1; a free one, below, gives 0.
    status.Status = DataStatusLocked;
    status.GassanKbn = 1;
    TDataListRec record;
    record.REC = 4;
    record.PASNAME = "/s/sv0004";
    updateSharedRecordFromStatus(record, status);
    EXPECT_EQ(record.ENTTEXT, "空き領域");
    EXPECT_EQ(record.SHOUGOU, "");
    EXPECT_EQ(record.DATALOCK, 1);
    EXPECT_EQ(record.GASSAN, 1);
    EXPECT_EQ(record.REC, 4);
    EXPECT_EQ(record.NENDO, 12);
    // The period joins start and end with the wave dash.
    EXPECT_NE(record.PeriodText.find("～"), std::string::npos);

    // A real name fills both ENTTEXT and DisplayName and keeps the company name.
    status.DataListName = "本社";
    status.Status = DataStatusFree;
    updateSharedRecordFromStatus(record, status);
    EXPECT_EQ(record.ENTTEXT, "本社");
    EXPECT_EQ(record.DisplayName, "本社");
    EXPECT_EQ(record.SHOUGOU, "株式会社A");
    EXPECT_EQ(record.DATALOCK, 0);

    // Clears record number, code and year, gives the free-area name and a bare separator as
    // period, and sets NETDRIVE 1, but keeps the folder path.
    resetToEmptyArea(record);
    EXPECT_EQ(record.REC, 0);
    EXPECT_EQ(record.ENTTEXT, "空き領域");
    EXPECT_EQ(record.PeriodText, "～");
    EXPECT_EQ(record.NETDRIVE, 1);
    EXPECT_EQ(record.PASNAME, "/s/sv0004");
    EXPECT_EQ(record.DATACODE, "");
    EXPECT_EQ(record.NENDO, 0);
}

TEST(ServerCopyTest, CopyNameAndCollation)
{
    // The copy suffix is four characters.
    EXPECT_EQ(copyNameOf("本社"), "本社～コピー");
    // Cut to 40 characters, not bytes, then trimmed.
    const std::string long38 = std::string(37, 'a') + " ";
    // 37 letters, a space and the suffix make 42 characters; cutting to 40 leaves the space and
    // two suffix characters, and nothing trails to trim.
    EXPECT_EQ(copyNameOf(long38), std::string(37, 'a') + " ～コ");
    // 39 letters and a space reach 40 already, so the whole suffix is cut and the trailing space
    // is trimmed.
    EXPECT_EQ(copyNameOf(std::string(39, 'b') + " "), std::string(39, 'b'));

    TDataInfomationRec source;
    source.Shougou = "A社";
    source.Kishu = "2024/04/01";
    source.Kimatu = "2025/03/31";
    source.TotalSiwake = 10;
    TDataInfomationRec target = source;
    // Equal records give no lines, and a target with 9 entries against 10 is not reported either.
    EXPECT_TRUE(collationDifferences("貼り付け", source, target).empty());
    target.TotalSiwake = 9;
    EXPECT_TRUE(collationDifferences("貼り付け", source, target).empty());
    target.Shougou = "B社";
    target.Kimatu = "2025/12/31";
    target.TotalSiwake = 12;
    // Each difference is a heading, a source line, a target line and a blank line, labelled with
    // the operation name passed in; the equal start dates add nothing.
    EXPECT_EQ(
        collationDifferences("貼り付け", source, target),
        (std::vector<std::string>{"会社名に違いがありました。", "　【貼り付け元】：A社",
                                  "　【貼り付け先】：B社", "", "期末に違いがありました。",
                                  "　【貼り付け元】：2025/03/31", "　【貼り付け先】：2025/12/31",
                                  "", "仕訳件数(修正・削除仕訳含む)が減っています。",
                                  "　【貼り付け元】：10 件", "　【貼り付け先】：12 件", ""}));
}

TEST(ServerAreaNameTest, OnePlainFolderName)
{
    struct Case {
        const char* typed;
        const char* name;
        bool refused;
    };
    const std::vector<Case> cases = {
        {"sv0003", "sv0003", false}, {"  SV0004 ", "sv0004", false},
        {"　支店　", "支店", false}, {"", "", true},
        {"   ", "", true},           {".", ".", true},
        {"..", "..", true},          {"../x", "../x", true},
        {"a/b", "a/b", true},        {"a\\b", "a\\b", true},
        {"...", "...", false},
    };
    for (const Case& c : cases) {
        const AreaName area = checkAreaName(c.typed);
        EXPECT_EQ(area.name, c.name) << c.typed;
        EXPECT_EQ(!area.refusal.empty(), c.refused) << c.typed;
    }
}

}  // namespace
}  // namespace rendo
