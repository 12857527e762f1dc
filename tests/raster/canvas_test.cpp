// Canvas operations against plain per-pixel reference loops on small random bitmaps, with
// rectangles inside, across and wholly outside the bitmaps.

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <random>

#include "raster/canvas.h"
#include "raster/view_capture.h"

namespace raster {
namespace {

using i64 = std::int64_t;

// Fixture holding one fixed-seed generator. Every random bitmap, rectangle and point in a test
// draws from it in turn, so changing the order of calls changes every later round's data.
class CanvasTest : public testing::Test {
protected:
    // Inclusive at both ends: pick(0, 3) gives 0, 1, 2 or 3.
    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(m_rng); }

    // Either side may be 0, so for maxSide 9 about one bitmap in five is empty. Red stays in 0..3,
    // green spans 0..255 and blue is always 9.
    template <class B>
    B randomBitmap(int maxSide = 9) {
        B b(pick(0, maxSide), pick(0, maxSide));
        for (int y = 0; y < b.height(); ++y)
            for (int x = 0; x < b.width(); ++x)
                b.setPixelColor(x, y, rgb(pick(0, 3), pick(0, 255), 9));
        return b;
    }
    // Mostly small coordinates around the bitmaps, sometimes extreme ones.
    int coord() {
        // Of 20 equally likely cases, one gives INT_MIN and one INT_MAX. One gives a value within
        // 100000, and the other 17 give a value from -12 to 20, near bitmaps of up to 9 or 40
        // pixels a side.
        switch (pick(0, 19)) {
            case 0:
                return INT_MIN;
            case 1:
                return INT_MAX;
            case 2:
                return pick(-100000, 100000);
            default:
                return pick(-12, 20);
        }
    }
    // With all four ends from coord(), a rectangle can run from INT_MIN to INT_MAX and its width
    // overflows int, which is why the reference loops work in i64.
    Rect randomRect() { return {coord(), coord(), coord(), coord()}; }  // may be inverted
    Point randomPoint() { return {pick(-12, 20), pick(-12, 20)}; }

    // A fixed seed makes every round repeatable, so a failing round number always names the same
    // data.
    std::mt19937 m_rng{777};
};

// Expects dst to equal `expected` everywhere, and every 32-bit word to keep its 0xff top byte.
template <class B, class E>
void expectPixels(const B& dst, const E& expected, const char* what, int round) {
    // Checked first so that the loops below may read both bitmaps at every coordinate.
    ASSERT_EQ(dst.size(), expected.size());
    for (int y = 0; y < dst.height(); ++y) {
        for (int x = 0; x < dst.width(); ++x) {
            ASSERT_EQ(dst.pixelColor(x, y), expected.pixelColor(x, y))
                << what << " round " << round << " at " << x << "," << y;
            // Only 32-bit bitmaps have a fourth byte, and no operation may leave it other than
            // 0xff.
            if constexpr (B::kBytesPerPixel == 4) {
                ASSERT_EQ(dst.pixel(x, y)[3], 0xff);
            }
        }
    }
}

// A 24-bit copy of a bitmap's colours (for references of 32-bit results).
template <class B>
Bitmap colours(const B& b) {
    // Lets a 32-bit result be compared with a 24-bit reference built by the same setPixelColor
    // loops.
    Bitmap c(b.width(), b.height());
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x)
            c.setPixelColor(x, y, b.pixelColor(x, y));
    return c;
}

// Takes i64 so that source coordinates computed from extreme rectangle edges can be tested without
// overflowing int.
bool inside(const Bitmap& b, i64 x, i64 y) {
    return x >= 0 && y >= 0 && x < b.width() && y < b.height();
}

TEST_F(CanvasTest, FillAndCopies) {
    for (int round = 0; round < 1500; ++round) {
        // Every tenth round (0, 10, 20, ...) uses sides up to 40, so rows are long enough for the
        // wide loops.
        const int side = round % 10 == 0 ? 40 : 9;  // now and then rows for the wide loops
        Bitmap dst = randomBitmap<Bitmap>(side);
        const Bitmap src = randomBitmap<Bitmap>(side);
        const Rect r = randomRect();
        const Point to = randomPoint();
        const ColorRef c = rgb(pick(0, 3), 5, 6);

        // Only pixels inside the half-open rectangle change; an inverted or far-off rectangle
        // leaves dst as it is.
        Bitmap expected = dst;
        for (int y = 0; y < dst.height(); ++y)
            for (int x = 0; x < dst.width(); ++x)
                if (r.contains({x, y}))
                    expected.setPixelColor(x, y, c);
        Bitmap out = dst;
        fillRect(out, r, c);
        expectPixels(out, expected, "fillRect", round);
        Bitmap32 out32(dst.width(), dst.height());
        // Drawing dst at the origin into a same-sized 32-bit bitmap gives it the same colours
        // before the fill.
        drawBitmap(out32, {0, 0}, dst);
        fillRect(out32, r, c);
        expectPixels(out32, expected, "fillRect 32", round);

        // copyRect, drawBitmap, copyTransparent, from another bitmap and from the same one.
        for (bool same : {false, true}) {
            const Bitmap& from = same ? dst : src;
            const ColorRef key = rgb(pick(0, 3), 0, 0);  // hits often: red is 0..3
            Bitmap copyRef = dst, drawRef = dst, transRef = dst;
            for (int y = 0; y < dst.height(); ++y) {
                for (int x = 0; x < dst.width(); ++x) {
                    // Destination (x, y) takes source (x - to.x, y - to.y) for drawBitmap and
                    // copyTransparent. For example, to = (2, 1) sends source (0, 0) to (2, 1).
                    const i64 sx = i64(x) - to.x, sy = i64(y) - to.y;
                    if (inside(from, sx, sy)) {
                        const ColorRef p = from.pixelColor(int(sx), int(sy));
                        drawRef.setPixelColor(x, y, p);
                        if (p != key)
                            transRef.setPixelColor(x, y, p);
                    }
                    // copyRect reads source (x - to.x + r.left, y - to.y + r.top), but only where
                    // the offset is at least 0, the read stays left of r.right and above r.bottom,
                    // and it falls inside the source. With r = {1, 1, 4, 3} and to = (0, 0), dst
                    // (0, 0) takes src (1, 1), while dst (3, 0) is left alone because 4 is not
                    // below r.right.
                    const i64 fx = sx + r.left, fy = sy + r.top;
                    if (sx >= 0 && sy >= 0 && fx < r.right && fy < r.bottom && inside(from, fx, fy))
                        copyRef.setPixelColor(x, y, from.pixelColor(int(fx), int(fy)));
                }
            }
            Bitmap a = dst;
            // When same is set, the destination is its own source, so overlapping rows must come
            // out as if all were read before any write; the references read the untouched dst.
            copyRect(a, to, same ? a : src, r);
            expectPixels(a, copyRef, same ? "copyRect same" : "copyRect", round);
            Bitmap b = dst;
            drawBitmap(b, to, same ? b : src);
            expectPixels(b, drawRef, same ? "drawBitmap same" : "drawBitmap", round);
            Bitmap t = dst;
            copyTransparent(t, to, same ? t : src, key);
            expectPixels(t, transRef, same ? "copyTransparent same" : "copyTransparent", round);
            if (!same) {
                // The 32-bit destination starts with dst's colours and takes the 24-bit source,
                // checking conversion between the two layouts.
                Bitmap32 v(dst.width(), dst.height());
                drawBitmap(v, {0, 0}, dst);
                drawBitmap(v, to, src);
                expectPixels(v, drawRef, "drawBitmap 32", round);
            }
        }
        // Stops at the first failing round rather than reporting every later round too.
        if (HasFatalFailure())
            return;
    }
}

// Checks both stretchCopy forms against an independent reference. Each destination pixel samples
// the source at the nearest pixel centre, and a negative extent means mirroring.
TEST_F(CanvasTest, StretchCopyMatchesNearestSampleFromTheOrigins) {
    for (int round = 0; round < 3000; ++round) {
        const bool same = round % 3 == 0;
        const int side = round % 10 == 1 ? 40 : 12;
        Bitmap dst = randomBitmap<Bitmap>(side);
        const Bitmap other = randomBitmap<Bitmap>(side);
        const Bitmap& src = same ? dst : other;
        // Extents of either sign, now and then huge; origins around the bitmaps.
        auto extent = [&] { return pick(0, 25) == 0 ? coord() : pick(-16, 16); };
        // Origins lie near the bitmaps; with extents from -16 to 16, a mapped area often hangs off
        // one side.
        const int dx = pick(-8, 20), dy = pick(-8, 20), sx = pick(-8, 20), sy = pick(-8, 20);
        // Now and then one to one across, as a view is taken back unstretched.
        const int dw = extent(), dh = extent(), sw = round % 4 == 2 ? dw : extent(), sh = extent();

        // Along one axis: destination coordinate -> source coordinate, or nothing.
        auto map = [](i64 x, i64 d, i64 dLen, i64 s, i64 sLen, i64& out) {
            // A zero extent on either side draws nothing.
            if (dLen == 0 || sLen == 0)
                return false;
            i64 i;
            if (dLen > 0) {
                if (x < d || x >= d + dLen)
                    return false;
                i = x - d;
            } else {
                if (x < d + dLen || x >= d)
                    return false;
                // A negative extent covers d + dLen up to d, counted down from d - 1. With d = 5
                // and dLen = -3, x = 4 is step 0 and x = 2 is step 2.
                i = d - 1 - x;
            }
            const i64 n = dLen < 0 ? -dLen : dLen, m = sLen < 0 ? -sLen : sLen;
            // Step i's centre, i + 1/2, is scaled by m/n and rounded down: for n = 8 and m = 4, i
            // = 0 gives 4/16 = 0 and i = 3 gives 28/16 = 1. The product can pass 64 bits when i
            // and m come from extreme coordinates, so it is computed in 128 bits.
            const i64 j = i64((__int128(2 * i + 1) * m) / (2 * n));
            // A negative source extent reads backwards from s - 1.
            out = sLen > 0 ? s + j : s - 1 - j;
            return true;
        };
        Bitmap expected = dst;
        for (int y = 0; y < dst.height(); ++y) {
            for (int x = 0; x < dst.width(); ++x) {
                i64 fx, fy;
                if (map(x, dx, dw, sx, sw, fx) && map(y, dy, dh, sy, sh, fy) && inside(src, fx, fy))
                    expected.setPixelColor(x, y, src.pixelColor(int(fx), int(fy)));
            }
        }
        Bitmap out = dst;
        // The int form takes signed extents directly, so huge ones whose ends would overflow a
        // rectangle are tested only here.
        stretchCopy(out, dx, dy, dw, dh, same ? out : src, sx, sy, sw, sh);
        expectPixels(out, expected, same ? "stretch same" : "stretch", round);

        auto fits = [](i64 v) { return v >= INT_MIN && v <= INT_MAX; };
        // The Rect form is tried only where every end fits in int, and it must then give the same
        // pixels.
        if (fits(i64(dx) + dw) && fits(i64(dy) + dh) && fits(i64(sx) + sw) && fits(i64(sy) + sh)) {
            const Rect to{dx, dy, dx + dw, dy + dh};
            const Rect from{sx, sy, sx + sw, sy + sh};
            Bitmap viaRect = dst;
            stretchCopy(viaRect, to, same ? viaRect : src, from);
            expectPixels(viaRect, expected, "stretch rect", round);
            if (!same) {
                Bitmap32 v(dst.width(), dst.height());
                drawBitmap(v, {0, 0}, dst);
                stretchCopy(v, to, src, from);
                expectPixels(v, expected, "stretch 32", round);
            }
            // Taking a view back: the same samples, read from the view's 32-bit pixels.
            const auto modest = [](int e) { return e > 0 && e < (1 << 16); };
            // The view path is taken only with a distinct source and positive extents below 65536.
            if (!same && modest(dw) && modest(dh) && modest(sw) && modest(sh)) {
                Bitmap32 view(src.width(), src.height());
                drawBitmap(view, {0, 0}, src);
                Bitmap captured = dst;
                stretchCopy(captured, to, view, from);
                expectPixels(captured, expected, "view captured", round);
            }
        }
        if (HasFatalFailure())
            return;
    }
}

// Copies of more than a megabyte write around the cache, in aligned blocks with the ends done
// as usual: every destination offset against the 32-byte blocks gives the same pixels.
TEST_F(CanvasTest, LargeCopiesAtEveryAlignmentWriteTheSamePixels) {
    Bitmap src(800, 600);
    for (int y = 0; y < src.height(); ++y)
        for (int x = 0; x < src.width() * 3; ++x)
            src.row(y)[x] = std::uint8_t(pick(0, 255));
    // 780 pixels by 588 rows at 3 bytes each is 1375920 bytes, over a megabyte.
    const Rect from{1, 2, 781, 590};
    // Shifts 0 to 7 move the destination by 0 to 28 bytes in the 32-bit bitmap: eight 4-byte steps
    // spanning one 32-byte block.
    for (int shift = 0; shift < 8; ++shift) {
        const Point to{shift, 3};
        // Destination (x, y) from source (x - to.x + from.left, y - to.y + from.top), once
        // plainly and once with each source row drawn twice, in 24 and in 32 bits.
        const auto expectCopy = [&](const auto& out, bool doubled, const char* what) {
            Bitmap expected = colours(out);
            for (int y = to.y; y < out.height(); ++y) {
                // With doubled set, destination rows 2k and 2k + 1 both come from source row k +
                // from.top.
                const int sy = (doubled ? (y - to.y) / 2 : y - to.y) + from.top;
                if (sy >= from.bottom)
                    break;
                // Stops at the destination's right edge, so the 700-pixel 32-bit bitmap checks a
                // clipped copy.
                for (int x = to.x; x < out.width() && x - to.x + from.left < from.right; ++x)
                    expected.setPixelColor(x, y, src.pixelColor(x - to.x + from.left, sy));
            }
            expectPixels(out, expected, what, shift);
        };
        // Each copy into a 24-bit and into a narrower 32-bit bitmap.
        const auto inBothFormats = [&](int height, bool doubled, const char* what, auto copy) {
            Bitmap out24(800, height);
            copy(out24);
            expectCopy(out24, doubled, what);
            Bitmap32 out32(700, height);
            copy(out32);
            expectCopy(out32, doubled, what);
        };
        inBothFormats(600, false, "copyRect", [&](auto& out) { copyRect(out, to, src, from); });
        // Same width and twice the height, so stretchCopy repeats each source row exactly.
        const Rect doubledTo{to.x, to.y, to.x + from.width(), to.y + 2 * from.height()};
        inBothFormats(1200, true, "stretchCopy",
                      [&](auto& out) { stretchCopy(out, doubledTo, src, from); });
        if (HasFatalFailure())
            return;
    }
}

TEST_F(CanvasTest, LongRowsStretchedAcrossTakeTheNearestSample) {
    // Rows as long as a screen's, shrunk a little or a lot, spread, mirrored: the row
    // kernels work in long blocks, and their edges and windows only show on long rows.
    struct Case {
        int sourceWidth, width;
        bool mirrored;
    } cases[] = {{1920, 1920, false}, {1920, 1440, false}, {1920, 961, false}, {1920, 959, false},
                 {1920, 1500, true},  {1000, 1913, false}, {1913, 1283, false}, {777, 700, true},
                 {1920, 700, false},  {1920, 480, true},   {1920, 250, false},  {1920, 200, false}};
    for (const Case& c : cases) {
        Bitmap src(c.sourceWidth, 3);
        for (int y = 0; y < src.height(); ++y)
            for (int x = 0; x < src.width(); ++x)
                src.setPixelColor(x, y, rgb(pick(0, 255), pick(0, 255), pick(0, 255)));
        // The two extra columns, filled with rgb(1, 2, 3), must stay unchanged; a kernel
        // overrunning either end of the row would show there.
        Bitmap dst(c.width + 2, 3);
        fillRect(dst, dst.rect(), rgb(1, 2, 3));
        if (c.mirrored) {
            // The int form with a negative width starting at 1 + width covers columns 1 to width,
            // written from the right.
            stretchCopy(dst, 1 + c.width, 0, -c.width, 3, src, 0, 0, c.sourceWidth, 3);
        } else {
            stretchCopy(dst, Rect{1, 0, 1 + c.width, 3}, src, src.rect());
        }
        for (int y = 0; y < 3; ++y) {
            EXPECT_EQ(dst.pixelColor(0, y), rgb(1, 2, 3));
            EXPECT_EQ(dst.pixelColor(c.width + 1, y), rgb(1, 2, 3));
            for (int i = 0; i < c.width; ++i) {
                // Nearest centre, as in the reference above. For 1920 to 961, i = 0 gives sample 0
                // and i = 960 gives 3688320 / 1922 = 1919.
                const int sample = int((2 * std::int64_t(i) + 1) * c.sourceWidth / (2 * c.width));
                // When mirrored, step i lands at width - i, running from the rightmost covered
                // column down to 1.
                const int x = c.mirrored ? c.width - i : 1 + i;
                ASSERT_EQ(dst.pixelColor(x, y), src.pixelColor(sample, y))
                    << c.sourceWidth << " to " << c.width << " at " << x << "," << y;
            }
        }
    }
}

TEST_F(CanvasTest, StretchWithinOneBitmapAlongItsRowsMatchesAStretchFromACopy) {
    // The push-and-squeeze copies: rows onto themselves, squeezed or spread to either side,
    // short rows (pixel by pixel) and long ones (by runs), mirrored ones among them.
    struct Case {
        int width;
        Rect to, from;
    };
    const Case cases[] = {
        {40, {0, 0, 20, 6}, {0, 0, 40, 6}},      // squeeze to half, leftwards
        {40, {20, 0, 40, 6}, {0, 0, 40, 6}},     // squeeze to half, rightwards
        {400, {0, 0, 360, 6}, {0, 0, 400, 6}},   // a little: long runs
        {400, {40, 0, 400, 6}, {0, 0, 400, 6}},
        {400, {37, 0, 400, 6}, {0, 0, 311, 6}},  // spread rightwards
        {400, {0, 0, 380, 6}, {20, 0, 400, 6}},  // spread leftwards from the right
        {41, {3, 1, 30, 5}, {1, 1, 41, 5}},      // rows 1..4 only, odd sizes
        {40, {40, 0, 0, 6}, {0, 0, 40, 6}},      // mirrored
        {40, {0, 0, 30, 6}, {10, 0, 40, 6}},     // the source ahead of the destination: moves
    };
    for (const Case& c : cases) {
        Bitmap work(c.width, 6);
        for (int y = 0; y < work.height(); ++y)
            for (int x = 0; x < work.width(); ++x)
                work.setPixelColor(x, y, rgb(x & 0xff, (x >> 8) * 16 + y, 200));
        // expected is stretched from a separate, unchanged copy; the in-place call must match it
        // whatever order it writes pixels in.
        Bitmap expected = work;
        const Bitmap copy = work;
        stretchCopy(expected, c.to, copy, c.from);
        stretchCopy(work, c.to, work, c.from);
        // The label encodes the destination's left and right ends, so failing cases can be told
        // apart.
        expectPixels(work, expected, "stretch within one bitmap", c.to.left * 1000 + c.to.right);
    }
}

TEST_F(CanvasTest, StretchOfAWholeRectangleAndItsMirror) {
    Bitmap src(4, 1);
    for (int x = 0; x < 4; ++x)
        src.setPixelColor(x, 0, rgb(x, 0, 0));
    Bitmap dst(10, 1, rgb(99, 0, 0));
    // Four pixels over eight: step i samples (2i + 1) * 4 / 16, giving 0, 0, 1, 1, 2, 2, 3, 3 at x
    // = 1 to 8.
    stretchCopy(dst, {1, 0, 9, 1}, src, src.rect());  // doubled
    // dx = 9 with width -1 covers x = 8 only, taking source pixel 0 over the 3 the doubling left
    // there.
    stretchCopy(dst, 9, 0, -1, 1, src, 0, 0, 1, 1);   // mirrored one pixel lands left of 9
    const int expected[] = {99, 0, 0, 1, 1, 2, 2, 3, 0, 99};
    for (int x = 0; x < 10; ++x)
        EXPECT_EQ(redOf(dst.pixelColor(x, 0)), expected[x]) << x;
    Bitmap mirrored(4, 1);
    // Left 4 and right 0 make width -4, so x = 0 is step 3 of 4 and takes source pixel 3.
    stretchCopy(mirrored, Rect{4, 0, 0, 1}, src, src.rect());
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(redOf(mirrored.pixelColor(x, 0)), 3 - x);
}

TEST_F(CanvasTest, RegionTilesAndPatterns) {
    for (int round = 0; round < 1500; ++round) {
        const Bitmap dst = randomBitmap<Bitmap>();
        const Bitmap src = randomBitmap<Bitmap>(5);
        RegionBuilder builder;
        for (int i = pick(0, 4); i > 0; --i)
            builder.add(randomRect());
        const Region clip = builder.build();
        const Point to = randomPoint();
        const Rect r = randomRect();

        Bitmap clipRef = dst, patternRef = dst, tileRef = dst;
        const i64 tw = src.width(), th = src.height();
        // Whole tiles are counted from r's top-left as extent / tile + 1, so height 6 with tiles
        // of 3 gives 3 rows, reaching past the bottom edge. Division truncates toward zero, so an
        // extent of -2 still gives one row while -5 gives none.
        const i64 rows = tw && th ? (i64(r.bottom) - r.top) / th + 1 : 0;
        const i64 cols = tw && th ? (i64(r.right) - r.left) / tw + 1 : 0;
        for (int y = 0; y < dst.height(); ++y) {
            for (int x = 0; x < dst.width(); ++x) {
                const i64 sx = i64(x) - to.x, sy = i64(y) - to.y;
                if (clip.contains({x, y}) && inside(src, sx, sy))
                    clipRef.setPixelColor(x, y, src.pixelColor(int(sx), int(sy)));
                // The pattern is anchored at the bitmap's origin, not the region's: pixel (x, y)
                // takes tile pixel (x mod width, y mod height).
                if (clip.contains({x, y}) && !src.isEmpty())
                    patternRef.setPixelColor(x, y,
                                             src.pixelColor(x % src.width(), y % src.height()));
                const i64 tx = i64(x) - r.left, ty = i64(y) - r.top;
                if (rows > 0 && cols > 0 && tx >= 0 && ty >= 0 && tx < cols * tw && ty < rows * th)
                    tileRef.setPixelColor(x, y, src.pixelColor(int(tx % tw), int(ty % th)));
            }
        }
        Bitmap a = dst;
        // Only pixels that lie both in the region and over the offset source change.
        copyThroughRegion(a, to, src, clip);
        expectPixels(a, clipRef, "copyThroughRegion", round);
        Bitmap p = dst;
        patternFill(p, clip, src);
        expectPixels(p, patternRef, "patternFill", round);
        Bitmap t = dst;
        tileDraw(t, r, src);
        expectPixels(t, tileRef, "tileDraw", round);
        // Seeded with dst's colours, the 32-bit bitmap must match the same 24-bit tile reference.
        Bitmap32 t32(dst.width(), dst.height());
        drawBitmap(t32, {0, 0}, dst);
        tileDraw(t32, r, src);
        expectPixels(t32, tileRef, "tileDraw 32", round);

        // The same bitmap as source and destination.
        Bitmap self = dst, selfRef = dst;
        for (int y = 0; y < dst.height(); ++y) {
            for (int x = 0; x < dst.width(); ++x) {
                const i64 sx = i64(x) - to.x, sy = i64(y) - to.y;
                if (clip.contains({x, y}) && inside(dst, sx, sy))
                    selfRef.setPixelColor(x, y, dst.pixelColor(int(sx), int(sy)));
            }
        }
        // The destination is its own source; selfRef was read from the unchanged dst.
        copyThroughRegion(self, to, self, clip);
        expectPixels(self, selfRef, "copyThroughRegion same", round);
        if (HasFatalFailure())
            return;
    }
}

}  // namespace
}  // namespace raster
