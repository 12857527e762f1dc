/*
 * Plays an MPEG audio file, or a stream the host reads through callbacks, with libmpg123 decoding
 * on a worker thread into AudioOut. init makes the decoder, and open reads the first frame for the
 * format and the estimated length. play, restart and seek each stop any worker, reposition the
 * decoder and start a new worker. The worker writes chunks and advances m_positionFrames; at the
 * end of the data or at the end frame it drains the output, sets mode ended and sets the host's
 * end byte. Every public call first clears m_error.
 */
#include "mpegdll/decoder_player.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>

namespace mpegdll {
namespace {

// The audio device buffers this much: a stop or the end of a track is heard this late at most.
constexpr double kDeviceBufferSeconds = 0.2;
// Decoded bytes handed to the output per write (about 25 ms of 44.1 kHz stereo).
constexpr std::size_t kChunkBytes = 4608;
// How often a device that went away is tried again.
constexpr auto kReopenInterval = std::chrono::milliseconds(250);

// The file's name without folder and extension; host streams have no name.
std::string titleOf(const char* name) {
    std::string title = name ? name : "";
    const auto slash = title.find_last_of('/');
    if (slash != std::string::npos) title.erase(0, slash + 1);
    const auto dot = title.find_last_of('.');
    // dot > 0 keeps a name whose only dot comes first: ".cfg" stays ".cfg", while "/a/song.mp3"
    // becomes "song".
    if (dot != std::string::npos && dot > 0) title.resize(dot);
    return title.empty() ? "MPEG audio" : title;
}

// Thread priority -15..15 (idle .. time critical) as a Linux nice value. Raising the priority
// needs privileges; without them the thread keeps the normal one.
int niceFor(std::int32_t priority) { return std::clamp(-5 * priority, -20, 19); }

}  // namespace

DecoderPlayer::~DecoderPlayer() { deinit(); }

bool DecoderPlayer::init() {
    m_error = 0;
    // A second init keeps the decoder made before, along with its formats.
    if (m_decoder) return true;
    int err = MPG123_OK;
    m_decoder = mpg123_new(nullptr, &err);
    if (!m_decoder) {
        fail(kErrDecoder);
        return false;
    }
    mpg123_param(m_decoder, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
    // Always 16-bit signed samples at the file's own rate.
    mpg123_format_none(m_decoder);
    const long* rates = nullptr;
    size_t count = 0;
    mpg123_rates(&rates, &count);
    // Each rate the library knows is enabled for mono and stereo in 16-bit signed only, which
    // matches the encoding AudioOut opens with.
    for (size_t i = 0; i < count; ++i) {
        mpg123_format(m_decoder, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    }
    return true;
}

void DecoderPlayer::deinit() {
    // close comes first so the worker and input are gone before the decoder is deleted.
    close();
    m_error = 0;
    if (m_decoder) mpg123_delete(m_decoder);
    m_decoder = nullptr;
}

// mpg123 calls this with the player as its handle, because openInput passes this to
// mpg123_open_handle. Requests are capped at 0x7fffffff to fit the callback's 32-bit count, and a
// reply larger than the request is cut to the request; a missing callback or a failed read gives
// -1.
mpg123_ssize_t DecoderPlayer::readHook(void* handle, void* buffer, size_t bytes) {
    auto* self = static_cast<DecoderPlayer*>(handle);
    if (!self->m_stream.read) return -1;
    std::uint32_t got = 0;
    bool ok = false;
    const auto want = std::uint32_t(std::min<size_t>(bytes, 0x7fffffff));
    self->m_stream.read(self->m_stream.user, self->m_streamContext, buffer, want, &got, &ok);
    if (!ok) return -1;
    return mpg123_ssize_t(std::min(got, want));
}

off_t DecoderPlayer::seekHook(void* handle, off_t offset, int whence) {
    auto* self = static_cast<DecoderPlayer*>(handle);
    if (self->m_nonseekable || !self->m_stream.seek) return -1;
    // Offsets outside the 32-bit range fail instead of wrapping. SEEK_SET maps to 0, SEEK_CUR to 1
    // and SEEK_END to 2, and a negative result from the host means failure.
    if (offset > 0x7fffffff || offset < -0x7fffffff) return -1;
    std::int32_t result = -1;
    const std::uint32_t method = whence == SEEK_CUR ? 1 : whence == SEEK_END ? 2 : 0;
    self->m_stream.seek(self->m_stream.user, self->m_streamContext, std::int32_t(offset), method,
                        &result);
    return result < 0 ? off_t(-1) : off_t(result);
}

// A false return may leave the input open with m_inputOpen set; open() then calls close(), which
// closes it.
bool DecoderPlayer::openInput(const char* name) {
    int result = MPG123_ERR;
    if (m_fromStream) {
        m_nonseekable = false;
        m_streamContext = nullptr;
        // The host reports here whether its stream can seek, and gives the context handed back to
        // every other callback.
        if (m_stream.open) m_stream.open(m_stream.user, &m_nonseekable, &m_streamContext);
        if (mpg123_replace_reader_handle(m_decoder, readHook, seekHook, nullptr) != MPG123_OK) {
            return false;
        }
        result = mpg123_open_handle(m_decoder, this);
        // Only a positive size is passed on; 0 or -1 leaves the file size unknown to the decoder.
        if (result == MPG123_OK && m_stream.size) {
            std::int32_t size = -1;
            m_stream.size(m_stream.user, m_streamContext, &size);
            if (size > 0) mpg123_set_filesize(m_decoder, size);
        }
    } else {
        // Clearing the handle reader restores the library's own file reading, which a stream
        // opened earlier would otherwise still replace.
        mpg123_replace_reader_handle(m_decoder, nullptr, nullptr, nullptr);
        result = mpg123_open(m_decoder, name);
    }
    if (result != MPG123_OK) return false;
    m_inputOpen = true;
    // The first frame tells the format; a file without one is no MPEG audio.
    if (mpg123_getformat(m_decoder, &m_rate, &m_channels, &m_encoding) != MPG123_OK ||
        m_rate <= 0 || m_channels <= 0) {
        return false;
    }
    // The length from the headers is an estimate (exact with a VBR header). A file is scanned
    // in full for the exact length on a thread of its own; a host stream keeps the estimate,
    // since its reader is the host's and serves the player alone.
    const off_t frames = mpg123_length(m_decoder);
    // An unknown (negative) length counts as 0 until the scan reports.
    m_lengthFrames = frames > 0 ? frames : 0;
    if (!m_fromStream) m_lengthScan = std::make_unique<LengthScan>(name);
    return true;
}

// Every failure leaves the player closed with m_error set; success leaves it stopped at frame 0,
// not playing.
void DecoderPlayer::open(const char* name, bool fromStream, const StreamCallbacks& callbacks) {
    close();
    m_error = 0;
    if (!m_decoder) return fail(kErrDecoder);
    m_fromStream = fromStream;
    m_stream = fromStream ? callbacks : StreamCallbacks{};
    if (!fromStream && (!name || !*name)) return fail(kErrInput);
    if (!openInput(name)) {
        close();
        return fail(kErrInput);
    }
    m_title = titleOf(fromStream ? nullptr : name);
    m_playedOnce = false;
    m_positionFrames = 0;
    setMode(Mode::stopped);
}

bool DecoderPlayer::startOutput() {
    if (m_outputStarted) return true;
    // The PCM file is used only when that device was chosen and a file was named; otherwise the
    // sound device is opened.
    const bool file = m_device == kPcmFileDevice && !m_outFile.empty();
    if (!m_output.open(file ? m_outFile : std::string(), m_rate, m_channels, m_title,
                       kDeviceBufferSeconds)) {
        return false;
    }
    m_outputStarted = true;
    return true;
}

// Returns 0 after starting the worker, or 1 with m_error set; a closed, playing or paused player
// refuses.
std::int32_t DecoderPlayer::play(std::int32_t startMs, std::int32_t endMs, unsigned char* endByte) {
    m_error = 0;
    const Mode current = mode();
    if (current == Mode::closed || current == Mode::playing || current == Mode::paused) {
        fail(kErrMode);
        return 1;
    }
    stopWorker();
    m_startFrame = msToFrames(std::max(startMs, 0));
    // endMs of 0 or less leaves m_endFrame at 0, which decodeLoop reads as play to the end.
    m_endFrame = endMs > 0 ? msToFrames(endMs) : 0;
    // A failed seek to frame 0 is let pass, so a stream that cannot seek still plays from where it
    // stands.
    if (mpg123_seek(m_decoder, m_startFrame, SEEK_SET) < 0 && m_startFrame > 0) {
        fail(m_nonseekable ? kErrNonseekable : kErrInput);
        return 1;
    }
    if (!startOutput()) {
        fail(kErrDevice);
        return 1;
    }
    m_endByte = endByte;
    m_playedOnce = true;
    startWorker();
    return 0;
}

// Plays again from the last play's start frame. A nonseekable host stream is instead asked to
// restart and is reopened from its beginning.
void DecoderPlayer::restart() {
    m_error = 0;
    const Mode current = mode();
    if (current == Mode::closed || !m_playedOnce) return fail(kErrMode);
    stopWorker();
    if (m_fromStream && m_nonseekable) {
        bool ok = false;
        if (m_stream.restart) m_stream.restart(m_stream.user, m_streamContext, &ok);
        if (!ok) return fail(kErrNonseekable);
        mpg123_close(m_decoder);
        if (mpg123_open_handle(m_decoder, this) != MPG123_OK) return fail(kErrInput);
    } else if (mpg123_seek(m_decoder, m_startFrame, SEEK_SET) < 0) {
        return fail(kErrInput);
    }
    // Dropping discards the earlier run's buffered sound, so the restart is heard at once.
    if (m_outputStarted) m_output.drop();
    if (!startOutput()) return fail(kErrDevice);
    startWorker();
}

void DecoderPlayer::stop() {
    m_error = 0;
    const Mode current = mode();
    if (current == Mode::closed) return fail(kErrMode);
    stopWorker();
    if (m_outputStarted) m_output.drop();
    // Unlike restart, stop releases the device; the next play opens it again.
    m_output.close();
    m_outputStarted = false;
    setMode(Mode::stopped);
}

void DecoderPlayer::close() {
    m_error = 0;
    stopWorker();
    if (m_outputStarted) m_output.drop();
    m_output.close();
    m_outputStarted = false;
    if (m_decoder && m_inputOpen) mpg123_close(m_decoder);
    m_inputOpen = false;
    // The host's close callback runs once, since after the first close() the mode is closed and a
    // second call skips it.
    if (m_fromStream && m_stream.close && mode() != Mode::closed) {
        m_stream.close(m_stream.user, m_streamContext);
    }
    m_streamContext = nullptr;
    m_endByte = nullptr;
    m_playedOnce = false;
    m_lengthFrames = 0;
    m_lengthScan.reset();
    m_positionFrames = 0;
    setMode(Mode::closed);
}

void DecoderPlayer::setOutputDevice(std::int32_t device, const char* fileName) {
    m_error = 0;
    if (device != kDefaultAudioDevice && device != kPcmFileDevice) return fail(kErrDevice);
    if (mode() == Mode::playing || mode() == Mode::paused) return fail(kErrMode);
    // Any started output, or a changed device or file, is closed so that the next startOutput
    // opens the current choice.
    if (m_outputStarted || device != m_device || (fileName ? fileName : "") != m_outFile) {
        m_output.close();
        m_outputStarted = false;
    }
    m_device = device;
    m_outFile = fileName ? fileName : "";
}

std::int32_t DecoderPlayer::frequency() {
    m_error = 0;
    return std::int32_t(m_rate);
}

std::int32_t DecoderPlayer::bitrate() {
    m_error = 0;
    if (mode() == Mode::closed) return 0;
    // The frame header is read by the decoder thread: ask only while it is not running.
    if (mode() == Mode::playing) return 0;
    mpg123_frameinfo info{};
    return mpg123_info(m_decoder, &info) == MPG123_OK ? info.bitrate : 0;
}

std::int32_t DecoderPlayer::layer() {
    m_error = 0;
    if (mode() == Mode::closed || mode() == Mode::playing) return 0;
    mpg123_frameinfo info{};
    return mpg123_info(m_decoder, &info) == MPG123_OK ? info.layer : 0;
}

std::int32_t DecoderPlayer::currentPos() {
    m_error = 0;
    if (m_rate <= 0) return 0;
    // Example: 44100 frames at 44100 Hz give 1000 ms; the result is capped at 0x7fffffff.
    return std::int32_t(std::min<std::int64_t>(m_positionFrames * 1000 / m_rate, 0x7fffffff));
}

std::int32_t DecoderPlayer::length() {
    m_error = 0;
    if (m_rate <= 0) return 0;
    // The scan's exact count replaces the estimate once it reports a non-negative value.
    if (m_lengthScan && m_lengthScan->frames() >= 0) m_lengthFrames = m_lengthScan->frames();
    return std::int32_t(std::min<std::int64_t>(m_lengthFrames * 1000 / m_rate, 0x7fffffff));
}

void DecoderPlayer::seek(std::int32_t positionMs) {
    m_error = 0;
    const Mode current = mode();
    if (current == Mode::closed) return fail(kErrMode);
    if (m_nonseekable) return fail(kErrNonseekable);
    // A paused player comes back playing, since startWorker marks it as playing.
    const bool wasPlaying = current == Mode::playing || current == Mode::paused;
    stopWorker();
    if (mpg123_seek(m_decoder, msToFrames(std::max(positionMs, 0)), SEEK_SET) < 0) {
        fail(kErrInput);
    } else {
        // The position follows where the decoder actually landed, not the time asked for.
        m_positionFrames = mpg123_tell(m_decoder);
    }
    if (wasPlaying) startWorker();
}

void DecoderPlayer::startWorker() {
    markPlaying();
    // Atomic stores, because finishTrack sets this byte to 1 from the worker thread.
    if (m_endByte) std::atomic_ref<unsigned char>(*m_endByte).store(0);
    m_positionFrames = mpg123_tell(m_decoder);
    m_worker = std::thread([this] { decodeLoop(); });
}

// rearm follows the join, so a write the worker is still retrying gives up as well.
void DecoderPlayer::stopWorker() {
    askStop();
    // A sound server that stopped answering must not hold the stop up.
    m_output.interrupt();
    if (m_worker.joinable()) m_worker.join();
    m_output.rearm();
    stopDone();
}

void DecoderPlayer::decodeLoop() {
    setpriority(PRIO_PROCESS, pid_t(syscall(SYS_gettid)), niceFor(m_priority));
    std::array<unsigned char, kChunkBytes> buffer;
    // Two bytes per sample per channel: 4 bytes per frame in stereo.
    const std::int64_t frameBytes = std::int64_t(m_channels) * 2;
    for (;;) {
        {
            std::unique_lock lock(m_mutex);
            // While paused, the output is paused, and the loop sleeps until the pause is lifted or
            // a stop is asked.
            if (m_pauseRequest && !m_stopRequest) {
                m_output.pause();
                m_wake.wait(lock, [this] { return !m_pauseRequest || m_stopRequest; });
                m_output.resume();
            }
            if (m_stopRequest) return;
        }
        std::size_t want = buffer.size();
        if (m_endFrame > 0) {
            // Example: stereo, end frame 1000, position 990 gives 40 bytes left, so this read asks
            // for 40 bytes, not 4608.
            const std::int64_t left = (m_endFrame - m_positionFrames.load()) * frameBytes;
            if (left <= 0) break;
            want = std::size_t(std::min<std::int64_t>(left, std::int64_t(want)));
        }
        size_t done = 0;
        const int result = mpg123_read(m_decoder, buffer.data(), want, &done);
        if (done > 0) {
            // A failed write means the device went away: the track waits for it and goes on.
            // A PCM file that takes no more ends the track.
            bool written = m_output.write(buffer.data(), done);
            const bool toFile = m_device == kPcmFileDevice && !m_outFile.empty();
            while (!written && !toFile) {
                if (!waitForOutput()) return;
                written = m_output.write(buffer.data(), done);
            }
            if (!written) break;
            // Example: 4608 bytes of stereo advance the position by 1152 frames.
            m_positionFrames += std::int64_t(done) / frameBytes;
        }
        if (result == MPG123_DONE) break;
        // A read error that brought no samples ends the track; one that brought samples writes
        // them and reads again.
        if (result != MPG123_OK && result != MPG123_NEW_FORMAT && done == 0) break;
    }
    // Reached only by a break; a stop returns earlier and neither drains nor sets the end byte.
    finishTrack();
}

// The natural end: let the device play out what it holds, release it, then tell the host.
void DecoderPlayer::finishTrack() {
    // Drain comes before close, so the last 0.2 s of buffered sound is heard.
    m_output.drain();
    m_output.close();
    std::lock_guard lock(m_mutex);
    m_outputStarted = false;
    m_mode = Mode::ended;
    if (m_endByte) std::atomic_ref<unsigned char>(*m_endByte).store(1);
}

// Tries to reopen the output every 250 ms, returning true once it opens and false when a stop is
// asked. m_outputStarted is cleared first, so startOutput really reopens instead of returning at
// once.
bool DecoderPlayer::waitForOutput() {
    m_output.close();
    for (;;) {
        {
            std::unique_lock lock(m_mutex);
            if (m_wake.wait_for(lock, kReopenInterval, [this] { return m_stopRequest; })) {
                m_outputStarted = false;
                return false;
            }
        }
        m_outputStarted = false;
        if (startOutput()) return true;
    }
}

}  // namespace mpegdll
