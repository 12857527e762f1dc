#pragma once

#include "raster/bitmap.h"
#include "raster/geometry.h"

namespace effects {

// The frame of push or squeeze style `style` (128..135) at `Progress` 1..99, drawn onto `Work`
// from `oldView`: the same pixels as copying `oldView` onto `Work` and then calling the style's
// procedure, but each written once. Returns false, drawing nothing, for any other style, or
// when the three bitmaps and Rect do not all have one size.
bool PushFromOldView(int style, raster::Bitmap& Work, const raster::Bitmap& oldView,
                     const raster::Bitmap& NewPicture, const raster::Rect& Rect, int Step,
                     int Progress);

}  // namespace effects
