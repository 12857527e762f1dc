#include "transition/hand_over.h"

namespace transition {

void HandOver::setWaker(std::function<void()> wake) {
    std::lock_guard<std::mutex> guard(m_mutex);
    m_wake = std::move(wake);
}

void HandOver::call(std::function<void()> fn) {
    Pending pending{std::move(fn)};
    std::function<void()> wake;
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_queue.push_back(&pending);
        wake = m_wake;
    }
    m_changed.notify_all();
    if (wake) wake();
    std::unique_lock<std::mutex> guard(m_mutex);
    m_changed.wait(guard, [&] { return pending.done; });
}

bool HandOver::runPending() {
    bool ranAny = false;
    for (;;) {
        Pending* pending;
        {
            std::lock_guard<std::mutex> guard(m_mutex);
            if (m_queue.empty()) return ranAny;
            pending = m_queue.front();
            m_queue.pop_front();
        }
        try {
            pending->fn();
        } catch (...) {
        }
        {
            std::lock_guard<std::mutex> guard(m_mutex);
            pending->done = true;
        }
        m_changed.notify_all();
        ranAny = true;
    }
}

void HandOver::serviceUntil(const std::function<bool()>& done) {
    for (;;) {
        runPending();
        std::unique_lock<std::mutex> guard(m_mutex);
        if (done()) return;
        m_changed.wait(guard, [&] { return !m_queue.empty() || done(); });
        if (m_queue.empty()) return;
    }
}

void HandOver::notify() { m_changed.notify_all(); }

}  // namespace transition
