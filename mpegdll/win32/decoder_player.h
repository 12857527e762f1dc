#pragma once

#include <windows.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "mpegdll/mp3_frames.h"
#include "mpegdll/mpegdll_api.h"
#include "mpegdll/player_control.h"

namespace mpegdll {

// The one player of the library on Windows: the whole track is read into memory and indexed by
// its frame headers; a thread of its own converts the frames to PCM through the audio
// compression manager and writes them to the wave output (or to a raw PCM file).
//
// The host calls every member from one thread. The worker owns the converter and the output
// while it runs; every member that changes the track stops and joins it first. Between them
// only the control flags (under m_mutex), the position and the host's end byte (atomics) are
// shared.
class DecoderPlayer : public PlayerControl {
public:
    DecoderPlayer() = default;
    ~DecoderPlayer();
    DecoderPlayer(const DecoderPlayer&) = delete;
    DecoderPlayer& operator=(const DecoderPlayer&) = delete;

    // Each call first clears the error that lastError() reports afterwards.
    bool init();
    void deinit();
    void open(const char* name, bool fromStream, const StreamCallbacks& callbacks);
    std::int32_t play(std::int32_t startMs, std::int32_t endMs, unsigned char* endByte);
    void restart();
    void stop();
    void close();
    void setOutputDevice(std::int32_t device, const char* fileName);
    std::int32_t frequency();
    std::int32_t bitrate();
    std::int32_t layer();
    std::int32_t currentPos();
    std::int32_t length();
    void seek(std::int32_t positionMs);

private:
    bool readStream();
    bool openOutput();
    void closeOutput();
    bool startWorker(std::int64_t fromSample);
    void stopWorker();
    void decodeLoop(std::int64_t fromSample);
    bool deliver(const std::uint8_t* pcm, std::size_t bytes);
    bool waitForBuffer(WAVEHDR& header);
    void finishTrack();
    std::int64_t msToSamples(std::int64_t ms) const;

    bool m_initialised = false;
    std::int32_t m_device = kDefaultAudioDevice;
    std::string m_outFile;

    std::vector<std::uint8_t> m_data;  // the whole track
    FrameIndex m_index;
    bool m_open = false;
    bool m_playedOnce = false;
    std::int64_t m_startSample = 0;
    std::int64_t m_endSample = 0;  // 0 = to the end
    unsigned char* m_endByte = nullptr;

    bool m_fromStream = false;
    bool m_nonseekable = false;
    void* m_streamContext = nullptr;
    StreamCallbacks m_stream;

    // The output, opened by startWorker and closed by the worker as it ends.
    HWAVEOUT m_waveOut = nullptr;
    HANDLE m_waveEvent = nullptr;
    HANDLE m_pcmFile = INVALID_HANDLE_VALUE;
    std::vector<WAVEHDR> m_waveHeaders;
    std::vector<std::vector<char>> m_waveBuffers;
    std::size_t m_nextBuffer = 0;

    std::atomic<std::int64_t> m_positionSamples{0};
    std::thread m_worker;
};

}  // namespace mpegdll
