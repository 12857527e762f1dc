// The music end to end in a real Qt event loop: real players, real timers, real files. One test
// plays through a real sound server (PulseAudio with a null sink, started by the CI script)
// and records it; it is skipped when no server answers.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QTest>

#include <csignal>

#include "music/music_playback.h"
#include "music/qt/qt_media_player.h"
#include "music/qt/qt_poll_timer.h"
#include "music_support.h"

namespace {

using music::MusicPlayback;
using music::MusicSettings;
using namespace music_test;

QCoreApplication& application() {
    // The gstreamer back end must be chosen before the application object exists.
    setenv("QT_MEDIA_BACKEND", "gstreamer", 0);
    static int argc = 1;
    static char name[] = "music_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

std::unique_ptr<MusicPlayback> makeMusic(const std::string& decoderFolder) {
    music::MusicEnvironment env;
    env.timers = music::makeQtPollTimer;
    env.makeMediaPlayer = [] { return std::make_unique<music::QtMediaPlayer>(); };
    env.decoderFolder = decoderFolder;
    return std::make_unique<MusicPlayback>(std::move(env));
}

MusicSettings inOrder(std::vector<std::string> tracks) {
    MusicSettings s;
    s.PlayMusic = true;
    s.Music = std::move(tracks);
    return s;
}

// Runs the event loop until the playlist has run out (or, with `expectEnd` false, for the whole
// time); the tracks that came up, in order.
std::vector<std::string> runUntilSilent(MusicPlayback& music, int timeoutMs = 20000,
                                        bool expectEnd = true) {
    std::vector<std::string> order;
    const bool over = QTest::qWaitFor(
        [&] {
            const std::string& current = music.MusicSet().CurrentTrack;
            if (!current.empty() && (order.empty() || order.back() != current)) {
                order.push_back(current);
            }
            return expectEnd && music.MusicSet().TrackIndex == -1;
        },
        timeoutMs);
    EXPECT_EQ(over, expectEnd) << "the music did not end";
    return order;
}

class MusicQtTest : public testing::Test {
protected:
    void SetUp() override {
        application();
        if (!haveTool("sox") || !haveTool("lame")) GTEST_SKIP() << "sox and lame are needed";
    }
    TempFolder temp;
    std::string tone(const std::string& name, double frequency, double seconds = 0.3) {
        const std::string path = temp.file(name);
        EXPECT_TRUE(writeTone(path, frequency, seconds)) << path;
        return path;
    }
};

TEST_F(MusicQtTest, TracksOfEveryFormatPlayOneAfterAnotherAndTheMusicEnds) {
    const std::string midi = temp.file("e.mid");
    writeMidi(midi, 69, 240);
    const std::vector<std::string> tracks = {tone("a.wav", 440), tone("b.ogg", 660),
                                             tone("c.flac", 880), midi};
    auto music = makeMusic(realDecoderFolder());
    music->StartMusic(inOrder(tracks));
    EXPECT_EQ(runUntilSilent(*music), tracks);
    ASSERT_NE(music->Media(), nullptr);
    EXPECT_FALSE(music->Media()->Playing());
}

TEST_F(MusicQtTest, AFileThatIsNotAudioEndsTheMusicThere) {
    const std::string text = temp.file("b.wav");
    std::ofstream(text) << std::string(4000, 'x');
    const std::vector<std::string> tracks = {tone("a.ogg", 440), text, tone("c.wav", 880)};
    auto music = makeMusic(realDecoderFolder());
    music->StartMusic(inOrder(tracks));
    // The broken file is reached and nothing follows it; nothing hangs either.
    const auto order = runUntilSilent(*music, 3000, false);
    EXPECT_EQ(order, (std::vector<std::string>{tracks[0], tracks[1]}));
    EXPECT_FALSE(music->Media()->Playing());
    music->ClearPlaylist();
    music->StopMusic();
}

TEST_F(MusicQtTest, StoppingWhileATrackPlaysEndsTheMusic) {
    const std::vector<std::string> tracks = {tone("a.ogg", 440, 2.0), tone("b.ogg", 660)};
    auto music = makeMusic(realDecoderFolder());
    MusicSettings s = inOrder(tracks);
    s.LoopMusic = true;
    music->StartMusic(s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return music->Media() && music->Media()->Playing(); }, 5000));
    music->ClearPlaylist();
    music->StopMusic();
    QTest::qWait(300);
    EXPECT_FALSE(music->Media()->Playing());
    EXPECT_TRUE(music->MusicSet().CurrentTrack.empty());
}

bool soundServerRunning() { return run("pactl info"); }

// The strongest of `tones` in each 50 ms stretch that holds a clear tone, runs collapsed.
std::vector<double> toneSequence(const std::vector<std::int16_t>& samples,
                                 const std::vector<double>& tones) {
    const int rate = 44100;
    const std::size_t window = rate / 20;
    std::vector<double> sequence;
    for (std::size_t first = 0; (first + window) * 2 <= samples.size(); first += window) {
        double best = 0, bestPower = 1e-4;
        for (double f : tones) {
            const double power = tonePower(samples, 2, first, window, f, rate);
            if (power > bestPower) {
                best = f;
                bestPower = power;
            }
        }
        if (best > 0 && (sequence.empty() || sequence.back() != best)) sequence.push_back(best);
    }
    return sequence;
}

TEST_F(MusicQtTest, ThroughARealSoundServerTheTonesPlayInOrder) {
    if (!soundServerRunning()) GTEST_SKIP() << "no PulseAudio server (the CI script starts one)";
    const std::vector<std::string> tracks = {tone("a.mp3", 440, 0.4), tone("b.wav", 660, 0.4),
                                             tone("c.ogg", 880, 0.4)};
    const std::string recording = temp.file("recording.wav");
    QProcess recorder;
    recorder.start("parecord", {"-d", "@DEFAULT_MONITOR@", "--rate=44100", "--channels=2",
                                "--format=s16le", "--file-format=wav", "--latency-msec=20",
                                QString::fromStdString(recording)});
    ASSERT_TRUE(recorder.waitForStarted(5000));
    QTest::qWait(500);

    // The decoder library is found by the system's search (the program's ../lib).
    auto music = makeMusic("");
    music->StartMusic(inOrder(tracks));
    EXPECT_EQ(runUntilSilent(*music), tracks);
    QTest::qWait(600);
    ::kill(pid_t(recorder.processId()), SIGINT);
    ASSERT_TRUE(recorder.waitForFinished(5000));

    const auto samples = readWavSamples(recording);
    ASSERT_GT(samples.size(), 44100u);
    EXPECT_EQ(toneSequence(samples, {440, 660, 880}), (std::vector<double>{440, 660, 880}));
}

}  // namespace
