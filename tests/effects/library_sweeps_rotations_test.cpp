/*
 * Checks the sweep styles 143 and 144 and the rotating shapes 149 and 150 against polygons built
 * from the same shape helpers they use. sweepSector and polygonOf rebuild each style's polygon
 * with effects::sectorPoints and effects::RotatePoints from ComputeEffectMetrics at Step 4. A
 * frame from frameOf is then compared two ways: pixel for pixel against the old picture with the
 * new one copied through the polygon's region, and against a winding-number test that skips pixels
 * near an edge. The helper tests first pin the sector and rotation geometry on an 800 x 600
 * example.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "effects/effect_metrics.h"
#include "effects/library/polygon_shapes.h"
#include "library_test_pictures.h"
#include "raster/canvas.h"
#include "raster/region.h"

namespace {

using namespace library_test;
using raster::Point;

constexpr double kPi = std::numbers::pi;

// The sweep's sector about (400, 300) with radius 500, as the styles call it at progress p.
std::vector<Point> sweepSector(int p, int direction) {
    // Angles start at -pi/2, straight up because y grows downward, and the end adds p * pi / 50,
    // so p = 50 ends at pi/2 (half a turn) and p = 100 would close the circle; the sign of
    // direction picks the way round.
    std::vector<Point> points;
    effects::sectorPoints(400, 300, 500, -kPi / 2, direction * (p * kPi / 50) - kPi / 2, p,
                          points);
    return points;
}

// Each sector holds the centre plus p arc points, so size is p + 1; the first arc point is the
// start angle at radius 500, (400, -200).
TEST(SectorPoints, MatchTheSweepExamples) {
    struct Case {
        const char* name;
        int progress, direction;
        std::size_t size;
        Point last;
    };
    const Case cases[] = {
        // The slice stops one step short: at p = 50 its last vertex is at +86.4 degrees.
        {"Clockwise50", 50, 1, 51, {431, 799}},
        {"Anticlockwise50", 50, -1, 51, {369, 799}},
        {"Clockwise25", 25, 1, 26, {899, 269}},
        {"Clockwise99", 99, 1, 100, {337, -196}},
        {"Anticlockwise99", 99, -1, 100, {463, -196}},
        // Two points: nothing is covered at p = 1.
        {"Clockwise1", 1, 1, 2, {400, -200}},
    };
    for (const Case& c : cases) {
        const std::vector<Point> points = sweepSector(c.progress, c.direction);
        ASSERT_EQ(points.size(), c.size) << c.name;
        EXPECT_EQ(points.front(), (Point{400, 300})) << c.name;
        EXPECT_EQ(points[1], (Point{400, -200})) << c.name;  // straight above the centre
        EXPECT_EQ(points.back(), c.last) << c.name;
    }
    // A count of 0 leaves only the centre, whatever the angles.
    std::vector<Point> none;
    effects::sectorPoints(400, 300, 500, 0, 1, 0, none);
    EXPECT_EQ(none, (std::vector<Point>{{400, 300}}));
}

TEST(CeilSqrt, IsTheHalfDiagonalRoundedUp) {
    struct Case {
        std::int64_t n;
        int root;
    };
    // 250001 is one past 500 squared, so the root rounds up to 501; 46340 squared is the largest
    // square below 2^31, and the int64 input lets one more still give 46341.
    for (const Case c : {Case{0, 0}, Case{1, 1}, Case{2, 2}, Case{4, 2}, Case{5, 3},
                         Case{400 * 400 + 300 * 300, 500}, Case{250001, 501},
                         Case{std::int64_t(46340) * 46340, 46340},
                         Case{std::int64_t(46340) * 46340 + 1, 46341}}) {
        EXPECT_EQ(effects::ceilSqrt(c.n), c.root) << c.n;
    }
}

TEST(RotatePoints, TurnsTheExampleRectangleAQuarterTurn) {
    // RotationalRectangle at p = 25 on 800 x 600: DX = 200, DY = 150.
    std::vector<Point> points{{300, 225}, {500, 225}, {500, 375}, {300, 375}};
    // An angle of 25 * pi / 50 is pi / 2: the corner (300, 225) lies at offset (-100, -75) from
    // the centre and lands at offset (75, -100), that is (475, 200).
    effects::RotatePoints(points, 3, 400, 300, 25 * kPi / 50);
    EXPECT_EQ(points, (std::vector<Point>{{475, 200}, {475, 400}, {325, 400}, {325, 200}}));

    // LastIndex bounds the points turned, and is cut to the array.
    std::vector<Point> two{{410, 300}, {420, 300}};
    // LastIndex 0 turns only the first point by a half turn, (410, 300) to (390, 300); the second
    // call's LastIndex 5 is past the end, so both points turn back or over.
    effects::RotatePoints(two, 0, 400, 300, kPi);
    EXPECT_EQ(two, (std::vector<Point>{{390, 300}, {420, 300}}));
    effects::RotatePoints(two, 5, 400, 300, kPi);
    EXPECT_EQ(two, (std::vector<Point>{{410, 300}, {380, 300}}));
}

// Winding number of the polygon about (x, y).
int windingNumber(const std::vector<Point>& poly, double x, double y) {
    // Upward crossings with the point to the left add one and downward ones with it to the right
    // subtract one; the half-open test on y counts a vertex at the point's height once, and a
    // nonzero result means inside.
    int winding = 0;
    for (std::size_t i = 0; i < poly.size(); ++i) {
        const Point a = poly[i];
        const Point b = poly[(i + 1) % poly.size()];
        const double cross = (b.x - a.x) * (y - a.y) - (x - a.x) * (b.y - a.y);
        if (a.y <= y && b.y > y && cross > 0) ++winding;
        if (a.y > y && b.y <= y && cross < 0) --winding;
    }
    return winding;
}

double distanceToEdges(const std::vector<Point>& poly, double x, double y) {
    double best = 1e18;
    for (std::size_t i = 0; i < poly.size(); ++i) {
        const Point a = poly[i];
        const Point b = poly[(i + 1) % poly.size()];
        const double ex = b.x - a.x, ey = b.y - a.y;
        const double len2 = ex * ex + ey * ey;
        // The projection onto the edge is clamped to the segment, and a zero-length edge falls
        // back to its first endpoint.
        const double t =
            len2 > 0 ? std::clamp(((x - a.x) * ex + (y - a.y) * ey) / len2, 0.0, 1.0) : 0.0;
        best = std::min(best, std::hypot(x - a.x - t * ex, y - a.y - t * ey));
    }
    return best;
}

// The polygon each style cuts, from the shapes as the styles define them.
std::vector<Point> polygonOf(int style, int W, int H, int p) {
    const effects::EffectMetrics m = effects::ComputeEffectMetrics({0, 0, W, H}, 4, p);
    const int cx = W / 2, cy = H / 2, hx = m.DX / 2, hy = m.DY / 2;
    std::vector<Point> points;
    switch (style) {
        case 143:
        case 144: {
            // The radius is the half-diagonal rounded up, so the circle reaches the corners: 160 x
            // 120 gives cx 80, cy 60 and radius 100.
            const int radius = int(std::ceil(std::sqrt(double(cx) * cx + double(cy) * cy)));
            const double direction = style == 143 ? 1 : -1;
            effects::sectorPoints(cx, cy, radius, -kPi / 2, direction * (p * kPi / 50) - kPi / 2,
                                  p, points);
            // The sector is returned without the rotation applied to the other shapes.
            return points;
        }
        case 149:
            points = {{cx - hx, cy - hy}, {cx + hx, cy - hy}, {cx + hx, cy + hy}, {cx - hx, cy + hy}};
            break;
        case 150:
            // An eight-point star: tips 2 * DX and 2 * DY from the centre, inner corners at the
            // corners of the DX by DY rectangle of style 149.
            points = {{cx - 2 * m.DX, cy}, {cx - hx, cy - hy}, {cx, cy - 2 * m.DY},
                      {cx + hx, cy - hy}, {cx + 2 * m.DX, cy}, {cx + hx, cy + hy},
                      {cx, cy + 2 * m.DY}, {cx - hx, cy + hy}};
            break;
    }
    // The shape turns p * pi / 50 about the centre, a quarter turn at p = 25, and LastIndex size -
    // 1 turns every point.
    effects::RotatePoints(points, int(points.size()) - 1, cx, cy, p * kPi / 50);
    return points;
}

// Exactly the pixels of the polygon's region show the new picture.
TEST(SweepsAndRotations, DrawThroughTheirPolygon) {
    struct Size {
        int W, H;
    };
    // The sizes include 3 x 2 and 1 x 40, where the polygons are much larger than the picture.
    for (const Size s : {Size{160, 120}, Size{91, 171}, Size{64, 64}, Size{3, 2}, Size{1, 40}}) {
        const raster::Bitmap oldPicture = taggedPicture(s.W, s.H, kOldTag);
        const raster::Bitmap newPicture = taggedPicture(s.W, s.H, kNewTag);
        for (int style : {143, 144, 149, 150}) {
            for (int p = 1; p <= 99; p += 7) {
                raster::Bitmap expected = oldPicture;
                raster::copyThroughRegion(expected, {0, 0}, newPicture,
                                          raster::Region::polygon(polygonOf(style, s.W, s.H, p)));
                EXPECT_TRUE(sameBitmap(frameOf(style, oldPicture, newPicture, 4, p), expected))
                    << "style " << style << ", " << s.W << " x " << s.H << ", progress " << p;
            }
        }
    }
}

// Pixels whose centre lies clearly inside the polygon show the new picture, those clearly
// outside keep the old one; pixels within a pixel of an edge may go either way.
TEST(SweepsAndRotations, ShowTheNewPictureInsideTheirShape) {
    const raster::Bitmap oldPicture = taggedPicture(161, 120, kOldTag);
    const raster::Bitmap newPicture = taggedPicture(161, 120, kNewTag);
    for (int style : {143, 144, 149, 150}) {
        for (int p : {2, 13, 25, 38, 50, 62, 75, 87, 99}) {
            const SourceMap map =
                sourceMap(frameOf(style, oldPicture, newPicture, 4, p), oldPicture, newPicture);
            const std::vector<Point> polygon = polygonOf(style, 161, 120, p);
            int checked = 0;
            for (int y = 0; y < 120; ++y) {
                for (int x = 0; x < 161; ++x) {
                    const double px = x + 0.5, py = y + 0.5;
                    // Pixels within one pixel of an edge are skipped because which of them the
                    // raster fills is not decided here.
                    if (distanceToEdges(polygon, px, py) <= 1.0) continue;
                    const char expected = windingNumber(polygon, px, py) != 0 ? 'n' : 'o';
                    ASSERT_EQ(map.at(x, y), expected)
                        << "style " << style << ", progress " << p << " at " << x << ", " << y;
                    ++checked;
                }
            }
            // More than half of the pixels must have been checked, so a polygon that hugs every
            // pixel cannot pass without testing anything.
            EXPECT_GT(checked, 161 * 120 / 2);
        }
    }
}

TEST(Sweeps, ShowNothingAtOnePercent) {
    const raster::Bitmap oldPicture = taggedPicture(80, 60, kOldTag);
    const raster::Bitmap newPicture = taggedPicture(80, 60, kNewTag);
    for (int style : {143, 144}) {
        // At p = 1 the sector is the centre and one arc point, which encloses no area.
        EXPECT_TRUE(sameBitmap(frameOf(style, oldPicture, newPicture, 1, 1), oldPicture));
    }
}

// Clockwise, the right half is uncovered first; anticlockwise, the left half.
TEST(Sweeps, TurnTheirWay) {
    const raster::Bitmap oldPicture = taggedPicture(80, 60, kOldTag);
    const raster::Bitmap newPicture = taggedPicture(80, 60, kNewTag);
    const SourceMap clockwise =
        sourceMap(frameOf(143, oldPicture, newPicture, 4, 40), oldPicture, newPicture);
    const SourceMap anticlockwise =
        sourceMap(frameOf(144, oldPicture, newPicture, 4, 40), oldPicture, newPicture);
    // At 40 % the clockwise sweep runs from straight up to 0.3 pi; (70, 20) lies at offset (30,
    // -10) from (40, 30), near -0.1 pi and inside, while (10, 20) near -0.9 pi is outside.
    EXPECT_EQ(clockwise.at(70, 20), 'n');
    EXPECT_EQ(clockwise.at(10, 20), 'o');
    EXPECT_EQ(anticlockwise.at(70, 20), 'o');
    EXPECT_EQ(anticlockwise.at(10, 20), 'n');
}

}  // namespace
