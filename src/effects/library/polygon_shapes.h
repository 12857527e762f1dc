#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "raster/geometry.h"
#include "raster/region.h"

namespace effects {

// The polygon routines of the sweeps and rotating shapes. Angles are in radians; y grows
// downwards, so a positive angle turns clockwise on the screen. Coordinates become integers by
// rounding to nearest, ties to even.

// The fan of a circular sector: points[0] is the centre (CX, CY), then Count points on the
// circle of `Radius` at StartAngle + k * (EndAngle - StartAngle) / Count for k = 0..Count-1.
// The last point thus lies one angle step short of EndAngle. Count <= 0 gives the centre alone.
void sectorPoints(int CX, int CY, int Radius, double StartAngle, double EndAngle, int Count,
                  std::vector<raster::Point>& points);

// region := the polygon of sectorPoints, winding rule. Fewer than three points cover nothing.
void CreateSectorRegion(int CX, int CY, int Radius, double StartAngle, double EndAngle,
                        int Count, raster::Region& region);

// Turns points 0..LastIndex (cut to the span) about (CX, CY) by Angle, each from its own
// coordinates, so rounding errors do not build up from one point to the next.
void RotatePoints(std::span<raster::Point> points, int LastIndex, int CX, int CY, double Angle);

// The smallest integer whose square is at least n (n >= 0).
int ceilSqrt(std::int64_t n);

}  // namespace effects
