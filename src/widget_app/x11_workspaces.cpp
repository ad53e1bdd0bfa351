// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "widget_app/x11_workspaces.h"

#include <QGuiApplication>
#include <QWindow>

#ifdef ORVEL_HAVE_XCB
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#endif

namespace orvel {

#ifdef ORVEL_HAVE_XCB

namespace {

// Stands in the place of a real desktop number, and those count from 0.
constexpr std::uint32_t everyDesktop = 0xFFFFFFFFu;
// _NET_WM_STATE actions.
constexpr std::uint32_t stateRemove = 0;
constexpr std::uint32_t stateAdd = 1;
// The request comes from an ordinary application.
constexpr std::uint32_t sourceApplication = 1;

// Interning with only_if_exists at 0 creates a name the server does not know yet, so XCB_ATOM_NONE
// comes back only when the reply itself fails. Each call waits for a round trip to the server, and
// the reply is malloc'd memory that must be freed here.
xcb_atom_t atom(xcb_connection_t* connection, const char* name)
{
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection, 0, std::uint16_t(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    if (!reply)
        return XCB_ATOM_NONE;
    const xcb_atom_t found = reply->atom;
    std::free(reply);
    return found;
}

// Asks the server which root the window hangs under, so the requests reach the right screen where
// there are several. XCB_WINDOW_NONE means the geometry request failed, for instance because the
// window no longer exists.
xcb_window_t rootOf(xcb_connection_t* connection, xcb_window_t window)
{
    xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr);
    if (!geometry)
        return XCB_WINDOW_NONE;
    const xcb_window_t root = geometry->root;
    std::free(geometry);
    return root;
}

// Falls back to 0, the first desktop, when the root does not carry the property or the reply
// fails.
std::uint32_t currentDesktop(xcb_connection_t* connection, xcb_window_t root)
{
    const xcb_atom_t current = atom(connection, "_NET_CURRENT_DESKTOP");
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, root, current, XCB_ATOM_CARDINAL, 0, 1), nullptr);
    std::uint32_t desktop = 0;
    // An absent property still gives a reply, but one with length 0, so the null check alone would
    // not do.
    if (reply && xcb_get_property_value_length(reply) >= 4)
        std::memcpy(&desktop, xcb_get_property_value(reply), 4);
    std::free(reply);
    return desktop;
}

// The array reference fixes the length at five values, 20 bytes, which is exactly what data32
// holds; a shorter array would not compile.
void sendToRoot(xcb_connection_t* connection, xcb_window_t root, xcb_window_t window, xcb_atom_t type,
                const std::uint32_t (&data)[5])
{
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = type;
    std::memcpy(message.data.data32, data, sizeof data);
    // A window manager listens on the root with these substructure masks, so they decide that the
    // message reaches it and not the window.
    xcb_send_event(connection, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&message));
}

} // namespace

// Sets the property on the window and also sends both requests to the root, so it works before and
// after mapping. True says that the requests went out, not that the window manager followed them.
bool setOnEveryWorkspace(QWindow* window, bool on)
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !window)
        return false;
    // Platforms other than xcb (offscreen, for one) may offer the interface without a link to
    // an X server.
    xcb_connection_t* connection = x11->connection();
    if (!connection)
        return false;
    // winId() creates the native window if there is none yet.
    const auto id = xcb_window_t(window->winId());
    const xcb_window_t root = rootOf(connection, id);
    if (root == XCB_WINDOW_NONE)
        return false;
    const xcb_atom_t desktop = atom(connection, "_NET_WM_DESKTOP");
    const xcb_atom_t state = atom(connection, "_NET_WM_STATE");
    const xcb_atom_t sticky = atom(connection, "_NET_WM_STATE_STICKY");
    // Turning it off needs a real desktop number, so the window stays on the desktop the user is
    // looking at.
    const std::uint32_t target = on ? everyDesktop : currentDesktop(connection, root);

    // Read by the window manager when the window maps; once mapped, only requests to the root
    // window count.
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, desktop, XCB_ATOM_CARDINAL, 32, 1, &target);
    sendToRoot(connection, root, id, desktop, {target, sourceApplication, 0, 0, 0});
    // The fields are action, first state, second state and source; XCB_ATOM_NONE leaves the second
    // state out.
    sendToRoot(connection, root, id, state, {on ? stateAdd : stateRemove, sticky, XCB_ATOM_NONE, sourceApplication, 0});
    // xcb buffers requests, so without the flush they could wait until something else is sent.
    xcb_flush(connection);
    return true;
}

#else

bool setOnEveryWorkspace(QWindow* /*window*/, bool /*on*/)
{
    return false;
}

#endif

} // namespace orvel
