/*
 * Drives DataPlaceEditor over a PlaceTable of 100 place rows in a temporary system folder, using
 * the stand-alone file operations from DM(). Each test prepares the table, calling readAll() when
 * the editor's rows must see the change, and then calls the editor. It then checks the buttons,
 * the folders on disk, the messages recorded in messages, and the rows handed to saveChanges. The
 * last test checks the static gridHint text on its own.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/ApplicationProfile.h"
#include "database/TDM.h"
#include "firebird/DatabaseError.h"
#include "selection/DataPlaceTable.h"
#include "selection/core/DataPlaceEditor.h"
#include "support/ModuleTestSupport.h"
#include "support/ShellTestSupport.h"
#include "support/TemporaryFolder.h"

namespace rendo {
namespace {

namespace fs = std::filesystem;

// The place box's edits on a local data folder (the stand-alone file
// operations stand in for the server's).
class DataPlaceEditorTest : public test::ModuleTest {
protected:
    void SetUp() override
    {
        test::ModuleTest::SetUp();
        // Row 0's path is this folder itself; row n's path appends two digits directly, as in
        // "data03".
        m_systemDir = (m_folder.path() / "data").string();
        fs::create_directories(m_systemDir);
        m_table = std::make_unique<test::PlaceTable>(m_systemDir);
        m_editor =
            std::make_unique<DataPlaceEditor>(*m_table, DM().fileOps(), ServerModeKind::StandAlone);
        // The editor reads the places when it opens, so a test that changes table afterwards calls
        // readAll again.
        ASSERT_TRUE(m_editor->open());
    }

    std::vector<std::string> shownTexts() const
    {
        std::vector<std::string> texts;
        for (const auto& shown : messages.shown()) {
            texts.push_back(shown.text);
        }
        return texts;
    }

    rendo::test::TemporaryFolder m_folder;
    std::string m_systemDir;
    std::unique_ptr<test::PlaceTable> m_table;
    std::unique_ptr<DataPlaceEditor> m_editor;
};

TEST_F(DataPlaceEditorTest, ButtonsFollowTheRow)
{
    struct Row {
        std::int32_t row;
        const char *f2, *f3, *f5;
        bool up, down;
    };
    // Named before the reread, so that row 5 counts as an existing place.
    m_table->table[5].NAME = "支店";
    m_table->readAll();
    // A bare label such as "F2:" means the button is off, and the enabled checks derive this from
    // it. Row 0 can only be renamed, an empty row only created, and a named row renamed or
    // removed. Row 0 cannot move up and row 99 cannot move down.
    const Row rows[] = {
        {0, "F2:", "F3:名称変更", "F5:", false, true},  // the standard place stays
        {1, "F2:新規作成", "F3:", "F5:", true, true},
        {5, "F2:", "F3:名称変更", "F5:削除", true, true},
        {99, "F2:新規作成", "F3:", "F5:", true, false},
    };
    for (const Row& r : rows) {
        const DataPlaceButtons b = m_editor->buttons(r.row);
        EXPECT_EQ(b.f2, r.f2) << r.row;
        EXPECT_EQ(b.f2Enabled, std::string(r.f2) != "F2:") << r.row;
        EXPECT_EQ(b.f3, r.f3) << r.row;
        EXPECT_EQ(b.f3Enabled, std::string(r.f3) != "F3:") << r.row;
        EXPECT_EQ(b.f5, r.f5) << r.row;
        EXPECT_EQ(b.f5Enabled, std::string(r.f5) != "F5:") << r.row;
        EXPECT_EQ(b.upEnabled, r.up) << r.row;
        EXPECT_EQ(b.downEnabled, r.down) << r.row;
    }
    // Row 100 lies past the 100 rows, so every button is off.
    const DataPlaceButtons outside = m_editor->buttons(100);
    EXPECT_FALSE(outside.f2Enabled || outside.f3Enabled || outside.f5Enabled || outside.upEnabled ||
                 outside.downEnabled);
}

TEST_F(DataPlaceEditorTest, NamingAPlaceMakesItsFolderAndSavesItAsNew)
{
    // The leading ideographic and ASCII blanks and the trailing blank are trimmed from the saved
    // name.
    EXPECT_TRUE(m_editor->createPlace(3, "　 第二事務所 "));
    EXPECT_TRUE(fs::is_directory(m_systemDir + "03"));
    EXPECT_TRUE(messages.shown().empty());
    ASSERT_EQ(m_table->saved.size(), 1u);
    EXPECT_EQ(m_table->saved[0].REC, 3);
    EXPECT_EQ(m_table->saved[0].NAME, "第二事務所");
    // Saved as Created; the store then resets the entry to Unchanged, which is why rows() shows
    // Unchanged.
    EXPECT_EQ(m_table->saved[0].state, TDataPlaceEntry::Created);
    EXPECT_EQ(m_table->table[3].NAME, "第二事務所");
    EXPECT_EQ(m_editor->rows()[3].state, TDataPlaceEntry::Unchanged);
}

TEST_F(DataPlaceEditorTest, NamingAPlaceWhoseFolderExistsTellsAndNamesIt)
{
    // An existing folder is not an error: the place is still named, with a notice.
    fs::create_directories(m_systemDir + "04");
    EXPECT_TRUE(m_editor->createPlace(4, "倉庫"));
    EXPECT_EQ(shownTexts(),
              std::vector<std::string>{"既にデータサーバーにフォルダが作成されています。"});
    EXPECT_EQ(m_table->table[4].NAME, "倉庫");
}

TEST_F(DataPlaceEditorTest, AFolderThatCannotBeMadeLeavesThePlaceUnnamed)
{
    // A file where the folder should be.
    test::writeFile(m_systemDir + "06", "x");
    // A file occupies the folder's path, so creating the folder fails and nothing is named or
    // saved.
    EXPECT_FALSE(m_editor->createPlace(6, "倉庫"));
    EXPECT_EQ(shownTexts(),
              std::vector<std::string>{"データサーバーへフォルダの作成が失敗しました。"});
    EXPECT_TRUE(m_table->table[6].NAME.empty());
    EXPECT_TRUE(m_table->saved.empty());
}

TEST_F(DataPlaceEditorTest, BlankNamesAreRefused)
{
    m_table->table[2].NAME = "本店";
    m_table->readAll();
    // Empty text, ASCII blanks and ideographic blanks all count as blank. Messages are cleared on
    // each pass, so exactly two refusals are expected, one from create and one from rename.
    for (const char* typed : {"", "   ", "　　"}) {
        messages.clear();
        EXPECT_FALSE(m_editor->createPlace(1, typed)) << typed;
        EXPECT_FALSE(m_editor->renamePlace(2, typed)) << typed;
        EXPECT_EQ(shownTexts(), std::vector<std::string>(2, "名称が入力されていません。"));
    }
    EXPECT_FALSE(fs::exists(m_systemDir + "01"));
    EXPECT_TRUE(m_table->saved.empty());
    EXPECT_EQ(m_table->table[2].NAME, "本店");
}

// The system database keeps names in CP932: a name it cannot hold is
// refused before a folder is made or anything saved, naming the field.
TEST_F(DataPlaceEditorTest, NamesCp932CannotHoldAreRefusedBeforeAnythingIsMade)
{
    // Only 😀, the first character the text cannot hold, is named, although Hangul follows it.
    const std::string refusal =
        "データの場所の名称に使用できない文字「😀」が含まれています。\r入力し直して下さい。";
    EXPECT_FALSE(m_editor->createPlace(1, " 日本語😀한글 "));
    EXPECT_FALSE(m_editor->renamePlace(0, "日本語😀한글"));
    EXPECT_EQ(shownTexts(), std::vector<std::string>(2, refusal));
    EXPECT_FALSE(fs::exists(m_systemDir + "01"));
    EXPECT_TRUE(m_table->saved.empty());
    EXPECT_TRUE(m_table->table[1].NAME.empty());
    EXPECT_EQ(m_table->table[0].NAME, "標準の場所");
    EXPECT_EQ(m_editor->rows()[0].NAME, "標準の場所");
    // What CP932 holds, Windows' own characters too, is kept.
    EXPECT_TRUE(m_editor->renamePlace(0, "本部①ﾃｽﾄ"));
    EXPECT_EQ(m_table->table[0].NAME, "本部①ﾃｽﾄ");
}

TEST_F(DataPlaceEditorTest, TheStandardPlaceCanBeRenamedButNotRemoved)
{
    EXPECT_TRUE(m_editor->renamePlace(0, "本部"));
    ASSERT_EQ(m_table->saved.size(), 1u);
    EXPECT_EQ(m_table->saved[0].state, TDataPlaceEntry::Changed);
    EXPECT_EQ(m_table->table[0].NAME, "本部");
    // Removing row 0 is refused without any message.
    EXPECT_FALSE(m_editor->removePlace(0));
    EXPECT_EQ(m_table->table[0].NAME, "本部");
    EXPECT_TRUE(messages.shown().empty());
}

TEST_F(DataPlaceEditorTest, RemovingAsksAndRefusesAPlaceHoldingData)
{
    m_table->table[7].NAME = "旧事務所";
    m_table->readAll();

    // placeHoldsData answers true only for this REC.
    m_table->placeWithData = 7;
    EXPECT_FALSE(m_editor->removePlace(7));
    EXPECT_EQ(shownTexts(),
              std::vector<std::string>{
                  "このフォルダ配下には会計データが存在しているため削除することが出来ません。\r"
                  "どうしても削除を行いたい場合は、配下の会計データをすべて削除してから処理して下"
                  "さい。"});

    m_table->placeWithData = -1;
    messages.clear();
    // The queued answer is what the confirmation returns; Cancel leaves the place named.
    messages.answer(MessageResult::Cancel);
    EXPECT_FALSE(m_editor->removePlace(7));
    EXPECT_EQ(m_table->table[7].NAME, "旧事務所");

    messages.clear();
    messages.answer(MessageResult::Ok);
    EXPECT_TRUE(m_editor->removePlace(7));
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text, "[旧事務所]を削除します。よろしいですか？");
    EXPECT_EQ(messages.shown()[0].kind, MessageKind::Confirmation);
    EXPECT_EQ(messages.shown()[0].buttons, MessageButtons::OkCancel);
    ASSERT_EQ(m_table->saved.size(), 1u);
    EXPECT_EQ(m_table->saved[0].state, TDataPlaceEntry::Removed);
    EXPECT_TRUE(m_table->table[7].NAME.empty());
}

TEST_F(DataPlaceEditorTest, MovingSwapsRowsAndSavesOnlyTheRenumbered)
{
    // Returns the row's new position; both swapped rows are saved, with ORDERKBN set to their
    // 1-based positions.
    EXPECT_EQ(m_editor->movePlace(0, +1), 1);
    EXPECT_EQ(m_editor->rows()[0].REC, 1);
    EXPECT_EQ(m_editor->rows()[1].REC, 0);
    ASSERT_EQ(m_table->saved.size(), 2u);
    EXPECT_EQ(m_table->table[0].ORDERKBN, 2);
    EXPECT_EQ(m_table->table[1].ORDERKBN, 1);

    m_table->saved.clear();
    EXPECT_EQ(m_editor->movePlace(1, -1), 0);
    EXPECT_EQ(m_editor->rows()[0].REC, 0);
    EXPECT_EQ(m_table->saved.size(), 2u);

    // The edges stay where they are.
    m_table->saved.clear();
    // Moving row 0 up or row 99 down returns the same index and saves nothing.
    EXPECT_EQ(m_editor->movePlace(0, -1), 0);
    EXPECT_EQ(m_editor->movePlace(99, +1), 99);
    EXPECT_TRUE(m_table->saved.empty());
}

// Places whose order numbers were out of step with their positions are put
// right by the first move.
TEST_F(DataPlaceEditorTest, MovingRenumbersEveryRowByPosition)
{
    // ORDERKBN 500 sorts REC 50 after every other row, to position 99.
    m_table->table[50].ORDERKBN = 500;
    m_table->readAll();
    ASSERT_EQ(m_editor->rows().back().REC, 50);
    EXPECT_EQ(m_editor->movePlace(0, +1), 1);
    // Every row is renumbered by position: REC 50 at position 99 gets 100, and REC 51 moves from
    // 52 to 51. The 52 saved rows are the two swapped ones, REC 50, and the 49 rows 51 to 99.
    EXPECT_EQ(m_table->table[50].ORDERKBN, 100);
    EXPECT_EQ(m_table->table[51].ORDERKBN, 51);
    EXPECT_EQ(m_table->saved.size(), 52u);
}

TEST_F(DataPlaceEditorTest, AFailedSaveIsReportedAndTheSavedPlacesShownAgain)
{
    // Makes saveChanges throw a DatabaseError.
    m_table->failSaving = true;
    const int readsBefore = m_table->reads;
    m_editor->renamePlace(0, "本部");
    // Exactly one extra read: after the failed save the editor rereads the store, which drops the
    // unsaved name and leaves the row Unchanged.
    EXPECT_EQ(m_table->reads, readsBefore + 1);
    EXPECT_EQ(m_editor->rows()[0].NAME, "標準の場所");
    EXPECT_EQ(m_editor->rows()[0].state, TDataPlaceEntry::Unchanged);
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_NE(messages.shown()[0].text.find("データの場所の更新に失敗しました。"),
              std::string::npos);
}

TEST(DataPlaceGridHint, NamesTheEditionsServerFolder)
{
    TAppInfoRec profile;
    // Row 1's hint is expected to name this folder in upper case, while row 0's hint names a fixed
    // folder instead.
    profile.ServerDir = "\\Oem\\Data";
    const std::string standard = DataPlaceEditor::gridHint(profile, 0);
    EXPECT_NE(standard.find("（例外：\"ﾄﾞﾗｲﾌﾞ:\\RIDIDODORIR\\DATA\"行の削除は禁止）"),
              std::string::npos);
    // rfind from position 0 returning 0 means the hint starts with this text.
    EXPECT_EQ(standard.rfind("データ管理フォルダの情報を管理します。|[F2]で新規作成", 0), 0u);
    EXPECT_NE(DataPlaceEditor::gridHint(profile, 1).find("\"ﾄﾞﾗｲﾌﾞ:\\OEM\\DATA\"行"),
              std::string::npos);
}

}  // namespace
}  // namespace rendo
