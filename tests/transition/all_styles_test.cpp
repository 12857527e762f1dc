// Properties every style shares, checked through the control for all 151 style numbers at
// several sizes (odd and degenerate ones included) and progress values.
#include <gtest/gtest.h>

#include <map>

#include "control_fixture.h"
#include "raster/canvas.h"
#include "transition/frame_renderer.h"

namespace transition {
namespace {

// Styles that draw from the process-wide generator: the uneven shreds, the speckles and the
// random squares.
bool drawsRandomNumbers(int style) {
    return (style >= 65 && style <= 68) || (style >= 76 && style <= 79) ||
           (style >= 100 && style <= 109) || (style >= 123 && style <= 127);
}

// Styles whose frame at progress 0 holds pieces of the new picture copied at once: a
// one-pixel column or row (12, 13, 29, 30), one-pixel quarters (55, 56), and the quarters of
// 57 squeezed into what is left of them.
bool showsPiecesAtZero(int style) {
    return style == 12 || style == 13 || style == 29 || style == 30 || (style >= 55 && style <= 57);
}

// Two pictures that differ in every pixel, with structure so that moved pieces show.
raster::Bitmap pattern(int width, int height, int seed) {
    raster::Bitmap bitmap(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int v = (x * 7 + y * 13 + seed * 101) & 0x7f;
            bitmap.setPixelColor(x, y, raster::rgb(v + seed * 128, (x * 3) & 0xff, (y * 5) & 0xff));
        }
    }
    return bitmap;
}

struct Size {
    int width, height;
};
constexpr Size kSizes[] = {{1, 1}, {2, 3}, {3, 2}, {17, 9}, {9, 17}, {64, 48}, {1, 40}, {40, 1}};

TEST(AllStylesTest, LastFrameIsTheWholeNewPictureAndTheFirstTheOldView) {
    for (const Size size : kSizes) {
        const raster::Bitmap oldPicture = pattern(size.width, size.height, 0);
        const raster::Bitmap newPicture = pattern(size.width, size.height, 1);
        for (int style = 0; style <= 150; ++style) {
            for (const int step : {1, 4, 100}) {
                FrameRenderer last(oldPicture, newPicture, style, step);
                last.begin(100, 1);
                EXPECT_TRUE(testing::samePixels(last.frameAt(100), newPicture))
                    << "style " << style << " at 100, " << size.width << "x" << size.height;

                FrameRenderer first(oldPicture, newPicture, style, step);
                first.begin(0, 1);
                const raster::Bitmap& frame = first.frameAt(0);
                // Style 0 is a cut: every frame of it is the new picture.
                if (style != 0 && !showsPiecesAtZero(style)) {
                    EXPECT_TRUE(testing::samePixels(frame, oldPicture))
                        << "style " << style << " at 0, " << size.width << "x" << size.height;
                }
            }
        }
    }
}

TEST(AllStylesTest, PiecesAtZeroAreTheOnesTheStylesName) {
    const raster::Bitmap oldPicture = pattern(64, 48, 0);
    const raster::Bitmap newPicture = pattern(64, 48, 1);
    // Style 12 shows the new picture's left column on the left edge; 13 squeezes the new
    // picture's left half into that column.
    FrameRenderer reveal(oldPicture, newPicture, 12, 4);
    reveal.begin(0, 1);
    const raster::Bitmap& frame = reveal.frameAt(0);
    for (int y = 0; y < 48; ++y) {
        EXPECT_EQ(frame.pixelColor(0, y), newPicture.pixelColor(0, y));
        EXPECT_EQ(frame.pixelColor(1, y), oldPicture.pixelColor(1, y));
    }
    FrameRenderer squeeze(oldPicture, newPicture, 13, 4);
    squeeze.begin(0, 1);
    EXPECT_EQ(squeeze.frameAt(0).pixelColor(0, 5), newPicture.pixelColor(16, 5));  // centre sample
    EXPECT_EQ(squeeze.frameAt(0).pixelColor(1, 5), oldPicture.pixelColor(1, 5));
}

TEST(AllStylesTest, FramesDependOnlyOnProgressInAnyOrder) {
    const raster::Bitmap oldPicture = pattern(31, 23, 0);
    const raster::Bitmap newPicture = pattern(31, 23, 1);
    for (int style = 0; style <= 150; ++style) {
        if (drawsRandomNumbers(style)) continue;
        FrameRenderer direct(oldPicture, newPicture, style, 4);
        direct.begin(37, 1);
        const raster::Bitmap expected = direct.frameAt(37);

        FrameRenderer wandering(oldPicture, newPicture, style, 4);
        wandering.begin(90, 1);
        for (const int p : {90, 10, 63, 0, 100, 37}) wandering.frameAt(p);
        EXPECT_TRUE(testing::samePixels(wandering.frameAt(37), expected)) << "style " << style;
    }
}

// A handler before the frame sees the old view on the screen; without one, the styles that
// read the old view straight from OldBitmap compose the very same frames.
TEST(AllStylesTest, AHandlerBeforeTheFrameSeesTheOldViewAndChangesNothing) {
    const raster::Bitmap oldPicture = pattern(37, 23, 0);
    const raster::Bitmap newPicture = pattern(37, 23, 1);
    for (int style = 1; style <= 150; ++style) {
        for (const int p : {1, 37, 75, 99}) {
            // Another frame first, so that the screen holds something else than the old view.
            FrameRenderer plain(oldPicture, newPicture, style, 4);
            plain.begin(50, 5);
            plain.frameAt(50);
            const raster::Bitmap expected = plain.frameAt(p);

            FrameRenderer watched(oldPicture, newPicture, style, 4);
            int calls = 0;
            bool sawOldView = true;
            watched.control().OnBeforeNewFrame = [&](TCustomVantuscreen&, raster::Bitmap&,
                                                     raster::Bitmap& screen) {
                ++calls;
                sawOldView = sawOldView && testing::samePixels(screen, oldPicture);
            };
            watched.begin(50, 5);
            watched.frameAt(50);
            EXPECT_TRUE(testing::samePixels(watched.frameAt(p), expected))
                << "style " << style << " at " << p;
            EXPECT_GT(calls, 0) << "style " << style;
            EXPECT_TRUE(sawOldView) << "style " << style << " at " << p;
        }
    }
}

// A frame reuses what the last frame of its transition left on the screen; a style changed in
// the middle of a transition must not inherit what another style drew.
TEST(AllStylesTest, AStyleChangedDuringATransitionComposesItsOwnFrame) {
    const raster::Bitmap oldPicture = pattern(37, 23, 0);
    const raster::Bitmap newPicture = pattern(37, 23, 1);
    // Piece, clip-region and library styles, each followed by each other kind.
    const int styles[] = {5, 30, 64, 92, 130, 137};
    for (const int first : styles) {
        for (const int between : styles) {
            FrameRenderer fresh(oldPicture, newPicture, first, 4);
            fresh.begin(60, 5);
            const raster::Bitmap expected = fresh.frameAt(60);

            FrameRenderer switched(oldPicture, newPicture, first, 4);
            switched.begin(30, 5);
            switched.frameAt(30);
            switched.control().setStyle(effects::TShowStyle(between));
            switched.frameAt(45);
            switched.control().setStyle(effects::TShowStyle(first));
            EXPECT_TRUE(testing::samePixels(switched.frameAt(60), expected))
                << "style " << first << ", then " << between << ", then " << first;
        }
    }
}

// Nor must a frame inherit what a handler drew on the last one: each frame starts from the old
// view, as if no frame had come before.
TEST(AllStylesTest, AFrameAfterOneAHandlerDrewOnHoldsNoneOfIt) {
    const raster::Bitmap oldPicture = pattern(37, 23, 0);
    const raster::Bitmap newPicture = pattern(37, 23, 1);
    const auto scribble = [](TCustomVantuscreen&, raster::Bitmap&, raster::Bitmap& screen) {
        raster::fillRect(screen, screen.rect(), 0x00ff00);
    };
    // Piece, clip-region, fade, pivot and library styles.
    for (const int style : {5, 30, 64, 92, 118, 120, 130, 137}) {
        FrameRenderer fresh(oldPicture, newPicture, style, 4);
        fresh.begin(60, 5);
        const raster::Bitmap expected = fresh.frameAt(60);
        for (const bool before : {false, true}) {
            FrameRenderer scribbled(oldPicture, newPicture, style, 4);
            TVantuscreen& control = scribbled.control();
            scribbled.begin(30, 5);
            scribbled.frameAt(30);
            (before ? control.OnBeforeNewFrame : control.OnAfterNewFrame) = scribble;
            scribbled.frameAt(45);
            control.OnBeforeNewFrame = control.OnAfterNewFrame = nullptr;
            EXPECT_TRUE(testing::samePixels(scribbled.frameAt(60), expected))
                << "style " << style << (before ? ", drawn on before" : ", drawn on after");
        }
    }
}

TEST(AllStylesTest, ForwardAndReverseRunsComposeTheSameFrames) {
    const raster::Bitmap oldPicture = pattern(20, 14, 0);
    const raster::Bitmap newPicture = pattern(20, 14, 1);
    for (int style = 1; style <= 150; ++style) {
        if (drawsRandomNumbers(style)) continue;
        std::map<int, raster::Bitmap> frames[2];
        for (const bool reverse : {false, true}) {
            FrameRenderer renderer(oldPicture, newPicture, style, 10);
            TVantuscreen& control = renderer.control();
            control.OnAfterNewFrame = [&](TCustomVantuscreen& c, raster::Bitmap&,
                                          raster::Bitmap& screen) {
                frames[reverse][c.Progress()] = screen;
            };
            control.setDelay(0);
            control.setManual(false);
            control.setReverse(reverse);
            control.setPicture(newPicture);
            control.Execute();
            ASSERT_FALSE(control.Busy());
        }
        for (const int p : {10, 50, 90}) {
            ASSERT_TRUE(frames[0].count(p) && frames[1].count(p)) << "style " << style;
            EXPECT_TRUE(testing::samePixels(frames[0][p], frames[1][p])) << "style " << style << " at " << p;
        }
    }
}

TEST(AllStylesTest, RandomStylesRepeatWithTheSameSeed) {
    const raster::Bitmap oldPicture = pattern(40, 30, 0);
    const raster::Bitmap newPicture = pattern(40, 30, 1);
    for (int style = 1; style <= 150; ++style) {
        if (!drawsRandomNumbers(style)) continue;
        raster::Bitmap frames[2];
        for (raster::Bitmap& frame : frames) {
            FrameRenderer renderer(oldPicture, newPicture, style, 4);
            renderer.begin(45, 7);
            frame = renderer.frameAt(45);
        }
        EXPECT_TRUE(testing::samePixels(frames[0], frames[1])) << "style " << style;
        EXPECT_FALSE(testing::samePixels(frames[0], oldPicture)) << "style " << style;
    }
}

}  // namespace
}  // namespace transition
