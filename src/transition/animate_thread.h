#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "transition/hand_over.h"

namespace transition {

class TCustomVantuscreen;

// The worker that paces a threaded transition: it hands every Tick, and at its end the
// control's Finish, to the user-interface thread and waits for each, sleeping between frames
// for what is left of Delay. It touches no bitmap and no event itself.
//
// The worker owns itself: its thread is detached and holds the last reference, so it frees
// itself when its body has ended, also when the control was freed from one of the worker's
// own hand-overs (OnComplete, or a frame event). The control keeps a reference while it
// paces with it.
class TAnimateThread {
public:
    enum class Priority { Idle, Lowest, Lower, Normal, Higher, Highest, TimeCritical };

    // Starts a worker for `control`, which hands its calls over through `handOver`.
    static std::shared_ptr<TAnimateThread> Start(TCustomVantuscreen& control,
                                                 std::shared_ptr<HandOver> handOver,
                                                 Priority priority);
    ~TAnimateThread() = default;
    TAnimateThread(const TAnimateThread&) = delete;
    TAnimateThread& operator=(const TAnimateThread&) = delete;

    // Asks the loop to end at its next check and cuts a sleep short.
    void Terminate();
    bool Terminated() const { return m_terminated.load(); }
    // True once the thread body, its Finish included, has run to its end.
    bool Ended() const { return m_ended.load(); }

    // User-interface thread only: true while one of this worker's hand-overs runs. The worker
    // is then blocked on that call lower on the stack and cannot be waited for.
    bool InHandOver() const { return m_inHandOver; }
    // User-interface thread only, from inside one of this worker's hand-overs: the control
    // lets the worker go (it was stopped or freed from a frame event). The worker ends when
    // the running hand-over returns, without Finish and without reading the control again.
    void Release();

private:
    TAnimateThread(TCustomVantuscreen& control, std::shared_ptr<HandOver> handOver);
    void body();
    void sleepFor(std::chrono::steady_clock::duration time);

    TCustomVantuscreen& m_control;
    const std::shared_ptr<HandOver> m_handOver;
    std::atomic<bool> m_terminated{false};
    std::atomic<bool> m_released{false};
    std::atomic<bool> m_ended{false};
    bool m_inHandOver = false;
    std::mutex m_sleepMutex;
    std::condition_variable m_wake;
};

}  // namespace transition
