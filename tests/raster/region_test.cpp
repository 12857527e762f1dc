// Regions against a brute-force pixel model: every result is turned into a mask and compared
// pixel by pixel with the mask the model computes, and checked for the band invariants.

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <random>
#include <vector>

#include "raster/region.h"

namespace raster {
namespace {

// Pixels of the window [kMin, kMax) x [kMin, kMax); every shape in these tests stays inside.
constexpr int kMin = -12, kMax = 44, kSide = kMax - kMin;

struct Mask {
    std::vector<std::uint8_t> bits = std::vector<std::uint8_t>(kSide * kSide, 0);
    std::uint8_t& at(int x, int y) { return bits[(y - kMin) * kSide + (x - kMin)]; }
    bool at(int x, int y) const { return bits[(y - kMin) * kSide + (x - kMin)] != 0; }
    friend bool operator==(const Mask&, const Mask&) = default;
};

Mask maskOf(const Region& r) {
    Mask m;
    for (const Rect& rect : r.rects())
        for (int y = rect.top; y < rect.bottom; ++y)
            for (int x = rect.left; x < rect.right; ++x)
                m.at(x, y) = 1;
    return m;
}

// The region of a mask, one pixel row span at a time.
Region regionOf(const Mask& m) {
    RegionBuilder b;
    for (int y = kMin; y < kMax; ++y) {
        for (int x = kMin; x < kMax;) {
            if (!m.at(x, y)) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < kMax && m.at(x, y))
                ++x;
            b.add({start, y, x, y + 1});
        }
    }
    return b.build();
}

// Checks r against the model mask: same pixels, valid bands, canonical (equal to the region
// rebuilt from the mask), and contains() agreeing on every pixel.
void expectMatches(const Region& r, const Mask& model, const char* what) {
    SCOPED_TRACE(what);
    ASSERT_TRUE(r.selfCheck());
    ASSERT_TRUE(maskOf(r) == model);
    ASSERT_TRUE(r == regionOf(model));
    for (int y = kMin; y < kMax; ++y)
        for (int x = kMin; x < kMax; ++x)
            ASSERT_EQ(r.contains({x, y}), model.at(x, y)) << x << "," << y;
}

class RegionModelTest : public testing::Test {
protected:
    int coord() { return std::uniform_int_distribution<int>(kMin + 2, kMax - 2)(m_rng); }
    Rect randomRect() {
        int l = coord(), r = coord(), t = coord(), b = coord();
        if (l > r)
            std::swap(l, r);
        if (t > b)
            std::swap(t, b);
        return {l, t, r, b};
    }
    // A union of a few rectangles, with its mask.
    Region randomRegion(Mask& mask) {
        Region r;
        const int n = std::uniform_int_distribution<int>(0, 6)(m_rng);
        for (int i = 0; i < n; ++i) {
            const Rect rect = randomRect();
            r.unite(Region(rect));
            for (int y = rect.top; y < rect.bottom; ++y)
                for (int x = rect.left; x < rect.right; ++x)
                    mask.at(x, y) = 1;
        }
        return r;
    }
    std::mt19937 m_rng{20240611};
};

TEST_F(RegionModelTest, CombinedRegionsMatchThePixelModel) {
    struct OpCase {
        RegionOp op;
        bool (*keep)(bool, bool);
        const char* name;
    };
    const OpCase ops[] = {
        {RegionOp::Union, [](bool a, bool b) { return a || b; }, "union"},
        {RegionOp::Intersect, [](bool a, bool b) { return a && b; }, "intersect"},
        {RegionOp::Xor, [](bool a, bool b) { return a != b; }, "xor"},
        {RegionOp::Difference, [](bool a, bool b) { return a && !b; }, "difference"},
    };
    Region out;  // reused across rounds, as a frame would
    for (int round = 0; round < 300; ++round) {
        Mask ma, mb;
        const Region a = randomRegion(ma), b = randomRegion(mb);
        expectMatches(a, ma, "operand");
        for (const OpCase& op : ops) {
            Mask model;
            for (std::size_t i = 0; i < model.bits.size(); ++i)
                model.bits[i] = op.keep(ma.bits[i], mb.bits[i]);
            Region::combine(a, b, op.op, out);
            expectMatches(out, model, op.name);
            Region inPlace = a;  // out aliasing an operand
            inPlace.combine(b, op.op);
            ASSERT_EQ(inPlace, out) << op.name;
            Region other = b;
            Region::combine(a, other, op.op, other);
            ASSERT_EQ(other, out) << op.name;
        }
        // A rectangle holding all of a region (a picture's, clipping a style's region), either
        // way round and exactly or with room to spare, leaves the region as it is.
        if (!b.isEmpty()) {
            const Rect tight = b.bounds();
            const int room = round % 2;
            const Region around(Rect{tight.left - room, tight.top, tight.right, tight.bottom + room});
            Region::combine(around, b, RegionOp::Intersect, out);
            expectMatches(out, mb, "rectangle around it, intersect");
            Region::combine(b, around, RegionOp::Intersect, out);
            expectMatches(out, mb, "intersect rectangle around it");
        }
        if (HasFatalFailure())
            return;
    }
}

TEST_F(RegionModelTest, BuilderEqualsUnitingOneAtATime) {
    RegionBuilder builder;
    Region built;
    for (int round = 0; round < 200; ++round) {
        Region united;
        const int n = std::uniform_int_distribution<int>(0, 40)(m_rng);
        for (int i = 0; i < n; ++i) {
            Rect r = randomRect();
            if (i % 7 == 3)
                r = {r.right, r.top, r.left, r.bottom};  // inverted: ignored
            if (i % 11 == 5)
                r = {INT_MIN + i, r.top, INT_MAX - i, r.bottom};  // wide keys
            if (i % 13 == 6)
                r = {r.left, INT_MIN + i, r.right, r.top};
            builder.add(r);
            united.unite(Region(r));
        }
        if (round % 5 == 0) {  // regions go in as their rectangles
            Mask m;
            const Region extra = randomRegion(m);
            builder.add(extra);
            united.unite(extra);
        }
        builder.build(built);
        ASSERT_TRUE(built.selfCheck());
        ASSERT_EQ(built, united);
        ASSERT_TRUE(builder.isEmpty());
    }
}

// Winding number of the pixel centre (x + 1/2, y + 1/2): edges crossing the centre's row line
// at or left of the centre, counted +1 downwards and -1 upwards; exact in doubled coordinates.
int windingAt(const std::vector<Point>& pts, int x, int y) {
    const std::int64_t cx2 = 2 * x + 1, cy2 = 2 * y + 1;
    int w = 0;
    for (std::size_t i = 0; i < pts.size(); ++i) {
        Point a = pts[i], b = pts[(i + 1) % pts.size()];
        const int dir = a.y < b.y ? 1 : -1;
        if (a.y > b.y)
            std::swap(a, b);
        if (!(2 * a.y < cy2 && cy2 < 2 * b.y))
            continue;
        const std::int64_t dy = b.y - a.y, dx = b.x - a.x;
        // crossing x2 = 2 a.x + (cy2 - 2 a.y) dx / dy <= cx2
        if (2 * a.x * dy + (cy2 - 2 * a.y) * dx <= cx2 * dy)
            w += dir;
    }
    return w;
}

TEST_F(RegionModelTest, PolygonsMatchPointInPolygonOnEveryPixel) {
    std::vector<std::vector<Point>> polygons = {
        {{0, 0}, {30, 0}, {30, 20}, {0, 20}},              // rectangle
        {{15, -5}, {35, 30}, {-5, 8}, {35, 8}, {-5, 30}},  // self-intersecting star
        {{0, 0}, {30, 0}, {30, 30}, {20, 30}, {20, 10}, {10, 10}, {10, 30}, {0, 30}},  // concave
        {{0, 0}, {20, 0}, {20, 20}, {0, 20}, {0, 0}, {20, 0}, {20, 20}, {0, 20}},  // wound twice
        {{5, 5}, {25, 7}},          // two points: nothing
        {{3, 3}, {3, 3}, {3, 3}},   // degenerate
        {{0, 0}, {1, 40}, {2, 0}},  // thin spike
        {},
    };
    for (int i = 0; i < 150; ++i) {
        std::vector<Point> p(std::uniform_int_distribution<std::size_t>(3, 9)(m_rng));
        for (Point& q : p)
            q = {coord(), coord()};
        polygons.push_back(p);
    }
    Region r;
    for (const auto& pts : polygons) {
        for (FillRule rule : {FillRule::Winding, FillRule::Alternate}) {
            Mask model;
            for (int y = kMin; y < kMax; ++y) {
                for (int x = kMin; x < kMax; ++x) {
                    const int w = windingAt(pts, x, y);
                    model.at(x, y) = rule == FillRule::Winding ? w != 0 : (w & 1) != 0;
                }
            }
            r.setPolygon(pts, rule);
            expectMatches(r, model, rule == FillRule::Winding ? "winding" : "alternate");
            if (HasFatalFailure())
                return;
        }
    }
}

TEST(RegionTest, RoundRectsMatchTheCornerEllipses) {
    struct Case {
        int x1, y1, x2, y2, ew, eh;
    };
    const Case cases[] = {
        {0, 0, 30, 20, 10, 8},  {0, 0, 31, 21, 11, 7},
        {2, 3, 9, 30, 6, 12},   {0, 0, 20, 10, 40, 40},  // both ellipse sizes larger: an ellipse
        {-5, 0, 35, 12, 60, 8},  // wider ellipse: half-ellipse ends left and right
        {0, -8, 12, 40, 4, 90},  // taller ellipse
        {0, 0, 25, 25, 0, 10},  {0, 0, 25, 25, 1, 1},
        {0, 0, 1, 1, 5, 5},     {30, 20, 0, 0, 10, 8},  // given right to left
        {0, 0, 25, 17, -10, 8}, {0, 0, 0, 10, 4, 4},
    };
    for (const Case& c : cases) {
        const int left = std::min(c.x1, c.x2), right = std::max(c.x1, c.x2);
        const int top = std::min(c.y1, c.y2), bottom = std::max(c.y1, c.y2);
        const std::int64_t ew = std::min(std::abs(c.ew), right - left);
        const std::int64_t eh = std::min(std::abs(c.eh), bottom - top);
        Mask model;
        for (int y = top; y < bottom; ++y) {
            for (int x = left; x < right; ++x) {
                // Doubled coordinates: pixel centre (2x + 1, 2y + 1); the corner ellipse of the
                // quadrant the centre lies in is centred ew / 2 and eh / 2 inside the corner.
                const std::int64_t px = 2 * x + 1, py = 2 * y + 1;
                const std::int64_t ecx = px < left + right ? 2 * left + ew : 2 * right - ew;
                const std::int64_t ecy = py < top + bottom ? 2 * top + eh : 2 * bottom - eh;
                const bool inCornerX = px < left + right ? px < ecx : px > ecx;
                const bool inCornerY = py < top + bottom ? py < ecy : py > ecy;
                bool inside = true;
                if (inCornerX && inCornerY && ew > 0 && eh > 0) {
                    const std::int64_t dx = px - ecx, dy = py - ecy;
                    inside = dx * dx * eh * eh + dy * dy * ew * ew <= ew * ew * eh * eh;
                }
                model.at(x, y) = inside;
            }
        }
        const Region r = Region::roundRect(c.x1, c.y1, c.x2, c.y2, c.ew, c.eh);
        expectMatches(r, model, "round rect");
        if (HasFatalFailure()) {
            ADD_FAILURE() << c.x1 << "," << c.y1 << "," << c.x2 << "," << c.y2 << " " << c.ew << "x"
                          << c.eh;
            return;
        }
    }
}

TEST(RegionTest, HugeCoordinatesStayValid) {
    const Region huge(Rect{INT_MIN, INT_MIN, INT_MAX, INT_MAX});
    Region small(Rect{0, 0, 10, 10});
    EXPECT_EQ(huge.intersected(small), small);
    const Region ring = huge.subtracted(small);
    EXPECT_TRUE(ring.selfCheck());
    EXPECT_FALSE(ring.contains({5, 5}));
    EXPECT_TRUE(ring.contains({INT_MIN, INT_MIN}));
    EXPECT_TRUE(ring.contains({INT_MAX - 1, 5}));
    EXPECT_EQ(ring.united(small), huge);
    EXPECT_EQ(huge.bounds(), (Rect{INT_MIN, INT_MIN, INT_MAX, INT_MAX}));
    const Point far[] = {{INT_MIN, 0}, {INT_MAX, 3}, {0, 6}};
    EXPECT_TRUE(Region::polygon(far).selfCheck());
    EXPECT_TRUE(Region::roundRect(INT_MIN, 0, INT_MAX, 4, INT_MAX, 4).selfCheck());
}

}  // namespace
}  // namespace raster
