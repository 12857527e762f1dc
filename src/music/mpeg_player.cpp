/*
 * Wraps the MPEG decoder library loaded at run time. LoadDecoder loads it, resolves its nineteen
 * exports, initialises it and makes the poll timer that drives UpdatePosition; every other call
 * needs that done (requireLoaded) and reads LastError after each library call (checkError),
 * throwing TMPEGError for positive codes. Open names a file, or passes the stream callbacks that
 * forward to the On*Stream handlers; Play then sets priority and output device and starts
 * playback, handing over the end byte, which is read through atomic_ref. The flags m_opened,
 * m_playing, m_paused and m_playedXTimes decide whether Play opens, resumes, restarts or starts.
 */
#include "music/mpeg_player.h"

#include <array>
#include <atomic>
#include <cstring>

namespace music {
namespace {

// Library priority values, indexed by TPlayPriority: setPlayerPriority indexes the table and
// PlayerPriority searches it.
constexpr std::array<std::int32_t, 7> kPriorityValues = {-15, -2, -1, 0, 1, 2, 15};

// A name for a fixed buffer of the library: refused when it does not fit or holds a zero byte
// (either would make the library open a different file than the one named).
bool fitsBuffer(const std::string& name, std::size_t maxLength) {
    return name.size() <= maxLength && name.find('\0') == std::string::npos;
}

}  // namespace

// m_exports is set only after resolve and init both succeed, so while it is non-null every pointer
// here is usable.
struct TMPEGPlayer::Exports {
    MpegInitProc init = nullptr;
    MpegDeinitProc deinit = nullptr;
    MpegOpenProc open = nullptr;
    MpegPauseProc pause = nullptr;
    MpegVoidProc restart = nullptr;
    MpegVoidProc stop = nullptr;
    MpegSetPriorityProc setPriority = nullptr;
    MpegSetOutputDeviceProc setOutputDevice = nullptr;
    MpegPlayProc play = nullptr;
    MpegVoidProc close = nullptr;
    MpegIntProc getFrequency = nullptr;
    MpegIntProc getBitrate = nullptr;
    MpegIntProc getLayer = nullptr;
    MpegIntProc getPlayerMode = nullptr;
    MpegIntProc getCurrentPos = nullptr;
    MpegIntProc getLength = nullptr;
    MpegVoidProc resetPlayerMode = nullptr;
    MpegSeekProc seek = nullptr;
    MpegIntProc lastError = nullptr;

    // Resolves all nineteen; false when any is missing.
    bool resolve(const platform::SharedLibrary& lib) {
        bool all = true;
        auto get = [&](auto& slot, const char* name) {
            // The slot's own pointer type picks the typed lookup, so one lambda serves every
            // export.
            slot = lib.function<std::remove_reference_t<decltype(slot)>>(name);
            // A missing name does not stop the lookup; every slot is still tried and the result is
            // false if any stayed null.
            all = all && slot != nullptr;
        };
        get(init, "init");
        get(deinit, "deinit");
        get(open, "Open");
        get(pause, "Pause");
        get(restart, "Restart");
        get(stop, "Stop");
        get(setPriority, "SetPriority");
        get(setOutputDevice, "SetOutputDevice");
        get(play, "Play");
        get(close, "Close");
        get(getFrequency, "GetFrequency");
        get(getBitrate, "GetBitrate");
        get(getLayer, "GetLayer");
        get(getPlayerMode, "GetPlayerMode");
        get(getCurrentPos, "GetCurrentPos");
        get(getLength, "GetLength");
        get(resetPlayerMode, "ResetPlayerMode");
        get(seek, "Seek");
        get(lastError, "LastError");
        return all;
    }
};

TMPEGPlayer::TMPEGPlayer(PollTimerFactory timers) : m_timerFactory(std::move(timers)) {}

// Before the library goes, its thread must be gone and the end byte no longer in its hands.
TMPEGPlayer::~TMPEGPlayer() {
    m_timer.reset();
    if (m_exports) {
        // These calls skip checkError, so a library error at teardown does not throw from the
        // destructor.
        m_exports->close();
        m_exports->deinit();
    }
}

TPlayPriority TMPEGPlayer::PlayerPriority() const {
    for (std::size_t i = 0; i < kPriorityValues.size(); ++i) {
        if (kPriorityValues[i] == m_priority) return TPlayPriority(i);
    }
    // A stored value that is not in the table reads as Normal.
    return TPlayPriority::Normal;
}

void TMPEGPlayer::setPlayerPriority(TPlayPriority value) {
    const auto index = std::size_t(value);
    // An index past the table stores 0 rather than reading out of range.
    m_priority = index < kPriorityValues.size() ? kPriorityValues[index] : 0;
    // Before loading, the value is only stored; Play hands m_priority to the library each time it
    // starts.
    if (m_exports) {
        m_exports->setPriority(m_priority);
        checkError();
    }
}

void TMPEGPlayer::setUseTimer(bool value) {
    m_useTimer = value;
    if (m_timer) m_timer->setInterval(timerInterval());
}

void TMPEGPlayer::setTimerFreq(int milliseconds) {
    m_timerFreq = milliseconds;
    if (milliseconds == 0) m_useTimer = false;
    if (m_timer) m_timer->setInterval(timerInterval());
}

void TMPEGPlayer::setStreamName(const std::string& name) {
    // The open stream is closed so that the next Open or Play uses the new name.
    if (m_opened) Close();
    m_streamName = name;
}

void TMPEGPlayer::setOutputDevice(TOutputDevice device) {
    m_outputDevice = device;
    // Uses m_outFilename as it is at this call: with no target name yet, pcmfile still selects the
    // default audio device.
    m_deviceCode = device == TOutputDevice::pcmfile && !m_outFilename.empty()
                       ? mpegdll::kPcmFileDevice
                       : mpegdll::kDefaultAudioDevice;
}

bool TMPEGPlayer::EndReached() const {
    // The library holds a pointer to this byte, so it is read atomically; the const_cast only lets
    // a const method form the atomic_ref.
    return std::atomic_ref<unsigned char>(const_cast<unsigned char&>(m_endReached)).load() != 0;
}

void TMPEGPlayer::requireLoaded() const {
    if (!m_exports) throw TMPEGError::fromCode(kMpegNotLoaded);
}

void TMPEGPlayer::checkError() {
    m_lastError = m_exports->lastError();
    // Only positive codes throw; zero or a negative code is kept in m_lastError and the call
    // returns.
    if (m_lastError > 0) throw TMPEGError::fromCode(m_lastError);
}

void TMPEGPlayer::LoadDecoder() {
    // Without a folder it is the program's own library, where the program was built or
    // installed.
    std::string folder = m_pathToDll;
    // A separator is added only when missing, so "dir" and "dir/" name the same file.
    if (!folder.empty() && folder.back() != '/') folder += '/';
    platform::SharedLibrary library =
        folder.empty() ? platform::SharedLibrary::ofProgram(mpegdll::kLibraryFileName)
                       : platform::SharedLibrary(folder + mpegdll::kLibraryFileName);
    // Every failure here throws before any member changes, so a failed load leaves the player as
    // it was.
    if (!library.loaded()) throw TMPEGError("Can't load MPEG library", kMpegNotLoaded);
    auto exports = std::make_unique<Exports>();
    if (!exports->resolve(library)) throw TMPEGError::fromCode(kMpegNotLoaded);
    // Only the low byte of init's result is its success flag; on zero the library's own error code
    // is thrown.
    if ((exports->init() & 0xff) == 0) {
        const std::int32_t code = exports->lastError();
        throw TMPEGError::fromCode(code);
    }
    m_library = std::move(library);
    m_exports = std::move(exports);
    // The callback captures this, which is why the destructor resets the timer before anything
    // else.
    m_timer = m_timerFactory([this] { UpdatePosition(); });
    // Created disabled; startedPlaying enables it once playback begins.
    m_timer->setEnabled(false);
    m_timer->setInterval(timerInterval());
    m_length = 0;
}

void TMPEGPlayer::Open() {
    requireLoaded();
    if (m_opened) Close();
    if (m_fromStream) {
        // Stream mode: no name, flag 1, the six callbacks, and this as the user pointer each
        // callback casts back.
        m_exports->open(nullptr, 1, openStream, closeStream, restartStream, readStream, seekStream,
                        getStreamSize, this);
    } else {
        if (m_streamName.empty()) {
            throw TMPEGError("Can't play non-specified stream", kMpegNoStream);
        }
        if (!fitsBuffer(m_streamName, kMaxStreamName)) {
            throw TMPEGError::fromCode(3);  // the file cannot be named to the library
        }
        // Zero-filled and one byte longer than the limit, so a name that passed fitsBuffer is
        // always terminated.
        std::array<char, kMaxStreamName + 1> buffer{};
        std::memcpy(buffer.data(), m_streamName.data(), m_streamName.size());
        m_exports->open(buffer.data(), 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                        nullptr);
    }
    checkError();
    m_opened = true;
    // An open counts as one play, so Play tells a first start from a replay: Open sets 1, the
    // first Play starts and makes it 2, and a later Play sees 2 and restarts.
    m_playedXTimes = 1;
    // Kept as the bound UpdatePosition checks positions against.
    m_length = GetLength();
    if (m_autoPlay) Play();
}

void TMPEGPlayer::Play() {
    requireLoaded();
    // A paused player resumes instead of starting again.
    if (m_paused) {
        SetPaused(false);
        return;
    }
    if (m_playing) return;
    if (!m_opened) Open();
    if (!m_opened) return;
    if (m_playedXTimes > 1) {
        Restart();
        return;
    }
    m_exports->setPriority(m_priority);
    checkError();
    if (!fitsBuffer(m_outFilename, kMaxOutFilename)) {
        throw TMPEGError::fromCode(5);  // the target file cannot be named to the library
    }
    std::array<char, kMaxOutFilename + 1> outName{};
    std::memcpy(outName.data(), m_outFilename.data(), m_outFilename.size());
    m_exports->setOutputDevice(m_deviceCode, outName.data());
    checkError();
    // Playback runs from m_startPos to m_endPos; the library writes &m_endReached when playback
    // ends.
    const std::int32_t result = m_exports->play(m_startPos, m_endPos, &m_endReached);
    checkError();
    // A nonzero result is an error even when LastError reported none.
    if (result != 0) throw TMPEGError::fromCode(m_lastError);
    startedPlaying();
}

void TMPEGPlayer::startedPlaying() {
    m_playing = true;
    ++m_playedXTimes;
    // Polling needs the timer on and a nonzero interval; the direct call reports the starting
    // position at once instead of after one interval.
    if (m_useTimer && m_timer->interval() != 0) {
        m_timer->setEnabled(true);
        UpdatePosition();
    }
}

void TMPEGPlayer::Restart() {
    requireLoaded();
    if (!m_opened) throw TMPEGError::fromCode(kMpegIncorrectMode);
    // Cleared first, or the finished run would read as ended straight after the restart.
    std::atomic_ref<unsigned char>(m_endReached).store(0);
    m_exports->restart();
    checkError();
    startedPlaying();
}

void TMPEGPlayer::SetPaused(bool Value) {
    requireLoaded();
    // Pausing a stopped or finished player is an error, while unpausing it only clears the flag.
    if (!m_playing || EndReached()) {
        m_paused = false;
        if (Value) throw TMPEGError::fromCode(kMpegIncorrectMode);
        return;
    }
    // Value true passes 0 to the library, false passes 1.
    m_exports->pause(Value ? 0 : 1);
    checkError();
    m_paused = Value;
}

void TMPEGPlayer::Stop() {
    // Tested before requireLoaded, so a player that is not playing throws incorrect mode even with
    // no library loaded.
    if (!m_playing || EndReached()) throw TMPEGError::fromCode(kMpegIncorrectMode);
    requireLoaded();
    m_exports->stop();
    checkError();
    m_playing = false;
    m_paused = false;
}

void TMPEGPlayer::Close() {
    requireLoaded();
    // Flags are cleared before the library call, so a close that throws still leaves the player
    // marked closed.
    m_opened = false;
    m_paused = false;
    m_playing = false;
    m_playedXTimes = 0;
    m_exports->close();
    checkError();
}

int TMPEGPlayer::GetPlayerMode() {
    requireLoaded();
    const int mode = m_exports->getPlayerMode();
    checkError();
    return mode;
}

int TMPEGPlayer::GetCurrentPos() {
    requireLoaded();
    const int pos = m_exports->getCurrentPos();
    checkError();
    return pos;
}

int TMPEGPlayer::GetLength() {
    requireLoaded();
    const int length = m_exports->getLength();
    checkError();
    return length;
}

void TMPEGPlayer::UpdatePosition() {
    // Also ends polling once playback has stopped or the stream was closed by another call.
    if (!m_opened || !m_playing) {
        if (m_timer) m_timer->setEnabled(false);
        return;
    }
    int pos = GetCurrentPos();
    // A position past the known length is reported as 0.
    if (pos > m_length) pos = 0;
    if (OnPosUpdate) OnPosUpdate(*this, pos, m_length);
    if (EndReached()) {
        m_timer->setEnabled(false);
        m_playing = false;
        if (OnPlayEnd) {
            // The byte is cleared only when a handler takes the event; without one EndReached
            // stays true, and Stop and SetPaused keep refusing.
            std::atomic_ref<unsigned char>(m_endReached).store(0);
            OnPlayEnd(*this);
        }
    }
}

// Each callback casts the user pointer back to the player and forwards to its handler; with no
// handler it answers a null context, false or -1.
void TMPEGPlayer::openStream(void* user, bool* nonseekable, void** context) {
    auto* self = static_cast<TMPEGPlayer*>(user);
    if (self->OnOpenStream) {
        // The handler sets the seekable flag and the context through the references it receives.
        self->OnOpenStream(*nonseekable, *context);
    } else {
        *context = nullptr;
    }
}

void TMPEGPlayer::closeStream(void* user, void* context) {
    auto* self = static_cast<TMPEGPlayer*>(user);
    if (self->OnCloseStream) self->OnCloseStream(context);
}

void TMPEGPlayer::restartStream(void* user, void* context, bool* res) {
    auto* self = static_cast<TMPEGPlayer*>(user);
    if (self->OnRestartStream) {
        self->OnRestartStream(context, *res);
    } else {
        *res = false;
    }
}

void TMPEGPlayer::readStream(void* user, void* context, void* buffer, std::uint32_t toRead,
                             std::uint32_t* read, bool* res) {
    auto* self = static_cast<TMPEGPlayer*>(user);
    if (self->OnReadStream) {
        self->OnReadStream(context, buffer, toRead, *read, *res);
    } else {
        *res = false;
    }
}

void TMPEGPlayer::seekStream(void* user, void* context, std::int32_t distance,
                             std::uint32_t moveMethod, std::int32_t* res) {
    auto* self = static_cast<TMPEGPlayer*>(user);
    if (self->OnSeekStream) {
        self->OnSeekStream(context, distance, moveMethod, *res);
    } else {
        *res = -1;
    }
}

void TMPEGPlayer::getStreamSize(void* user, void* context, std::int32_t* res) {
    auto* self = static_cast<TMPEGPlayer*>(user);
    if (self->OnGetStreamSize) {
        self->OnGetStreamSize(context, *res);
    } else {
        *res = -1;
    }
}

}  // namespace music
