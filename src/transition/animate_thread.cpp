#include "transition/animate_thread.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/resource.h>
#include <unistd.h>
#endif

#include <chrono>
#include <thread>

#include "transition/vantuscreen.h"

namespace transition {
namespace {

// Marks the worker's hand-over as running for as long as it runs, also when it throws.
struct HandOverScope {
    explicit HandOverScope(bool& flag) : flag(flag) { flag = true; }
    ~HandOverScope() { flag = false; }
    bool& flag;
};

#ifdef _WIN32
void applyPriority(TAnimateThread::Priority priority) {
    int level = THREAD_PRIORITY_NORMAL;
    switch (priority) {
        case TAnimateThread::Priority::Idle: level = THREAD_PRIORITY_IDLE; break;
        case TAnimateThread::Priority::Lowest: level = THREAD_PRIORITY_LOWEST; break;
        case TAnimateThread::Priority::Lower: level = THREAD_PRIORITY_BELOW_NORMAL; break;
        default: return;
    }
    ::SetThreadPriority(::GetCurrentThread(), level);
}
#else
// Ordinary Linux threads are ordered by their nice value, which can be set per thread. Lower
// priorities are honoured; higher ones need rights a screensaver does not have and stay normal.
void applyPriority(TAnimateThread::Priority priority) {
    int nice = 0;
    switch (priority) {
        case TAnimateThread::Priority::Idle: nice = 19; break;
        case TAnimateThread::Priority::Lowest: nice = 10; break;
        case TAnimateThread::Priority::Lower: nice = 5; break;
        default: return;
    }
    setpriority(PRIO_PROCESS, id_t(gettid()), nice);
}
#endif

}  // namespace

TAnimateThread::TAnimateThread(TCustomVantuscreen& control, std::shared_ptr<HandOver> handOver)
    : m_control(control), m_handOver(std::move(handOver)) {}

std::shared_ptr<TAnimateThread> TAnimateThread::Start(TCustomVantuscreen& control,
                                                      std::shared_ptr<HandOver> handOver,
                                                      Priority priority) {
    std::shared_ptr<TAnimateThread> worker(new TAnimateThread(control, std::move(handOver)));
    std::thread([worker, priority] {
        applyPriority(priority);
        worker->body();
    }).detach();
    return worker;
}

void TAnimateThread::Terminate() {
    {
        std::lock_guard<std::mutex> guard(m_sleepMutex);
        m_terminated = true;
    }
    m_wake.notify_all();
}

void TAnimateThread::Release() {
    Terminate();
    m_released = true;
}

void TAnimateThread::sleepFor(std::chrono::steady_clock::duration time) {
    std::unique_lock<std::mutex> guard(m_sleepMutex);
    m_wake.wait_for(guard, time, [this] { return m_terminated.load(); });
}

void TAnimateThread::body() {
    using Clock = std::chrono::steady_clock;
    // The control is read here only while the worker is not terminated: a control that goes
    // away terminates it first and, unless it releases it, waits for its end.
    bool leftForManual = false;
    while (!m_terminated) {
        if (m_control.Manual()) {
            leftForManual = true;
            break;
        }
        if (m_control.Stopping()) break;
        bool done = false;
        Clock::time_point t0;
        m_handOver->call([&] {
            // The frame's time counts from when it starts on the user-interface thread, so
            // frames start at least Delay apart however long a hand-over waits.
            t0 = Clock::now();
            const HandOverScope scope(m_inHandOver);
            done = m_control.Tick();
        });
        if (m_terminated) break;
        if (done) {
            Terminate();
            break;
        }
        const auto delay = std::chrono::milliseconds(m_control.Delay());
        const auto elapsed = Clock::now() - t0;
        if (elapsed < delay) sleepFor(delay - elapsed);
    }
    if (!m_released) {
        m_handOver->call([&] {
            const HandOverScope scope(m_inHandOver);
            m_control.WorkerFinished(*this, leftForManual);
        });
    }
    {
        auto guard = m_handOver->lock();
        m_ended = true;
    }
    m_handOver->notify();
}

}  // namespace transition
