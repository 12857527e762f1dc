/*
 * Tests the rectangle built-in styles, numbered 1 to 57. RectangleStyleLayout is checked against a
 * table of hand-worked pieces and final D and S rectangles, and RectangleStyle is checked to
 * return a procedure for exactly those numbers. The frame tests run each procedure through
 * composeFrame from the harness on two coded pictures, then decode every screen pixel with
 * originAt. The checks are: where the pixel came from, whether it was marked for repainting, how
 * the new picture is placed for each family, how the rolls mirror their strip, and whether a frame
 * is the same no matter which frames the shared scratch produced before it.
 */
#include "effects/builtin/rect_styles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "effects/builtin/builtin_families.h"
#include "effects/effect_metrics.h"
#include "rect_curve_harness.h"

namespace {

using effects::RectangleStyleLayout;
using effects::RectPiece;
using raster::Rect;
using namespace rect_curve_test;

// Writes a rectangle in left, top, right, bottom order, so a failing comparison shows the
// rectangle the layout actually produced.
std::string str(const Rect& r) {
    return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " +
           std::to_string(r.right) + ", " + std::to_string(r.bottom) + ")";
}

// Metrics for a picture of w by h whose top-left corner is at the origin. The default step of 4
// matches the step every composeFrame call below passes, so a recomputed layout describes the same
// frame that was drawn.
effects::EffectMetrics metricsOf(int w, int h, int progress, int step = 4) {
    return effects::ComputeEffectMetrics(Rect::fromSize(w, h), step, progress);
}

// ---------------------------------------------------------------------------------------------
// Geometry: the worked examples, and every row worked out by hand for an odd size
// (801 x 601 at 50: DX 401, DY 301, hx 200, hy 150, hW 400, hH 300, C (200, 150, 601, 451)).

struct LayoutCase {
    // Used as the SCOPED_TRACE label, so a failure names its row.
    const char* name;
    int style, w, h, progress;
    // The expected pieces in drawing order, including their mirror flags. An empty list means the
    // layout must report a piece count of zero.
    std::vector<RectPiece> pieces;
    // The final destination and source rectangles. D may run past the picture (a negative left, or
    // a right beyond the width) when part of a sliding or stretched picture lies off screen.
    Rect d, s;
};

// Builds a piece that is copied mirrored left to right; the horizontal roll rows use it. mirroredV
// does the same for the vertical rolls.
const RectPiece mirroredH(Rect d, Rect s) { return {d, s, true, false}; }
const RectPiece mirroredV(Rect d, Rect s) { return {d, s, false, true}; }

// Used as S by the rows that squeeze or move the whole 801 x 601 picture into D.
const Rect kOdd{0, 0, 801, 601};  // the whole odd-sized picture

// Each row is checked field by field. For example, "14 roll of a tenth" at 800 x 600 and progress
// 50 reveals the left half, D (0, 0, 400, 600). Its roll piece is 80 pixels wide, a tenth of 800:
// it fills 400..480 from the following strip 480..560, mirrored. In "15 odd" the same roll runs
// leftwards from the boundary at 400.
const std::vector<LayoutCase> kLayoutCases = {
    {"9 expands the middle half", 9, 800, 600, 50, {}, {-400, 0, 1200, 600}, {200, 0, 600, 600}},
    {"14 roll of a tenth", 14, 800, 600, 50,
     {mirroredH({400, 0, 480, 600}, {480, 0, 560, 600})}, {0, 0, 400, 600}, {0, 0, 400, 600}},
    {"14 roll near the start", 14, 800, 600, 10,
     {mirroredH({80, 0, 120, 600}, {120, 0, 160, 600})}, {0, 0, 80, 600}, {0, 0, 80, 600}},
    {"14 roll near the end", 14, 800, 600, 95,
     {mirroredH({760, 0, 780, 600}, {780, 0, 800, 600})}, {0, 0, 760, 600}, {0, 0, 760, 600}},
    {"15 roll from the right", 15, 800, 600, 50,
     {mirroredH({320, 0, 400, 600}, {240, 0, 320, 600})}, {400, 0, 800, 600}, {400, 0, 800, 600}},
    // DY = 60 < 600 div 5: r = 30.
    {"31 roll near the start", 31, 800, 600, 10,
     {mirroredV({0, 60, 800, 90}, {0, 90, 800, 120})}, {0, 0, 800, 60}, {0, 0, 800, 60}},
    {"32 roll from the bottom", 32, 800, 600, 50,
     {mirroredV({0, 240, 800, 300}, {0, 180, 800, 240})}, {0, 300, 800, 600}, {0, 300, 800, 600}},
    {"12 at 0: the left column", 12, 800, 600, 0,
     {{{0, 0, 1, 600}, {0, 0, 1, 600}}}, {799, 0, 800, 600}, {799, 0, 800, 600}},
    {"13 at 0: the left half squeezed", 13, 800, 600, 0,
     {{{0, 0, 1, 600}, {0, 0, 401, 600}}}, {799, 0, 800, 600}, {400, 0, 800, 600}},
    {"9 odd", 9, 801, 601, 50, {}, {-400, 0, 1201, 601}, {200, 0, 601, 601}},
    // The remaining rows at 801 x 601, progress 50 (the rolls' r: 80 along x, 60 along y).
    {"1 odd", 1, 801, 601, 50, {}, {400, 0, 801, 601}, kOdd},
    {"2 odd", 2, 801, 601, 50, {}, {0, 0, 401, 601}, kOdd},
    {"3 odd", 3, 801, 601, 50, {}, {400, 0, 1201, 601}, kOdd},
    {"4 odd", 4, 801, 601, 50, {}, {-400, 0, 401, 601}, kOdd},
    {"5 odd", 5, 801, 601, 50, {}, {0, 0, 401, 601}, {0, 0, 401, 601}},
    {"6 odd", 6, 801, 601, 50, {}, {400, 0, 801, 601}, {400, 0, 801, 601}},
    {"7 odd", 7, 801, 601, 50, {}, {0, 0, 1201, 601}, {0, 0, 401, 601}},
    {"8 odd", 8, 801, 601, 50, {}, {-400, 0, 801, 601}, {400, 0, 801, 601}},
    {"10 odd", 10, 801, 601, 50, {}, {200, 0, 601, 601}, kOdd},
    {"11 odd", 11, 801, 601, 50, {}, {200, 0, 601, 601}, {200, 0, 601, 601}},
    {"14 odd", 14, 801, 601, 50, {mirroredH({401, 0, 481, 601}, {481, 0, 561, 601})},
     {0, 0, 401, 601}, {0, 0, 401, 601}},
    {"15 odd", 15, 801, 601, 50, {mirroredH({320, 0, 400, 601}, {240, 0, 320, 601})},
     {400, 0, 801, 601}, {400, 0, 801, 601}},
    {"18 odd", 18, 801, 601, 50, {}, {0, 300, 801, 601}, kOdd},
    {"19 odd", 19, 801, 601, 50, {}, {0, 0, 801, 301}, kOdd},
    {"20 odd", 20, 801, 601, 50, {}, {0, 300, 801, 901}, kOdd},
    {"21 odd", 21, 801, 601, 50, {}, {0, -300, 801, 301}, kOdd},
    {"22 odd", 22, 801, 601, 50, {}, {0, 0, 801, 301}, {0, 0, 801, 301}},
    {"23 odd", 23, 801, 601, 50, {}, {0, 300, 801, 601}, {0, 300, 801, 601}},
    {"24 odd", 24, 801, 601, 50, {}, {0, 0, 801, 901}, {0, 0, 801, 301}},
    {"25 odd", 25, 801, 601, 50, {}, {0, -300, 801, 601}, {0, 300, 801, 601}},
    {"27 odd", 27, 801, 601, 50, {}, {0, 150, 801, 451}, kOdd},
    {"28 odd", 28, 801, 601, 50, {}, {0, 150, 801, 451}, {0, 150, 801, 451}},
    {"31 odd", 31, 801, 601, 50, {mirroredV({0, 301, 801, 361}, {0, 361, 801, 421})},
     {0, 0, 801, 301}, {0, 0, 801, 301}},
    {"32 odd", 32, 801, 601, 50, {mirroredV({0, 240, 801, 300}, {0, 180, 801, 240})},
     {0, 300, 801, 601}, {0, 300, 801, 601}},
    {"35 odd", 35, 801, 601, 50, {}, {400, 300, 801, 601}, kOdd},
    {"36 odd", 36, 801, 601, 50, {}, {400, 0, 801, 301}, kOdd},
    {"37 odd", 37, 801, 601, 50, {}, {0, 0, 401, 301}, kOdd},
    {"38 odd", 38, 801, 601, 50, {}, {0, 300, 401, 601}, kOdd},
    {"39 odd", 39, 801, 601, 50, {}, {400, 300, 1201, 901}, kOdd},
    {"40 odd", 40, 801, 601, 50, {}, {400, -300, 1201, 301}, kOdd},
    {"41 odd", 41, 801, 601, 50, {}, {-400, -300, 401, 301}, kOdd},
    {"42 odd", 42, 801, 601, 50, {}, {-400, 300, 401, 901}, kOdd},
    {"43 odd", 43, 801, 601, 50, {}, {0, 0, 401, 301}, {0, 0, 401, 301}},
    {"44 odd", 44, 801, 601, 50, {}, {0, 300, 401, 601}, {0, 300, 401, 601}},
    {"45 odd", 45, 801, 601, 50, {}, {400, 300, 801, 601}, {400, 300, 801, 601}},
    {"46 odd", 46, 801, 601, 50, {}, {400, 0, 801, 301}, {400, 0, 801, 301}},
    {"47 odd", 47, 801, 601, 50, {}, {0, 0, 1201, 901}, {0, 0, 401, 301}},
    {"48 odd", 48, 801, 601, 50, {}, {0, -300, 1201, 601}, {0, 300, 401, 601}},
    {"49 odd", 49, 801, 601, 50, {}, {-400, -300, 801, 601}, {400, 300, 801, 601}},
    {"50 odd", 50, 801, 601, 50, {}, {-400, 0, 801, 901}, {400, 0, 801, 301}},
    {"53 odd", 53, 801, 601, 50, {}, {200, 150, 601, 451}, {200, 150, 601, 451}},

    {"26 odd", 26, 801, 601, 50, {}, {0, -300, 801, 901}, {0, 150, 801, 451}},
    {"51 odd", 51, 801, 601, 50, {}, {-400, -300, 1201, 901}, {200, 150, 601, 451}},
    {"52 odd", 52, 801, 601, 50, {}, {200, 150, 601, 451}, kOdd},
    {"16 odd", 16, 801, 601, 50,
     {{{0, 0, 401, 601}, {0, 0, 401, 601}}}, {401, 0, 801, 601}, {401, 0, 441, 601}},
    {"17 odd", 17, 801, 601, 50,
     {{{400, 0, 801, 601}, {400, 0, 801, 601}}}, {0, 0, 400, 601}, {360, 0, 400, 601}},
    {"33 odd", 33, 801, 601, 50,
     {{{0, 0, 801, 301}, {0, 0, 801, 301}}}, {0, 301, 801, 601}, {0, 301, 801, 331}},
    {"34 odd", 34, 801, 601, 50,
     {{{0, 300, 801, 601}, {0, 300, 801, 601}}}, {0, 0, 801, 300}, {0, 270, 801, 300}},
    {"12 odd", 12, 801, 601, 50,
     {{{0, 0, 201, 601}, {0, 0, 201, 601}}}, {600, 0, 801, 601}, {600, 0, 801, 601}},
    {"13 odd", 13, 801, 601, 50,
     {{{0, 0, 201, 601}, {0, 0, 401, 601}}}, {600, 0, 801, 601}, {400, 0, 801, 601}},
    {"29 odd", 29, 801, 601, 50,
     {{{0, 0, 801, 151}, {0, 0, 801, 151}}}, {0, 450, 801, 601}, {0, 450, 801, 601}},
    {"30 odd", 30, 801, 601, 50,
     {{{0, 0, 801, 151}, {0, 0, 801, 301}}}, {0, 450, 801, 601}, {0, 300, 801, 601}},
    {"54 odd", 54, 801, 601, 50,
     {{{0, 0, 801, 150}, {0, 0, 801, 150}},
      {{0, 451, 801, 601}, {0, 451, 801, 601}},
      {{0, 0, 200, 601}, {0, 0, 200, 601}}},
     {601, 0, 801, 601}, {601, 0, 801, 601}},
    {"55 odd", 55, 801, 601, 50,
     {{{0, 0, 201, 151}, {0, 0, 201, 151}},
      {{0, 450, 201, 601}, {0, 450, 201, 601}},
      {{600, 450, 801, 601}, {600, 450, 801, 601}}},
     {600, 0, 801, 151}, {600, 0, 801, 151}},
    {"56 odd", 56, 801, 601, 50,
     {{{0, 0, 201, 151}, {0, 0, 401, 301}},
      {{0, 451, 201, 601}, {0, 301, 401, 601}},
      {{601, 451, 801, 601}, {401, 301, 801, 601}}},
     {601, 0, 801, 151}, {401, 0, 801, 301}},
    {"57 odd", 57, 801, 601, 50,
     {{{-200, 0, 201, 301}, {0, 0, 401, 301}},
      {{399, -150, 801, 151}, {399, 0, 801, 301}},
      {{601, 299, 1001, 601}, {401, 299, 801, 601}}},
     {0, 451, 401, 751}, {0, 301, 401, 601}},
};

// Any mismatch in piece count ends the whole test, because ASSERT returns from the test body. The
// rows after it go unchecked, but the loop never indexes pieces beyond the count the layout
// reports.
TEST(RectangleStyles, LayoutsMatchTheWorkedExamples) {
    for (const LayoutCase& c : kLayoutCases) {
        SCOPED_TRACE(c.name);
        const effects::RectangleLayout l =
            RectangleStyleLayout(c.style, metricsOf(c.w, c.h, c.progress));
        // Compared as int, because pieceCount is an int and the vector size is not.
        ASSERT_EQ(l.pieceCount, int(c.pieces.size()));
        for (int i = 0; i < l.pieceCount; ++i) {
            const RectPiece& got = l.pieces[std::size_t(i)];
            const RectPiece& want = c.pieces[std::size_t(i)];
            EXPECT_EQ(got.D, want.D) << "piece " << i << " D " << str(got.D);
            EXPECT_EQ(got.S, want.S) << "piece " << i << " S " << str(got.S);
            EXPECT_EQ(got.mirrorH, want.mirrorH) << "piece " << i;
            EXPECT_EQ(got.mirrorV, want.mirrorV) << "piece " << i;
        }
        // Checked after the pieces, so a row reports both piece errors and errors in the final
        // rectangles.
        EXPECT_EQ(l.D, c.d) << "D " << str(l.D);
        EXPECT_EQ(l.S, c.s) << "S " << str(l.S);
    }
}

// Every byte value is tried. A non-null procedure is required exactly for 1 through 57; 0 and
// anything above 57 must give null.
TEST(RectangleStyles, LookupAnswersForItsOwnNumbersOnly) {
    for (int style = 0; style <= 255; ++style) {
        EXPECT_EQ(effects::RectangleStyle(style) != nullptr, style >= 1 && style <= 57) << style;
    }
}

// ---------------------------------------------------------------------------------------------
// Frames.

bool isRoll(int style) { return style == 14 || style == 15 || style == 31 || style == 32; }

// Styles whose pieces copied at once already show something at progress 0.
bool drawsAtZero(int style) {
    // At progress 0 these styles already copy their at-once pieces. For 12 and 13 that piece is
    // the left column (see the worked rows at 0), so their frame at 0 is not the old picture.
    return style == 12 || style == 13 || style == 29 || style == 30 || (style >= 55 && style <= 57);
}

// Every frame at every size: made of the old picture and the new one; what differs from the old
// picture was marked for repainting; at 100 the whole new picture; at 0 the old one except the
// pieces copied at once. The rolls' mirrored copy reaches one pixel past each side of its piece
// (the destination is turned round to Right + 1 .. Left - 1), hence their margin.
TEST(RectangleStyles, EveryFrameIsMarkedAndEndsOnTheNewPicture) {
    // A single scratch serves every size, style and progress. Each frame therefore also runs on
    // scratch left behind by the previous, unrelated frame.
    effects::BuiltinScratch scratch;
    for (const PictureSize& size : sweepSizes()) {
        const Bitmap old = codedPicture(size.w, size.h, false);
        const Bitmap pic = codedPicture(size.w, size.h, true);
        for (int style = 1; style <= 57; ++style) {
            const effects::BuiltinStyleProc proc = effects::RectangleStyle(style);
            for (int progress : sweepProgress()) {
                SCOPED_TRACE("style " + std::to_string(style) + " " + std::to_string(size.w) +
                             "x" + std::to_string(size.h) + " at " + std::to_string(progress));
                // Step 4, the same step metricsOf uses by default.
                const ComposedFrame f = composeFrame(proc, style, old, pic, 4, progress, scratch);
                // At 100 the screen must equal the new picture exactly, so the pixel checks below
                // are skipped.
                if (progress == 100) {
                    ASSERT_TRUE(samePixels(f.screen, pic));
                    continue;
                }
                // At 0, every style except the drawsAtZero ones must leave the old picture
                // untouched.
                if (progress == 0 && !drawsAtZero(style)) {
                    ASSERT_TRUE(samePixels(f.screen, old));
                    continue;
                }
                // For the frames in between, each pixel is either an old pixel at its own place or
                // some new pixel. A new pixel must come from inside the picture and lie within a
                // marked rectangle, or within one pixel of one for the rolls.
                for (int y = 0; y < size.h; ++y) {
                    for (int x = 0; x < size.w; ++x) {
                        const Origin o = originAt(f.screen, x, y);
                        if (!o.isNew) {
                            ASSERT_EQ(o, (Origin{false, x, y}));
                        } else {
                            // Coded coordinates are never negative, so this bounds the source on
                            // both sides. originAt decodes up to 2047, far above the sweep's 500.
                            ASSERT_TRUE(o.x < size.w && o.y < size.h);
                            ASSERT_TRUE(f.markedAt(x, y, isRoll(style) ? 1 : 0)) << x << "," << y;
                        }
                    }
                }
            }
        }
    }
}

// At progress 0, styles 12 and 13 must change column 0 only, and every pixel of that column must
// come from the new picture's same row.
TEST(RectangleStyles, PiecesAtZeroShowTheLeftEdge) {
    const int w = 80, h = 60;
    const Bitmap old = codedPicture(w, h, false), pic = codedPicture(w, h, true);
    effects::BuiltinScratch scratch;
    for (int style : {12, 13}) {
        SCOPED_TRACE(style);
        const ComposedFrame f =
            composeFrame(effects::RectangleStyle(style), style, old, pic, 4, 0, scratch);
        for (int y = 0; y < h; ++y) {
            const Origin edge = originAt(f.screen, 0, y);
            ASSERT_TRUE(edge.isNew);
            ASSERT_EQ(edge.y, y);
            // 12 uncovers the column in place, 13 squeezes the left half (0..40) into it.
            if (style == 12) {
                ASSERT_EQ(edge.x, 0);
            } else {
                // The worked row "13 at 0" squeezes S (0, 0, 401, 600) for width 800. At width 80
                // that is columns 0..40, so column 40 is still allowed.
                ASSERT_LE(edge.x, w / 2);
            }
            // Every column from 1 to the right edge must still show the old picture.
            for (int x = 1; x < w; ++x) ASSERT_FALSE(originAt(f.screen, x, y).isNew);
        }
    }
}

// How a style shows the new picture in its last piece: moved whole without scaling, uncovered
// in place, or scaled whole into D.
enum class Showing { Moved, InPlace, Scaled };

// One family of styles and the rule its new pixels must follow.
struct ShowingGroup {
    Showing showing;
    std::vector<int> styles;
};

// Source pixel s of a side of n pixels stretched onto d pixels, seen at destination offset i.
bool overlapsFootprint(int s, int i, int n, int d) {
    // Destination pixel i covers source span [i * n / d, (i + 1) * n / d), and source pixel s
    // covers [s, s + 1). Both sides are multiplied by d so the test stays in integers; int64 keeps
    // the products from overflowing. Example with n 80, d 40, i 3: the span is [6, 8). For s 6,
    // 240 < 320 and 280 > 240, so it passes. For s 8, 320 < 320 fails.
    return std::int64_t(s) * d < std::int64_t(i + 1) * n && std::int64_t(s + 1) * d > std::int64_t(i) * n;
}

// Styles listed in none of these groups (pieces, rolls, styles whose S is only part of the
// picture) are checked only by the sweep and worked-example tests.
const std::vector<ShowingGroup> kShowingGroups = {
    {Showing::Moved, {3, 4, 20, 21, 39, 40, 41, 42}},
    {Showing::InPlace, {5, 6, 11, 22, 23, 28, 43, 44, 45, 46, 53}},
    {Showing::Scaled, {1, 2, 10, 18, 19, 27, 35, 36, 37, 38, 52}},
};

// Three sizes are used: one ordinary, and two odd ones in opposite orientations. Progress runs 1,
// 8, ..., 99, skipping the exact start and end.
TEST(RectangleStyles, SlidesMoveRevealsUncoverExpansionsScale) {
    effects::BuiltinScratch scratch;
    for (const PictureSize size : {PictureSize{80, 60}, PictureSize{37, 23}, PictureSize{23, 37}}) {
        const Bitmap old = codedPicture(size.w, size.h, false);
        const Bitmap pic = codedPicture(size.w, size.h, true);
        for (const ShowingGroup& group : kShowingGroups) {
            for (int style : group.styles) {
                for (int progress = 1; progress < 100; progress += 7) {
                    SCOPED_TRACE("style " + std::to_string(style) + " " +
                                 std::to_string(size.w) + "x" + std::to_string(size.h) + " at " +
                                 std::to_string(progress));
                    const ComposedFrame f = composeFrame(effects::RectangleStyle(style), style,
                                                         old, pic, 4, progress, scratch);
                    // The layout is recomputed with the same size, step and progress as the drawn
                    // frame, so D is where the new picture went.
                    const Rect d = RectangleStyleLayout(style, metricsOf(size.w, size.h, progress)).D;
                    // D clipped to the picture. A pixel must be new exactly when it lies inside
                    // this area.
                    const Rect shown = d.intersected(Rect::fromSize(size.w, size.h));
                    for (int y = 0; y < size.h; ++y) {
                        for (int x = 0; x < size.w; ++x) {
                            const Origin o = originAt(f.screen, x, y);
                            ASSERT_EQ(o.isNew, shown.contains({x, y})) << x << "," << y;
                            if (!o.isNew) continue;
                            if (group.showing == Showing::Moved) {
                                // A moved picture keeps its scale: screen minus D's top-left
                                // corner gives the source. For example, with D's left at -40,
                                // screen x 10 shows new x 50.
                                ASSERT_EQ(o, (Origin{true, x - d.left, y - d.top}));
                            } else if (group.showing == Showing::InPlace) {
                                ASSERT_EQ(o, (Origin{true, x, y}));
                            } else {
                                // The whole picture squeezed into D: the source pixel overlaps
                                // the destination pixel's footprint, [i, i + 1) * W / DX.
                                ASSERT_EQ(d, shown);
                                ASSERT_TRUE(overlapsFootprint(o.x, x - d.left, size.w, d.width()));
                                ASSERT_TRUE(overlapsFootprint(o.y, y - d.top, size.h, d.height()));
                            }
                        }
                    }
                }
            }
        }
    }
}

// The strip next to the revealed part shows the following strip of the new picture mirrored,
// like a page that unrolls.
TEST(RectangleStyles, RollsMirrorTheStripBeyondTheRevealedPart) {
    // Large enough that each roll strip at 10, 50 and 90 spans many pixels.
    const int w = 200, h = 150;
    const Bitmap old = codedPicture(w, h, false), pic = codedPicture(w, h, true);
    effects::BuiltinScratch scratch;
    for (int style : {14, 15, 31, 32}) {
        for (int progress : {10, 50, 90}) {
            SCOPED_TRACE("style " + std::to_string(style) + " at " + std::to_string(progress));
            const effects::RectangleLayout l =
                RectangleStyleLayout(style, metricsOf(w, h, progress));
            // Each of the four rolls has exactly one piece, the mirrored strip.
            ASSERT_EQ(l.pieceCount, 1);
            const RectPiece& roll = l.pieces[0];
            const ComposedFrame f = composeFrame(effects::RectangleStyle(style), style, old, pic,
                                                 4, progress, scratch);
            // Horizontal rolls are sampled along the middle row; vertical rolls along the middle
            // column.
            const bool horizontal = style == 14 || style == 15;
            // Starts at S's far edge (right or bottom, one past its last pixel). Each sample must
            // then be at or below the one before it, so the source runs backwards across D.
            int previous = horizontal ? roll.S.right : roll.S.bottom;
            const int n = horizontal ? roll.D.width() : roll.D.height();
            for (int i = 0; i < n; ++i) {
                const int x = horizontal ? roll.D.left + i : w / 2;
                const int y = horizontal ? h / 2 : roll.D.top + i;
                const Origin o = originAt(f.screen, x, y);
                ASSERT_TRUE(o.isNew);
                const int along = horizontal ? o.x : o.y;
                // The coordinate across the roll direction must be unchanged: the mirror flips
                // only along the roll.
                ASSERT_EQ(horizontal ? o.y : o.x, horizontal ? y : x);
                ASSERT_GE(along, horizontal ? roll.S.left : roll.S.top);
                ASSERT_LE(along, previous);  // mirrored: the source runs backwards
                previous = along;
            }
        }
    }
}

// Every frame is drawn twice. The first pass runs in sweep order on one scratch, the second in
// reverse order on a fresh scratch. Any output that depends on what the scratch held from the
// previous call would make the two passes differ.
TEST(RectangleStyles, FramesDependOnlyOnTheirArguments) {
    const int w = 37, h = 23;
    const Bitmap old = codedPicture(w, h, false), pic = codedPicture(w, h, true);
    std::vector<int> order = sweepProgress();
    std::vector<int> reversed(order.rbegin(), order.rend());
    for (int style = 1; style <= 57; ++style) {
        SCOPED_TRACE(style);
        effects::BuiltinScratch forward, backward;
        std::vector<Bitmap> first;
        for (int p : order) {
            first.push_back(composeFrame(effects::RectangleStyle(style), style, old, pic, 4, p,
                                         forward).screen);
        }
        for (std::size_t i = 0; i < reversed.size(); ++i) {
            const Bitmap again = composeFrame(effects::RectangleStyle(style), style, old, pic, 4,
                                              reversed[i], backward).screen;
            // reversed[i] equals order[size - 1 - i], so this picks the frame drawn at the same
            // progress in the forward pass.
            ASSERT_TRUE(samePixels(again, first[first.size() - 1 - i])) << reversed[i];
        }
    }
}

}  // namespace
