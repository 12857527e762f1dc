/*
 * Draws the new picture through the union of the collected pieces, or whole when none were added,
 * using a per-thread region kept between frames.
 */
#include "effects/clip_and_draw.h"

#include "raster/canvas.h"

namespace effects {

void ClipAndDraw(raster::Bitmap& Work, const raster::Bitmap& NewPicture, ClipPieces& pieces) {
    if (pieces.count() == 0) {
        raster::drawBitmap(Work, {0, 0}, NewPicture);
        return;
    }
    raster::Region& clip = procScratch().region;
    pieces.build(clip);
    raster::copyThroughRegion(Work, {0, 0}, NewPicture, clip);
}

ProcScratch& procScratch() {
    thread_local ProcScratch scratch;
    return scratch;
}

}  // namespace effects
