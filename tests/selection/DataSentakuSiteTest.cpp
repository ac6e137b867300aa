// The data selection's work on a sample installation.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/ApplicationProfile.h"
#include "common/ApplicationState.h"
#include "common/IniFile.h"
#include "common/StringUtils.h"
#include "database/DataInfoPrefetch.h"
#include "database/DatabaseNames.h"
#include "database/OperatorSettings.h"
#include "database/TDM.h"
#include "database/TDataInfomation.h"
#include "firebird/TransactionScope.h"
#include "selection/core/DataSentaku.h"
#include "selection/core/DataSentakuCommands.h"
#include "selection/core/DetailDataSource.h"
#include "shell/core/DataCheck.h"
#include "support/ModuleTestSupport.h"
#include "support/ScopedEnvironment.h"
#include "support/ShellTestSupport.h"
#include "support/TemporaryFolder.h"

namespace rendo {
namespace {

namespace fs = std::filesystem;

// The operator code each test puts into the application state.
constexpr std::int32_t kAdmin = 100000010;

// Runs DataSentaku against a five-set sample installation that the whole suite shares, built once
// in SetUpTestSuite. Tests that change files or list rows put them back before their expectations,
// so that a failed check does not leave the shared site changed for later tests.
class DataSentakuSiteTest : public test::ModuleTest {
protected:
    static void SetUpTestSuite()
    {
        s_folder = std::make_unique<test::TemporaryFolder>();
        s_site = std::make_unique<test::SampleSite>(s_folder->path() / "site", 5, 1);
    }
    static void TearDownTestSuite()
    {
        s_site.reset();
        s_folder.reset();
    }
    void SetUp() override
    {
        test::ModuleTest::SetUp();
        // Each test gets its own common data folder through RENDO_COMMON_APPDATA.
        m_environment.set("RENDO_COMMON_APPDATA", (m_work.path() / "common").string());
        FillDefaultProfile(ApplicationProfile());
        TSystemDef& state = ApplicationState();
        state.SystemDir = s_site->layout().systemDir;
        state.DataRoot = s_site->layout().dataRoot;
        state.GroupId = 10000;
        state.OperatorCode = kAdmin;
        state.OperatorNo = 10;
        // Emptied directly, before the program connects, so that what an earlier test stored
        // there, like the sort kept for the next opening, does not reach this test.
        test::runSql(s_site->layout().systemDatabase, "DELETE FROM KENSAKUJYOKEN");
        ASSERT_TRUE(DM().fnAccDefConnected("", ConnectFailure::Report));
        ASSERT_TRUE(fnGetSysDef(DM()));
        // DataDir starts empty after the system definitions are read, so the choose and recheck
        // cases begin with no folder chosen.
        ApplicationState().DataDir.clear();
    }
    void TearDown() override
    {
        // Sets STATUS back to 1 in each set's information file; 1 is what a sound set shows after
        // a read, and the in-use test writes 2.
        for (int set = 1; set <= 5; ++set) {
            IniFile info(s_site->layout().dataInfoFile(set));
            info.writeInteger("DATASTS", "STATUS", 1);
            info.flush();
        }
        test::ModuleTest::TearDown();
    }

    // Collects the REC of each shown row, child rows included, through recordOf.
    static std::vector<std::int32_t> shownRecs(DataSentaku& selection)
    {
        std::vector<std::int32_t> recs;
        for (std::size_t r = 0; r < selection.rows().size(); ++r) {
            recs.push_back(selection.recordOf(static_cast<int>(r)).REC);
        }
        return recs;
    }
    // Gives the position of a REC in the shown order, or -1.
    static int rowOfRec(DataSentaku& selection, std::int32_t rec)
    {
        const auto recs = shownRecs(selection);
        const auto found = std::find(recs.begin(), recs.end(), rec);
        return found == recs.end() ? -1 : static_cast<int>(found - recs.begin());
    }
    // Reads VER_MAJOR of REC 1 straight from the system database while the program's connection is
    // freed, then connects again, and returns the value as text for DataVerMajor.
    static std::string currentMajor()
    {
        freeDM();
        const long long major = test::queryNumber(s_site->layout().systemDatabase,
                                                  "SELECT VER_MAJOR FROM DATALIST WHERE REC = 1");
        DM().fnAccDefConnected("", ConnectFailure::Report);
        return std::to_string(major);
    }

    static std::unique_ptr<test::TemporaryFolder> s_folder;
    static std::unique_ptr<test::SampleSite> s_site;
    test::TemporaryFolder m_work;
    test::ScopedEnvironment m_environment;
};

std::unique_ptr<test::TemporaryFolder> DataSentakuSiteTest::s_folder;
std::unique_ptr<test::SampleSite> DataSentakuSiteTest::s_site;

// The expected lists show set 4 alone matching major 7 and no set of type 2, while without
// JyokenSet the keys change nothing; prepare still answers true when no row passes.
TEST_F(DataSentakuSiteTest, TheMainFormsParametersListOnlyMatchingDataSets)
{
    const std::string major = currentMajor();
    struct Case {
        const char* name;
        std::vector<std::string> params;
        std::vector<std::int32_t> recs;
    };
    const std::vector<Case> cases = {
        {"no conditions", {"SyoriType=3"}, {1, 2, 3, 4, 5}},
        {"corporate, current major",
         {"SyoriType=3", "JyokenSet=1", "DataType=-13", "CodeType=0", "DataVerMajor=" + major},
         {1, 2, 3, 5}},
        {"corporate, old major",
         {"SyoriType=3", "JyokenSet=1", "DataType=-13", "CodeType=0", "DataVerMajor=7"},
         {4}},
        {"medical only", {"SyoriType=3", "JyokenSet=1", "DataType=3"}, {3}},
        {"keys without JyokenSet",
         {"SyoriType=3", "DataType=2", "DataVerMajor=7"},
         {1, 2, 3, 4, 5}},
        {"individual", {"SyoriType=3", "JyokenSet=1", "DataType=2", "CodeType=0"}, {}},
    };
    for (const Case& c : cases) {
        // Each case uses a fresh selection, so no conditions carry from one case to the next.
        DataSentaku selection(DM());
        selection.setParams(c.params);
        EXPECT_TRUE(selection.prepare()) << c.name << ": records were loaded";
        EXPECT_EQ(shownRecs(selection), c.recs) << c.name;
    }
}

TEST_F(DataSentakuSiteTest, TheSortByHeaderClicksIsStoredForTheNextOpening)
{
    std::vector<std::int32_t> ascending;
    {
        DataSentaku selection(DM());
        ASSERT_TRUE(selection.prepare());
        // A fresh start sorts by No ascending.
        EXPECT_EQ(selection.sort(), (SortState{0, false}));
        EXPECT_EQ(shownRecs(selection), (std::vector<std::int32_t>{1, 2, 3, 4, 5}));
        // Two clicks on column 2 sort by name ascending, then descending, and the descending order
        // must be the ascending one reversed.
        selection.headerClick(2);
        ascending = shownRecs(selection);
        selection.headerClick(2);
        EXPECT_EQ(selection.sort(), (SortState{2, true}));
        EXPECT_EQ(selection.columns()[2].header, "データ名  ▼");
        std::vector<std::int32_t> descending = shownRecs(selection);
        std::reverse(descending.begin(), descending.end());
        EXPECT_EQ(descending, ascending);
        // After close, a new selection opens with the same sort, so close stores it where the next
        // prepare reads it.
        selection.close();
    }
    DataSentaku again(DM());
    ASSERT_TRUE(again.prepare());
    EXPECT_EQ(again.sort(), (SortState{2, true}));
    std::vector<std::int32_t> reopened = shownRecs(again);
    std::reverse(reopened.begin(), reopened.end());
    EXPECT_EQ(reopened, ascending);

    // From column 2, a click on No restarts ascending, and a second click gives 5 down to 1.
    again.headerClick(0);
    EXPECT_EQ(again.sort(), (SortState{0, false}));
    again.headerClick(0);
    EXPECT_EQ(shownRecs(again), (std::vector<std::int32_t>{5, 4, 3, 2, 1}));
}

TEST_F(DataSentakuSiteTest, ChoosingAFreeDataSetHandsItsFolderOver)
{
    DataSentaku selection(DM());
    ASSERT_TRUE(selection.prepare());
    const int row = rowOfRec(selection, 2);
    ASSERT_GE(row, 0);
    // choose's second argument says whether F12 is on; with it off, nothing is chosen.
    EXPECT_FALSE(selection.choose(row, false)) << "F12 switched off";
    EXPECT_TRUE(ApplicationState().DataDir.empty());
    ASSERT_TRUE(selection.choose(row, true));
    // With F12 on, DataDir becomes data folder 2 and SelectedListFolder becomes the row's PASNAME,
    // with no message shown.
    EXPECT_EQ(ApplicationState().DataDir, s_site->layout().dataFolder(2));
    EXPECT_EQ(ApplicationState().SelectedListFolder, selection.recordOf(row).PASNAME);
    EXPECT_TRUE(messages.shown().empty());
}

TEST_F(DataSentakuSiteTest, AFolderInUseIsRefusedStandAloneWithTheStateBox)
{
    // STATUS 2, with an operator code other than the state's and an operator name, marks set 2 as
    // in use.
    IniFile info(s_site->layout().dataInfoFile(2));
    info.writeInteger("DATASTS", "STATUS", 2);
    info.writeInteger("DATASTS", "OPCODE", 100000020);
    info.writeString("DATASTS", "OPERATOR", "user20");
    ASSERT_TRUE(info.flush());

    std::vector<DataStateMessage> boxes;
    DataSentaku selection(DM());
    // The in-use box goes to this sink, not to messages, and choose then leaves DataDir and
    // chosenPath empty.
    selection.setStateMessageSink(
        [&boxes](const DataStateMessage& message) { boxes.push_back(message); });
    ASSERT_TRUE(selection.prepare());
    const int row = rowOfRec(selection, 2);
    EXPECT_FALSE(selection.choose(row, true));
    EXPECT_TRUE(ApplicationState().DataDir.empty());
    EXPECT_TRUE(selection.chosenPath().empty());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "選択データの状態");
    EXPECT_EQ(boxes[0].mainText,
              "このデータは、使用中のため処理が行えません。\r"
              "前回、異常終了した場合は情報ボタンを押してデータの状態をクリアして下さい。");
    EXPECT_EQ(boxes[0].details.at(4), "　20");
    EXPECT_EQ(boxes[0].details.at(7), "　user20");
}

TEST_F(DataSentakuSiteTest, AnUnnamedRowHasNoDataToChoose)
{
    // The program's connection is freed around each direct change to DATALIST, and made again
    // before the selection loads.
    freeDM();
    // REC 9 has an empty ENTTEXT and a folder under the system folder.
    test::runSql(s_site->layout().systemDatabase,
                 "INSERT INTO DATALIST (REC, GROUPID, PASNAME, ENTTEXT) VALUES (9, 10000, '" +
                     s_site->layout().systemDir + "/0009', '')");
    ASSERT_TRUE(DM().fnAccDefConnected("", ConnectFailure::Report));
    DataSentaku selection(DM());
    ASSERT_TRUE(selection.prepare());
    const int row = rowOfRec(selection, 9);
    ASSERT_GE(row, 0);
    EXPECT_EQ(selection.rows()[static_cast<std::size_t>(row)].texts[sentaku_col::kPeriod], "～");
    // The answer is kept, and the row is removed before any expectation, so a failure cannot leave
    // REC 9 in the shared site.
    const bool chosen = selection.choose(row, true);
    freeDM();
    test::runSql(s_site->layout().systemDatabase, "DELETE FROM DATALIST WHERE REC = 9");

    EXPECT_FALSE(chosen);
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text, "このフォルダには財務データがありません。\r");
    // The no-data message offers a single Yes button.
    EXPECT_EQ(messages.shown()[0].buttons, MessageButtons::Yes);
    EXPECT_TRUE(ApplicationState().DataDir.empty());
}

TEST_F(DataSentakuSiteTest, CancellingRechecksThePreviousFolder)
{
    struct Case {
        const char* name;
        std::string previous;
        std::string dataDirAfter;
        std::vector<std::string> messages;
    };
    const std::string removed = s_site->layout().systemDir + "/0042";
    // A previous folder that is still there comes back without its trailing slash. A removed one
    // stays set and brings the no-data message. None stays empty.
    const std::vector<Case> cases = {
        {"previous still there",
         s_site->layout().dataFolder(3) + "/",
         s_site->layout().dataFolder(3),
         {}},
        {"previous removed", removed, removed, {"このフォルダには財務データがありません。\r"}},
        {"none before", "", "", {}},
    };
    for (const Case& c : cases) {
        ApplicationState().DataDir = c.previous;
        // SelectedListFolder gets a leftover value, but only DataDir and the messages are checked.
        ApplicationState().SelectedListFolder = "left over";
        // messages are cleared per case, since one fixture runs all three.
        messages.clear();
        DataSentaku selection(DM());
        ASSERT_TRUE(selection.prepare());
        selection.recheckPrevious();
        EXPECT_EQ(ApplicationState().DataDir, c.dataDirAfter) << c.name;
        std::vector<std::string> texts;
        for (const auto& shown : messages.shown()) {
            texts.push_back(shown.text);
        }
        EXPECT_EQ(texts, c.messages) << c.name;
    }
}

TEST_F(DataSentakuSiteTest, TheFolderOfTheCurrentDataIsFoundInAnyLetterCase)
{
    // DataDir is upper-cased byte by byte, with each byte cast to unsigned char so std::toupper is
    // also defined for bytes above 127; rowOfDataDir must still find set 4's row.
    ApplicationState().DataDir = s_site->layout().dataFolder(4);
    std::transform(ApplicationState().DataDir.begin(), ApplicationState().DataDir.end(),
                   ApplicationState().DataDir.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    DataSentaku selection(DM());
    ASSERT_TRUE(selection.prepare());
    EXPECT_EQ(selection.rowOfDataDir(), rowOfRec(selection, 4));
}

// Folders tell letter case apart: the detail box must read the data set's
// folder as the list holds it, and finds its company there.
TEST_F(DataSentakuSiteTest, TheDetailBoxGetsTheFolderInItsOwnCase)
{
    DataSentaku selection(DM());
    ASSERT_TRUE(selection.prepare());
    DatabaseDetailSource source(DM());
    for (const std::int32_t rec : {1, 3}) {
        const int row = rowOfRec(selection, rec);
        ASSERT_GE(row, 0);
        const DetailBoxInput input = selection.detailInputOf(row);
        const std::string folder = s_site->layout().dataFolder(rec);
        // Guards the case: a folder that upper-casing leaves unchanged would prove nothing about
        // letter case.
        ASSERT_NE(folder, asciiUpper(folder)) << "a folder with lower-case letters";
        EXPECT_EQ(input.dataPath, folder);
        EXPECT_EQ(input.entText, selection.recordOf(row).ENTTEXT);
        TDataInfomationRec status;
        // readStatus reads from that exact path and must find the company name the list holds.
        ASSERT_TRUE(source.readStatus(input.dataPath, status)) << input.dataPath;
        EXPECT_EQ(status.Shougou, selection.recordOf(row).SHOUGOU);
    }
}

TEST_F(DataSentakuSiteTest, RefreshingARowWhoseDatabaseIsGoneEmptiesIt)
{
    const fs::path folder = s_site->layout().dataFolder(5);
    const fs::path saved = m_work.path() / "saved";
    // The folder is copied aside before its database is removed; the copy goes back before the
    // expectations, so the shared site stays whole even if one fails.
    fs::copy(folder, saved, fs::copy_options::recursive);
    fs::remove(folder / "ndacc.fdb");

    DataSentaku selection(DM());
    ASSERT_TRUE(selection.prepare());
    const int row = rowOfRec(selection, 5);
    ASSERT_GE(row, 0);
    // Refreshing the row also removes ndacc.ini and clears the name and period, but keeps REC 5,
    // the folder and the number.
    selection.refreshRow(row);
    const SentakuRow after = selection.rows().at(static_cast<std::size_t>(row));
    const TDataListRec record = selection.recordOf(row);
    const bool informationLeft = fs::exists(folder / "ndacc.ini");
    fs::remove_all(folder);
    fs::copy(saved, folder, fs::copy_options::recursive);

    EXPECT_FALSE(informationLeft);
    EXPECT_EQ(record.REC, 5);
    // parentIndex points into records(), and the row's record keeps that entry's PASNAME.
    EXPECT_EQ(record.PASNAME, selection.records().at(after.parentIndex).PASNAME);
    EXPECT_TRUE(record.ENTTEXT.empty());
    EXPECT_TRUE(after.texts[sentaku_col::kName].empty());
    EXPECT_EQ(after.texts[sentaku_col::kPeriod], "～");
    EXPECT_EQ(after.texts[sentaku_col::kNo], "5");
}

// A row whose company database cannot be read keeps what is known of it:
// when the data check of the failed read finds it damaged, the row shows the
// mark and the data list keeps it; otherwise nothing is written back, and a
// damage flag left from an earlier check marks nothing.
TEST_F(DataSentakuSiteTest, RefreshingARowThatCannotBeReadKeepsTheDamageMark)
{
    struct Case {
        const char* name;
        std::int32_t dataCheckSetting;
        bool damaged;
    };
    // Each case gives the data check setting and whether the row should end damaged.
    const Case cases[] = {{"checked", 1, true}, {"not checked, flag from before", 0, false}};
    const fs::path folder = s_site->layout().dataFolder(3);
    // The bytes of both files and the company name are saved, so each case can be restored and the
    // name compared.
    const std::string databaseBytes = test::readFile(folder / "ndacc.fdb");
    const std::string informationBytes = test::readFile(folder / "ndacc.ini");
    const std::string companyName =
        IniFile((folder / "ndacc.ini").string()).readString("DATAINFO", "SHOUGOU", "");
    ASSERT_FALSE(companyName.empty());
    // Held across all cases.
    const DataCheckHookScope hook(DM());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // 64 KiB of one repeated byte replace the company database, so it cannot be read.
        test::writeFile(folder / "ndacc.fdb", std::string(64 * 1024, '\x5A'));
        ApplicationState().DataCheckSetting = c.dataCheckSetting;
        // DataDamagedFlag is set to 1 before every case; in the unchecked case it must still mark
        // nothing.
        ApplicationState().DataDamagedFlag = 1;
        DataSentaku selection(DM());
        ASSERT_TRUE(selection.prepare());
        const int row = rowOfRec(selection, 3);
        ASSERT_GE(row, 0);
        selection.refreshRow(row);
        const TDataListRec record = selection.recordOf(row);
        const bool shownDamaged = selection.rows().at(static_cast<std::size_t>(row)).damaged;
        const IniFile information((folder / "ndacc.ini").string());
        const std::string nameAfter = information.readString("DATAINFO", "SHOUGOU", "");
        const int statusAfter = information.readInteger("DATASTS", "STATUS", 0);
        // DATALIST is read before the files and DATA_STATUS are restored below.
        const long long listed = test::queryNumber(
            s_site->layout().systemDatabase, "SELECT DATA_STATUS FROM DATALIST WHERE REC = 3");
        test::writeFile(folder / "ndacc.fdb", databaseBytes);
        test::writeFile(folder / "ndacc.ini", informationBytes);
        test::runSql(s_site->layout().systemDatabase,
                     "UPDATE DATALIST SET DATA_STATUS = 0 WHERE REC = 3");

        // When checked, DATA_STATUS is 1 in the record, the row and DATALIST, and STATUS is 10 in
        // the information file. When unchecked, all are 0 and STATUS is 1. The company name in the
        // file survives both.
        EXPECT_EQ(record.DATA_STATUS, c.damaged ? 1 : 0);
        EXPECT_EQ(shownDamaged, c.damaged);
        EXPECT_EQ(listed, c.damaged ? 1 : 0);
        EXPECT_EQ(statusAfter, c.damaged ? 10 : 1);
        EXPECT_EQ(nameAfter, companyName);
    }
}

// What a list update leaves: the rows (as made again from scratch, too), the
// data list as a new selection loads it, the information files, the
// messages.
struct UpdateOutcome {
    std::vector<std::string> rows;
    // Set true only when display() rebuilds rows with the same texts.
    bool rowsAsRebuilt = false;
    std::vector<std::string> listed;
    std::vector<std::string> informationFiles;
    std::vector<std::string> messages;
    bool operator==(const UpdateOutcome&) const = default;
};

// Makes one string per row from its data path, the damaged and grey markers, and every cell after
// "|", so two runs compare whole rows at once.
std::vector<std::string> rowTexts(const DataSentaku& selection)
{
    std::vector<std::string> texts;
    for (const SentakuRow& row : selection.rows()) {
        std::string text =
            row.dataPath + (row.damaged ? " damaged" : "") + (row.grey ? " grey" : "");
        for (const std::string& cell : row.texts) {
            text += "|" + cell;
        }
        texts.push_back(text);
    }
    return texts;
}

// "更新" reads every row ahead on workers and writes the data list in a few
// transactions; what it leaves is what reading the rows one by one leaves,
// with a damaged data set and one whose database is gone among sound ones.
TEST_F(DataSentakuSiteTest, TheListUpdateLeavesWhatRefreshingEachRowLeaves)
{
    struct Case {
        const char* name;
        bool damaged;  // data set 3
        bool gone;     // data set 5
    };
    const Case cases[] = {
        {"sound", false, false},
        {"a damaged one", true, false},
        {"a damaged one and a gone one", true, true},
    };
    const fs::path damagedFolder = s_site->layout().dataFolder(3);
    const fs::path goneFolder = s_site->layout().dataFolder(5);
    const fs::path saved = m_work.path() / "saved";
    fs::create_directories(saved);
    fs::copy(damagedFolder, saved / "3", fs::copy_options::recursive);
    fs::copy(goneFolder, saved / "5", fs::copy_options::recursive);
    // Puts folders 3 and 5 back from their copies and clears DATA_STATUS on every DATALIST row,
    // after each run, so both runs of a case start alike.
    const auto restore = [&] {
        for (const auto& [folder, name] : {std::pair{damagedFolder, "3"}, {goneFolder, "5"}}) {
            fs::remove_all(folder);
            fs::copy(saved / name, folder, fs::copy_options::recursive);
        }
        test::runSql(s_site->layout().systemDatabase, "UPDATE DATALIST SET DATA_STATUS = 0");
    };
    // A first read of each data set stores the settings the read ahead needs.
    {
        DataSentaku selection(DM());
        ASSERT_TRUE(selection.prepare());
        for (std::size_t r = 0; r < selection.rows().size(); ++r) {
            selection.refreshRow(static_cast<int>(r));
        }
    }
    const DataCheckHookScope hook(DM());
    // The data check is on, so a damaged set gets marked; the last expectation ties the messages
    // to that case alone.
    ApplicationState().DataCheckSetting = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Index 0 holds the run through updateRows and index 1 the run refreshing row by row.
        UpdateOutcome outcomes[2];
        for (const bool together : {true, false}) {
            // The damage and the missing database are made again before each run, since restore
            // undid them.
            if (c.damaged) {
                test::writeFile(damagedFolder / "ndacc.fdb", std::string(64 * 1024, '\x5A'));
            }
            if (c.gone) {
                fs::remove(goneFolder / "ndacc.fdb");
            }
            UpdateOutcome& outcome = outcomes[together ? 0 : 1];
            {
                DataSentaku selection(DM());
                ASSERT_TRUE(selection.prepare());
                messages.clear();
                std::size_t started = 0;
                if (together) {
                    // The first callback runs once per row started, and the stop callback never
                    // stops, so every row must start.
                    selection.updateRows([&started](std::size_t) { ++started; },
                                         [] { return false; });
                    EXPECT_EQ(started, selection.rows().size());
                } else {
                    for (std::size_t r = 0; r < selection.rows().size(); ++r) {
                        selection.refreshRow(static_cast<int>(r));
                    }
                }
                // Neither way may leave the system transaction open.
                EXPECT_FALSE(DM().IBTransactionDEF().isActive());
                outcome.rows = rowTexts(selection);
                // display() rebuilds the rows from the records and must give the texts the update
                // left.
                selection.display();
                outcome.rowsAsRebuilt = rowTexts(selection) == outcome.rows;
                for (const auto& shown : messages.shown()) {
                    outcome.messages.push_back(shown.text);
                }
            }
            // A new selection loads what was written to the data list.
            DataSentaku reloaded(DM());
            ASSERT_TRUE(reloaded.prepare());
            outcome.listed = rowTexts(reloaded);
            for (int set = 1; set <= 5; ++set) {
                outcome.informationFiles.push_back(
                    test::readFile(s_site->layout().dataInfoFile(set)));
            }
            restore();
        }
        EXPECT_TRUE(outcomes[0].rowsAsRebuilt);
        EXPECT_EQ(outcomes[0].rows, outcomes[1].rows);
        EXPECT_EQ(outcomes[0].listed, outcomes[1].listed);
        EXPECT_EQ(outcomes[0].informationFiles, outcomes[1].informationFiles);
        EXPECT_EQ(outcomes[0].messages, outcomes[1].messages);
        EXPECT_EQ(c.damaged, !outcomes[0].messages.empty());
    }
}

// A list update stopped after its second row has written those two rows to
// the data list and left the others as they were, with no transaction open.
TEST_F(DataSentakuSiteTest, AStoppedListUpdateLeavesTheRowsReadSoFar)
{
    const std::string database = s_site->layout().systemDatabase;
    // Every DATALIST row gets the name STALE first, so rows the update wrote stand apart from the
    // rest.
    test::runSql(database, "UPDATE DATALIST SET SHOUGOU = 'STALE'");
    std::vector<std::size_t> started;
    {
        DataSentaku selection(DM());
        ASSERT_TRUE(selection.prepare());
        ASSERT_GE(selection.rows().size(), 4u);
        // The stop callback answers true once two rows have started, so only rows 0 and 1 are read
        // and written.
        selection.updateRows([&started](std::size_t row) { started.push_back(row); },
                             [&started] { return started.size() == 2; });
        EXPECT_FALSE(DM().IBTransactionDEF().isActive());
    }
    EXPECT_EQ(started, (std::vector<std::size_t>{0, 1}));
    DataSentaku reloaded(DM());
    ASSERT_TRUE(reloaded.prepare());
    std::vector<bool> stale;
    for (std::size_t r = 0; r < reloaded.rows().size(); ++r) {
        stale.push_back(reloaded.recordOf(static_cast<int>(r)).SHOUGOU == "STALE");
    }
    // Put back by a whole update.
    reloaded.updateRows([](std::size_t) {}, [] { return false; });
    // The flags were taken before the full update: the first two rows lost STALE and the last
    // three kept it; the count then shows the full update wrote every row back.
    EXPECT_EQ(stale, (std::vector<bool>{false, false, true, true, true}));
    EXPECT_EQ(test::queryNumber(database, "SELECT COUNT(*) FROM DATALIST WHERE SHOUGOU = 'STALE'"),
              0);
}

// The one statement of the read ahead gives what GetDataInfoRec gives, with
// branches and departments counted; without a setting that GetDataInfoRec
// would first store, it declines.
TEST_F(DataSentakuSiteTest, TheReadAtOnceGivesWhatTheDataInfoReadGives)
{
    struct Case {
        const char* name;
        int set;
        const char* change;
        const char* undo;
        bool read;
    };
    // Each case gives a set, a statement run on its company database before the reads and one that
    // undoes it after, and whether the one-statement read should succeed; deleting the setting
    // makes it decline.
    const Case cases[] = {
        {"plain", 1, nullptr, nullptr, true},
        {"medical", 3, nullptr, nullptr, true},
        {"branches and departments", 2, "UPDATE ACCDEF1 SET SITEN = 1, BUMON = 1 WHERE REC = 1",
         "UPDATE ACCDEF1 SET SITEN = 0, BUMON = 0 WHERE REC = 1", true},
        {"setting missing", 4, "DELETE FROM ACCREG WHERE AGROUP = '基本設定' AND ACODE = '＃USE'",
         "UPDATE ACCREG SET ATEXT = '0' WHERE AGROUP = '基本設定' AND ACODE = '＃USE'", false},
    };
    TDataInfomation information(DM());
    // A data set's first full read stores the settings the read ahead needs.
    for (const Case& c : cases) {
        TDataInfomationRec stored;
        // ReadFromDatabase answers 1 for every set here, before any change is made.
        ASSERT_EQ(information.ReadFromDatabase(s_site->layout().dataFolder(c.set), stored), 1);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = s_site->layout().dataFolder(c.set);
        const std::string companyDatabase = (fs::path(folder) / "ndacc.fdb").string();
        if (c.change != nullptr) {
            test::runSql(companyDatabase, c.change);
        }
        TDataInfomationRec fromIni;
        // fromIni holds what the information file gives, the base for both comparisons.
        ASSERT_TRUE(information.ReadDataInfo(folder, fromIni));
        TDataInfomationRec atOnce;
        bool read = false;
        {
            // The company database is connected, read in one committed transaction and
            // disconnected before the full read below opens it again.
            ASSERT_TRUE(DM().fnAccDatConnected("", folder, false));
            fb::TransactionScope scope(DM().IBTransactionDAT());
            read = readDataInfoAtOnce(DM().IBTransactionDAT(), information.versions(), atOnce);
            scope.commit();
            DM().AccDatDisconnect(folder, false, false);
        }
        // Stores a missing setting again, with its default.
        TDataInfomationRec full = fromIni;
        // The full read stores the deleted setting again, which is why the undo can be an UPDATE
        // that sets it to 0.
        EXPECT_EQ(information.ReadFromDatabase(folder, full), 1);
        if (c.undo != nullptr) {
            test::runSql(companyDatabase, c.undo);
        }
        EXPECT_EQ(read, c.read);
        if (read) {
            TDataInfomationRec taken = fromIni;
            // takeDataInfo fills a copy of the file's values from the one-statement read, and the
            // result must equal the full read, branch and department counts included.
            takeDataInfo(atOnce, taken);
            EXPECT_EQ(taken, full);
        }
    }
}

// The read ahead gives each listed data set that opens, in the order taken;
// a damaged one, one not listed and one already passed come back empty, for
// the caller to read the usual way. Workers left with reads to make stop.
TEST_F(DataSentakuSiteTest, TheReadAheadGivesTheDataSetsThatOpen)
{
    const fs::path damaged = m_work.path() / "damaged";
    fs::create_directories(damaged);
    // The folder's ndacc.fdb is 64 KiB of one repeated byte, so it cannot open.
    test::writeFile(damaged / "ndacc.fdb", std::string(64 * 1024, '\x5A'));
    // Pairs a folder with its company database name for a stand-alone installation.
    const auto itemOf = [](const std::string& folder) {
        return DataInfoPrefetch::Item{
            folder, databaseName(ServerModeKind::StandAlone, "", folder, kCompanyDatabaseFile)};
    };
    TDataInfomation information(DM());
    const std::vector<std::string> sound = {s_site->layout().dataFolder(1),
                                            s_site->layout().dataFolder(2)};
    // A data set's first full read stores the settings the read ahead needs.
    for (const std::string& folder : sound) {
        TDataInfomationRec stored;
        ASSERT_EQ(information.ReadFromDatabase(folder, stored), 1);
    }
    // Runs with one worker and with three, taking in the same order each time.
    for (const unsigned workers : {1u, 3u}) {
        SCOPED_TRACE(workers);
        DataInfoPrefetch prefetch({itemOf(sound[0]), itemOf(damaged.string()), itemOf(sound[1])},
                                  TDM::attachOptions(), information.versions(), workers);
        // take gives nothing for set 4, which is not listed, for the damaged folder, or for
        // sound[0] once it has passed; the two sound sets give the company names their information
        // files hold.
        const auto first = prefetch.take(sound[0]);
        EXPECT_FALSE(prefetch.take(s_site->layout().dataFolder(4)));
        EXPECT_FALSE(prefetch.take(damaged.string()));
        const auto second = prefetch.take(sound[1]);
        EXPECT_FALSE(prefetch.take(sound[0]));
        ASSERT_TRUE(first);
        ASSERT_TRUE(second);
        EXPECT_EQ(first->Shougou,
                  IniFile(s_site->layout().dataInfoFile(1)).readString("DATAINFO", "SHOUGOU", ""));
        EXPECT_EQ(second->Shougou,
                  IniFile(s_site->layout().dataInfoFile(2)).readString("DATAINFO", "SHOUGOU", ""));
    }
    // Nothing is taken from this one; its destructor must stop both workers for the test to end.
    DataInfoPrefetch untaken({itemOf(sound[0]), itemOf(sound[1])}, TDM::attachOptions(),
                             information.versions(), 2);
}

// "情報" around the detail box: the data check before it marks only a
// damaged data set; a rebuild in the box clears the mark and reads the row
// again; a cancelled box changes nothing.
TEST_F(DataSentakuSiteTest, TheDetailBoxStepsMarkAndClearTheDamageOfTheRow)
{
    struct Case {
        const char* name;
        bool broken;
        DetailBoxResult result;
        bool markedBefore;
        bool damagedAfter;
    };
    // Only rebuilt is set; the default result stands for the cancelled box.
    DetailBoxResult rebuilt;
    rebuilt.rebuilt = true;
    const Case cases[] = {
        {"sound, cancelled", false, {}, false, false},
        {"broken, cancelled", true, {}, true, true},
        {"broken, rebuilt", true, rebuilt, true, false},
    };
    const fs::path folder = s_site->layout().dataFolder(3);
    const std::string databaseBytes = test::readFile(folder / "ndacc.fdb");
    const std::string informationBytes = test::readFile(folder / "ndacc.ini");
    const DataCheckHookScope hook(DM());
    ApplicationState().DataCheckSetting = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DataSentaku selection(DM());
        ASSERT_TRUE(selection.prepare());
        const int row = rowOfRec(selection, 3);
        ASSERT_GE(row, 0);
        // Row 3 is one for which startDataInfo asks for the check first, so checkBeforeDetail is
        // the step the window takes next.
        ASSERT_TRUE(startDataInfo(true, selection.recordAt(row)).checkFirst);
        if (c.broken) {
            test::writeFile(folder / "ndacc.fdb", std::string(64 * 1024, '\x5A'));
        }
        // checkBeforeDetail answers whether it marked the row, and the row's damaged flag must
        // agree.
        const bool marked = selection.checkBeforeDetail(row);
        const bool shownMarked = selection.rows().at(static_cast<std::size_t>(row)).damaged;
        // The rebuild put a sound database back.
        test::writeFile(folder / "ndacc.fdb", databaseBytes);
        test::writeFile(folder / "ndacc.ini", informationBytes);
        // A cancelled box keeps the mark and a rebuilt one clears it; in every case the row keeps
        // a name.
        selection.finishDetail(row, c.result);
        const bool damagedAfter = selection.recordOf(row).DATA_STATUS == 1;
        const bool shownAfter = selection.rows().at(static_cast<std::size_t>(row)).damaged;
        const std::string nameAfter =
            selection.rows().at(static_cast<std::size_t>(row)).texts[sentaku_col::kName];
        // DATALIST is cleared before the expectations, so a failure does not leave set 3 marked
        // for later tests.
        test::runSql(s_site->layout().systemDatabase,
                     "UPDATE DATALIST SET DATA_STATUS = 0 WHERE REC = 3");

        EXPECT_EQ(marked, c.markedBefore);
        EXPECT_EQ(shownMarked, c.markedBefore);
        EXPECT_EQ(damagedAfter, c.damagedAfter);
        EXPECT_EQ(shownAfter, c.damagedAfter);
        EXPECT_FALSE(nameAfter.empty());
    }
}

// "更新" loads the list anew and keeps the record that was current, wherever
// the new order puts it; without a current row the top row.
TEST_F(DataSentakuSiteTest, TheListUpdateKeepsTheCurrentRecord)
{
    DataSentaku selection(DM());
    ASSERT_TRUE(selection.prepare());
    // keyOf gives the REC and folder of a shown row, and nothing for -1 or one past the last row.
    const std::optional<RowKey> key = selection.keyOf(rowOfRec(selection, 4));
    ASSERT_TRUE(key.has_value());
    EXPECT_EQ(key->rec, 4);
    EXPECT_FALSE(selection.keyOf(-1).has_value());
    EXPECT_FALSE(selection.keyOf(static_cast<int>(selection.rows().size())).has_value());
    // Descending by number: the order the reload keeps.
    selection.headerClick(0);
    ASSERT_TRUE(selection.sort().descending);
    // reload answers the row that now holds REC 4, which the descending order moves off row 0;
    // with no key it answers row 0.
    const int row = selection.reload(key);
    EXPECT_EQ(row, rowOfRec(selection, 4));
    EXPECT_NE(row, 0);
    EXPECT_EQ(selection.reload(std::nullopt), 0);
}

}  // namespace
}  // namespace rendo
