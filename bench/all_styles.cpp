// Every style's frame through the control at 1920x1080 and 3840x2160, at progress 25, 50 and
// 75: the median of several runs, and its ratio to a plain memcpy of one 24-bit frame of the
// same size, printed as one table. Run on an otherwise idle machine. Style numbers given as
// arguments limit the table to those styles.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "effects/effect_table.h"
#include "bench_pictures.h"
#include "transition/frame_renderer.h"

namespace {

// The thread's CPU time: the machines are shared, and the wall clock counts the others' work.
struct Clock {
    using duration = std::chrono::nanoseconds;
    using time_point = std::chrono::time_point<Clock, duration>;
    static time_point now() {
        timespec t;
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return time_point(duration(std::int64_t(t.tv_sec) * 1'000'000'000 + t.tv_nsec));
    }
};

constexpr int kRuns = 7;
constexpr int kProgress[] = {25, 50, 75};

using bench::FrameSize;
using bench::noiseBitmap;
constexpr const FrameSize (&kSizes)[2] = bench::kFrameSizes;

template <typename F>
double medianMicroseconds(F&& work) {
    std::vector<double> times;
    for (int i = 0; i < kRuns; ++i) {
        const auto t0 = Clock::now();
        work();
        times.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
    }
    std::nth_element(times.begin(), times.begin() + kRuns / 2, times.end());
    return times[kRuns / 2];
}

double memcpyMicroseconds(const FrameSize& size) {
    std::vector<std::uint8_t> a(std::size_t(size.width) * size.height * 3, 1), b(a.size());
    return medianMicroseconds([&] {
        std::memcpy(b.data(), a.data(), a.size());
        benchmark::DoNotOptimize(b.data());
    });
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<int> styles;
    for (int i = 1; i < argc; ++i) styles.push_back(std::atoi(argv[i]));
    if (styles.empty()) {
        for (int style = 1; style <= effects::kLastStyle; ++style) styles.push_back(style);
    }
    std::vector<raster::Bitmap> olds, news;
    double memcpyTime[2];
    for (int s = 0; s < 2; ++s) {
        olds.push_back(noiseBitmap(kSizes[s].width, kSizes[s].height, 1));
        news.push_back(noiseBitmap(kSizes[s].width, kSizes[s].height, 2));
        memcpyTime[s] = memcpyMicroseconds(kSizes[s]);
    }
    std::printf("memcpy of one frame: 1080p %.0f us, 4K %.0f us\n\n", memcpyTime[0], memcpyTime[1]);
    std::printf("%-5s %-44s | %27s | %27s\n", "style", "name", "1080p us (x memcpy) 25/50/75",
                "4K us (x memcpy) 25/50/75");
    for (const int style : styles) {
        if (style < 1 || style > effects::kLastStyle) continue;
        std::printf("%5d %-44.44s", style, effects::EffectEntry(style).Name);
        for (int s = 0; s < 2; ++s) {
            transition::FrameRenderer renderer(olds[s], news[s], style, 4);
            renderer.begin(kProgress[0], 1);
            std::printf(" |");
            for (const int progress : kProgress) {
                // Each run composes the frame afresh: from the next value and back.
                const double t = medianMicroseconds([&] {
                    renderer.frameAt(progress + 1);
                    renderer.frameAt(progress);
                }) / 2;
                std::printf(" %6.0f (%4.1f)", t, t / memcpyTime[s]);
            }
        }
        std::printf("\n");
        std::fflush(stdout);
    }
    return 0;
}
