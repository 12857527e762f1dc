#pragma once

#include "effects/clip_and_draw.h"
#include "effects/effect_metrics.h"
#include "effects/effect_table.h"
#include "effects/library/reveal_pieces.h"

namespace effects {

// The effect procedures of styles 128..150, each a TEffectProc.
#define EFFECTS_DECLARE_PROC(name)                                                             \
    void name(raster::Bitmap& Work, const raster::Bitmap& NewPicture, const raster::Rect& Rect, \
              int Step, int Progress)

EFFECTS_DECLARE_PROC(PushRight);
EFFECTS_DECLARE_PROC(PushLeft);
EFFECTS_DECLARE_PROC(PushSqueezeRight);
EFFECTS_DECLARE_PROC(PushSqueezeLeft);
EFFECTS_DECLARE_PROC(PushDown);
EFFECTS_DECLARE_PROC(PushUp);
EFFECTS_DECLARE_PROC(PushSqueezeDown);
EFFECTS_DECLARE_PROC(PushSqueezeUp);
EFFECTS_DECLARE_PROC(BlindVertical);
EFFECTS_DECLARE_PROC(BlindHorizontal);
EFFECTS_DECLARE_PROC(UnevenBlindLeft);
EFFECTS_DECLARE_PROC(UnevenBlindRight);
EFFECTS_DECLARE_PROC(UnevenBlindTop);
EFFECTS_DECLARE_PROC(UnevenBlindBottom);
EFFECTS_DECLARE_PROC(RectangularShred);
EFFECTS_DECLARE_PROC(SweepClockwise);
EFFECTS_DECLARE_PROC(SweepAnticlockwise);
EFFECTS_DECLARE_PROC(RectanglesLeftRight);
EFFECTS_DECLARE_PROC(RectanglesRightLeft);
EFFECTS_DECLARE_PROC(RectanglesTopBottom);
EFFECTS_DECLARE_PROC(RectanglesBottomTop);
EFFECTS_DECLARE_PROC(RotationalRectangle);
EFFECTS_DECLARE_PROC(RotationalStar);

#undef EFFECTS_DECLARE_PROC

// The pieces of the reveal styles of each family, as RevealPieces gives them, on a picture of
// at least one pixel; false for a style of another family.
bool StripeAndGridPieces(int style, const EffectMetrics& m, int Progress, ClipPieces& pieces);
bool SweepAndRotationPieces(int style, const EffectMetrics& m, int Progress, ClipPieces& pieces);

// Defines the procedure of reveal style `style`.
#define EFFECTS_DEFINE_REVEAL_PROC(name, style)                                                 \
    void name(raster::Bitmap& Work, const raster::Bitmap& NewPicture, const raster::Rect& Rect, \
              int Step, int Progress) {                                                         \
        RevealThrough(style, Work, NewPicture, Rect, Step, Progress);                           \
    }

}  // namespace effects
