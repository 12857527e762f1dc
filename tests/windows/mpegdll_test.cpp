// mpegdll.dll on Windows, loaded by the MPEG player component: its exports by their plain names,
// real MP3 files decoded by the system's audio compression manager to PCM files of the track's
// length, and a track played to its end on the sound device with its end reported once.

#include <gtest/gtest.h>
#include <windows.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "mpegdll/mpegdll_api.h"
#include "music/manual_timer.h"
#include "music/mpeg_player.h"
#include "platform/shared_library.h"

namespace {

using music::TMPEGPlayer;
using music::TOutputDevice;
using music_test::ManualTimers;

constexpr const char* kExports[] = {
    "init", "deinit", "Open", "Pause", "Restart", "Stop", "SetPriority", "SetOutputDevice",
    "Play", "Close", "GetFrequency", "GetBitrate", "GetLayer", "GetPlayerMode", "GetCurrentPos",
    "GetLength", "ResetPlayerMode", "Seek", "LastError"};

std::string tempFile(const char* name) {
    char folder[MAX_PATH];
    GetTempPathA(MAX_PATH, folder);
    return std::string(folder) + "mpegdll-test-" + std::to_string(GetCurrentProcessId()) + name;
}

std::vector<std::int16_t> readPcm(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::int16_t> samples;
    std::int16_t s;
    while (in.read(reinterpret_cast<char*>(&s), 2)) samples.push_back(s);
    return samples;
}

// Rising zero crossings per second of the first channel, over the middle half of the track
// (the decoder's delay is near-silence whose noise crosses zero at random).
double toneFrequency(const std::vector<std::int16_t>& pcm, int channels, int rate) {
    const std::size_t frames = pcm.size() / channels;
    const std::size_t first = frames / 4 + 1;
    const std::size_t last = frames * 3 / 4;
    std::size_t crossings = 0;
    for (std::size_t i = first; i < last; ++i) {
        if (pcm[(i - 1) * channels] < 0 && pcm[i * channels] >= 0) ++crossings;
    }
    return last > first ? double(crossings) * rate / double(last - first) : 0;
}

TEST(MpegDllTest, ExportsAllNineteenNamesUndecorated) {
    platform::SharedLibrary library = platform::SharedLibrary::ofProgram(mpegdll::kLibraryFileName);
    ASSERT_TRUE(library.loaded());
    for (const char* name : kExports) {
        EXPECT_NE(library.function<void (*)()>(name), nullptr) << name;
    }
    EXPECT_EQ(std::size(kExports), 19u);
}

// A track as the test script made it (or the demo's), with what it must decode to.
struct Track {
    const char* variable;  // the environment variable holding its path
    int rate;
    int channels;
    double seconds;  // the audio the encoder was given
    double tone;     // its frequency, 0 when it is no pure tone
};

class MpegDllPlayTest : public testing::TestWithParam<Track> {
protected:
    ManualTimers timers;
    TMPEGPlayer player{timers.factory()};
    int ends = 0;
    std::string path;

    void SetUp() override {
        const char* value = std::getenv(GetParam().variable);
        if (!value || !*value) GTEST_SKIP() << GetParam().variable << " is not set";
        path = value;
        player.setUseTimer(true);
        player.setTimerFreq(50);
        player.OnPlayEnd = [this](TMPEGPlayer&) { ++ends; };
        player.LoadDecoder();
        player.setStreamName(path);
    }

    // Fires the poll timer until the end is reported (bounded so a hang fails instead of
    // stalling), then a few times more: a second report would come there.
    void playToEnd() {
        player.Open();
        player.Play();
        for (int i = 0; i < 3000 && ends == 0; ++i) {
            Sleep(20);
            timers.last->fire();
        }
        for (int i = 0; i < 5; ++i) {
            Sleep(20);
            timers.last->fire();
            player.UpdatePosition();
        }
    }
};

TEST_P(MpegDllPlayTest, DecodesTheWholeTrackToPcm) {
    const Track& track = GetParam();
    const std::string out = tempFile("out.pcm");
    player.setOutFilename(out);
    player.setOutputDevice(TOutputDevice::pcmfile);
    playToEnd();
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(player.GetPlayerMode(), mpegdll::kModeEnded);
    const std::vector<std::int16_t> pcm = readPcm(out);
    std::remove(out.c_str());
    // Every sample the encoder was given comes out (the encoder adds its delay and padding),
    // and no more than the frames hold.
    const std::int64_t frames = std::int64_t(pcm.size()) / track.channels;
    const std::int64_t given = std::int64_t(track.seconds * track.rate);
    const std::int64_t held = std::int64_t(player.GetLength()) * track.rate / 1000;
    EXPECT_GE(frames, given) << "of " << held;
    EXPECT_LE(frames, held + track.rate / 1000);
    if (track.tone > 0) {
        EXPECT_NEAR(toneFrequency(pcm, track.channels, track.rate), track.tone, track.tone / 50);
    }
}

TEST_P(MpegDllPlayTest, DecodesFromAStartToAnEndPosition) {
    const Track& track = GetParam();
    const std::string out = tempFile("part.pcm");
    player.setOutFilename(out);
    player.setOutputDevice(TOutputDevice::pcmfile);
    player.setStartPos(1000);
    player.setEndPos(2500);
    playToEnd();
    EXPECT_EQ(ends, 1);
    const std::vector<std::int16_t> pcm = readPcm(out);
    std::remove(out.c_str());
    // Cut inside frames to the sample.
    EXPECT_EQ(std::int64_t(pcm.size()) / track.channels, std::int64_t(track.rate) * 3 / 2);
}

TEST_P(MpegDllPlayTest, AStoppedTrackReportsNoEnd) {
    player.setOutputDevice(TOutputDevice::wavemapper);
    player.Open();
    player.Play();
    player.Stop();
    for (int i = 0; i < 5; ++i) {
        Sleep(20);
        player.UpdatePosition();
    }
    EXPECT_EQ(ends, 0);
    EXPECT_EQ(player.GetPlayerMode(), mpegdll::kModeStopped);
}

TEST_P(MpegDllPlayTest, PlaysToItsEndOnTheSoundDeviceWithOneEndReport) {
    player.setOutputDevice(TOutputDevice::wavemapper);
    playToEnd();
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(player.Playing());
    EXPECT_EQ(player.GetPlayerMode(), mpegdll::kModeEnded);
    EXPECT_GE(player.GetCurrentPos(), player.GetLength() - 100);
}

INSTANTIATE_TEST_SUITE_P(Tracks, MpegDllPlayTest,
                         testing::Values(Track{"IMAGESAVER_TEST_MP3_22K", 22050, 2, 3.0, 440},
                                         Track{"IMAGESAVER_TEST_MP3_DEMO", 32000, 2, 4.0, 0}),
                         [](const auto& info) {
                             return std::string(info.param.rate == 22050 ? "Tone22k" : "Demo");
                         });

}  // namespace
