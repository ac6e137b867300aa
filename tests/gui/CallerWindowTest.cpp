#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QApplication>
#include <QTest>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "common/ApplicationState.h"
#include "database/TDM.h"
#include "platform/Paths.h"
#include "shell/core/CallerArguments.h"
#include "shell/core/Session.h"
#include "shell/core/StartUpChecks.h"
#include "shell/gui/CallerWindowLink.h"
#include "shell/gui/TForm1.h"
#include "support/MessageRecorder.h"
#include "support/ShellTestSupport.h"
#include "support/TemporaryFolder.h"

extern char** environ;

namespace rendo::gui {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* kChildArgument = "RENDO_TEST_CALLER_ARGUMENT";
// The wizard's side writes this file once the operator is logged on.
constexpr const char* kChildLoggedOn = "RENDO_TEST_CALLER_LOGGED_ON";

pid_t spawn(const std::vector<std::string>& arguments, const std::vector<std::string>& extraEnv)
{
    std::vector<std::string> texts = arguments;
    std::vector<char*> argv;
    for (std::string& text : texts) {
        argv.push_back(text.data());
    }
    argv.push_back(nullptr);
    std::vector<std::string> environment(extraEnv);
    for (char** entry = environ; *entry != nullptr; ++entry) {
        environment.emplace_back(*entry);
    }
    std::vector<char*> envp;
    for (std::string& entry : environment) {
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0) {
        return 0;
    }
    return pid;
}

// An X server of the test's own.
class OwnXServer {
public:
    OwnXServer()
    {
        for (int number = 100 + getpid() % 400; number < 600 && m_pid == 0; ++number) {
            if (fs::exists("/tmp/.X11-unix/X" + std::to_string(number)) ||
                fs::exists("/tmp/.X" + std::to_string(number) + "-lock")) {
                continue;
            }
            m_display = ":" + std::to_string(number);
            m_pid =
                spawn({"Xvfb", m_display, "-nolisten", "tcp", "-screen", "0", "1024x768x24"}, {});
        }
        const auto deadline = Clock::now() + std::chrono::seconds(10);
        while (m_pid != 0 && Clock::now() < deadline) {
            m_connection = xcb_connect(m_display.c_str(), nullptr);
            if (xcb_connection_has_error(m_connection) == 0) {
                return;
            }
            xcb_disconnect(m_connection);
            m_connection = nullptr;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    ~OwnXServer()
    {
        if (m_connection != nullptr) {
            xcb_disconnect(m_connection);
        }
        if (m_pid != 0) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    OwnXServer(const OwnXServer&) = delete;
    OwnXServer& operator=(const OwnXServer&) = delete;

    xcb_connection_t* connection() const { return m_connection; }
    const std::string& display() const { return m_display; }

private:
    pid_t m_pid = 0;
    std::string m_display;
    xcb_connection_t* m_connection = nullptr;
};

xcb_atom_t atom(xcb_connection_t* connection, const std::string& name)
{
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection,
        xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(name.size()), name.c_str()),
        nullptr);
    const xcb_atom_t value = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return value;
}

// A top-level window that names owner as the window it is transient for.
xcb_window_t transientFor(xcb_connection_t* connection, xcb_window_t root, xcb_window_t owner)
{
    xcb_window_t found = XCB_WINDOW_NONE;
    xcb_query_tree_reply_t* tree =
        xcb_query_tree_reply(connection, xcb_query_tree(connection, root), nullptr);
    if (tree == nullptr) {
        return found;
    }
    const xcb_window_t* children = xcb_query_tree_children(tree);
    for (int i = 0; i < xcb_query_tree_children_length(tree) && found == XCB_WINDOW_NONE; ++i) {
        xcb_get_property_reply_t* property = xcb_get_property_reply(
            connection,
            xcb_get_property(connection, 0, children[i], XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW,
                             0, 1),
            nullptr);
        if (property != nullptr && xcb_get_property_value_length(property) == 4) {
            xcb_window_t value = 0;
            std::memcpy(&value, xcb_get_property_value(property), sizeof value);
            if (value == owner) {
                found = children[i];
            }
        }
        std::free(property);
    }
    std::free(tree);
    return found;
}

// The calling tax program's part: it owns a window, starts the wizard in
// caller mode, closes the wizard's window as a user would, and waits for the
// notice with the close reason.
TEST(CallerWindowTest, TheCallerIsToldTheWizardWasCancelled)
{
    if (std::getenv(kChildArgument) != nullptr) {
        GTEST_SKIP() << "the wizard's own run";
    }
    const OwnXServer server;
    if (server.connection() == nullptr) {
        GTEST_SKIP() << "no X server (Xvfb) could be started";
    }
    xcb_connection_t* connection = server.connection();
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const xcb_window_t caller = xcb_generate_id(connection);
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, caller, screen->root, 0, 0, 200, 100, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
    xcb_map_window(connection, caller);
    xcb_flush(connection);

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
    const fs::path output = folder.path() / "caller.xml";
    environment.push_back(std::string(kChildArgument) + "=" + std::to_string(caller) + ",1025,7," +
                          output.string());
    const pid_t child =
        spawn({platform::executablePath(), "--gtest_filter=CallerWindowChild.RunsTheWizard"},
              environment);
    ASSERT_NE(child, 0);

    xcb_window_t wizard = XCB_WINDOW_NONE;
    const auto deadline = Clock::now() + std::chrono::seconds(120);
    while (wizard == XCB_WINDOW_NONE && Clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        wizard = transientFor(connection, screen->root, caller);
    }
    ASSERT_NE(wizard, XCB_WINDOW_NONE) << "the wizard is not transient for the caller";
    while (!fs::exists(loggedOn) && Clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(fs::exists(loggedOn)) << "the wizard did not log on";

    xcb_client_message_event_t close;
    std::memset(&close, 0, sizeof close);
    close.response_type = XCB_CLIENT_MESSAGE;
    close.format = 32;
    close.window = wizard;
    close.type = atom(connection, "WM_PROTOCOLS");
    close.data.data32[0] = atom(connection, "WM_DELETE_WINDOW");
    xcb_send_event(connection, 0, wizard, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&close));
    xcb_flush(connection);

    const xcb_atom_t noticeType = atom(connection, CallerWindowLink::kNoticeType);
    bool told = false;
    std::uint32_t data[3] = {};
    while (!told && Clock::now() < deadline) {
        xcb_generic_event_t* event = xcb_poll_for_event(connection);
        if (event == nullptr) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            continue;
        }
        if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
            const auto* message = reinterpret_cast<xcb_client_message_event_t*>(event);
            if (message->type == noticeType && message->window == caller && message->format == 32) {
                std::memcpy(data, message->data.data32, sizeof data);
                told = true;
            }
        }
        std::free(event);
    }
    int status = -1;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(told) << "no notice reached the caller";
    EXPECT_EQ(data[0], 1025u);
    EXPECT_EQ(data[1], 7u);
    EXPECT_EQ(data[2], 1u);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_FALSE(fs::exists(output));
}

// The wizard side of the test above, run in a process of its own.
TEST(CallerWindowChild, RunsTheWizard)
{
    const char* argument = std::getenv(kChildArgument);
    if (argument == nullptr) {
        GTEST_SKIP() << "runs only as the wizard of the caller test";
    }
    test::MessageRecorder messages;
    ApplicationState() = TSystemDef{};
    ASSERT_TRUE(loadProfile(platform::executablePath()));
    const auto parsed = parseCallerArguments({argument});
    ASSERT_TRUE(std::holds_alternative<CallerArguments>(parsed));
    {
        TForm1 form(std::get<CallerArguments>(parsed), [](QWidget*, Session& session) {
            return session.logOn(ConnectionKind::StandAlone, "10", "admin");
        });
        ASSERT_TRUE(form.created());
        ASSERT_TRUE(form.StartApplication());
        form.show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return form.loggedOn(); }, 60000));
        if (const char* marker = std::getenv(kChildLoggedOn)) {
            test::writeFile(marker, "");
        }
        EXPECT_TRUE(QTest::qWaitFor([&] { return !form.isVisible(); }, 60000));
        EXPECT_EQ(form.closeReason(), CloseReason::Cancelled);
    }
    freeDM();
    EXPECT_TRUE(messages.shown().empty());
}

}  // namespace
}  // namespace rendo::gui
