/*
 * Places the preview window over a foreign host window and ends the program when that host goes.
 * FormCreate sets the bounds and starts watching the host, and FormShow starts the show only once.
 */
#include "shell/core/preview_saver.h"

#include "shell/core/slideshow_runner.h"

namespace shell {

// The frame lies outside the host's client area: a frame of 8 by 30 and a host of 200 by 150 give
// left -8, top -30, width 218, height 190.
PreviewBounds PreviewGeometry(int frameWidth, int frameHeight, int hostWidth, int hostHeight) {
    const int left = -frameWidth;
    const int top = -frameHeight;
    return {left, top, hostWidth - left + 10, hostHeight - top + 10};
}

PreviewSaver::PreviewSaver(ShellHost& host, PreviewWindow& window, std::uint32_t hostWindow)
    : m_host(host), m_window(window), m_hostWindow(hostWindow) {}

PreviewSaver::~PreviewSaver() = default;

void PreviewSaver::FormCreate() {
    // A host of 0 means there is none: the window keeps its bounds and nothing is watched.
    if (m_hostWindow == 0)
        return;
    const PreviewWindow::Size frame = m_window.FrameExtent();
    const PreviewWindow::Size client =
        m_window.HostClientSize(m_hostWindow).value_or(PreviewWindow::Size{});
    m_window.SetBounds(PreviewGeometry(frame.width, frame.height, client.width, client.height));
    m_hostWatch = m_host.WatchForeignWindow(m_hostWindow, nullptr, [this] { hostGone(); });
}

void PreviewSaver::FormShow() {
    if (!m_window.Slideshow())
        m_window.StartSlideshow();
}

void PreviewSaver::hostGone() {
    m_window.EndSlideshow();
    m_window.HideWindow();
    m_host.ExitLoop(0);
}

}  // namespace shell
