#pragma once

#include <windows.h>

#include <memory>
#include <vector>

#include "shell/core/fullscreen_saver.h"
#include "shell/core/preview_saver.h"
#include "shell/win32/window_show.h"

namespace shell {

class Win32ShellHost;

// The full-screen saver on Win32: a topmost popup over the primary monitor, every other monitor
// under a popup of the background colour. Its input reaches the saver's exit table through
// FilterInput, which the message loop calls before it dispatches a message.
class Win32FullscreenWindow final : public FullscreenWindow {
public:
    Win32FullscreenWindow(Win32ShellHost& host, MusicControl& music);
    ~Win32FullscreenWindow() override;
    Win32FullscreenWindow(const Win32FullscreenWindow&) = delete;
    Win32FullscreenWindow& operator=(const Win32FullscreenWindow&) = delete;

    // Shows the window; the show starts.
    void Show();
    // True when the message was the saver's input and goes no further.
    bool FilterInput(const MSG& message);
    FullscreenSaver& Saver() { return m_saver; }

    void CoverScreens() override;
    SlideshowRunner* Slideshow() override;
    void StartSlideshow() override;
    void RepaintShow() override;
    void YieldInput(bool yielding) override;
    void ReleaseScreens() override;
    void HideWindows() override;
    void Close() override;
    std::uint32_t NativeWindow() const override;

private:
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    bool isOurs(HWND window) const;
    void placeInFront(bool topmost);

    Win32ShellHost& m_host;
    MusicControl& m_music;
    HWND m_window = nullptr;
    std::vector<HWND> m_covers;
    HBRUSH m_coverBrush = nullptr;
    std::unique_ptr<WindowShow> m_show;
    bool m_wasActive = false;
    FullscreenSaver m_saver;  // last: it runs FormCreate over the window made above
};

// The preview on Win32: a child of the host window with the preview's geometry, ending the
// program when its host goes.
class Win32PreviewWindow final : public PreviewWindow {
public:
    Win32PreviewWindow(Win32ShellHost& host, std::uint32_t hostWindow);
    ~Win32PreviewWindow() override;
    Win32PreviewWindow(const Win32PreviewWindow&) = delete;
    Win32PreviewWindow& operator=(const Win32PreviewWindow&) = delete;

    bool Embedded() const { return m_window != nullptr; }
    void Show();

    Size FrameExtent() const override;
    std::optional<Size> HostClientSize(std::uint32_t host) const override;
    void SetBounds(const PreviewBounds& bounds) override;
    SlideshowRunner* Slideshow() override;
    void StartSlideshow() override;
    void EndSlideshow() override;
    void HideWindow() override;

private:
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    Win32ShellHost& m_host;
    HWND m_window = nullptr;
    std::unique_ptr<WindowShow> m_show;
    PreviewSaver m_saver;
};

}  // namespace shell
