#pragma once

#include "raster/bitmap.h"

namespace raster {

// Takes part of an assembled view back into a working bitmap: `from` of the 32-bit view
// stretched onto `to` of dst, each pixel taking the source pixel under its centre as
// stretchCopy does. Pixels whose sample lies outside the view are
// left unchanged.
void stretchCopy(Bitmap& dst, const Rect& to, const Bitmap32& src, const Rect& from);

}  // namespace raster
