/*
 * Routes decoded 16-bit samples either to the sound server through PulseStream or to an out123
 * handle opened on a raw PCM file or on ALSA. When the pulse stream is open, it takes every write,
 * drain and flush. m_started guards every out123 call. close tears both outputs down, so open can
 * be called again on a live output.
 */
#include "mpegdll/audio_out.h"

namespace mpegdll {

bool AudioOut::open(const std::string& pcmFile, long rate, int channels,
                    const std::string& title, double bufferSeconds) {
    close();
    // Only the device case tries the server first; a named PCM file always goes through out123.
    if (pcmFile.empty() && m_pulse.open(rate, channels, title, bufferSeconds))
        return true;
    // The close() above has just deleted any handle, so each open makes a new one with this call's
    // buffer length.
    if (!m_out123) {
        m_out123 = out123_new();
        if (!m_out123) return false;
        out123_param_int(m_out123, OUT123_FLAGS, OUT123_QUIET);
        out123_param_float(m_out123, OUT123_DEVICEBUFFER, bufferSeconds);
    }
    const int opened = pcmFile.empty() ? out123_open(m_out123, "alsa", nullptr)
                                       : out123_open(m_out123, "raw", pcmFile.c_str());
    if (opened != OUT123_OK) return false;
    // A failed start closes the handle again, so m_started and an open out123 output stay in step.
    if (out123_start(m_out123, rate, channels, MPG123_ENC_SIGNED_16) != OUT123_OK) {
        out123_close(m_out123);
        return false;
    }
    m_started = true;
    return true;
}

bool AudioOut::write(const void* data, std::size_t bytes) {
    if (m_pulse.isOpen())
        return m_pulse.write(data, bytes);
    // A short write counts as a failure, as does any write before out123 was started.
    return m_started && out123_play(m_out123, const_cast<void*>(data), bytes) >= bytes;
}

void AudioOut::drain() {
    m_pulse.drain();
    if (m_started) out123_drain(m_out123);
}

void AudioOut::drop() {
    m_pulse.flush();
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
    m_pulse.close();
    if (m_started) {
        out123_stop(m_out123);
        out123_close(m_out123);
    }
    m_started = false;
    if (m_out123) out123_del(m_out123);
    m_out123 = nullptr;
}

}  // namespace mpegdll
