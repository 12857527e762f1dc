#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "raster/geometry.h"
#include "raster/region.h"

namespace raster {

// A few rectangles that together cover a region, for a screen that pays for each rectangle as
// well as for each pixel. A region of at most `mostRects` rectangles is its own cover. A larger
// one is gathered onto a grid of squares (32 pixels, from the region's top-left corner): each run
// of marked squares along a grid row becomes one rectangle, cut to the region's bounds, and the
// squares double in size until at most `mostRects` runs are left. So each pixel of the cover
// lies in a square that holds some of the region, however its rectangles are scattered: a band
// of speckles is covered by the band, not by every row it crosses.
//
// `marks` is scratch storage the caller keeps between calls, so that a frame allocates nothing.
// The rectangles of `out` do not overlap.
void coverRegion(const Region& region, std::size_t mostRects, std::vector<std::uint8_t>& marks,
                 std::vector<Rect>& out);

// One cover of the union of regions that share no pixel (what a frame gained and what it lost),
// without building that union first.
void coverRegions(std::span<const Region* const> parts, std::size_t mostRects,
                  std::vector<std::uint8_t>& marks, std::vector<Rect>& out);

}  // namespace raster
