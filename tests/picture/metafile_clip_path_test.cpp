// Clip rectangles and regions, saved clips, and EMF path brackets.
#include "picture/metafile_checks.h"

namespace {

using namespace metafiletest;

// Each case draws a red rectangle much larger than the 100 x 100 picture after setting up a clip,
// so red marks exactly what the clip lets through and the background shows what it keeps out.
TEST(MetafileClip, RectanglesLimitWhatIsDrawn) {
    struct Case {
        const char* name;
        std::function<void(WmfWriter&)> clip;
        // Points expected red and points expected to keep the background; clip edges exclude their
        // right and bottom sides, so in the exclude case (60, 50) is red but (59, 59) is
        // untouched.
        std::vector<std::pair<int, int>> red, untouched;
    } cases[] = {
        {"intersect", [](WmfWriter& w) { w.intersectClipRect(0, 0, 50, 100); },
         {{25, 50}, {49, 99}}, {{51, 50}, {75, 50}}},
        {"exclude", [](WmfWriter& w) { w.excludeClipRect(40, 40, 60, 60); },
         {{20, 20}, {39, 50}, {60, 50}}, {{40, 40}, {50, 50}, {59, 59}}},
        {"intersect twice", [](WmfWriter& w) {
             // Only the overlap 40..60 of the two rectangles remains, so (50, 50) is red and the
             // points on either side are not.
             w.intersectClipRect(0, 0, 60, 60).intersectClipRect(40, 40, 100, 100);
         },
         {{50, 50}}, {{30, 30}, {70, 70}}},
        {"restored with the state", [](WmfWriter& w) {
             // RestoreDc(-1) brings back the state from before the intersect, so the whole picture
             // ends red.
             w.saveDc().intersectClipRect(0, 0, 10, 10).restoreDc(-1);
         },
         {{50, 50}, {95, 95}}, {}},
        {"scaled by the window", [](WmfWriter& w) {
             // A 200-unit window over 100 pixels halves the scale: the logical clip 0..100 covers
             // only pixels 0..50.
             w.setWindowExt(200, 200).intersectClipRect(0, 0, 100, 200);
         },
         {{25, 50}}, {{75, 50}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WmfWriter w = WmfWriter::placeable(0, 0, 100, 100, 96);
        c.clip(w);
        // The rectangle covers the whole picture in every case, so only the clip decides which
        // pixels turn red.
        solidFill(w, kRed).rectangle(-1000, -1000, 1000, 1000);
        const picture::MetafileImage image = play(w.finish());
        for (auto [x, y] : c.red) EXPECT_EQ(at(image, x, y), kRed) << x << "," << y;
        for (auto [x, y] : c.untouched) EXPECT_EQ(at(image, x, y), kBackground) << x << "," << y;
    }
}

TEST(MetafileClip, WmfRegionObjectsBecomeTheClip) {
    // CreateRegion with one scan of one rectangle (0, 0)-(50, 50), then SelectClipRgn; a
    // second region selected with SelectObject replaces it.
    auto region = [](int left, int top, int right, int bottom) {
        Bytes b;
        for (int v : {0, 6, 0, 0, 0, 1, 2, left, top, right, bottom, 2, top, bottom, left, right, 2})
            testsupport::put16(b, v);
        return b;
    };
    WmfWriter w = WmfWriter::placeable(0, 0, 100, 100, 96);
    // The first region takes object slot 0 and is then made the clip.
    w.bytes(0x06FF, region(0, 0, 50, 50)).record(0x012C, {0});
    solidFill(w, kRed).rectangle(0, 0, 100, 100);  // brush 1, pen 2
    // The second region takes slot 3, after the brush and pen; selecting it replaces the first
    // clip, so the blue fill reaches only (60, 60)-(100, 100).
    w.bytes(0x06FF, region(60, 60, 100, 100)).selectObject(3);
    w.createBrush(0, kBlue).selectObject(4).rectangle(0, 0, 100, 100);
    const picture::MetafileImage image = play(w.finish());
    EXPECT_EQ(at(image, 25, 25), kRed);
    EXPECT_EQ(at(image, 75, 25), kBackground);
    EXPECT_EQ(at(image, 25, 75), kBackground);
    EXPECT_EQ(at(image, 80, 80), kBlue);
}

TEST(MetafileClip, EmfRegionsSelectedInDeviceUnits) {
    // 2646 hundredths of a millimetre at 96 dpi is 100 pixels each way.
    EmfWriter w(2646, 2646);
    solidFill(w, kRed);
    // Device units are not changed by the logical mapping.
    w.setMapMode(8).setWindowExt(2, 2).setViewportExt(1, 1);
    // Region rectangles are in device pixels, so these are 0..30 and 70..100 on screen even though
    // a logical unit is now half a pixel; the 200-unit rectangle then covers exactly 100 pixels.
    w.selectClipRegion(5, {{{0, 0, 30, 30}, {70, 70, 100, 100}}});
    w.rectangle(0, 0, 200, 200);
    // Subtracting 0..10 from the current clip keeps the earlier red at (5, 5) while blue fills the
    // rest of both squares.
    w.selectClipRegion(4, {{{0, 0, 10, 10}}});  // RGN_DIFF
    w.createBrush(2, 0, kBlue).selectObject(2).rectangle(0, 0, 200, 200);
    w.selectClipRegion(5, {});                  // no clip any more
    // With the clip gone, logical 90..200 by 0..20 maps to pixels 45..100 by 0..10, so (95, 5),
    // outside both squares, turns green.
    w.createBrush(3, 0, kGreen).selectObject(3).rectangle(90, 0, 200, 20);
    const picture::MetafileImage image = play(w.finish());
    EXPECT_EQ(at(image, 5, 5), kRed);
    EXPECT_EQ(at(image, 20, 20), kBlue);
    EXPECT_EQ(at(image, 85, 85), kBlue);
    EXPECT_EQ(at(image, 50, 50), kBackground);
    EXPECT_EQ(at(image, 95, 5), kGreen);
}

TEST(MetafilePath, FillStrokeAndClipWithPaths) {
    auto triangle = [](EmfWriter& w) {
        w.beginPath().moveTo(10, 90).lineTo(50, 10).lineTo(90, 90).closeFigure().endPath();
    };
    {
        EmfWriter w(2646, 2646);
        solidFill(w, kRed);
        triangle(w);
        w.fillPath();
        const picture::MetafileImage image = play(w.finish());
        EXPECT_EQ(at(image, 50, 60), kRed);
        EXPECT_EQ(at(image, 15, 20), kBackground);
    }
    {
        // Drawing inside the bracket only builds the path: a stroke leaves the inside alone.
        EmfWriter w(2646, 2646);
        // A red brush is selected, but strokePath only draws the outline with the 3-wide blue pen,
        // so no red may appear anywhere.
        w.createBrush(1, 0, kRed).selectObject(1).createPen(2, 0, 3, kBlue).selectObject(2);
        triangle(w);
        w.strokePath();
        const picture::MetafileImage image = play(w.finish());
        EXPECT_EQ(at(image, 50, 60), kBackground);
        // (50, 89) lies within the pen's width around the bottom edge at y = 90.
        EXPECT_EQ(at(image, 50, 89), kBlue);
        EXPECT_EQ(countColor(image, kRed, 0, 0, 100, 100), 0);
    }
    {
        // A path of shapes as the clip.
        EmfWriter w(2646, 2646);
        // The ellipse inscribed in the picture becomes the clip: (50, 2) near the top of the
        // circle is inside, while the corners are not.
        w.beginPath().ellipse(0, 0, 100, 100).endPath().selectClipPath(5);
        solidFill(w, kRed).rectangle(0, 0, 100, 100);
        const picture::MetafileImage image = play(w.finish());
        EXPECT_EQ(at(image, 50, 50), kRed);
        EXPECT_EQ(at(image, 50, 2), kRed);
        EXPECT_EQ(at(image, 3, 3), kBackground);
        EXPECT_EQ(at(image, 97, 97), kBackground);
    }
}

}  // namespace
