// The fade (118) and the pivots (119..122), which draw straight onto the screen, and the
// speckles (123..126) and random squares (127), which build the clip region R from randomly
// chosen cells afresh on every frame.

#include <array>
#include <utility>

#include "effects/builtin/builtin_families.h"
#include "effects/builtin/fade_frame.h"
#include "effects/builtin/pivot_frame.h"
#include "effects/builtin/speckle_region.h"

namespace effects {
namespace {

void fade(BuiltinFrame& f) { FadeFrame(f.screen, f.picture, f.Progress, f.oldView); }

// The pivot lies one pixel outside the named corner: -1 on the near side, W or H on the far one.
struct PivotStyle {
    int style;
    bool right;
    bool bottom;
};

constexpr std::array kPivotStyles{
    PivotStyle{119, false, false},  // top left
    PivotStyle{120, false, true},   // bottom left
    PivotStyle{121, true, false},   // top right
    PivotStyle{122, true, true},    // bottom right
};

void drawPivot(BuiltinFrame& f, const PivotStyle& s) {
    PivotFrame(f.screen, f.picture, s.right ? f.W : -1, s.bottom ? f.H : -1,
               PivotAngle(f.Progress), f.oldView);
}

struct SpeckleStyle {
    int style;
    SpeckleKind HKind;
    SpeckleKind VKind;
};

constexpr std::array kSpeckleStyles{
    SpeckleStyle{123, SpeckleKind::FromFar, SpeckleKind::None},   // from right
    SpeckleStyle{124, SpeckleKind::FromNear, SpeckleKind::None},  // from left
    SpeckleStyle{125, SpeckleKind::None, SpeckleKind::FromFar},   // from bottom
    SpeckleStyle{126, SpeckleKind::None, SpeckleKind::FromNear},  // from top
};

void drawSpeckle(BuiltinFrame& f, const SpeckleStyle& s) {
    raster::RegionBuilder& builder = f.scratch.builder;
    builder.clear();
    SpeckleRegion(builder, f.DX, f.DY, f.W, f.H, s.HKind, s.VKind);
    builder.build(f.R());
    f.hasRegion = true;
}

// Without any square R stays none, and the final step draws the whole new picture.
void randomSquares(BuiltinFrame& f) {
    raster::RegionBuilder& builder = f.scratch.builder;
    builder.clear();
    if (RandomSquaresRegion(builder, f.W, f.H, f.Progress) == 0) return;
    builder.build(f.R());
    f.hasRegion = true;
}

// One function per table row, as the frame composer calls a plain function of the frame.
template <std::size_t I>
void pivotStyle(BuiltinFrame& f) {
    drawPivot(f, kPivotStyles[I]);
}
template <std::size_t I>
void speckleStyle(BuiltinFrame& f) {
    drawSpeckle(f, kSpeckleStyles[I]);
}

template <std::size_t... I>
constexpr auto pivotProcs(std::index_sequence<I...>) {
    return std::array<BuiltinStyleProc, sizeof...(I)>{&pivotStyle<I>...};
}
template <std::size_t... I>
constexpr auto speckleProcs(std::index_sequence<I...>) {
    return std::array<BuiltinStyleProc, sizeof...(I)>{&speckleStyle<I>...};
}

constexpr auto kPivotProcs = pivotProcs(std::make_index_sequence<kPivotStyles.size()>());
constexpr auto kSpeckleProcs = speckleProcs(std::make_index_sequence<kSpeckleStyles.size()>());

}  // namespace

BuiltinStyleProc FadePivotSpeckleStyle(int style) {
    if (style == 118) return fade;
    for (std::size_t i = 0; i < kPivotStyles.size(); ++i) {
        if (kPivotStyles[i].style == style) return kPivotProcs[i];
    }
    for (std::size_t i = 0; i < kSpeckleStyles.size(); ++i) {
        if (kSpeckleStyles[i].style == style) return kSpeckleProcs[i];
    }
    if (style == 127) return randomSquares;
    return nullptr;
}

}  // namespace effects
