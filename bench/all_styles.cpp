// Every style's frame through the control at 1920x1080 and 3840x2160, at progress 25, 50 and
// 75: the median of several runs, and its ratio to a plain memcpy of one 24-bit frame of the
// same size, printed as one table. Run on an otherwise idle machine.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "effects/effect_table.h"
#include "bench_pictures.h"
#include "transition/frame_renderer.h"

namespace {

using Clock = std::chrono::steady_clock;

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

int main() {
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
    for (int style = 1; style <= effects::kLastStyle; ++style) {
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
