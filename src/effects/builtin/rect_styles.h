#pragma once

#include <array>

#include "effects/effect_metrics.h"
#include "raster/geometry.h"

namespace effects {

// One piece of a rectangle style: S of the new picture stretched onto D of the frame, mirrored
// along the flagged axes (the rolls).
struct RectPiece {
    raster::Rect D;
    raster::Rect S;
    bool mirrorH = false;
    bool mirrorV = false;
};

// The geometry of one frame of a rectangle style (1..57): the pieces copied at once, in
// drawing order, then the last piece, which the final step copies.
struct RectangleLayout {
    std::array<RectPiece, 3> pieces{};
    int pieceCount = 0;
    raster::Rect D;
    raster::Rect S;
};

// Layout of style 1..57 for the given frame metrics; an empty layout (no pieces, D and S the
// whole picture) for other numbers.
RectangleLayout RectangleStyleLayout(int style, const EffectMetrics& m);

}  // namespace effects
