#include "effects/builtin/bars_region.h"

namespace effects {
namespace {

constexpr int kBarThickness = 5;
constexpr int kBarPeriod = 10;

// The bars of one axis, written for rows: they grow along an axis of length `side` (x for
// rows) and follow each other across an extent `span` (y for rows). Columns are the same with
// the two axes exchanged, which `Rows` = false does when a bar is added.
template <bool Rows>
void addBars(raster::RegionBuilder& b, int ext, int side, int span, int bandArg, int kind) {
    // along a0..a1 (growing axis), across c0..c1
    auto add = [&b](int a0, int a1, int c0, int c1) {
        b.add(Rows ? raster::Rect{a0, c0, a1, c1} : raster::Rect{c0, a0, c1, a1});
    };
    if (kind == 0) return;
    if (ext > side) {
        // Second phase: the first-phase bars are full; the bars between them grow.
        for (int i = kBarThickness; i < span + kBarThickness; i += kBarPeriod) {
            add(0, side, i - kBarThickness, i);
            if (kind == 1 || kind == 4) {
                add(2 * side - ext, side, i, i + kBarThickness);
            } else if (kind == 2 || kind == 5) {
                add(0, ext - side, i, i + kBarThickness);
            }
        }
        return;
    }
    // First phase; bars within bandArg of full length snap to it.
    if (ext + bandArg > side) ext = side;
    for (int i = 0; i < span + kBarThickness; i += kBarPeriod) {
        if (kind == 1 || kind == 5) {
            add(side - ext, side, i, i + kBarThickness);
        } else if (kind == 2 || kind == 4) {
            add(0, ext, i, i + kBarThickness);
        } else if (kind == 3) {
            add(side - ext, side, i, i + kBarThickness);
            add(0, ext, i + kBarThickness, i + kBarPeriod);
        }
    }
}

}  // namespace

void BarsRegion(raster::Region& out, raster::RegionBuilder& builder, int XExt, int YExt, int W,
                int H, int BandArg, int HKind, int VKind) {
    builder.clear();
    addBars<true>(builder, XExt, W, H, BandArg, HKind);
    addBars<false>(builder, YExt, H, W, BandArg, VKind);
    builder.build(out);
}

}  // namespace effects
