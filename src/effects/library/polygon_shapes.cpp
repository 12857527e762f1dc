/*
 * Builds integer polygon geometry from floating-point angles. A sector is a centre followed by
 * points on a circle, which CreateSectorRegion fills as a region with the winding rule. Points can
 * be rotated in place about a centre, and ceilSqrt gives an integer square root rounded up.
 */
#include "effects/library/polygon_shapes.h"

#include <algorithm>
#include <cmath>

namespace effects {
namespace {

int roundHalfEven(double v) { return int(std::nearbyint(v)); }

}  // namespace

void sectorPoints(int CX, int CY, int Radius, double StartAngle, double EndAngle, int Count,
                  std::vector<raster::Point>& points) {
    points.clear();
    points.push_back({CX, CY});
    if (Count <= 0) return;
    // The k-th point lies at StartAngle + (k - 1) * step, so Count 4 over 0..2π uses the angles 0,
    // π/2, π and 3π/2.
    const double angleStep = (EndAngle - StartAngle) / Count;
    for (int k = 1; k <= Count; ++k) {
        const double a = StartAngle + (k - 1) * angleStep;
        const double c = std::cos(a);
        const double s = std::sin(a);
        points.push_back({CX + roundHalfEven(Radius * c), CY + roundHalfEven(Radius * s)});
    }
}

void CreateSectorRegion(int CX, int CY, int Radius, double StartAngle, double EndAngle,
                        int Count, raster::Region& region) {
    // This buffer is reused across calls on the same thread.
    thread_local std::vector<raster::Point> points;
    sectorPoints(CX, CY, Radius, StartAngle, EndAngle, Count, points);
    region.setPolygon(points, raster::FillRule::Winding);
}

void RotatePoints(std::span<raster::Point> points, int LastIndex, int CX, int CY, double Angle) {
    const double c = std::cos(Angle);
    const double s = std::sin(Angle);
    // LastIndex is clamped to the span, and a negative value rotates no point.
    const int last = std::min(LastIndex, int(points.size()) - 1);
    for (int i = 0; i <= last; ++i) {
        const double dx = points[i].x - CX;
        const double dy = points[i].y - CY;
        points[i] = {roundHalfEven(dx * c - dy * s) + CX, roundHalfEven(dx * s + dy * c) + CY};
    }
}

int ceilSqrt(std::int64_t n) {
    if (n <= 0) return 0;
    // The double estimate is corrected both ways to the least r with r * r >= n; for example, n =
    // 10 gives 4.
    auto r = std::int64_t(std::sqrt(double(n)));
    while (r * r < n) ++r;
    while (r > 0 && (r - 1) * (r - 1) >= n) --r;
    return int(r);
}

}  // namespace effects
