/*
 * Keeps the saver's windows on top and holding input on X11, woken by three sources: a socket
 * notifier on the process's own xcb connection, a periodic event poll, and a retry timer for the
 * grabs. engage subscribes to the root's substructure notifications. readEvents drains the queue
 * and, on any stacking-related event, schedules one keepInFront through a zero-delay single-shot
 * timer. keepInFront reads the root's stacking order and restacks the guarded windows when
 * something mapped lies above them. release undoes the subscription and the grabs, and setYielding
 * switches between grabbing and letting the process's dialog stay in front.
 */
#include "platform/qt/x11_saver_guard.h"

#include <QGuiApplication>
#include <QSocketNotifier>
#include <QWindow>

#include <algorithm>

#include "platform/qt/x11_connection.h"
#include "platform/qt/x11_windows.h"

namespace platform::x11 {
namespace {

using detail::Connection;
using detail::connection;
using detail::Reply;

// The interval between attempts while another client still holds the keyboard or the pointer.
constexpr int kGrabRetryMs = 100;
// Events that other callers' replies pulled off the socket wait in the connection's queue
// without waking the notifier: they are looked at this often as well.
constexpr int kEventPollMs = 250;

bool usable(const Connection& c) {
    return usingX11() && c.connection && c.screen;
}

// Substructure-notify on the root reports its children being mapped, configured, restacked,
// reparented and created, which is how a window placed above ours is noticed. A mask of 0 ends the
// subscription.
void watchRoot(const Connection& c, bool on) {
    const std::uint32_t mask = on ? XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY : 0;
    xcb_change_window_attributes(c.connection, c.screen->root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c.connection);
}

}  // namespace

SaverWindowGuard::SaverWindowGuard() {
    m_grabRetry.setInterval(kGrabRetryMs);
    connect(&m_grabRetry, &QTimer::timeout, this, [this] { grab(); });
    // Events for many windows come in bursts: one look at the stacking order per burst.
    m_frontCheck.setSingleShot(true);
    m_frontCheck.setInterval(0);
    connect(&m_frontCheck, &QTimer::timeout, this, [this] { keepInFront(); });
    m_eventPoll.setInterval(kEventPollMs);
    connect(&m_eventPoll, &QTimer::timeout, this, [this] { readEvents(); });
}

SaverWindowGuard::~SaverWindowGuard() {
    release();
}

void SaverWindowGuard::engage(QWidget* main, const std::vector<QWidget*>& others) {
    const Connection& c = connection();
    if (!main || !usable(c))
        return;
    m_main = main;
    m_others.assign(others.begin(), others.end());
    m_engaged = true;
    if (!m_notifier) {
        // The notifier is created once and afterwards only enabled or disabled, so a later engage
        // reuses it.
        m_notifier = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(c.connection),
                                                       QSocketNotifier::Read);
        connect(m_notifier.get(), &QSocketNotifier::activated, this, [this] { readEvents(); });
    }
    m_notifier->setEnabled(true);
    watchRoot(c, true);
    m_eventPoll.start();
    // Checks the stacking at once, because the windows may already be covered before any event
    // arrives.
    keepInFront();
    grab();
}

void SaverWindowGuard::release() {
    m_grabRetry.stop();
    m_frontCheck.stop();
    m_eventPoll.stop();
    // The timers stop whatever the state; the rest runs only once per engage.
    if (!m_engaged)
        return;
    m_engaged = false;
    const Connection& c = connection();
    if (m_notifier)
        m_notifier->setEnabled(false);
    if (usable(c))
        watchRoot(c, false);
    releaseGrabs();
}

void SaverWindowGuard::releaseGrabs() {
    m_grabRetry.stop();
    // Only grabs this object holds are released. Without a native window handle the flags are
    // cleared with no call.
    if (m_main && m_main->windowHandle()) {
        if (m_keyboardHeld)
            m_main->windowHandle()->setKeyboardGrabEnabled(false);
        if (m_pointerHeld)
            m_main->windowHandle()->setMouseGrabEnabled(false);
    }
    m_keyboardHeld = m_pointerHeld = false;
}

void SaverWindowGuard::setYielding(bool on) {
    m_yielding = on;
    if (!m_engaged)
        return;
    if (on) {
        releaseGrabs();
    } else {
        grab();
    }
    // Restacks at once: yielding puts the guarded windows just below the process's other windows,
    // and ending it raises them to the top again.
    keepInFront();
}

std::vector<std::uint32_t> SaverWindowGuard::yieldedTo() const {
    const Connection& c = connection();
    std::vector<std::uint32_t> tops;
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        if (!window->isVisible() || !window->handle() || isOurs(std::uint32_t(window->winId())))
            continue;
        // Up to the root's child: the window manager's frame, or the window itself.
        xcb_window_t w = xcb_window_t(window->winId());
        // Climbs at most 8 parents to reach the root's child. A deeper chain, or a failed query,
        // leaves that window out.
        for (int depth = 0; depth < 8; ++depth) {
            Reply<xcb_query_tree_reply_t> tree(
                xcb_query_tree_reply(c.connection, xcb_query_tree(c.connection, w), nullptr));
            if (!tree)
                break;
            if (tree->parent == c.screen->root || tree->parent == XCB_NONE) {
                tops.push_back(w);
                break;
            }
            w = tree->parent;
        }
    }
    return tops;
}

void SaverWindowGuard::grab() {
    if (!m_engaged || m_yielding || !m_main || !m_main->windowHandle())
        return;
    // The grabs go through Qt's own connection: only its client receives grabbed input.
    QWindow* window = m_main->windowHandle();
    // Each grab is asked for only while it is not held, so a partial success keeps what it got and
    // a retry asks only for the rest.
    if (!m_keyboardHeld)
        m_keyboardHeld = window->setKeyboardGrabEnabled(true);
    if (!m_pointerHeld)
        m_pointerHeld = window->setMouseGrabEnabled(true);
    // For example, if the keyboard is granted but the pointer refused, the retry timer runs every
    // 100 ms until both are held, then stops.
    if (m_keyboardHeld && m_pointerHeld) {
        m_grabRetry.stop();
    } else if (!m_grabRetry.isActive()) {
        m_grabRetry.start();
    }
}

void SaverWindowGuard::readEvents() {
    const Connection& c = connection();
    bool restacked = false;
    // The connection also carries replies for other callers; only root notifications matter.
    while (xcb_generic_event_t* event = xcb_poll_for_event(c.connection)) {
        // The high bit marks events that another client sent with SendEvent; masking it off lets
        // those count too.
        switch (event->response_type & 0x7f) {
            case XCB_MAP_NOTIFY:
            case XCB_CONFIGURE_NOTIFY:
            case XCB_CIRCULATE_NOTIFY:
            case XCB_REPARENT_NOTIFY:
            case XCB_CREATE_NOTIFY:
                restacked = true;
                break;
            default:
                break;
        }
        // xcb hands each event over to the caller, which must free it.
        std::free(event);
    }
    // Several notifications in one burst start the single-shot timer only once, so the stacking is
    // checked once after the burst.
    if (restacked && m_engaged && !m_frontCheck.isActive())
        m_frontCheck.start();
}

bool SaverWindowGuard::isOurs(std::uint32_t window) const {
    if (m_main && m_main->internalWinId() == window)
        return true;
    return std::any_of(m_others.begin(), m_others.end(), [window](const QPointer<QWidget>& w) {
        return w && w->internalWinId() == window;
    });
}

void SaverWindowGuard::keepInFront() {
    const Connection& c = connection();
    if (!m_engaged || !m_main || !usable(c))
        return;
    Reply<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(c.connection, xcb_query_tree(c.connection, c.screen->root), nullptr));
    if (!tree)
        return;
    // The root's children from bottom to top: ours must be the topmost mapped ones.
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    const int count = xcb_query_tree_children_length(tree.get());
    const std::vector<std::uint32_t> front = m_yielding ? yieldedTo() : std::vector<std::uint32_t>{};
    auto inFront = [&front](xcb_window_t w) {
        return std::find(front.begin(), front.end(), w) != front.end();
    };
    bool oursSeen = false;
    bool covered = false;
    xcb_window_t lowestFront = XCB_NONE;
    // Example while yielding: with children [desktop, ours, dialogFrame, popup], ours is seen,
    // dialogFrame is in front and above ours so it does not cover, then the mapped popup sets
    // covered. The guarded windows are then placed just under dialogFrame.
    for (int i = 0; i < count; ++i) {
        if (inFront(children[i])) {
            if (lowestFront == XCB_NONE)
                lowestFront = children[i];
            // What lies in front must lie above the guarded windows.
            if (!oursSeen)
                covered = true;
        } else if (isOurs(children[i])) {
            oursSeen = true;
        } else if (oursSeen && !covered) {
            Reply<xcb_get_window_attributes_reply_t> attributes(xcb_get_window_attributes_reply(
                c.connection, xcb_get_window_attributes(c.connection, children[i]), nullptr));
            covered = attributes && attributes->map_state != XCB_MAP_STATE_UNMAPPED;
        }
    }
    // Nothing is done when a guarded window is present and nothing mapped, other than the
    // yielded-to windows, lies above it.
    if (oursSeen && !covered)
        return;
    // On top, or just below what they yield to.
    const std::uint32_t above[] = {XCB_STACK_MODE_ABOVE};
    // With a sibling, BELOW puts each window directly under the lowest yielded-to window. Without
    // a sibling, ABOVE raises the window to the top of the stack.
    const std::uint32_t below[] = {lowestFront, XCB_STACK_MODE_BELOW};
    auto place = [&](WId window) {
        if (window == 0)
            return;
        if (lowestFront != XCB_NONE) {
            xcb_configure_window(c.connection, std::uint32_t(window),
                                 XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE, below);
        } else {
            xcb_configure_window(c.connection, std::uint32_t(window),
                                 XCB_CONFIG_WINDOW_STACK_MODE, above);
        }
    };
    // The others are placed first and the main window last. In both modes the last window placed
    // ends up highest, so the main window finishes above the others.
    for (const QPointer<QWidget>& other : m_others) {
        if (other)
            place(other->internalWinId());
    }
    place(m_main->internalWinId());
    xcb_flush(c.connection);
}

}  // namespace platform::x11
