#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "mpegdll/mpegdll_api.h"
#include "music/mpeg_error.h"
#include "music/poll_timer.h"
#include "platform/shared_library.h"

namespace music {

enum class TPlayPriority { Idle, Lowest, BelowNormal, Normal, AboveNormal, Highest, TimeCritical };
enum class TOutputDevice { wavemapper, pcmfile };

// Plays MP3 through the decoder library (mpegdll_api.h), loaded at run time. The library plays
// on its own thread after "Play" returns and sets the end byte when done; the component polls
// that byte on a timer of the UI thread and reports OnPlayEnd there. Every library call is
// followed by "LastError", and a code above 0 is thrown as TMPEGError.
class TMPEGPlayer {
public:
    // Longest names the library's fixed buffers take (512 and 260 bytes with the terminator).
    static constexpr std::size_t kMaxStreamName = 511;
    static constexpr std::size_t kMaxOutFilename = 259;

    using TPosUpdateEvent = std::function<void(TMPEGPlayer& Sender, int Pos, int Len)>;
    using TNotifyEvent = std::function<void(TMPEGPlayer& Sender)>;
    // Stream events (FromStream); without a handler each callback writes its default.
    using TOpenStreamEvent = std::function<void(bool& Nonseekable, void*& Context)>;
    using TCloseStreamEvent = std::function<void(void* Context)>;
    using TRestartStreamEvent = std::function<void(void* Context, bool& res)>;
    using TReadStreamEvent = std::function<void(void* Context, void* read_buffer,
                                                std::uint32_t nNumberOfBytesToRead,
                                                std::uint32_t& nNumberOfBytesRead, bool& res)>;
    using TSeekStreamEvent = std::function<void(void* Context, std::int32_t numbytes,
                                                std::uint32_t MoveMethod, std::int32_t& res)>;
    using TGetStreamSizeEvent = std::function<void(void* Context, std::int32_t& res)>;

    explicit TMPEGPlayer(PollTimerFactory timers);
    virtual ~TMPEGPlayer();
    TMPEGPlayer(const TMPEGPlayer&) = delete;
    TMPEGPlayer& operator=(const TMPEGPlayer&) = delete;

    // Properties.
    bool Seekable() const { return m_seekable; }
    void setSeekable(bool value) { m_seekable = value; }
    bool FromStream() const { return m_fromStream; }
    void setFromStream(bool value) { m_fromStream = value; }
    TPlayPriority PlayerPriority() const;
    void setPlayerPriority(TPlayPriority value);
    bool UseTimer() const { return m_useTimer; }
    void setUseTimer(bool value);
    int TimerFreq() const { return m_timerFreq; }
    void setTimerFreq(int milliseconds);
    bool AutoPlay() const { return m_autoPlay; }
    void setAutoPlay(bool value) { m_autoPlay = value; }
    const std::string& StreamName() const { return m_streamName; }
    void setStreamName(const std::string& name);
    TOutputDevice OutputDevice() const { return m_outputDevice; }
    void setOutputDevice(TOutputDevice device);
    const std::string& OutFilename() const { return m_outFilename; }
    void setOutFilename(const std::string& name) { m_outFilename = name; }
    const std::string& PathToDLL() const { return m_pathToDll; }
    void setPathToDLL(const std::string& folder) { m_pathToDll = folder; }
    int StartPos() const { return m_startPos; }
    void setStartPos(int value) { m_startPos = value; }
    int EndPos() const { return m_endPos; }
    void setEndPos(int value) { m_endPos = value; }
    int PlayedXTimes() const { return m_playedXTimes; }

    TOpenStreamEvent OnOpenStream;
    TCloseStreamEvent OnCloseStream;
    TRestartStreamEvent OnRestartStream;
    TGetStreamSizeEvent OnGetStreamSize;
    TSeekStreamEvent OnSeekStream;
    TReadStreamEvent OnReadStream;
    TPosUpdateEvent OnPosUpdate;
    TNotifyEvent OnPlayEnd;

    // Operations.
    void LoadDecoder();
    void Open();
    void Play();
    void SetPaused(bool Value);
    void Stop();
    void Restart();
    void Close();
    int GetPlayerMode();
    int GetCurrentPos();
    int GetLength();
    // The timer's handler: reports the position and, once the end byte is set, the end.
    virtual void UpdatePosition();

    // State, for the music module and tests.
    bool Loaded() const { return m_library.loaded(); }
    bool Opened() const { return m_opened; }
    bool Playing() const { return m_playing; }
    bool Paused() const { return m_paused; }
    bool EndReached() const;
    int Length() const { return m_length; }
    const PollTimer* Timer() const { return m_timer.get(); }

private:
    struct Exports;

    void requireLoaded() const;
    void checkError();
    void startedPlaying();
    int timerInterval() const { return m_useTimer ? m_timerFreq : 0; }

    // Stream callbacks handed to the library; `user` is the component.
    static void openStream(void* user, bool* nonseekable, void** context);
    static void closeStream(void* user, void* context);
    static void restartStream(void* user, void* context, bool* res);
    static void readStream(void* user, void* context, void* buffer, std::uint32_t toRead,
                           std::uint32_t* read, bool* res);
    static void seekStream(void* user, void* context, std::int32_t distance,
                           std::uint32_t moveMethod, std::int32_t* res);
    static void getStreamSize(void* user, void* context, std::int32_t* res);

    PollTimerFactory m_timerFactory;
    platform::SharedLibrary m_library;
    std::unique_ptr<Exports> m_exports;
    std::unique_ptr<PollTimer> m_timer;

    bool m_seekable = false;
    bool m_fromStream = false;
    std::int32_t m_priority = 0;
    bool m_useTimer = false;
    int m_timerFreq = 0;
    bool m_autoPlay = false;
    std::string m_streamName;
    TOutputDevice m_outputDevice = TOutputDevice::wavemapper;
    std::int32_t m_deviceCode = mpegdll::kDefaultAudioDevice;
    std::string m_outFilename;
    std::string m_pathToDll;
    int m_startPos = 0;
    int m_endPos = 0;
    int m_playedXTimes = 0;

    bool m_opened = false;
    bool m_playing = false;
    bool m_paused = false;
    // Written by the library's thread, read and cleared here: accessed atomically.
    unsigned char m_endReached = 0;
    int m_length = 0;
    std::int32_t m_lastError = 0;
};

}  // namespace music
