/*
 * Tests the logic behind the export wizard: parsing of the caller's comma-separated argument, the
 * page list and the checks made before leaving each page, the first page's texts, and the Next and
 * Back state of WizardNavigation. It also covers the ProcessHook registry of dialogs and the label
 * and value lines that describe a connected data set. Most tests are table driven. Each parameter
 * struct holds a case name, the inputs and the expected result, and ParamName turns the name into
 * the gtest case name.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "common/ApplicationState.h"
#include "common/Date.h"
#include "database/ConnectedDataInfo.h"
#include "session/ProcessHook.h"
#include "shell/core/CallerArguments.h"
#include "shell/core/DataInfoLines.h"
#include "shell/core/WizardFlow.h"
#include "shell/core/WizardNavigation.h"
#include "support/MessageRecorder.h"
#include "support/ParamName.h"
#include "support/TemporaryFolder.h"

namespace rendo {
namespace {

// refused cases leave expected at its default, since only the refusal text is compared.
struct ArgumentCase {
    std::string name;
    std::vector<std::string> arguments;
    bool refused;
    CallerArguments expected;
};

class CallerArgumentsTest : public ::testing::TestWithParam<ArgumentCase> {};

TEST_P(CallerArgumentsTest, ParsesOrRefuses)
{
    const ArgumentCase& c = GetParam();
    // The result is a variant holding either the parsed arguments or a refusal with the message to
    // show.
    const auto parsed = parseCallerArguments(c.arguments);
    if (c.refused) {
        ASSERT_TRUE(std::holds_alternative<ArgumentRefusal>(parsed));
        // Every kind of bad input gets the same refusal text, with two \r between its sentences.
        EXPECT_EQ(std::get<ArgumentRefusal>(parsed).text,
                  "不正な引数が渡されました。\r\rアプリケーションを強制終了します。");
        return;
    }
    ASSERT_TRUE(std::holds_alternative<CallerArguments>(parsed));
    const auto& got = std::get<CallerArguments>(parsed);
    EXPECT_EQ(got.callerMode, c.expected.callerMode);
    EXPECT_EQ(got.callerWindow, c.expected.callerWindow);
    EXPECT_EQ(got.callerMessage, c.expected.callerMessage);
    EXPECT_EQ(got.callerParam, c.expected.callerParam);
    EXPECT_EQ(got.outputFileArg, c.expected.outputFileArg);
}

// Expected result of an accepted argument: window, message, param and path in that order, with
// true as the last member, which the test compares as callerMode; the None case compares with a
// default CallerArguments instead.
CallerArguments caller(std::uint32_t window, std::int32_t message, std::int32_t param,
                       std::string file)
{
    return {window, message, param, std::move(file), true};
}

// Only a single argument of the form window,message,param,path is accepted, and anything after a
// fourth comma is dropped. The window is an unsigned 32-bit number, so 4294967295 passes while
// 4294967296 and -1 are refused. Message and param are signed 32-bit numbers, so negatives pass
// and 2147483648 is refused. Hex, blanks, empty fields, a missing path and a second argument are
// all refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, CallerArgumentsTest,
    ::testing::Values(
        ArgumentCase{"None", {}, false, {}},
        ArgumentCase{"FourFields",
                     {"4194305,1025,7,/tmp/a.xml"},
                     false,
                     caller(4194305, 1025, 7, "/tmp/a.xml")},
        ArgumentCase{"PathEndsAtTheNextComma",
                     {"1,2,3,/tmp/a.xml,extra"},
                     false,
                     caller(1, 2, 3, "/tmp/a.xml")},
        ArgumentCase{
            "NegativeMessageAndParam", {"1,-2,-3,b.xml"}, false, caller(1, -2, -3, "b.xml")},
        ArgumentCase{
            "LargestWindowId", {"4294967295,0,0,x"}, false, caller(4294967295u, 0, 0, "x")},
        ArgumentCase{"TwoArguments", {"1,2,3,/tmp/my", "file.xml"}, true, {}},
        ArgumentCase{"ThreeFields", {"1,2,3"}, true, {}}, ArgumentCase{"EmptyText", {""}, true, {}},
        ArgumentCase{"WindowNotANumber", {"0x10,2,3,a.xml"}, true, {}},
        ArgumentCase{"MessageWithBlank", {"1, 2,3,a.xml"}, true, {}},
        ArgumentCase{"EmptyParam", {"1,2,,a.xml"}, true, {}},
        ArgumentCase{"NegativeWindow", {"-1,2,3,a.xml"}, true, {}},
        ArgumentCase{"WindowTooLarge", {"4294967296,2,3,a.xml"}, true, {}},
        ArgumentCase{"ParamTooLarge", {"1,2,2147483648,a.xml"}, true, {}},
        ArgumentCase{"EmptyPath", {"1,2,3,"}, true, {}}),
    test::ParamName());

// Caller mode drops Page4, the output file page; Page3 appears in neither list.
TEST(WizardFlowTest, CallerModeDropsTheFilePage)
{
    using enum WizardPage;
    EXPECT_EQ(WizardFlow(false).pages(), (std::vector<WizardPage>{Page1, Page2, Page4, Page5}));
    EXPECT_EQ(WizardFlow(true).pages(), (std::vector<WizardPage>{Page1, Page2, Page5}));
    // pageName gives the lower-case name of a page.
    EXPECT_STREQ(pageName(Page4), "page4");
}

// callerMode selects the page list, page is the page being left, and dataSelected and outputText
// are the state of the form at that moment.
struct NextCase {
    std::string name;
    bool callerMode;
    WizardPage page;
    bool dataSelected;
    std::string outputText;
    NextCheck expected;
};

class NextCheckTest : public ::testing::TestWithParam<NextCase> {};

TEST_P(NextCheckTest, AllowsOrWarns)
{
    const NextCase& c = GetParam();
    // checkNext gets whether data is selected, the output text and a documents folder, here a new
    // empty temporary folder.
    test::TemporaryFolder documents;
    const NextCheck got =
        WizardFlow(c.callerMode)
            .checkNext(c.page, {c.dataSelected, c.outputText, documents.path().string()});
    EXPECT_EQ(got.allowed, c.expected.allowed);
    EXPECT_EQ(got.warning, c.expected.warning);
    EXPECT_EQ(got.focus, c.expected.focus);
    EXPECT_EQ(got.handOver, c.expected.handOver);
    EXPECT_EQ(got.buildSummary, c.expected.buildSummary);
}

// Shown when the output file lies directly under /, such as /a.xml; it ends in \r like kNoFile.
const std::string kRootWarning =
    "ｼｽﾃﾑﾄﾞﾗｲﾌﾞ(/)直下にﾌｧｲﾙは指定できません。\r"
    "別のﾄﾞﾗｲﾌﾞまたはﾌｫﾙﾀﾞを指定してから[次へ]をｸﾘｯｸしてください。\r";
// Shown when Next is pressed on Page2 with no data selected.
const std::string kNoData =
    "会計データの選択が行われていません。\r「データ選択を開く」ボタンを押して選択して下さい。";
// Shown when the output text is empty or ends in a path delimiter.
const std::string kNoFile =
    "中間ﾌｧｲﾙが指定されていません。\r指定してから[次へ]をｸﾘｯｸしてください。\r";

// Defaults describe a plain allowed or refused step: no warning, no focus change, no hand-over and
// no summary.
NextCheck expect(bool allowed, std::string warning = {}, FocusTarget focus = FocusTarget::None,
                 bool handOver = false, bool buildSummary = false)
{
    return {allowed, std::move(warning), focus, handOver, buildSummary};
}

// On Page2, no data gives a warning and focus on the data button. With data, the step hands over,
// and in caller mode, which has no Page4, it also builds the summary. On Page4, an empty text or
// one ending in / gives the no-file warning, and a file directly under / gives the root warning. A
// path in a folder or a bare name passes and builds the summary. Page1 and Page5 always pass with
// nothing else.
INSTANTIATE_TEST_SUITE_P(
    Cases, NextCheckTest,
    ::testing::Values(NextCase{"Page1", false, WizardPage::Page1, false, "", expect(true)},
                      NextCase{"Page2WithoutData", false, WizardPage::Page2, false, "",
                               expect(false, kNoData, FocusTarget::DataSelectButton)},
                      NextCase{"Page2HandsOver", false, WizardPage::Page2, true, "",
                               expect(true, "", FocusTarget::None, true, false)},
                      NextCase{"Page2InCallerModeBuildsTheSummary", true, WizardPage::Page2, true,
                               "", expect(true, "", FocusTarget::None, true, true)},
                      NextCase{"Page4Empty", false, WizardPage::Page4, true, "",
                               expect(false, kNoFile)},
                      NextCase{"Page4EndsInADelimiter", false, WizardPage::Page4, true, "/tmp/",
                               expect(false, kNoFile)},
                      NextCase{"Page4DirectlyInTheRoot", false, WizardPage::Page4, true, "/a.xml",
                               expect(false, kRootWarning)},
                      NextCase{"Page4InAFolder", false, WizardPage::Page4, true, "/tmp/a.xml",
                               expect(true, "", FocusTarget::None, false, true)},
                      NextCase{"Page4BareName", false, WizardPage::Page4, true, "a.xml",
                               expect(true, "", FocusTarget::None, false, true)},
                      NextCase{"Page5", false, WizardPage::Page5, true, "", expect(true)}),
    test::ParamName());

// Only an arrival on Page2 with no data selected moves focus to the data button; the other
// arrivals leave focus alone.
TEST(WizardFlowTest, FocusGoesToTheDataButtonOnAnEmptyPage2)
{
    EXPECT_EQ(WizardFlow::focusOnArrival(WizardPage::Page2, false), FocusTarget::DataSelectButton);
    EXPECT_EQ(WizardFlow::focusOnArrival(WizardPage::Page2, true), FocusTarget::None);
    EXPECT_EQ(WizardFlow::focusOnArrival(WizardPage::Page4, false), FocusTarget::None);
}

// The arguments are the source name, the target name and caller mode. Caller mode replaces
// memo1a's two lines with one line about doing the transfer.
TEST(WizardFlowTest, FirstPageTextsNameSourceAndTarget)
{
    const FirstPageTexts desktop = firstPageTexts("元", "先", false);
    EXPECT_EQ(desktop.memo1a,
              (std::vector<std::string>{"『元』から『先』へデータを連動させるための",
                                        "中間ファイルを作成します。"}));
    EXPECT_EQ(desktop.memo1b,
              (std::vector<std::string>{"『元』が起動している場合は終了してください。", "", "", "",
                                        "", "", "作成を始めるには[次へ]をクリックしてください。"}));
    EXPECT_EQ(desktop.label4a, "連動先となる『先』で使用する中間ファイルを指定します。");
    EXPECT_EQ(desktop.label2a,
              "連動元となる対象データを「データ選択を開く」ボタンを押して指定します。");
    EXPECT_EQ(firstPageTexts("元", "先", true).memo1a,
              (std::vector<std::string>{"『元』から『先』へデータの連動をおこないます。"}));
}

// One step of a navigation script: Next (allowed or refused) or Back, and
// what the control shows afterwards.
struct Step {
    // NextRefused stands for a Next whose page check failed: navigation.next(false).
    enum class Click { Next, NextRefused, Back } click;
    int index;
    std::string caption;
    bool backVisible;
    // Only a Next on the last page reports finalState, so most steps keep the default false.
    bool finalState = false;
};

struct NavigationCase {
    std::string name;
    int pages;
    std::vector<Step> steps;
};

class WizardNavigationTest : public ::testing::TestWithParam<NavigationCase> {};

TEST_P(WizardNavigationTest, FollowsTheClicks)
{
    const NavigationCase& c = GetParam();
    WizardNavigation navigation(c.pages);
    int number = 0;
    for (const Step& step : c.steps) {
        SCOPED_TRACE("step " + std::to_string(++number));
        // Reset for every step, because only a permitted Next can report finalState.
        bool finalState = false;
        switch (step.click) {
            case Step::Click::Next:
                finalState = navigation.next(true).finalState;
                break;
            case Step::Click::NextRefused:
                // A refused Next must report not done and leave the index, caption and Back button
                // as they were, which the checks below confirm.
                EXPECT_FALSE(navigation.next(false).done);
                break;
            case Step::Click::Back:
                navigation.back();
                break;
        }
        // After every click: the page index, the caption of the Next button, whether Back shows,
        // and whether the click finished the wizard.
        EXPECT_EQ(navigation.currentIndex(), step.index);
        EXPECT_EQ(navigation.nextCaption(), step.caption);
        EXPECT_EQ(navigation.backVisible(), step.backVisible);
        EXPECT_EQ(finalState, step.finalState);
    }
}

const std::string kNext = "次へ(&N) >";
const std::string kFinish = "完了(&F)";
using Click = Step::Click;

// On the last page the caption is the finish caption, and another Next reports finalState without
// moving. Back on the first page stays at 0 with Back hidden. A one-page wizard starts already on
// its last page.
INSTANTIATE_TEST_SUITE_P(Cases, WizardNavigationTest,
                         ::testing::Values(NavigationCase{"OnePage",
                                                          1,
                                                          {{Click::Back, 0, kFinish, false},
                                                           {Click::Next, 0, kFinish, false, true}}},
                                           NavigationCase{"ToTheEndAndBack",
                                                          3,
                                                          {{Click::Next, 1, kNext, true},
                                                           {Click::Next, 2, kFinish, true},
                                                           {Click::Next, 2, kFinish, true, true},
                                                           {Click::Back, 1, kNext, true},
                                                           {Click::Back, 0, kNext, false},
                                                           {Click::Back, 0, kNext, false}}},
                                           NavigationCase{
                                               "RefusedChangesNothing",
                                               3,
                                               {{Click::Next, 1, kNext, true},
                                                {Click::NextRefused, 1, kNext, true},
                                                {Click::Next, 2, kFinish, true},
                                                {Click::NextRefused, 2, kFinish, true}}}),
                         test::ParamName());

// Removing one of four pages leaves three, so two Next clicks from index 0 reach the last page and
// its finish caption.
TEST(WizardNavigationTest, ARemovedPageShortensTheWay)
{
    WizardNavigation navigation(4);
    navigation.removePage(2);
    EXPECT_EQ(navigation.pageCount(), 3);
    navigation.next(true);
    navigation.next(true);
    EXPECT_TRUE(navigation.onLastPage());
    EXPECT_EQ(navigation.nextCaption(), kFinish);
}

// The form the registered factory builds. It writes the mode and parameter list it receives into
// the test's own variables through references, so those must outlive it, and Execute returns a
// fixed answer.
class RecordingForm final : public IProcessForm {
public:
    explicit RecordingForm(std::vector<std::string>& params, int& mode, std::int32_t answer)
        : m_params(params), m_mode(mode), m_answer(answer)
    {
    }
    std::int32_t Execute(std::uint8_t mode) override
    {
        m_mode = mode;
        // A start from inside a running one is refused.
        EXPECT_EQ(ProcessHook("VzDataSenkaku", 0, ""), -1);
        return m_answer;
    }
    void SetParams(const std::vector<std::string>& params) override { m_params = params; }

private:
    std::vector<std::string>& m_params;
    int& m_mode;
    std::int32_t m_answer;
};

// The lookup ignores the case of the name. The parameter text is split at \r. Mode 1 appends
// FormStyle=2 and mode 0 appends FormStyle=0, while mode 5 appends nothing. Execute's answer 1 is
// returned as it stands.
TEST(ProcessHookTest, StartsTheRegisteredDialogWithItsParameters)
{
    std::vector<std::string> params;
    int mode = -1;
    registerProcess("VzDataSenkaku",
                    [&] { return std::make_unique<RecordingForm>(params, mode, 1); });
    test::MessageRecorder messages;
    EXPECT_EQ(ProcessHook("vzdatasenkaku", 1, "SyoriType=3\rJyokenSet=1"), 1);
    EXPECT_EQ(params, (std::vector<std::string>{"SyoriType=3", "JyokenSet=1", "FormStyle=2"}));
    EXPECT_EQ(mode, 1);
    EXPECT_EQ(ProcessHook("VzDataSenkaku", 0, "A=1"), 1);
    EXPECT_EQ(params, (std::vector<std::string>{"A=1", "FormStyle=0"}));
    EXPECT_EQ(ProcessHook("VzDataSenkaku", 5, "A=1"), 1);
    EXPECT_EQ(params, (std::vector<std::string>{"A=1"}));
    // AnUnknownNameShowsTheInterfaceMessage expects this name to be unknown, so the registration
    // is removed here.
    unregisterProcess("VzDataSenkaku");
    EXPECT_TRUE(messages.shown().empty());
}

TEST(ProcessHookTest, AnUnknownNameShowsTheInterfaceMessage)
{
    test::MessageRecorder messages;
    // An empty name gives -1 without a message; a non-empty unknown name gives -1 and one error
    // message.
    EXPECT_EQ(ProcessHook("", 1, ""), -1);
    EXPECT_TRUE(messages.shown().empty());
    EXPECT_EQ(ProcessHook("VzDataSenkaku", 1, ""), -1);
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].kind, MessageKind::Error);
    EXPECT_EQ(messages.shown()[0].text,
              "処理を起動するためのインターフェースが実装されていません。\r"
              "ライブラリのロードに失敗した可能性があります。");
}

// lines is the expected list of label and value pairs in display order.
struct DataInfoCase {
    std::string name;
    std::int32_t dataType;
    std::string dataTypeName;
    std::string codeTypeName;
    std::vector<std::pair<std::string, std::string>> lines;
};

class DataInfoLinesTest : public ::testing::TestWithParam<DataInfoCase> {};

TEST_P(DataInfoLinesTest, NameTheKindAndThePeriod)
{
    const DataInfoCase& c = GetParam();
    ConnectedDataInfoRec info;
    info.DATATYPE = c.dataType;
    info.DataTypeName = c.dataTypeName;
    info.CodeTypeName = c.codeTypeName;
    info.SHOUGOU = "東西商会";
    info.NENDO = 12;
    info.KISHU = *Date::fromYmd(2016, 4, 1);
    info.KIMATU = *Date::fromYmd(2017, 3, 31);
    // Era display 0 keeps the dates in the yyyy/mm/dd form the cases expect.
    ApplicationState().EraDisplay = 0;
    EXPECT_EQ(dataInfoLines(info), c.lines);
}

using Lines = std::vector<std::pair<std::string, std::string>>;

// The first line shows CodeTypeName rather than DataTypeName, for example 個人／不動産 for an
// individual. The name line is labelled 会社名 for data type 1 and データ名 for data type 2, and it is
// left out for data type 3.
INSTANTIATE_TEST_SUITE_P(
    Cases, DataInfoLinesTest,
    ::testing::Values(DataInfoCase{"Corporation", 1, "法人", "法人",
                                   Lines{{"データ区分", "法人"},
                                         {"会社名", "東西商会"},
                                         {"会計年度", "12期"},
                                         {"会計期間", "2016/04/01 ～ 2017/03/31"}}},
                      DataInfoCase{"IndividualWithCodeKind", 2, "個人", "個人／不動産",
                                   Lines{{"データ区分", "個人／不動産"},
                                         {"データ名", "東西商会"},
                                         {"会計年度", "12期"},
                                         {"会計期間", "2016/04/01 ～ 2017/03/31"}}},
                      DataInfoCase{"MedicalCorporation", 3, "医療法人", "医療法人",
                                   Lines{{"データ区分", "医療法人"},
                                         {"会計年度", "12期"},
                                         {"会計期間", "2016/04/01 ～ 2017/03/31"}}}),
    test::ParamName());

}  // namespace
}  // namespace rendo
