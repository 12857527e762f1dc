#pragma once

#include <pulse/context.h>
#include <pulse/stream.h>
#include <pulse/thread-mainloop.h>

#include <atomic>
#include <cstddef>
#include <mutex>
#include <string>

namespace mpegdll {

// One playback stream on the sound server (PulseAudio, or PipeWire's pulse server), named after
// the track. Every wait (for the server, for room in its buffer, for the buffer to play out)
// ends when the server fails, when a connection takes longer than a second, or at once when
// another thread calls interrupt(): a server that stops answering never holds up the player
// that stops it.
class PulseStream {
public:
    PulseStream() = default;
    ~PulseStream() { close(); }
    PulseStream(const PulseStream&) = delete;
    PulseStream& operator=(const PulseStream&) = delete;

    // Connects and starts a stream of 16-bit samples; false when no server answers in time.
    bool open(long rate, int channels, const std::string& title, double bufferSeconds);
    bool isOpen() const { return m_stream != nullptr; }
    // False when the server went away or the wait was interrupted.
    bool write(const void* data, std::size_t bytes);
    // Lets what is buffered play out (or stops waiting when interrupted).
    void drain();
    // Throws away what is buffered.
    void flush();
    void close();

    // Any thread: every wait, now and until rearm(), ends at once.
    void interrupt();
    // Waits wait again (the thread that opens calls it before a new start).
    void rearm() { m_interrupted = false; }

private:
    // Waits on the loop (its lock held) until `done` holds, the stream or context failed, the
    // wait was interrupted or, for a connection, its time ran out. True when `done` holds.
    template <typename Done>
    bool waitUntil(Done done);
    bool broken() const;

    static void onContextState(pa_context* context, void* self);
    static void onStreamState(pa_stream* stream, void* self);
    static void onWritable(pa_stream* stream, std::size_t bytes, void* self);
    static void onSuccess(pa_stream* stream, int success, void* self);
    static void onTimeout(pa_mainloop_api* api, pa_time_event* event, const struct timeval* tv,
                          void* self);

    pa_threaded_mainloop* m_loop = nullptr;
    // The same loop for interrupt(), which may come from another thread while it is made or
    // freed.
    std::mutex m_reachableLock;
    pa_threaded_mainloop* m_reachable = nullptr;
    pa_context* m_context = nullptr;
    pa_stream* m_stream = nullptr;
    std::atomic<bool> m_interrupted{false};
    bool m_timedOut = false;       // under the loop's lock
    bool m_operationDone = false;  // under the loop's lock
};

}  // namespace mpegdll
