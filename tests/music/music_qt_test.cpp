// The music end to end in a real Qt event loop: real players, real timers, real files. Some tests
// start a sound server of their own (PulseAudio, or PipeWire with its PulseAudio server) with a
// null sink, to record what plays, to read what the mixer shows or to take the server away;
// they are skipped when the server is not installed.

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
#include "music/sound_identity.h"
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
    // Stops the server where it stands (as a debugger or a hung machine would), or lets it go on.
    void freeze(bool frozen) {
        if (m_server.state() != QProcess::NotRunning)
            ::kill(pid_t(m_server.processId()), frozen ? SIGSTOP : SIGCONT);
    }
    void kill() {
        freeze(false);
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

// The sound server killed while a track plays, for good: the device is gone in the middle of the
// track. The player waits for a server at that track (no later track starts), the event loop,
// which carries the show, never stalls, and stopping ends the wait.
TEST_F(MusicQtTest, TheSoundServerGoneForGoodLeavesTheMusicWaitingAtItsTrack) {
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

        // The show's own timer: the longest gap between its ticks while the music waits.
        QElapsedTimer clock;
        clock.start();
        qint64 last = 0, longestGap = 0;
        QTimer show;
        QObject::connect(&show, &QTimer::timeout, [&] {
            longestGap = std::max(longestGap, clock.elapsed() - last);
            last = clock.elapsed();
        });
        show.start(20);
        QTest::qWait(5000);
        EXPECT_EQ(music->MusicSet().CurrentTrack, c.track) << "a later track started";
        EXPECT_LT(longestGap, 1000) << "the event loop stalled";
        music->ClearPlaylist();
        music->StopMusic();
        EXPECT_TRUE(waitForLastingSilence(*music, 5000)) << "the wait did not end";
    }
}

// The sound server stops answering in the middle of a track: the player's writes wait on it,
// and stopping the music still ends it at once (a key ends the saver), without the event loop
// waiting.
TEST_F(MusicQtTest, ASoundServerThatStopsAnsweringNeverHoldsUpTheStop) {
    const std::string folder = temp.file("pulse-frozen");
    std::filesystem::create_directories(folder);
    PrivateSoundServer server(folder);
    if (!server.up()) GTEST_SKIP() << "no PulseAudio server could be started";
    auto music = makeMusic(realDecoderFolder());
    const std::string track = tone("frozen.mp3", 440, 4.0);
    music->StartMusic(inOrder({track}));
    QTest::qWait(700);
    ASSERT_EQ(music->MusicSet().CurrentTrack, track);
    server.freeze(true);
    QTest::qWait(1000);  // long enough for the server's buffer to fill and the writes to wait
    QElapsedTimer clock;
    clock.start();
    music->ClearPlaylist();
    music->StopMusic();
    // A bound that only tells "at once" from "never" on a loaded machine.
    EXPECT_LT(clock.elapsed(), 3000) << "the stop waited on the server";
    EXPECT_TRUE(waitForLastingSilence(*music, 5000));
}

// A PipeWire of the test's own, as Debian's desktops run it: the daemon, its session manager
// and its PulseAudio server, headless, on a session bus of their own, with one null sink
// (declared in the daemon's configuration, so that it comes back with a restarted daemon).
// The test process plays to it through PULSE_SERVER.
class PrivatePipeWire {
public:
    explicit PrivatePipeWire(const std::string& folder) : m_folder(folder) {
        for (const char* tool : {"pipewire", "wireplumber", "pipewire-pulse", "dbus-daemon",
                                 "pw-cli", "pactl", "parecord"}) {
            if (!haveTool(tool)) return;
        }
        const std::string config = folder + "/config/pipewire/pipewire.conf.d";
        std::filesystem::create_directories(config);
        std::ofstream(config + "/null-sink.conf")
            << "context.objects = [ { factory = adapter args = { factory.name = "
               "support.null-audio-sink node.name = test_sink media.class = Audio/Sink "
               "audio.rate = 44100 audio.channels = 2 audio.position = [ FL FR ] } } ]\n";
        m_env = QProcessEnvironment::systemEnvironment();
        m_env.insert("XDG_RUNTIME_DIR", QString::fromStdString(folder));
        m_env.insert("XDG_CONFIG_HOME", QString::fromStdString(folder + "/config"));
        m_env.insert("HOME", QString::fromStdString(folder));
        m_env.remove("PULSE_SERVER");
        m_bus.setProcessEnvironment(m_env);
        m_bus.start("dbus-daemon", {"--session", "--nofork", "--print-address=1",
                                    QString::fromStdString("--address=unix:path=" + folder +
                                                           "/bus")});
        // The daemons find the bus by its socket: wait until it is there.
        if (!m_bus.waitForStarted(5000) ||
            !QTest::qWaitFor([&] { return std::filesystem::exists(folder + "/bus"); }, 10000)) {
            return;
        }
        m_env.insert("DBUS_SESSION_BUS_ADDRESS", QString::fromStdString("unix:path=" + folder +
                                                                         "/bus"));
        m_up = start();
        if (m_up) setenv("PULSE_SERVER", socket().c_str(), 1);
    }
    ~PrivatePipeWire() {
        unsetenv("PULSE_SERVER");
        stop();
        m_bus.kill();
        m_bus.waitForFinished(5000);
    }
    bool up() const { return m_up; }
    std::string socket() const { return "unix:" + m_folder + "/pulse/native"; }
    // What `pactl` says, as the test's client of this server.
    std::string pactl(const std::string& arguments) const { return client("pactl " + arguments); }
    // What a client command (pactl, pw-cli) of this server prints; empty when it fails.
    std::string client(const std::string& command) const {
        QProcess p;
        QProcessEnvironment env = m_env;
        env.insert("PULSE_SERVER", QString::fromStdString(socket()));
        p.setProcessEnvironment(env);
        p.start("sh", {"-c", QString::fromStdString("exec " + command)});
        if (!p.waitForFinished(10000)) {
            p.kill();
            p.waitForFinished(5000);
            return {};
        }
        return p.exitCode() == 0 ? p.readAllStandardOutput().toStdString() : std::string();
    }
    // All three ended at once, as a crash or `systemctl --user restart pipewire` does.
    void stop() {
        for (QProcess* p : {&m_pulse, &m_session, &m_daemon}) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(5000);
            }
        }
    }
    // Started again; true once its PulseAudio server answers with the null sink as default.
    // A daemon that does not answer at once on a loaded machine is started afresh, up to three
    // times.
    bool start() {
        for (int attempt = 0; attempt < 3; ++attempt) {
            if (startOnce()) return true;
            stop();
        }
        return false;
    }

    // The end of each daemon's log and what the server says, for a failure's message.
    std::string logs() const {
        std::string text = "pactl info:\n" + pactl("info");
        for (const char* program : {"pipewire", "wireplumber", "pipewire-pulse"}) {
            std::ifstream in(m_folder + "/" + program + ".log");
            const std::string log(std::istreambuf_iterator<char>(in), {});
            text += std::string("\n") + program + ":\n" +
                    log.substr(log.size() > 3000 ? log.size() - 3000 : 0);
        }
        return text;
    }

private:
    bool startOnce() {
        for (auto [process, program] : {std::pair{&m_daemon, "pipewire"},
                                        std::pair{&m_session, "wireplumber"},
                                        std::pair{&m_pulse, "pipewire-pulse"}}) {
            process->setProcessEnvironment(m_env);
            const QString log = QString::fromStdString(m_folder + "/" + program + ".log");
            process->setStandardOutputFile(log, QIODevice::Append);
            process->setStandardErrorFile(log, QIODevice::Append);
            process->start(program, {});
            if (!process->waitForStarted(5000)) return false;
            // The others connect to the daemon once, at their start: wait until it answers.
            if (process == &m_daemon &&
                !QTest::qWaitFor([&] { return !client("pw-cli info 0").empty(); }, 10000)) {
                return false;
            }
        }
        return QTest::qWaitFor(
            [&] { return pactl("info").find("Default Sink: test_sink") != std::string::npos; },
            20000);
    }

    std::string m_folder;
    QProcessEnvironment m_env;
    QProcess m_bus, m_daemon, m_session, m_pulse;
    bool m_up = false;
};

// Records the null sink's monitor until stopped; the samples then.
class MonitorRecording {
public:
    MonitorRecording(const std::string& path) : m_path(path) {
        m_recorder.start("parecord", {"-d", "test_sink.monitor", "--rate=44100", "--channels=2",
                                      "--format=s16le", "--file-format=wav",
                                      "--latency-msec=20", QString::fromStdString(path)});
        m_recorder.waitForStarted(5000);
        QTest::qWait(300);
    }
    std::vector<std::int16_t> stop() {
        ::kill(pid_t(m_recorder.processId()), SIGINT);
        m_recorder.waitForFinished(5000);
        return readWavSamples(m_path);
    }

private:
    std::string m_path;
    QProcess m_recorder;
};

// The mixer's view of what plays: the property lines of `pactl list sink-inputs`.
bool showsProperty(const std::string& sinkInputs, const std::string& key,
                   const std::string& value) {
    return sinkInputs.find(key + " = \"" + value + "\"") != std::string::npos;
}

// A saver named "Tunes" made by imagesaver-make of a folder holding a copy of `track`; its path.
std::string makeSaver(const std::string& track) {
    const std::filesystem::path folder = std::filesystem::path(track).parent_path() / "saver";
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(track, folder / std::filesystem::path(track).filename());
    run("'" + std::string(IMAGESAVER_BIN_DIR) + "/imagesaver-make' Tunes '" + folder.string() +
        "'");
    return (folder / "Tunes").string();
}

// The settings stand-ins in the saver's folder, off screen.
QProcessEnvironment saverEnvironment(const std::string& saver) {
    const std::string folder = std::filesystem::path(saver).parent_path().string();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_CONFIG_DIRS", QString::fromStdString(folder + "/etc"));
    env.insert("XDG_CONFIG_HOME", QString::fromStdString(folder + "/home"));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    return env;
}

// What imagesaver-doctor says of `saver`.
std::string doctorReport(const std::string& saver) {
    QProcess doctor;
    doctor.setProcessEnvironment(saverEnvironment(saver));
    doctor.setProcessChannelMode(QProcess::MergedChannels);
    doctor.start(IMAGESAVER_BIN_DIR "/imagesaver-doctor", {QString::fromStdString(saver)});
    doctor.waitForFinished(30000);
    return doctor.readAll().toStdString();
}

// Through a real PipeWire: each player's stream shows the saver's name, the role "music" and the
// track's title; the server restarted in the middle of a track (gone for 4.5 s) leaves the
// music waiting, and it goes on, that track and the next, once the server is back.
TEST_F(MusicQtTest, OnPipeWireTheMusicIsNamedAndOutlivesARestartOfTheServer) {
    struct Case {
        const char* name;
        std::string track;
        double tone;
    } cases[] = {{"decoder library", tone("Morning Song.mp3", 440, 6.0), 440},
                 {"media player", tone("Evening Song.ogg", 660, 6.0), 660}};
    music::IdentifyAsMusicPlayer("Test Saver");
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = temp.file("pipewire-" + std::to_string(round++));
        std::filesystem::create_directories(folder);
        PrivatePipeWire server(folder);
        if (!server.up()) GTEST_SKIP() << "no PipeWire could be started";
        auto music = makeMusic(realDecoderFolder());
        const std::vector<std::string> tracks = {c.track, tone("after.wav", 880, 1.5)};
        music->StartMusic(inOrder(tracks));
        // gstreamer's sink may open a short-lived probe stream first: wait for the track's.
        const std::string title = std::filesystem::path(c.track).stem().string();
        std::string inputs;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                inputs = server.pactl("list sink-inputs");
                return showsProperty(inputs, "media.name", title);
            },
            5000))
            << inputs;
        EXPECT_TRUE(showsProperty(inputs, "application.name", "Test Saver")) << inputs;
        EXPECT_TRUE(showsProperty(inputs, "media.role", "music")) << inputs;
        if (round == 1) {
            // The saver itself, run as users do, and its doctor.
            const std::string saver = makeSaver(c.track);
            const std::string report = doctorReport(saver);
            EXPECT_NE(report.find("Sound: the sound server PipeWire "), std::string::npos)
                << report;
            QProcess running;
            running.setProcessEnvironment(saverEnvironment(saver));
            running.start(QString::fromStdString(saver), {"/s"});
            std::string shown;
            EXPECT_TRUE(QTest::qWaitFor(
                [&] {
                    shown = server.pactl("list sink-inputs");
                    return showsProperty(shown, "application.name", "Tunes");
                },
                10000))
                << shown;
            EXPECT_TRUE(showsProperty(shown, "media.role", "music")) << shown;
            EXPECT_TRUE(showsProperty(shown, "media.name", title)) << shown;
            running.terminate();
            EXPECT_TRUE(running.waitForFinished(10000));
        }
        QTest::qWait(500);

        server.stop();
        QTest::qWait(4500);
        EXPECT_EQ(music->MusicSet().CurrentTrack, c.track) << "the track was given up";
        ASSERT_TRUE(server.start()) << server.logs();
        MonitorRecording recording(temp.file("after-restart.wav"));
        EXPECT_EQ(runUntilSilent(*music, 20000), (std::vector<std::string>{c.track, tracks[1]}));
        QTest::qWait(1500);
        const auto samples = recording.stop();
        EXPECT_EQ(toneSequence(samples, {c.tone, 880}), (std::vector<double>{c.tone, 880}));
    }
}

}  // namespace
