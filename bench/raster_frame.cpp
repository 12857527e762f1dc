// The fixed work of one transition frame in the drawing layer, against a plain memcpy of one
// 24-bit frame, at 1920x1080 and 3840x2160. After the usual table a second one prints each
// step's time as a multiple of the memcpy of the frame and of the memcpy of the bytes the step
// writes (the frame memcpy's time scaled to those bytes), from CPU time, the fastest of
// --benchmark_repetitions=N.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "bench_pictures.h"
#include "raster/canvas.h"
#include "raster/random.h"

namespace {

using namespace raster;

using bench::FrameSize;
using bench::noiseBitmap;
// kSizes refers to the shared table of two frame sizes; state.range(0), which DenseRange(0, 1)
// sets to 0 or 1, indexes it, so 0 is 1920x1080 and 1 is 3840x2160, as the ratio table's footnote
// prints.
constexpr const FrameSize (&kSizes)[2] = bench::kFrameSizes;

// 5,000 rectangles of random place and size (up to 1/32 of the frame's sides): about 70% of
// the frame covered, with holes, so many spans per band.
std::vector<Rect> randomRects(int w, int h, int count = 5000) {
    // The fixed seed gives every run, and every benchmark that calls this, the same rectangles.
    std::mt19937 rng(4711);
    std::vector<Rect> rects;
    for (int i = 0; i < count; ++i) {
        // Sides are 1 to w/32 and 1 to h/32 pixels, so 1..60 by 1..33 at 1920x1080.
        const int rw = 1 + int(rng() % unsigned(w / 32)), rh = 1 + int(rng() % unsigned(h / 32));
        // Each rectangle is centred on a random point, so some start at negative coordinates or
        // reach past the right or bottom edge; areaOf clips them when the written bytes are
        // counted.
        const int x = int(rng() % unsigned(w)) - rw / 2, y = int(rng() % unsigned(h)) - rh / 2;
        rects.push_back(Rect::fromOriginSize(x, y, rw, rh));
    }
    return rects;
}

// A four-pointed star over the frame's centre, turned by 20 degrees: the shape of the
// rotational styles.
std::vector<Point> starPoints(int w, int h) {
    // Outer tips lie 2 * 0.35 = 70% of a side from the centre, so they fall outside the frame: at
    // 1920 wide, 960 - 1344 = -384 before turning. Inner corners lie at half of dx and dy.
    const double cx = w / 2.0, cy = h / 2.0, dx = w * 0.35, dy = h * 0.35;
    const double pts[8][2] = {{-2 * dx, 0}, {-dx / 2, -dy / 2}, {0, -2 * dy}, {dx / 2, -dy / 2},
                              {2 * dx, 0},  {dx / 2, dy / 2},   {0, 2 * dy},  {-dx / 2, dy / 2}};
    // Each point is turned about the centre by x' = x cos a - y sin a, y' = x sin a + y cos a,
    // then rounded to the nearest pixel.
    const double a = 20 * M_PI / 180, c = std::cos(a), s = std::sin(a);
    std::vector<Point> out;
    for (const auto& p : pts)
        out.push_back({int(std::lround(cx + p[0] * c - p[1] * s)),
                       int(std::lround(cy + p[0] * s + p[1] * c))});
    return out;
}

// Adds up each rect's overlap with clip, so the parts of a region outside the frame, such as star
// tips or rectangles past the edges, are not counted as written.
std::int64_t areaOf(const Region& r, const Rect& clip) {
    std::int64_t area = 0;
    for (const Rect& rect : r.rects()) {
        const Rect c = rect.intersected(clip);
        if (!c.isEmpty())
            area += std::int64_t(c.width()) * c.height();
    }
    return area;
}

const FrameSize& sizeOf(const benchmark::State& state) {
    return kSizes[state.range(0)];
}

// Bytes the step writes, for the ratio table.
void setMoved(benchmark::State& state, double bytes) {
    // RatioReporter reads moved_MB back, times 1e6, as the bytes for its last column;
    // SetBytesProcessed also gives the usual table a bytes-per-second rate.
    state.counters["moved_MB"] = bytes / 1e6;
    state.SetBytesProcessed(std::int64_t(bytes) * state.iterations());
}

void BM_Memcpy(benchmark::State& state) {
    const auto [w, h] = sizeOf(state);
    // Three bytes per pixel, as in a 24-bit frame; both buffers are filled at construction, so
    // their pages are touched before timing starts.
    std::vector<std::uint8_t> a(std::size_t(w) * h * 3, 1), b(a.size());
    for (auto _ : state) {
        std::memcpy(b.data(), a.data(), a.size());
        // Keeps the compiler from dropping a copy whose result is never read.
        benchmark::ClobberMemory();
    }
    // The frame memcpy's bytes are the base against which the ratio table scales every other step.
    setMoved(state, double(a.size()));
}

void BM_CopyRect(benchmark::State& state) {
    const auto [w, h] = sizeOf(state);
    const Bitmap src = noiseBitmap(w, h, 1);
    Bitmap dst(w, h);
    for (auto _ : state) {
        // Copies the whole source to the origin, the same bytes as BM_Memcpy, so the difference is
        // copyRect's own cost.
        copyRect(dst, {0, 0}, src, src.rect());
        benchmark::ClobberMemory();
    }
    setMoved(state, double(w) * h * 3);
}

// Shared body of the three region-clipped copies; only the copy through the prebuilt region is
// timed, not the building of the region.
void copyThrough(benchmark::State& state, const Region& clip) {
    const auto [w, h] = sizeOf(state);
    const Bitmap src = noiseBitmap(w, h, 2);
    Bitmap dst(w, h);
    for (auto _ : state) {
        copyThroughRegion(dst, {0, 0}, src, clip);
        benchmark::ClobberMemory();
    }
    // The number of rects in the region shows how fragmented the clip is.
    state.counters["rects"] = double(clip.rects().size());
    // Only the pixels inside both the region and the frame count as moved, at 3 bytes each.
    setMoved(state, double(areaOf(clip, dst.rect())) * 3);
}

void BM_CopyThroughRects5000(benchmark::State& state) {
    const auto [w, h] = sizeOf(state);
    RegionBuilder builder;
    for (const Rect& r : randomRects(w, h))
        builder.add(r);
    copyThrough(state, builder.build());
}

// The squares of the random-squares style at progress 50: a square twice the grid step
// around each chosen grid point (about 3,100 at 1080p).
void BM_CopyThroughSquares(benchmark::State& state) {
    const auto [w, h] = sizeOf(state);
    // Grid step: at 1080p it is 1080 / 50 + 5 = 26, so 74 x 42 grid points over 1920x1080.
    const int d = std::min(w, h) / 50 + 5;
    // Reseeding the generator behind Random makes each run pick the same grid points.
    RandSeed(12345);
    RegionBuilder builder;
    for (int x = 0; x < w; x += d)
        for (int y = 0; y < h; y += d)
            if (Random(100) < 50)
                builder.add({x - d, y - d, x + d, y + d});
    copyThrough(state, builder.build());
}

void BM_CopyThroughStar(benchmark::State& state) {
    const auto [w, h] = sizeOf(state);
    const std::vector<Point> star = starPoints(w, h);
    // The polygon region is built once, outside the timed loop.
    copyThrough(state, Region::polygon(star));
}

void BM_StretchTo90Percent(benchmark::State& state) {
    const auto [w, h] = sizeOf(state);
    const Bitmap src = noiseBitmap(w, h, 3);
    Bitmap dst(w, h);
    // 90% of each side, offset by 5%: at 1920x1080 it runs from 96,54 to 1824,1026, which is 1728
    // x 972.
    const Rect to{w / 20, h / 20, w / 20 + w * 9 / 10, h / 20 + h * 9 / 10};
    for (auto _ : state) {
        stretchCopy(dst, to, src, src.rect());
        benchmark::ClobberMemory();
    }
    // Moved bytes are the destination area, not the source's.
    setMoved(state, double(to.width()) * to.height() * 3);
}

void BM_StretchMirrored(benchmark::State& state) {
    const auto [w, h] = sizeOf(state);
    const Bitmap src = noiseBitmap(w, h, 4);
    Bitmap dst(w, h);
    for (auto _ : state) {
        // The destination is given from x = w with width -w, the mirrored case, at the source's
        // size.
        stretchCopy(dst, w, 0, -w, h, src, 0, 0, w, h);
        benchmark::ClobberMemory();
    }
    setMoved(state, double(w) * h * 3);
}

// A squeeze within one bitmap (the push-and-squeeze styles): goes through the scratch copy.
void BM_StretchSameBitmap(benchmark::State& state) {
    const auto [w, h] = sizeOf(state);
    Bitmap work = noiseBitmap(w, h, 5);
    for (auto _ : state) {
        stretchCopy(work, Rect{0, 0, w / 2, h}, work, work.rect());
        benchmark::ClobberMemory();
    }
    // Only the left half is written, so only it counts as moved.
    setMoved(state, double(w / 2) * h * 3);
}

void BM_DrawBitmap24To32(benchmark::State& state) {
    const auto [w, h] = sizeOf(state);
    const Bitmap src = noiseBitmap(w, h, 6);
    // The target has 4 bytes per pixel, which is why moved bytes are counted at 4 rather than 3.
    Bitmap32 view(w, h);
    for (auto _ : state) {
        drawBitmap(view, {0, 0}, src);
        benchmark::ClobberMemory();
    }
    setMoved(state, double(w) * h * 4);
}

void BM_RegionBuilder5000(benchmark::State& state) {
    const auto [w, h] = sizeOf(state);
    const std::vector<Rect> rects = randomRects(w, h);
    // The builder and the output region are made once and reused, so the loop times adding all
    // 5,000 rects and building, not creating the objects.
    RegionBuilder builder;
    Region out;
    for (auto _ : state) {
        for (const Rect& r : rects)
            builder.add(r);
        builder.build(out);
        benchmark::DoNotOptimize(out.rects().data());
    }
    // The rect count is that of the last build.
    state.counters["rects"] = double(out.rects().size());
}

void BM_RegionUniteOneAtATime5000(benchmark::State& state) {
    const auto [w, h] = sizeOf(state);
    const std::vector<Rect> rects = randomRects(w, h);
    // The same rectangles as BM_RegionBuilder5000, united one at a time instead; clearing out at
    // the start of each iteration makes every pass start from an empty region.
    Region out, piece;
    for (auto _ : state) {
        out.clear();
        for (const Rect& r : rects) {
            piece.setRect(r);
            out.unite(piece);
        }
        benchmark::DoNotOptimize(out.rects().data());
    }
    state.counters["rects"] = double(out.rects().size());
}

void BM_RegionStarPolygon(benchmark::State& state) {
    const auto [w, h] = sizeOf(state);
    const std::vector<Point> star = starPoints(w, h);
    Region out;
    for (auto _ : state) {
        // The star region is rebuilt every iteration, timing the polygon's conversion that
        // BM_CopyThroughStar leaves out of its loop.
        out.setPolygon(star);
        benchmark::DoNotOptimize(out.rects().data());
    }
}

void BM_RegionRoundRect(benchmark::State& state) {
    const auto [w, h] = sizeOf(state);
    Region out;
    for (auto _ : state) {
        // The rectangle is centred and 2/3 of each side: at 1080p it runs from 320,180 to
        // 1600,900, with 1152 and 648 as its last two arguments.
        out.setRoundRect(w / 2 - w / 3, h / 2 - h / 3, w / 2 + w / 3, h / 2 + h / 3, w * 3 / 5,
                         h * 3 / 5);
        benchmark::DoNotOptimize(out.rects().data());
    }
}

// Every benchmark runs with argument 0 and 1, both sizes, and in microseconds, the unit
// RatioReporter assumes.
#define FRAME_BENCHMARK(fn) BENCHMARK(fn)->DenseRange(0, 1)->Unit(benchmark::kMicrosecond)
FRAME_BENCHMARK(BM_Memcpy);
FRAME_BENCHMARK(BM_CopyRect);
FRAME_BENCHMARK(BM_CopyThroughRects5000);
FRAME_BENCHMARK(BM_CopyThroughSquares);
FRAME_BENCHMARK(BM_CopyThroughStar);
FRAME_BENCHMARK(BM_StretchTo90Percent);
FRAME_BENCHMARK(BM_StretchMirrored);
FRAME_BENCHMARK(BM_StretchSameBitmap);
FRAME_BENCHMARK(BM_DrawBitmap24To32);
FRAME_BENCHMARK(BM_RegionBuilder5000);
FRAME_BENCHMARK(BM_RegionUniteOneAtATime5000);
FRAME_BENCHMARK(BM_RegionStarPolygon);
FRAME_BENCHMARK(BM_RegionRoundRect);

// Collects every run's time per iteration for the ratio table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // movedBytes stays 0 for runs without a moved_MB counter, such as the region benchmarks, and
    // then the last column is left blank.
    struct Entry {
        double microseconds;
        double movedBytes;
    };
    void ReportRuns(const std::vector<Run>& runs) override {
        // The usual console table is printed first; the runs are only recorded here.
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            // Aggregate rows such as mean or median, and runs that failed, are skipped, so only
            // single repetitions compete for fastest.
            if (run.run_type != Run::RT_Iteration || run.error_occurred)
                continue;
            // CPU time: the machines are shared, and the wall clock counts the others' work.
            const double us = run.GetAdjustedCPUTime();  // in the run's unit: microseconds
            const auto moved = run.counters.find("moved_MB");
            const Entry e{us, moved == run.counters.end() ? 0.0 : moved->second.value * 1e6};
            // With --benchmark_repetitions the fastest repetition counts.
            const std::string name = run.benchmark_name();
            // The vector is searched in order rather than kept in a map, so the ratio table lists
            // steps in the order they first ran.
            auto it = std::find_if(m_entries.begin(), m_entries.end(),
                                   [&](const auto& p) { return p.first == name; });
            if (it == m_entries.end()) {
                m_entries.push_back({name, e});
            } else if (e.microseconds < it->second.microseconds) {
                it->second = e;
            }
        }
    }
    void printRatios() const {
        // Keyed by the size suffix, "/0" or "/1", so each step is compared with the memcpy of its
        // own size.
        std::map<std::string, Entry> memcpyBySize;
        for (const auto& [name, e] : m_entries)
            if (name.rfind("BM_Memcpy/", 0) == 0)
                memcpyBySize[name.substr(name.find('/'))] = e;
        std::printf("\n%-34s %10s %12s %14s\n", "step", "cpu us", "x frame cpy", "x cpy of moved");
        for (const auto& [name, e] : m_entries) {
            // For example, "BM_CopyRect/1" is matched with the entry under "/1".
            const auto base = memcpyBySize.find(name.substr(name.find('/')));
            if (base == memcpyBySize.end())
                continue;
            // 2.0 means the step takes twice as long as copying the whole frame.
            const double frame = e.microseconds / base->second.microseconds;
            std::printf("%-34s %10.1f %12.2f", name.c_str(), e.microseconds, frame);
            if (e.movedBytes > 0)
                std::printf(" %14.2f", frame * base->second.movedBytes / e.movedBytes);
            std::printf("\n");
        }
        std::printf("(/0 = 1920x1080, /1 = 3840x2160)\n");
    }

private:
    std::vector<std::pair<std::string, Entry>> m_entries;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Any flag the library did not take ends the program with status 1 before anything runs.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    // The reporter replaces the console display, so it sees every run before printRatios prints
    // the second table.
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios();
    benchmark::Shutdown();
    return 0;
}
