#pragma once

// Frame harness of the rectangle and curve/bar style tests: pictures whose every pixel tells
// which picture it comes from and where, a recording sink, and one composed frame.

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <vector>

#include "effects/builtin_frame.h"
#include "support/frame_checks.h"
#include "raster/bitmap.h"
#include "raster/canvas.h"

namespace rect_curve_test {

using raster::Bitmap;
using raster::Rect;

// A pixel tells its picture and its coordinates: green = x mod 256, red = y mod 256, blue =
// 0x80 for the new picture (0 for the old) | x / 256 in bits 0-2 | y / 256 in bits 3-5.
// Pictures stay below 2048 pixels per side.
struct Origin {
    bool isNew;
    int x, y;
    friend bool operator==(const Origin&, const Origin&) = default;
    friend void PrintTo(const Origin& o, std::ostream* os) {
        *os << (o.isNew ? "new" : "old") << "(" << o.x << ", " << o.y << ")";
    }
};

inline Bitmap codedPicture(int w, int h, bool isNew) {
    Bitmap b(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = b.pixel(x, y);
            p[0] = std::uint8_t((isNew ? 0x80 : 0) | (x >> 8 & 7) | (y >> 8 & 7) << 3);
            p[1] = std::uint8_t(x);
            p[2] = std::uint8_t(y);
        }
    }
    return b;
}

inline Origin originAt(const Bitmap& b, int x, int y) {
    const std::uint8_t* p = b.pixel(x, y);
    return {(p[0] & 0x80) != 0, p[1] | (p[0] & 7) << 8, p[2] | (p[0] >> 3 & 7) << 8};
}

using frame_checks::RecordingSink;
using frame_checks::samePixels;

struct ComposedFrame {
    Bitmap screen;
    std::vector<Rect> marked;  // the pieces' invalidations, then the final D
    bool markedAt(int x, int y, int margin = 0) const {
        for (const Rect& r : marked) {
            if (x >= r.left - margin && x < r.right + margin && y >= r.top - margin &&
                y < r.bottom + margin)
                return true;
        }
        return false;
    }
};

// One frame of a built-in style as the frame composer runs it: the old view, the style's
// drawing, the final step, the invalidation of D.
inline ComposedFrame composeFrame(effects::BuiltinStyleProc proc, int style, const Bitmap& old,
                                  const Bitmap& picture, int step, int progress,
                                  effects::BuiltinScratch& scratch) {
    ComposedFrame f{old, {}};
    RecordingSink sink;
    effects::BuiltinFrame frame(f.screen, picture, scratch, &sink, step, progress);
    proc(frame);
    effects::FinishBuiltinFrame(style, frame);
    sink.invalidateFrame(frame.D);
    f.marked = std::move(sink.marked);
    return f;
}

// The picture sizes of the sweeps: degenerate, thin, odd and ordinary.
struct PictureSize {
    int w, h;
};
inline const std::vector<PictureSize>& sweepSizes() {
    static const std::vector<PictureSize> sizes = {{0, 0},  {1, 1},   {2, 3},   {3, 2},
                                                   {1, 500}, {500, 1}, {37, 23}, {23, 37},
                                                   {80, 60}, {0, 7},   {7, 0}};
    return sizes;
}
inline const std::vector<int>& sweepProgress() {
    static const std::vector<int> p = {0,  1,  2,  3,  5,  10, 17, 25, 33, 49,
                                       50, 51, 66, 75, 90, 95, 98, 99, 100};
    return p;
}

}  // namespace rect_curve_test
