// One whole built-in frame (old view copied in, the style's drawing, the final step) of the
// shred, diagonal, fade, pivot, speckle and random squares styles at 1920x1080, at progress
// 25, 50 and 75, against a plain memcpy of one 24-bit frame ("memcpy" rows).

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>

#include "effects/builtin/builtin_families.h"
#include "raster/canvas.h"
#include "raster/random.h"

namespace {

constexpr int kW = 1920, kH = 1080;

// Only the first kW * 3 bytes of each row are filled with random values.
raster::Bitmap noiseBitmap(unsigned seed) {
    raster::Bitmap b(kW, kH);
    std::mt19937 rng(seed);
    for (int y = 0; y < kH; ++y) {
        std::uint8_t* p = b.row(y);
        for (int i = 0; i < kW * 3; ++i) p[i] = std::uint8_t(rng());
    }
    return b;
}

const raster::Bitmap& oldPicture() {
    // Built once per process and shared by all benchmarks, so making the noise is never timed.
    static const raster::Bitmap b = noiseBitmap(1);
    return b;
}
const raster::Bitmap& newPicture() {
    static const raster::Bitmap b = noiseBitmap(2);
    return b;
}

void memcpyFrame(benchmark::State& state) {
    raster::Bitmap screen(kW, kH);
    const raster::Bitmap& src = oldPicture();
    // stride times height includes any row padding and copies the frame as one block from row 0.
    const std::size_t bytes = std::size_t(src.stride()) * kH;
    for (auto _ : state) {
        std::memcpy(screen.row(0), src.row(0), bytes);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(memcpyFrame)->Unit(benchmark::kMillisecond);

void styleFrame(benchmark::State& state) {
    const int style = int(state.range(0));
    const int progress = int(state.range(1));
    const effects::BuiltinStyleProc proc = effects::BuiltinStyle(style);
    raster::Bitmap screen(kW, kH);
    effects::BuiltinScratch scratch;
    // Seeded once before the loop, so each benchmark starts from the same random sequence and
    // later iterations draw on from there.
    raster::RandSeed(1);
    for (auto _ : state) {
        // Drawing the old picture in is timed as part of each frame, and every iteration starts
        // from the same screen.
        raster::drawBitmap(screen, {0, 0}, oldPicture());
        effects::BuiltinFrame frame(screen, newPicture(), scratch, nullptr, 4, progress);
        proc(frame);
        effects::FinishBuiltinFrame(style, frame);
        benchmark::ClobberMemory();
    }
}

void styleArgs(benchmark::internal::Benchmark* b) {
    // 36 styles at 3 progress values each give 108 runs.
    const int styles[] = {65,  66,  67,  68,  76,  77,  78,  79,  100, 101, 102, 103,
                          104, 105, 106, 107, 108, 109, 110, 111, 112, 113, 114, 115,
                          116, 117, 118, 119, 120, 121, 122, 123, 124, 125, 126, 127};
    // The names label the two arguments in each row's name.
    b->ArgNames({"style", "progress"});
    for (int style : styles) {
        for (int progress : {25, 50, 75}) b->Args({style, progress});
    }
}
BENCHMARK(styleFrame)->Apply(styleArgs)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
