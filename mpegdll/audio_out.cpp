#include "mpegdll/audio_out.h"

#include <pulse/error.h>

namespace mpegdll {

bool AudioOut::open(const std::string& pcmFile, long rate, int channels,
                    const std::string& title, double bufferSeconds) {
    close();
    if (pcmFile.empty()) {
        const pa_sample_spec spec{PA_SAMPLE_S16NE, std::uint32_t(rate), std::uint8_t(channels)};
        // The server buffers about `bufferSeconds`: a stop is heard that late at most.
        pa_buffer_attr attr{};
        attr.maxlength = std::uint32_t(-1);
        attr.tlength = std::uint32_t(pa_usec_to_bytes(pa_usec_t(bufferSeconds * 1e6), &spec));
        attr.prebuf = std::uint32_t(-1);
        attr.minreq = std::uint32_t(-1);
        attr.fragsize = std::uint32_t(-1);
        int error = 0;
        // The application's name is the process's (or what its environment sets).
        m_pulse = pa_simple_new(nullptr, nullptr, PA_STREAM_PLAYBACK, nullptr, title.c_str(),
                                &spec, nullptr, &attr, &error);
        if (m_pulse) return true;
    }
    if (!m_out123) {
        m_out123 = out123_new();
        if (!m_out123) return false;
        out123_param_int(m_out123, OUT123_FLAGS, OUT123_QUIET);
        out123_param_float(m_out123, OUT123_DEVICEBUFFER, bufferSeconds);
    }
    const int opened = pcmFile.empty() ? out123_open(m_out123, "alsa", nullptr)
                                       : out123_open(m_out123, "raw", pcmFile.c_str());
    if (opened != OUT123_OK) return false;
    if (out123_start(m_out123, rate, channels, MPG123_ENC_SIGNED_16) != OUT123_OK) {
        out123_close(m_out123);
        return false;
    }
    m_started = true;
    return true;
}

bool AudioOut::write(const void* data, std::size_t bytes) {
    if (m_pulse) {
        int error = 0;
        return pa_simple_write(m_pulse, data, bytes, &error) == 0;
    }
    return m_started && out123_play(m_out123, const_cast<void*>(data), bytes) >= bytes;
}

void AudioOut::drain() {
    int error = 0;
    if (m_pulse) pa_simple_drain(m_pulse, &error);
    if (m_started) out123_drain(m_out123);
}

void AudioOut::drop() {
    int error = 0;
    if (m_pulse) pa_simple_flush(m_pulse, &error);
    if (m_started) out123_drop(m_out123);
}

// The server's stream simply runs dry while nothing is written.
void AudioOut::pause() {
    if (m_started) out123_pause(m_out123);
}

void AudioOut::resume() {
    if (m_started) out123_continue(m_out123);
}

void AudioOut::close() {
    if (m_pulse) pa_simple_free(m_pulse);
    m_pulse = nullptr;
    if (m_started) {
        out123_stop(m_out123);
        out123_close(m_out123);
    }
    m_started = false;
    if (m_out123) out123_del(m_out123);
    m_out123 = nullptr;
}

}  // namespace mpegdll
