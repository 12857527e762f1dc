/*
 * Tests the curve-bar transition styles by building each style's clip region for one frame and
 * comparing it with hand-worked results. regionOf runs a style on blank bitmaps and returns the
 * region it records, and maskOf turns that region into a per-pixel mask. The bar cases compare
 * masks with Pattern descriptions, and the rounded cases compare whole regions with
 * Region::roundRect. The harness tests check that frames go from the old picture to the new one,
 * only grow, and ignore leftovers in the scratch, and that lookup answers only for the listed
 * numbers.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "effects/builtin/bars_region.h"
#include "effects/builtin/builtin_families.h"
#include "rect_curve_harness.h"
#include "raster/region.h"

namespace {

using raster::Rect;
using raster::Region;
using namespace rect_curve_test;

// 34 numbers in all: 7 + 7 + 20. The lookup test requires CurveBarStyle to be non-null for exactly
// these among 0..255.
std::vector<int> curveBarStyles() {
    std::vector<int> styles;
    for (int s = 58; s <= 64; ++s) styles.push_back(s);
    for (int s = 69; s <= 75; ++s) styles.push_back(s);
    for (int s = 80; s <= 99; ++s) styles.push_back(s);
    return styles;
}

// The ten styles whose region is a rounded rectangle in kRoundCases. Only these must cover nothing
// of the picture at progress 0.
bool isCurved(int style) {
    return style == 58 || style == 59 || style == 69 || style == 70 ||
           (style >= 80 && style <= 85);
}

// The clip region a style builds for one frame.
Region regionOf(int style, int w, int h, int step, int progress) {
    // The bitmaps stay blank because only the recorded region is returned. A style that records
    // none fails the EXPECT below but still returns frame.R().
    Bitmap screen(w, h), picture(w, h);
    effects::BuiltinScratch scratch;
    effects::BuiltinFrame frame(screen, picture, scratch, nullptr, step, progress);
    effects::CurveBarStyle(style)(frame);
    EXPECT_TRUE(frame.hasRegion);
    return frame.R();
}

// Which pixels of the w x h picture a region covers, row by row.
std::vector<bool> maskOf(const Region& r, int w, int h) {
    // Indexed y * w + x. Each piece is clipped to the picture first, so rectangles that run past
    // an edge, such as rows reaching y = 605, never index outside the mask.
    std::vector<bool> mask(std::size_t(w) * std::size_t(h));
    for (const Rect& piece : r.rects()) {
        const Rect c = piece.intersected(Rect::fromSize(w, h));
        for (int y = c.top; y < c.bottom; ++y) {
            for (int x = c.left; x < c.right; ++x) mask[std::size_t(y) * w + x] = true;
        }
    }
    return mask;
}

// ---------------------------------------------------------------------------------------------
// Bars: every 10-pixel period holds bar a (offsets 0..4) and bar b (5..9); each covers a span of
// the growing axis. Rows grow along x, columns along y; a pixel is covered when its row's bar
// or its column's bar covers it.

struct Span {
    // Half-open, so kNone, which is {0, 0}, contains no value at all.
    int from = 0, to = 0;  // [from, to)
    bool has(int v) const { return v >= from && v < to; }
};
constexpr Span kNone{};
struct Bars {
    Span a, b;
    // The offset within the 10-pixel period picks the bar. For example, across = 13 gives 3, which
    // is bar a, and across = 17 gives 7, which is bar b.
    bool has(int across, int along) const { return (across % 10 < 5 ? a : b).has(along); }
};
struct Pattern {
    Bars rows, cols;
    // With rows {{480, 800}, kNone}, pixel (500, 3) is covered because row 3 uses bar a and 500
    // lies in [480, 800). Pixel (500, 7) is not covered because bar b is empty.
    bool has(int x, int y) const { return rows.has(y, x) || cols.has(x, y); }
};

struct BarsCase {
    const char* name;
    int style, w, h, progress;
    Pattern pattern;
    // When set, a pixel is wanted only if both patterns have it. Only the style 99 cases use this.
    std::optional<Pattern> alsoIn = std::nullopt;  // the region is the intersection of two
};

// 800 x 600 and 600 x 800 at step 4: Band = 36.
const Span kFullX{0, 800}, kFullY{0, 600};
// In the style 60 cases, bar a of the rows runs from [480, 800) at progress 20 to [48, 800) at 47.
// At 48 it becomes the whole width, and from 51 bar b starts from the right at 784.
const std::vector<BarsCase> kBarsCases = {
    {"60 first phase", 60, 800, 600, 20, {{{480, 800}, kNone}, {}}},
    {"60 just short of the snap", 60, 800, 600, 47, {{{48, 800}, kNone}, {}}},
    {"60 snaps to full width", 60, 800, 600, 48, {{kFullX, kNone}, {}}},
    {"60 second phase starts", 60, 800, 600, 51, {{kFullX, {784, 800}}, {}}},
    {"60 second phase", 60, 800, 600, 75, {{kFullX, {400, 800}}, {}}},
    {"61 first phase", 61, 800, 600, 20, {{{0, 320}, kNone}, {}}},
    {"61 second phase", 61, 800, 600, 75, {{kFullX, {0, 400}}, {}}},
    {"62 first phase from the left", 62, 800, 600, 20, {{{0, 320}, kNone}, {}}},
    {"62 second phase from the right", 62, 800, 600, 75, {{kFullX, {400, 800}}, {}}},
    {"63 first phase from the right", 63, 800, 600, 20, {{{480, 800}, kNone}, {}}},
    {"63 second phase from the left", 63, 800, 600, 75, {{kFullX, {0, 400}}, {}}},
    {"64 from both sides", 64, 800, 600, 50, {{{400, 800}, {0, 400}}, {}}},
    {"64 complete", 64, 800, 600, 100, {{kFullX, kFullX}, {}}},
    // Columns, on a portrait picture so that the axes of the metrics swap too.
    {"71 first phase", 71, 600, 800, 20, {{}, {{480, 800}, kNone}}},
    {"72 first phase", 72, 600, 800, 20, {{}, {{0, 320}, kNone}}},
    {"73 second phase from the bottom", 73, 600, 800, 75, {{}, {{0, 800}, {400, 800}}}},
    {"74 second phase from the top", 74, 600, 800, 75, {{}, {{0, 800}, {0, 400}}}},
    {"75 from top and bottom", 75, 600, 800, 50, {{}, {{400, 800}, {0, 400}}}},
    // Criss-cross: at 20, DX = 160, DY = 120; at 75, DX = 600, DY = 450.
    {"86 first phase", 86, 800, 600, 20, {{{480, 800}, kNone}, {{360, 600}, kNone}}},
    {"89 first phase", 89, 800, 600, 20, {{{0, 320}, kNone}, {{0, 240}, kNone}}},
    {"90 bounce, second phase", 90, 800, 600, 75, {{kFullX, {400, 800}}, {kFullY, {300, 600}}}},
    {"93 bounce, second phase", 93, 800, 600, 75, {{kFullX, {0, 400}}, {kFullY, {0, 300}}}},
    {"94 right, top and bottom", 94, 800, 600, 50, {{{400, 800}, kNone}, {{300, 600}, {0, 300}}}},
    {"98 all sides", 98, 800, 600, 50, {{{400, 800}, {0, 400}}, {{300, 600}, {0, 300}}}},
    {"99 first phase", 99, 800, 600, 20, {{{480, 800}, kNone}, {{360, 600}, kNone}},
     Pattern{{{0, 320}, kNone}, {{0, 240}, kNone}}},
    {"99 second phase", 99, 800, 600, 75, {{kFullX, {400, 800}}, {kFullY, {300, 600}}},
     Pattern{{kFullX, {0, 400}}, {kFullY, {0, 300}}}},
};

// Every pixel of every case is checked, and the ASSERT stops a case at its first wrong pixel,
// reporting x and y. selfCheck runs first, so a malformed region fails before any mask is built
// from it.
TEST(CurveBarStyles, BarsMatchTheWorkedExamples) {
    for (const BarsCase& c : kBarsCases) {
        SCOPED_TRACE(c.name);
        // Step 4 is the step the tables were worked out for, which gives Band = 36 at both sizes.
        const Region r = regionOf(c.style, c.w, c.h, 4, c.progress);
        ASSERT_TRUE(r.selfCheck());
        const std::vector<bool> mask = maskOf(r, c.w, c.h);
        for (int y = 0; y < c.h; ++y) {
            for (int x = 0; x < c.w; ++x) {
                const bool want = c.pattern.has(x, y) && (!c.alsoIn || c.alsoIn->has(x, y));
                ASSERT_EQ(mask[std::size_t(y) * c.w + x], want) << x << "," << y;
            }
        }
    }
}

// The first-phase rows of style 60 at 20 run on to y = 600..604: 61 rows.
TEST(CurveBarStyles, FirstPhaseRowsRunPastTheBottom) {
    Region r;
    raster::RegionBuilder builder;
    // Bar a sits at y = 0, 10, ..., 600, which is 61 rows, each 5 pixels high. The last one lies
    // wholly below the 600-pixel picture, and maskOf clips it away.
    effects::BarsRegion(r, builder, 320, 0, 800, 600, 36, 1, 0);
    ASSERT_EQ(r.rects().size(), 61u);
    EXPECT_EQ(r.rects().back(), (Rect{480, 600, 800, 605}));
}

// ---------------------------------------------------------------------------------------------
// Rounded rectangles: the region of each style against the rounded rectangle worked out by hand
// from its row. At 801 x 601, progress 37: DX 296, DY 222, W div 2 = 400, H div 2 = 300.

struct RoundCase {
    int style, w, h, progress;
    // The rounded rectangle expected for the case: corners x1, y1 to x2, y2 and ellipse size ew by
    // eh.
    int x1, y1, x2, y2, ew, eh;
};

// Styles 84 and 85 list the same rectangle at 800 x 600, progress 50. The test expects the
// complement of that rectangle for 85.
const std::vector<RoundCase> kRoundCases = {
    {58, 800, 600, 50, -1600, -5, 800, 605, 1600, 1600},
    {59, 800, 600, 50, 0, -5, 2400, 605, 1600, 1600},
    {69, 800, 600, 50, -5, -1200, 805, 600, 1200, 1200},
    {70, 800, 600, 50, -5, 0, 805, 1800, 1200, 1200},
    {80, 800, 600, 50, -1600, -1200, 800, 600, 1600, 1200},
    {81, 800, 600, 50, 0, -1200, 2400, 600, 1600, 1200},
    {82, 800, 600, 50, -1600, 0, 800, 1800, 1600, 1200},
    {83, 800, 600, 50, 0, 0, 2400, 1800, 1200, 1200},
    {84, 800, 600, 50, 0, 0, 800, 600, 720, 540},
    {85, 800, 600, 50, 0, 0, 800, 600, 720, 540},
    {58, 801, 601, 37, -1602, -5, 592, 606, 1602, 1602},
    {59, 801, 601, 37, 209, -5, 2403, 606, 1602, 1602},
    {69, 801, 601, 37, -5, -1202, 806, 444, 1202, 1202},
    {70, 801, 601, 37, -5, 157, 806, 1803, 1202, 1202},
    {80, 801, 601, 37, -1602, -1202, 592, 444, 1602, 1202},
    {81, 801, 601, 37, 209, -1202, 2403, 444, 1602, 1202},
    {82, 801, 601, 37, -1602, 157, 592, 1803, 1602, 1202},
    {83, 801, 601, 37, 209, 157, 2403, 1803, 1202, 1202},
    {84, 801, 601, 37, 104, 78, 696, 522, 532, 399},
    {85, 801, 601, 37, -104, -78, 905, 679, 909, 682},
};

TEST(CurveBarStyles, RoundedRectanglesFollowTheirRows) {
    for (const RoundCase& c : kRoundCases) {
        SCOPED_TRACE("style " + std::to_string(c.style) + " " + std::to_string(c.w) + "x" +
                     std::to_string(c.h));
        Region want = Region::roundRect(c.x1, c.y1, c.x2, c.y2, c.ew, c.eh);
        // The xor keeps the picture pixels outside the rounded rectangle. It also keeps any part
        // of the rectangle that lies beyond the picture.
        if (c.style == 85) want = Region(Rect::fromSize(c.w, c.h)).xored(want);
        // Whole-region equality, so parts lying outside the picture must match as well.
        EXPECT_TRUE(regionOf(c.style, c.w, c.h, 4, c.progress) == want);
    }
}

// The fronts at 800 x 600, progress 25 (DX 200, DY 150): the curved reveals' apex stands at
// 2 DX (2 DY) from their side, the circle spans 2 DX around the centre.
TEST(CurveBarStyles, FrontsStandWhereTheirSizesSay) {
    // in must lie inside the region and out just outside it, one pixel apart across the front. For
    // example, style 58's front at row 300 falls between x = 399 and x = 400.
    struct Front {
        int style;
        raster::Point in, out;
    };
    const Front fronts[] = {
        {58, {399, 300}, {400, 300}}, {59, {400, 300}, {399, 300}},
        {69, {400, 299}, {400, 300}}, {70, {400, 300}, {400, 299}},
        {84, {200, 300}, {199, 300}}, {84, {599, 300}, {600, 300}},
    };
    for (const Front& f : fronts) {
        SCOPED_TRACE(f.style);
        const Region r = regionOf(f.style, 800, 600, 4, 25);
        EXPECT_TRUE(r.contains(f.in));
        EXPECT_FALSE(r.contains(f.out));
    }
}

// Every style's region covers the whole picture at 100; the curved ones cover none of it at 0
// (85's rounded rectangle then spans -W/2..3W/2).
TEST(CurveBarStyles, RegionsRunFromNothingToEverything) {
    // Odd and portrait sizes are included, so halves and axis swaps that truncate are covered too.
    for (const PictureSize size : {PictureSize{80, 60}, PictureSize{37, 23},
                                   PictureSize{23, 37}, PictureSize{801, 601}}) {
        const Region picture(Rect::fromSize(size.w, size.h));
        for (int style : curveBarStyles()) {
            SCOPED_TRACE("style " + std::to_string(style) + " " + std::to_string(size.w) + "x" +
                         std::to_string(size.h));
            // Only the part inside the picture is compared, because regions may reach past its
            // edges.
            EXPECT_TRUE(regionOf(style, size.w, size.h, 4, 100).intersected(picture) == picture);
            if (isCurved(style)) {
                EXPECT_TRUE(regionOf(style, size.w, size.h, 4, 0).intersected(picture).isEmpty());
            }
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Frames at every size, step and progress: the new picture shows in place through the region,
// never shrinks as the progress grows, and each frame depends only on its arguments.

TEST(CurveBarStyles, FramesUncoverInPlaceAndOnlyGrow) {
    // One scratch is shared by every style, size and step, so leftovers from a previous frame are
    // present throughout.
    effects::BuiltinScratch scratch;
    for (const PictureSize& size : sweepSizes()) {
        const Bitmap old = codedPicture(size.w, size.h, false);
        const Bitmap pic = codedPicture(size.w, size.h, true);
        for (int style : curveBarStyles()) {
            const effects::BuiltinStyleProc proc = effects::CurveBarStyle(style);
            ASSERT_NE(proc, nullptr);
            for (int step : {1, 4, 10, 100}) {
                // Records which pixels showed the new picture at the previous progress of this
                // sweep. It is reset for each step.
                std::vector<bool> shown(std::size_t(size.w) * std::size_t(size.h));
                for (int progress : sweepProgress()) {
                    SCOPED_TRACE("style " + std::to_string(style) + " " + std::to_string(size.w) +
                                 "x" + std::to_string(size.h) + " step " + std::to_string(step) +
                                 " at " + std::to_string(progress));
                    const ComposedFrame f =
                        composeFrame(proc, style, old, pic, step, progress, scratch);
                    // The end frames are compared whole and skip the growth bookkeeping, so they
                    // leave shown untouched.
                    if (progress == 100) {
                        ASSERT_TRUE(samePixels(f.screen, pic));
                        continue;
                    }
                    if (progress == 0) {
                        ASSERT_TRUE(samePixels(f.screen, old));
                        continue;
                    }
                    for (int y = 0; y < size.h; ++y) {
                        for (int x = 0; x < size.w; ++x) {
                            // Each screen pixel must come from the same position of the old or new
                            // picture, with no shift.
                            const Origin o = originAt(f.screen, x, y);
                            ASSERT_EQ(o.x, x);
                            ASSERT_EQ(o.y, y);
                            const std::size_t i = std::size_t(y) * size.w + x;
                            // A pixel that showed the new picture earlier must not fall back to
                            // the old one.
                            ASSERT_TRUE(o.isNew || !shown[i]) << "shrank at " << x << "," << y;
                            shown[i] = o.isNew;
                        }
                    }
                    // Required for every in-between frame except on an empty picture.
                    ASSERT_TRUE(f.markedAt(0, 0) || size.w == 0 || size.h == 0);
                }
            }
        }
    }
}

TEST(CurveBarStyles, FramesDependOnlyOnTheirArguments) {
    const int w = 80, h = 60;
    const Bitmap old = codedPicture(w, h, false), pic = codedPicture(w, h, true);
    const std::vector<int> order = sweepProgress();
    // reversed[i] equals order[order.size() - 1 - i], which is why the comparison below indexes
    // first from the back.
    const std::vector<int> reversed(order.rbegin(), order.rend());
    effects::BuiltinScratch shared;
    for (int style : curveBarStyles()) {
        SCOPED_TRACE(style);
        std::vector<Bitmap> first;
        for (int p : order) {
            // A fresh scratch for each frame gives a reference that no earlier call can affect.
            effects::BuiltinScratch fresh;
            first.push_back(
                composeFrame(effects::CurveBarStyle(style), style, old, pic, 4, p, fresh).screen);
        }
        // Another style's leftovers in the shared scratch must not show either.
        for (std::size_t i = 0; i < reversed.size(); ++i) {
            // Another style runs first in the shared scratch. It is 99 unless the style under test
            // is 99 itself, in which case it is 85.
            const int other = style == 99 ? 85 : 99;
            composeFrame(effects::CurveBarStyle(other), other, old, pic, 4, reversed[i], shared);
            const Bitmap again = composeFrame(effects::CurveBarStyle(style), style, old, pic, 4,
                                              reversed[i], shared).screen;
            // Running in reversed order with the shared scratch must reproduce the fresh-scratch
            // frame exactly.
            ASSERT_TRUE(samePixels(again, first[first.size() - 1 - i])) << reversed[i];
        }
    }
}

TEST(CurveBarStyles, LookupAnswersForItsOwnNumbersOnly) {
    const std::vector<int> own = curveBarStyles();
    // Covers all 256 byte values, so numbers next to the listed ranges, such as 65..68 and 76..79,
    // must give nullptr.
    for (int style = 0; style <= 255; ++style) {
        const bool isOwn = std::find(own.begin(), own.end(), style) != own.end();
        EXPECT_EQ(effects::CurveBarStyle(style) != nullptr, isOwn) << style;
    }
}

}  // namespace
