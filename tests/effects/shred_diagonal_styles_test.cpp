// Uneven shreds (65..68, 76..79, 100..109), diagonal reveals and sweeps (110..116) and the
// triangular shred (117).

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>
#include <vector>

#include "effects/builtin/builtin_families.h"
#include "effects/builtin/shred_region.h"
#include "effects/effect_metrics.h"
#include "raster/random.h"
#include "shred_fade_harness.h"

namespace shred_fade_test {
namespace {

using effects::ComputeEffectMetrics;
using effects::ShredDiagonalStyle;
using raster::Point;
using raster::Region;

constexpr std::uint32_t kSeed = 20240601;

// The uneven shreds: whether XExt is DX and YExt is DY (else 0), and the kinds of the two axes
// (1 from the right / bottom, 2 from the left / top, 3 out from the middle, 4 in to it).
struct ShredCase {
    int style;
    bool xExt, yExt;
    int hKind, vKind;
};
const ShredCase kShredCases[] = {
    {65, true, false, 1, 0},  {66, true, false, 2, 0},  {67, true, false, 3, 0},
    {68, true, false, 4, 0},  {76, false, true, 0, 1},  {77, false, true, 0, 2},
    {78, false, true, 0, 3},  {79, false, true, 0, 4},  {100, true, true, 1, 1},
    {101, true, true, 1, 2},  {102, true, true, 2, 1},  {103, true, true, 2, 2},
    {104, true, true, 1, 3},  {105, true, true, 2, 3},  {106, true, true, 3, 1},
    {107, true, true, 3, 2},  {108, true, true, 3, 3},  {109, true, true, 4, 4},
};

int drawJitter(int c) {
    const int first = raster::Random(c);
    return first - raster::Random(c);
}

// The bars of a shred, drawing the jitters from the generator as the style must: rows first,
// each row's jitters in order, then the columns.
std::vector<Rect> replayShred(int W, int H, int XExt, int YExt, int hKind, int vKind) {
    std::vector<Rect> bars;
    if (hKind != 0) {
        const int c = XExt < W ? W / 7 : 0;
        for (int off = 0; off < H; off += 5) {
            const int top = off, bottom = off + 5 + H % 5;
            if (hKind == 1) {
                bars.push_back({W - XExt + drawJitter(c), top, W, bottom});
            } else if (hKind == 2) {
                bars.push_back({0, top, XExt + drawJitter(c), bottom});
            } else {
                const int j1 = drawJitter(c);
                const int j2 = drawJitter(c);
                if (hKind == 3) {
                    bars.push_back({(W - XExt + j1) / 2, top, W / 2, bottom});
                    bars.push_back({W / 2, top, (W + XExt + j2) / 2, bottom});
                } else {
                    bars.push_back({W - (XExt + j1) / 2, top, W, bottom});
                    bars.push_back({0, top, (XExt + j2) / 2, bottom});
                }
            }
        }
    }
    if (vKind != 0) {
        const int c = YExt < H ? H / 7 : 0;
        for (int off = 0; off < W; off += 5) {
            const int left = off, right = off + 5 + W % 5;
            if (vKind == 1) {
                bars.push_back({left, H - YExt + drawJitter(c), right, H});
            } else if (vKind == 2) {
                bars.push_back({left, 0, right, YExt + drawJitter(c)});
            } else {
                const int j1 = drawJitter(c);
                const int j2 = drawJitter(c);
                if (vKind == 3) {
                    bars.push_back({left, (H - YExt + j1) / 2, right, H / 2});
                    bars.push_back({left, H / 2, right, (H + YExt + j2) / 2});
                } else {
                    bars.push_back({left, H - (YExt + j1) / 2, right, H});
                    bars.push_back({left, 0, right, (YExt + j2) / 2});
                }
            }
        }
    }
    return bars;
}

TEST(ShredStyles, FrameShowsTheNewPictureThroughTheReplayedBarsAndDrawsNoMore) {
    const Size sizes[] = {{37, 23}, {23, 37}, {80, 63}, {63, 80}, {1, 9}, {9, 1}, {2, 3}, {0, 0}};
    for (const ShredCase& sc : kShredCases) {
        for (const Size& size : sizes) {
            const Bitmap old = picture(size.w, size.h, false);
            const Bitmap pic = picture(size.w, size.h, true);
            for (int p : {0, 1, 13, 50, 86, 99, 100}) {
                SCOPED_TRACE(testing::Message() << "style " << sc.style << " " << size.w << "x"
                                                << size.h << " progress " << p);
                const auto m = ComputeEffectMetrics(Rect::fromSize(size.w, size.h), 4, p);
                raster::RandSeed(kSeed + unsigned(p));
                const std::vector<Rect> bars = replayShred(
                    size.w, size.h, sc.xExt ? m.DX : 0, sc.yExt ? m.DY : 0, sc.hKind, sc.vKind);
                const std::uint32_t stateAfter = raster::RandSeedValue();

                raster::RandSeed(kSeed + unsigned(p));
                const Frame f = composeFrame(ShredDiagonalStyle(sc.style), sc.style, old, pic, p);
                EXPECT_EQ(raster::RandSeedValue(), stateAfter);
                EXPECT_TRUE(f.hasRegion);
                EXPECT_TRUE(f.marked.empty());
                const std::string expected = p == 0     ? uniformMap(size.w, size.h, 'o')
                                             : p == 100 ? uniformMap(size.w, size.h, 'n')
                                                        : mapOfRects(size.w, size.h, bars);
                EXPECT_EQ(sourceMap(f.screen, old, pic), expected);
            }
        }
    }
}

// 800 x 600, style 65 at progress 50: XExt = 400, jitter range c = 114, rows 5 pixels high
// from y = 0 to 595, each bar starting at 400 + J with |J| <= 113.
TEST(ShredStyles, RowsFromTheRightStartWithinTheJitterRange) {
    const Bitmap old = picture(800, 600, false);
    const Bitmap pic = picture(800, 600, true);
    raster::RandSeed(kSeed);
    const Frame f = composeFrame(ShredDiagonalStyle(65), 65, old, pic, 50);
    const std::string map = sourceMap(f.screen, old, pic);
    std::set<int> starts;
    for (int off = 0; off < 600; off += 5) {
        const std::size_t rowStart = std::size_t(off) * 800;
        const int start = int(map.find('n', rowStart) - rowStart);
        SCOPED_TRACE(off);
        EXPECT_GE(start, 400 - 113);
        EXPECT_LE(start, 400 + 113);
        for (int y = off; y < off + 5; ++y) {
            const std::string expected =
                std::string(std::size_t(start), 'o') + std::string(std::size_t(800 - start), 'n');
            EXPECT_EQ(map.substr(std::size_t(y) * 800, 800), expected);
        }
        starts.insert(start);
    }
    EXPECT_GT(starts.size(), 40u);  // 120 rows jittered over 227 values
    EXPECT_LT(*starts.begin(), 360);
    EXPECT_GT(*starts.rbegin(), 440);
}

// Rows start every 5 pixels and are 5 + H mod 5 high; once the extent reaches the width the
// jitter stops and every row is whole.
TEST(ShredStyles, FullExtentRowsCoverThePictureAndOverhangByHMod5) {
    struct Case {
        int h;
        Rect bounds;
    };
    for (const Case& c : {Case{600, {0, 0, 800, 600}}, Case{603, {0, 0, 800, 608}}}) {
        raster::RegionBuilder builder;
        effects::ShredRegion(builder, 800, 0, 800, c.h, effects::ShredKind::FromFar,
                             effects::ShredKind::None);
        Region r;
        builder.build(r);
        EXPECT_EQ(r, Region(c.bounds));
    }
    // Rows of 8 pixels overlapping by 3: the row at y = 5 reaches y = 13.
    raster::RegionBuilder builder;
    raster::RandSeed(kSeed);
    effects::ShredRegion(builder, 800, 0, 800, 603, effects::ShredKind::FromFar,
                         effects::ShredKind::None);
    Region r;
    builder.build(r);
    EXPECT_TRUE(r.contains({0, 607}));
    EXPECT_FALSE(r.contains({0, 608}));
}

// The diagonal and triangular styles, with the triangles their tables give written out.
using Triangle = std::array<Point, 3>;
struct TriangleCase {
    int style, w, h, progress;
    std::vector<Triangle> triangles;
};

std::vector<Triangle> gridTriangles(std::vector<int> xs, std::vector<int> ys, int e, int f) {
    std::vector<Triangle> t;
    for (int y : ys) {
        for (int x : xs) t.push_back({Point{x, y}, Point{x + e, y}, Point{x, y + f}});
    }
    return t;
}

std::vector<TriangleCase> triangleCases() {
    std::vector<int> x800, y600;
    for (int i = 0; i < 10; ++i) {
        x800.push_back(80 * i);
        y600.push_back(60 * i);
    }
    return {
        // 800 x 600 at 25: DX = 200, DY = 150.
        {110, 800, 600, 25, {{Point{0, 0}, Point{400, 0}, Point{0, 300}}}},
        {111, 800, 600, 25, {{Point{800, 0}, Point{400, 0}, Point{800, 300}}}},
        {112, 800, 600, 25, {{Point{0, 600}, Point{400, 600}, Point{0, 300}}}},
        {113, 800, 600, 25, {{Point{800, 600}, Point{400, 600}, Point{800, 300}}}},
        // At 50 the diagonals pass the centre.
        {110, 800, 600, 50, {{Point{0, 0}, Point{800, 0}, Point{0, 600}}}},
        // 800 x 600 at 50: DX = 400, DY = 300, centre (400, 300).
        {114, 800, 600, 50,
         {{Point{800, 600}, Point{800, 0}, Point{400, 0}},
          {Point{0, 600}, Point{0, 0}, Point{400, 600}}}},
        {115, 800, 600, 50,
         {{Point{800, 600}, Point{0, 600}, Point{0, 300}},
          {Point{800, 0}, Point{0, 0}, Point{800, 300}}}},
        {116, 800, 600, 50,
         {{Point{400, 300}, Point{0, 600}, Point{0, 300}},
          {Point{0, 0}, Point{400, 0}, Point{400, 300}},
          {Point{400, 600}, Point{400, 300}, Point{800, 600}},
          {Point{400, 300}, Point{800, 0}, Point{800, 300}}}},
        // 801 x 601 at 10: DX = 80, DY = MulDiv(80, 601, 801) = 60, centre (400, 300).
        {116, 801, 601, 10,
         {{Point{400, 300}, Point{0, 601}, Point{0, 541}},
          {Point{0, 0}, Point{80, 0}, Point{400, 300}},
          {Point{721, 601}, Point{400, 300}, Point{801, 601}},
          {Point{400, 300}, Point{801, 0}, Point{801, 60}}}},
        // E = 80, F = 60: legs 80 x 60 at x = 0, 80, ..., 720 and y = 0, 60, ..., 540.
        {117, 800, 600, 50, gridTriangles(x800, y600, 80, 60)},
        // 805 x 603 at 50: DX = 403 (402.5 rounded away), E = 80, F = MulDiv(80, 603, 805) =
        // 60, cells at W·k div 10 and H·r div 10.
        {117, 805, 603, 50,
         gridTriangles({0, 80, 161, 241, 322, 402, 483, 563, 644, 724},
                       {0, 60, 120, 180, 241, 301, 361, 422, 482, 542}, 80, 60)},
    };
}

TEST(DiagonalStyles, RegionIsTheUnionOfTheTablesTriangles) {
    for (const TriangleCase& tc : triangleCases()) {
        SCOPED_TRACE(testing::Message() << "style " << tc.style << " " << tc.w << "x" << tc.h
                                        << " progress " << tc.progress);
        raster::RegionBuilder builder;
        for (const Triangle& t : tc.triangles) builder.add(Region::polygon(t));
        const Region expected = builder.build();

        const Bitmap old = picture(tc.w, tc.h, false);
        const Bitmap pic = picture(tc.w, tc.h, true);
        const Frame f = composeFrame(ShredDiagonalStyle(tc.style), tc.style, old, pic, tc.progress);
        EXPECT_TRUE(f.hasRegion);
        EXPECT_EQ(f.region, expected);
        EXPECT_FALSE(expected.isEmpty());
        const std::vector<Rect> rects(expected.rects().begin(), expected.rects().end());
        EXPECT_EQ(sourceMap(f.screen, old, pic), mapOfRects(tc.w, tc.h, rects));
    }
}

// Style 114 at 50: the two lines run from (0, 0) to (400, 600) and from (800, 600) to
// (400, 0); the new picture shows between each line and the nearer side edge.
TEST(DiagonalStyles, SweepShowsTheNewPictureBetweenEachLineAndItsSideEdge) {
    const Bitmap old = picture(800, 600, false);
    const Bitmap pic = picture(800, 600, true);
    const Frame f = composeFrame(ShredDiagonalStyle(114), 114, old, pic, 50);
    const std::string map = sourceMap(f.screen, old, pic);
    const auto at = [&](int x, int y) { return map[std::size_t(y) * 800 + x]; };
    EXPECT_EQ(at(10, 300), 'n');   // left of the line through (200, 300)
    EXPECT_EQ(at(190, 300), 'n');
    EXPECT_EQ(at(210, 300), 'o');
    EXPECT_EQ(at(590, 300), 'o');  // right line through (600, 300)
    EXPECT_EQ(at(610, 300), 'n');
    EXPECT_EQ(at(790, 300), 'n');
    EXPECT_EQ(at(390, 590), 'n');  // the left line crosses y = 590 at x = 393.3
    EXPECT_EQ(at(397, 590), 'o');
    EXPECT_EQ(at(403, 10), 'o');   // the right line crosses y = 10 at x = 406.7
    EXPECT_EQ(at(410, 10), 'n');
}

const int kOwnStyles[] = {65,  66,  67,  68,  76,  77,  78,  79,  100, 101, 102, 103, 104,
                          105, 106, 107, 108, 109, 110, 111, 112, 113, 114, 115, 116, 117};

TEST(ShredDiagonalStyles, LookupAnswersForItsOwnNumbersOnly) {
    for (int style = 0; style <= 255; ++style) {
        const bool own = std::find(std::begin(kOwnStyles), std::end(kOwnStyles), style) !=
                         std::end(kOwnStyles);
        EXPECT_EQ(ShredDiagonalStyle(style) != nullptr, own) << style;
        if (own) {
            EXPECT_EQ(effects::BuiltinStyle(style), ShredDiagonalStyle(style)) << style;
        }
    }
    std::set<effects::BuiltinStyleProc> distinct;
    for (int style : kOwnStyles) distinct.insert(ShredDiagonalStyle(style));
    EXPECT_EQ(distinct.size(), std::size(kOwnStyles));
}

// Every style at every size, degenerate ones included: the old picture at 0, the new one at
// 100, only old or new pixels in between, nothing marked by the style; the same frame for the
// same arguments whatever came before (for the shreds, given the same seed).
TEST(ShredDiagonalStyles, SweepOverSizesAndProgress) {
    for (int style : kOwnStyles) sweepStyle(ShredDiagonalStyle(style), style, style < 110, true, kSeed);
}

// A picture far taller or wider than the shred's rows and columns stays cheap and in bounds.
TEST(ShredDiagonalStyles, VeryThinPicturesStayInBounds) {
    for (const Size& size : {Size{1, 40000}, Size{40000, 1}, Size{2, 20001}}) {
        const Bitmap old = picture(size.w, size.h, false);
        const Bitmap pic = picture(size.w, size.h, true);
        for (int style : {65, 79, 100, 109, 116, 117}) {
            for (int p : {1, 50, 99}) {
                raster::RandSeed(kSeed);
                const Frame f = composeFrame(ShredDiagonalStyle(style), style, old, pic, p, 100);
                EXPECT_EQ(sourceMap(f.screen, old, pic).find('?'), std::string::npos);
            }
        }
    }
}

}  // namespace
}  // namespace shred_fade_test
