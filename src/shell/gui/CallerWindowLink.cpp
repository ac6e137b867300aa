/*
 * Opens its own xcb connection to the display that DISPLAY names and checks with a geometry
 * request that the caller's window exists; holdOver and notify act only when that check passed.
 * holdOver wraps the foreign window in a QWindow and makes the wizard transient for it and
 * application-modal. notify uses the same connection for two client messages: the end notice goes
 * straight to the caller's window, and a _NET_ACTIVE_WINDOW request goes to the root window. The
 * connection stays open until destruction.
 */
#include "shell/gui/CallerWindowLink.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <cstdlib>
#include <cstring>

namespace rendo::gui {

CallerWindowLink::CallerWindowLink(std::uint32_t window) : m_window(window)
{
    // With no caller window or no display name, no connection is opened and m_linked stays false,
    // so the later steps do nothing.
    if (window == 0 || std::getenv("DISPLAY") == nullptr) {
        return;
    }
    m_connection = xcb_connect(nullptr, nullptr);
    // On failure xcb_connect returns an errored connection rather than null, and that still has to
    // be disconnected.
    if (xcb_connection_has_error(m_connection) != 0) {
        xcb_disconnect(m_connection);
        m_connection = nullptr;
        return;
    }
    xcb_generic_error_t* error = nullptr;
    xcb_get_geometry_reply_t* geometry =
        xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), &error);
    // A reply error, such as an unknown window id, leaves the link off; xcb allocates both buffers
    // with malloc, so they are freed here.
    m_linked = geometry != nullptr && error == nullptr;
    std::free(geometry);
    std::free(error);
}

CallerWindowLink::~CallerWindowLink()
{
    if (m_connection != nullptr) {
        xcb_disconnect(m_connection);
    }
}

std::uint32_t CallerWindowLink::atom(const std::string& name)
{
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        m_connection,
        xcb_intern_atom(m_connection, 0, static_cast<std::uint16_t>(name.size()), name.c_str()),
        nullptr);
    // A failed interning gives XCB_ATOM_NONE; only_if_exists 0 creates the atom when it does not
    // exist yet.
    const std::uint32_t value = reply != nullptr ? reply->atom : std::uint32_t{XCB_ATOM_NONE};
    std::free(reply);
    return value;
}

void CallerWindowLink::holdOver(QWidget& wizard)
{
    if (!m_linked || QGuiApplication::platformName() != QStringLiteral("xcb")) {
        return;
    }
    wizard.winId();
    QWindow* caller = QWindow::fromWinId(m_window);
    caller->setParent(nullptr);
    wizard.windowHandle()->setTransientParent(caller);
    wizard.setWindowModality(Qt::ApplicationModal);
}

void CallerWindowLink::notify(std::int32_t message, std::int32_t param, std::int32_t closeReason)
{
    if (!m_linked) {
        return;
    }
    xcb_client_message_event_t notice;
    std::memset(&notice, 0, sizeof notice);
    notice.response_type = XCB_CLIENT_MESSAGE;
    notice.format = 32;
    notice.window = m_window;
    notice.type = atom(kNoticeType);
    notice.data.data32[0] = static_cast<std::uint32_t>(message);
    notice.data.data32[1] = static_cast<std::uint32_t>(param);
    notice.data.data32[2] = static_cast<std::uint32_t>(closeReason);
    // Without an event mask the notice goes to the window's owner.
    xcb_send_event(m_connection, 0, m_window, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&notice));

    xcb_client_message_event_t activate;
    std::memset(&activate, 0, sizeof activate);
    activate.response_type = XCB_CLIENT_MESSAGE;
    activate.format = 32;
    activate.window = m_window;
    activate.type = atom("_NET_ACTIVE_WINDOW");
    // Source 1: a normal application asks.
    activate.data.data32[0] = 1;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
    xcb_send_event(m_connection, 0, screen->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&activate));
    xcb_flush(m_connection);
}

}  // namespace rendo::gui
