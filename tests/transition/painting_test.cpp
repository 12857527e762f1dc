#include <gtest/gtest.h>

#include <functional>

#include "control_fixture.h"

namespace transition {
namespace {

using raster::Rect;
using testing::RecordingSurface;
using testing::solidBitmap;

TEST(PaintingTest, FitRectKeepsProportionsCentred) {
    struct Case {
        Rect src, bounds, fitted;
    };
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

TEST(PaintingTest, CentredPictureRectAndItsInvalidation) {
    Shown shown(800, 600, 640, 480);
    shown.control.setCenter(true);
    EXPECT_EQ(shown.control.PictureRect(), (Rect{80, 60, 720, 540}));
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

TEST(PaintingTest, ViewIsAssembledFromColourBackgroundAndFrame) {
    Shown shown(20, 10, 4, 2);
    shown.control.setColor(0x0000ff);
    raster::Bitmap tile = solidBitmap(3, 3, 0xff0000);
    shown.control.setBgPicture(tile);
    shown.control.setBgMode(bmCentered);
    shown.control.setCenter(true);
    shown.control.PaintMessage(nullptr);
    const raster::Bitmap32& view = shown.control.PaintBuffer();
    ASSERT_EQ(view.size(), (raster::Size{20, 10}));
    EXPECT_EQ(view.pixelColor(0, 0), 0x0000ffu);             // colour
    EXPECT_EQ(view.pixelColor(8, 3), 0xff0000u);             // centred background (8..11, 3..6)
    EXPECT_EQ(view.pixelColor(8, 4), 0x00ff00u);             // centred frame (8..12, 4..6)
    EXPECT_EQ(view.pixelColor(12, 4), 0x0000ffu);

    // A background larger than the control is centred with negative offsets.
    shown.control.setBgPicture(solidBitmap(30, 30, 0xff0000));
    shown.control.clearPicture();
    shown.control.Clear();
    shown.control.PaintMessage(nullptr);
    EXPECT_EQ(view.pixelColor(0, 0), 0xff0000u);
    EXPECT_EQ(view.pixelColor(19, 9), 0xff0000u);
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
    const Case cases[] = {
        // Tiled from the top-left corner; the last tile is cut at the edge (7 x 5 view).
        {bmTiled, 0, 0, 0x0000ff}, {bmTiled, 3, 0, 0x00ff00}, {bmTiled, 4, 3, 0xff0000},
        {bmTiled, 5, 3, 0xffffff}, {bmTiled, 6, 4, 0x0000ff},
        // Stretched over the whole view: each tile pixel becomes a block of it.
        {bmStretched, 0, 0, 0x0000ff}, {bmStretched, 2, 1, 0x0000ff}, {bmStretched, 6, 0, 0x00ff00},
        {bmStretched, 0, 4, 0xff0000}, {bmStretched, 6, 4, 0xffffff},
    };
    for (const Case& c : cases) {
        RecordingSurface surface;
        TVantuscreen control;
        control.setSurface(&surface);
        control.setBounds(0, 0, 7, 5);
        control.setBgPicture(tile);
        control.setBgMode(c.mode);
        control.PaintMessage(nullptr);
        EXPECT_EQ(control.PaintBuffer().pixelColor(c.x, c.y), c.color)
            << "mode " << c.mode << " at " << c.x << "," << c.y;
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
        void drawView(const platform::ViewPixels&, const platform::PixelRect&, bool) override {
            if (write) write(*control);
        }
        TCustomVantuscreen* control = nullptr;
        std::function<void(TCustomVantuscreen&)> write;
    };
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
            shown.control.setBgPicture(solidBitmap(2, 2, 0x00ff00));
            shown.surface.log.clear();
            if (painting) {
                WritingDevice device;
                device.control = &shown.control;
                device.write = c.write;
                shown.control.PaintMessage(&device);
                EXPECT_TRUE(repaintRequests(shown.surface.log).empty()) << c.name << " while painting";
            } else {
                c.write(shown.control);
                EXPECT_EQ(repaintRequests(shown.surface.log), std::vector<std::string>{"invalidateAll"})
                    << c.name;
            }
        }
    }
}

TEST(PaintingTest, SnapshotOfAStretchedViewIsTakenAtThePictureSize) {
    Shown shown(40, 20, 4, 2);
    shown.control.setStretch(true);
    shown.control.PaintMessage(nullptr);
    shown.control.setManual(true);
    shown.control.setPicture(solidBitmap(4, 2, 0xff0000));
    shown.control.Execute();
    ASSERT_NE(shown.control.OldBitmap(), nullptr);
    EXPECT_TRUE(testing::isSolid(*shown.control.OldBitmap(), 0x00ff00));
    shown.control.Stop();
}

TEST(PaintingTest, TransparentPaintMarksOnlyTheKeyColour) {
    Shown shown(6, 6, 3, 3);
    shown.control.setColor(0x000000);
    shown.control.setTransparentColor(0x000000);
    shown.control.setTransparentPaint(true);
    shown.control.PaintMessage(nullptr);
    const raster::Bitmap32& view = shown.control.PaintBuffer();
    const auto word = [&](int x, int y) { return *reinterpret_cast<const std::uint32_t*>(view.pixel(x, y)); };
    EXPECT_EQ(word(5, 5) >> 24, 0u);
    EXPECT_EQ(word(1, 1) >> 24, 0xffu);
}

TEST(PaintingTest, PaintsOffTheUserInterfaceThreadAreIgnored) {
    Shown shown(6, 6, 3, 3);
    shown.control.setColor(0x123456);
    std::thread other([&] { shown.control.PaintMessage(nullptr); });
    other.join();
    EXPECT_NE(shown.control.PaintBuffer().pixelColor(5, 5), 0x123456u);
}

}  // namespace
}  // namespace transition
