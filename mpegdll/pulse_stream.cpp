/*
 * Drives one PulseAudio playback stream on a threaded main loop. Every call takes the loop's lock,
 * and every wait goes through waitUntil. waitUntil sleeps on the loop until a callback signals,
 * then checks its condition, the failure states, the timeout and the interrupt flag again. The
 * callbacks only set a flag or signal. open() builds the loop, context and stream in that order,
 * and close() tears them down in reverse. interrupt() reaches the loop through m_reachable, so it
 * never touches a loop that is being freed.
 */
#include "mpegdll/pulse_stream.h"

#include <pulse/rtclock.h>
#include <pulse/timeval.h>

#include <algorithm>
#include <cstdint>

namespace mpegdll {
namespace {

// How long a connection may take before the server counts as not answering.
constexpr pa_usec_t kConnectTimeout = 1500 * PA_USEC_PER_MSEC;

PulseStream& of(void* self) { return *static_cast<PulseStream*>(self); }

}  // namespace

void PulseStream::onContextState(pa_context*, void* self) {
    pa_threaded_mainloop_signal(of(self).m_loop, 0);
}

void PulseStream::onStreamState(pa_stream*, void* self) {
    pa_threaded_mainloop_signal(of(self).m_loop, 0);
}

void PulseStream::onWritable(pa_stream*, std::size_t, void* self) {
    pa_threaded_mainloop_signal(of(self).m_loop, 0);
}

// Runs on the loop's thread with its lock held, so m_operationDone is written under that lock.
void PulseStream::onSuccess(pa_stream*, int, void* self) {
    of(self).m_operationDone = true;
    pa_threaded_mainloop_signal(of(self).m_loop, 0);
}

void PulseStream::onTimeout(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* self) {
    of(self).m_timedOut = true;
    pa_threaded_mainloop_signal(of(self).m_loop, 0);
}

bool PulseStream::broken() const {
    if (!m_context || !PA_CONTEXT_IS_GOOD(pa_context_get_state(m_context)))
        return true;
    return m_stream && !PA_STREAM_IS_GOOD(pa_stream_get_state(m_stream));
}

// The goal is checked before the failure states, so a wait whose goal is met returns true even if
// an interrupt came at the same moment.
template <typename Done>
bool PulseStream::waitUntil(Done done) {
    for (;;) {
        if (done())
            return true;
        if (m_interrupted || m_timedOut || broken())
            return false;
        pa_threaded_mainloop_wait(m_loop);
    }
}

bool PulseStream::open(long rate, int channels, const std::string& title, double bufferSeconds) {
    // Any previous stream is closed first, so open() may be called again on a used object.
    close();
    m_loop = pa_threaded_mainloop_new();
    if (!m_loop)
        return false;
    {
        std::lock_guard guard(m_reachableLock);
        // Published before the loop starts, so any interrupt from now on can signal it.
        m_reachable = m_loop;
    }
    // The application's name and role come from the process's environment.
    m_context = pa_context_new(pa_threaded_mainloop_get_api(m_loop), nullptr);
    if (!m_context || pa_threaded_mainloop_start(m_loop) < 0) {
        close();
        return false;
    }
    pa_threaded_mainloop_lock(m_loop);
    // The timer, set after the connect, covers both the context and the stream connection. It is
    // freed only once both are done, so the 1500 ms are shared between them.
    m_timedOut = false;
    pa_context_set_state_callback(m_context, onContextState, this);
    pa_time_event* timer = nullptr;
    // With NOAUTOSPAWN a missing server is not started: either the connect fails or the wait ends
    // on the context's failure or the timer.
    bool ready = pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0;
    if (ready) {
        timer = pa_context_rttime_new(m_context, pa_rtclock_now() + kConnectTimeout, onTimeout,
                                      this);
        ready = waitUntil([this] { return pa_context_get_state(m_context) == PA_CONTEXT_READY; });
    }
    const pa_sample_spec spec{PA_SAMPLE_S16NE, std::uint32_t(rate), std::uint8_t(channels)};
    if (ready) {
        // The stream's name is what the server's mixer shows for it.
        m_stream = pa_stream_new(m_context, title.c_str(), &spec, nullptr);
        ready = m_stream != nullptr;
    }
    if (ready) {
        // The server buffers about `bufferSeconds`: a stop is heard that late at most.
        pa_buffer_attr attr{};
        attr.maxlength = std::uint32_t(-1);
        // tlength is the target buffer in bytes of 16-bit frames: 0.5 seconds of 44100 Hz stereo
        // is 88200 bytes. The fields set to -1 are left to the server.
        attr.tlength = std::uint32_t(pa_usec_to_bytes(pa_usec_t(bufferSeconds * 1e6), &spec));
        attr.prebuf = std::uint32_t(-1);
        attr.minreq = std::uint32_t(-1);
        attr.fragsize = std::uint32_t(-1);
        pa_stream_set_state_callback(m_stream, onStreamState, this);
        pa_stream_set_write_callback(m_stream, onWritable, this);
        const auto flags = pa_stream_flags_t(PA_STREAM_INTERPOLATE_TIMING |
                                             PA_STREAM_ADJUST_LATENCY |
                                             PA_STREAM_AUTO_TIMING_UPDATE);
        ready = pa_stream_connect_playback(m_stream, nullptr, &attr, flags, nullptr, nullptr) >= 0 &&
                waitUntil([this] { return pa_stream_get_state(m_stream) == PA_STREAM_READY; });
    }
    if (timer)
        pa_threaded_mainloop_get_api(m_loop)->time_free(timer);
    pa_threaded_mainloop_unlock(m_loop);
    // close() comes after the unlock because it takes the lock itself and stops the loop, which
    // must not be stopped with the lock held.
    if (!ready)
        close();
    return ready;
}

bool PulseStream::write(const void* data, std::size_t bytes) {
    if (!m_stream)
        return false;
    pa_threaded_mainloop_lock(m_loop);
    const auto* next = static_cast<const std::uint8_t*>(data);
    bool written = true;
    while (bytes > 0 && written) {
        std::size_t room = 0;
        // A writable size of zero waits for the server's write request. The library's error value,
        // (size_t)-1, is not taken for room, and a broken stream ends the wait.
        written = waitUntil([&] {
            room = pa_stream_writable_size(m_stream);
            return room != 0 && room != std::size_t(-1);
        });
        if (!written)
            break;
        const std::size_t piece = std::min(room, bytes);
        // With no free callback the library copies the data, so the caller's buffer may be reused
        // at once.
        written = pa_stream_write(m_stream, next, piece, nullptr, 0, PA_SEEK_RELATIVE) >= 0;
        next += piece;
        bytes -= piece;
    }
    pa_threaded_mainloop_unlock(m_loop);
    return written;
}

void PulseStream::drain() {
    if (!m_stream)
        return;
    pa_threaded_mainloop_lock(m_loop);
    m_operationDone = false;
    if (pa_operation* drained = pa_stream_drain(m_stream, onSuccess, this)) {
        // An interrupted or failed drain is cancelled, so its callback does not fire into this
        // object later.
        if (!waitUntil([this] { return m_operationDone; }))
            pa_operation_cancel(drained);
        pa_operation_unref(drained);
    }
    pa_threaded_mainloop_unlock(m_loop);
}

void PulseStream::flush() {
    if (!m_stream)
        return;
    // Commands reach the server in order: what is written after the flush stays.
    pa_threaded_mainloop_lock(m_loop);
    if (pa_operation* flushed = pa_stream_flush(m_stream, nullptr, nullptr))
        pa_operation_unref(flushed);
    pa_threaded_mainloop_unlock(m_loop);
}

void PulseStream::close() {
    {
        // m_reachable is cleared first, under its lock, so an interrupt during the teardown finds
        // nothing to signal.
        std::lock_guard guard(m_reachableLock);
        m_reachable = nullptr;
    }
    if (!m_loop)
        return;
    pa_threaded_mainloop_lock(m_loop);
    if (m_stream) {
        // Callbacks are removed before the disconnect, so the state changes of the teardown do not
        // reach this object.
        pa_stream_set_state_callback(m_stream, nullptr, nullptr);
        pa_stream_set_write_callback(m_stream, nullptr, nullptr);
        pa_stream_disconnect(m_stream);
        pa_stream_unref(m_stream);
        m_stream = nullptr;
    }
    if (m_context) {
        pa_context_set_state_callback(m_context, nullptr, nullptr);
        pa_context_disconnect(m_context);
        pa_context_unref(m_context);
        m_context = nullptr;
    }
    pa_threaded_mainloop_unlock(m_loop);
    pa_threaded_mainloop_stop(m_loop);
    pa_threaded_mainloop_free(m_loop);
    m_loop = nullptr;
}

void PulseStream::interrupt() {
    // The flag is set before the signal, so a woken waiter sees it when waitUntil checks again.
    m_interrupted = true;
    std::lock_guard guard(m_reachableLock);
    if (m_reachable) {
        pa_threaded_mainloop_lock(m_reachable);
        pa_threaded_mainloop_signal(m_reachable, 0);
        pa_threaded_mainloop_unlock(m_reachable);
    }
}

}  // namespace mpegdll
