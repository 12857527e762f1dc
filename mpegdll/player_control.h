#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "mpegdll/mpegdll_api.h"

namespace mpegdll {

// The library's error codes, as LastError reports them.
inline constexpr std::int32_t kErrDecoder = 1;
inline constexpr std::int32_t kErrMode = 2;
inline constexpr std::int32_t kErrInput = 3;
inline constexpr std::int32_t kErrNonseekable = 4;
inline constexpr std::int32_t kErrDevice = 5;

// The host's stream, when it feeds the track itself.
struct StreamCallbacks {
    MpegOpenStreamProc open = nullptr;
    MpegCloseStreamProc close = nullptr;
    MpegRestartStreamProc restart = nullptr;
    MpegReadStreamProc read = nullptr;
    MpegSeekStreamProc seek = nullptr;
    MpegGetStreamSizeProc size = nullptr;
    void* user = nullptr;
};

// What the host and the player's worker thread share, on either system: the player's mode and
// the stop and pause requests (under m_mutex, the worker waits on m_wake), and the last error
// (the host's thread only).
class PlayerControl {
public:
    std::int32_t lastError() const { return m_error; }
    // Each of these first clears the error.
    void pause(bool resume);
    std::int32_t playerMode();
    void resetPlayerMode();
    // The worker's priority, -15 (idle) .. 15 (time critical), for the next start.
    void setPriority(std::int32_t priority);

protected:
    enum class Mode { closed, stopped, paused, playing, ended };

    void fail(std::int32_t code) { m_error = code; }
    Mode mode();
    void setMode(Mode mode);
    // A worker is about to start: no stop or pause asked, playing.
    void markPlaying();
    // Asks the worker to stop and wakes it; once it is joined, stopDone() clears the request,
    // and a player that was playing or paused is stopped.
    void askStop();
    void stopDone();

    std::int32_t m_error = 0;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    Mode m_mode = Mode::closed;   // guarded by m_mutex
    bool m_stopRequest = false;   // guarded by m_mutex
    bool m_pauseRequest = false;  // guarded by m_mutex
    std::atomic<std::int32_t> m_priority{0};
};

}  // namespace mpegdll
