/*
 * Passes calls from worker threads to the user-interface thread. Each call queues a pointer to a
 * Pending on the worker's own stack, wakes the user-interface thread and blocks on m_changed.
 * runPending or serviceUntil runs the call there and sets its done flag under m_mutex. m_wakeMutex
 * only guards the waker, and it is never taken while m_mutex is held.
 */
#include "transition/hand_over.h"

namespace transition {

void HandOver::setWaker(std::function<void()> wake) {
    std::lock_guard<std::mutex> wakeGuard(m_wakeMutex);
    m_wake = std::move(wake);
    bool waiting;
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        waiting = !m_queue.empty();
    }
    if (m_wake && waiting) m_wake();
}

void HandOver::call(std::function<void()> fn) {
    Pending pending{std::move(fn)};
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        // The queue holds a pointer to this stack object; it stays valid because call only returns
        // after done is set.
        m_queue.push_back(&pending);
    }
    m_changed.notify_all();
    {
        // m_mutex is released by now: setWaker takes m_mutex while holding m_wakeMutex, so taking
        // them in the other order could deadlock.
        std::lock_guard<std::mutex> wakeGuard(m_wakeMutex);
        if (m_wake) m_wake();
    }
    std::unique_lock<std::mutex> guard(m_mutex);
    m_changed.wait(guard, [&] { return pending.done; });
}

bool HandOver::runPending() {
    std::size_t count;
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        // Counting first bounds the loop: calls queued while these run are left for the next wake.
        count = m_queue.size();
    }
    bool ranAny = false;
    for (; count > 0; --count) {
        Pending* pending;
        {
            std::lock_guard<std::mutex> guard(m_mutex);
            // A nested runPending (a call that waits for a worker) may have taken it.
            if (m_queue.empty()) break;
            pending = m_queue.front();
            m_queue.pop_front();
        }
        try {
            pending->fn();
        } catch (...) {
        }
        {
            std::lock_guard<std::mutex> guard(m_mutex);
            // Set under m_mutex so that the waiting worker's predicate sees it; the worker may
            // return and free pending as soon as it does.
            pending->done = true;
        }
        m_changed.notify_all();
        ranAny = true;
    }
    return ranAny;
}

void HandOver::serviceUntil(const std::function<bool()>& done) {
    for (;;) {
        runPending();
        std::unique_lock<std::mutex> guard(m_mutex);
        if (done()) return;
        // Wakes when a call is queued or done holds; with the queue empty it returns, otherwise it
        // loops to run the calls and check again.
        m_changed.wait(guard, [&] { return !m_queue.empty() || done(); });
        if (m_queue.empty()) return;
    }
}

void HandOver::notify() { m_changed.notify_all(); }

}  // namespace transition
