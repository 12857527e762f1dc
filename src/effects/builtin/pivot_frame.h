#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "raster/bitmap.h"
#include "raster/geometry.h"

namespace effects {

// The angle of the pivots at progress P: (100 − P) × π / 200, a quarter turn at 0, none at 100.
double PivotAngle(int P);

// Draws `picture` turned by theta about (X0, Y0) onto `screen`: pixel (x, y) of the shared area
// takes the picture's pixel PivotMapping::map(x, y) when that lies inside the picture, and
// keeps what it holds otherwise. Given `oldView`, the result is that of drawing it at (0, 0)
// first, but each pixel is written once.
void PivotFrame(raster::Bitmap& screen, const raster::Bitmap& picture, int X0, int Y0,
                double theta, const raster::Bitmap* oldView = nullptr);

// Destination-to-source mapping of a pivot about (X0, Y0) by theta over a W × H source:
// (x, y) maps to (X0 + R(u cos θ − v sin θ), Y0 + R(u sin θ + v cos θ)), u = x − X0,
// v = y − Y0, evaluated in double precision and rounded to nearest with ties to even (R).
//
// forEachInside walks a row in 32.32 fixed point instead: one integer add per coordinate and
// pixel. The fixed-point value differs from the double one by less than `m_margin` units of
// 2^-32 (half a unit per unit of |u| and |v| from rounding cos θ and sin θ to 32 bits, plus the
// double's own rounding), so wherever it lies further than that from a half-integer both round
// alike; the few pixels closer to a half-integer are mapped in double precision. The result is
// thus exactly map()'s.
class PivotMapping {
public:
    PivotMapping(int X0, int Y0, double theta, int W, int H);

    raster::Point map(int x, int y) const {
        const double u = double(x - m_x0);
        const double v = double(y - m_y0);
        const double a = u * m_cos - v * m_sin;
        const double b = u * m_sin + v * m_cos;
        return {m_x0 + int(std::lrint(a)), m_y0 + int(std::lrint(b))};
    }

    // The pixels x of row y, 0 <= x < width, whose source map(x, y) lies inside the W × H
    // source. Both source coordinates are monotone in x, so they form one run [first, last).
    struct Run {
        int first = 0;
        int last = 0;
        bool isEmpty() const { return first >= last; }
    };
    Run insideRun(int y, int width) const;

    // The walk forEachInRun makes along row y from pixel x, in 32.32 fixed point: the source
    // coordinates plus one half plus `margin`, and their steps per pixel. Where the fraction of
    // either is at most 2 × margin the pixel lies near a half-integer and is mapped with map();
    // elsewhere the integer parts are map(x, y). False for sizes mapped in double precision.
    struct FixedWalk {
        std::int64_t fx, fy, stepX, stepY;
        std::uint32_t margin;
    };
    bool fixedWalk(int y, int x, FixedWalk& walk) const {
        if (!m_fixedPoint) return false;
        const std::int64_t u = std::int64_t(x) - m_x0;
        const std::int64_t v = std::int64_t(y) - m_y0;
        const std::int64_t offset = kHalf + m_margin;
        walk.fx = u * m_cosFixed - v * m_sinFixed + offset + (std::int64_t(m_x0) << kFracBits);
        walk.fy = u * m_sinFixed + v * m_cosFixed + offset + (std::int64_t(m_y0) << kFracBits);
        walk.stepX = m_cosFixed;
        walk.stepY = m_sinFixed;
        walk.margin = m_margin;
        return true;
    }

    // Calls visit(x, sx, sy) with (sx, sy) = map(x, y) for every x of `run`, a run insideRun
    // gave for row y, in increasing order.
    template <class Visit>
    void forEachInRun(int y, Run run, Visit&& visit) const;

    // Calls visit(x, sx, sy) for every x in 0..width−1, in increasing order, whose source
    // (sx, sy) = map(x, y) lies inside the W × H source.
    template <class Visit>
    void forEachInside(int y, int width, Visit&& visit) const {
        forEachInRun(y, insideRun(y, width), visit);
    }

private:
    // Narrows [first, last) to a span of row y outside which no pixel maps inside the source
    // (a superset of those that do, from a floating-point estimate).
    void narrowToRow(int y, int& first, int& last) const;

    bool inside(raster::Point p) const {
        return unsigned(p.x) < unsigned(m_w) && unsigned(p.y) < unsigned(m_h);
    }

    static constexpr int kFracBits = 32;
    static constexpr std::int64_t kHalf = std::int64_t(1) << (kFracBits - 1);

    int m_x0, m_y0, m_w, m_h;
    double m_cos, m_sin;
    std::int64_t m_cosFixed, m_sinFixed;  // cos θ and sin θ in 32.32
    std::uint32_t m_margin;               // see the class comment
    bool m_fixedPoint;                    // false for sizes too large for 32.32 in 64 bits
};

template <class Visit>
void PivotMapping::forEachInRun(int y, Run run, Visit&& visit) const {
    if (run.isEmpty()) return;
    FixedWalk walk;
    if (!fixedWalk(y, run.first, walk)) {
        for (int x = run.first; x < run.last; ++x) {
            const raster::Point p = map(x, y);
            visit(x, p.x, p.y);
        }
        return;
    }
    // In locals: the visitor's stores through byte pointers could otherwise alias members.
    std::int64_t fx = walk.fx, fy = walk.fy;
    const std::int64_t stepX = walk.stepX, stepY = walk.stepY;
    const std::uint32_t limit = 2 * walk.margin;
    for (int x = run.first; x < run.last; ++x, fx += stepX, fy += stepY) {
        if (std::min(std::uint32_t(fx), std::uint32_t(fy)) <= limit) [[unlikely]] {
            const raster::Point p = map(x, y);
            visit(x, p.x, p.y);
        } else {
            visit(x, int(fx >> kFracBits), int(fy >> kFracBits));
        }
    }
}

}  // namespace effects
