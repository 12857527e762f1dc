// The real decoder library (libmpegdll.so on libmpg123/libout123) driven through the MPEG player
// component: tones made by lame decoded to PCM files, its thread against pause, restart, stop
// and close, a missing sound device, and broken input.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <thread>

#include "music/mpeg_player.h"
#include "music_support.h"

namespace {

using music::TMPEGError;
using music::TMPEGPlayer;
using music::TOutputDevice;
using namespace music_test;
using namespace std::chrono_literals;

std::size_t countEntries(const char* folder) {
    std::size_t n = 0;
    for ([[maybe_unused]] auto& e : fs::directory_iterator(folder)) ++n;
    return n;
}
// The process's threads; a first thread is made and joined beforehand so that helper threads
// that runtimes start with the first thread (ThreadSanitizer's) are already counted.
std::size_t threadCount() {
    std::thread([] {}).join();
    return countEntries("/proc/self/task");
}
std::size_t openFileCount() { return countEntries("/proc/self/fd"); }

class MpegDecoderTest : public testing::Test {
protected:
    TempFolder temp;
    ManualTimers timers;
    std::unique_ptr<TMPEGPlayer> player;
    int ends = 0;

    void SetUp() override {
        if (!haveTool("lame")) GTEST_SKIP() << "lame is not installed";
        player = makePlayer(temp.file("out.pcm"));
    }
    std::unique_ptr<TMPEGPlayer> makePlayer(const std::string& outFile) {
        auto p = std::make_unique<TMPEGPlayer>(timers.factory());
        p->setPathToDLL(realDecoderFolder());
        p->setUseTimer(true);
        p->setTimerFreq(1000);
        p->setOutFilename(outFile);
        p->setOutputDevice(outFile.empty() ? TOutputDevice::wavemapper : TOutputDevice::pcmfile);
        p->OnPlayEnd = [this](TMPEGPlayer&) { ++ends; };
        p->LoadDecoder();
        return p;
    }
    std::string tone(const std::string& name, double frequency, double seconds) {
        const std::string path = temp.file(name);
        EXPECT_TRUE(writeTone(path, frequency, seconds));
        return path;
    }
    // Waits until the end was reported once more than `before`: the library's thread sets the
    // end byte, the timer reports it (a short track may be over when Play runs its first poll).
    bool playToEnd(TMPEGPlayer& p, int before) {
        for (int i = 0; i < 500 && ends == before; ++i) {
            if (p.EndReached()) {
                timers.last->fire();
            } else {
                std::this_thread::sleep_for(10ms);
            }
        }
        return ends > before;
    }
};

TEST_F(MpegDecoderTest, AToneDecodesToPcmOfTheRightLengthAndPitch) {
    for (double frequency : {440.0, 1000.0}) {
        SCOPED_TRACE(frequency);
        const int endsBefore = ends;
        player->setStreamName(tone("tone.mp3", frequency, 0.4));
        player->Open();
        EXPECT_NEAR(player->Length(), 400, 30);  // milliseconds, from a full scan
        const int before = ends;
        player->Play();
        ASSERT_TRUE(playToEnd(*player, before));
        EXPECT_EQ(ends, endsBefore + 1);
        EXPECT_FALSE(player->Playing());
        EXPECT_EQ(player->GetPlayerMode(), mpegdll::kModeEnded);
        EXPECT_NEAR(player->GetCurrentPos(), 400, 30);

        const auto pcm = readSamples(temp.file("out.pcm"));
        // lame's delay and padding are removed by the gapless information it writes.
        EXPECT_NEAR(double(pcm.size()) / 2, 0.4 * 44100, 1152);
        EXPECT_NEAR(zeroCrossingFrequency(pcm, 2, 44100), frequency, frequency * 0.01);
        fs::remove(temp.file("out.pcm"));
    }
}

TEST_F(MpegDecoderTest, TheExactLengthOfAVbrTrackWithoutItsHeaderArrivesAfterOpen) {
    // 2 s of silence, then 10 s of noise, VBR without the header that tells the length: an
    // estimate from the first frames is far off, the scan behind Open finds the exact length.
    const std::string wav = temp.file("noise.wav");
    {
        writeToneWav(wav, 0, 12.0);
        std::fstream out(wav, std::ios::in | std::ios::out | std::ios::binary);
        std::mt19937 random(7);
        out.seekp(44 + 2 * 44100 * 4);
        for (int i = 0; i < 10 * 44100 * 2; ++i) {
            const auto sample = std::int16_t(int(random() % 16000) - 8000);
            out.write(reinterpret_cast<const char*>(&sample), 2);
        }
    }
    const std::string mp3 = temp.file("noise.mp3");
    ASSERT_TRUE(run("lame --quiet -t -V 2 '" + wav + "' '" + mp3 + "'"));
    player->setStreamName(mp3);
    player->Open();
    int length = player->GetLength();
    for (int i = 0; i < 1000 && std::abs(length - 12000) > 60; ++i) {
        std::this_thread::sleep_for(10ms);
        length = player->GetLength();
    }
    EXPECT_NEAR(length, 12000, 60);
    player->Close();
}

TEST_F(MpegDecoderTest, PlayAfterTheEndRestartsTheSameTrack) {
    player->setStreamName(tone("tone.mp3", 440, 0.3));
    player->Play();
    ASSERT_TRUE(playToEnd(*player, 0));
    player->Play();  // restart: the output starts afresh
    ASSERT_TRUE(playToEnd(*player, 1));
    EXPECT_EQ(ends, 2);
    EXPECT_EQ(player->PlayedXTimes(), 3);
    EXPECT_NEAR(double(readSamples(temp.file("out.pcm")).size()) / 2, 0.3 * 44100, 1152);
}

// A stream whose reads wait at a gate keeps the decoder thread inside the track.
struct GatedStream {
    std::vector<char> bytes;
    std::size_t offset = 0;
    std::mutex mutex;
    std::condition_variable cv;
    bool armed = false;  // the gate holds reads past the first 4 KiB only once armed
    bool open = false;

    void attach(TMPEGPlayer& p) {
        p.setFromStream(true);
        p.OnOpenStream = [this](bool& nonseekable, void*& context) {
            nonseekable = false;
            context = this;
            offset = 0;
        };
        p.OnGetStreamSize = [this](void*, std::int32_t& res) { res = std::int32_t(bytes.size()); };
        p.OnSeekStream = [this](void*, std::int32_t distance, std::uint32_t method,
                                std::int32_t& res) {
            const std::int64_t base = method == 0 ? 0 : method == 1 ? offset : bytes.size();
            const std::int64_t target = base + distance;
            if (target < 0 || target > std::int64_t(bytes.size())) return void(res = -1);
            offset = std::size_t(target);
            res = std::int32_t(target);
        };
        p.OnReadStream = [this](void*, void* buffer, std::uint32_t n, std::uint32_t& read,
                                bool& res) {
            std::unique_lock lock(mutex);
            if (armed && offset > 4096) cv.wait(lock, [this] { return open; });
            read = std::uint32_t(std::min<std::size_t>(n, bytes.size() - offset));
            std::memcpy(buffer, bytes.data() + offset, read);
            offset += read;
            res = true;
        };
    }
    void release() {
        std::lock_guard lock(mutex);
        open = true;
        cv.notify_all();
    }
};

TEST_F(MpegDecoderTest, AStreamPlaysThroughTheHostsReadsAndReportsPlayingMode) {
    GatedStream stream;
    std::ifstream in(tone("tone.mp3", 440, 0.5), std::ios::binary);
    stream.bytes.assign(std::istreambuf_iterator<char>(in), {});
    stream.attach(*player);
    player->Open();
    EXPECT_NEAR(player->Length(), 500, 30);
    {
        std::lock_guard lock(stream.mutex);
        stream.armed = true;
    }
    // Whatever happens below, the gate opens and the player lets go of the stream first.
    struct Release {
        GatedStream& stream;
        TMPEGPlayer& player;
        ~Release() {
            stream.release();
            player.Close();
        }
    } release{stream, *player};
    player->Play();
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(player->GetPlayerMode(), mpegdll::kModePlaying);
    EXPECT_FALSE(player->EndReached());
    stream.release();
    ASSERT_TRUE(playToEnd(*player, 0));
    const auto pcm = readSamples(temp.file("out.pcm"));
    EXPECT_NEAR(double(pcm.size()) / 2, 0.5 * 44100, 1152);
    EXPECT_NEAR(zeroCrossingFrequency(pcm, 2, 44100), 440, 5);
}

// Pause, resume, restart, stop and close at arbitrary moments of the decoder thread: no
// deadlock, no race (ThreadSanitizer), no thread or file left behind.
TEST_F(MpegDecoderTest, ControlCallsAtAnyMomentLeaveNothingBehind) {
    const std::string track = tone("long.mp3", 440, 1.0);
    const std::size_t threads = threadCount();
    const std::size_t files = openFileCount();
    std::mt19937 random(12);
    for (int round = 0; round < 40; ++round) {
        player->setStreamName(track);
        player->Open();
        player->Play();
        for (int step = 0; step < 4; ++step) {
            std::this_thread::sleep_for(std::chrono::microseconds(random() % 3000));
            try {
                switch (random() % 5) {
                    case 0: player->SetPaused(true); break;
                    case 1: player->Play(); break;  // resumes, or restarts after the end
                    case 2: player->Restart(); break;
                    case 3: player->Stop(); break;
                    case 4: player->GetCurrentPos(); break;
                }
            } catch (const TMPEGError& e) {
                EXPECT_EQ(e.ErrorCode(), 2) << e.what();  // only "Incorrect mode" is expected
            }
        }
        if (round % 2) player->Close();
    }
    player->Close();
    EXPECT_EQ(threadCount(), threads);
    EXPECT_EQ(openFileCount(), files);
}

// Restores an environment variable when it goes.
struct ScopedEnv {
    std::string name;
    std::optional<std::string> old;
    ScopedEnv(const char* n, const std::string& value) : name(n) {
        if (const char* v = std::getenv(n)) old = v;
        setenv(n, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (old) {
            setenv(name.c_str(), old->c_str(), 1);
        } else {
            unsetenv(name.c_str());
        }
    }
};

TEST_F(MpegDecoderTest, WithoutASoundDevicePlayFailsWithCodeFive) {
    const std::string emptyConfig = temp.file("alsa.conf");
    std::ofstream(emptyConfig).put('\n');
    ScopedEnv pulse("PULSE_SERVER", "unix:" + temp.file("no-such-socket"));
    ScopedEnv alsa("ALSA_CONFIG_PATH", emptyConfig);
    auto onDevice = makePlayer("");
    const std::size_t threads = threadCount();
    onDevice->setStreamName(tone("tone.mp3", 440, 0.3));
    onDevice->Open();
    const auto started = std::chrono::steady_clock::now();
    try {
        onDevice->Play();
        FAIL() << "played without a sound device";
    } catch (const TMPEGError& e) {
        EXPECT_EQ(e.ErrorCode(), 5);
        EXPECT_STREQ(e.what(), "Output device failure");
    }
    EXPECT_LT(std::chrono::steady_clock::now() - started, 10s);
    EXPECT_FALSE(onDevice->Playing());
    EXPECT_EQ(threadCount(), threads);
}

TEST_F(MpegDecoderTest, BrokenInputEndsThatTrackCleanly) {
    const std::size_t threads = threadCount();
    const std::size_t files = openFileCount();

    // Not audio at all: the open fails.
    const std::string text = temp.file("notes.mp3");
    std::ofstream(text) << std::string(5000, 'x');
    player->setStreamName(text);
    EXPECT_EQ(0, [&] {
        try {
            player->Open();
        } catch (const TMPEGError& e) {
            return e.ErrorCode() - 3;
        }
        return -1;
    }());
    EXPECT_FALSE(player->Opened());

    // Deleted before its turn: the open fails.
    const std::string gone = tone("gone.mp3", 440, 0.2);
    fs::remove(gone);
    player->setStreamName(gone);
    EXPECT_THROW(player->Open(), TMPEGError);

    // Cut in the middle: what is there plays, then the end comes as usual.
    const std::string whole = tone("whole.mp3", 440, 0.6);
    const std::string cut = temp.file("cut.mp3");
    fs::copy_file(whole, cut);
    fs::resize_file(cut, fs::file_size(whole) / 2);
    player->setStreamName(cut);
    player->Open();
    player->Play();
    ASSERT_TRUE(playToEnd(*player, 0));
    EXPECT_EQ(ends, 1);
    const auto pcm = readSamples(temp.file("out.pcm"));
    EXPECT_GT(pcm.size(), 0u);
    EXPECT_LT(double(pcm.size()) / 2, 0.45 * 44100);

    player->Close();
    EXPECT_EQ(threadCount(), threads);
    EXPECT_EQ(openFileCount(), files);
}

}  // namespace
