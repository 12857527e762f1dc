#pragma once

// Frame harness of the shred, diagonal, fade, pivot and speckle style tests: two pictures that
// differ in every pixel, one composed frame, and where each frame pixel came from.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "effects/builtin_frame.h"
#include "support/frame_checks.h"
#include "raster/bitmap.h"
#include "raster/random.h"
#include "raster/region.h"

namespace shred_fade_test {

using raster::Bitmap;
using raster::Rect;

// Old and new pictures: every byte differs between the two (bit 7 of blue), and the other
// bits vary with the position so that a misplaced pixel shows.
inline Bitmap picture(int w, int h, bool isNew) {
    Bitmap b(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = b.pixel(x, y);
            p[0] = std::uint8_t((isNew ? 0x80 : 0) | ((x * 7 + y * 3) & 0x7f));
            p[1] = std::uint8_t(x * 13 + y);
            p[2] = std::uint8_t(y * 11 + x + (isNew ? 101 : 0));
        }
    }
    return b;
}

using frame_checks::RecordingSink;
inline bool sameBitmap(const Bitmap& a, const Bitmap& b) { return frame_checks::samePixels(a, b); }

struct Frame {
    Bitmap screen;
    bool hasRegion = false;      // the state the style left, before the final step
    raster::Region region;
    std::vector<Rect> marked;    // invalidations made by the style itself
};

// One built-in frame as the composer runs it: the old view, the style's drawing, the final step.
inline Frame composeFrame(effects::BuiltinStyleProc proc, int style, const Bitmap& old,
                          const Bitmap& picture, int progress, int step = 4) {
    static effects::BuiltinScratch scratch;  // reused, as the control reuses its own
    Frame f{old, false, {}, {}};
    RecordingSink sink;
    effects::BuiltinFrame frame(f.screen, picture, scratch, &sink, step, progress);
    proc(frame);
    f.hasRegion = frame.hasRegion;
    f.region = frame.R();
    f.marked = sink.marked;
    effects::FinishBuiltinFrame(style, frame);
    return f;
}

// Where each pixel of a frame comes from: 'o' the old picture at the same place, 'n' the new
// one at the same place, '?' anything else. Row-major.
inline std::string sourceMap(const Bitmap& frame, const Bitmap& old, const Bitmap& picture) {
    std::string cells;
    cells.reserve(std::size_t(frame.width()) * std::size_t(frame.height()));
    for (int y = 0; y < frame.height(); ++y) {
        for (int x = 0; x < frame.width(); ++x) {
            cells += std::memcmp(frame.pixel(x, y), old.pixel(x, y), 3) == 0       ? 'o'
                     : std::memcmp(frame.pixel(x, y), picture.pixel(x, y), 3) == 0 ? 'n'
                                                                                    : '?';
        }
    }
    return cells;
}

// The map a set of rectangles gives when the new picture shows through their union.
inline std::string mapOfRects(int w, int h, const std::vector<Rect>& rects) {
    std::string cells(std::size_t(w) * std::size_t(h), 'o');
    for (const Rect& r : rects) {
        for (int y = std::max(r.top, 0); y < std::min(r.bottom, h); ++y) {
            for (int x = std::max(r.left, 0); x < std::min(r.right, w); ++x) {
                cells[std::size_t(y) * w + x] = 'n';
            }
        }
    }
    return cells;
}

inline std::string uniformMap(int w, int h, char c) {
    return std::string(std::size_t(w) * std::size_t(h), c);
}

// Picture sizes: degenerate, thin, odd and ordinary.
struct Size {
    int w, h;
};
inline const std::vector<Size>& sweepSizes() {
    static const std::vector<Size> sizes = {{0, 0},   {1, 1},   {2, 3},   {3, 2},   {1, 500},
                                            {500, 1}, {37, 23}, {23, 37}, {64, 64}, {0, 9},
                                            {9, 0},   {103, 61}};
    return sizes;
}
inline const std::vector<int>& sweepProgress() {
    static const std::vector<int> p = {0, 1, 2, 5, 17, 25, 33, 50, 66, 75, 95, 99, 100};
    return p;
}

// One style over every sweep size and progress value: the old picture at 0, the new one at
// 100, nothing marked by the style itself, a well-formed region; with `onlyOldOrNew` no pixel
// other than an old or a new one; and the same frame for the same arguments whatever came
// before (a random style reseeded alike).
inline void sweepStyle(effects::BuiltinStyleProc proc, int style, bool random, bool onlyOldOrNew,
                       std::uint32_t seed) {
    for (const Size& size : sweepSizes()) {
        const Bitmap old = picture(size.w, size.h, false);
        const Bitmap pic = picture(size.w, size.h, true);
        std::vector<Bitmap> forward;
        for (int p : sweepProgress()) {
            SCOPED_TRACE(testing::Message() << "style " << style << " " << size.w << "x"
                                            << size.h << " progress " << p);
            raster::RandSeed(seed + unsigned(p));
            const Frame f = composeFrame(proc, style, old, pic, p);
            const std::string map = sourceMap(f.screen, old, pic);
            if (p == 0) {
                EXPECT_EQ(map, uniformMap(size.w, size.h, 'o'));
            } else if (p == 100) {
                EXPECT_EQ(map, uniformMap(size.w, size.h, 'n'));
            }
            if (onlyOldOrNew) {
                EXPECT_EQ(map.find('?'), std::string::npos);
            }
            EXPECT_TRUE(f.marked.empty());
            EXPECT_TRUE(f.region.selfCheck());
            forward.push_back(f.screen);
        }
        const std::vector<int>& progress = sweepProgress();
        for (std::size_t i = progress.size(); i-- > 0;) {
            if (random) raster::RandSeed(seed + unsigned(progress[i]));
            const Frame f = composeFrame(proc, style, old, pic, progress[i]);
            EXPECT_TRUE(sameBitmap(f.screen, forward[i]))
                << "style " << style << " " << size.w << "x" << size.h << " progress "
                << progress[i] << " differs when composed in reverse";
        }
    }
}

}  // namespace shred_fade_test
