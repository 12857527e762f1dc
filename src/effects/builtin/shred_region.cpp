#include "effects/builtin/shred_region.h"

#include <array>

#include "raster/random.h"

namespace effects {
namespace {

// Random(c) - Random(c), the first draw taken first (C++ leaves the order of the operands of
// one expression open, hence two statements).
int jitter(int c) {
    const int first = raster::Random(c);
    return first - raster::Random(c);
}

// The bars of one axis. `length` is the picture's extent along the bars, `across` its extent
// in which the bars are stacked; a bar covers [a0, a1) along and [off, off + thickness) across,
// and `horizontal` says whether "along" is x.
void addBars(raster::RegionBuilder& out, bool horizontal, int ext, int length, int across,
             ShredKind kind) {
    if (kind == ShredKind::None) return;
    const int c = ext < length ? length / 7 : 0;
    const int thickness = 5 + across % 5;
    const auto add = [&](int a0, int a1, int off) {
        if (horizontal) {
            out.add({a0, off, a1, off + thickness});
        } else {
            out.add({off, a0, off + thickness, a1});
        }
    };
    const int mid = length / 2;
    for (int off = 0; off < across; off += 5) {
        switch (kind) {
            case ShredKind::FromFar:
                add(length - ext + jitter(c), length, off);
                break;
            case ShredKind::FromNear:
                add(0, ext + jitter(c), off);
                break;
            case ShredKind::OutFromMiddle: {
                const int j1 = jitter(c);
                const int j2 = jitter(c);
                add((length - ext + j1) / 2, mid, off);
                add(mid, (length + ext + j2) / 2, off);
                break;
            }
            case ShredKind::InToMiddle: {
                const int j1 = jitter(c);
                const int j2 = jitter(c);
                add(length - (ext + j1) / 2, length, off);
                add(0, (ext + j2) / 2, off);
                break;
            }
            case ShredKind::None:
                return;
        }
    }
}

}  // namespace

void ShredRegion(raster::RegionBuilder& out, int XExt, int YExt, int W, int H, ShredKind HKind,
                 ShredKind VKind) {
    addBars(out, true, XExt, W, H, HKind);
    addBars(out, false, YExt, H, W, VKind);
}

void TriangleRegion(raster::Region& out, raster::Point a, raster::Point b, raster::Point c) {
    const std::array<raster::Point, 3> points{a, b, c};
    out.setPolygon(points, raster::FillRule::Winding);
}

}  // namespace effects
