// Sweeps and rotating shapes (styles 143, 144, 149, 150): the new picture shows through one
// polygon about the picture's centre (CX, CY) = (W div 2, H div 2): a pie slice that sweeps
// round from 12 o'clock, or a rectangle or four-pointed star that grows while it turns by
// Progress * 3.6 degrees.
#include <array>
#include <cstdint>
#include <numbers>

#include "effects/clip_and_draw.h"
#include "effects/effect_metrics.h"
#include "effects/library/library_procs.h"
#include "effects/library/polygon_shapes.h"

namespace effects {
namespace {

constexpr double kPi = std::numbers::pi;

// Progress percent of a full turn: p * pi / 50.
double turnOf(int progress) { return progress * kPi / 50; }

// +1 sweeps clockwise, -1 anticlockwise.
void sweep(int direction, const EffectMetrics& m, int Progress, raster::Region& piece) {
    const int cx = m.W / 2;
    const int cy = m.H / 2;
    const int radius = ceilSqrt(std::int64_t(cx) * cx + std::int64_t(cy) * cy);
    const double start = -kPi / 2;
    const double end = direction * turnOf(Progress) - kPi / 2;
    CreateSectorRegion(cx, cy, radius, start, end, Progress, piece);
}

// A vertex of a rotating shape, as multiples of the half sizes (HX, HY) = (DX div 2, DY div 2)
// and the full sizes (DX, DY) away from the centre.
struct ShapeVertex {
    int halfX, halfY;
    int fullX, fullY;
};

// The DX x DY rectangle, clockwise from its top-left corner.
constexpr std::array<ShapeVertex, 4> kRectangle{{
    {-1, -1, 0, 0},
    {1, -1, 0, 0},
    {1, 1, 0, 0},
    {-1, 1, 0, 0},
}};

// Tips 2 DX left and right and 2 DY above and below the centre; inner corners on the corners
// of the DX x DY rectangle. Clockwise from the left tip.
constexpr std::array<ShapeVertex, 8> kStar{{
    {0, 0, -2, 0},
    {-1, -1, 0, 0},
    {0, 0, 0, -2},
    {1, -1, 0, 0},
    {0, 0, 2, 0},
    {1, 1, 0, 0},
    {0, 0, 0, 2},
    {-1, 1, 0, 0},
}};

template <std::size_t N>
void rotatingShape(const std::array<ShapeVertex, N>& shape, const EffectMetrics& m, int Progress,
                   raster::Region& piece) {
    const int cx = m.W / 2;
    const int cy = m.H / 2;
    const int hx = m.DX / 2;
    const int hy = m.DY / 2;
    std::array<raster::Point, N> points;
    for (std::size_t i = 0; i < N; ++i) {
        const ShapeVertex& v = shape[i];
        points[i] = {cx + v.halfX * hx + v.fullX * m.DX, cy + v.halfY * hy + v.fullY * m.DY};
    }
    RotatePoints(points, int(N) - 1, cx, cy, turnOf(Progress));
    piece.setPolygon(points, raster::FillRule::Winding);
}

}  // namespace

bool SweepAndRotationPieces(int style, const EffectMetrics& m, int Progress, ClipPieces& pieces) {
    raster::Region& piece = procScratch().piece;
    switch (style) {
        case 143: sweep(+1, m, Progress, piece); break;
        case 144: sweep(-1, m, Progress, piece); break;
        case 149: rotatingShape(kRectangle, m, Progress, piece); break;
        case 150: rotatingShape(kStar, m, Progress, piece); break;
        default: return false;
    }
    pieces.add(piece);
    return true;
}

EFFECTS_DEFINE_REVEAL_PROC(SweepClockwise, 143)
EFFECTS_DEFINE_REVEAL_PROC(SweepAnticlockwise, 144)
EFFECTS_DEFINE_REVEAL_PROC(RotationalRectangle, 149)
EFFECTS_DEFINE_REVEAL_PROC(RotationalStar, 150)

}  // namespace effects
