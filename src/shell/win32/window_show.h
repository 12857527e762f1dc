#pragma once

#include <windows.h>

#include <memory>

#include "platform/win32/gdi_text_renderer.h"
#include "shell/core/slideshow_runner.h"
#include "shell/win32/control_window.h"

namespace shell {

class Win32ShellHost;

// The show inside a window: the runner with WIC pictures and GDI captions, its control hosted
// by a child window over the window's client area. It starts at once.
class WindowShow {
public:
    WindowShow(Win32ShellHost& host, HWND owner, bool previewMode, MusicControl* music);
    ~WindowShow();
    WindowShow(const WindowShow&) = delete;
    WindowShow& operator=(const WindowShow&) = delete;

    SlideshowRunner& Runner() { return *m_runner; }
    ControlWindow& Control() { return *m_control; }
    // The owner's client area changed size.
    void OwnerResized();

private:
    platform::GdiTextRenderer m_textRenderer;
    std::unique_ptr<SlideshowRunner> m_runner;
    std::unique_ptr<ControlWindow> m_control;
};

}  // namespace shell
