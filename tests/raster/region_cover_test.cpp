// Covers of regions for the screen: every pixel of the region covered, no pixel twice, few
// rectangles, and little more than the region where its rectangles are scattered.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "raster/region.h"
#include "raster/region_cover.h"

namespace raster {
namespace {

constexpr int kWidth = 1920, kHeight = 1080;

std::int64_t areaOf(const std::vector<Rect>& rects) {
    std::int64_t area = 0;
    for (const Rect& r : rects)
        area += std::int64_t(r.width()) * r.height();
    return area;
}

// Small squares strewn at random over `area` of a full-HD frame, a quarter of it covered.
Region strewn(const Rect& area, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> x(area.left, area.right - 4), y(area.top, area.bottom - 4);
    RegionBuilder builder;
    const int count = area.width() * area.height() / 64;
    for (int i = 0; i < count; ++i) {
        const int left = x(rng), top = y(rng);
        builder.add({left, top, left + 4, top + 4});
    }
    return builder.build();
}

TEST(RegionCoverTest, CoversEveryPixelOnceWithFewRectanglesNearTheRegion) {
    struct Case {
        const char* name;
        std::vector<Region> parts;  // sharing no pixel; covered as their union
        std::size_t mostRects;
        double mostOverArea;  // the cover's area at most this many times the union's bounds'
    };
    const Region before = strewn({600, 0, 1000, kHeight}, 7);
    const Region after = strewn({700, 0, 1100, kHeight}, 8);
    const Case cases[] = {
        // A band of speckles across the frame: the cover stays within a square of the band.
        {"speckled band", {strewn({800, 0, 900, kHeight}, 1)}, 48, 1.7},
        {"speckled corner", {strewn({0, 0, 300, 200}, 2)}, 48, 1.5},
        // Speckles all over: few rectangles, whatever their number.
        {"speckled frame", {strewn({0, 0, kWidth, kHeight}, 3)}, 48, 1.0},
        {"speckled frame, one rectangle", {strewn({0, 0, kWidth, kHeight}, 4)}, 1, 1.0},
        // Two bands far apart: the gap between them is not covered.
        {"two bands",
         {strewn({0, 0, 64, kHeight}, 5).united(strewn({kWidth - 64, 0, kWidth, kHeight}, 6))},
         48,
         0.1},
        {"two bands as two parts",
         {strewn({0, 0, 64, kHeight}, 5), strewn({kWidth - 64, 0, kWidth, kHeight}, 6)},
         48,
         0.1},
        // What a frame of speckles gained and what it lost, covered as one change.
        {"gained and lost", {after.subtracted(before), before.subtracted(after)}, 48, 1.3},
    };
    std::vector<std::uint8_t> marks;
    std::vector<Rect> cover;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<const Region*> parts;
        RegionBuilder all;
        for (const Region& part : c.parts) {
            parts.push_back(&part);
            all.add(part);
        }
        const Region region = all.build();
        ASSERT_GT(region.rects().size(), c.mostRects);
        coverRegions(parts, c.mostRects, marks, cover);
        EXPECT_LE(cover.size(), c.mostRects);
        // Every pixel of the region is covered; no pixel is covered twice.
        std::vector<std::uint8_t> covered(std::size_t(kWidth) * kHeight, 0);
        for (const Rect& r : cover) {
            for (int y = r.top; y < r.bottom; ++y) {
                for (int x = r.left; x < r.right; ++x) {
                    ASSERT_EQ(covered[std::size_t(y) * kWidth + x]++, 0) << x << "," << y;
                }
            }
        }
        for (const Rect& r : region.rects())
            for (int y = r.top; y < r.bottom; ++y)
                for (int x = r.left; x < r.right; ++x)
                    ASSERT_EQ(covered[std::size_t(y) * kWidth + x], 1) << x << "," << y;
        const Rect bounds = region.bounds();
        EXPECT_LE(double(areaOf(cover)),
                  c.mostOverArea * double(std::int64_t(bounds.width()) * bounds.height()));
    }
}

TEST(RegionCoverTest, AFewRectanglesAreTheirOwnCover) {
    const Region region = Region({10, 10, 50, 20}).united(Region({30, 15, 90, 40}));
    std::vector<std::uint8_t> marks;
    std::vector<Rect> cover;
    coverRegion(region, 48, marks, cover);
    EXPECT_EQ(cover, std::vector<Rect>(region.rects().begin(), region.rects().end()));
    coverRegion(Region(), 48, marks, cover);
    EXPECT_TRUE(cover.empty());
    // Parts few enough together are theirs too, one after the other.
    const Region other({100, 100, 120, 130});
    const Region empty;
    const Region* const parts[] = {&region, &empty, &other};
    coverRegions(parts, 48, marks, cover);
    std::vector<Rect> both(region.rects().begin(), region.rects().end());
    both.push_back(other.rects().front());
    EXPECT_EQ(cover, both);
}

TEST(RegionCoverTest, AFarReachingRegionKeepsTheGridSmall) {
    // Squares a billion pixels apart: the grid's squares start large enough to keep it small,
    // and the cover still holds every pixel.
    RegionBuilder builder;
    for (int i = -50; i < 50; ++i)
        builder.add({i * (1 << 24), i * (1 << 24), i * (1 << 24) + 3, i * (1 << 24) + 3});
    const Region region = builder.build();
    std::vector<std::uint8_t> marks;
    std::vector<Rect> cover;
    coverRegion(region, 48, marks, cover);
    EXPECT_LE(marks.size(), std::size_t(1) << 16);
    EXPECT_LE(cover.size(), 48u);
    RegionBuilder covered;
    for (const Rect& r : cover)
        covered.add(r);
    EXPECT_TRUE(region.subtracted(covered.build()).isEmpty());
}

}  // namespace
}  // namespace raster
