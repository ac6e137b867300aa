/*
 * Checks detailContentsOf, which turns a data set's path, its status record and the operator's
 * environment into the texts and switches the detail box shows, and checks dataKindText. Each
 * parameter case starts from fullStatus and operatorSeven, a free data set owned by the operator
 * who is looking at it. The case's change function then edits the box input, the status or the
 * environment, and the result goes to the case's check function. The status name is passed in as a
 * fixed string so a case can see it copied into statusText, and statusRead stands for whether the
 * status could be read at all.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "common/ApplicationState.h"
#include "database/TDataInfomation.h"
#include "selection/core/DetailInformation.h"
#include "support/ParamName.h"

namespace rendo {
namespace {

// A readable data set of operator 7, free.
TDataInfomationRec fullStatus()
{
    // Every field gets a non-zero, non-empty value, so a case can clear one field and see only
    // that field turn into the unset text. OpCode equals operatorSeven's operatorCode, so the data
    // set reads as this operator's own.
    TDataInfomationRec status;
    status.Status = DataStatusFree;
    status.OpCode = 100000007;
    status.Code = "0042";
    status.DataKbn = 1;
    status.CodeKbn = 1;
    status.Shougou = "株式会社サンプル";
    status.Kana = "ｻﾝﾌﾟﾙ";
    // Nendo 12 is shown as the number followed by the fiscal-period suffix, as the first case
    // expects.
    status.Nendo = 12;
    // Kishu and Kimatu are joined with a wave dash into one period text; if either is empty or not
    // a real date, the whole period shows as unset.
    status.Kishu = "2025/04/01";
    status.Kimatu = "2026/03/31";
    status.Tanto = 3;
    // Bumon 1 with BumonCnt 5 produces the text naming five departments on profit and loss only;
    // Bumon 2 switches to the wording for every account.
    status.Bumon = 1;
    status.BumonCnt = 5;
    // Siten 1 with SitenCnt 2 produces the two-branch text; Siwake 1234 becomes the entry count
    // followed by the count suffix.
    status.Siten = 1;
    status.SitenCnt = 2;
    status.Siwake = 1234;
    return status;
}

// dataRoot is mixed case while the test's dataPath is upper case, so the folder cases show that
// the root is matched without regard to letter case.
DetailEnvironment operatorSeven()
{
    DetailEnvironment environment;
    environment.dataRoot = "/opt/Office/Data";
    environment.appTitle = "ノルデン財務";
    environment.operatorCode = 100000007;
    // groupId 10000 with operatorCode 100000007 is the baseline that the in-use cases change one
    // value at a time.
    environment.groupId = 10000;
    return environment;
}

// One parameter case: a name for the test, an edit applied to the defaults, the statusRead flag
// passed through, and the expectations on the resulting contents.
struct ContentsCase {
    std::string name;
    std::function<void(DetailBoxInput&, TDataInfomationRec&, DetailEnvironment&)> change;
    // Only the case without a company database sets this to false.
    bool statusRead = true;
    std::function<void(const DetailContents&)> check;
};

class DetailContentsTest : public ::testing::TestWithParam<ContentsCase> {};

TEST_P(DetailContentsTest, ShowsAndOffersWhatTheStatusAllows)
{
    DetailBoxInput input;
    // An upper-case path under the data root, with 0001 as the data set's folder.
    input.dataPath = "/OPT/OFFICE/DATA/0001";
    TDataInfomationRec status = fullStatus();
    DetailEnvironment environment = operatorSeven();
    // The change runs on local copies, so no case leaks its edits into another.
    GetParam().change(input, status, environment);
    GetParam().check(detailContentsOf(input, status, GetParam().statusRead, "状態名", environment));
}

// For cases that check the defaults as they are.
const auto nothing = [](DetailBoxInput&, TDataInfomationRec&, DetailEnvironment&) {};

INSTANTIATE_TEST_SUITE_P(
    Cases, DetailContentsTest,
    ::testing::
        Values(ContentsCase{"EveryValueOfAFreeDataSet", nothing, true,
                            [](const DetailContents& c) {
                                // Traced from fullStatus: the status text is copied through,
                                // DataKbn 1 with CodeKbn 1 gives the corporate kind, and listName
                                // falls back to the company name because the input carries no
                                // entText.
                                EXPECT_EQ(c.statusText, "状態名");
                                EXPECT_EQ(c.code, "0042");
                                EXPECT_EQ(c.dataKind, "法人");
                                EXPECT_EQ(c.companyName, "株式会社サンプル");
                                EXPECT_EQ(c.kana, "ｻﾝﾌﾟﾙ");
                                EXPECT_EQ(c.listName, "株式会社サンプル");
                                EXPECT_EQ(c.fiscalYear, "12期");
                                EXPECT_EQ(c.period, "2025/04/01 ～ 2026/03/31");
                                EXPECT_EQ(c.personInCharge, "3");
                                EXPECT_EQ(c.departments, "損益のみに5部門設定");
                                EXPECT_EQ(c.branches, "2支店設定");
                                EXPECT_EQ(c.entries, "1234件");
                                EXPECT_FALSE(c.nameReadOnly);
                                // A free data set offers no clearing, yet OK still shows and a
                                // rebuild is offered.
                                EXPECT_FALSE(c.clearStateOffered);
                                EXPECT_TRUE(c.rebuildOffered);
                                EXPECT_TRUE(c.okVisible);
                                EXPECT_FALSE(c.allDataNotice);
                                EXPECT_FALSE(c.updateLocked);
                            }},
               ContentsCase{"NoCompanyDatabaseLeavesEveryValueUnset",
                            [](DetailBoxInput&, TDataInfomationRec& s, DetailEnvironment&) {
                                // A default record with statusRead false: every value shows the
                                // unset text, the name cannot be edited, and neither rebuild nor
                                // OK is offered.
                                s = TDataInfomationRec{};
                            },
                            false,
                            [](const DetailContents& c) {
                                for (const std::string* value :
                                     {&c.code, &c.dataKind, &c.companyName, &c.kana, &c.fiscalYear,
                                      &c.period, &c.personInCharge, &c.departments, &c.branches,
                                      &c.entries}) {
                                    EXPECT_EQ(*value, "設定なし");
                                }
                                EXPECT_TRUE(c.nameReadOnly);
                                EXPECT_FALSE(c.rebuildOffered);
                                EXPECT_FALSE(c.okVisible);
                            }},
               ContentsCase{"ZeroAndEmptyValuesStayUnset",
                            [](DetailBoxInput&, TDataInfomationRec& s, DetailEnvironment&) {
                                // Clearing Kimatu alone is enough to leave the period unset.
                                s.Code.clear();
                                s.Kana.clear();
                                s.Nendo = 0;
                                s.Kimatu.clear();
                                s.Tanto = 0;
                                s.Bumon = 0;
                                s.Siten = 0;
                                s.Siwake = 0;
                            },
                            true,
                            [](const DetailContents& c) {
                                for (const std::string* value :
                                     {&c.code, &c.kana, &c.fiscalYear, &c.period, &c.personInCharge,
                                      &c.departments, &c.branches}) {
                                    EXPECT_EQ(*value, "設定なし");
                                }
                                // A zero entry count is still a real count, so it keeps the count
                                // suffix instead of showing the unset text.
                                EXPECT_EQ(c.entries, "0件");
                            }},
               ContentsCase{"PeriodThatIsNoDate",
                            [](DetailBoxInput&, TDataInfomationRec& s, DetailEnvironment&) {
                                // Month 13 is rejected as a date, which leaves the period unset.
                                s.Kishu = "2025/13/01";
                            },
                            true, [](const DetailContents& c) { EXPECT_EQ(c.period, "設定なし"); }},
               ContentsCase{
                   "DepartmentsOnEveryAccount",
                   [](DetailBoxInput&, TDataInfomationRec& s, DetailEnvironment&) {
                       s.Bumon = 2;
                       s.BumonCnt = 9;
                   },
                   true,
                   [](const DetailContents& c) { EXPECT_EQ(c.departments, "全科目に9部門設定"); }},
               ContentsCase{"LockedDataHidesItsCountsAndName",
                            [](DetailBoxInput&, TDataInfomationRec& s, DetailEnvironment&) {
                                // A locked data set hides its kana, its counts and, through
                                // nameReadOnly, its editable name. The company name still shows,
                                // and the entry count keeps its suffix around a dash.
                                s.Status = DataStatusLocked;
                            },
                            true,
                            [](const DetailContents& c) {
                                EXPECT_EQ(c.kana, "-");
                                EXPECT_EQ(c.departments, "-");
                                EXPECT_EQ(c.branches, "-");
                                EXPECT_EQ(c.entries, "-件");
                                EXPECT_EQ(c.companyName, "株式会社サンプル");
                                EXPECT_TRUE(c.nameReadOnly);
                                // Locked by this very operator: clearing is offered, so OK shows.
                                EXPECT_TRUE(c.clearStateOffered);
                                EXPECT_TRUE(c.okVisible);
                            }},
               ContentsCase{"InUseByAnotherOperatorWithoutRights",
                            [](DetailBoxInput&, TDataInfomationRec& s, DetailEnvironment&) {
                                // OpCode 100000008 differs from the operator's own 100000007;
                                // without full rights clearing is withheld, but the name stays
                                // editable and OK shows.
                                s.Status = DataStatusInUse;
                                s.OpCode = 100000008;
                            },
                            true,
                            [](const DetailContents& c) {
                                EXPECT_FALSE(c.clearStateOffered);
                                EXPECT_FALSE(c.nameReadOnly);
                                EXPECT_TRUE(c.okVisible);
                            }},
               ContentsCase{"InUseByAnotherOperatorWithFullRights",
                            [](DetailBoxInput&, TDataInfomationRec& s, DetailEnvironment& e) {
                                s.Status = DataStatusInUse;
                                s.OpCode = 100000008;
                                // The same status with fullRights set is enough to offer clearing.
                                e.fullRights = true;
                            },
                            true,
                            [](const DetailContents& c) { EXPECT_TRUE(c.clearStateOffered); }},
               ContentsCase{"InUseBySameOperatorNumberOfAnotherGroup",
                            [](DetailBoxInput&, TDataInfomationRec& s, DetailEnvironment&) {
                                s.Status = DataStatusInUse;
                                // OpCode 7 against the operator's 100000007 in group 10000 still
                                // counts for offering clearing, without full rights.
                                s.OpCode = 7;
                            },
                            true,
                            [](const DetailContents& c) { EXPECT_TRUE(c.clearStateOffered); }},
               ContentsCase{"GroupModeComparesWholeCodes",
                            [](DetailBoxInput&, TDataInfomationRec& s, DetailEnvironment& e) {
                                s.Status = DataStatusInUse;
                                // With groupId 0 the operator code 7 is compared against OpCode 7
                                // exactly as it stands.
                                e.groupId = 0;
                                e.operatorCode = 7;
                                s.OpCode = 7;
                            },
                            true,
                            [](const DetailContents& c) { EXPECT_TRUE(c.clearStateOffered); }},
               ContentsCase{"DamagedDataOffersNeitherClearingNorOk",
                            [](DetailBoxInput&, TDataInfomationRec& s, DetailEnvironment& e) {
                                // Even with full rights a damaged data set offers neither clearing
                                // nor OK; only the rebuild remains.
                                s.Status = DataStatusDamaged;
                                e.fullRights = true;
                            },
                            true,
                            [](const DetailContents& c) {
                                EXPECT_FALSE(c.clearStateOffered);
                                EXPECT_FALSE(c.okVisible);
                                EXPECT_TRUE(c.rebuildOffered);
                            }},
               ContentsCase{"UnknownStatusIsReadOnlyWithoutOk",
                            [](DetailBoxInput&, TDataInfomationRec& s, DetailEnvironment& e) {
                                // An unknown status with full rights offers clearing but hides OK
                                // and locks the name, unlike the in-use cases.
                                s.Status = DataStatusUnknown;
                                e.fullRights = true;
                            },
                            true,
                            [](const DetailContents& c) {
                                EXPECT_TRUE(c.nameReadOnly);
                                EXPECT_TRUE(c.clearStateOffered);
                                EXPECT_FALSE(c.okVisible);
                            }},
               ContentsCase{"KeptOnTheSharedServer",
                            [](DetailBoxInput& i, TDataInfomationRec&, DetailEnvironment&) {
                                // A data set kept on the shared server loses name editing, rebuild
                                // and OK. Its name hint switches text; hint strings put a short
                                // part before the '|' separator.
                                i.keptOnServer = true;
                            },
                            true,
                            [](const DetailContents& c) {
                                EXPECT_TRUE(c.nameReadOnly);
                                EXPECT_FALSE(c.rebuildOffered);
                                EXPECT_FALSE(c.okVisible);
                                EXPECT_NE(c.nameHint.find("表示名です。|"), std::string::npos);
                            }},
               ContentsCase{"FromTheSharedSelectionRebuildsOnlyAFreeShare",
                            [](DetailBoxInput& i, TDataInfomationRec& s, DetailEnvironment&) {
                                i.fromSharedSelection = true;
                                // ShareStatus 2 leaves the name read-only and withholds the
                                // rebuild; fullStatus leaves ShareStatus at its default, and the
                                // next case shows that the rebuild is then offered.
                                s.ShareStatus = 2;
                            },
                            true,
                            [](const DetailContents& c) {
                                EXPECT_TRUE(c.nameReadOnly);
                                EXPECT_FALSE(c.rebuildOffered);
                            }},
               ContentsCase{"FromTheSharedSelectionFreeShare",
                            [](DetailBoxInput& i, TDataInfomationRec&, DetailEnvironment&) {
                                i.fromSharedSelection = true;
                            },
                            true, [](const DetailContents& c) { EXPECT_TRUE(c.rebuildOffered); }},
               ContentsCase{"GivenNameUpdateLockAndNotice",
                            [](DetailBoxInput& i, TDataInfomationRec&, DetailEnvironment& e) {
                                // A given entText replaces the company name as listName,
                                // updateLock 1 sets updateLocked, allDataPermitted brings up the
                                // all-data notice, and the hint switches to another text.
                                i.entText = "サンプル（本社）";
                                i.updateLock = 1;
                                e.allDataPermitted = true;
                            },
                            true,
                            [](const DetailContents& c) {
                                EXPECT_EQ(c.listName, "サンプル（本社）");
                                EXPECT_TRUE(c.updateLocked);
                                EXPECT_TRUE(c.allDataNotice);
                                EXPECT_NE(c.nameHint.find("変更できます。|"), std::string::npos);
                            }},
               ContentsCase{"DataFolderNamesTheProduct", nothing, true,
                            [](const DetailContents& c) {
                                // The data root prefix is replaced by the bracketed application
                                // title. The hint holds the input path as given before '|', and
                                // the root as configured after it.
                                EXPECT_EQ(c.dataFolder, "[ノルデン財務のデータ]/0001");
                                EXPECT_EQ(c.dataFolderHint,
                                          "/OPT/OFFICE/DATA/0001|データの場所です。\r\n\r\n"
                                          "[ノルデン財務のデータ]は、\"/opt/Office/Data\"です。");
                            }},
               ContentsCase{"DataFolderInItsOwnLetterCase",
                            [](DetailBoxInput& i, TDataInfomationRec&, DetailEnvironment&) {
                                // Every occurrence of the root is replaced, in any letter case,
                                // including one at the very end of the path with no slash after
                                // it.
                                i.dataPath = "/opt/Office/Data/0002/opt/office/data";
                            },
                            true,
                            [](const DetailContents& c) {
                                EXPECT_EQ(c.dataFolder,
                                          "[ノルデン財務のデータ]/0002[ノルデン財務のデータ]");
                            }},
               ContentsCase{
                   "DataFolderOutsideTheRootStaysAsItIs",
                   [](DetailBoxInput& i, TDataInfomationRec&, DetailEnvironment&) {
                       // A path that does not start under the root is shown unchanged.
                       i.dataPath = "/SRV/OTHER/0003";
                   },
                   true,
                   [](const DetailContents& c) { EXPECT_EQ(c.dataFolder, "/SRV/OTHER/0003"); }}),
    test::ParamName{});

// Six (DataKbn, CodeKbn) pairs have a name; every other pair, including mixes of known values such
// as 1,2 and 3,2, gives the unset text.
TEST(DataKindText, NamesEveryKnownPairAndNothingElse)
{
    const struct {
        int dataKbn, codeKbn;
        const char* text;
    } table[] = {{1, 1, "法人"},         {2, 1, "個人(一般)"},
                 {2, 2, "個人(不動産)"}, {2, 3, "個人(クリニック)"},
                 {2, 4, "個人(農業)"},   {3, 1, "医療法人"},
                 {1, 2, "設定なし"},     {3, 2, "設定なし"},
                 {0, 0, "設定なし"},     {2, 5, "設定なし"}};
    for (const auto& row : table) {
        // The streamed pair labels whichever row fails.
        EXPECT_EQ(dataKindText(row.dataKbn, row.codeKbn), row.text)
            << row.dataKbn << "," << row.codeKbn;
    }
}

}  // namespace
}  // namespace rendo
