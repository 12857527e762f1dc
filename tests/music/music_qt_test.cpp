// The music end to end in a real Qt event loop: real players, real timers, real files. Two tests
// start a PulseAudio server of their own with a null sink, to record what plays or to take the
// device away; they are skipped when PulseAudio is not installed.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTimer>
#include <QTest>

#include <algorithm>
#include <csignal>
#include <filesystem>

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

// Waits until neither player has played for a second and a half, the music over or stopped
// at a track that failed.
bool waitForLastingSilence(MusicPlayback& music, int timeoutMs) {
    QElapsedTimer quiet;
    quiet.start();
    return QTest::qWaitFor(
        [&] {
            const bool playing = (music.Media() && music.Media()->Playing()) ||
                                 (music.MpegPlayer() && music.MpegPlayer()->Playing());
            if (playing) quiet.restart();
            return quiet.elapsed() >= 1500;
        },
        timeoutMs);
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

// A sound server of the test's own, with one null sink: what plays on it is only what the test
// plays (other tests running at the same time use the session's server), and the test can take
// the device away in the middle of a track.
class PrivateSoundServer {
public:
    explicit PrivateSoundServer(const std::string& folder) : m_socket(folder + "/native") {
        if (!haveTool("pulseaudio") || !haveTool("pactl")) return;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_RUNTIME_DIR", QString::fromStdString(folder));
        env.insert("HOME", QString::fromStdString(folder));
        m_server.setProcessEnvironment(env);
        m_server.start("pulseaudio",
                       {"-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
                        "--disallow-exit", "--log-target=stderr",
                        QString::fromStdString("--load=module-native-protocol-unix "
                                               "auth-anonymous=1 socket=" + m_socket),
                        "--load=module-null-sink sink_name=private rate=44100 channels=2"});
        if (!m_server.waitForStarted(5000)) return;
        m_up = QTest::qWaitFor([&] { return run("PULSE_SERVER=unix:" + m_socket + " pactl info"); },
                               5000);
        if (m_up) setenv("PULSE_SERVER", ("unix:" + m_socket).c_str(), 1);
    }
    ~PrivateSoundServer() {
        unsetenv("PULSE_SERVER");
        kill();
    }
    bool up() const { return m_up; }
    void kill() {
        if (m_server.state() != QProcess::NotRunning) {
            m_server.kill();
            m_server.waitForFinished(5000);
        }
    }

private:
    std::string m_socket;
    QProcess m_server;
    bool m_up = false;
};

// The strongest of `tones` in each 50 ms stretch that holds a clear tone, runs collapsed. A tone
// that fills a stretch carries half of its energy into its own frequency; a stretch where one
// only begins or ends (or that holds noise) carries much less, and its strongest frequency may
// be any of them, so only stretches where the tone carries a quarter count.
std::vector<double> toneSequence(const std::vector<std::int16_t>& samples,
                                 const std::vector<double>& tones) {
    const int rate = 44100;
    const std::size_t window = rate / 20;
    std::vector<double> sequence;
    for (std::size_t first = 0; (first + window) * 2 <= samples.size(); first += window) {
        double energy = 0;
        for (std::size_t i = first; i < first + window; ++i) {
            const double v = samples[i * 2] / 32768.0;
            energy += v * v;
        }
        double best = 0, bestPower = std::max(1e-4, energy / 4);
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
    const std::string folder = temp.file("pulse");
    std::filesystem::create_directories(folder);
    PrivateSoundServer server(folder);
    if (!server.up()) GTEST_SKIP() << "no PulseAudio server could be started";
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

// The sound server killed while a track plays: the device is gone in the middle of the track.
// The music ends, and the event loop, which carries the show, never stalls. The rest of the list
// may play silently to its end, or a track may fail to open on the missing device, which stops
// the music at that track; either way nothing plays from then on.
TEST_F(MusicQtTest, TheSoundDeviceGoneInTheMiddleOfATrackEndsTheMusic) {
    struct Case {
        const char* name;
        std::string track;
    } cases[] = {{"decoder library", tone("long.mp3", 440, 4.0)},
                 {"media player", tone("long.wav", 660, 4.0)}};
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = temp.file("pulse-" + std::to_string(round++));
        std::filesystem::create_directories(folder);
        PrivateSoundServer server(folder);
        if (!server.up()) GTEST_SKIP() << "no PulseAudio server could be started";
        auto music = makeMusic(realDecoderFolder());
        const std::vector<std::string> tracks = {c.track, tone("after.ogg", 880, 0.3)};
        music->StartMusic(inOrder(tracks));
        QTest::qWait(700);
        // Still in the first track, playing on the server's device.
        ASSERT_EQ(music->MusicSet().CurrentTrack, c.track);
        ASSERT_NE(music->MusicSet().TrackIndex, -1);
        server.kill();

        // The show's own timer: the longest gap between its ticks while the music ends.
        QElapsedTimer clock;
        clock.start();
        qint64 last = 0, longestGap = 0;
        QTimer show;
        QObject::connect(&show, &QTimer::timeout, [&] {
            longestGap = std::max(longestGap, clock.elapsed() - last);
            last = clock.elapsed();
        });
        show.start(20);
        EXPECT_TRUE(waitForLastingSilence(*music, 20000)) << "the music did not end";
        EXPECT_LT(longestGap, 1000) << "the event loop stalled";
        music->StopMusic();
    }
}

}  // namespace
