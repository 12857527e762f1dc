/*
 * Composes one frame of a built-in style. The constructor measures the picture, sets D and S to
 * the whole picture and empties the shared region. The style procedure then either copies pieces
 * through copyPiece or mirrorPiece, each reporting what it changed to the sink, or leaves a clip
 * region in R. FinishBuiltinFrame draws the last piece or the clipped picture according to
 * FinalStepOf, then releases R.
 */
#include "effects/builtin_frame.h"

#include "raster/canvas.h"

namespace effects {

BuiltinFrame::BuiltinFrame(raster::Bitmap& screen, const raster::Bitmap& picture,
                           BuiltinScratch& scratch, FrameSink* sink, int step, int progress)
    : screen(screen), picture(picture), scratch(scratch), sink(sink), Step(step),
      Progress(progress) {
    W = picture.width();
    H = picture.height();
    // The metrics span the picture's whole rect, so W = 200, H = 100 at Progress 50 gives DX = 100
    // and DY = 50.
    const EffectMetrics m = ComputeEffectMetrics(raster::Rect::fromSize(W, H), step, progress);
    DX = m.DX;
    DY = m.DY;
    Band = m.Band;
    // A CopyPiece style that sets neither rectangle therefore copies the whole picture at the
    // final step.
    D = S = raster::Rect::fromSize(W, H);
    // R lives in scratch, which is kept between frames, so clearing it here keeps a region left
    // from an earlier frame out of this one.
    scratch.R.clear();
}

void BuiltinFrame::copyPiece(const raster::Rect& d, const raster::Rect& s) {
    raster::stretchCopy(screen, d, picture, s);
    invalidate(d);
}

void BuiltinFrame::mirrorPiece(const raster::Rect& d, const raster::Rect& s, bool mirrorH,
                               bool mirrorV) {
    MirrorStretchCopy(screen, d, picture, s, mirrorH, mirrorV);
    // The mirrored copy covers one pixel more on each side of d along a mirrored axis; mark
    // what it changed, not less.
    raster::Rect changed = d;
    // For example, d = (10, 0, 20, 5) mirrored horizontally is marked as (9, 0, 21, 5).
    if (mirrorH) {
        changed.left -= 1;
        changed.right += 1;
    }
    if (mirrorV) {
        changed.top -= 1;
        changed.bottom += 1;
    }
    invalidate(changed);
}

// Any number outside 1..57 and 118..122, including 0, falls to ClipRegion.
FinalStep FinalStepOf(int style) {
    if (style >= 1 && style <= 57) return FinalStep::CopyPiece;
    if (style >= 118 && style <= 122) return FinalStep::Nothing;
    return FinalStep::ClipRegion;
}

bool CopiesOldView(int style) { return style >= 118 && style <= 122; }

void FinishBuiltinFrame(int style, BuiltinFrame& frame) {
    // Progress 100 or more draws the whole picture for every style; Progress 0 or below draws
    // nothing.
    if (frame.Progress >= 100) {
        raster::drawBitmap(frame.screen, {0, 0}, frame.picture);
    } else if (frame.Progress > 0) {
        switch (FinalStepOf(style)) {
            case FinalStep::CopyPiece:
                raster::stretchCopy(frame.screen, frame.D, frame.picture, frame.S);
                break;
            case FinalStep::ClipRegion:
                if (frame.hasRegion) {
                    raster::copyThroughRegion(frame.screen, {0, 0}, frame.picture, frame.R());
                } else {
                    raster::drawBitmap(frame.screen, {0, 0}, frame.picture);
                }
                break;
            case FinalStep::Nothing:
                break;
        }
    }
    // This runs on every path, so the next frame starts with an empty R and hasRegion false.
    frame.R().clear();
    frame.hasRegion = false;
}

void MirrorStretchCopy(raster::Bitmap& dest, raster::Rect D, const raster::Bitmap& bitmap,
                       raster::Rect S, bool mirrorH, bool mirrorV) {
    // Afterwards S lies inside the bitmap's rect.
    S.intersect(bitmap.rect());
    if (mirrorH) {
        const int left = D.left;
        // For example, left 10 and right 20 become left 21 and right 9, so the width passed below
        // is -12.
        D.left = D.right + 1;
        D.right = left - 1;
    }
    if (mirrorV) {
        const int top = D.top;
        D.top = D.bottom + 1;
        D.bottom = top - 1;
    }
    // Extents are signed differences, which are negative along a mirrored axis.
    raster::stretchCopy(dest, D.left, D.top, D.right - D.left, D.bottom - D.top, bitmap, S.left,
                        S.top, S.right - S.left, S.bottom - S.top);
}

}  // namespace effects
