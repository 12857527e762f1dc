#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "shell/core/music_control.h"
#include "shell/core/shell_host.h"

namespace shell_core_test {

// A timer that fires only when the test says so.
class FakeTimer final : public shell::ShellTimer {
public:
    explicit FakeTimer(std::function<void()> onTick) : m_onTick(std::move(onTick)) {}
    void setInterval(int milliseconds) override { m_interval = milliseconds; }
    int interval() const override { return m_interval; }
    void start() override { m_active = true; }
    void stop() override { m_active = false; }
    bool isActive() const override { return m_active; }
    // One tick, as the toolkit would deliver it.
    void fire() {
        // A stopped timer, or one whose interval is zero or below, ignores fire(): setInterval(0),
        // start(), fire() calls nothing.
        if (m_active && m_interval > 0)
            m_onTick();
    }

private:
    std::function<void()> m_onTick;
    int m_interval = 0;
    bool m_active = false;
};

// The toolkit's services, recorded; every call also goes to `trace`.
class FakeHost final : public shell::ShellHost {
public:
    std::unique_ptr<shell::ShellTimer> makeTimer(std::function<void()> onTick) override {
        auto timer = std::make_unique<FakeTimer>(std::move(onTick));
        timers.push_back(timer.get());
        return timer;
    }
    int ShowCursor(bool show) override {
        // The count is not clamped: two hides from zero give -1 then -2, and each call returns the
        // count after its change.
        cursorCount += show ? 1 : -1;
        trace.push_back(show ? "cursor+" : "cursor-");
        return cursorCount;
    }
    void SetScreenSaverRunning(bool running) override {
        trace.push_back(running ? "running" : "not running");
    }
    void GuardAgainstInterrupts(bool) override {}
    void ShowMessage(const std::string& text) override { trace.push_back("message " + text); }
    std::unique_ptr<shell::ForeignWindowWatch> WatchForeignWindow(
        std::uint32_t window, std::function<void(int, int)> resized,
        std::function<void()> gone) override {
        trace.push_back("watch " + std::to_string(window));
        // Only the latest watch's callbacks are kept; a second call replaces the first's.
        watchedResized = std::move(resized);
        watchedGone = std::move(gone);
        return std::make_unique<shell::ForeignWindowWatch>();
    }
    // Only recorded; no loop is left, so code after this call keeps running in tests.
    void ExitLoop(int code) override { trace.push_back("exit " + std::to_string(code)); }

    std::vector<FakeTimer*> timers;  // in the order made; they live with their owners
    int cursorCount = 0;
    std::function<void(int, int)> watchedResized;
    std::function<void()> watchedGone;
    std::vector<std::string>& trace;

    explicit FakeHost(std::vector<std::string>& sharedTrace) : trace(sharedTrace) {}
};

class FakeMusic final : public shell::MusicControl {
public:
    explicit FakeMusic(std::vector<std::string>& sharedTrace) : trace(sharedTrace) {}
    void StartMusic() override { trace.push_back("music start"); }
    void ClearPlaylist() override { trace.push_back("music clear"); }
    void StopMusic() override { trace.push_back("music stop"); }
    void setMediaPlayerMp3(bool) override {}
    std::vector<std::string>& trace;
};

}  // namespace shell_core_test
