/*
 * Polls a foreign window's size every kPollMs milliseconds on a repeating QTimer. It calls
 * `resized` when the size differs from the last one seen, and `gone` when the size can no longer
 * be read.
 */
#include "shell/host_watch.h"

#include "platform/qt/x11_windows.h"

namespace shell {

HostWatch::HostWatch(std::uint32_t host, std::function<void(int, int)> resized,
                     std::function<void()> gone)
    : m_host(host), m_resized(std::move(resized)), m_gone(std::move(gone)) {
    // The starting size is stored, so the first check reports only a change. If the window is
    // unreadable already, the sizes stay -1 and the first check calls `gone`.
    if (const auto size = platform::x11::windowSize(m_host)) {
        m_width = size->width;
        m_height = size->height;
    }
    m_timer.setInterval(kPollMs);
    QObject::connect(&m_timer, &QTimer::timeout, this, [this] { check(); });
    m_timer.start();
}

void HostWatch::check() {
    const auto size = platform::x11::windowSize(m_host);
    if (!size) {
        // Stopping first makes `gone` fire once.
        m_timer.stop();
        if (m_gone)
            m_gone();
        return;
    }
    if (size->width == m_width && size->height == m_height)
        return;
    m_width = size->width;
    m_height = size->height;
    if (m_resized)
        m_resized(m_width, m_height);
}

}  // namespace shell
