#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "effects/effect_metrics.h"
#include "library_test_pictures.h"

namespace {

using namespace library_test;

// Runs expected along a line: `count` runs [lo + k * step, lo + k * step + length), cut to
// [0, extent), empty ones left out, in ascending order.
std::vector<PixelRun> runsOf(int lo, int length, int step, int count, int extent) {
    std::vector<PixelRun> runs;
    for (int k = 0; k < count; ++k) {
        const PixelRun r{std::max(lo + k * step, 0), std::min(lo + k * step + length, extent)};
        if (r.lo < r.hi) runs.push_back(r);
    }
    std::sort(runs.begin(), runs.end(), [](const PixelRun& a, const PixelRun& b) { return a.lo < b.lo; });
    return runs;
}

struct LineCase {
    const char* name;
    int style, progress;
    bool alongRow;  // a row (index = y) or a column (index = x)
    int index;
    int lo, length, step, count;
};

class StripeLines : public testing::TestWithParam<LineCase> {};

// The worked examples of the family at 800 x 600, Step 4 (Band 36).
TEST_P(StripeLines, MatchTheWorkedExamples) {
    const LineCase c = GetParam();
    const raster::Bitmap oldPicture = taggedPicture(800, 600, kOldTag);
    const raster::Bitmap newPicture = taggedPicture(800, 600, kNewTag);
    const SourceMap map =
        sourceMap(frameOf(c.style, oldPicture, newPicture, 4, c.progress), oldPicture, newPicture);
    ASSERT_TRUE(map.onlyOldAndNew());
    EXPECT_EQ(newRuns(map, c.alongRow, c.index),
              runsOf(c.lo, c.length, c.step, c.count, c.alongRow ? 800 : 600));
}

INSTANTIATE_TEST_SUITE_P(
    Examples, StripeLines,
    testing::Values(
        // P = 22, L = 11: 37 slats, the last one cut at the right edge.
        LineCase{"BlindVertical50", 136, 50, true, 300, 0, 11, 22, 37},
        LineCase{"BlindHorizontal50", 137, 50, false, 400, 0, 8, 16, 38},
        LineCase{"UnevenLeft10", 138, 10, true, 300, 0, 8, 80, 10},
        LineCase{"UnevenLeft20", 138, 20, true, 300, 0, 32, 160, 5},
        LineCase{"UnevenLeft50", 138, 50, true, 300, 0, 200, 400, 2},
        // The third slat [-200, 0) is added and changes nothing.
        LineCase{"UnevenRight50", 139, 50, true, 300, 600, 200, -400, 3},
        LineCase{"UnevenTop50", 140, 50, false, 400, 0, 150, 300, 2},
        LineCase{"UnevenBottom50", 141, 50, false, 400, 450, 150, -300, 2},
        // Q = 16, E = 4: stripes of 8 centred at 8, 24, ..., 600, beside the slats.
        LineCase{"RectanglesLeftRightStripes", 145, 50, false, 700, 4, 8, 16, 38},
        LineCase{"RectanglesLeftRightSlats", 145, 50, true, 0, 0, 200, 400, 2},
        LineCase{"RectanglesRightLeftSlats", 146, 50, true, 0, 600, 200, -400, 2},
        // Across x: Q = 22, E = 5, stripes [6, 16) + 22 k while their left is below 800.
        LineCase{"RectanglesTopBottomStripes", 147, 50, true, 160, 6, 10, 22, 37},
        LineCase{"RectanglesTopBottomSlats", 147, 50, false, 0, 0, 150, 300, 2},
        LineCase{"RectanglesBottomTopSlats", 148, 50, false, 0, 450, 150, -300, 2},
        // HX = 11, HY = 8 on a 44 x 33 grid of 19 x 19 points: 361 rectangles of 22 x 16.
        LineCase{"ShredRow50", 142, 50, true, 0, -11, 22, 44, 19},
        LineCase{"ShredColumn50", 142, 50, false, 0, -8, 16, 33, 19},
        // At 100 the rectangles touch along rows and leave 1-pixel gaps between them.
        LineCase{"ShredRow100", 142, 100, true, 0, 0, 800, 800, 1},
        LineCase{"ShredColumn100", 142, 100, false, 0, -16, 32, 33, 19}),
    [](const testing::TestParamInfo<LineCase>& info) { return std::string(info.param.name); });

// A shred frame is the product of its row and column patterns.
TEST(RectangularShred, IsTheGridOfTheExample) {
    const raster::Bitmap oldPicture = taggedPicture(800, 600, kOldTag);
    const raster::Bitmap newPicture = taggedPicture(800, 600, kNewTag);
    const SourceMap map = sourceMap(frameOf(142, oldPicture, newPicture, 4, 50), oldPicture,
                                    newPicture);
    int rectangles = 0;
    for (int y = 0; y < 600; ++y) {
        for (int x = 0; x < 800; ++x) {
            const bool inColumn = (x + 11) % 44 < 22;
            const bool inRow = (y + 8) % 33 < 16;
            ASSERT_EQ(map.at(x, y), inColumn && inRow ? 'n' : 'o') << x << ", " << y;
            // Count each rectangle at its top-left visible pixel.
            if (inColumn && inRow && (x == 0 || (x + 11) % 44 == 0) &&
                (y == 0 || (y + 8) % 33 == 0)) {
                ++rectangles;
            }
        }
    }
    EXPECT_EQ(rectangles, 361);
}

// Band 1, 2 or 3 gives a single grid cell: four rectangles on the corners. A Band of 0 (Step 1
// on a 40-pixel picture) counts as 1.
TEST(RectangularShred, SmallBandsLeaveFourCornerRectangles) {
    struct Case {
        int step, hx, hy;
    };
    // 40 x 30 at 30 %: DX = 12, DY = 9.
    for (const Case c : {Case{1, 12, 9}, Case{2, 12, 9}, Case{4, 6, 4}, Case{6, 4, 3}}) {
        const raster::Bitmap oldPicture = taggedPicture(40, 30, kOldTag);
        const raster::Bitmap newPicture = taggedPicture(40, 30, kNewTag);
        const SourceMap map = sourceMap(frameOf(142, oldPicture, newPicture, c.step, 30),
                                        oldPicture, newPicture);
        for (int y = 0; y < 30; ++y) {
            for (int x = 0; x < 40; ++x) {
                const bool corner = (x < c.hx || x >= 40 - c.hx) && (y < c.hy || y >= 30 - c.hy);
                ASSERT_EQ(map.at(x, y), corner ? 'n' : 'o')
                    << "step " << c.step << " at " << x << ", " << y;
            }
        }
    }
}

// What degenerate periods draw: a Band of 0 counts as 1 (one slat, a wipe); a period of 0
// leaves the old picture.
TEST(Blinds, DegeneratePeriods) {
    struct Case {
        const char* name;
        int style, W, H, step, progress;
        std::vector<PixelRun> row0;
    };
    const Case cases[] = {
        // Band = MulDiv(20, 1, 90) = 0: P = 20, L = 10.
        {"BandZeroBlind", 136, 20, 6, 1, 50, {{0, 10}}},
        // Band = MulDiv(500, 10, 90) = 56 > W: P = 0.
        {"PeriodZeroBlind", 136, 3, 500, 10, 90, {}},
        // DX = 0 at 1 % of 30 pixels.
        {"PeriodZeroUneven", 138, 30, 20, 4, 1, {}},
        {"PeriodZeroUnevenBackward", 139, 30, 20, 4, 1, {}},
        // E = 8 * 1 div 200 = 0 and DX = 0: nothing at all.
        {"PeriodZeroRectangles", 145, 3, 500, 10, 1, {}},
    };
    for (const Case& c : cases) {
        const raster::Bitmap oldPicture = taggedPicture(c.W, c.H, kOldTag);
        const raster::Bitmap newPicture = taggedPicture(c.W, c.H, kNewTag);
        const SourceMap map = sourceMap(frameOf(c.style, oldPicture, newPicture, c.step,
                                                c.progress),
                                        oldPicture, newPicture);
        EXPECT_EQ(newRuns(map, true, 0), c.row0) << c.name;
        EXPECT_EQ(map.cells.find('n') == std::string::npos, c.row0.empty()) << c.name;
    }
}

// The region of every stripe and grid style, painted rectangle by rectangle exactly as the
// style lists them (with the guards: Band below 1 counts as 1, a period of 0 gives no slat).
class ReferenceMask {
public:
    ReferenceMask(int W, int H) : m_w(W), m_h(H), m_cells(std::size_t(W) * H, 'o') {}

    void paint(int left, int top, int right, int bottom) {
        for (int y = std::max(top, 0); y < std::min(bottom, m_h); ++y) {
            for (int x = std::max(left, 0); x < std::min(right, m_w); ++x) {
                m_cells[std::size_t(y) * m_w + x] = 'n';
            }
        }
    }
    void paintAlong(bool xAxis, int lo, int hi) {
        if (xAxis) paint(lo, 0, hi, m_h);
        else paint(0, lo, m_w, hi);
    }
    const std::string& cells() const { return m_cells; }

private:
    int m_w, m_h;
    std::string m_cells;
};

std::string referenceCells(int style, int W, int H, int step, int p) {
    const effects::EffectMetrics m = effects::ComputeEffectMetrics({0, 0, W, H}, step, p);
    const int band = std::max(m.Band, 1);
    ReferenceMask mask(W, H);
    auto slatRun = [&](bool xAxis, bool backward, int period) {
        const int extent = xAxis ? W : H;
        const int length = period * p / 100;
        if (period <= 0) return;
        if (backward) {
            for (int hi = extent; hi >= 0; hi -= period) mask.paintAlong(xAxis, hi - length, hi);
        } else {
            for (int lo = 0; lo < extent; lo += period) mask.paintAlong(xAxis, lo, lo + length);
        }
    };
    auto stripes = [&](bool xAxis) {
        const int extent = xAxis ? W : H;
        const int q = extent / band;
        const int e = q * p / 200;
        if (q <= 0) return;
        for (int lo = q / 2 - e; lo < extent; lo += q) mask.paintAlong(xAxis, lo, lo + 2 * e);
    };
    switch (style) {
        case 136: slatRun(true, false, W / band); break;
        case 137: slatRun(false, false, H / band); break;
        case 138: slatRun(true, false, m.DX); break;
        case 139: slatRun(true, true, m.DX); break;
        case 140: slatRun(false, false, m.DY); break;
        case 141: slatRun(false, true, m.DY); break;
        case 142: {
            const int hx = m.DX / band, hy = m.DY / band;
            const int n = band > 1 ? band / 2 : band;
            const int cw = W / n, ch = H / n;
            for (int i = 0; i <= n; ++i) {
                for (int j = 0; j <= n; ++j) {
                    mask.paint(j * cw - hx, i * ch - hy, j * cw + hx, i * ch + hy);
                }
            }
            break;
        }
        case 145: stripes(false); slatRun(true, false, m.DX); break;
        case 146: stripes(false); slatRun(true, true, m.DX); break;
        case 147: stripes(true); slatRun(false, false, m.DY); break;
        case 148: stripes(true); slatRun(false, true, m.DY); break;
    }
    return mask.cells();
}

TEST(StripesAndGrids, MatchTheirRectanglesOnEverySize) {
    struct Size {
        int W, H;
    };
    const Size sizes[] = {{1, 1}, {2, 3}, {3, 2}, {7, 5}, {13, 40}, {64, 48},
                          {97, 31}, {30, 97}, {1, 500}, {500, 1}};
    const int styles[] = {136, 137, 138, 139, 140, 141, 142, 145, 146, 147, 148};
    for (const Size s : sizes) {
        const raster::Bitmap oldPicture = taggedPicture(s.W, s.H, kOldTag);
        const raster::Bitmap newPicture = taggedPicture(s.W, s.H, kNewTag);
        for (int style : styles) {
            for (int step : {1, 2, 4, 6, 10, 37, 100}) {
                for (int p : {1, 2, 3, 5, 10, 17, 25, 33, 50, 64, 75, 90, 98, 99}) {
                    const SourceMap map = sourceMap(frameOf(style, oldPicture, newPicture, step, p),
                                                    oldPicture, newPicture);
                    ASSERT_EQ(map.cells, referenceCells(style, s.W, s.H, step, p))
                        << "style " << style << ", " << s.W << " x " << s.H << ", step " << step
                        << ", progress " << p;
                }
            }
        }
    }
}

}  // namespace
