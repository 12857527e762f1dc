#include "effects/builtin/speckle_region.h"

#include <algorithm>

#include "raster/random.h"

namespace effects {
namespace {

// The speckles of one axis. `length` is the picture's extent along the bars, `across` its
// extent in which the bands are stacked; `horizontal` says whether "along" is x.
void addSpeckles(raster::RegionBuilder& out, bool horizontal, int ext, int length, int across,
                 SpeckleKind kind) {
    if (kind == SpeckleKind::None) return;
    const int E = ext < length ? length / 10 : 0;
    const int F = std::max(E / 20, 2);  // at least 2, so that bands advance by F div 2 >= 1
    const int Count = E / F;
    const int T = (3 * E / F) / 4;  // (3E div F) div 4, left to right
    const auto add = [&](int a0, int a1, int off) {
        if (horizontal) {
            out.add({a0, off, a1, off + F});
        } else {
            out.add({off, a0, off + F, a1});
        }
    };
    const bool fromFar = kind == SpeckleKind::FromFar;
    // The bar's edge facing the spray; cell i lies i cells beyond it.
    const int edge = fromFar ? length - ext : ext;
    for (int off = 0; off < across; off += F / 2) {
        if (fromFar) {
            add(edge, length, off);
        } else {
            add(0, edge, off);
        }
        for (int i = Count; i >= 1; --i) {
            const int draw = raster::Random(i);
            if (draw > (i <= T ? 1 : 0)) continue;
            if (fromFar) {
                add(edge - F * i, edge - F * (i - 1), off);
            } else {
                add(edge + F * (i - 1), edge + F * i, off);
            }
        }
    }
}

}  // namespace

void SpeckleRegion(raster::RegionBuilder& out, int XExt, int YExt, int W, int H,
                   SpeckleKind HKind, SpeckleKind VKind) {
    addSpeckles(out, true, XExt, W, H, HKind);
    addSpeckles(out, false, YExt, H, W, VKind);
}

int RandomSquaresRegion(raster::RegionBuilder& out, int W, int H, int P) {
    const int D = std::max(std::min(W, H) / 50 + P / 10, 1);
    int count = 0;
    for (int x = 0; x < W; x += D) {
        for (int y = 0; y < H; y += D) {
            if (raster::Random(100) < P) {
                out.add({x - D, y - D, x + D, y + D});
                ++count;
            }
        }
    }
    return count;
}

}  // namespace effects
