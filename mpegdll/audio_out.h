#pragma once

#include <out123.h>

#include <cstddef>
#include <string>

#include "mpegdll/pulse_stream.h"

namespace mpegdll {

// Where decoded 16-bit samples go: a raw PCM file, or the sound server (PulseAudio, or
// PipeWire's pulse server) as one stream named after the track, or, where no server answers,
// ALSA's default device. One thread uses it at a time.
class AudioOut {
public:
    AudioOut() = default;
    ~AudioOut() { close(); }
    AudioOut(const AudioOut&) = delete;
    AudioOut& operator=(const AudioOut&) = delete;

    // Opens `pcmFile` when it is not empty, else the sound device; false when nothing opens.
    bool open(const std::string& pcmFile, long rate, int channels, const std::string& title,
              double bufferSeconds);
    bool isOpen() const { return m_pulse.isOpen() || m_started; }
    // False when the output went away (the server ended, the device vanished).
    bool write(const void* data, std::size_t bytes);
    // Lets what is buffered play out.
    void drain();
    // Throws away what is buffered.
    void drop();
    void pause();
    void resume();
    void close();

    // Any thread: a write, drain or connection under way on the sound server gives up at once,
    // and so does every one after it until rearm().
    void interrupt() { m_pulse.interrupt(); }
    void rearm() { m_pulse.rearm(); }

private:
    PulseStream m_pulse;
    out123_handle* m_out123 = nullptr;
    bool m_started = false;  // m_out123 open and started
};

}  // namespace mpegdll
