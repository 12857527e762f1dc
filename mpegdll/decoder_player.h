#pragma once

#include <mpg123.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "mpegdll/audio_out.h"
#include "mpegdll/length_scan.h"
#include "mpegdll/mpegdll_api.h"
#include "mpegdll/player_control.h"

namespace mpegdll {

// The one player of the library: a file or host stream decoded by libmpg123 on a thread of its
// own and written to the sound server (ALSA where none answers) or a raw PCM file. A device
// that goes away in the middle of a track is waited for: the track goes on where it was once
// a device opens again.
//
// The host calls every member from one thread. The decoder thread owns the decoder and output
// handles while it runs; every member that touches them stops and joins it first, so the two
// never use a handle at the same time. Between them only the control flags (under m_mutex),
// the position and the host's end byte (atomics) are shared.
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
    // Stream-mode reader hooks for libmpg123.
    static mpg123_ssize_t readHook(void* handle, void* buffer, size_t bytes);
    static off_t seekHook(void* handle, off_t offset, int whence);

    bool openInput(const char* name);
    bool startOutput();
    void startWorker();
    void stopWorker();
    void decodeLoop();
    void finishTrack();
    // After a failed write: reopens the device until it opens (true) or a stop comes (false).
    bool waitForOutput();
    std::int64_t msToFrames(std::int64_t ms) const { return ms * m_rate / 1000; }

    mpg123_handle* m_decoder = nullptr;
    AudioOut m_output;
    std::string m_title;  // the stream's name on the sound server
    bool m_inputOpen = false;
    bool m_outputStarted = false;
    bool m_playedOnce = false;
    std::int32_t m_device = kDefaultAudioDevice;
    std::string m_outFile;
    long m_rate = 0;
    int m_channels = 0;
    int m_encoding = 0;
    std::int64_t m_lengthFrames = 0;  // the estimate until the scan has the exact length
    std::unique_ptr<LengthScan> m_lengthScan;
    std::int64_t m_startFrame = 0;
    std::int64_t m_endFrame = 0;  // 0 = to the end
    unsigned char* m_endByte = nullptr;

    bool m_fromStream = false;
    bool m_nonseekable = false;
    void* m_streamContext = nullptr;
    StreamCallbacks m_stream;

    std::atomic<std::int64_t> m_positionFrames{0};
    std::thread m_worker;
};

}  // namespace mpegdll
