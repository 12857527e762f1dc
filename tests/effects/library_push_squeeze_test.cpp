#include <gtest/gtest.h>

#include "effects/library/library_procs.h"
#include "effects/library/push_from_old_view.h"
#include "library_test_pictures.h"
#include "raster/canvas.h"

namespace {

using namespace library_test;

struct PushCase {
    int style;
    int W, H, progress;
    int shift;  // DX for the horizontal members, DY for the vertical ones
};

// The frame a push or squeeze must give, built from untouched copies of the two pictures:
// the new picture's leading `shift` lines at the entry edge, the old picture moved (or
// stretched with the raster's own nearest-sample copy) into the rest.
raster::Bitmap expectedPush(const PushCase& c, const raster::Bitmap& oldPicture,
                            const raster::Bitmap& newPicture) {
    const int offset = c.style - 128;
    const bool squeeze = offset % 4 >= 2;
    const bool entersAtLow = offset % 2 == 0;
    const bool horizontal = offset < 4;
    const int n = horizontal ? c.W : c.H;
    const int d = c.shift;
    auto span = [&](int lo, int hi) {
        return horizontal ? raster::Rect{lo, 0, hi, c.H} : raster::Rect{0, lo, c.W, hi};
    };
    raster::Bitmap frame = oldPicture;
    const raster::Rect oldTo = entersAtLow ? span(d, n) : span(0, n - d);
    const raster::Rect oldFrom =
        squeeze ? span(0, n) : (entersAtLow ? span(0, n - d) : span(d, n));
    const raster::Rect newTo = entersAtLow ? span(0, d) : span(n - d, n);
    const raster::Rect newFrom = entersAtLow ? span(n - d, n) : span(0, d);
    if (!oldTo.isEmpty()) raster::stretchCopy(frame, oldTo, oldPicture, oldFrom);
    if (!newTo.isEmpty()) raster::copyRect(frame, newTo.topLeft(), newPicture, newFrom);
    return frame;
}

class PushFrames : public testing::TestWithParam<PushCase> {};

TEST_P(PushFrames, MovesTheOldPictureAndBringsInTheNewOne) {
    const PushCase c = GetParam();
    const raster::Bitmap oldPicture = taggedPicture(c.W, c.H, kOldTag);
    const raster::Bitmap newPicture = taggedPicture(c.W, c.H, kNewTag);
    const raster::Bitmap frame = frameOf(c.style, oldPicture, newPicture, 4, c.progress);
    const raster::Bitmap expected = expectedPush(c, oldPicture, newPicture);
    EXPECT_TRUE(sameBitmap(frame, expected));
    // The same frame read straight from the old picture, over a Work that holds other pixels.
    raster::Bitmap work(c.W, c.H, 0x5a3c1e);
    const bool drawn = effects::PushFromOldView(c.style, work, oldPicture, newPicture,
                                                oldPicture.rect(), 4, c.progress);
    EXPECT_EQ(drawn, c.progress > 0 && c.progress < 100);
    if (drawn) {
        EXPECT_TRUE(sameBitmap(work, expected));
    }
}

// Styles past the pushes, and bitmaps of different sizes, are left to the procedures.
TEST(PushFromOldView, DrawsNothingForOtherStylesOrSizes) {
    const raster::Bitmap oldPicture = taggedPicture(40, 30, kOldTag);
    const raster::Bitmap newPicture = taggedPicture(40, 30, kNewTag);
    const raster::Bitmap wider = taggedPicture(41, 30, kNewTag);
    raster::Bitmap work(40, 30, 0x5a3c1e);
    const raster::Bitmap untouched = work;
    const raster::Rect rect = work.rect();
    EXPECT_FALSE(effects::PushFromOldView(127, work, oldPicture, newPicture, rect, 4, 50));
    EXPECT_FALSE(effects::PushFromOldView(136, work, oldPicture, newPicture, rect, 4, 50));
    EXPECT_FALSE(effects::PushFromOldView(130, work, oldPicture, wider, rect, 4, 50));
    EXPECT_FALSE(effects::PushFromOldView(130, work, wider, newPicture, rect, 4, 50));
    EXPECT_FALSE(effects::PushFromOldView(130, work, oldPicture, newPicture, {0, 0, 39, 30}, 4,
                                          50));
    EXPECT_TRUE(sameBitmap(work, untouched));
}

INSTANTIATE_TEST_SUITE_P(
    Styles, PushFrames,
    testing::Values(
        // 800 x 600 at 25 %: DX = 200, DY = 150.
        PushCase{128, 800, 600, 25, 200}, PushCase{129, 800, 600, 25, 200},
        PushCase{130, 800, 600, 25, 200}, PushCase{131, 800, 600, 25, 200},
        PushCase{132, 800, 600, 25, 150}, PushCase{133, 800, 600, 25, 150},
        PushCase{134, 800, 600, 25, 150}, PushCase{135, 800, 600, 25, 150},
        // Portrait: DX follows from DY = MulDiv(640, 4, 100) = 26 as MulDiv(26, 480, 640) =
        // 20, one more than MulDiv(480, 4, 100).
        PushCase{128, 480, 640, 4, 20}, PushCase{131, 480, 640, 4, 20},
        PushCase{133, 480, 640, 4, 26}, PushCase{134, 480, 640, 4, 26},
        // Odd sizes, late and early progress.
        PushCase{129, 37, 53, 71, 27}, PushCase{130, 37, 53, 71, 27},
        PushCase{132, 53, 37, 99, 36}, PushCase{135, 53, 37, 99, 36},
        PushCase{130, 53, 37, 2, 1}, PushCase{134, 37, 53, 2, 1}));

// The worked example: old columns 200..799 at 0..599, new columns 0..199 at 600..799, and the
// squeeze keeps the whole old picture, compressed, in 0..599.
TEST(PushLeft, ShowsTheExampleColumns) {
    const raster::Bitmap oldPicture = taggedPicture(800, 600, kOldTag);
    const raster::Bitmap newPicture = taggedPicture(800, 600, kNewTag);
    const raster::Bitmap push = frameOf(129, oldPicture, newPicture, 4, 25);
    const raster::Bitmap squeeze = frameOf(131, oldPicture, newPicture, 4, 25);
    for (int y : {0, 333, 599}) {
        for (int x : {0, 1, 598, 599}) {
            EXPECT_TRUE(samePixel(push, x, y, oldPicture, x + 200, y)) << x << ", " << y;
        }
        for (int x : {600, 601, 799}) {
            EXPECT_TRUE(samePixel(push, x, y, newPicture, x - 600, y)) << x << ", " << y;
            EXPECT_TRUE(samePixel(squeeze, x, y, newPicture, x - 600, y)) << x << ", " << y;
        }
        // Squeezed: every column is a whole old column, left to right, from the first to the
        // last quarter of the picture.
        int previous = -1;
        for (int x = 0; x < 600; ++x) {
            const std::uint8_t* p = squeeze.pixel(x, y);
            ASSERT_EQ(p[2] & 0xf0, kOldTag);
            const int source = p[0] | (p[2] & 3) << 8;
            ASSERT_TRUE(samePixel(squeeze, x, y, oldPicture, source, y));
            EXPECT_GE(source, previous);
            previous = source;
        }
        EXPECT_LE(squeeze.pixel(0, y)[0], 1);
        EXPECT_GE(previous, 798);
    }
}

// A shift of 0 (a 10-pixel picture at 4 %) leaves the old picture as it is.
TEST(Push, ZeroShiftKeepsTheOldPicture) {
    const raster::Bitmap oldPicture = taggedPicture(10, 7, kOldTag);
    const raster::Bitmap newPicture = taggedPicture(10, 7, kNewTag);
    for (int style = 128; style <= 135; ++style) {
        EXPECT_TRUE(sameBitmap(frameOf(style, oldPicture, newPicture, 4, 4), oldPicture))
            << style;
    }
}

}  // namespace
