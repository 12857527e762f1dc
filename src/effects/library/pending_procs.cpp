// Until their geometry lands, the library styles draw the plain new picture.
#include "effects/library/library_procs.h"
#include "raster/canvas.h"

namespace effects {

// A procedure defined by this macro copies NewPicture over all of Work at the origin and ignores
// Rect, Step and Progress, so every frame shows the complete new picture. The unnamed parameters
// keep the TEffectProc signature, so these functions fit kLibraryProcs.
#define EFFECTS_PENDING_PROC(name)                                                              \
    void name(raster::Bitmap& Work, const raster::Bitmap& NewPicture, const raster::Rect&, int, \
              int) {                                                                            \
        raster::drawBitmap(Work, {0, 0}, NewPicture);                                           \
    }

// Each line defines one procedure declared in library_procs.h. A name may be defined only once, so
// defining one of these elsewhere, for instance with EFFECTS_DEFINE_REVEAL_PROC, means removing
// its line here.
EFFECTS_PENDING_PROC(PushRight)
EFFECTS_PENDING_PROC(PushLeft)
EFFECTS_PENDING_PROC(PushSqueezeRight)
EFFECTS_PENDING_PROC(PushSqueezeLeft)
EFFECTS_PENDING_PROC(PushDown)
EFFECTS_PENDING_PROC(PushUp)
EFFECTS_PENDING_PROC(PushSqueezeDown)
EFFECTS_PENDING_PROC(PushSqueezeUp)
EFFECTS_PENDING_PROC(BlindVertical)
EFFECTS_PENDING_PROC(BlindHorizontal)
EFFECTS_PENDING_PROC(UnevenBlindLeft)
EFFECTS_PENDING_PROC(UnevenBlindRight)
EFFECTS_PENDING_PROC(UnevenBlindTop)
EFFECTS_PENDING_PROC(UnevenBlindBottom)
EFFECTS_PENDING_PROC(RectangularShred)
EFFECTS_PENDING_PROC(SweepClockwise)
EFFECTS_PENDING_PROC(SweepAnticlockwise)
EFFECTS_PENDING_PROC(RectanglesLeftRight)
EFFECTS_PENDING_PROC(RectanglesRightLeft)
EFFECTS_PENDING_PROC(RectanglesTopBottom)
EFFECTS_PENDING_PROC(RectanglesBottomTop)
EFFECTS_PENDING_PROC(RotationalRectangle)
EFFECTS_PENDING_PROC(RotationalStar)

}  // namespace effects
