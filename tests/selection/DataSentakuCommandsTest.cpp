// What the data selection's buttons decide before the window acts.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "common/Date.h"
#include "database/TDataSentakuListCtl.h"
#include "selection/core/DataSentakuCommands.h"

namespace rendo {
namespace {

// Builds a data list record with only its start date, end date and DATA_STATUS taken from the
// arguments; every other field keeps its default, and the dates are serial numbers passed through
// Date::fromSerial.
TDataListRec recordWith(std::int32_t kishu, std::int32_t kimatu, std::uint8_t damaged)
{
    TDataListRec record;
    record.KISHU = Date::fromSerial(kishu);
    record.KIMATU = Date::fromSerial(kimatu);
    record.DATA_STATUS = damaged;
    return record;
}

// The cases give startDataInfo's rule. A grid that does not answer refuses whether or not a row is
// current, and no current row does nothing. Any current row goes on, but checkFirst is set only
// for an undamaged row with an end date: the row with only an end date checks first and the row
// with neither date does not.
TEST(DataSentakuCommands, InformationIsRefusedOrChecksADatedSoundDataSetFirst)
{
    const TDataListRec dated = recordWith(45000, 45364, 0);
    // A serial of 0 fills each date a row lacks; endOnly keeps dated's end date, so only the start
    // differs between them.
    const TDataListRec endOnly = recordWith(0, 45364, 0);
    const TDataListRec undated = recordWith(0, 0, 0);
    const TDataListRec damaged = recordWith(45000, 45364, 1);
    struct Case {
        const char* name;
        bool gridEnabled;
        const TDataListRec* current;
        ToolStep step;
        bool checkFirst;
    };
    // Each case gives whether the grid answers, the current record or null, and the expected step
    // and checkFirst flag.
    const Case cases[] = {
        {"grid not answering", false, &dated, ToolStep::Refuse, false},
        {"grid not answering, no row", false, nullptr, ToolStep::Refuse, false},
        {"no current row", true, nullptr, ToolStep::Nothing, false},
        {"dated", true, &dated, ToolStep::Go, true},
        {"only the end date", true, &endOnly, ToolStep::Go, true},
        {"no dates (an empty row)", true, &undated, ToolStep::Go, false},
        {"already marked damaged", true, &damaged, ToolStep::Go, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DataInfoStart start = startDataInfo(c.gridEnabled, c.current);
        EXPECT_EQ(start.step, c.step);
        EXPECT_EQ(start.checkFirst, c.checkFirst);
        // The refusal text is expected only with a Refuse step, and it is empty for both Nothing
        // and Go.
        EXPECT_EQ(start.refusal, c.step == ToolStep::Refuse
                                     ? "データリストが応答状態ではないので処理は行えません。"
                                     : "");
    }
}

// startListUpdate carries a confirmation question when it goes and a refusal text when the grid
// does not answer; the question breaks its line with a carriage return.
TEST(DataSentakuCommands, TheListUpdateAsksFirstUnlessTheGridDoesNotAnswer)
{
    const ListUpdateStart go = startListUpdate(true);
    EXPECT_EQ(go.step, ToolStep::Go);
    EXPECT_EQ(go.question, "データリストの更新をおこないます。\rよろしいですか？");
    const ListUpdateStart refused = startListUpdate(false);
    EXPECT_EQ(refused.step, ToolStep::Refuse);
    EXPECT_EQ(refused.refusal, "データリストが応答状態ではないので処理は行えません。");
    EXPECT_EQ(listUpdateProgressText(0), "データリスト（1行目）の更新中…");
    EXPECT_EQ(listUpdateProgressText(11), "データリスト（12行目）の更新中…");
}

// rowAfterReload looks for the saved key among the reloaded rows and falls back to row 0. A key
// with a folder needs the same REC and the same folder up to letter case, so REC 1 in another
// folder is not found. A key with an empty folder takes the first row of its REC, which is row 1
// for REC 2.
TEST(DataSentakuCommands, TheListUpdateFindsTheCurrentRecordAgain)
{
    // A parent and its child share the folder text of neither; two parents
    // may hold the same REC in different data places' lists.
    const std::vector<RowKey> rows = {
        {1, "/data/0001"}, {2, "/data/0002"}, {7, "/data/0002/a"}, {2, "/Data/Other"}, {3, ""},
    };
    struct Case {
        const char* name;
        std::optional<RowKey> key;
        int row;
    };
    const Case cases[] = {
        {"no row before", std::nullopt, 0},
        {"same record, same folder", RowKey{2, "/data/0002"}, 1},
        {"folder in another letter case", RowKey{2, "/DATA/OTHER"}, 3},
        {"a child's record", RowKey{7, "/data/0002/a"}, 2},
        {"no folder: the first of the record", RowKey{2, ""}, 1},
        {"record gone", RowKey{9, "/data/0009"}, 0},
        {"record moved to another folder", RowKey{1, "/data/0100"}, 0},
        {"record without folder", RowKey{3, ""}, 4},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rowAfterReload(rows, c.key), c.row) << c.name;
    }
    // An empty row list also answers 0, even for a key that would match.
    EXPECT_EQ(rowAfterReload({}, RowKey{1, "/data/0001"}), 0);
}

// keptRow clamps the current row into the list: below 0 becomes 0, past the end becomes the last
// row, and an empty list gives -1.
TEST(DataSentakuCommands, TheCurrentRowStaysInsideTheList)
{
    struct Case {
        int row;
        std::size_t count;
        int kept;
    };
    // Each case is the row, the row count and the expected row, for example 5 of 5 gives 4, 9 of 1
    // gives 0, and any row of 0 gives -1.
    const Case cases[] = {{0, 0, -1}, {3, 0, -1}, {-1, 5, 0}, {0, 5, 0},
                          {4, 5, 4},  {5, 5, 4},  {9, 1, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(keptRow(c.row, c.count), c.kept) << c.row << " of " << c.count;
    }
}

TEST(DataSentakuCommands, TheButtonsFollowTheSelectDecision)
{
    // Only the data status cell is filled; "0" marks the sound row, and the copy with "1" marks
    // the damaged one.
    SentakuRow sound;
    sound.texts[sentaku_col::kDataStatus] = "0";
    SentakuRow damaged = sound;
    damaged.texts[sentaku_col::kDataStatus] = "1";
    struct Case {
        const char* name;
        CommandButtonInput input;
        bool select;
        const char* caption;
    };
    const auto stand = ServerModeKind::StandAlone;
    // The cases differ only in the row's status text or in the first flag, which is false when the
    // grid does not answer; either one turns the select off and leaves nothing after "F12:".
    const Case cases[] = {
        {"sound row", {true, true, &sound, stand, true, false}, true, "F12:選択"},
        {"damaged row", {true, true, &damaged, stand, true, false}, false, "F12:"},
        {"grid not answering", {false, true, &sound, stand, true, false}, false, "F12:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CommandButtons buttons = commandButtons(c.input);
        EXPECT_EQ(buttons.select, c.select);
        EXPECT_EQ(buttons.selectCaption, c.caption);
        // In every case, cancel stays on with its caption and both search buttons stay off.
        EXPECT_TRUE(buttons.cancel);
        EXPECT_EQ(buttons.cancelCaption, "ESC:ｷｬﾝｾﾙ");
        EXPECT_FALSE(buttons.search);
        EXPECT_FALSE(buttons.searchCancel);
    }
}

// "共有取得" and "共有保管" follow the row's shared state while the grid has
// the focus, and keep their last state while the automatic transfer is on.
TEST(DataSentakuCommands, TheSharedButtonsFollowTheRowsSharedState)
{
    // Builds a record with the four fields the shared buttons read: NETDRIVE, the entry name,
    // KYOYULOCK and DATA_STATUS.
    const auto row = [](std::int32_t netDrive, const char* name, std::int32_t taken,
                        std::uint8_t damaged) {
        TDataListRec record;
        record.NETDRIVE = netDrive;
        record.ENTTEXT = name;
        record.KYOYULOCK = taken;
        record.DATA_STATUS = damaged;
        return record;
    };
    const TDataListRec emptyLocal = row(0, "", 0, 0);
    const TDataListRec namedLocal = row(0, "本社", 0, 0);
    const TDataListRec damagedEmptyLocal = row(0, "", 0, 1);
    const TDataListRec kept = row(1, "本社", 0, 0);
    const TDataListRec taken = row(1, "本社", 1, 0);
    const TDataListRec takenDamaged = row(1, "本社", 1, 1);
    const TDataListRec keptDamaged = row(1, "本社", 0, 1);
    const TDataListRec freeArea = row(1, "空き領域", 1, 0);
    const TDataListRec newArea = row(1, "新しい領域", 0, 0);
    const TDataListRec unnamedShared = row(1, "", 0, 0);
    // Each pair is {take, keep}.
    const SharedButtons none{false, false};
    const SharedButtons takeOnly{true, false};
    const SharedButtons keepOnly{false, true};
    const SharedButtons both{true, true};
    struct Case {
        const char* name;
        bool standAlone;
        bool focus;
        const TDataListRec* current;
        bool checked;
        SharedButtons last;
        SharedButtons expected;
    };
    // With the box unchecked, the cases give these rules. Take is on for an unnamed row that is
    // not shared, and for a named shared row that is not taken, whether damaged or not. Keep is on
    // only for a sound taken shared row. Both are off for a named row that is not shared, an
    // unnamed shared row, the two area names of freeArea and newArea, no row, no focus, or a
    // server installation. Each unchecked case sets last unlike its expected pair, so merely
    // echoing last would fail. Once checked, last comes back unchanged.
    const Case cases[] = {
        {"empty row that is not shared", true, true, &emptyLocal, false, both, takeOnly},
        {"named row that is not shared", true, true, &namedLocal, false, both, none},
        {"damaged empty row that is not shared", true, true, &damagedEmptyLocal, false, none,
         takeOnly},
        {"shared row kept on the server", true, true, &kept, false, none, takeOnly},
        {"shared row taken", true, true, &taken, false, none, keepOnly},
        {"damaged shared row taken", true, true, &takenDamaged, false, both, none},
        {"damaged shared row kept on the server", true, true, &keptDamaged, false, none, takeOnly},
        {"free shared area", true, true, &freeArea, false, both, none},
        {"new shared area", true, true, &newArea, false, both, none},
        {"unnamed shared row", true, true, &unnamedShared, false, both, none},
        {"no current row", true, true, nullptr, false, both, none},
        {"grid without the focus", true, false, &kept, false, both, none},
        {"server installation", false, true, &kept, false, both, none},
        {"checked keeps the last state", true, true, &taken, true, takeOnly, takeOnly},
        {"checked keeps it without a row", true, true, nullptr, true, keepOnly, keepOnly},
        {"checked keeps it without the focus", true, false, &kept, true, both, both},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SharedButtonInput input;
        input.standAlone = c.standAlone;
        input.gridHasFocus = c.focus;
        input.current = c.current;
        input.autoTransferChecked = c.checked;
        input.last = c.last;
        const SharedButtons buttons = sharedButtons(input);
        EXPECT_EQ(buttons.take, c.expected.take);
        EXPECT_EQ(buttons.keep, c.expected.keep);
    }
}

}  // namespace
}  // namespace rendo
