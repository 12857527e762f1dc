#pragma once

// A poll timer the test fires by hand, on both systems.

#include <functional>
#include <memory>

#include "music/poll_timer.h"

namespace music_test {

// A poll timer the test fires by hand.
class ManualTimer final : public music::PollTimer {
public:
    explicit ManualTimer(std::function<void()> onTick) : m_onTick(std::move(onTick)) {}
    void setInterval(int milliseconds) override { m_interval = milliseconds; }
    int interval() const override { return m_interval; }
    void setEnabled(bool enabled) override { m_enabled = enabled; }
    bool enabled() const override { return m_enabled; }
    // Fires as a real timer would: only while enabled with an interval.
    void fire() {
        if (m_enabled && m_interval > 0) m_onTick();
    }

private:
    std::function<void()> m_onTick;
    int m_interval = 0;
    bool m_enabled = false;
};

// Makes ManualTimers and keeps a pointer to the last one.
struct ManualTimers {
    ManualTimer* last = nullptr;
    music::PollTimerFactory factory() {
        return [this](std::function<void()> onTick) {
            auto timer = std::make_unique<ManualTimer>(std::move(onTick));
            last = timer.get();
            return timer;
        };
    }
};

}  // namespace music_test
