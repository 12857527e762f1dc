/*
 * Builds the Win32 windows for the full-screen saver and the preview and ties them to
 * FullscreenSaver and PreviewSaver. The full-screen window covers the primary monitor, and once
 * CoverScreens runs, popups filled with the background colour cover each other monitor. The main
 * window and its covers share one class and one procedure, which tells them apart by handle. Input
 * reaches the saver's table through FilterInput from the message loop, and a close goes through
 * the saver's CloseRequest. The slideshow lives in a WindowShow that is made on request and reset
 * before the windows are destroyed.
 */
#include "shell/win32/saver_windows.h"

#include "settings/saver_setting.h"
#include "shell/win32/win32_shell_host.h"

namespace shell {
namespace {

using settings::SaverSetting;

constexpr const wchar_t* kFullscreenClass = L"ImagesaverFullscreen";
constexpr const wchar_t* kPreviewClass = L"ImagesaverPreview";

// Called every time a window is made. BLACK_BRUSH is the default background, and covers are filled
// with their own brush in WM_ERASEBKGND instead.
void registerClass(const wchar_t* name, WNDPROC procedure) {
    WNDCLASSW windowClass{};
    windowClass.style = CS_DBLCLKS;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = ::GetModuleHandleW(nullptr);
    windowClass.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
    windowClass.hbrBackground = static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH));
    windowClass.lpszClassName = name;
    ::RegisterClassW(&windowClass);  // fails harmlessly when registered already
}

// Returns null before SetWindowLongPtrW stores the object and after the destructors clear it.
template <typename Window>
Window* windowObject(HWND window) {
    return reinterpret_cast<Window*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
}

// SM_CXSCREEN and SM_CYSCREEN give the primary monitor's size, and its top-left corner is 0,0 in
// virtual-screen coordinates.
RECT primaryMonitor() {
    return {0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
}

// An EnumDisplayMonitors callback that appends each non-primary monitor's rectangle to the vector
// passed in data. Returning TRUE keeps the enumeration going.
BOOL CALLBACK collectOtherMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM data) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (::GetMonitorInfoW(monitor, &info) && !(info.dwFlags & MONITORINFOF_PRIMARY))
        reinterpret_cast<std::vector<RECT>*>(data)->push_back(info.rcMonitor);
    return TRUE;
}

// Key downs and system-key downs both count, so Alt combinations do too. Button ups, key ups and
// everything else become Other and are left to normal dispatch.
SaverInput inputOf(const MSG& message) {
    switch (message.message) {
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            return SaverInput::KeyDown;
        case WM_MOUSEMOVE:
            return SaverInput::MouseMove;
        case WM_LBUTTONDOWN:
            return SaverInput::LeftButtonDown;
        case WM_RBUTTONDOWN:
            return SaverInput::RightButtonDown;
        case WM_MBUTTONDOWN:
            return SaverInput::MiddleButtonDown;
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDBLCLK:
        case WM_MBUTTONDBLCLK:
            return SaverInput::DoubleClick;
        case WM_MOUSEWHEEL:
        case WM_MOUSEHWHEEL:
            return SaverInput::Wheel;
        default:
            return SaverInput::Other;
    }
}

}  // namespace

Win32FullscreenWindow::Win32FullscreenWindow(Win32ShellHost& host, MusicControl& music)
    : m_host(host), m_music(music), m_saver(host, *this, music) {
    registerClass(kFullscreenClass, &procedure);
    const RECT screen = primaryMonitor();
    // WS_EX_TOOLWINDOW keeps the popup off the taskbar, and WS_CLIPCHILDREN keeps its own painting
    // off the show's child window.
    m_window = ::CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, kFullscreenClass, L"imagesaver",
                                 WS_POPUP | WS_CLIPCHILDREN, screen.left, screen.top,
                                 screen.right - screen.left, screen.bottom - screen.top, nullptr,
                                 nullptr, ::GetModuleHandleW(nullptr), nullptr);
    ::SetWindowLongPtrW(m_window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

// The show is reset first, so its child window goes while the parent still exists. The user data
// is cleared before DestroyWindow, so WM_DESTROY no longer reaches handle and posts no quit.
// IsWindow covers a window that an accepted WM_CLOSE has already destroyed.
Win32FullscreenWindow::~Win32FullscreenWindow() {
    m_show.reset();
    for (HWND cover : m_covers) ::DestroyWindow(cover);
    if (::IsWindow(m_window)) {
        ::SetWindowLongPtrW(m_window, GWLP_USERDATA, 0);
        ::DestroyWindow(m_window);
    }
    if (m_coverBrush) ::DeleteObject(m_coverBrush);
}

void Win32FullscreenWindow::Show() {
    ::ShowWindow(m_window, SW_SHOW);
    m_saver.FormShow();
}

// Moves the main window and every cover into or out of the topmost band, without moving, sizing or
// activating them.
void Win32FullscreenWindow::placeInFront(bool topmost) {
    ::SetWindowPos(m_window, topmost ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    for (HWND cover : m_covers) {
        ::SetWindowPos(cover, topmost ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                       SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
}

// Refits the main window to the primary monitor and raises it topmost. The covers and their brush
// are made only on the first call. Covers use the same class and the same user-data pointer, so
// their messages reach handle. The colour's low byte is taken as red: for example, 0x00FF0000
// gives red 0, green 0, blue 0xFF.
void Win32FullscreenWindow::CoverScreens() {
    const RECT screen = primaryMonitor();
    ::SetWindowPos(m_window, HWND_TOPMOST, screen.left, screen.top, screen.right - screen.left,
                   screen.bottom - screen.top, SWP_SHOWWINDOW);
    if (m_covers.empty()) {
        std::vector<RECT> others;
        ::EnumDisplayMonitors(nullptr, nullptr, &collectOtherMonitor,
                              reinterpret_cast<LPARAM>(&others));
        const settings::TColor color = SaverSetting.BackgroundColor;
        m_coverBrush = ::CreateSolidBrush(RGB(color & 0xff, (color >> 8) & 0xff,
                                              (color >> 16) & 0xff));
        for (const RECT& r : others) {
            HWND cover = ::CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, kFullscreenClass, L"",
                                           WS_POPUP, r.left, r.top, r.right - r.left,
                                           r.bottom - r.top, nullptr, nullptr,
                                           ::GetModuleHandleW(nullptr), nullptr);
            ::SetWindowLongPtrW(cover, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
            ::ShowWindow(cover, SW_SHOWNOACTIVATE);
            m_covers.push_back(cover);
        }
    }
    ::SetForegroundWindow(m_window);
    ::SetFocus(m_window);
}

// Returns null until StartSlideshow has run.
SlideshowRunner* Win32FullscreenWindow::Slideshow() { return m_show ? &m_show->Runner() : nullptr; }

void Win32FullscreenWindow::StartSlideshow() {
    // The show is a child of the main window. The full-screen form passes false and the music
    // control; the preview passes true and nullptr.
    m_show = std::make_unique<WindowShow>(m_host, m_window, false, &m_music);
}

void Win32FullscreenWindow::RepaintShow() {
    // RDW_UPDATENOW paints at once instead of waiting for WM_PAINT to come through the queue.
    if (m_show) ::RedrawWindow(m_show->Control().handle(), nullptr, nullptr,
                               RDW_INVALIDATE | RDW_UPDATENOW);
}

// The password dialog comes in front of a window that no longer stays on top.
void Win32FullscreenWindow::YieldInput(bool yielding) { placeInFront(!yielding); }

// All the windows stay shown but lose their topmost place.
void Win32FullscreenWindow::ReleaseScreens() { placeInFront(false); }

void Win32FullscreenWindow::HideWindows() {
    ::ShowWindow(m_window, SW_HIDE);
    for (HWND cover : m_covers) ::ShowWindow(cover, SW_HIDE);
}

// SendMessageW runs WM_CLOSE through handle at once, so CloseRequest has been asked before this
// returns.
void Win32FullscreenWindow::Close() { ::SendMessageW(m_window, WM_CLOSE, 0, 0); }

std::uint32_t Win32FullscreenWindow::NativeWindow() const { return windowId(m_window); }

// IsChild also accepts the show's control window and any other descendant of the main window.
bool Win32FullscreenWindow::isOurs(HWND window) const {
    if (!window) return false;
    if (window == m_window || ::IsChild(m_window, window)) return true;
    for (HWND cover : m_covers) {
        if (cover == window) return true;
    }
    return false;
}

// Only input aimed at the main window, its children or a cover goes to the saver's table, and only
// while the saver is open and the window is visible. Thread messages have a null hwnd and fall
// through. Escape is flagged separately.
bool Win32FullscreenWindow::FilterInput(const MSG& message) {
    if (m_saver.Closed() || !::IsWindowVisible(m_window) || !isOurs(message.hwnd)) return false;
    const SaverInput input = inputOf(message);
    if (input == SaverInput::Other) return false;
    const bool esc = input == SaverInput::KeyDown && message.wParam == VK_ESCAPE;
    return m_saver.Input(input, esc);
}

LRESULT CALLBACK Win32FullscreenWindow::procedure(HWND window, UINT message, WPARAM wParam,
                                                  LPARAM lParam) {
    if (auto* self = windowObject<Win32FullscreenWindow>(window))
        return self->handle(window, message, wParam, lParam);
    return ::DefWindowProcW(window, message, wParam, lParam);
}

LRESULT Win32FullscreenWindow::handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_SYSCOMMAND:
            // Another saver must not start over this one.
            if ((wParam & 0xfff0) == SC_SCREENSAVE) {
                m_saver.Input(SaverInput::ScreenSaveCommand, false);
                return 0;
            }
            break;
        case WM_ERASEBKGND:
            // Only covers get the background-colour brush; the main window falls through to the
            // default, which uses the class's black brush.
            if (window != m_window && m_coverBrush) {
                RECT r{};
                ::GetClientRect(window, &r);
                ::FillRect(reinterpret_cast<HDC>(wParam), &r, m_coverBrush);
                return 1;
            }
            break;
        case WM_SIZE:
            if (window == m_window && m_show) m_show->OwnerResized();
            break;
        case WM_ACTIVATEAPP:
            // Another program taking the front (task switching) is exit input, unless the
            // password dialog is what took it.
            if (wParam) {
                // A deactivation that comes before any activation is ignored, so a start without
                // the foreground does not end the saver.
                m_wasActive = true;
            } else if (m_wasActive && !m_saver.Closed() && !m_saver.Verifying()) {
                m_saver.TryClose();
            }
            return 0;
        case WM_CLOSE:
            // A cover that closed would leave its screen to the desktop: exit input.
            if (window != m_window) {
                m_saver.TryClose();
                return 0;
            }
            // A close from outside, or Close(): through the password unless confirmed already.
            if (m_saver.CloseRequest()) ::DestroyWindow(m_window);
            return 0;
        case WM_DESTROY:
            // Only the end of the main window ends the message loop; covers being destroyed do
            // not.
            if (window == m_window) ::PostQuitMessage(0);
            return 0;
        default:
            break;
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
}

// If the host handle is not a window, or creation fails, m_window stays null, Embedded() is false
// and FormCreate is not called.
Win32PreviewWindow::Win32PreviewWindow(Win32ShellHost& host, std::uint32_t hostWindow)
    : m_host(host), m_saver(host, *this, hostWindow) {
    const HWND parent = windowHandle(hostWindow);
    if (!::IsWindow(parent)) return;
    registerClass(kPreviewClass, &procedure);
    RECT client{};
    ::GetClientRect(parent, &client);
    m_window = ::CreateWindowExW(0, kPreviewClass, L"", WS_CHILD | WS_CLIPCHILDREN, 0, 0,
                                 client.right, client.bottom, parent, nullptr,
                                 ::GetModuleHandleW(nullptr), nullptr);
    if (!m_window) return;
    ::SetWindowLongPtrW(m_window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    m_saver.FormCreate();
}

Win32PreviewWindow::~Win32PreviewWindow() {
    // The saver stops watching before the show and the window it draws into are destroyed.
    m_saver.StopWatching();
    m_show.reset();
    if (m_window && ::IsWindow(m_window)) {
        ::SetWindowLongPtrW(m_window, GWLP_USERDATA, 0);
        ::DestroyWindow(m_window);
    }
}

void Win32PreviewWindow::Show() {
    ::ShowWindow(m_window, SW_SHOWNA);
    m_saver.FormShow();
}

// The width and height that the window's frame adds around its client area; outer 200×150 with
// client 196×146 gives 4,4.
PreviewWindow::Size Win32PreviewWindow::FrameExtent() const {
    RECT outer{};
    RECT client{};
    ::GetWindowRect(m_window, &outer);
    ::GetClientRect(m_window, &client);
    return {(outer.right - outer.left) - client.right, (outer.bottom - outer.top) - client.bottom};
}

std::optional<PreviewWindow::Size> Win32PreviewWindow::HostClientSize(std::uint32_t host) const {
    RECT client{};
    // Returns nullopt when GetClientRect fails, as it does for a handle that no longer names a
    // window.
    if (!::GetClientRect(windowHandle(host), &client)) return std::nullopt;
    return Size{client.right, client.bottom};
}

// The bounds are in the host's client coordinates, because the window is its child.
void Win32PreviewWindow::SetBounds(const PreviewBounds& bounds) {
    ::SetWindowPos(m_window, nullptr, bounds.left, bounds.top, bounds.width, bounds.height,
                   SWP_NOZORDER | SWP_NOACTIVATE);
}

SlideshowRunner* Win32PreviewWindow::Slideshow() { return m_show ? &m_show->Runner() : nullptr; }

void Win32PreviewWindow::StartSlideshow() {
    m_show = std::make_unique<WindowShow>(m_host, m_window, true, nullptr);
}

void Win32PreviewWindow::EndSlideshow() { m_show.reset(); }

void Win32PreviewWindow::HideWindow() {
    // A child window is destroyed along with its host, which is why IsWindow is checked first.
    if (::IsWindow(m_window)) ::ShowWindow(m_window, SW_HIDE);
}

LRESULT CALLBACK Win32PreviewWindow::procedure(HWND window, UINT message, WPARAM wParam,
                                               LPARAM lParam) {
    // The preview handles only WM_SIZE itself and passes it to the show; every other message,
    // input included, takes the default.
    if (message == WM_SIZE) {
        if (auto* self = windowObject<Win32PreviewWindow>(window); self && self->m_show)
            self->m_show->OwnerResized();
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace shell
