/*
 * Drives DataSelectionFlow, the data selection behind the data page's button, on a shared sample
 * site, with the selection dialog replaced by ScriptedSelection under the process name
 * kSelectionName. Each test starts from the site's environment, a reset ApplicationState, the
 * loaded profile and a started application. The module's bookkeeping hooks write each recorded
 * open and close into m_recorded. MessageRecorder answers each question from its queue of prepared
 * answers. After logOn builds a Session and a flow over it, a test queues dialog choices and then
 * checks four things: the returned DataPageUpdate, the session, the process-wide records and the
 * order of opens, closes and shared transfers.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "common/ApplicationState.h"
#include "common/StopRequest.h"
#include "database/ConnectedDataInfo.h"
#include "database/TDM.h"
#include "extraction/THojinZeiGenkaDataExport.h"
#include "platform/Paths.h"
#include "sample/SampleData.h"
#include "session/ProcessHook.h"
#include "session/Session.h"
#include "shell/core/ApplicationStartUp.h"
#include "shell/core/DataSelectionFlow.h"
#include "shell/core/StartUpChecks.h"
#include "support/MessageRecorder.h"
#include "support/ParamName.h"
#include "support/ScopedEnvironment.h"
#include "support/ShellTestSupport.h"
#include "support/TemporaryFolder.h"

namespace rendo {
namespace {

namespace fs = std::filesystem;

// The process name the fixture registers its scripted dialog under for each test and unregisters
// in TearDown.
constexpr const char* kSelectionName = "VzDataSenkaku";

// One answer of the user in the data selection dialog.
struct Choice {
    // The data set's folder the user confirms; empty: the dialog is
    // cancelled and DataDir left as it was.
    std::string folder;
};

// The data selection dialog as the user works it: each opening takes the
// next choice of the script; an exhausted script cancels. A stop signal may
// come while it is open.
class ScriptedSelection final : public IProcessForm {
public:
    // Shared state of every dialog the factory makes: each opening builds a new ScriptedSelection
    // over this same script, so queued choices and the openings log carry over from one opening to
    // the next.
    struct Script {
        std::deque<Choice> choices;
        // One entry per SetParams call, holding the parameters the flow passed; the tests count
        // dialog openings by its size.
        std::vector<std::vector<std::string>> openings;
        // Optional log shared with the test's step hooks, so dialog openings and transfers can be
        // checked in one order; null leaves Execute silent.
        std::vector<std::string>* events = nullptr;
        // Raises a SIGTERM stop request at every opening, before the choice is taken; the choice
        // is still consumed and DataDir still set, so only the flow's own check of the stop keeps
        // it from connecting.
        bool stopWhileOpen = false;
    };

    // Holds a reference, so the script must outlive every dialog; the fixture's m_script does,
    // since the factory is unregistered in TearDown.
    explicit ScriptedSelection(Script& script) : m_script(script) {}

    void SetParams(const std::vector<std::string>& params) override
    {
        m_script.openings.push_back(params);
    }
    std::int32_t Execute(std::uint8_t) override
    {
        if (m_script.events != nullptr) {
            m_script.events->push_back("dialog");
        }
        if (m_script.stopWhileOpen) {
            requestStop(SIGTERM);
        }
        // An exhausted script gives the same result as an empty choice, so a test that queues
        // nothing sees a cancelled dialog.
        if (m_script.choices.empty()) {
            return 2;
        }
        const Choice choice = m_script.choices.front();
        m_script.choices.pop_front();
        if (choice.folder.empty()) {
            return 2;
        }
        // The confirmed folder reaches the rest of the test only through the process-wide DataDir,
        // which the tests then read back.
        ApplicationState().DataDir = choice.folder;
        return 1;
    }

private:
    Script& m_script;
};

// The choice of a data set on a stand-alone sample installation: data set 2
// out of operator 20's rights, data set 4 of data version 7.9.0.
class DataSelectionFlowTest : public ::testing::Test {
protected:
    // The sample site is built once for the whole suite inside one temporary folder, so every test
    // works on the same data sets.
    static void SetUpTestSuite()
    {
        s_folder = std::make_unique<rendo::test::TemporaryFolder>();
        s_site = std::make_unique<test::SampleSite>(s_folder->path() / "site", 4, 1);
    }
    static void TearDownTestSuite()
    {
        // The site is released before the folder it lives in.
        s_site.reset();
        s_folder.reset();
    }

    void SetUp() override
    {
        // The site's environment is set first, then ApplicationState is reset, then the profile is
        // loaded and the application started, so no test sees the state a previous one left.
        for (const auto& [name, value] : s_site->environment()) {
            m_environment.set(name, value);
        }
        ApplicationState() = TSystemDef{};
        ASSERT_TRUE(loadProfile(platform::executablePath()));
        ASSERT_TRUE(StartApplication());
        // The use of each data set as the module records it.
        DM().bookkeeping().recordOpen = [this](TDM&, const std::string& folder) {
            // Always reports the open as done.
            m_recorded.push_back("open " + folder);
            return true;
        };
        DM().bookkeeping().recordClose = [this](TDM&, const std::string& folder, bool recordClose,
                                                bool) {
            // Only a close with its flag set is recorded; a release without it leaves m_recorded
            // unchanged, as in the refusal cases reported before the question.
            if (recordClose) {
                m_recorded.push_back("close " + folder);
            }
        };
        // The factory captures this, so every opening of the dialog reads and writes the fixture's
        // m_script.
        registerProcess(kSelectionName,
                        [this] { return std::make_unique<ScriptedSelection>(m_script); });
    }
    void TearDown() override
    {
        // The flow goes before the session it was built over, and both go before the module is
        // freed and the process-wide records are reset.
        m_flow.reset();
        m_session.reset();
        unregisterProcess(kSelectionName);
        freeDM();
        ApplicationState() = TSystemDef{};
        ConnectedDataInfo() = ConnectedDataInfoRec{};
    }

    // Operator "10" logs on with the password "admin" and "20" with "user20"; a new flow is made
    // on each logon because it is built over the new session. Tests that set hooks in m_steps do
    // so before calling logOn.
    void logOn(const std::string& operatorCode = "10")
    {
        m_session = std::make_unique<Session>(DM());
        ASSERT_TRUE(m_session->logOn(ConnectionKind::StandAlone, operatorCode,
                                     operatorCode == "20" ? "user20" : "admin"));
        ASSERT_TRUE(m_session->loadOperatorSettings());
        m_flow = std::make_unique<DataSelectionFlow>(*m_session, m_exporter, m_steps);
    }
    void choose(const std::vector<std::string>& folders)
    {
        // Choices are appended, so calls accumulate; an empty string queues a cancel.
        for (const std::string& folder : folders) {
            m_script.choices.push_back({folder});
        }
    }
    // The path of the sample site's data set with that number; opened and closed build the
    // matching bookkeeping lines.
    static std::string folder(int number) { return s_site->layout().dataFolder(number); }
    // What was recorded since the last call.
    std::vector<std::string> recorded() { return std::exchange(m_recorded, {}); }
    static std::string opened(int number) { return "open " + folder(number); }
    static std::string closed(int number) { return "close " + folder(number); }

    static std::unique_ptr<rendo::test::TemporaryFolder> s_folder;
    static std::unique_ptr<test::SampleSite> s_site;
    test::ScopedEnvironment m_environment;
    // Records each message shown and answers it from the queue filled by answer, first queued
    // first used.
    test::MessageRecorder messages;
    THojinZeiGenkaDataExport m_exporter{"", 0};
    ScriptedSelection::Script m_script;
    DataSelectionSteps m_steps;
    std::unique_ptr<Session> m_session;
    std::unique_ptr<DataSelectionFlow> m_flow;
    std::vector<std::string> m_recorded;
};

std::unique_ptr<rendo::test::TemporaryFolder> DataSelectionFlowTest::s_folder;
std::unique_ptr<test::SampleSite> DataSelectionFlowTest::s_site;

// selectionParameters(3, kind, "8") joins its lines with CR: kinds 1 and 2 add DataType (-13 and
// 2) and CodeType=0 after JyokenSet, while kinds 0 and 5 give only SyoriType, JyokenSet and
// DataVerMajor.
TEST(SelectionParametersTest, NameTheDataTheExporterReads)
{
    struct Case {
        std::int32_t dataKind;
        std::string text;
    };
    const Case cases[] = {
        {1, "SyoriType=3\rJyokenSet=1\rDataType=-13\rCodeType=0\rDataVerMajor=8"},
        {2, "SyoriType=3\rJyokenSet=1\rDataType=2\rCodeType=0\rDataVerMajor=8"},
        {0, "SyoriType=3\rJyokenSet=1\rDataVerMajor=8"},
        {5, "SyoriType=3\rJyokenSet=1\rDataVerMajor=8"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(selectionParameters(3, c.dataKind, "8"), c.text) << c.dataKind;
    }
}

TEST_F(DataSelectionFlowTest, AConfirmedDataSetIsConnectedAndListed)
{
    logOn();
    choose({folder(1)});
    const DataPageUpdate update = m_flow->btnDataSentakuClick();
    ASSERT_EQ(m_script.openings.size(), 1u);
    // The dialog gets the kind 1 text split at each CR, plus FormStyle=2 at the end.
    EXPECT_EQ(m_script.openings[0],
              (std::vector<std::string>{"SyoriType=3", "JyokenSet=1", "DataType=-13", "CodeType=0",
                                        "DataVerMajor=8", "FormStyle=2"}));
    EXPECT_EQ(update.list, DataPageUpdate::List::Replace);
    ASSERT_EQ(update.lines.size(), 4u);
    EXPECT_EQ(update.lines[1].first, "会社名");
    EXPECT_EQ(update.lines[2].first, "会計年度");
    EXPECT_TRUE(m_session->dataConnected());
    EXPECT_EQ(ApplicationState().DataDir, folder(1));
    EXPECT_FALSE(ApplicationState().DataVersion.empty());
    EXPECT_EQ(recorded(), (std::vector<std::string>{opened(1)}));
    EXPECT_TRUE(messages.shown().empty());

    // The next choice releases the first data set before the dialog opens.
    choose({folder(3)});
    EXPECT_EQ(m_flow->btnDataSentakuClick().list, DataPageUpdate::List::Replace);
    // previousSelection still names the folder released before the dialog.
    EXPECT_EQ(m_flow->previousSelection(), folder(1));
    EXPECT_EQ(recorded(), (std::vector<std::string>{closed(1), opened(3)}));
    EXPECT_EQ(ApplicationState().DataDir, folder(3));
}

// The session holds the operator the logon found, and the logon publishes
// the same operator for the framework's dialogs.
TEST_F(DataSelectionFlowTest, TheSessionHoldsTheLoggedOnOperator)
{
    // operatorCode is 10000 * 10000 plus the operator number, so "10" gives 100000010 and "20"
    // gives 100000020; number is the code read as an integer.
    struct Case {
        std::string code;
        std::int32_t operatorCode;
        std::string name;
        std::int32_t jobLevel;
        bool jimusho;
    };
    const Case cases[] = {
        {"10", 10000 * 10000 + 10, "管理者", 9, true},
        {"20", 10000 * 10000 + 20, "一般 太郎", 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // Flow and session are dropped before each new logon, in that order.
        m_flow.reset();
        m_session.reset();
        logOn(c.code);
        const LogonOperator& logonOperator = m_session->logonOperator();
        EXPECT_EQ(logonOperator.code, c.operatorCode);
        EXPECT_EQ(logonOperator.number, std::stoi(c.code));
        EXPECT_EQ(logonOperator.name, c.name);
        EXPECT_EQ(logonOperator.jobLevel, c.jobLevel);
        EXPECT_EQ(logonOperator.jimusho, c.jimusho);
        const TSystemDef& state = ApplicationState();
        EXPECT_EQ(state.OperatorCode, logonOperator.code);
        EXPECT_EQ(state.OperatorNo, logonOperator.number);
        EXPECT_EQ(state.OperatorName, logonOperator.name);
        EXPECT_EQ(state.JobLevel, logonOperator.jobLevel);
        EXPECT_EQ(state.Jimusho, logonOperator.jimusho);
        EXPECT_EQ(state.MyNumberAdmin, logonOperator.myNumberAdmin);
    }
    EXPECT_TRUE(messages.shown().empty());
}

// The right to a data set is the logged-on operator's, not what the
// process-wide record says of the operator meanwhile.
TEST_F(DataSelectionFlowTest, TheRightsAreThoseOfTheSessionsOperator)
{
    logOn("20");
    // The process-wide record is raised to full rights after the logon; the refusal of data set 2
    // shows that only the session's operator 20 counts. The Cancel answer ends the choice without
    // a connection.
    ApplicationState().JobLevel = 9;
    ApplicationState().Jimusho = true;
    choose({folder(2)});
    messages.answer(MessageResult::Cancel);
    m_flow->btnDataSentakuClick();
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown().back().text, kNoRightsQuestion);
    EXPECT_FALSE(m_session->dataConnected());
}

// The session holds the chosen data set and its company: the process-wide
// records pointed elsewhere meanwhile (as a framework dialog could) move
// neither the close nor the company, and they follow the session again at
// its next connection.
TEST_F(DataSelectionFlowTest, TheSessionHoldsTheConnectedDataSetAndItsCompany)
{
    // The company name the sample generator gives that data set with the default seed, the name
    // the session should report.
    const auto companyName = [](int number) {
        return sample::makeSampleCompany(number, sample::kDefaultSeed).SHOUGOU;
    };
    logOn();
    choose({folder(1)});
    m_flow->btnDataSentakuClick();
    ASSERT_TRUE(m_session->dataConnected());
    EXPECT_EQ(m_session->dataFolder(), folder(1));
    EXPECT_EQ(m_session->companyInfo().SHOUGOU, companyName(1));
    EXPECT_EQ(ConnectedDataInfo().SHOUGOU, companyName(1));
    // Drops the open of data set 1, so the next check sees only what follows.
    recorded();

    // The process-wide records now point at data set 2 with no company, yet the session still
    // reports data set 1's company and the next release closes data set 1.
    ApplicationState().DataDir = folder(2);
    ConnectedDataInfo() = ConnectedDataInfoRec{};
    EXPECT_EQ(m_session->companyInfo().SHOUGOU, companyName(1));
    choose({folder(3)});
    EXPECT_EQ(m_flow->btnDataSentakuClick().list, DataPageUpdate::List::Replace);
    EXPECT_EQ(m_flow->previousSelection(), folder(1));
    EXPECT_EQ(recorded(), (std::vector<std::string>{closed(1), opened(3)}));
    EXPECT_EQ(m_session->companyInfo().SHOUGOU, companyName(3));
    EXPECT_EQ(ApplicationState().DataDir, folder(3));
    EXPECT_EQ(ConnectedDataInfo().SHOUGOU, companyName(3));

    // The close at closeDown follows the session's data set 3, not the DataDir set to 2 just
    // before.
    ApplicationState().DataDir = folder(2);
    EXPECT_TRUE(m_session->closeDown());
    EXPECT_EQ(recorded(), (std::vector<std::string>{closed(3)}));
    EXPECT_TRUE(messages.shown().empty());
}

TEST_F(DataSelectionFlowTest, ACancelledFirstDialogWithoutSelectionClearsTheList)
{
    logOn();
    // Nothing is queued, so the one opening cancels; with no previous selection there is nothing
    // to reconnect and the list is cleared.
    const DataPageUpdate update = m_flow->btnDataSentakuClick();
    EXPECT_EQ(m_script.openings.size(), 1u);
    EXPECT_EQ(update.list, DataPageUpdate::List::Clear);
    EXPECT_FALSE(m_session->dataConnected());
    EXPECT_TRUE(messages.shown().empty());
}

TEST_F(DataSelectionFlowTest, ACancelledFirstDialogConnectsThePreviousSelectionAgain)
{
    logOn();
    choose({folder(1)});
    m_flow->btnDataSentakuClick();
    ASSERT_TRUE(m_session->dataConnected());
    recorded();

    // Released for the dialog, connected again after it; the list keeps its
    // lines.
    choose({""});
    const DataPageUpdate update = m_flow->btnDataSentakuClick();
    EXPECT_EQ(update.list, DataPageUpdate::List::Keep);
    EXPECT_TRUE(m_session->dataConnected());
    EXPECT_EQ(ApplicationState().DataDir, folder(1));
    EXPECT_EQ(recorded(), (std::vector<std::string>{closed(1), opened(1)}));
    EXPECT_TRUE(messages.shown().empty());
}

// One way a chosen data set is refused, with the operator and data set that cause it and the
// confirmation text expected last.
struct SelectionRefusalCase {
    std::string name;
    std::string operatorCode;
    int dataSet;
    // The module reports the failed connection before the question.
    bool reportedFirst;
    std::string question;
};

class DataSelectionRefusalTest : public DataSelectionFlowTest,
                                 public ::testing::WithParamInterface<SelectionRefusalCase> {};

TEST_P(DataSelectionRefusalTest, CancelLeavesNoSelection)
{
    // The answers are queued in the order the messages come: the report's Ok first when there is
    // one, then Cancel to the question.
    const SelectionRefusalCase& c = GetParam();
    logOn(c.operatorCode);
    choose({folder(c.dataSet)});
    if (c.reportedFirst) {
        messages.answer(MessageResult::Ok);
    }
    messages.answer(MessageResult::Cancel);
    const DataPageUpdate update = m_flow->btnDataSentakuClick();
    EXPECT_EQ(m_script.openings.size(), 1u);
    ASSERT_EQ(messages.shown().size(), c.reportedFirst ? 2u : 1u);
    EXPECT_EQ(messages.shown().back().kind, MessageKind::Confirmation);
    EXPECT_EQ(messages.shown().back().buttons, MessageButtons::OkCancel);
    EXPECT_EQ(messages.shown().back().text, c.question);
    EXPECT_EQ(update.list, DataPageUpdate::List::Clear);
    EXPECT_TRUE(ApplicationState().DataDir.empty());
    EXPECT_FALSE(m_session->dataConnected());
    if (c.reportedFirst) {
        // A connection that failed was never opened, so nothing was recorded for it.
        EXPECT_TRUE(recorded().empty());
    } else {
        // Released again with its close recorded.
        EXPECT_EQ(recorded(), (std::vector<std::string>{opened(c.dataSet), closed(c.dataSet)}));
    }
}

TEST_P(DataSelectionRefusalTest, OkOpensTheDialogAgain)
{
    const SelectionRefusalCase& c = GetParam();
    logOn(c.operatorCode);
    // Ok to the question opens the dialog a second time, where data set 1 is taken and connected.
    choose({folder(c.dataSet), folder(1)});
    if (c.reportedFirst) {
        messages.answer(MessageResult::Ok);
    }
    messages.answer(MessageResult::Ok);
    const DataPageUpdate update = m_flow->btnDataSentakuClick();
    EXPECT_EQ(m_script.openings.size(), 2u);
    ASSERT_EQ(messages.shown().size(), c.reportedFirst ? 2u : 1u);
    EXPECT_EQ(messages.shown().back().text, c.question);
    EXPECT_EQ(update.list, DataPageUpdate::List::Replace);
    EXPECT_TRUE(m_session->dataConnected());
    EXPECT_EQ(ApplicationState().DataDir, folder(1));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DataSelectionRefusalTest,
    ::testing::Values(SelectionRefusalCase{"NoRights", "20", 2, false,
                                           "このデータを扱う権限がありません。\r"
                                           "データ選択画面を開き、別のデータを選択しますか？\r"},
                      SelectionRefusalCase{
                          "OldDataVersion", "10", 4, false,
                          "このプログラムで処理できるデータバージョンに達していません。\r"
                          "データバージョン:8.0.0以降のデータを選択して下さい。\r\r"
                          "データ選択画面を開き、別のデータを選択しますか？\r"},
                      SelectionRefusalCase{"MissingFolder", "10", 9, true,
                                           "データの接続に失敗しました。\r"
                                           "データ選択画面を開き、別のデータを選択しますか？\r"}),
    test::ParamName());

TEST_F(DataSelectionFlowTest, ALaterCancelReturnsToThePreviousSelection)
{
    logOn();
    choose({folder(1)});
    m_flow->btnDataSentakuClick();
    recorded();
    // Data set 4 is refused, the user chooses again and then cancels.
    choose({folder(4), ""});
    messages.answer(MessageResult::Ok);
    EXPECT_FALSE(m_flow->ConnectSelectedData(3));
    EXPECT_EQ(m_script.openings.size(), 3u);
    EXPECT_EQ(ApplicationState().DataDir, folder(1));
    EXPECT_TRUE(m_session->dataConnected());
    EXPECT_EQ(recorded(), (std::vector<std::string>{closed(1), opened(4), closed(4), opened(1)}));
}

TEST_F(DataSelectionFlowTest, AFailedShareConversionOffersToChooseAgain)
{
    int conversions = 0;
    // Fails only for data set 3; each call must see the folder already in DataDir.
    m_steps.convertSharePath = [&](const std::string& dataDir) {
        ++conversions;
        EXPECT_EQ(dataDir, ApplicationState().DataDir);
        return dataDir != folder(3);
    };
    logOn();
    choose({folder(3), folder(1)});
    messages.answer(MessageResult::Ok);
    EXPECT_EQ(m_flow->btnDataSentakuClick().list, DataPageUpdate::List::Replace);
    // Two conversions: data set 3 fails and is never opened, the Ok reopens the dialog, and data
    // set 1 converts and connects.
    EXPECT_EQ(conversions, 2);
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].kind, MessageKind::Confirmation);
    EXPECT_EQ(messages.shown()[0].text,
              "共有データパスの変換に失敗しました。\rデータ選択画面を開き、選択しなおしますか？\r");
    EXPECT_EQ(ApplicationState().DataDir, folder(1));
    // Data set 3 was never connected.
    EXPECT_EQ(recorded(), (std::vector<std::string>{opened(1)}));

    messages.clear();
    choose({folder(3)});
    messages.answer(MessageResult::Cancel);
    // Cancel after a failed conversion falls back on nothing: data set 1, released before the
    // dialog, stays closed and DataDir is emptied.
    EXPECT_EQ(m_flow->btnDataSentakuClick().list, DataPageUpdate::List::Clear);
    EXPECT_TRUE(ApplicationState().DataDir.empty());
    EXPECT_FALSE(m_session->dataConnected());
    EXPECT_EQ(recorded(), (std::vector<std::string>{closed(1)}));
}

TEST_F(DataSelectionFlowTest, TheSharedTransfersAndTheBusyIndicatorComeInOrder)
{
    std::vector<std::string> events;
    m_script.events = &events;
    int receives = 0;
    // The first receive fails and every later one succeeds, so data set 3 is chosen and dropped
    // without any message or busy indicator.
    m_steps.receiveSharedData = [&] {
        events.push_back("receive");
        // The first data set chosen cannot be fetched.
        return ++receives == 1 ? 0 : 1;
    };
    m_steps.sendSharedData = [&] {
        events.push_back("send " + ApplicationState().DataDir);
        return 1;
    };
    m_steps.connectionStarts = [&] { events.push_back("busy"); };
    // Tells apart an end that follows a shown message from one that does not.
    m_steps.connectionEnds = [&] {
        events.push_back(messages.shown().empty() ? "done" : "done after a message");
    };
    logOn();
    choose({folder(3), folder(1)});
    m_flow->btnDataSentakuClick();
    EXPECT_EQ(events,
              (std::vector<std::string>{"dialog", "receive", "dialog", "receive", "busy", "done"}));
    EXPECT_TRUE(m_session->dataConnected());

    // Releasing sends back first; a refused data set is sent back before the
    // dialog opens again.
    events.clear();
    choose({folder(4), folder(1)});
    messages.answer(MessageResult::Ok);
    m_flow->btnDataSentakuClick();
    // Data set 1 is sent back before the dialog; data set 4 is received and connected until its
    // version refusal, then sent back before the second dialog, where data set 1 connects.
    EXPECT_EQ(events, (std::vector<std::string>{"send " + folder(1), "dialog", "receive", "busy",
                                                "done", "send " + folder(4), "dialog", "receive",
                                                "busy", "done after a message"}));

    // Giving up after a refused data set sends it back as well.
    events.clear();
    choose({folder(4)});
    messages.answer(MessageResult::Cancel);
    m_flow->btnDataSentakuClick();
    // The Cancel to the refusal still sends data set 4 back, and nothing follows it.
    EXPECT_EQ(events, (std::vector<std::string>{"send " + folder(1), "dialog", "receive", "busy",
                                                "done after a message", "send " + folder(4)}));
}

// Every round of the choice ends: at a stop request, and when the previous
// selection a cancelled dialog falls back on cannot be fetched.
TEST_F(DataSelectionFlowTest, TheChoiceEndsAtAStopAndAtAPreviousSetThatCannotBeFetched)
{
    int receives = 0;
    m_steps.receiveSharedData = [&] {
        // A loop that never ends would go on here for ever.
        if (++receives > 20) {
            throw std::runtime_error("the choice does not end");
        }
        return 0;
    };
    logOn();

    // Cancelled, and the previous data set cannot be fetched.
    ApplicationState().DataDir = folder(1);
    EXPECT_FALSE(m_flow->ConnectSelectedData(3));
    EXPECT_EQ(m_script.openings.size(), 1u);
    EXPECT_EQ(receives, 1);
    EXPECT_TRUE(ApplicationState().DataDir.empty());

    // A stop while the dialog is open: the choice is neither fetched nor
    // connected, and the dialog does not open again.
    m_script.openings.clear();
    receives = 0;
    // Both queued choices are for data set 1; the stop at the first opening keeps the second from
    // being used.
    m_script.stopWhileOpen = true;
    choose({folder(1), folder(1)});
    EXPECT_FALSE(m_flow->ConnectSelectedData(3));
    // The stop request is cleared before the checks, so it does not outlive this test.
    clearStopRequest();
    EXPECT_EQ(m_script.openings.size(), 1u);
    EXPECT_EQ(receives, 0);
    EXPECT_FALSE(m_session->dataConnected());
    EXPECT_TRUE(ApplicationState().DataDir.empty());
    EXPECT_TRUE(recorded().empty());
    EXPECT_TRUE(messages.shown().empty());
}

}  // namespace
}  // namespace rendo
