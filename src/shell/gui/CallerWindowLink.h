#pragma once

#include <cstdint>
#include <string>

class QWidget;
// xcb's connection type, declared as xcb.h does.
struct xcb_connection_t;

namespace rendo::gui {

// The link to the calling program's X window: the wizard stays modal over
// it while it runs, and at the end the caller gets a client message (format
// 32: message number, function number, close reason) and is raised. Without
// an X display, or when the window does not exist, every step does nothing
// and the run goes on.
class CallerWindowLink {
public:
    // window 0: no caller.
    explicit CallerWindowLink(std::uint32_t window);
    ~CallerWindowLink();
    CallerWindowLink(const CallerWindowLink&) = delete;
    CallerWindowLink& operator=(const CallerWindowLink&) = delete;

    // The caller's window exists on the display.
    bool linked() const { return m_linked; }

    // The wizard becomes transient-for and modal over the caller's window
    // (only where the wizard itself is an X window).
    void holdOver(QWidget& wizard);
    // Sends the end notice and asks the window manager to raise the caller.
    void notify(std::int32_t message, std::int32_t param, std::int32_t closeReason);

    // The client message's type, for the caller to recognise.
    static constexpr const char* kNoticeType = "_SOLTEZA_RENDO_NOTICE";

private:
    std::uint32_t atom(const std::string& name);

    std::uint32_t m_window;
    xcb_connection_t* m_connection = nullptr;
    bool m_linked = false;
};

}  // namespace rendo::gui
