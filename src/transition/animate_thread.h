#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace transition {

class TCustomVantuscreen;

// The worker that paces a threaded transition: it hands every Tick, and at its end the
// control's Finish, to the user-interface thread and waits for each, sleeping between frames
// for what is left of Delay. It touches no bitmap and no event itself.
class TAnimateThread {
public:
    enum class Priority { Idle, Lowest, Lower, Normal, Higher, Highest, TimeCritical };

    TAnimateThread(TCustomVantuscreen& control, Priority priority);
    ~TAnimateThread();  // joins

    // Asks the loop to end at its next check and cuts a sleep short.
    void Terminate();
    bool Terminated() const { return m_terminated.load(); }
    // True once the thread body, its Finish included, has run to its end.
    bool Ended() const { return m_ended.load(); }

private:
    void body();
    void sleepFor(unsigned milliseconds);

    TCustomVantuscreen& m_control;
    std::atomic<bool> m_terminated{false};
    std::atomic<bool> m_ended{false};
    std::mutex m_sleepMutex;
    std::condition_variable m_wake;
    std::thread m_thread;
};

}  // namespace transition
