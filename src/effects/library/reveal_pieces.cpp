/*
 * Routes a reveal style to the family that builds its pieces, then draws the new picture through
 * them. Styles below 136 or above kLastStyle are refused before any metrics are computed.
 */
#include "effects/library/reveal_pieces.h"

#include "effects/library/library_procs.h"

namespace effects {

bool RevealPieces(int style, const raster::Rect& Rect, int Step, int Progress, ClipPieces& pieces) {
    if (style < 136 || style > kLastStyle) return false;
    const EffectMetrics m = ComputeEffectMetrics(Rect, Step, Progress);
    // An empty piece, not none, because ClipAndDraw takes no piece at all as the whole picture.
    if (m.W <= 0 || m.H <= 0) {
        pieces.add(raster::Rect{});  // nothing is drawn
        return true;
    }
    return StripeAndGridPieces(style, m, Progress, pieces) ||
           SweepAndRotationPieces(style, m, Progress, pieces);
}

void RevealThrough(int style, raster::Bitmap& Work, const raster::Bitmap& NewPicture,
                   const raster::Rect& Rect, int Step, int Progress) {
    ClipPieces& pieces = procScratch().pieces;
    // The scratch pieces still hold the previous frame's union until cleared.
    pieces.clear();
    if (RevealPieces(style, Rect, Step, Progress, pieces)) ClipAndDraw(Work, NewPicture, pieces);
}

}  // namespace effects
