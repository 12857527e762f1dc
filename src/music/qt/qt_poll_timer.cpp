/*
 * Wraps a QTimer as a PollTimer, keeping the interval and the enabled flag itself so either can be
 * set first; the QTimer runs only while enabled with a positive interval.
 */
#include "music/qt/qt_poll_timer.h"

#include <QTimer>

namespace music {
namespace {

class QtPollTimer final : public PollTimer {
public:
    explicit QtPollTimer(std::function<void()> onTick) {
        QObject::connect(&m_timer, &QTimer::timeout, [tick = std::move(onTick)] { tick(); });
    }
    void setInterval(int milliseconds) override {
        m_interval = milliseconds;
        m_timer.setInterval(milliseconds);
        if (milliseconds <= 0) m_timer.stop();
        // Setting an interval while enabled starts a stopped timer: setEnabled(true) with interval
        // 0, then setInterval(1000), begins ticking each second.
        if (m_enabled && milliseconds > 0 && !m_timer.isActive()) m_timer.start();
    }
    int interval() const override { return m_interval; }
    void setEnabled(bool enabled) override {
        m_enabled = enabled;
        if (enabled && m_interval > 0) {
            m_timer.start(m_interval);
        } else {
            m_timer.stop();
        }
    }
    bool enabled() const override { return m_enabled; }

private:
    QTimer m_timer;
    int m_interval = 0;
    bool m_enabled = false;
};

}  // namespace

std::unique_ptr<PollTimer> makeQtPollTimer(std::function<void()> onTick) {
    return std::make_unique<QtPollTimer>(std::move(onTick));
}

}  // namespace music
