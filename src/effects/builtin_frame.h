#pragma once

#include <vector>

#include "effects/effect_metrics.h"
#include "raster/bitmap.h"
#include "raster/region.h"

namespace effects {

// Receives the rectangles (in the frame's coordinates) that a frame changed, so that its
// owner can repaint them.
class FrameSink {
public:
    virtual void invalidateFrame(const raster::Rect& r) = 0;

protected:
    ~FrameSink() = default;
};

// Working space of the built-in frame composer, owned by the control and reused from frame to
// frame so that composing allocates nothing once its buffers have grown.
struct BuiltinScratch {
    raster::Region R;
    raster::RegionBuilder builder;
    raster::Region piece;
    std::vector<raster::Point> points;
};

// One frame of a built-in style (1..127). On entry `screen` holds the old view, unless
// `oldView` is set (only for styles that CopiesOldView), and D = S = (0, 0, W, H), no region.
// A style draws the pieces it copies at once (each followed by an invalidation of its
// destination), and leaves its last piece in D and S, its clip region in R (with hasRegion
// set), or draws straight onto `screen` (the fade and the pivots).
// The final step (finishBuiltinFrame) then draws the last piece or the clipped new picture.
struct BuiltinFrame {
    BuiltinFrame(raster::Bitmap& screen, const raster::Bitmap& picture, BuiltinScratch& scratch,
                 FrameSink* sink, int step, int progress);

    raster::Bitmap& screen;          // ScreenBitmap: the frame being composed
    const raster::Bitmap& picture;   // NewBitmap: the incoming picture
    BuiltinScratch& scratch;
    FrameSink* sink;                 // may be null (no repainting)
    int Step;
    int Progress;
    int W, H, DX, DY, Band;
    raster::Rect D;
    raster::Rect S;
    bool hasRegion = false;          // R below is in use
    // The old view, which the style copies onto the screen where it does not draw; null
    // when the screen holds it already.
    const raster::Bitmap* oldView = nullptr;

    raster::Region& R() { return scratch.R; }

    // A piece copied at once: S of the picture stretched onto D of the screen, then D marked.
    void copyPiece(const raster::Rect& d, const raster::Rect& s);
    // A roll piece: MirrorStretchCopy of s onto d, then the area it changed marked.
    void mirrorPiece(const raster::Rect& d, const raster::Rect& s, bool mirrorH, bool mirrorV);
    void invalidate(const raster::Rect& r) {
        if (sink) sink->invalidateFrame(r);
    }
};

using BuiltinStyleProc = void (*)(BuiltinFrame&);

// The drawing of built-in style 1..127 (step 5 of its frame); null for other numbers.
BuiltinStyleProc BuiltinStyle(int style);

// How a built-in style's frame ends at progress 1..99.
enum class FinalStep {
    CopyPiece,   // styles 1..57: copy S onto D
    ClipRegion,  // styles 0, 58..117, 123..127: the new picture through R (whole when no R)
    Nothing,     // styles 118..122 drew straight onto the screen
};
FinalStep FinalStepOf(int style);

// True for the styles that can take the old view in BuiltinFrame::oldView instead of on the
// screen (the fade and the pivots, which write each pixel of the frame once that way).
bool CopiesOldView(int style);

// The final step of a built-in frame: at progress 100 the whole new picture, at 0 nothing,
// otherwise by FinalStepOf(style). Releases R.
void FinishBuiltinFrame(int style, BuiltinFrame& frame);

// Stretched copy with mirroring, on copies of D and S: S is cut to the bitmap, a mirrored axis
// of D is turned round (Left, Right := Right + 1, Left - 1), then S is stretched onto D's origin
// with D's signed extents.
void MirrorStretchCopy(raster::Bitmap& dest, raster::Rect D, const raster::Bitmap& bitmap,
                       raster::Rect S, bool mirrorH, bool mirrorV);

}  // namespace effects
