#include "transition/animate_thread.h"

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>

#include "transition/vantuscreen.h"

namespace transition {
namespace {

std::uint32_t tickCount() {
    using namespace std::chrono;
    return std::uint32_t(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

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

}  // namespace

TAnimateThread::TAnimateThread(TCustomVantuscreen& control, Priority priority)
    : m_control(control) {
    m_thread = std::thread([this, priority] {
        applyPriority(priority);
        body();
    });
}

TAnimateThread::~TAnimateThread() {
    Terminate();
    if (m_thread.joinable()) m_thread.join();
}

void TAnimateThread::Terminate() {
    {
        std::lock_guard<std::mutex> guard(m_sleepMutex);
        m_terminated = true;
    }
    m_wake.notify_all();
}

void TAnimateThread::sleepFor(unsigned milliseconds) {
    std::unique_lock<std::mutex> guard(m_sleepMutex);
    m_wake.wait_for(guard, std::chrono::milliseconds(milliseconds),
                    [this] { return m_terminated.load(); });
}

void TAnimateThread::body() {
    HandOver& handOver = m_control.handOver();
    while (!m_terminated && !m_control.Manual() && !m_control.Stopping()) {
        const std::uint32_t t0 = tickCount();
        bool done = false;
        handOver.call([&] { done = m_control.Tick(); });
        const std::uint32_t elapsed = tickCount() - t0;
        const auto delay = std::uint32_t(m_control.Delay());
        if (done) {
            Terminate();
        } else if (elapsed < delay) {
            sleepFor(delay - elapsed);
        }
    }
    handOver.call([this] { m_control.Finish(); });
    {
        auto guard = handOver.lock();
        m_ended = true;
    }
    handOver.notify();
}

}  // namespace transition
