/*
 * Checks half-open rectangle arithmetic, MulDiv's rounding and its -1 result on failure, and the
 * seeded Random generator. The random test relies on the generator's global state, so its calls
 * must stay in the order written.
 */
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "raster/geometry.h"
#include "raster/muldiv.h"
#include "raster/random.h"

namespace raster {
namespace {

TEST(RectTest, EdgesAreHalfOpen) {
    const Rect r{2, 3, 5, 7};
    EXPECT_EQ(r.width(), 3);
    EXPECT_EQ(r.height(), 4);
    EXPECT_TRUE(r.contains({2, 3}));
    EXPECT_TRUE(r.contains({4, 6}));
    EXPECT_FALSE(r.contains({5, 3}));  // right edge outside
    EXPECT_FALSE(r.contains({2, 7}));  // bottom edge outside
    // Rectangles sharing an edge do not overlap.
    EXPECT_TRUE(r.intersected({5, 3, 9, 7}).isEmpty());
    // Left and top take the larger edges (4, 3); right and bottom take the smaller ones (5, 4).
    EXPECT_EQ(r.intersected({4, 0, 9, 4}), (Rect{4, 3, 5, 4}));
    // An inverted rectangle is empty but keeps its signed extents.
    const Rect inverted{5, 3, 2, 7};
    EXPECT_TRUE(inverted.isEmpty());
    EXPECT_EQ(inverted.width(), -3);
    EXPECT_EQ(RectWidth(inverted), -3);
    EXPECT_EQ(r.translated(-2, -3), Rect::fromSize(3, 4));
}

TEST(MulDivTest, Table) {
    struct Case {
        int a, b, c, expected;
    };
    // Exact quotients pass through; others round to the nearest, with halves away from zero: 800 *
    // 10 / 90 = 88.9 gives 89, and 5 / 2 gives 3. A zero divisor or a quotient beyond int gives
    // -1: 100000 * 100000 / 3 is about 3.3 billion, while the same product / 7 is 1428571428.6,
    // rounded to 1428571429.
    const Case cases[] = {
        {800, 50, 100, 400},
        {600, 50, 100, 300},  // W = 800, H = 600, P = 50
        {800, 4, 90, 36},
        {800, 10, 90, 89},  // Band at Step 4 and 10
        {400, 600, 800, 300},
        {5, 1, 2, 3},  // halves away from zero
        {-5, 1, 2, -3},
        {5, -1, 2, -3},
        {-5, 1, -2, 3},
        {5, 1, -2, -3},
        {7, 1, 3, 2},
        {8, 1, 3, 3},
        {-7, 1, 3, -2},
        {-8, 1, 3, -3},
        {0, 5, 7, 0},
        {1, 1, 0, -1},  // zero divisor
        {0, 0, 0, -1},
        {INT_MAX, 2, 1, -1},  // overflow
        {INT_MIN, 1, -1, -1},
        {INT_MIN, 1, 1, INT_MIN},
        {INT_MAX, INT_MAX, INT_MAX, INT_MAX},  // 64-bit intermediate
        {INT_MIN, INT_MIN, INT_MIN, INT_MIN},
        {100000, 100000, 3, -1},
        {100000, 100000, 7, 1428571429},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.expected) << c.a << " * " << c.b << " / " << c.c;
}

TEST(RandomTest, FixedSeedRepeatsAndFollowsTheRecurrence) {
    auto draw = [](std::uint32_t seed) {
        RandSeed(seed);
        std::vector<int> v;
        for (int n : {10, 1000, 1, 7, 100000, INT_MAX})
            v.push_back(Random(n));
        return v;
    };
    EXPECT_EQ(draw(12345), draw(12345));
    EXPECT_NE(draw(12345), draw(12346));

    RandSeed(0);
    // After seeding 0, the first draw steps the state to 1 before scaling, and the next step takes
    // 1 to 134775814. Random(n) is (state * n) >> 32, taken after the step.
    EXPECT_EQ(Random(100), 0);  // state 1: (1 * 100) >> 32
    EXPECT_EQ(RandSeedValue(), 1u);
    EXPECT_EQ(Random(1 << 30), int((std::uint64_t(134775814u) << 30) >> 32));
    EXPECT_EQ(RandSeedValue(), 134775814u);

    // n <= 0 gives 0 and leaves the state alone.
    for (int n : {0, -1, INT_MIN}) {
        EXPECT_EQ(Random(n), 0);
        EXPECT_EQ(RandSeedValue(), 134775814u);
    }
    RandSeed(99);
    for (int i = 0; i < 1000; ++i) {
        // Scaling a 32-bit state by n and keeping the top 32 bits gives a value from 0 to n - 1.
        const int v = Random(6);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 6);
    }
}

}  // namespace
}  // namespace raster
