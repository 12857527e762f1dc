// The media player on the media control interface, with the real Wine MCI drivers and a null
// sound device: tracks play to their end with the end notified once through the message loop;
// a stopped track notifies nothing; a file that is no media is refused at Open.

#include <gtest/gtest.h>
#include <windows.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>

#include "music/tone_wav.h"
#include "music/win32/mci_media_player.h"

namespace {

using music::MciMediaPlayer;

std::string tempFile(const std::string& name) {
    char folder[MAX_PATH];
    GetTempPathA(MAX_PATH, folder);
    return std::string(folder) + "mci-test-" + std::to_string(GetCurrentProcessId()) + name;
}

// Runs the thread's message loop for `rounds` waits of at most 20 ms each, or until `done`.
template <typename Done>
void pumpMessages(int rounds, Done done) {
    for (int i = 0; i < rounds && !done(); ++i) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    }
}

struct MediaCase {
    const char* name;
    const char* variable;  // an environment variable with the file, or nullptr for a WAV made here
};

class MciMediaPlayerTest : public testing::TestWithParam<MediaCase> {
protected:
    MciMediaPlayer player;
    int notifies = 0;
    std::string path;

    void SetUp() override {
        player.OnNotify = [this] { ++notifies; };
        if (GetParam().variable) {
            const char* value = std::getenv(GetParam().variable);
            if (!value || !*value) GTEST_SKIP() << GetParam().variable << " is not set";
            path = value;
        } else {
            path = tempFile("tone.wav");
            writeToneWav(path, 440, 1.0, 22050);
        }
    }
    void TearDown() override {
        player.Close();
        if (!GetParam().variable) std::remove(path.c_str());
    }
};

TEST_P(MciMediaPlayerTest, AStoppedTrackNotifiesNothing) {
    player.SetFileName(path);
    player.Open();
    player.Play();
    player.Stop();
    player.Close();
    EXPECT_FALSE(player.Playing());
    pumpMessages(25, [] { return false; });
    EXPECT_EQ(notifies, 0);
}

// Under Wine 8 the "mpegvideo" device plays an MP3 but never sends the end of its play, so
// the end is checked with the wave device; opening, playing and stopping with both.
class MciMediaPlayerEndTest : public MciMediaPlayerTest {};

TEST_P(MciMediaPlayerEndTest, PlaysToItsEndWithOneNotify) {
    player.SetFileName(path);
    player.Open();
    player.Play();
    EXPECT_TRUE(player.Playing());
    pumpMessages(3000, [&] { return notifies > 0; });
    pumpMessages(10, [] { return false; });  // a second notify would come here
    EXPECT_EQ(notifies, 1);
    EXPECT_FALSE(player.Playing());
}

const auto caseName = [](const auto& info) { return std::string(info.param.name); };
INSTANTIATE_TEST_SUITE_P(Media, MciMediaPlayerEndTest, testing::Values(MediaCase{"Wav", nullptr}),
                         caseName);
INSTANTIATE_TEST_SUITE_P(Media, MciMediaPlayerTest,
                         testing::Values(MediaCase{"Wav", nullptr},
                                         MediaCase{"Mp3", "IMAGESAVER_TEST_MP3_DEMO"}),
                         caseName);

TEST(MciMediaPlayerDevices, DeviceTypeByExtension) {
    EXPECT_STREQ(MciMediaPlayer::deviceTypeFor("a\\b.WAV"), L"waveaudio");
    EXPECT_STREQ(MciMediaPlayer::deviceTypeFor("song.mid"), L"sequencer");
    EXPECT_STREQ(MciMediaPlayer::deviceTypeFor("song.rmi"), L"sequencer");
    EXPECT_STREQ(MciMediaPlayer::deviceTypeFor("song.mp3"), L"mpegvideo");
    EXPECT_STREQ(MciMediaPlayer::deviceTypeFor("noextension"), L"mpegvideo");
}

TEST(MciMediaPlayerDevices, AFileThatIsNoMediaIsRefusedAtOpen) {
    const std::string path = tempFile("junk.wav");
    std::ofstream(path) << "not a wave file";
    MciMediaPlayer player;
    player.SetFileName(path);
    EXPECT_THROW(player.Open(), std::runtime_error);
    EXPECT_FALSE(player.Playing());
    player.SetFileName("");
    EXPECT_THROW(player.Open(), std::runtime_error);
    std::remove(path.c_str());
}

}  // namespace
