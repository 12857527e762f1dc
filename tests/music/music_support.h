#pragma once

// Shared pieces of the music tests: a hand-driven poll timer, the fake decoder library's
// controls, a fake media player, tone files and their analysis.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "music/media_player.h"
#include "music/manual_timer.h"
#include "music/tone_wav.h"
#include "music/poll_timer.h"
#include "platform/shared_library.h"

namespace music_test {

namespace fs = std::filesystem;

inline std::string fakeDecoderFolder() { return IMAGESAVER_TEST_LIBS "/mpeg-fake"; }
inline std::string noSeekDecoderFolder() { return IMAGESAVER_TEST_LIBS "/mpeg-no-seek"; }
inline std::string realDecoderFolder() { return IMAGESAVER_LIB_DIR; }

// The controls of the fake decoder library (the same loaded object the player uses).
struct FakeDecoder {
    platform::SharedLibrary lib{fakeDecoderFolder() + "/libmpegdll.so"};
    void (*reset)() = lib.function<void (*)()>("fake_reset");
    const char* (*log)() = lib.function<const char* (*)()>("fake_log");
    void (*clearLog)() = lib.function<void (*)()>("fake_clear_log");
    void (*failAfter)(const char*, std::int32_t) =
        lib.function<void (*)(const char*, std::int32_t)>("fake_fail_after");
    void (*setInit)(std::int32_t) = lib.function<void (*)(std::int32_t)>("fake_set_init");
    void (*setPlayResult)(std::int32_t) =
        lib.function<void (*)(std::int32_t)>("fake_set_play_result");
    void (*setPosition)(std::int32_t, std::int32_t) =
        lib.function<void (*)(std::int32_t, std::int32_t)>("fake_set_position");
    void (*finish)() = lib.function<void (*)()>("fake_finish");
    const char* (*openName)() = lib.function<const char* (*)()>("fake_open_name");
    const char* (*outName)() = lib.function<const char* (*)()>("fake_out_name");
    std::int32_t (*device)() = lib.function<std::int32_t (*)()>("fake_device");
    void* (*user)() = lib.function<void* (*)()>("fake_user");
    void (*callbacks)(void**) = lib.function<void (*)(void**)>("fake_callbacks");

    FakeDecoder() {
        if (!lib.loaded() || !reset) throw std::runtime_error("fake decoder library missing");
        reset();
    }
    std::string calls() const { return log(); }
};

// A media player that records what it is asked and ends tracks when told.
class FakeMediaPlayer final : public music::MediaPlayer {
public:
    std::vector<std::string>* played = nullptr;  // every file Play started
    bool notifyOnStop = true;                   // as the Windows player does
    std::function<bool(const std::string&)> canOpen = [](const std::string&) { return true; };

    void Close() override { m_playing = false; }
    void SetFileName(const std::string& path) override { m_file = path; }
    void Open() override {
        if (!canOpen(m_file)) throw std::runtime_error("cannot open");
    }
    void Play() override {
        m_playing = true;
        if (played) played->push_back(m_file);
    }
    void Stop() override {
        m_playing = false;
        if (notifyOnStop && OnNotify) OnNotify();
    }
    bool Playing() const override { return m_playing; }
    // The track ran to its end.
    void finish() {
        m_playing = false;
        if (OnNotify) OnNotify();
    }

private:
    std::string m_file;
    bool m_playing = false;
};

// A temporary folder removed with the test.
struct TempFolder {
    fs::path path;
    TempFolder() {
        char pattern[] = "/tmp/music-test-XXXXXX";
        path = mkdtemp(pattern);
    }
    ~TempFolder() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    std::string file(const std::string& name) const { return (path / name).string(); }
};

inline bool haveTool(const std::string& name) {
    return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

inline bool run(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

// A tone in the format of `path`'s extension, made from a WAV by lame or sox.
inline bool writeTone(const std::string& path, double frequency, double seconds) {
    const std::string ext = fs::path(path).extension().string();
    if (ext == ".wav") {
        writeToneWav(path, frequency, seconds);
        return true;
    }
    const std::string wav = path + ".src.wav";
    writeToneWav(wav, frequency, seconds);
    bool ok = false;
    if (ext == ".mp3") {
        ok = haveTool("lame") && run("lame --quiet -b 128 '" + wav + "' '" + path + "'");
    } else {
        ok = haveTool("sox") && run("sox '" + wav + "' '" + path + "'");
    }
    fs::remove(wav);
    return ok;
}

// A one-note General MIDI file: `note` held for `ticks` at 480 ticks per quarter, 120 bpm.
inline void writeMidi(const std::string& path, int note, int ticks) {
    auto vlq = [](std::vector<unsigned char>& v, std::uint32_t n) {
        unsigned char bytes[4];
        int count = 0;
        do {
            bytes[count++] = n & 0x7f;
            n >>= 7;
        } while (n);
        while (count--) v.push_back(bytes[count] | (count ? 0x80 : 0));
    };
    std::vector<unsigned char> track = {0x00, 0xC0, 0x00, 0x00, 0x90, (unsigned char)note, 100};
    vlq(track, std::uint32_t(ticks));
    track.insert(track.end(), {0x80, (unsigned char)note, 0, 0x00, 0xFF, 0x2F, 0x00});
    std::ofstream out(path, std::ios::binary);
    const unsigned char header[] = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xE0};
    out.write(reinterpret_cast<const char*>(header), sizeof header);
    const auto n = std::uint32_t(track.size());
    const unsigned char trackHeader[] = {'M', 'T', 'r', 'k', (unsigned char)(n >> 24),
                                         (unsigned char)(n >> 16), (unsigned char)(n >> 8),
                                         (unsigned char)n};
    out.write(reinterpret_cast<const char*>(trackHeader), sizeof trackHeader);
    out.write(reinterpret_cast<const char*>(track.data()), std::streamsize(track.size()));
}

inline std::vector<std::int16_t> readSamples(const std::string& path, std::size_t skipBytes = 0) {
    std::ifstream in(path, std::ios::binary);
    in.seekg(std::streamoff(skipBytes));
    std::vector<std::int16_t> samples;
    std::int16_t s;
    while (in.read(reinterpret_cast<char*>(&s), 2)) samples.push_back(s);
    return samples;
}

// The samples of a 16-bit WAV file's data chunk.
inline std::vector<std::int16_t> readWavSamples(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    char id[4];
    std::uint32_t size = 0;
    in.seekg(12);
    while (in.read(id, 4) && in.read(reinterpret_cast<char*>(&size), 4)) {
        if (std::string(id, 4) == "data") return readSamples(path, std::size_t(in.tellg()));
        in.seekg(size + (size & 1), std::ios::cur);
    }
    return {};
}

// Power of one frequency in a stretch of one channel of interleaved samples (Goertzel).
inline double tonePower(const std::vector<std::int16_t>& samples, int channels, std::size_t first,
                        std::size_t count, double frequency, int rate) {
    const double k = 2 * std::cos(2 * M_PI * frequency / rate);
    double s1 = 0, s2 = 0;
    for (std::size_t i = first; i < first + count && i * channels < samples.size(); ++i) {
        const double s0 = samples[i * channels] / 32768.0 + k * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    return (s1 * s1 + s2 * s2 - k * s1 * s2) / double(count);
}

// The frequency of a clean tone in one channel, from its rising zero crossings.
inline double zeroCrossingFrequency(const std::vector<std::int16_t>& samples, int channels,
                                    int rate) {
    std::size_t crossings = 0;
    const std::size_t frames = samples.size() / channels;
    for (std::size_t i = 1; i < frames; ++i) {
        if (samples[(i - 1) * channels] < 0 && samples[i * channels] >= 0) ++crossings;
    }
    return frames ? double(crossings) * rate / double(frames) : 0;
}

}  // namespace music_test
