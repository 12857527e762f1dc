// Stripe and grid reveals (styles 136..142, 145..148): the new picture shows through a union
// of rectangles that widen with the progress, the old picture stays in place.
//
// Degenerate input: a Band below 1 (pictures whose longer side times Step is under 45) counts
// as 1, so the picture is one slat, one stripe or one grid cell. A period of 0 (Band above the
// extent it divides, or DX/DY still 0 on a tiny picture) leaves every slat empty: such a run
// adds one empty piece, so the frame keeps the old picture instead of drawing the whole new one.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "effects/clip_and_draw.h"
#include "effects/effect_metrics.h"
#include "effects/library/axis_span.h"
#include "effects/library/library_procs.h"

namespace effects {
namespace {

using library::acrossPicture;
using library::along;
using library::Axis;
using library::Span;

int bandAtLeastOne(int band) { return band < 1 ? 1 : band; }

// a * b div c with a wide product, c > 0.
int mulDivTrunc(int a, int b, int c) { return int(std::int64_t(a) * b / c); }

// A slat run: slats of `length` repeated every `period` along the axis, each spanning the
// picture across it. Forward runs start at 0 and add slats while their low edge is below the
// extent; backward runs end at the extent and add slats while their high edge is at least 0.
void addSlatRun(ClipPieces& pieces, Axis axis, bool backward, int period, int length, int W,
                int H) {
    const int extent = along(axis, W, H);
    if (period <= 0 || length <= 0) {
        pieces.add(raster::Rect{});
        return;
    }
    if (backward) {
        for (int hi = extent; hi >= 0; hi -= period) {
            pieces.add(acrossPicture(axis, {hi - length, hi}, W, H));
        }
    } else {
        for (int lo = 0; lo < extent; lo += period) {
            pieces.add(acrossPicture(axis, {lo, lo + length}, W, H));
        }
    }
}

// The period of a blind: the extent shared out among Band slats, or the revealed size.
enum class Period { ExtentPerBand, Revealed };

struct BlindStyle {
    Axis axis;
    bool backward;
    Period period;
};

constexpr BlindStyle kBlindVertical{Axis::X, false, Period::ExtentPerBand};
constexpr BlindStyle kBlindHorizontal{Axis::Y, false, Period::ExtentPerBand};
constexpr BlindStyle kUnevenBlindLeft{Axis::X, false, Period::Revealed};
constexpr BlindStyle kUnevenBlindRight{Axis::X, true, Period::Revealed};
constexpr BlindStyle kUnevenBlindTop{Axis::Y, false, Period::Revealed};
constexpr BlindStyle kUnevenBlindBottom{Axis::Y, true, Period::Revealed};

// Each slat shows the first Progress percent of its period.
void addBlind(ClipPieces& pieces, const BlindStyle& style, const EffectMetrics& m, int progress) {
    const int period = style.period == Period::Revealed
                           ? along(style.axis, m.DX, m.DY)
                           : along(style.axis, m.W, m.H) / bandAtLeastOne(m.Band);
    const int length = period > 0 ? mulDivTrunc(period, progress, 100) : 0;
    addSlatRun(pieces, style.axis, style.backward, period, length, m.W, m.H);
}

// Stripes of 2E that open from centre lines Q apart, Q = extent div Band, E = Q * p div 200.
void addCentredStripes(ClipPieces& pieces, Axis axis, const EffectMetrics& m, int progress) {
    const int extent = along(axis, m.W, m.H);
    const int q = extent / bandAtLeastOne(m.Band);
    if (q <= 0) return;
    const int e = mulDivTrunc(q, progress, 200);
    if (e <= 0) return;
    for (int lo = q / 2 - e; lo < extent; lo += q) {
        pieces.add(acrossPicture(axis, {lo, lo + 2 * e}, m.W, m.H));
    }
}

// Spans [k * cell - half, k * cell + half) for k = 0..count, cut to [0, extent) and merged where
// they meet. The centres ascend (cell >= 0), so one pass merges them.
void gridSpans(int count, int cell, int half, int extent, std::vector<Span>& out) {
    out.clear();
    if (half <= 0) return;
    for (int k = 0; k <= count; ++k) {
        const int centre = k * cell;
        if (centre - half >= extent) break;
        const Span s{std::max(centre - half, 0), std::min(centre + half, extent)};
        if (s.isEmpty()) continue;
        if (!out.empty() && s.lo <= out.back().hi) {
            out.back().hi = std::max(out.back().hi, s.hi);
        } else {
            out.push_back(s);
        }
    }
}

// Rectangular shred: rectangles of 2HX x 2HY centred on the (N + 1) x (N + 1) points
// (j * CW, i * CH). Every rectangle is a column span times a row span, so the union is the
// product of the merged column spans and the merged row spans: at most one piece per visible
// cell, however many rectangles overlap or fall outside the picture.
void addShred(ClipPieces& pieces, const EffectMetrics& m) {
    thread_local std::vector<Span> columns, rows;
    const int band = bandAtLeastOne(m.Band);
    const int hx = m.DX / band;
    const int hy = m.DY / band;
    const int n = band > 1 ? band / 2 : band;
    gridSpans(n, m.W / n, hx, m.W, columns);
    gridSpans(n, m.H / n, hy, m.H, rows);
    if (columns.empty() || rows.empty()) {
        pieces.add(raster::Rect{});
        return;
    }
    for (const Span& r : rows) {
        for (const Span& c : columns) pieces.add(raster::Rect{c.lo, r.lo, c.hi, r.hi});
    }
}

// How each style of this family reveals the new picture. The rectangles are centred stripes
// along one axis and an uneven blind together.
enum class Reveal { Blind, Rectangles, Shred };

struct StripeStyle {
    int style;
    Reveal reveal;
    BlindStyle blind;  // the blind, or the rectangles' blind
    Axis stripeAxis;   // the axis the rectangles' centred stripes repeat along
};

constexpr StripeStyle kStripeStyles[] = {
    {136, Reveal::Blind, kBlindVertical, Axis::X},
    {137, Reveal::Blind, kBlindHorizontal, Axis::X},
    {138, Reveal::Blind, kUnevenBlindLeft, Axis::X},
    {139, Reveal::Blind, kUnevenBlindRight, Axis::X},
    {140, Reveal::Blind, kUnevenBlindTop, Axis::X},
    {141, Reveal::Blind, kUnevenBlindBottom, Axis::X},
    {142, Reveal::Shred, kBlindVertical, Axis::X},
    {145, Reveal::Rectangles, kUnevenBlindLeft, Axis::Y},
    {146, Reveal::Rectangles, kUnevenBlindRight, Axis::Y},
    {147, Reveal::Rectangles, kUnevenBlindTop, Axis::X},
    {148, Reveal::Rectangles, kUnevenBlindBottom, Axis::X},
};

}  // namespace

bool StripeAndGridPieces(int style, const EffectMetrics& m, int Progress, ClipPieces& pieces) {
    const auto* s =
        std::find_if(std::begin(kStripeStyles), std::end(kStripeStyles),
                     [style](const StripeStyle& entry) { return entry.style == style; });
    if (s == std::end(kStripeStyles)) return false;
    switch (s->reveal) {
        case Reveal::Blind: addBlind(pieces, s->blind, m, Progress); break;
        case Reveal::Rectangles:
            addCentredStripes(pieces, s->stripeAxis, m, Progress);
            addBlind(pieces, s->blind, m, Progress);
            break;
        case Reveal::Shred: addShred(pieces, m); break;
    }
    return true;
}

EFFECTS_DEFINE_REVEAL_PROC(BlindVertical, 136)
EFFECTS_DEFINE_REVEAL_PROC(BlindHorizontal, 137)
EFFECTS_DEFINE_REVEAL_PROC(UnevenBlindLeft, 138)
EFFECTS_DEFINE_REVEAL_PROC(UnevenBlindRight, 139)
EFFECTS_DEFINE_REVEAL_PROC(UnevenBlindTop, 140)
EFFECTS_DEFINE_REVEAL_PROC(UnevenBlindBottom, 141)
EFFECTS_DEFINE_REVEAL_PROC(RectangularShred, 142)
EFFECTS_DEFINE_REVEAL_PROC(RectanglesLeftRight, 145)
EFFECTS_DEFINE_REVEAL_PROC(RectanglesRightLeft, 146)
EFFECTS_DEFINE_REVEAL_PROC(RectanglesTopBottom, 147)
EFFECTS_DEFINE_REVEAL_PROC(RectanglesBottomTop, 148)

}  // namespace effects
