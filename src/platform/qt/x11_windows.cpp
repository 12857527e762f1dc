/*
 * Answers X11 window queries and sends window requests over one xcb connection that the process
 * opens itself from DISPLAY, separate from Qt's own. connection() opens it once under call_once
 * and caches the outcome, including the error text. Functions that query the server fetch that
 * connection and give an empty, zero or false result when it failed to open. Requests to the
 * window manager go to the root as EWMH client messages through sendToRoot. Qt is used only to
 * tell which platform plugin is running and to handle widget windows.
 */
#include "platform/qt/x11_windows.h"

#include "platform/qt/x11_connection.h"

#include <cmath>
#include <xcb/xcb.h>
#include <xcb/xinerama.h>

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>

namespace platform::x11 {

namespace detail {

Connection& connection() {
    static Connection c;
    static std::once_flag opened;
    // call_once makes concurrent first calls wait for a single opening. A failure is cached as
    // well, so later calls never retry, and error says why.
    std::call_once(opened, [] {
        const char* name = std::getenv("DISPLAY");
        if (!name || !*name) {
            c.error = "DISPLAY is not set";
            return;
        }
        int screenNumber = 0;
        // xcb_connect sets screenNumber from the display name (":0.1" gives 1), and the loop below
        // steps that many screens. When there are fewer screens, screen stays null while the
        // connection is kept.
        xcb_connection_t* conn = xcb_connect(name, &screenNumber);
        if (!conn || xcb_connection_has_error(conn) != 0) {
            // On failure xcb_connect can return a connection flagged with an error rather than
            // null, and that connection still has to be disconnected.
            if (conn)
                xcb_disconnect(conn);
            c.error = std::string("cannot open the display \"") + name + "\"";
            return;
        }
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(conn));
        for (int i = 0; i < screenNumber && it.rem; ++i)
            xcb_screen_next(&it);
        c.connection = conn;
        c.screen = it.rem ? it.data : nullptr;
    });
    return c;
}

xcb_atom_t atom(xcb_connection_t* conn, const char* name) {
    Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        conn, xcb_intern_atom(conn, 0, std::uint16_t(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

}  // namespace detail

namespace {

using detail::atom;
using detail::Connection;
using detail::connection;
using detail::Reply;

void sendToRoot(const Connection& c, WindowId window, xcb_atom_t type,
                std::initializer_list<std::uint32_t> data) {
    // Format 32 carries the data as up to five 32-bit words; words not given stay zero in the
    // value-initialised event.
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = type;
    int i = 0;
    for (std::uint32_t d : data)
        event.data.data32[i++] = d;
    // The message goes to the root with the substructure masks, where EWMH window managers listen
    // for such requests.
    xcb_send_event(c.connection, 0, c.screen->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
    xcb_flush(c.connection);
}

}  // namespace

bool displayAvailable(std::string* error) {
    const Connection& c = connection();
    if (error)
        *error = c.error;
    return c.connection && c.screen;
}

std::optional<WindowSize> windowSize(WindowId window) {
    const Connection& c = connection();
    if (!c.connection || window == 0)
        return std::nullopt;
    Reply<xcb_get_geometry_reply_t> reply(
        xcb_get_geometry_reply(c.connection, xcb_get_geometry(c.connection, window), nullptr));
    if (!reply)
        return std::nullopt;
    // X reports the window's inside size, with its border not counted.
    return WindowSize{reply->width, reply->height};
}

WindowSize inWidgetPixels(WindowSize size, double scale) {
    if (scale <= 0)
        return size;
    // Example: 1921 device pixels at scale 1.5 give ceil(1280.67) = 1281 widget pixels. A scale of
    // zero or less leaves the size unchanged.
    return {int(std::ceil(size.width / scale)), int(std::ceil(size.height / scale))};
}

WindowId activeWindow() {
    const Connection& c = connection();
    if (!c.connection || !c.screen)
        return 0;
    const xcb_atom_t active = atom(c.connection, "_NET_ACTIVE_WINDOW");
    if (active != XCB_ATOM_NONE) {
        Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
            c.connection,
            xcb_get_property(c.connection, 0, c.screen->root, active, XCB_ATOM_WINDOW, 0, 1),
            nullptr));
        // Asks for one 32-bit item. A property of another format, or an empty one, falls through
        // to the input focus.
        if (reply && reply->format == 32 && xcb_get_property_value_length(reply.get()) >= 4) {
            const WindowId window =
                *static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
            if (window != 0)
                return window;
        }
    }
    Reply<xcb_get_input_focus_reply_t> focus(
        xcb_get_input_focus_reply(c.connection, xcb_get_input_focus(c.connection), nullptr));
    // PointerRoot and the root itself mean that no particular window holds the focus, so both
    // count as unknown.
    if (!focus || focus->focus == XCB_NONE || focus->focus == XCB_INPUT_FOCUS_POINTER_ROOT ||
        focus->focus == c.screen->root) {
        return 0;
    }
    return focus->focus;
}

void activateWindow(WindowId window) {
    const Connection& c = connection();
    if (!c.connection || !c.screen || window == 0)
        return;
    Reply<xcb_get_window_attributes_reply_t> attributes(xcb_get_window_attributes_reply(
        c.connection, xcb_get_window_attributes(c.connection, window), nullptr));
    if (!attributes)
        return;  // gone meanwhile
    // Source 2: a request on the user's behalf, which window managers honour.
    sendToRoot(c, window, atom(c.connection, "_NET_ACTIVE_WINDOW"), {2, XCB_CURRENT_TIME, 0});
    // The focus is set directly only on a viewable window, since X refuses focus to an unmapped
    // one. The window-manager request is sent either way.
    if (attributes->map_state == XCB_MAP_STATE_VIEWABLE) {
        xcb_set_input_focus(c.connection, XCB_INPUT_FOCUS_PARENT, window, XCB_CURRENT_TIME);
        xcb_flush(c.connection);
    }
}

bool usingX11() {
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

std::vector<HeadRect> xineramaHeads() {
    const Connection& c = connection();
    std::vector<HeadRect> heads;
    if (!c.connection || !usingX11())
        return heads;
    const xcb_query_extension_reply_t* extension =
        xcb_get_extension_data(c.connection, &xcb_xinerama_id);
    if (!extension || !extension->present)
        return heads;
    Reply<xcb_xinerama_is_active_reply_t> active(xcb_xinerama_is_active_reply(
        c.connection, xcb_xinerama_is_active(c.connection), nullptr));
    // Xinerama can be present but inactive, and then no heads are reported.
    if (!active || !active->state)
        return heads;
    Reply<xcb_xinerama_query_screens_reply_t> screens(xcb_xinerama_query_screens_reply(
        c.connection, xcb_xinerama_query_screens(c.connection), nullptr));
    if (!screens)
        return heads;
    const xcb_xinerama_screen_info_t* info = xcb_xinerama_query_screens_screen_info(screens.get());
    const int count = xcb_xinerama_query_screens_screen_info_length(screens.get());
    for (int i = 0; i < count; ++i)
        heads.push_back({info[i].x_org, info[i].y_org, info[i].width, info[i].height});
    return heads;
}

void keepOffTaskbarAndPager(QWidget* widget) {
    const Connection& c = connection();
    if (!widget || !usingX11() || !c.connection || !c.screen)
        return;
    const WindowId window = WindowId(widget->winId());
    const xcb_atom_t state = atom(c.connection, "_NET_WM_STATE");
    const xcb_atom_t skips[] = {atom(c.connection, "_NET_WM_STATE_SKIP_TASKBAR"),
                                atom(c.connection, "_NET_WM_STATE_SKIP_PAGER")};
    // Before mapping, the atoms are appended to the window's own _NET_WM_STATE property. After
    // mapping the window manager owns that state, so a client message asks it to add them.
    if (!widget->isVisible()) {
        // Qt merges the states already there with its own when it maps the window.
        xcb_change_property(c.connection, XCB_PROP_MODE_APPEND, window, state, XCB_ATOM_ATOM, 32,
                            2, skips);
        xcb_flush(c.connection);
        return;
    }
    enum { Add = 1 };
    // The data words are action 1 (add), the two states, and source 1, an ordinary application.
    sendToRoot(c, window, state, {std::uint32_t(Add), skips[0], skips[1], 1});
}

bool embedInForeignWindow(QWidget* widget, WindowId host) {
    // The geometry query comes first, so a host id that no longer exists gives false instead of a
    // foreign QWindow made for it.
    if (!widget || !usingX11() || !windowSize(host))
        return false;
    QWindow* foreign = QWindow::fromWinId(WId(host));
    if (!foreign)
        return false;
    widget->setAttribute(Qt::WA_NativeWindow);
    widget->winId();  // creates the widget's window
    // Giving the widget's QWindow the foreign window as parent makes its X window a child of the
    // host.
    widget->windowHandle()->setParent(foreign);
    return true;
}

}  // namespace platform::x11
