#pragma once

#include <QTimer>

#include <functional>
#include <memory>

#include "shell/core/shell_host.h"

namespace shell {

// A ShellTimer on a QTimer of the thread that made it.
class QtShellTimer final : public ShellTimer {
public:
    explicit QtShellTimer(std::function<void()> onTick);
    void setInterval(int milliseconds) override { m_timer.setInterval(milliseconds); }
    int interval() const override { return m_timer.interval(); }
    void start() override { m_timer.start(); }
    void stop() override { m_timer.stop(); }
    bool isActive() const override { return m_timer.isActive(); }
    QTimer& timer() { return m_timer; }

private:
    QTimer m_timer;
};

// The shell's services on Qt and X11.
ShellHost& qtShellHost();

// Timers of qtShellHost(), all QtShellTimer.
TimerFactory qtTimers();

}  // namespace shell
