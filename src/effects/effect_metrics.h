#pragma once

#include "raster/geometry.h"

namespace effects {

// The sizes every style derives from the picture, the progress and the step:
// DX x DY is a rectangle of the picture's proportions whose longer side is Progress percent of
// the picture's longer side; Band is the longer side scaled by Step / 90.
struct EffectMetrics {
    int W = 0;
    int H = 0;
    int DX = 0;
    int DY = 0;
    int Band = 0;
};

EffectMetrics ComputeEffectMetrics(const raster::Rect& rect, int step, int progress);

}  // namespace effects
