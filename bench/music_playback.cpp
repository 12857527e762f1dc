// The MP3 decoder library at work: CPU time per second of audio while its thread decodes a
// 128 kbit/s stereo tone to a PCM sink, and the latency from the end of one track (end byte
// set) to the next track playing through the MPEG player component.

#include <benchmark/benchmark.h>

#include <time.h>

#include <chrono>
#include <thread>

#include "music/mpeg_player.h"
#include "music/music_support.h"  // tests/music: tones and a manual timer

namespace {

using namespace music_test;

double processCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

struct Fixture {
    TempFolder temp;
    std::string track = temp.file("tone.mp3");
    ManualTimers timers;
    music::TMPEGPlayer player{timers.factory()};
    bool ok = false;
    Fixture(double seconds) {
        if (!writeTone(track, 440, seconds)) return;
        player.setPathToDLL(IMAGESAVER_LIB_DIR);
        player.setUseTimer(true);
        player.setTimerFreq(1000);
        player.setOutFilename("/dev/null");
        player.setOutputDevice(music::TOutputDevice::pcmfile);
        player.LoadDecoder();
        player.setStreamName(track);
        ok = true;
    }
    void waitForEnd() {
        while (!player.EndReached()) std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
};

// CPU seconds spent per second of audio played (decoder thread and caller together).
void BM_DecodeMp3CpuPerAudioSecond(benchmark::State& state) {
    Fixture f(10.0);
    if (!f.ok) return state.SkipWithError("lame is not installed");
    double cpu = 0;
    for (auto _ : state) {
        const double before = processCpuSeconds();
        f.player.Open();
        f.player.Play();
        f.waitForEnd();
        cpu += processCpuSeconds() - before;
        f.player.Close();
    }
    state.counters["cpu_ms_per_audio_s"] = cpu * 1000 / (10.0 * double(state.iterations()));
}
BENCHMARK(BM_DecodeMp3CpuPerAudioSecond)->Unit(benchmark::kMillisecond)->Iterations(5);

// From the end byte of one track to the next track's Play having returned (what a poll adds
// on top of this is the timer's interval).
void BM_TrackToTrackLatency(benchmark::State& state) {
    Fixture f(0.2);
    if (!f.ok) return state.SkipWithError("lame is not installed");
    f.player.OnPlayEnd = [&](music::TMPEGPlayer& p) {
        p.setStreamName(f.track);
        p.Open();
        p.Play();
    };
    f.player.Open();
    f.player.Play();
    for (auto _ : state) {
        state.PauseTiming();
        f.waitForEnd();
        state.ResumeTiming();
        f.timers.last->fire();  // reports the end: the next track starts
    }
    f.player.Close();
}
BENCHMARK(BM_TrackToTrackLatency)->Unit(benchmark::kMicrosecond)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
