/*
 * Supplies the Win32 side of the shell host: timers, cursor and saver-running flags, message
 * boxes, the quit signal and a watch on another process's window. All timers share one
 * message-only window. Each Win32ShellTimer registers a pointer to its callback under a fresh id,
 * and WM_TIMER looks that id up to call it. ForeignWindowPoll runs on such a timer, checking a
 * window's size and existence every 250 ms.
 */
#include "shell/win32/win32_shell_host.h"

#include <map>

#include "platform/win32/wide_text.h"

namespace shell {
namespace {

// The timers' window: WM_TIMER with the timer's id finds its handler here.
class TimerWindow {
public:
    // Created on first use. WM_TIMER for its window is delivered on the thread that created it.
    static TimerWindow& instance() {
        static TimerWindow window;
        return window;
    }
    HWND handle() const { return m_window; }
    // Ids only grow, so a removed id is never reused. The map holds a pointer to the timer's own
    // std::function, which has to outlive the entry.
    UINT_PTR add(std::function<void()>* handler) {
        const UINT_PTR id = ++m_lastId;
        m_handlers[id] = handler;
        return id;
    }
    void remove(UINT_PTR id) {
        ::KillTimer(m_window, id);
        m_handlers.erase(id);
    }

private:
    TimerWindow() {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = &TimerWindow::procedure;
        windowClass.hInstance = ::GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"ImagesaverTimers";
        ::RegisterClassW(&windowClass);
        // HWND_MESSAGE makes a message-only window: never shown, and it receives no broadcasts.
        m_window = ::CreateWindowExW(0, windowClass.lpszClassName, L"", 0, 0, 0, 0, 0,
                                     HWND_MESSAGE, nullptr, windowClass.hInstance, nullptr);
    }
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_TIMER) {
            TimerWindow& self = instance();
            const auto found = self.m_handlers.find(wParam);
            // A copy: the handler may delete its own timer.
            if (found != self.m_handlers.end()) {
                const std::function<void()> handler = *found->second;
                handler();
            }
            return 0;
        }
        return ::DefWindowProcW(window, message, wParam, lParam);
    }

    HWND m_window = nullptr;
    UINT_PTR m_lastId = 0;
    std::map<UINT_PTR, std::function<void()>*> m_handlers;
};

class Win32ShellTimer final : public ShellTimer {
public:
    // m_onTick is declared before m_id, so it is filled before its address is registered.
    explicit Win32ShellTimer(std::function<void()> onTick)
        : m_onTick(std::move(onTick)), m_id(TimerWindow::instance().add(&m_onTick)) {}
    ~Win32ShellTimer() override { TimerWindow::instance().remove(m_id); }
    // A running timer restarts with the new interval; a stopped one only stores it.
    void setInterval(int milliseconds) override {
        m_interval = milliseconds;
        if (m_active) start();
    }
    int interval() const override { return m_interval; }
    // An interval of 0 or less leaves the timer active but never ticking.
    void start() override {
        m_active = true;
        // SetTimer on an existing id starts its interval afresh.
        if (m_interval > 0) {
            ::SetTimer(TimerWindow::instance().handle(), m_id, UINT(m_interval), nullptr);
        } else {
            ::KillTimer(TimerWindow::instance().handle(), m_id);
        }
    }
    void stop() override {
        m_active = false;
        ::KillTimer(TimerWindow::instance().handle(), m_id);
    }
    bool isActive() const override { return m_active; }

private:
    std::function<void()> m_onTick;
    UINT_PTR m_id;
    int m_interval = 0;
    bool m_active = false;
};

// Windows tell nobody outside their process that they went: the watch looks four times a
// second.
class ForeignWindowPoll final : public ForeignWindowWatch {
public:
    ForeignWindowPoll(HWND window, std::function<void(int, int)> resized,
                      std::function<void()> gone)
        : m_window(window), m_resized(std::move(resized)), m_gone(std::move(gone)),
          m_timer([this] { look(); }) {
        // The starting size is taken before the first tick, so only later changes are reported.
        m_size = clientSize();
        m_timer.setInterval(250);
        m_timer.start();
    }

private:
    SIZE clientSize() const {
        RECT r{};
        ::GetClientRect(m_window, &r);
        return {r.right - r.left, r.bottom - r.top};
    }
    // IsWindow fails once the window is destroyed. The timer is stopped before m_gone, and nothing
    // of this object is touched afterwards.
    void look() {
        if (!::IsWindow(m_window)) {
            m_timer.stop();
            if (m_gone) m_gone();  // may delete this watch
            return;
        }
        const SIZE size = clientSize();
        // Only a change from the last size seen is reported: 640×480 followed by two reads of
        // 800×600 reports 800,600 once.
        if (size.cx != m_size.cx || size.cy != m_size.cy) {
            m_size = size;
            if (m_resized) m_resized(size.cx, size.cy);
        }
    }

    HWND m_window;
    std::function<void(int, int)> m_resized;
    std::function<void()> m_gone;
    SIZE m_size{};
    Win32ShellTimer m_timer;
};

}  // namespace

Win32ShellHost::Win32ShellHost() = default;
Win32ShellHost::~Win32ShellHost() = default;

std::unique_ptr<ShellTimer> Win32ShellHost::makeTimer(std::function<void()> onTick) {
    return std::make_unique<Win32ShellTimer>(std::move(onTick));
}

// The factory captures this, so it must not outlive the host.
TimerFactory Win32ShellHost::timers() {
    return [this](std::function<void()> onTick) { return makeTimer(std::move(onTick)); };
}

// Returns the new display count; the cursor is shown while the count is 0 or more.
int Win32ShellHost::ShowCursor(bool show) { return ::ShowCursor(show ? TRUE : FALSE); }

void Win32ShellHost::SetScreenSaverRunning(bool running) {
    BOOL previous = FALSE;
    ::SystemParametersInfoW(SPI_SETSCREENSAVERRUNNING, running ? TRUE : FALSE, &previous, 0);
}

// The system's own secure attention sequence cannot be shut by a program; telling the system
// that a saver runs is all Windows offers.
void Win32ShellHost::GuardAgainstInterrupts(bool) {}

void Win32ShellHost::ShowMessage(const std::string& text) {
    // The saver's windows are hidden by then: the box stands on its own, in front.
    ::MessageBoxW(nullptr, platform::win32::widen(text).c_str(), L"",
                  MB_OK | MB_ICONINFORMATION | MB_TOPMOST);
}

// Returns null if the id names no window at that moment.
std::unique_ptr<ForeignWindowWatch> Win32ShellHost::WatchForeignWindow(
    std::uint32_t window, std::function<void(int, int)> resized, std::function<void()> gone) {
    const HWND handle = windowHandle(window);
    if (!::IsWindow(handle)) return nullptr;
    return std::make_unique<ForeignWindowPoll>(handle, std::move(resized), std::move(gone));
}

// Posts WM_QUIT to this thread's queue; GetMessage returns it once the messages ahead of it are
// handled.
void Win32ShellHost::ExitLoop(int code) { ::PostQuitMessage(code); }

}  // namespace shell
