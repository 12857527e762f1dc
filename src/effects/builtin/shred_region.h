#pragma once

#include "raster/geometry.h"
#include "raster/region.h"

namespace effects {

// How the bars of one axis of an uneven shred grow. The far end is the right edge for rows and
// the bottom edge for columns.
enum class ShredKind : int {
    None = 0,           // the axis contributes nothing
    FromFar = 1,        // from the far edge inwards
    FromNear = 2,       // from the near edge (0) outwards
    OutFromMiddle = 3,  // from the middle line out to both edges
    InToMiddle = 4,     // from both edges in to the middle line
};

// Adds the bars of an uneven shred to `out`: rows 5 + H mod 5 high starting every 5 pixels,
// reaching XExt along x as HKind says, then columns 5 + W mod 5 wide starting every 5 pixels,
// reaching YExt along y as VKind says. Bar ends carry fresh jitters Random(c) − Random(c)
// (c = a seventh of the axis while the extent is short of it, else 0): one per bar for kinds
// FromFar and FromNear, two (the first bar's, then the second's) for the middle kinds. The
// generator is drawn row by row, then column by column. A bar whose end falls before its start
// is empty.
void ShredRegion(raster::RegionBuilder& out, int XExt, int YExt, int W, int H, ShredKind HKind,
                 ShredKind VKind);

// out := the polygon region of the triangle a, b, c (winding fill).
void TriangleRegion(raster::Region& out, raster::Point a, raster::Point b, raster::Point c);

}  // namespace effects
