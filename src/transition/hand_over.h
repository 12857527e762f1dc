#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>

namespace transition {

// Hands calls from a worker thread to the user-interface thread and waits for them.
//
// The worker queues a call with `call`, which wakes the user-interface thread through the
// waker and blocks until the call has run there. The user-interface thread runs queued calls
// in `runPending` (when woken through its event loop) and in `serviceUntil`, which is how
// `Stop` and destruction wait for a worker: they keep running its hand-overs while they wait,
// so a worker blocked in `call` can never deadlock them.
//
// The control and its worker share one HandOver (the worker may outlive the control), and a
// call that runs may free the control: whoever runs calls holds a reference of its own.
class HandOver {
public:
    // The waker is called on the worker's thread, under a lock that setWaker also takes: once
    // setWaker returns, the previous waker is not running and will not be called again, so
    // the host it reaches may be destroyed. A call still waiting is woken through a new waker.
    void setWaker(std::function<void()> wake);

    // Worker side: runs fn on the user-interface thread and returns when it has run. An
    // exception thrown by fn is swallowed: a failed frame does not end the worker.
    void call(std::function<void()> fn);

    // User-interface side: runs the calls that were queued when it began (a call queued
    // meanwhile has woken the user-interface thread again). True when it ran at least one.
    bool runPending();

    // User-interface side: runs queued calls until `done` holds. `done` is checked under the
    // hand-over's lock, after every call and whenever `notify` is called.
    void serviceUntil(const std::function<bool()>& done);

    // Wakes `serviceUntil` so that it checks its condition again (after a worker changed it;
    // callers change that state under `lock`).
    void notify();
    std::unique_lock<std::mutex> lock() { return std::unique_lock<std::mutex>(m_mutex); }

private:
    struct Pending {
        std::function<void()> fn;
        bool done = false;
    };

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Pending*> m_queue;
    std::mutex m_wakeMutex;  // held while the waker runs; taken after m_mutex is released
    std::function<void()> m_wake;
};

}  // namespace transition
