// The MPEG player component against the fake decoder library, which records every call.

#include <gtest/gtest.h>

#include <cstring>

#include "music/mpeg_player.h"
#include "music_support.h"

namespace {

using music::TMPEGError;
using music::TMPEGPlayer;
using music::TOutputDevice;
using music::TPlayPriority;
using namespace music_test;

// Each test gets a fresh fake library log, fresh manual timers and a player built on those timers,
// so no call, tick or end count leaks from one test into the next.
class MpegPlayerTest : public testing::Test {
protected:
    FakeDecoder fake;
    ManualTimers timers;
    // The player gets its timers from the manual factory, so a test moves time on only by firing
    // `timers.last` by hand.
    TMPEGPlayer player{timers.factory()};
    // Counts OnPlayEnd calls; the end tests expect one per finished track, never one per timer
    // tick.
    int ends = 0;

    // The interval set here is the 1000 that the loading test later reads back from the player's
    // timer. The library is loaded in each test rather than here, so that loading failures can be
    // tested on a player that has not loaded yet.
    void SetUp() override {
        player.setPathToDLL(fakeDecoderFolder());
        player.setUseTimer(true);
        player.setTimerFreq(1000);
        player.OnPlayEnd = [this](TMPEGPlayer&) { ++ends; };
    }
    // Open comes after setStreamName because assigning a name to an open stream closes it, as
    // AssigningTheStreamNameClosesAnOpenStream checks.
    void loadAndPlay(const std::string& name = "/music/a.mp3") {
        player.LoadDecoder();
        player.setStreamName(name);
        player.Open();
        player.Play();
    }
};

// Returns the TMPEGError that `operation` throws. When nothing is thrown, it records a test
// failure and returns an error coded -1, a code no case expects, so the caller's own checks still
// run and fail.
template <typename F>
TMPEGError errorOf(F&& operation) {
    try {
        operation();
    } catch (const TMPEGError& e) {
        return e;
    }
    ADD_FAILURE() << "no TMPEGError";
    return TMPEGError("none", -1);
}

// Three refusals come first: a folder without the library, the library in noSeekDecoderFolder,
// which is refused as "MPEG library not loaded", and an init that fails. Only the last load
// succeeds, leaving the player Loaded with a timer.
TEST_F(MpegPlayerTest, LoadingRefusesMissingLibrariesAndFailedInit) {
    TMPEGPlayer missing(timers.factory());
    missing.setPathToDLL("/nonexistent/folder");
    auto e = errorOf([&] { missing.LoadDecoder(); });
    EXPECT_EQ(e.ErrorCode(), 0);
    EXPECT_STREQ(e.what(), "Can't load MPEG library");

    TMPEGPlayer partial(timers.factory());
    partial.setPathToDLL(noSeekDecoderFolder());
    e = errorOf([&] { partial.LoadDecoder(); });
    EXPECT_EQ(e.ErrorCode(), 0);
    EXPECT_STREQ(e.what(), "MPEG library not loaded");
    EXPECT_FALSE(partial.Loaded());

    // The fake's init returns 0 and reports error 1 after it. The player turns this into code 1
    // with its message, stays unloaded and creates no timer.
    fake.setInit(0);
    fake.failAfter("init", 1);
    e = errorOf([&] { player.LoadDecoder(); });
    EXPECT_EQ(e.ErrorCode(), 1);
    EXPECT_STREQ(e.what(), "Internal decoder error");
    EXPECT_FALSE(player.Loaded());
    EXPECT_EQ(player.Timer(), nullptr);

    // With the fake reset, loading makes exactly one library call, "init", and creates the timer
    // disabled at the interval of 1000 set in SetUp.
    fake.reset();
    player.LoadDecoder();
    EXPECT_TRUE(player.Loaded());
    EXPECT_EQ(fake.calls(), "init");
    ASSERT_NE(player.Timer(), nullptr);
    EXPECT_FALSE(player.Timer()->enabled());
    EXPECT_EQ(player.Timer()->interval(), 1000);
}

// With no library loaded, each of these operations throws code 0. Stop is the exception: it checks
// the player mode before the library and throws 2, "Incorrect mode".
TEST_F(MpegPlayerTest, EveryOperationNeedsTheLibraryAndStopChecksItsModeFirst) {
    for (auto op : std::vector<std::function<void()>>{
             [&] { player.Open(); }, [&] { player.Play(); }, [&] { player.Close(); },
             [&] { player.Restart(); }, [&] { player.SetPaused(false); },
             [&] { player.GetPlayerMode(); }, [&] { player.GetCurrentPos(); },
             [&] { player.GetLength(); }}) {
        EXPECT_EQ(errorOf(op).ErrorCode(), 0);
    }
    auto e = errorOf([&] { player.Stop(); });
    EXPECT_EQ(e.ErrorCode(), 2);
    EXPECT_STREQ(e.what(), "Incorrect mode");
}

TEST_F(MpegPlayerTest, OpenAndPlayMakeTheLibraryCallsInOrder) {
    // Position 0 and length 2500. Open reads the length through GetLength, and Length() then
    // returns 2500.
    fake.setPosition(0, 2500);
    // Set before loading, so the value is only stored; BelowNormal reaches the library as
    // SetPriority(-1) during Play.
    player.setPlayerPriority(TPlayPriority::BelowNormal);
    player.setStartPos(10);
    player.setEndPos(900);
    player.LoadDecoder();
    player.setStreamName("/music/a.mp3");
    player.Open();
    // Open already sets PlayedXTimes to 1, and the first Play raises it to 2.
    EXPECT_EQ(player.PlayedXTimes(), 1);
    EXPECT_EQ(player.Length(), 2500);
    player.Play();
    // Open passes mode 0, a named file rather than a stream, then reads the length. Play sends the
    // priority, output device 0 and the start and end positions 10 and 900 unchanged, then reads
    // the position once.
    EXPECT_EQ(fake.calls(),
              "init Open(0) GetLength SetPriority(-1) SetOutputDevice(0) Play(10,900) "
              "GetCurrentPos");
    EXPECT_STREQ(fake.openName(), "/music/a.mp3");
    EXPECT_EQ(player.PlayedXTimes(), 2);
    EXPECT_TRUE(player.Playing());
    EXPECT_TRUE(player.Timer()->enabled());

    fake.clearLog();
    player.Play();  // while playing: nothing
    EXPECT_EQ(fake.calls(), "");
}

TEST_F(MpegPlayerTest, TheEndIsReportedOnceOnTheTimerAndPlayThenRestarts) {
    // Position 700 and length 500.
    fake.setPosition(700, 500);  // a position past the length reads as 0
    std::vector<std::pair<int, int>> positions;
    // Every update is kept; the loop below expects each one to be (0, 500).
    player.OnPosUpdate = [&](TMPEGPlayer&, int pos, int len) { positions.push_back({pos, len}); };
    loadAndPlay();
    // A tick before the end reports the position but no end.
    timers.last->fire();
    EXPECT_EQ(ends, 0);
    // After finish, EndReached reads true at once, but OnPlayEnd waits for the next tick.
    fake.finish();
    EXPECT_TRUE(player.EndReached());
    // That tick calls OnPlayEnd once, clears Playing and EndReached and disables the timer, so the
    // further tick after it reports nothing.
    timers.last->fire();
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(player.Playing());
    EXPECT_FALSE(player.EndReached());
    EXPECT_FALSE(player.Timer()->enabled());
    timers.last->fire();
    EXPECT_EQ(ends, 1);
    for (auto [pos, len] : positions) {
        EXPECT_EQ(pos, 0);
        EXPECT_EQ(len, 500);
    }

    fake.clearLog();
    // After an end, Play does not reopen the stream. It calls Restart, reads the position, and
    // PlayedXTimes goes from 2 to 3.
    player.Play();
    EXPECT_EQ(fake.calls(), "Restart GetCurrentPos");
    EXPECT_EQ(player.PlayedXTimes(), 3);
    EXPECT_TRUE(player.Playing());
}

TEST_F(MpegPlayerTest, WithoutTheTimerNoEndOrPositionEvents) {
    int updates = 0;
    player.OnPosUpdate = [&](TMPEGPlayer&, int, int) { ++updates; };
    // With UseTimer off, a tick after the end neither reports the end nor sends a position, and
    // Playing stays true.
    player.setUseTimer(false);
    loadAndPlay();
    fake.finish();
    timers.last->fire();
    EXPECT_EQ(ends, 0);
    EXPECT_EQ(updates, 0);
    EXPECT_TRUE(player.Playing());

    // A timer frequency of 0 turns UseTimer off as well.
    player.setTimerFreq(0);
    EXPECT_FALSE(player.UseTimer());
}

TEST_F(MpegPlayerTest, StopNeedsAPlayingTrackThatHasNotEnded) {
    player.LoadDecoder();
    // Loaded but never played: Stop throws code 2.
    EXPECT_EQ(errorOf([&] { player.Stop(); }).ErrorCode(), 2);
    player.setStreamName("/music/a.mp3");
    player.Open();
    player.Play();
    fake.finish();
    // Once the decoder reports the end, Stop is refused with code 2 too.
    EXPECT_EQ(errorOf([&] { player.Stop(); }).ErrorCode(), 2);
    // Restart brings the ended track back to playing. Stop then accepts it and makes exactly one
    // library call.
    player.Restart();
    fake.clearLog();
    player.Stop();
    EXPECT_EQ(fake.calls(), "Stop");
    EXPECT_FALSE(player.Playing());
}

TEST_F(MpegPlayerTest, PauseResumesThroughPlayAndNeedsAPlayingTrack) {
    player.LoadDecoder();
    // Pausing needs a playing track (code 2); un-pausing with nothing playing throws nothing.
    EXPECT_EQ(errorOf([&] { player.SetPaused(true); }).ErrorCode(), 2);
    player.SetPaused(false);  // not playing: only clears the flag
    player.setStreamName("/music/a.mp3");
    player.Open();
    player.Play();
    fake.clearLog();
    player.SetPaused(true);
    EXPECT_TRUE(player.Paused());
    player.Play();
    // Pausing and the Play that resumes make Pause(0) then Pause(1) between them, and Paused
    // clears.
    EXPECT_EQ(fake.calls(), "Pause(0) Pause(1)");
    EXPECT_FALSE(player.Paused());
}

// A new stream name on an open stream makes one Close call and resets Opened, Playing and
// PlayedXTimes, the count dropping to 0. On a closed player it calls nothing.
TEST_F(MpegPlayerTest, AssigningTheStreamNameClosesAnOpenStream) {
    loadAndPlay();
    fake.clearLog();
    player.setStreamName("/music/b.mp3");
    EXPECT_EQ(fake.calls(), "Close");
    EXPECT_FALSE(player.Opened());
    EXPECT_FALSE(player.Playing());
    EXPECT_EQ(player.PlayedXTimes(), 0);
    fake.clearLog();
    player.setStreamName("/music/c.mp3");  // not open: no call
    EXPECT_EQ(fake.calls(), "");
}

// The device code is fixed when setOutputDevice runs. pcmfile with a non-empty output name already
// set gives 2. An empty name, a name set afterwards, or wavemapper gives 0. The output name itself
// reaches the library in every case.
TEST_F(MpegPlayerTest, TheDeviceCodeFollowsTheOutputFileName) {
    struct Case {
        const char* name;
        std::string outFile;
        bool fileBeforeDevice;
        TOutputDevice device;
        int expected;
    };
    for (const Case& c : {Case{"pcmfile, empty name", "", true, TOutputDevice::pcmfile, 0},
                          Case{"pcmfile, name first", "/tmp/out.pcm", true, TOutputDevice::pcmfile, 2},
                          Case{"pcmfile, name after", "/tmp/out.pcm", false, TOutputDevice::pcmfile, 0},
                          Case{"wavemapper", "/tmp/out.pcm", true, TOutputDevice::wavemapper, 0}}) {
        SCOPED_TRACE(c.name);
        // Resetting the fake makes each case's device and output name come from its own Play.
        fake.reset();
        TMPEGPlayer p(timers.factory());
        p.setPathToDLL(fakeDecoderFolder());
        if (c.fileBeforeDevice) p.setOutFilename(c.outFile);
        p.setOutputDevice(c.device);
        if (!c.fileBeforeDevice) p.setOutFilename(c.outFile);
        p.LoadDecoder();
        p.setStreamName("/music/a.mp3");
        p.Play();  // opens first
        EXPECT_EQ(fake.device(), c.expected);
        EXPECT_EQ(fake.outName(), c.outFile);
    }
}

// After each library call the player reads the last error. A non-zero code fails the operation
// with that code. Codes 1 to 5 have fixed messages, and other codes such as 6 and 200 read "MPEG
// library error N".
TEST_F(MpegPlayerTest, LastErrorIsTestedAfterEveryCall) {
    struct Case {
        const char* failingCall;
        int code;
        std::function<void(TMPEGPlayer&)> operation;
        const char* message;
    };
    // Each case names the call after which the fake reports the code, and an operation that
    // reaches that call. GetLength is reached through Open. SetPriority, SetOutputDevice and Play
    // are reached through Play, which opens the stream first.
    const std::vector<Case> cases = {
        {"Open", 3, [](TMPEGPlayer& p) { p.Open(); }, "Input stream error"},
        {"GetLength", 1, [](TMPEGPlayer& p) { p.Open(); }, "Internal decoder error"},
        {"SetPriority", 4, [](TMPEGPlayer& p) { p.Play(); }, "Input stream is non-seekable"},
        {"SetOutputDevice", 5, [](TMPEGPlayer& p) { p.Play(); }, "Output device failure"},
        {"Play", 5, [](TMPEGPlayer& p) { p.Play(); }, "Output device failure"},
        {"Close", 2, [](TMPEGPlayer& p) { p.Close(); }, "Incorrect mode"},
        {"GetPlayerMode", 1, [](TMPEGPlayer& p) { p.GetPlayerMode(); }, "Internal decoder error"},
        {"Open", 6, [](TMPEGPlayer& p) { p.Open(); }, "MPEG library error 6"},
        {"Open", 200, [](TMPEGPlayer& p) { p.Open(); }, "MPEG library error 200"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.failingCall) + " " + std::to_string(c.code));
        fake.reset();
        TMPEGPlayer p(timers.factory());
        p.setPathToDLL(fakeDecoderFolder());
        p.LoadDecoder();
        p.setStreamName("/music/a.mp3");
        fake.failAfter(c.failingCall, c.code);
        auto e = errorOf([&] { c.operation(p); });
        EXPECT_EQ(e.ErrorCode(), c.code);
        EXPECT_STREQ(e.what(), c.message);
    }
}

TEST_F(MpegPlayerTest, AFailedPlayLeavesThePlayerStopped) {
    // The fake's Play returns 1 and then reports error 5. The player throws 5 and ends with
    // Playing false and its timer disabled.
    fake.setPlayResult(1);
    fake.failAfter("Play", 5);
    player.LoadDecoder();
    player.setStreamName("/music/a.mp3");
    player.Open();
    EXPECT_EQ(errorOf([&] { player.Play(); }).ErrorCode(), 5);
    EXPECT_FALSE(player.Playing());
    EXPECT_FALSE(player.Timer()->enabled());
    // A non-zero result without an error code still raises.
    fake.failAfter("", 0);
    EXPECT_EQ(errorOf([&] { player.Play(); }).ErrorCode(), 0);
}

TEST_F(MpegPlayerTest, NamesLongerThanTheFixedBuffersAreRefused) {
    player.LoadDecoder();
    // 1 + 510 = 511 characters is the longest stream name handed over.
    player.setStreamName("/" + std::string(510, 'a'));  // 511: fits
    player.Open();
    EXPECT_EQ(std::string(fake.openName()).size(), 511u);
    player.Close();

    fake.clearLog();
    // 512 characters are refused with code 3 before any library call.
    player.setStreamName("/" + std::string(511, 'a'));
    EXPECT_EQ(errorOf([&] { player.Open(); }).ErrorCode(), 3);
    // The 13 characters hold a NUL after "/a.mp3", which a C string would cut. The name is refused
    // with code 3 like an overlong one.
    player.setStreamName(std::string("/a.mp3\0/b.mp3", 13));
    EXPECT_EQ(errorOf([&] { player.Open(); }).ErrorCode(), 3);
    EXPECT_EQ(fake.calls(), "");
    EXPECT_FALSE(player.Opened());

    player.setStreamName("/music/a.mp3");
    // 1 + 259 = 260 characters: Play sends SetPriority(0), then throws 5 before SetOutputDevice.
    // One character fewer, 259, is handed over whole.
    player.setOutFilename("/" + std::string(259, 'o'));
    player.setOutputDevice(TOutputDevice::pcmfile);
    player.Open();
    fake.clearLog();
    EXPECT_EQ(errorOf([&] { player.Play(); }).ErrorCode(), 5);
    EXPECT_EQ(fake.calls(), "SetPriority(0)");
    player.setOutFilename("/" + std::string(258, 'o'));
    player.Play();
    EXPECT_EQ(std::string(fake.outName()).size(), 259u);

    // An empty stream name is refused on its own, with code 254 and its message.
    player.setStreamName("");
    auto e = errorOf([&] { player.Open(); });
    EXPECT_EQ(e.ErrorCode(), 254);
    EXPECT_STREQ(e.what(), "Can't play non-specified stream");
}

TEST_F(MpegPlayerTest, PriorityMapsBothWaysAndReachesALoadedLibrary) {
    // Each priority and the value SetPriority receives for it; reading the priority back returns
    // the same enum.
    const std::pair<TPlayPriority, int> table[] = {
        {TPlayPriority::Idle, -15},       {TPlayPriority::Lowest, -2},
        {TPlayPriority::BelowNormal, -1}, {TPlayPriority::Normal, 0},
        {TPlayPriority::AboveNormal, 1},  {TPlayPriority::Highest, 2},
        {TPlayPriority::TimeCritical, 15}};
    // Before loading, the priority is only stored, and no library call is made.
    player.setPlayerPriority(TPlayPriority::Highest);  // not loaded: only stored
    EXPECT_EQ(fake.calls(), "");
    player.LoadDecoder();
    for (auto [priority, value] : table) {
        fake.clearLog();
        player.setPlayerPriority(priority);
        EXPECT_EQ(fake.calls(), "SetPriority(" + std::to_string(value) + ")");
        EXPECT_EQ(player.PlayerPriority(), priority);
    }
    // A value outside the enum reads back as Normal.
    player.setPlayerPriority(TPlayPriority(42));
    EXPECT_EQ(player.PlayerPriority(), TPlayPriority::Normal);
}

TEST_F(MpegPlayerTest, StreamModeHandsTheCallbacksWithTheirDefaultsAndHandlers) {
    player.setFromStream(true);
    player.LoadDecoder();
    player.Open();
    // Stream mode opens with mode 1 and no file name, which the fake logs as "<null>". It hands
    // over the player as the user pointer and six callbacks, and the test calls five of them as
    // the library would.
    EXPECT_EQ(fake.calls(), "init Open(1) GetLength");
    EXPECT_STREQ(fake.openName(), "<null>");
    void* user = fake.user();
    EXPECT_EQ(user, &player);
    void* cb[6];
    fake.callbacks(cb);
    auto open = reinterpret_cast<MpegOpenStreamProc>(cb[0]);
    auto restart = reinterpret_cast<MpegRestartStreamProc>(cb[2]);
    auto read = reinterpret_cast<MpegReadStreamProc>(cb[3]);
    auto seek = reinterpret_cast<MpegSeekStreamProc>(cb[4]);
    auto size = reinterpret_cast<MpegGetStreamSizeProc>(cb[5]);

    // Defaults without handlers.
    bool nonseekable = false, res = true;
    void* context = &res;
    open(user, &nonseekable, &context);
    EXPECT_EQ(context, nullptr);
    restart(user, nullptr, &res);
    EXPECT_FALSE(res);
    res = true;
    std::uint32_t got = 0;
    char buffer[8];
    read(user, nullptr, buffer, 8, &got, &res);
    EXPECT_FALSE(res);
    std::int32_t result = 0;
    seek(user, nullptr, 4, 0, &result);
    EXPECT_EQ(result, -1);
    result = 0;
    size(user, nullptr, &result);
    EXPECT_EQ(result, -1);

    // Handlers receive the arguments.
    int marker = 0;
    // With handlers set, the callbacks pass the context and arguments through. Seek with distance
    // 4 and method 2 gives 4 * 10 + 2 = 42.
    player.OnOpenStream = [&](bool& ns, void*& ctx) {
        ns = true;
        ctx = &marker;
    };
    player.OnReadStream = [&](void* ctx, void* buf, std::uint32_t n, std::uint32_t& r, bool& ok) {
        EXPECT_EQ(ctx, &marker);
        std::memset(buf, 'x', n);
        r = n;
        ok = true;
    };
    player.OnSeekStream = [&](void*, std::int32_t distance, std::uint32_t method, std::int32_t& r) {
        r = distance * 10 + std::int32_t(method);
    };
    open(user, &nonseekable, &context);
    EXPECT_TRUE(nonseekable);
    EXPECT_EQ(context, &marker);
    read(user, context, buffer, 8, &got, &res);
    EXPECT_TRUE(res);
    EXPECT_EQ(got, 8u);
    EXPECT_EQ(buffer[7], 'x');
    seek(user, context, 4, 2, &result);
    EXPECT_EQ(result, 42);
}

TEST_F(MpegPlayerTest, AutoPlayPlaysOnOpenAndDestructionClosesTheLibrary) {
    {
        TMPEGPlayer p(timers.factory());
        p.setPathToDLL(fakeDecoderFolder());
        // With AutoPlay, Open also plays the track.
        p.setAutoPlay(true);
        p.LoadDecoder();
        p.setStreamName("/music/a.mp3");
        p.Open();
        EXPECT_TRUE(p.Playing());
        fake.clearLog();
    }
    // Destroying the player closes the stream and then deinitialises the library.
    EXPECT_EQ(fake.calls(), "Close deinit");
}

}  // namespace
