/*
 * Hosts a platform::HostedControl in a Win32 child window that starts at its parent's client size.
 * The window procedure sends messages to handle(), which passes size, move, mouse and wake
 * messages on to the attached control. WM_PAINT collects the update region's rectangles and gives
 * them to the control's hostPaint, which draws back through drawView while the paint DC is held.
 * The object pointer sits in GWLP_USERDATA from the end of construction until the destructor
 * clears it, and outside that span messages go to DefWindowProcW. setControl keeps the two-way
 * link, detaching any previous control before the next is attached.
 */
#include "shell/win32/control_window.h"

#include <windowsx.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace shell {
namespace {

// A private message that wakeUi posts and handle turns into hostRunHandOvers; WM_APP values stay
// clear of the system's messages.
constexpr UINT kWakeMessage = WM_APP + 1;
constexpr const wchar_t* kClassName = L"ImagesaverControl";

// Builds the shift state from a mouse message's wParam. Alt has no flag there, so it is read from
// GetKeyState, where a negative value means the key is down.
platform::ShiftState shiftOf(WPARAM wParam) {
    platform::ShiftState shift = 0;
    if (wParam & MK_SHIFT) shift |= platform::kShiftKey;
    if (wParam & MK_CONTROL) shift |= platform::kCtrlKey;
    if (::GetKeyState(VK_MENU) < 0) shift |= platform::kAltKey;
    if (wParam & MK_LBUTTON) shift |= platform::kLeftButton;
    if (wParam & MK_RBUTTON) shift |= platform::kRightButton;
    if (wParam & MK_MBUTTON) shift |= platform::kMiddleButton;
    return shift;
}

}  // namespace

// The creating thread becomes the UI thread that isUiThread checks against. The static local's
// initializer registers the class once per process.
ControlWindow::ControlWindow(HWND parent) : m_thread(::GetCurrentThreadId()) {
    static const bool registered = [] {
        WNDCLASSW windowClass{};
        // Without CS_DBLCLKS Windows sends no WM_*BUTTONDBLCLK messages, so handle would never set
        // kDoubleClick.
        windowClass.style = CS_DBLCLKS;
        windowClass.lpfnWndProc = &ControlWindow::procedure;
        windowClass.hInstance = ::GetModuleHandleW(nullptr);
        windowClass.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
        windowClass.lpszClassName = kClassName;
        return ::RegisterClassW(&windowClass) != 0;
    }();
    (void)registered;
    RECT client{};
    ::GetClientRect(parent, &client);
    m_window = ::CreateWindowExW(0, kClassName, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0,
                                 client.right, client.bottom, parent, nullptr,
                                 ::GetModuleHandleW(nullptr), nullptr);
    // Messages before this one (creation, first size) go to the default procedure.
    ::SetWindowLongPtrW(m_window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

// The control is detached first, so it hears hostDetached while the window still exists. The user
// data is then cleared, so messages sent during DestroyWindow no longer reach this object.
ControlWindow::~ControlWindow() {
    setControl(nullptr);
    ::SetWindowLongPtrW(m_window, GWLP_USERDATA, 0);
    ::DestroyWindow(m_window);
}

// m_control is cleared before hostDetached, so a call from the old control back into this host
// sees no control. The new control is then given the current position and size, because the
// WM_MOVE and WM_SIZE that would carry them have already passed.
void ControlWindow::setControl(platform::HostedControl* control) {
    if (control == m_control) return;
    if (platform::HostedControl* previous = m_control) {
        m_control = nullptr;
        previous->hostDetached(*this);
    }
    m_control = control;
    if (!m_control) return;
    m_control->hostAttached(this);
    RECT r{};
    ::GetClientRect(m_window, &r);
    const POINT at = position();
    m_control->hostMoved(at.x, at.y);
    m_control->hostResized(r.right, r.bottom);
}

// The child is placed at 0,0 with the parent's current client size, and the WM_SIZE that follows
// passes the new size to the control.
void ControlWindow::fitParent() {
    RECT client{};
    ::GetClientRect(::GetParent(m_window), &client);
    ::SetWindowPos(m_window, nullptr, 0, 0, client.right, client.bottom,
                   SWP_NOZORDER | SWP_NOACTIVATE);
}

// The window's top-left corner in the parent's client coordinates. For a child at 10,20 in a
// parent whose client area starts at screen 100,200, GetWindowRect gives 110,220, and
// ScreenToClient turns that into 10,20.
POINT ControlWindow::position() const {
    RECT r{};
    ::GetWindowRect(m_window, &r);
    POINT at{r.left, r.top};
    ::ScreenToClient(::GetParent(m_window), &at);
    return at;
}

bool ControlWindow::isUiThread() const { return ::GetCurrentThreadId() == m_thread; }

// The rectangle is shifted by position() into this window's coordinates. For example, r
// 50,60–150,160 with the window at 10,20 marks 40,40–140,140. An empty or inverted result marks
// nothing.
void ControlWindow::invalidate(const platform::PixelRect& r) {
    const POINT at = position();
    RECT rect{r.left - at.x, r.top - at.y, r.right - at.x, r.bottom - at.y};
    if (rect.right <= rect.left || rect.bottom <= rect.top) return;
    ::InvalidateRect(m_window, &rect, FALSE);
}

// FALSE asks for no background erase, which matches WM_ERASEBKGND returning 1.
void ControlWindow::invalidateAll() { ::InvalidateRect(m_window, nullptr, FALSE); }

// UpdateWindow sends WM_PAINT straight to the procedure when any area is marked, so paint has run
// before this returns.
void ControlWindow::repaintNow() { ::UpdateWindow(m_window); }

// Drains every queued message of this thread, not only this window's, and dispatches each in turn.
void ControlWindow::processEvents() {
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            // Left for the message loop that owns it.
            ::PostQuitMessage(int(message.wParam));
            // Returning here matters. PostQuitMessage only sets a flag, so peeking on would fetch
            // the same WM_QUIT again and loop forever.
            return;
        }
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
}

// Any thread: a posted message is the one thing a worker may do to a window.
void ControlWindow::wakeUi() { ::PostMessageW(m_window, kWakeMessage, 0, 0); }

void ControlWindow::setClientSize(int width, int height) {
    ::SetWindowPos(m_window, nullptr, 0, 0, width, height,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void ControlWindow::setControlBounds(int left, int top, int width, int height) {
    ::SetWindowPos(m_window, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

void ControlWindow::setControlEnabled(bool on) { ::EnableWindow(m_window, on ? TRUE : FALSE); }

// SW_SHOWNA shows the window without activating it.
void ControlWindow::setControlVisible(bool on) { ::ShowWindow(m_window, on ? SW_SHOWNA : SW_HIDE); }

// Used when a control leaves on its own: only a matching control is forgotten, and no hostDetached
// is sent back.
void ControlWindow::controlDetached(platform::HostedControl& control) {
    if (m_control == &control) m_control = nullptr;
}

// GWLP_USERDATA is 0 before the constructor stores the pointer and after the destructor clears it,
// and in both cases the default procedure answers.
LRESULT CALLBACK ControlWindow::procedure(HWND window, UINT message, WPARAM wParam,
                                          LPARAM lParam) {
    auto* self = reinterpret_cast<ControlWindow*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!self) return ::DefWindowProcW(window, message, wParam, lParam);
    return self->handle(message, wParam, lParam);
}

// x and y are decoded for every message but mean something only for mouse messages. GET_X_LPARAM
// keeps the sign, so points left of or above the window arrive as negative values.
LRESULT ControlWindow::handle(UINT message, WPARAM wParam, LPARAM lParam) {
    const int x = GET_X_LPARAM(lParam);
    const int y = GET_Y_LPARAM(lParam);
    switch (message) {
        case WM_PAINT:
            paint();
            return 0;
        case WM_ERASEBKGND:
            return 1;  // the control paints every pixel it covers
        case kWakeMessage:
            // The hand-over may delete this window: nothing of it is touched afterwards.
            if (m_control) m_control->hostRunHandOvers();
            return 0;
        // The low and high words of lParam are the new client width and height.
        case WM_SIZE:
            if (m_control) m_control->hostResized(LOWORD(lParam), HIWORD(lParam));
            return 0;
        case WM_MOVE:
            if (m_control) {
                const POINT at = position();
                m_control->hostMoved(at.x, at.y);
            }
            return 0;
        // The first move after entering, or after a leave, asks for one WM_MOUSELEAVE and reports
        // the entry before the move. The second null check covers a control that detached during
        // hostMouseEntered.
        case WM_MOUSEMOVE:
            if (!m_control) break;
            if (!m_mouseInside) {
                m_mouseInside = true;
                TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, m_window, 0};
                ::TrackMouseEvent(&track);
                m_control->hostMouseEntered();
                if (!m_control) return 0;
            }
            m_control->hostMouseMove(shiftOf(wParam), x, y);
            return 0;
        case WM_MOUSELEAVE:
            // Each WM_MOUSELEAVE ends the TrackMouseEvent request, so clearing the flag makes the
            // next move ask again.
            m_mouseInside = false;
            if (m_control) m_control->hostMouseLeft();
            return 0;
        // Button downs and double-clicks share one path: a double-click is reported as a down with
        // kDoubleClick added to the shift state.
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDBLCLK:
        case WM_MBUTTONDBLCLK: {
            if (!m_control) break;
            const bool left = message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK;
            const bool right = message == WM_RBUTTONDOWN || message == WM_RBUTTONDBLCLK;
            const bool twice = message == WM_LBUTTONDBLCLK || message == WM_RBUTTONDBLCLK ||
                               message == WM_MBUTTONDBLCLK;
            const auto button = left    ? platform::MouseButton::Left
                                : right ? platform::MouseButton::Right
                                        : platform::MouseButton::Middle;
            m_control->hostMouseDown(button, shiftOf(wParam) | (twice ? platform::ShiftState(platform::kDoubleClick) : 0u),
                                     x, y);
            return 0;
        }
        case WM_LBUTTONUP:
        case WM_RBUTTONUP:
        case WM_MBUTTONUP: {
            if (!m_control) break;
            const auto button = message == WM_LBUTTONUP   ? platform::MouseButton::Left
                                : message == WM_RBUTTONUP ? platform::MouseButton::Right
                                                          : platform::MouseButton::Middle;
            m_control->hostMouseUp(button, shiftOf(wParam), x, y);
            return 0;
        }
        default:
            break;
    }
    return ::DefWindowProcW(m_window, message, wParam, lParam);
}

// BeginPaint validates the update region, so the region is split into its rectangles first, and
// the control then paints only those. Two separate invalidated areas give two clips instead of
// their bounding box. If the region yields nothing, rcPaint serves as the only clip. m_paintDc is
// set only between BeginPaint and EndPaint, which limits drawView to that span.
void ControlWindow::paint() {
    // The marked rectangles, read before BeginPaint validates them.
    std::vector<platform::PixelRect> clips;
    HRGN region = ::CreateRectRgn(0, 0, 0, 0);
    if (::GetUpdateRgn(m_window, region, FALSE) != ERROR) {
        // Called with no buffer, GetRegionData returns the byte count it needs; the second call
        // fills the RGNDATA header and the RECT array that follows it.
        const DWORD size = ::GetRegionData(region, 0, nullptr);
        std::vector<char> data(size);
        auto* rgn = reinterpret_cast<RGNDATA*>(data.data());
        if (size && ::GetRegionData(region, size, rgn)) {
            const auto* rects = reinterpret_cast<const RECT*>(rgn->Buffer);
            for (DWORD i = 0; i < rgn->rdh.nCount; ++i)
                clips.push_back({rects[i].left, rects[i].top, rects[i].right, rects[i].bottom});
        }
    }
    ::DeleteObject(region);
    PAINTSTRUCT ps;
    m_paintDc = ::BeginPaint(m_window, &ps);
    if (clips.empty()) {
        clips.push_back({ps.rcPaint.left, ps.rcPaint.top, ps.rcPaint.right, ps.rcPaint.bottom});
    }
    if (m_control) m_control->hostPaint(*this, clips);
    ::EndPaint(m_window, &ps);
    m_paintDc = nullptr;
}

// The clip is intersected with the view's bounds. For example, clip 0,0–100,100 and a 200×200 view
// at 50,50 draw 50,50–100,100.
void ControlWindow::drawView(const platform::ViewPixels& view, const platform::PixelRect& clip,
                             bool) {
    // Pixels left out by transparency are drawn too: what lies under a full-window control is
    // its own background.
    if (!m_paintDc || !view.pixels) return;
    const int left = std::max(clip.left, view.left);
    const int top = std::max(clip.top, view.top);
    const int right = std::min(clip.right, view.left + view.width);
    const int bottom = std::min(clip.bottom, view.top + view.height);
    if (right <= left || bottom <= top) return;
    // The rows of the clip as a top-down DIB as wide as the stride: 0xAARRGGBB words are BGRA
    // bytes, GDI's own order.
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    // biWidth is the stride counted in 32-bit pixels, so each DIB row lines up with one source
    // row, padding included. The negative height makes the rows top-down and counts only the
    // clipped rows.
    info.bmiHeader.biWidth = LONG(view.stride / 4);
    info.bmiHeader.biHeight = -(bottom - top);
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    // rows starts at the first clipped row; for example, view.top 0, top 30 and stride 800 start
    // 24000 bytes in. The source x offset, left - view.left, picks the columns.
    const auto* rows = reinterpret_cast<const std::uint8_t*>(view.pixels) +
                       std::ptrdiff_t(top - view.top) * view.stride;
    ::SetDIBitsToDevice(m_paintDc, left, top, DWORD(right - left), DWORD(bottom - top),
                        left - view.left, 0, 0, UINT(bottom - top), rows, &info, DIB_RGB_COLORS);
}

}  // namespace shell
