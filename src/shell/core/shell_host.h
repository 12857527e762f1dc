#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace shell {

// What the shell needs from the window toolkit it runs on. Every call and every callback is on
// the user-interface thread.

// A repeating timer: while active it calls its handler every interval. start() begins a full
// interval afresh; an interval of 0 never fires.
class ShellTimer {
public:
    virtual ~ShellTimer() = default;
    virtual void setInterval(int milliseconds) = 0;
    virtual int interval() const = 0;
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
};

using TimerFactory = std::function<std::unique_ptr<ShellTimer>(std::function<void()> onTick)>;

// Looks after a window of another program: calls `resized` (width, height in device pixels)
// when its size changes and `gone` once when it no longer exists. Watching ends with the object.
class ForeignWindowWatch {
public:
    virtual ~ForeignWindowWatch() = default;
};

// The toolkit's services.
class ShellHost {
public:
    virtual ~ShellHost() = default;
    virtual std::unique_ptr<ShellTimer> makeTimer(std::function<void()> onTick) = 0;
    // The cursor's display count, as Windows keeps it: raised (show) or lowered by one; the
    // cursor is hidden while it is below zero. The new count.
    virtual int ShowCursor(bool show) = 0;
    // Tells the system that a saver runs (or no longer does).
    virtual void SetScreenSaverRunning(bool running) = 0;
    // While set, the ways of ending the process that bypass the password are shut.
    virtual void GuardAgainstInterrupts(bool on) = 0;
    // An information box with one OK button, waited for.
    virtual void ShowMessage(const std::string& text) = 0;
    // Watches a foreign window (null when it cannot be watched).
    virtual std::unique_ptr<ForeignWindowWatch> WatchForeignWindow(
        std::uint32_t window, std::function<void(int width, int height)> resized,
        std::function<void()> gone) = 0;
    // Ends the message loop, and so the program, with `code`.
    virtual void ExitLoop(int code) = 0;
};

}  // namespace shell
