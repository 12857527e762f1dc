#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "shell/core/shell_host.h"

namespace shell {

class SlideshowRunner;

// A rectangle of the preview in its parent's coordinates.
struct PreviewBounds {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

// Where the preview lies in its host: its frame (none for a child window) above and left of the
// host's client area, and its client area reaching 10 pixels over the host's right and bottom
// edges, which clip it.
PreviewBounds PreviewGeometry(int frameWidth, int frameHeight, int hostWidth, int hostHeight);

// What the preview's procedures need of their window and its toolkit.
class PreviewWindow {
public:
    struct Size {
        int width = 0;
        int height = 0;
    };
    virtual ~PreviewWindow() = default;
    // The frame's extent: the outer size less the client size.
    virtual Size FrameExtent() const = 0;
    // The client size of the host window in this window's pixels; nothing when it is gone.
    virtual std::optional<Size> HostClientSize(std::uint32_t host) const = 0;
    virtual void SetBounds(const PreviewBounds& bounds) = 0;
    // The show over the client area, in preview mode; null before StartSlideshow.
    virtual SlideshowRunner* Slideshow() = 0;
    virtual void StartSlideshow() = 0;
    // Frees the show.
    virtual void EndSlideshow() = 0;
    virtual void HideWindow() = 0;
};

// The preview's procedures: with a host window it covers the host's client area and the program
// ends when the host goes, so that no preview lingers holding the single-instance guard.
class PreviewSaver {
public:
    PreviewSaver(ShellHost& host, PreviewWindow& window, std::uint32_t hostWindow);
    ~PreviewSaver();
    PreviewSaver(const PreviewSaver&) = delete;
    PreviewSaver& operator=(const PreviewSaver&) = delete;

    // Places the window over its host and watches the host (nothing without a host).
    void FormCreate();
    // Starts the show at the first showing.
    void FormShow();
    // Stops watching the host.
    void StopWatching() { m_hostWatch.reset(); }

private:
    void hostGone();

    ShellHost& m_host;
    PreviewWindow& m_window;
    std::uint32_t m_hostWindow;
    std::unique_ptr<ForeignWindowWatch> m_hostWatch;
};

}  // namespace shell
