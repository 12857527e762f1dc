#pragma once

#include "effects/clip_and_draw.h"
#include "raster/bitmap.h"
#include "raster/geometry.h"

namespace effects {

// Styles 136..150 reveal the new picture over the old view through a union of pieces: blinds,
// stripes, grids, a sweeping sector, a turning shape. Adds the pieces of such a style's frame
// at Progress 1..99 on a picture of Rect's size to `pieces`, as ClipAndDraw takes them (no
// piece: the whole picture; empty pieces only: nothing). Returns false, adding none, for any
// other style.
bool RevealPieces(int style, const raster::Rect& Rect, int Step, int Progress, ClipPieces& pieces);

// The procedure of reveal style `style`: NewPicture drawn onto Work through its pieces.
void RevealThrough(int style, raster::Bitmap& Work, const raster::Bitmap& NewPicture,
                   const raster::Rect& Rect, int Step, int Progress);

}  // namespace effects
