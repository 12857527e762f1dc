#pragma once

#include "raster/region.h"

namespace effects {

// Which edge a speckle grows from; the far edge is the right one for rows, the bottom one for
// columns.
enum class SpeckleKind : int {
    None = 0,      // the axis contributes nothing
    FromFar = 1,
    FromNear = 2,
};

// Adds a speckle reveal to `out`: bands F pixels thick starting every F div 2 pixels, each a
// solid bar of XExt (rows, as HKind says) or YExt (columns, as VKind says) with a spray of loose
// F-sized cells ahead of it, cell i (i cells beyond the bar, drawn from i = Count down to 1)
// taken when Random(i) <= 1 up to T cells away and when Random(i) <= 0 further out. Rows come
// first, then columns.
void SpeckleRegion(raster::RegionBuilder& out, int XExt, int YExt, int W, int H,
                   SpeckleKind HKind, SpeckleKind VKind);

// Adds the random squares of progress P to `out`: on a grid of step D (a fiftieth of the
// shorter side plus P div 10, at least 1), taken column by column, each grid point draws
// Random(100) and adds the square of half-width D around it when the draw is below P.
// Returns the number of squares added.
int RandomSquaresRegion(raster::RegionBuilder& out, int W, int H, int P);

}  // namespace effects
