// Push and squeeze (styles 128..135): the new picture slides in unscaled from one edge; the old
// picture either moves out at the opposite edge (push) or is squeezed into the space that is
// left (squeeze). Two rectangle copies per frame, no regions.
#include <iterator>

#include "effects/effect_metrics.h"
#include "effects/library/axis_span.h"
#include "effects/library/library_procs.h"
#include "effects/library/push_from_old_view.h"
#include "raster/canvas.h"

namespace effects {
namespace {

using library::acrossPicture;
using library::along;
using library::Axis;
using library::Span;

struct PushStyle {
    Axis axis;
    bool entersAtLow;  // the new picture enters at the left (top) edge and leads with its far end
    bool squeeze;      // the old picture keeps its whole extent, compressed, instead of moving out
};

constexpr PushStyle kPushRight{Axis::X, true, false};
constexpr PushStyle kPushLeft{Axis::X, false, false};
constexpr PushStyle kPushSqueezeRight{Axis::X, true, true};
constexpr PushStyle kPushSqueezeLeft{Axis::X, false, true};
constexpr PushStyle kPushDown{Axis::Y, true, false};
constexpr PushStyle kPushUp{Axis::Y, false, false};
constexpr PushStyle kPushSqueezeDown{Axis::Y, true, true};
constexpr PushStyle kPushSqueezeUp{Axis::Y, false, true};

// Copies the `from` span of src onto the `to` span of dst, stretching along the axis when the
// lengths differ. dst and src may be the same bitmap (the raster copies read the source in full
// first). An empty span on either side copies nothing; a copy of a span onto itself is skipped.
void copySpan(Axis axis, int W, int H, raster::Bitmap& dst, Span to, const raster::Bitmap& src,
              Span from) {
    if (to.isEmpty() || from.isEmpty()) return;
    if (&dst == &src && to == from) return;
    const raster::Rect d = acrossPicture(axis, to, W, H);
    const raster::Rect s = acrossPicture(axis, from, W, H);
    if (to.length() == from.length()) {
        raster::copyRect(dst, d.topLeft(), src, s);
    } else {
        raster::stretchCopy(dst, d, src, s);
    }
}

// With `oldView` null, Work holds the old view and the old picture moves within it; otherwise
// the old picture is read from oldView, and every pixel of Rect is written.
void push(const PushStyle& style, raster::Bitmap& Work, const raster::Bitmap* oldView,
          const raster::Bitmap& NewPicture, const raster::Rect& Rect, int Step, int Progress) {
    const EffectMetrics m = ComputeEffectMetrics(Rect, Step, Progress);
    if (m.W <= 0 || m.H <= 0) return;
    const int n = along(style.axis, m.W, m.H);
    const int d = along(style.axis, m.DX, m.DY);

    Span oldFrom, oldTo, newFrom, newTo;
    if (style.entersAtLow) {
        oldFrom = {0, style.squeeze ? n : n - d};
        oldTo = {d, n};
        newFrom = {n - d, n};
        newTo = {0, d};
    } else {
        oldFrom = {style.squeeze ? 0 : d, n};
        oldTo = {0, n - d};
        newFrom = {0, d};
        newTo = {n - d, n};
    }
    // The old picture moves first: it is read from Work before the new picture covers any of it.
    copySpan(style.axis, m.W, m.H, Work, oldTo, oldView ? *oldView : Work, oldFrom);
    copySpan(style.axis, m.W, m.H, Work, newTo, NewPicture, newFrom);
}

// By style number, from 128.
constexpr PushStyle kPushStyles[] = {kPushRight, kPushLeft, kPushSqueezeRight, kPushSqueezeLeft,
                                     kPushDown,  kPushUp,   kPushSqueezeDown,  kPushSqueezeUp};

}  // namespace

bool PushFromOldView(int style, raster::Bitmap& Work, const raster::Bitmap& oldView,
                     const raster::Bitmap& NewPicture, const raster::Rect& Rect, int Step,
                     int Progress) {
    constexpr int kFirst = 128;
    if (style < kFirst || style >= kFirst + int(std::size(kPushStyles))) return false;
    if (Progress <= 0 || Progress >= 100 || Work.isEmpty() || Work.size() != oldView.size() ||
        Work.size() != NewPicture.size() || Rect != Work.rect()) {
        return false;
    }
    push(kPushStyles[style - kFirst], Work, &oldView, NewPicture, Rect, Step, Progress);
    return true;
}

#define EFFECTS_PUSH_PROC(name, style)                                                    \
    void name(raster::Bitmap& Work, const raster::Bitmap& NewPicture,                     \
              const raster::Rect& Rect, int Step, int Progress) {                         \
        push(style, Work, nullptr, NewPicture, Rect, Step, Progress);                     \
    }

EFFECTS_PUSH_PROC(PushRight, kPushRight)
EFFECTS_PUSH_PROC(PushLeft, kPushLeft)
EFFECTS_PUSH_PROC(PushSqueezeRight, kPushSqueezeRight)
EFFECTS_PUSH_PROC(PushSqueezeLeft, kPushSqueezeLeft)
EFFECTS_PUSH_PROC(PushDown, kPushDown)
EFFECTS_PUSH_PROC(PushUp, kPushUp)
EFFECTS_PUSH_PROC(PushSqueezeDown, kPushSqueezeDown)
EFFECTS_PUSH_PROC(PushSqueezeUp, kPushSqueezeUp)

#undef EFFECTS_PUSH_PROC

}  // namespace effects
