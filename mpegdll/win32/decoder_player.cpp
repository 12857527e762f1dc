/*
 * Plays a layer 3 MPEG file or host stream on Windows. At open the whole track is read into memory
 * and indexed into frames. A worker thread feeds batches of frames to an audio compression manager
 * converter and hands the PCM either to the waveOut device, through four rotating buffers, or to a
 * raw PCM file. The host's calls stop and join the worker before they touch the track or the
 * output; the two share only the control flags under m_mutex, the position and the end byte. play,
 * restart and seek each start a worker through startWorker, and every worker ends in finishTrack,
 * which plays out, closes the output and marks the track ended unless a stop was asked.
 */
#include "mpegdll/win32/decoder_player.h"

// clang-format off
#include <mmreg.h>
#include <msacm.h>
// clang-format on

#include <algorithm>
#include <cstring>

#include "platform/win32/wide_text.h"

namespace mpegdll {
namespace {

// A track larger than this is refused rather than read into memory.
constexpr std::size_t kMaxTrackBytes = 256u << 20;
// MPEG frames handed to the converter per call, and wave buffers queued at the device.
constexpr std::size_t kFramesPerConversion = 8;
constexpr std::size_t kWaveBuffers = 4;
// How long the worker sleeps at most between looks at its stop flag.
constexpr DWORD kWaitSliceMs = 50;

// Reads the whole file into `data` with one ReadFile. It returns false for anything that is not a
// disk file (a pipe or a device), an empty file, a file over 256 MiB, or a short read; the cap
// also keeps the DWORD length of the read exact.
bool readWholeFile(const char* name, std::vector<std::uint8_t>& data) {
    HANDLE file = CreateFileW(platform::win32::widen(name).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    LARGE_INTEGER size{};
    bool ok = GetFileType(file) == FILE_TYPE_DISK && GetFileSizeEx(file, &size) &&
              size.QuadPart > 0 && std::uint64_t(size.QuadPart) <= kMaxTrackBytes;
    if (ok) {
        data.resize(std::size_t(size.QuadPart));
        DWORD got = 0;
        ok = ReadFile(file, data.data(), DWORD(data.size()), &got, nullptr) && got == data.size();
    }
    CloseHandle(file);
    return ok;
}

// Thread priority -15..15 (idle .. time critical) as a Windows thread priority.
int threadPriorityFor(std::int32_t priority) {
    // Between the two ends the value is divided by five, truncating, and clamped to the Windows
    // levels from lowest (-2) to highest (2). For example, 14 gives 2, 7 gives 1, 4 and -4 give 0,
    // and -14 gives -2.
    if (priority <= -15) return THREAD_PRIORITY_IDLE;
    if (priority >= 15) return THREAD_PRIORITY_TIME_CRITICAL;
    return std::clamp(priority / 5, -2, 2);
}

// Builds 16-bit interleaved PCM at the track's rate and channels. A stereo frame is 4 bytes, so
// 44100 Hz gives 176400 bytes a second.
WAVEFORMATEX pcmFormat(const FrameHeader& h) {
    WAVEFORMATEX pcm{};
    pcm.wFormatTag = WAVE_FORMAT_PCM;
    pcm.nChannels = WORD(h.channels);
    pcm.nSamplesPerSec = DWORD(h.sampleRate);
    pcm.wBitsPerSample = 16;
    pcm.nBlockAlign = WORD(h.channels * 2);
    pcm.nAvgBytesPerSec = pcm.nSamplesPerSec * pcm.nBlockAlign;
    return pcm;
}

// An MP3-to-PCM stream of the audio compression manager, with one prepared header.
class AcmConverter {
public:
    // Describes the source as MP3 with one frame per block, giving the driver the track's frame
    // size and byte rate (128 kbps gives 16000 bytes a second). On any failure m_stream stays null
    // and ok() is false.
    AcmConverter(const FrameHeader& h, std::size_t sourceCapacity) {
        MPEGLAYER3WAVEFORMAT mp3{};
        mp3.wfx.wFormatTag = WAVE_FORMAT_MPEGLAYER3;
        mp3.wfx.nChannels = WORD(h.channels);
        mp3.wfx.nSamplesPerSec = DWORD(h.sampleRate);
        mp3.wfx.nAvgBytesPerSec = DWORD(h.bitrateKbps * 1000 / 8);
        mp3.wfx.nBlockAlign = 1;
        mp3.wfx.wBitsPerSample = 0;
        mp3.wfx.cbSize = MPEGLAYER3_WFX_EXTRA_BYTES;
        mp3.wID = MPEGLAYER3_ID_MPEG;
        mp3.fdwFlags = MPEGLAYER3_FLAG_PADDING_OFF;
        mp3.nBlockSize = WORD(h.bytes);
        mp3.nFramesPerBlock = 1;
        mp3.nCodecDelay = 0;
        WAVEFORMATEX pcm = pcmFormat(h);
        if (acmStreamOpen(&m_stream, nullptr, &mp3.wfx, &pcm, nullptr, 0, 0, 0) != 0) {
            m_stream = nullptr;
            return;
        }
        DWORD destCapacity = 0;
        // Asks the driver how much PCM a full source buffer can yield. The fallback allows 1152
        // samples, the most any frame holds, for each of the frames, doubled.
        if (acmStreamSize(m_stream, DWORD(sourceCapacity), &destCapacity,
                          ACM_STREAMSIZEF_SOURCE) != 0 || destCapacity == 0) {
            // Enough for the frames at any layer's sample count.
            destCapacity = DWORD(kFramesPerConversion * 1152 * pcm.nBlockAlign * 2);
        }
        m_source.resize(sourceCapacity);
        m_dest.resize(destCapacity);
        // One header is prepared over the whole of both buffers and reused by every convert();
        // only its lengths change between calls.
        m_header.cbStruct = sizeof(m_header);
        m_header.pbSrc = m_source.data();
        m_header.cbSrcLength = DWORD(m_source.size());
        m_header.pbDst = m_dest.data();
        m_header.cbDstLength = DWORD(m_dest.size());
        // A header that cannot be prepared leaves no usable stream, so the stream is closed and
        // ok() turns false.
        if (acmStreamPrepareHeader(m_stream, &m_header, 0) != 0) {
            acmStreamClose(m_stream, 0);
            m_stream = nullptr;
        }
    }
    ~AcmConverter() {
        if (!m_stream) return;
        // Unpreparing wants the lengths the header was prepared with, so the full buffer sizes are
        // put back over convert()'s shorter ones first.
        m_header.cbSrcLength = DWORD(m_source.size());
        m_header.cbDstLength = DWORD(m_dest.size());
        acmStreamUnprepareHeader(m_stream, &m_header, 0);
        acmStreamClose(m_stream, 0);
    }
    AcmConverter(const AcmConverter&) = delete;
    AcmConverter& operator=(const AcmConverter&) = delete;

    bool ok() const { return m_stream != nullptr; }
    std::uint8_t* source() { return m_source.data(); }
    std::size_t sourceCapacity() const { return m_source.size(); }

    // Converts the first `bytes` of source(); the unconsumed rest is moved to its front and
    // its length returned in `left`. The PCM is in output() for outputBytes().
    bool convert(std::size_t bytes, DWORD flags, std::size_t& left) {
        m_header.cbSrcLength = DWORD(bytes);
        m_header.cbSrcLengthUsed = 0;
        m_header.cbDstLengthUsed = 0;
        if (acmStreamConvert(m_stream, &m_header, flags) != 0) return false;
        // used is clamped to `bytes`, so `left` cannot wrap. For example, 4000 bytes with 3500
        // used leaves 500 bytes, which are moved to the front for the next call.
        const std::size_t used = std::min<std::size_t>(m_header.cbSrcLengthUsed, bytes);
        left = bytes - used;
        if (left > 0 && used > 0) std::memmove(m_source.data(), m_source.data() + used, left);
        return true;
    }
    const std::uint8_t* output() const { return m_dest.data(); }
    std::size_t outputBytes() const { return m_header.cbDstLengthUsed; }

private:
    HACMSTREAM m_stream = nullptr;
    ACMSTREAMHEADER m_header{};
    std::vector<std::uint8_t> m_source;
    std::vector<std::uint8_t> m_dest;
};

}  // namespace

DecoderPlayer::~DecoderPlayer() { deinit(); }

// Fails when the compression manager has no driver that knows the MP3 format tag. Without init,
// open() refuses with the decoder error.
bool DecoderPlayer::init() {
    m_error = 0;
    // The converter must know MP3: ask the manager for a driver of the format.
    ACMFORMATTAGDETAILSW details{};
    details.cbStruct = sizeof(details);
    details.dwFormatTag = WAVE_FORMAT_MPEGLAYER3;
    if (acmFormatTagDetailsW(nullptr, &details, ACM_FORMATTAGDETAILSF_FORMATTAG) != 0) {
        fail(kErrDecoder);
        return false;
    }
    m_initialised = true;
    return true;
}

void DecoderPlayer::deinit() {
    close();
    m_error = 0;
    m_initialised = false;
}

// At 44100 Hz, 1500 ms gives 66150 samples; a closed player's rate of 0 gives 0 for every input.
std::int64_t DecoderPlayer::msToSamples(std::int64_t ms) const {
    return ms * m_index.first.sampleRate / 1000;
}

// The host's stream, read to its end through its callbacks.
bool DecoderPlayer::readStream() {
    // m_nonseekable and the context come back from the host's open callback. Without a read
    // callback the stream counts as unreadable.
    m_nonseekable = false;
    m_streamContext = nullptr;
    if (m_stream.open) m_stream.open(m_stream.user, &m_nonseekable, &m_streamContext);
    if (!m_stream.read) return false;
    constexpr std::uint32_t kChunk = 64 * 1024;
    for (;;) {
        const std::size_t at = m_data.size();
        // Reading goes on in 64 KiB chunks until a read yields nothing, and a stream that would
        // pass 256 MiB fails the open. A failed read counts as the end, so the bytes before it are
        // kept; an empty stream fails.
        if (at + kChunk > kMaxTrackBytes) return false;
        m_data.resize(at + kChunk);
        std::uint32_t got = 0;
        bool ok = false;
        m_stream.read(m_stream.user, m_streamContext, m_data.data() + at, kChunk, &got, &ok);
        // A count above the chunk is clamped, so the buffer never grows past what was really
        // handed to the host.
        got = ok ? std::min(got, kChunk) : 0;
        m_data.resize(at + got);
        if (got == 0) return !m_data.empty();
    }
}

void DecoderPlayer::open(const char* name, bool fromStream, const StreamCallbacks& callbacks) {
    close();
    m_error = 0;
    if (!m_initialised) return fail(kErrDecoder);
    m_fromStream = fromStream;
    // Callbacks are kept only in stream mode, so closing a file calls none of them.
    m_stream = fromStream ? callbacks : StreamCallbacks{};
    if (!fromStream && (!name || !*name)) return fail(kErrInput);
    m_open = true;  // from here close() releases the host's stream
    const bool read = fromStream ? readStream() : readWholeFile(name, m_data);
    auto index = read ? indexFrames(m_data) : std::nullopt;
    // The converter takes MPEG layer 3.
    if (!index || index->first.layer != 3) {
        close();
        return fail(kErrInput);
    }
    // From here the track is playable: frame offsets, sizes and the total sample count come from
    // the index, and playback starts from the beginning.
    m_index = std::move(*index);
    m_playedOnce = false;
    m_positionSamples = 0;
    setMode(Mode::stopped);
}

bool DecoderPlayer::openOutput() {
    const WAVEFORMATEX pcm = pcmFormat(m_index.first);
    // The raw PCM file is used only with kPcmFileDevice and a file name; a device code of 2 with
    // an empty name plays on the sound device.
    if (m_device == kPcmFileDevice && !m_outFile.empty()) {
        m_pcmFile = CreateFileW(platform::win32::widen(m_outFile).c_str(), GENERIC_WRITE, 0, nullptr,
                                CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        return m_pcmFile != INVALID_HANDLE_VALUE;
    }
    m_waveEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (!m_waveEvent) return false;
    if (waveOutOpen(&m_waveOut, WAVE_MAPPER, &pcm, DWORD_PTR(m_waveEvent), 0, CALLBACK_EVENT) !=
        MMSYSERR_NOERROR) {
        // m_waveOut is cleared so that closeOutput() frees only the event.
        m_waveOut = nullptr;
        closeOutput();
        return false;
    }
    // Each buffer holds one conversion's worth of frames: 8 * 1152 samples * 4 bytes = 36864 bytes
    // for MPEG-1 stereo.
    const std::size_t bytes =
        kFramesPerConversion * std::size_t(m_index.first.samples) * pcm.nBlockAlign;
    m_waveBuffers.assign(kWaveBuffers, std::vector<char>(bytes));
    m_waveHeaders.assign(kWaveBuffers, WAVEHDR{});
    for (std::size_t i = 0; i < kWaveBuffers; ++i) {
        m_waveHeaders[i].lpData = m_waveBuffers[i].data();
        m_waveHeaders[i].dwBufferLength = DWORD(bytes);
        waveOutPrepareHeader(m_waveOut, &m_waveHeaders[i], sizeof(WAVEHDR));
        m_waveHeaders[i].dwFlags |= WHDR_DONE;  // free to fill
    }
    m_nextBuffer = 0;
    return true;
}

// Each handle is released only if present and then reset, so a half-opened output and a repeated
// call are both handled. waveOutReset hands queued buffers back before they are unprepared.
void DecoderPlayer::closeOutput() {
    if (m_pcmFile != INVALID_HANDLE_VALUE) CloseHandle(m_pcmFile);
    m_pcmFile = INVALID_HANDLE_VALUE;
    if (m_waveOut) {
        waveOutReset(m_waveOut);
        for (auto& header : m_waveHeaders) {
            waveOutUnprepareHeader(m_waveOut, &header, sizeof(WAVEHDR));
        }
        waveOutClose(m_waveOut);
    }
    m_waveOut = nullptr;
    m_waveHeaders.clear();
    m_waveBuffers.clear();
    if (m_waveEvent) CloseHandle(m_waveEvent);
    m_waveEvent = nullptr;
}

std::int32_t DecoderPlayer::play(std::int32_t startMs, std::int32_t endMs, unsigned char* endByte) {
    m_error = 0;
    const Mode current = mode();
    // Only a stopped or ended track may start. A non-zero result is the failure the host sees.
    if (current == Mode::closed || current == Mode::playing || current == Mode::paused) {
        fail(kErrMode);
        return 1;
    }
    // A worker that already ran to its end is still joinable and must be joined before m_worker is
    // assigned a new thread.
    stopWorker();
    // The start is clamped to the track. For example, 2000 ms at 44100 Hz is sample 88200; an end
    // of 0 or less plays to the end of the track.
    m_startSample = std::min(msToSamples(std::max(startMs, 0)), m_index.samples);
    m_endSample = endMs > 0 ? msToSamples(endMs) : 0;
    m_endByte = endByte;
    if (!startWorker(m_startSample)) {
        fail(kErrDevice);
        return 1;
    }
    m_playedOnce = true;
    return 0;
}

// Plays again from the last play's start, with its end and end byte; before any play the mode
// error is set.
void DecoderPlayer::restart() {
    m_error = 0;
    if (mode() == Mode::closed || !m_playedOnce) return fail(kErrMode);
    stopWorker();
    // The track is in memory: a non-seekable stream restarts as well as a file.
    if (!startWorker(m_startSample)) fail(kErrDevice);
}

void DecoderPlayer::stop() {
    m_error = 0;
    if (mode() == Mode::closed) return fail(kErrMode);
    stopWorker();
    setMode(Mode::stopped);
}

// The host's close callback runs only while a stream is open. shrink_to_fit returns the track's
// memory, not only its size.
void DecoderPlayer::close() {
    m_error = 0;
    stopWorker();
    if (m_fromStream && m_open && m_stream.close) m_stream.close(m_stream.user, m_streamContext);
    m_open = false;
    m_streamContext = nullptr;
    m_endByte = nullptr;
    m_playedOnce = false;
    m_data.clear();
    m_data.shrink_to_fit();
    m_index = FrameIndex{};
    m_positionSamples = 0;
    setMode(Mode::closed);
}

void DecoderPlayer::setOutputDevice(std::int32_t device, const char* fileName) {
    m_error = 0;
    // Only the two device codes are taken. The choice applies the next time the output opens, so
    // it is refused while a worker runs.
    if (device != kDefaultAudioDevice && device != kPcmFileDevice) return fail(kErrDevice);
    if (mode() == Mode::playing || mode() == Mode::paused) return fail(kErrMode);
    m_device = device;
    m_outFile = fileName ? fileName : "";
}

// No mode check is needed: after close the index is reset and the rate reads 0.
std::int32_t DecoderPlayer::frequency() {
    m_error = 0;
    return m_index.first.sampleRate;
}

std::int32_t DecoderPlayer::bitrate() {
    m_error = 0;
    return mode() == Mode::closed ? 0 : m_index.first.bitrateKbps;
}

std::int32_t DecoderPlayer::layer() {
    m_error = 0;
    return mode() == Mode::closed ? 0 : m_index.first.layer;
}

std::int32_t DecoderPlayer::currentPos() {
    m_error = 0;
    const int rate = m_index.first.sampleRate;
    if (rate <= 0) return 0;
    // For example, 441000 samples at 44100 Hz is 10000 ms; the result is capped at the largest
    // int32.
    return std::int32_t(std::min<std::int64_t>(m_positionSamples * 1000 / rate, 0x7fffffff));
}

std::int32_t DecoderPlayer::length() {
    m_error = 0;
    const int rate = m_index.first.sampleRate;
    if (rate <= 0) return 0;
    return std::int32_t(std::min<std::int64_t>(m_index.samples * 1000 / rate, 0x7fffffff));
}

void DecoderPlayer::seek(std::int32_t positionMs) {
    m_error = 0;
    const Mode current = mode();
    if (current == Mode::closed) return fail(kErrMode);
    // A seek is refused whenever the host's open callback reported the stream as non-seekable.
    if (m_nonseekable) return fail(kErrNonseekable);
    // A stopped or ended track only moves its position. A playing or paused one restarts from the
    // new point, and markPlaying leaves it playing even if it was paused.
    const bool wasPlaying = current == Mode::playing || current == Mode::paused;
    stopWorker();
    const std::int64_t to = std::min(msToSamples(std::max(positionMs, 0)), m_index.samples);
    m_positionSamples = to;
    if (wasPlaying && !startWorker(to)) fail(kErrDevice);
}

bool DecoderPlayer::startWorker(std::int64_t fromSample) {
    // A failed open may leave a half-made output (the event), so it is closed before returning.
    if (!openOutput()) {
        closeOutput();
        return false;
    }
    // The requests are cleared and the mode set before the thread starts, so the new worker cannot
    // see a stale stop.
    markPlaying();
    // The host's end byte is reset atomically, because the host reads it while the worker may
    // later set it.
    if (m_endByte) std::atomic_ref<unsigned char>(*m_endByte).store(0);
    m_positionSamples = fromSample;
    m_worker = std::thread([this, fromSample] { decodeLoop(fromSample); });
    return true;
}

void DecoderPlayer::stopWorker() {
    // Also works with no worker: the request is raised, nothing is joined, and stopDone() clears
    // the request and turns playing or paused into stopped.
    askStop();
    if (m_worker.joinable()) m_worker.join();
    stopDone();
}

// Waits until the device has given `header` back, or a stop is asked; pauses the device
// while a pause is asked. False on a stop.
bool DecoderPlayer::waitForBuffer(WAVEHDR& header) {
    for (;;) {
        {
            std::unique_lock lock(m_mutex);
            // The device itself is paused and restarted around the wait, so buffers already queued
            // halt too. The stop check follows, so a stop during a pause ends at once.
            if (m_pauseRequest && !m_stopRequest) {
                if (m_waveOut) waveOutPause(m_waveOut);
                m_wake.wait(lock, [this] { return !m_pauseRequest || m_stopRequest; });
                if (m_waveOut) waveOutRestart(m_waveOut);
            }
            if (m_stopRequest) return false;
        }
        // With no device (the PCM file) only pause and stop matter. The 50 ms timeout on the
        // auto-reset event bounds how long a stop goes unseen.
        if (!m_waveOut || (header.dwFlags & WHDR_DONE)) return true;
        WaitForSingleObject(m_waveEvent, kWaitSliceMs);
    }
}

// Hands PCM to the output; false when a stop was asked or the device failed.
bool DecoderPlayer::deliver(const std::uint8_t* pcm, std::size_t bytes) {
    if (m_pcmFile != INVALID_HANDLE_VALUE) {
        // The file path has no buffers, so a header already marked done lets waitForBuffer check
        // only pause and stop.
        WAVEHDR none{};
        none.dwFlags = WHDR_DONE;
        if (!waitForBuffer(none)) return false;
        DWORD written = 0;
        return WriteFile(m_pcmFile, pcm, DWORD(bytes), &written, nullptr) && written == bytes;
    }
    while (bytes > 0) {
        // Buffers are filled in turn. Each chunk fits one buffer, and a buffer is refilled only
        // after the device has marked it done.
        WAVEHDR& header = m_waveHeaders[m_nextBuffer];
        if (!waitForBuffer(header)) return false;
        const std::size_t n = std::min<std::size_t>(bytes, m_waveBuffers[m_nextBuffer].size());
        std::memcpy(header.lpData, pcm, n);
        header.dwBufferLength = DWORD(n);
        // The done flag is cleared before queueing, so later waits for this buffer last until the
        // device sets it again.
        header.dwFlags &= ~DWORD(WHDR_DONE);
        if (waveOutWrite(m_waveOut, &header, sizeof(WAVEHDR)) != MMSYSERR_NOERROR) {
            header.dwFlags |= WHDR_DONE;  // never queued: nothing to wait for
            return false;
        }
        m_nextBuffer = (m_nextBuffer + 1) % m_waveHeaders.size();
        pcm += n;
        bytes -= n;
    }
    return true;
}

void DecoderPlayer::decodeLoop(std::int64_t fromSample) {
    SetThreadPriority(GetCurrentThread(), threadPriorityFor(m_priority));
    const FrameHeader& format = m_index.first;
    const std::size_t blockAlign = std::size_t(format.channels) * 2;
    // The frame holding the first sample, and the samples of it before the start.
    std::size_t frame = std::size_t(fromSample / format.samples);
    // For example, starting at sample 3000 with 1152-sample frames gives frame 2. The converter's
    // first 696 samples are then dropped, which is 2784 bytes in stereo.
    std::int64_t skipBytes = (fromSample - std::int64_t(frame) * format.samples) * blockAlign;
    std::int64_t position = fromSample;
    // An end past the track, or none, plays to the last indexed sample.
    const std::int64_t end = m_endSample > 0 ? std::min(m_endSample, m_index.samples)
                                             : m_index.samples;
    std::size_t largest = 0;
    for (std::size_t size : m_index.sizes) largest = std::max(largest, size);
    // The source buffer holds eight of the largest frames, so the feed loop below always fits at
    // least one whole frame.
    AcmConverter converter(format, largest * kFramesPerConversion);
    std::size_t pending = 0;  // unconverted bytes at the front of the source buffer
    DWORD flags = ACM_STREAMCONVERTF_START;
    // A converter that fails, or a device that does, ends the track where it is.
    while (converter.ok() && position < end) {
        // Whole frames are appended after the leftover bytes until the next one would not fit.
        while (frame < m_index.offsets.size() &&
               pending + m_index.sizes[frame] <= converter.sourceCapacity()) {
            std::memcpy(converter.source() + pending, m_data.data() + m_index.offsets[frame],
                        m_index.sizes[frame]);
            pending += m_index.sizes[frame];
            ++frame;
        }
        // Once the last frame is in, every call drains the converter: it holds decoded
        // samples back, and without the end flag they are lost.
        const bool allFed = frame >= m_index.offsets.size();
        const std::size_t fed = pending;
        if (!converter.convert(pending, flags | (allFed ? ACM_STREAMCONVERTF_END : 0), pending))
            break;
        flags = 0;
        std::size_t bytes = converter.outputBytes();
        // No output and no input taken means the converter is drained or will take nothing more;
        // without this check the loop would spin.
        const bool stuck = bytes == 0 && pending == fed;
        const std::uint8_t* pcm = converter.output();
        const std::size_t skip = std::size_t(std::min<std::int64_t>(skipBytes, bytes));
        skipBytes -= std::int64_t(skip);
        pcm += skip;
        bytes -= skip;
        // Output is cut at the end sample and to whole sample frames. For example, 100 samples
        // left in stereo allows at most 400 bytes.
        bytes = std::min<std::size_t>(bytes, std::size_t(end - position) * blockAlign);
        bytes -= bytes % blockAlign;
        if (bytes > 0 && !deliver(pcm, bytes)) break;
        position += std::int64_t(bytes / blockAlign);
        // Published after each delivery, so currentPos() reports what has been handed to the
        // output.
        m_positionSamples = position;
        if (stuck) break;  // drained, or a converter that takes nothing more
    }
    finishTrack();
}

// The natural end (or a failed device): let the device play out what it holds, release it,
// then tell the host.
void DecoderPlayer::finishTrack() {
    for (auto& header : m_waveHeaders) {
        // Waiting for every buffer to come back lets the device play out its queue before
        // closeOutput resets it.
        if (!waitForBuffer(header)) break;  // a stop: the device drops what it holds
    }
    closeOutput();
    std::lock_guard lock(m_mutex);
    // A stopped track keeps the mode stopWorker gives it, and its end byte stays 0.
    if (m_stopRequest) return;
    m_mode = Mode::ended;
    if (m_endByte) std::atomic_ref<unsigned char>(*m_endByte).store(1);
}

}  // namespace mpegdll
