/*
 * Tests that the wizard, started in caller mode for a window of another program, sends that window
 * a client message carrying the caller's message number, parameter and a close reason. The parent
 * test starts its own X server, creates the caller's window and respawns this binary, filtered to
 * CallerWindowChild.RunsTheWizard, with the caller arguments in an environment variable. The child
 * logs on, optionally chooses a data set, writes a marker file and waits to be closed. The parent
 * waits for a wizard window transient for the caller and for the marker, then ends the run by
 * WM_DELETE_WINDOW or by killing the client. It then checks the notice, the exit status, the
 * database and the ini file. A second test checks the notice sent when the profile is missing.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QApplication>
#include <QTest>
#include <array>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <variant>
#include <vector>

#include "XTestSupport.h"
#include "common/ApplicationState.h"
#include "common/IniFile.h"
#include "database/TDM.h"
#include "platform/Paths.h"
#include "session/ProcessHook.h"
#include "session/Session.h"
#include "shell/core/CallerArguments.h"
#include "shell/core/StartUpChecks.h"
#include "shell/gui/CallerWindowLink.h"
#include "shell/gui/TForm1.h"
#include "shell/gui/WizardStart.h"
#include "support/MessageRecorder.h"
#include "support/ParamName.h"
#include "support/ScopedEnvironment.h"
#include "support/ShellTestSupport.h"
#include "support/TemporaryFolder.h"

namespace rendo::gui {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using xtest::atom;
using xtest::OwnXServer;
using xtest::spawn;
using xtest::transientFor;

// Setting this variable both carries the caller arguments and marks the child run: the parent's
// tests skip when it is set, and the child test skips when it is not.
constexpr const char* kChildArgument = "RENDO_TEST_CALLER_ARGUMENT";
// The wizard's side writes this file once the operator is logged on (and
// the data set is chosen, when asked).
constexpr const char* kChildLoggedOn = "RENDO_TEST_CALLER_LOGGED_ON";
// The wizard's side chooses data set 1 before it writes the file above.
constexpr const char* kChildChoosesData = "RENDO_TEST_CALLER_CHOOSES_DATA";

// Waits for the wizard's notice on the caller's window.
std::optional<std::array<std::uint32_t, 3>> noticeFor(xcb_connection_t* connection,
                                                      xcb_window_t caller)
{
    // Polls for up to 30 seconds, sleeping 20 ms whenever the queue is empty; events that are not
    // the notice are freed and skipped.
    const xcb_atom_t noticeType = atom(connection, CallerWindowLink::kNoticeType);
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    while (Clock::now() < deadline) {
        xcb_generic_event_t* event = xcb_poll_for_event(connection);
        if (event == nullptr) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            continue;
        }
        std::optional<std::array<std::uint32_t, 3>> data;
        // The mask clears the high bit X sets on events delivered through SendEvent, so sent
        // client messages still match.
        if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
            const auto* message = reinterpret_cast<xcb_client_message_event_t*>(event);
            if (message->type == noticeType && message->window == caller && message->format == 32) {
                data.emplace();
                // Copies the first three 32-bit words before the event is freed below.
                std::memcpy(data->data(), message->data.data32, sizeof *data);
            }
        }
        std::free(event);
        if (data) {
            return data;
        }
    }
    return std::nullopt;
}

xcb_window_t callerWindow(xcb_connection_t* connection)
{
    // Creates a 200x100 window on the first screen's root and maps and flushes it, so the wizard
    // can find it at once.
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const xcb_window_t caller = xcb_generate_id(connection);
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, caller, screen->root, 0, 0, 200, 100, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
    xcb_map_window(connection, caller);
    xcb_flush(connection);
    return caller;
}

// How the wizard's run ends.
enum class Ending {
    // The user closes the window.
    WindowClosed,
    // The connection to the X server breaks (the client is killed, as the
    // server's end or xkill does it).
    DisplayLost,
};

struct EndingCase {
    std::string name;
    Ending ending;
    // When true, the child chooses data set 1 before writing the logged-on marker.
    bool chooseData;
    // The value expected in the notice's third word.
    std::uint32_t closeReason;
    // The exit code expected from the wizard's process.
    int exitStatus;
};

class CallerWindowTest : public ::testing::TestWithParam<EndingCase> {};

// The calling tax program's part: it owns a window, starts the wizard in
// caller mode, ends the wizard's run and waits for the notice with the close
// reason.
TEST_P(CallerWindowTest, TheCallerIsToldHowTheWizardEnded)
{
    if (std::getenv(kChildArgument) != nullptr) {
        GTEST_SKIP() << "the wizard's own run";
    }
    const EndingCase& c = GetParam();
    const OwnXServer server;
    if (server.connection() == nullptr) {
        GTEST_SKIP() << "no X server (Xvfb) could be started";
    }
    xcb_connection_t* connection = server.connection();
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const xcb_window_t caller = callerWindow(connection);

    test::TemporaryFolder folder;
    const test::SampleSite site(folder.path() / "site", 1, 3);
    const fs::path loggedOn = folder.path() / "logged-on";
    // Qt's X11 plugin leaves a block of the D-Bus library to the process's
    // end; the leak checker would fail the wizard's run for it.
    std::vector<std::string> environment{"DISPLAY=" + server.display(), "QT_QPA_PLATFORM=xcb",
                                         "ASAN_OPTIONS=intercept_tls_get_addr=0:detect_leaks=0",
                                         std::string(kChildLoggedOn) + "=" + loggedOn.string()};
    for (const auto& [name, value] : site.environment()) {
        environment.push_back(name + "=" + value);
    }
    // Passes the data folder of set 1, which the child's ChosenData puts into the application
    // state.
    if (c.chooseData) {
        environment.push_back(std::string(kChildChoosesData) + "=" + site.layout().dataFolder(1));
    }
    const fs::path output = folder.path() / "caller.xml";
    // The argument reads as window id, message 1025, parameter 7 and output path; the child parses
    // it with parseCallerArguments.
    environment.push_back(std::string(kChildArgument) + "=" + std::to_string(caller) + ",1025,7," +
                          output.string());
    const pid_t child =
        spawn({platform::executablePath(), "--gtest_filter=CallerWindowChild.RunsTheWizard"},
              environment);
    ASSERT_NE(child, 0);

    xcb_window_t wizard = XCB_WINDOW_NONE;
    // A single 120-second deadline bounds both waits, for the window and for the logon marker.
    const auto deadline = Clock::now() + std::chrono::seconds(120);
    while (wizard == XCB_WINDOW_NONE && Clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        wizard = transientFor(connection, screen->root, caller);
    }
    ASSERT_NE(wizard, XCB_WINDOW_NONE) << "the wizard is not transient for the caller";
    while (!fs::exists(loggedOn) && Clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // Ending the run before logon would not exercise the close-down checked below.
    ASSERT_TRUE(fs::exists(loggedOn)) << "the wizard did not log on";

    // WindowClosed asks the wizard to close through WM_PROTOCOLS with WM_DELETE_WINDOW, the way a
    // window manager asks; DisplayLost drops the wizard's X connection.
    if (c.ending == Ending::WindowClosed) {
        xcb_client_message_event_t close;
        std::memset(&close, 0, sizeof close);
        close.response_type = XCB_CLIENT_MESSAGE;
        close.format = 32;
        close.window = wizard;
        close.type = atom(connection, "WM_PROTOCOLS");
        close.data.data32[0] = atom(connection, "WM_DELETE_WINDOW");
        // With an empty event mask, X delivers the event to the client that created the wizard
        // window.
        xcb_send_event(connection, 0, wizard, XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char*>(&close));
    } else {
        xcb_kill_client(connection, wizard);
    }
    xcb_flush(connection);

    // The notice is read first, then waitpid blocks until the child has exited so its status can
    // be checked.
    const auto notice = noticeFor(connection, caller);
    int status = -1;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(notice.has_value()) << "no notice reached the caller";
    EXPECT_EQ(*notice, (std::array<std::uint32_t, 3>{1025u, 7u, c.closeReason}));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == c.exitStatus) << status;
    // Neither ending may leave an output file.
    EXPECT_FALSE(fs::exists(output));
    // The close-down ran: the logon record is gone and the data set free.
    EXPECT_EQ(test::queryNumber(site.layout().systemDatabase, "SELECT COUNT(*) FROM LOGONUSERLIST"),
              0);
    EXPECT_EQ(IniFile((fs::path(site.layout().dataFolder(1)) / "ndacc.ini").string())
                  .readString("DATASTS", "STATUS", ""),
              "1");
}

// A closed window gives reason 1 and exit 0; a lost display after choosing data gives reason 2 and
// exit 1.
INSTANTIATE_TEST_SUITE_P(
    Endings, CallerWindowTest,
    ::testing::Values(EndingCase{"WindowClosed", Ending::WindowClosed, false, 1, 0},
                      EndingCase{"DisplayLostWithDataChosen", Ending::DisplayLost, true, 2, 1}),
    test::ParamName());

// The program ends at once when its profile is missing: the caller hears of
// a failed run all the same.
TEST(CallerWindowStartTest, AMissingProfileIsAFailedRunForTheCaller)
{
    if (std::getenv(kChildArgument) != nullptr) {
        GTEST_SKIP() << "the wizard's own run";
    }
    const OwnXServer server;
    if (server.connection() == nullptr) {
        GTEST_SKIP() << "no X server (Xvfb) could be started";
    }
    const xcb_window_t caller = callerWindow(server.connection());
    test::TemporaryFolder folder;
    // DISPLAY is set in this process, because here the notice is sent from the test's own process.
    test::ScopedEnvironment environment;
    environment.set("DISPLAY", server.display());
    test::MessageRecorder messages;
    CallerArguments arguments;
    arguments.callerMode = true;
    arguments.callerWindow = caller;
    arguments.callerMessage = 1025;
    arguments.callerParam = 7;
    arguments.outputFileArg = (folder.path() / "caller.xml").string();
    // An empty temporary folder holds no AppInfo.ini next to the program path, so loading fails.
    EXPECT_FALSE(loadProfileOrTellCaller(arguments, (folder.path() / "rendo-wizard").string()));
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text,
              "アプリケーションの設定ファイル(AppInfo.ini)が見つかりませんでした。\r"
              "アプリケーションを強制終了します。");
    const auto notice = noticeFor(server.connection(), caller);
    ASSERT_TRUE(notice.has_value()) << "no notice reached the caller";
    // Reason 2 here matches the one the display-lost case expects.
    EXPECT_EQ(*notice, (std::array<std::uint32_t, 3>{1025u, 7u, 2u}));
}

// One choice of the data selection.
class ChosenData final : public IProcessForm {
public:
    explicit ChosenData(std::string folder) : m_folder(std::move(folder)) {}
    void SetParams(const std::vector<std::string>&) override {}
    // Sets the data folder chosen by the test and returns 1; the mode byte and parameters are
    // ignored.
    std::int32_t Execute(std::uint8_t) override
    {
        ApplicationState().DataDir = m_folder;
        return 1;
    }

private:
    std::string m_folder;
};

// The wizard side of the test above, run in a process of its own.
TEST(CallerWindowChild, RunsTheWizard)
{
    const char* argument = std::getenv(kChildArgument);
    if (argument == nullptr) {
        GTEST_SKIP() << "runs only as the wizard of the caller test";
    }
    test::MessageRecorder messages;
    // Resets the application state before loading the profile found beside this test executable.
    ApplicationState() = TSystemDef{};
    ASSERT_TRUE(loadProfile(platform::executablePath()));
    const auto parsed = parseCallerArguments({argument});
    ASSERT_TRUE(std::holds_alternative<CallerArguments>(parsed));
    {
        // Logs on stand-alone as "admin" with "10" in place of the logon dialog.
        TForm1 form(std::get<CallerArguments>(parsed), [](QWidget*, Session& session) {
            return session.logOn(ConnectionKind::StandAlone, "10", "admin");
        });
        ASSERT_TRUE(form.created());
        ASSERT_TRUE(form.StartApplication());
        form.show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return form.loggedOn(); }, 60000));
        if (const char* folder = std::getenv(kChildChoosesData)) {
            // Registered under this name, the data selection button runs ChosenData instead of a
            // dialog.
            registerProcess("VzDataSenkaku",
                            [folder] { return std::make_unique<ChosenData>(folder); });
            form.btnDataSentakuClick();
            ASSERT_EQ(ApplicationState().DataDir, folder);
        }
        // Written only after logon and any data choice, which lets the parent end the run.
        if (const char* marker = std::getenv(kChildLoggedOn)) {
            test::writeFile(marker, "");
        }
        EXPECT_TRUE(QTest::qWaitFor([&] { return !form.isVisible(); }, 60000));
        // The form must report Cancelled before it is destroyed at the end of this block.
        EXPECT_EQ(form.closeReason(), CloseReason::Cancelled);
    }
    // Freed only after the form's scope has ended.
    freeDM();
    EXPECT_TRUE(messages.shown().empty());
}

}  // namespace
}  // namespace rendo::gui
