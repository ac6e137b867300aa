/*
 * Starts a private Xvfb display for a GUI test, connects to it over XCB, and finds a top-level
 * window that another window is transient for. spawn launches a child program found through PATH,
 * with the extra variables placed ahead of the inherited environment. OwnXServer uses spawn to
 * start Xvfb on the first free display number, then polls until a connection succeeds; it keeps
 * both the process and the connection until it is destroyed. atom and transientFor query an open
 * connection, so they need a server whose connection() is not null.
 */
#pragma once

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

// What the tests of the caller link need of X: a server of their own, a
// child process on it, and the windows the wizard shows there.
namespace rendo::gui::xtest {

// Returns the child's pid, or 0 when posix_spawnp fails, so callers test for 0 and not for -1. The
// entries of extraEnv come before the inherited ones in envp.
inline pid_t spawn(const std::vector<std::string>& arguments,
                   const std::vector<std::string>& extraEnv)
{
    // posix_spawnp takes non-const char pointers, so the arguments are copied into strings owned
    // here. Their data() pointers stay valid because neither vector grows after the pointers are
    // taken.
    std::vector<std::string> texts = arguments;
    std::vector<char*> argv;
    for (std::string& text : texts) {
        argv.push_back(text.data());
    }
    argv.push_back(nullptr);
    // Built the same way as argv: the strings are owned here and never resized once envp points
    // into them.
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
    // argv[0] is looked up in PATH. A nonzero result is an error number, not -1.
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
        // The first number tried depends on the pid, so parallel test processes start at different
        // displays: pid 12345 gives 100 + 345 = 445. The loop stops at the first display where
        // spawn succeeds, or after 599.
        for (int number = 100 + getpid() % 400; number < 600 && m_pid == 0; ++number) {
            // A socket or a lock file for the number means another server holds that display, so
            // it is skipped.
            if (std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(number)) ||
                std::filesystem::exists("/tmp/.X" + std::to_string(number) + "-lock")) {
                continue;
            }
            m_display = ":" + std::to_string(number);
            // Success here only means the process started, not that the display accepts
            // connections, hence the polling below.
            m_pid =
                spawn({"Xvfb", m_display, "-nolisten", "tcp", "-screen", "0", "1024x768x24"}, {});
        }
        // Waits up to 10 seconds, retrying every 50 ms, for Xvfb to accept a connection. If none
        // is made, m_connection stays null while m_pid stays set, so callers must check
        // connection().
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (m_pid != 0 && std::chrono::steady_clock::now() < deadline) {
            m_connection = xcb_connect(m_display.c_str(), nullptr);
            if (xcb_connection_has_error(m_connection) == 0) {
                return;
            }
            // xcb_connect returns a connection in an error state rather than null, and that object
            // still has to be freed.
            xcb_disconnect(m_connection);
            m_connection = nullptr;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    // Closes the connection before stopping the server, and waits for Xvfb so that no zombie
    // process is left behind.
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

// Returns XCB_ATOM_NONE when no reply comes. An only_if_exists of 0 makes the server create the
// atom if it does not exist yet.
inline xcb_atom_t atom(xcb_connection_t* connection, const std::string& name)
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
inline xcb_window_t transientFor(xcb_connection_t* connection, xcb_window_t root,
                                 xcb_window_t owner)
{
    // Only the direct children of root are searched, and the first match ends the loop.
    xcb_window_t found = XCB_WINDOW_NONE;
    xcb_query_tree_reply_t* tree =
        xcb_query_tree_reply(connection, xcb_query_tree(connection, root), nullptr);
    if (tree == nullptr) {
        return found;
    }
    const xcb_window_t* children = xcb_query_tree_children(tree);
    for (int i = 0; i < xcb_query_tree_children_length(tree) && found == XCB_WINDOW_NONE; ++i) {
        // Asks for one 32-bit item of type WINDOW. A missing property, or one of another type,
        // gives a value length other than 4 and is skipped.
        xcb_get_property_reply_t* property = xcb_get_property_reply(
            connection,
            xcb_get_property(connection, 0, children[i], XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW,
                             0, 1),
            nullptr);
        if (property != nullptr && xcb_get_property_value_length(property) == 4) {
            xcb_window_t value = 0;
            // memcpy reads the window id out of the reply's byte buffer without assuming any
            // alignment.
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

}  // namespace rendo::gui::xtest
