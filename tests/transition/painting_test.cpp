/*
 * Tests how the transition control paints: FitRect geometry, where the picture lies and how its
 * invalidations reach the surface, and how the view is built from colour, background and frame.
 * They also cover painting in pieces, the snapshot kept as the old bitmap when a new picture
 * starts, repaint requests from property writes, transparent paint and paints from other threads.
 * Most tests build a Shown fixture, whose picture is already on screen and whose surface log
 * starts empty. They then either read the RecordingSurface log or paint into a ScreenDevice and
 * compare its pixels, usually once per ScreenDevice mode.
 */
#include <gtest/gtest.h>

#include <functional>

#include "control_fixture.h"
#include "raster/view_capture.h"

namespace transition {
namespace {

using raster::Rect;
using testing::RecordingSurface;
using testing::ScreenDevice;
using testing::solidBitmap;

// Paint tests loop over both modes, so taking the surface and having pixels handed through
// drawView must give the same screen.
constexpr ScreenDevice::Mode kBothWays[] = {ScreenDevice::kSurface, ScreenDevice::kDrawView};

TEST(PaintingTest, FitRectKeepsProportionsCentred) {
    struct Case {
        Rect src, bounds, fitted;
    };
    // Rects are left, top, right, bottom. In the first case the scale is min(1000/400, 600/300) =
    // 2, giving 800 x 600 centred at left (1000-800)/2 = 100. In the fourth, 10 x 10 scaled by 2
    // to 20 x 20 sits (60-20)/2 = 20 below top 30. A zero-width source collapses to the centre
    // point of bounds.
    const Case cases[] = {
        {{0, 0, 400, 300}, {0, 0, 1000, 600}, {100, 0, 900, 600}},
        {{0, 0, 400, 300}, {0, 0, 400, 1000}, {0, 350, 400, 650}},
        {{80, 60, 720, 540}, {0, 0, 800, 600}, {0, 0, 800, 600}},
        {{0, 0, 10, 10}, {20, 30, 40, 90}, {20, 50, 40, 70}},
        {{0, 0, 0, 10}, {0, 0, 100, 50}, {50, 25, 50, 25}},  // nothing to fit
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TCustomVantuscreen::FitRect(c.src, c.bounds), c.fitted)
            << c.src.width() << "x" << c.src.height();
    }
}

// A control of the given size showing one finished picture of the given size.
struct Shown {
    // The surface is linked both ways before any setter runs, so later calls can reach it. Without
    // auto-size the bounds stay as given. An unthreaded run with zero delay and step 100 lets
    // Execute finish here, and the log is cleared so tests see only their own requests.
    Shown(int width, int height, int pictureWidth, int pictureHeight) {
        control.setSurface(&surface);
        surface.control = &control;
        control.setAutoSize(false);
        control.setThreaded(false);
        control.setDelay(0);
        control.setStep(100);
        control.setBounds(0, 0, width, height);
        control.setPicture(solidBitmap(pictureWidth, pictureHeight, 0x00ff00));
        control.Execute();
        surface.log.clear();
    }
    RecordingSurface surface;
    TVantuscreen control;
};

// 640 x 480 centred in 800 x 600 gives offsets (80, 60). After the control moves to (5, 7), a
// frame rect at the origin is invalidated at 80+5, 60+7, so requests are in the surface's
// coordinates.
TEST(PaintingTest, CentredPictureRectAndItsInvalidation) {
    Shown shown(800, 600, 640, 480);
    shown.control.setCenter(true);
    EXPECT_EQ(shown.control.PictureRect(), (Rect{80, 60, 720, 540}));
    // Drops the repaint request from setCenter; the clear after setBounds likewise drops that one.
    shown.surface.log.clear();
    shown.control.setBounds(5, 7, 800, 600);
    shown.surface.log.clear();
    shown.control.InvalidateFrame({0, 0, 100, 100});
    EXPECT_EQ(shown.surface.log, (std::vector<std::string>{"invalidate 85,67,185,167"}));
}

TEST(PaintingTest, InvalidationIsClippedToThePictureOrScaledWhenStretched) {
    struct Case {
        bool stretch, fine;
        Rect frameRect;
        std::string marked;
    };
    // The unstretched picture sits at 0,0, so the rect is clipped to 400 x 300. Stretched to 1000
    // x 600, the scale is 2.5 across and 2 down, so 200 x 150 becomes 500 x 300. Fine stretch fits
    // to {100,0,900,600} at scale 2, so the rect starts at 100.
    const Case cases[] = {
        {false, false, {-10, -10, 500, 500}, "invalidate 0,0,400,300"},
        {true, false, {0, 0, 200, 150}, "invalidate 0,0,500,300"},
        {true, true, {0, 0, 200, 150}, "invalidate 100,0,500,300"},
    };
    for (const Case& c : cases) {
        Shown shown(1000, 600, 400, 300);
        shown.control.setStretch(c.stretch);
        shown.control.setStretchFine(c.fine);
        shown.surface.log.clear();
        shown.control.InvalidateFrame(c.frameRect);
        EXPECT_EQ(shown.surface.log, (std::vector<std::string>{c.marked}));
    }
}

// In a 20 x 10 view the 3 x 3 tile centres at (8, 3) and the 4 x 2 frame at (8, 4). The frame is
// drawn over the background, and (12, 4) lies outside both, so it shows the colour.
TEST(PaintingTest, ViewIsAssembledFromColourBackgroundAndFrame) {
    for (const ScreenDevice::Mode mode : kBothWays) {
        Shown shown(20, 10, 4, 2);
        shown.control.setColor(0x0000ff);
        raster::Bitmap tile = solidBitmap(3, 3, 0xff0000);
        shown.control.setBgPicture(tile);
        shown.control.setBgMode(bmCentered);
        shown.control.setCenter(true);
        ScreenDevice device(20, 10, mode);
        shown.control.PaintMessage(&device);
        const raster::Bitmap32& view = device.screen;
        EXPECT_EQ(view.pixelColor(0, 0), 0x0000ffu) << mode;  // colour
        EXPECT_EQ(view.pixelColor(8, 3), 0xff0000u) << mode;  // centred background (8..11, 3..6)
        EXPECT_EQ(view.pixelColor(8, 4), 0x00ff00u) << mode;  // centred frame (8..12, 4..6)
        EXPECT_EQ(view.pixelColor(12, 4), 0x0000ffu) << mode;

        // A background larger than the control is centred with negative offsets.
        shown.control.setBgPicture(solidBitmap(30, 30, 0xff0000));
        // With no picture left there is no frame, so only the 30 x 30 background, centred at (-5,
        // -10), covers every pixel.
        shown.control.clearPicture();
        shown.control.Clear();
        shown.control.PaintMessage(&device);
        EXPECT_EQ(view.pixelColor(0, 0), 0xff0000u) << mode;
        EXPECT_EQ(view.pixelColor(19, 9), 0xff0000u) << mode;
    }
}

TEST(PaintingTest, TiledAndStretchedBackgroundsFillTheView) {
    // A 2 x 2 tile: red, green on its top row, blue, white below.
    raster::Bitmap tile(2, 2);
    tile.setPixelColor(0, 0, 0x0000ff);
    tile.setPixelColor(1, 0, 0x00ff00);
    tile.setPixelColor(0, 1, 0xff0000);
    tile.setPixelColor(1, 1, 0xffffff);
    struct Case {
        TBackgroundMode mode;
        int x, y;
        raster::ColorRef color;
    };
    // Tiled, (x, y) takes tile pixel (x % 2, y % 2), e.g. (5,3) gives (1,1), white. Stretched over
    // 7 x 5, each tile pixel covers about 3.5 x 2.5 view pixels, so (2,1) still falls in the
    // top-left block.
    const Case cases[] = {
        // Tiled from the top-left corner; the last tile is cut at the edge (7 x 5 view).
        {bmTiled, 0, 0, 0x0000ff}, {bmTiled, 3, 0, 0x00ff00}, {bmTiled, 4, 3, 0xff0000},
        {bmTiled, 5, 3, 0xffffff}, {bmTiled, 6, 4, 0x0000ff},
        // Stretched over the whole view: each tile pixel becomes a block of it.
        {bmStretched, 0, 0, 0x0000ff}, {bmStretched, 2, 1, 0x0000ff}, {bmStretched, 6, 0, 0x00ff00},
        {bmStretched, 0, 4, 0xff0000}, {bmStretched, 6, 4, 0xffffff},
    };
    for (const Case& c : cases) {
        for (const ScreenDevice::Mode way : kBothWays) {
            // A fresh control with no picture, so only the background reaches the screen.
            RecordingSurface surface;
            TVantuscreen control;
            control.setSurface(&surface);
            control.setBounds(0, 0, 7, 5);
            control.setBgPicture(tile);
            control.setBgMode(c.mode);
            ScreenDevice device(7, 5, way);
            control.PaintMessage(&device);
            EXPECT_EQ(device.screen.pixelColor(c.x, c.y), c.color)
                << "mode " << c.mode << " at " << c.x << "," << c.y << " way " << way;
        }
    }
}

// Controls showing a picture over a tiled background, in each way of placing the picture
// and the background; the picture is a gradient, so that any misplaced pixel shows.
struct Layout {
    // Name printed with any failure.
    const char* name;
    TBackgroundMode bgMode;
    bool center, stretch, fine;
};
// Covers every background mode with the picture plain, centred, stretched, and fine-stretched with
// and without centring.
constexpr Layout kLayouts[] = {
    {"plain", bmNone, false, false, false},       {"centred", bmNone, true, false, false},
    {"tiled", bmTiled, true, false, false},       {"bg stretched", bmStretched, false, false, false},
    {"bg centred", bmCentered, true, false, false}, {"stretched", bmTiled, false, true, false},
    {"fine", bmStretched, false, true, true},     {"fine centred", bmCentered, true, true, true},
};

// Each channel changes with x, y or both, masked to one byte, so a pixel shifted or scaled by one
// shows up; the seed keeps background and picture gradients apart.
raster::Bitmap gradient(int width, int height, int seed) {
    raster::Bitmap b(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            b.setPixelColor(x, y, raster::ColorRef((x * 7 + seed) & 0xff) |
                                      raster::ColorRef((y * 5 + seed) & 0xff) << 8 |
                                      raster::ColorRef((x + y + seed) & 0xff) << 16);
        }
    }
    return b;
}

void applyLayout(TCustomVantuscreen& control, const Layout& l) {
    control.setColor(0x204060);
    // A 5 x 3 background, so tiling and stretching both cut through its pixels.
    control.setBgPicture(gradient(5, 3, 99));
    control.setBgMode(l.bgMode);
    control.setCenter(l.center);
    control.setStretch(l.stretch);
    control.setStretchFine(l.fine);
}

TEST(PaintingTest, AViewPaintedInPiecesEitherWayEqualsItPaintedWhole) {
    // A picture larger than the control on one side, smaller on the other.
    for (const Layout& l : kLayouts) {
        // 41 x 11 is wider but lower than the 37 x 23 control.
        Shown shown(37, 23, 41, 11);
        applyLayout(shown.control, l);
        ScreenDevice whole(37, 23, ScreenDevice::kSurface);
        shown.control.PaintMessage(&whole);
        // The pieces cover the view without overlap and include a one-pixel-wide column, so piece
        // edges must line up with the whole paint.
        const std::vector<Rect> pieces = {
            {0, 0, 37, 5}, {0, 5, 10, 23}, {10, 5, 11, 23}, {11, 5, 37, 17}, {11, 17, 37, 23}};
        for (const ScreenDevice::Mode way : kBothWays) {
            ScreenDevice pieced(37, 23, way);
            shown.control.PaintMessage(&pieced, pieces);
            // firstDifference gives an empty string when the bitmaps match.
            EXPECT_EQ(testing::firstDifference(pieced.screen, whole.screen), "") << l.name << " way "
                                                                               << way;
        }
    }
}

// A host that offers a surface gets the pixels copied directly, so drawView is never called (drawn
// stays 0). A host without one is sent the large view through drawView in several strips, and both
// must give the same screen.
TEST(PaintingTest, AHostWithoutASurfaceGetsALargeRectangleInStripsOfTheSamePixels) {
    Shown shown(1300, 700, 1100, 650);
    // Replaces the solid picture with a gradient and runs a second transition to its end.
    shown.control.setPicture(gradient(1100, 650, 3));
    shown.control.Execute();
    shown.control.setCenter(true);
    ScreenDevice direct(1300, 700, ScreenDevice::kSurface);
    ScreenDevice handed(1300, 700, ScreenDevice::kDrawView);
    shown.control.PaintMessage(&direct);
    shown.control.PaintMessage(&handed);
    EXPECT_EQ(direct.drawn, 0);
    EXPECT_GT(handed.drawn, 1);  // more than one strip
    EXPECT_EQ(testing::firstDifference(handed.screen, direct.screen), "");
    // 1100 x 650 centred in 1300 x 700 starts at ((1300-1100)/2, (700-650)/2) = (100, 25).
    EXPECT_EQ(direct.screen.pixelColor(100, 25), gradient(1100, 650, 3).pixelColor(0, 0));
}

TEST(PaintingTest, SnapshotIsTheViewAsPaintedAtThePictureSize) {
    // The bitmap a transition starts from holds, for each of its pixels, the view pixel under
    // its centre where the new picture will lie; black where that is outside the control.
    for (const Layout& l : kLayouts) {
        for (const bool newIsLarger : {false, true}) {
            Shown shown(37, 23, 20, 15);
            shown.control.setPicture(gradient(20, 15, 1));
            shown.control.Execute();  // a gradient on screen to take the snapshot from
            applyLayout(shown.control, l);
            ScreenDevice painted(37, 23, ScreenDevice::kSurface);
            shown.control.PaintMessage(&painted);

            // 45 x 9 is wider than the control, so part of the picture's rect lies off the view
            // and its snapshot stays black; 13 x 17 fits inside.
            const int w = newIsLarger ? 45 : 13, h = newIsLarger ? 9 : 17;
            // Manual mode holds the transition at its start, so OldBitmap stays available to
            // check.
            shown.control.setManual(true);
            shown.control.setPicture(solidBitmap(w, h, 0xff0000));
            shown.control.Execute();
            ASSERT_NE(shown.control.OldBitmap(), nullptr);
            const Rect picture = shown.control.PictureRect();
            Rect source = picture;
            // A stretched picture is shown over the client rect, or the fitted part of it, so the
            // snapshot samples that area scaled down to w x h.
            if (l.stretch) {
                source = l.fine ? TCustomVantuscreen::FitRect(picture, shown.control.ClientRect())
                                : shown.control.ClientRect();
            }
            raster::Bitmap expected(w, h, 0x000000);
            raster::stretchCopy(expected, expected.rect(), painted.screen, source);
            EXPECT_EQ(testing::firstDifference(*shown.control.OldBitmap(), expected), "")
                << l.name << (newIsLarger ? " to a larger picture" : " to a smaller picture");
            // Ends the held transition before the fixture is destroyed.
            shown.control.Stop();
        }
    }
}

TEST(PaintingTest, PropertyWritesAskForARepaintUnlessAPaintIsUnderWay) {
    // Each write changes its property; the view is repainted as a whole.
    struct Case {
        const char* name;
        std::function<void(TCustomVantuscreen&)> write;
    };
    const Case cases[] = {
        {"Center", [](auto& c) { c.setCenter(true); }},
        {"Stretch", [](auto& c) { c.setStretch(true); }},
        {"StretchFine", [](auto& c) { c.setStretchFine(true); }},
        {"BgMode", [](auto& c) { c.setBgMode(bmCentered); }},
        {"BgPicture", [](auto& c) { c.setBgPicture(solidBitmap(2, 2, 0xff0000)); }},
        {"Color", [](auto& c) { c.setColor(0x123456); }},
        {"TransparentPaint", [](auto& c) { c.setTransparentPaint(true); }},
        {"size", [](auto& c) { c.setBounds(0, 0, 30, 20); }},
    };
    // Writes made while the view is drawn to the screen, as a handler of the paint would.
    struct WritingDevice : platform::PaintDevice {
        // Runs the property write from inside the paint, while the control is drawing.
        void drawView(const platform::ViewPixels&, const platform::PixelRect&, bool) override {
            if (write) write(*control);
        }
        TCustomVantuscreen* control = nullptr;
        std::function<void(TCustomVantuscreen&)> write;
    };
    // Keeps only invalidation entries, since the log may hold others.
    const auto repaintRequests = [](const std::vector<std::string>& log) {
        std::vector<std::string> requests;
        for (const std::string& entry : log) {
            if (entry.starts_with("invalidate")) requests.push_back(entry);
        }
        return requests;
    };
    for (const Case& c : cases) {
        for (const bool painting : {false, true}) {
            Shown shown(40, 30, 8, 6);
            // Set before the log is cleared, so this setup's own repaint request is not counted.
            shown.control.setBgPicture(solidBitmap(2, 2, 0x00ff00));
            shown.surface.log.clear();
            if (painting) {
                WritingDevice device;
                device.control = &shown.control;
                device.write = c.write;
                shown.control.PaintMessage(&device);
                // A write made during a paint must not queue another repaint.
                EXPECT_TRUE(repaintRequests(shown.surface.log).empty()) << c.name << " while painting";
            } else {
                c.write(shown.control);
                EXPECT_EQ(repaintRequests(shown.surface.log), std::vector<std::string>{"invalidateAll"})
                    << c.name;
            }
        }
    }
}

// Before any paint the view has no pixels, so the first snapshot is black even with a blue colour
// set.
TEST(PaintingTest, AViewNeverPaintedGivesABlackSnapshot) {
    // The snapshot is the view as painted: before any paint it has no pixels, whatever the
    // control's colour and picture.
    TVantuscreen control;
    control.setBounds(0, 0, 8, 6);
    control.setColor(raster::rgb(0, 0, 255));
    control.setManual(true);
    control.setPicture(solidBitmap(8, 6, 0xff0000));
    control.Execute();
    ASSERT_NE(control.OldBitmap(), nullptr);
    EXPECT_TRUE(testing::isSolid(*control.OldBitmap(), 0x000000));
    // Completes the first transition so the red picture is the one shown.
    control.setProgress(100);
    control.Stop();

    // Painting with no device still renders the view, so the next snapshot holds the red picture.
    control.PaintMessage(nullptr);
    control.setPicture(solidBitmap(8, 6, 0x00ff00));
    control.Execute();
    ASSERT_NE(control.OldBitmap(), nullptr);
    EXPECT_TRUE(testing::isSolid(*control.OldBitmap(), 0xff0000));
    control.Stop();
}

TEST(PaintingTest, SnapshotOfAStretchedViewIsTakenAtThePictureSize) {
    // The 4 x 2 green picture is stretched over 40 x 20. Sampled back at 4 x 2, every pixel of the
    // snapshot is green.
    Shown shown(40, 20, 4, 2);
    shown.control.setStretch(true);
    shown.control.setManual(true);
    shown.control.setPicture(solidBitmap(4, 2, 0xff0000));
    shown.control.Execute();
    ASSERT_NE(shown.control.OldBitmap(), nullptr);
    EXPECT_TRUE(testing::isSolid(*shown.control.OldBitmap(), 0x00ff00));
    shown.control.Stop();
}

TEST(PaintingTest, TransparentPaintMarksOnlyTheKeyColour) {
    // The pixels left out are the host's to draw: the view goes through drawView even where a
    // surface is offered.
    for (const ScreenDevice::Mode way : kBothWays) {
        // The colour equals the key colour, so the background pixels are the ones left out, while
        // the 3 x 3 green picture at 0,0 stays opaque.
        Shown shown(6, 6, 3, 3);
        shown.control.setColor(0x000000);
        shown.control.setTransparentColor(0x000000);
        shown.control.setTransparentPaint(true);
        ScreenDevice device(6, 6, way);
        shown.control.PaintMessage(&device);
        // drawView is used exactly once even in the mode that offers a surface.
        EXPECT_EQ(device.drawn, 1) << way;
        // Reads the raw 32-bit word, alpha byte included.
        const auto word = [&](int x, int y) {
            return *reinterpret_cast<const std::uint32_t*>(device.screen.pixel(x, y));
        };
        // (5, 5) is key-coloured background, left fully transparent; (1, 1) is the picture, opaque
        // green.
        EXPECT_EQ(word(5, 5), 0x00000000u) << way;
        EXPECT_EQ(word(1, 1), 0xff00ff00u) << way;
    }
}

TEST(PaintingTest, PaintsOffTheUserInterfaceThreadAreIgnored) {
    for (const ScreenDevice::Mode way : kBothWays) {
        Shown shown(6, 6, 3, 3);
        shown.control.setColor(0x123456);
        ScreenDevice device(6, 6, way);
        // The paint is made from a second thread and must draw nothing.
        std::thread other([&] { shown.control.PaintMessage(&device); });
        other.join();
        EXPECT_EQ(device.drawn, 0) << way;
        // The screen keeps its untouched fill.
        EXPECT_TRUE(testing::isSolid(device.screen, 0x0f0f0f)) << way;
    }
}

}  // namespace
}  // namespace transition
