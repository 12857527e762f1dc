#pragma once

#include <windows.h>

#include <cstdint>

#include "shell/core/shell_host.h"

namespace shell {

// A window id as the shell carries it (32 bits) back to a handle: window handles are 32-bit
// values sign-extended to the pointer's width.
inline HWND windowHandle(std::uint32_t window) {
    return reinterpret_cast<HWND>(static_cast<std::intptr_t>(static_cast<std::int32_t>(window)));
}
inline std::uint32_t windowId(HWND window) {
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(window));
}

// The shell's services on plain Win32. Timers are SetTimer timers of one message-only window,
// so they fire in whichever message loop runs on this thread (the password dialog's too).
class Win32ShellHost final : public ShellHost {
public:
    Win32ShellHost();
    ~Win32ShellHost() override;
    Win32ShellHost(const Win32ShellHost&) = delete;
    Win32ShellHost& operator=(const Win32ShellHost&) = delete;

    std::unique_ptr<ShellTimer> makeTimer(std::function<void()> onTick) override;
    int ShowCursor(bool show) override;
    void SetScreenSaverRunning(bool running) override;
    void GuardAgainstInterrupts(bool on) override;
    void ShowMessage(const std::string& text) override;
    std::unique_ptr<ForeignWindowWatch> WatchForeignWindow(
        std::uint32_t window, std::function<void(int width, int height)> resized,
        std::function<void()> gone) override;
    void ExitLoop(int code) override;

    TimerFactory timers();
};

}  // namespace shell
