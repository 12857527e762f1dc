#pragma once

#include "raster/bitmap.h"

namespace effects {

// Blends `picture` into `screen` byte by byte, in place: S := S × (100 − P) div 100 + N × P div
// 100, the two products divided separately (so 255 and 255 at P = 50 give 254). P outside
// 0..100 counts as the nearer end. Only the area the two bitmaps share is touched.
void FadeFrame(raster::Bitmap& screen, const raster::Bitmap& picture, int P);

}  // namespace effects
