#pragma once

#include "raster/region.h"

namespace effects {

// The bars of the bars and criss-cross styles: rows and columns 5 pixels thick on a period of
// 10. The rows grow along x, steered by XExt and HKind; the columns grow along y, steered by
// YExt and VKind. A kind of 0 adds nothing on that axis.
//
// Kinds: 1 grows from the right (rows) or bottom (columns) in both phases, 2 from the left or
// top; 4 grows from the left/top in the first phase and from the right/bottom in the second,
// 5 the reverse; 3 grows alternate bars from both sides at once. The first phase (extent up to
// the side) fills bars 0..4 of each period, snapping them to full length once they are within
// BandArg of it; the second phase (extent beyond the side) fills bars 5..9.
//
// out := the union of all bars. builder is working space (left empty).
void BarsRegion(raster::Region& out, raster::RegionBuilder& builder, int XExt, int YExt, int W,
                int H, int BandArg, int HKind, int VKind);

}  // namespace effects
