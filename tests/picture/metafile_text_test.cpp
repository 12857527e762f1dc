// Text records: colour, alignment to the reference point, background, opaque rectangles,
// scaling with the mapping.
#include "picture/metafile_checks.h"

namespace {

using namespace metafiletest;

constexpr int TA_TOP = 0, TA_RIGHT = 2, TA_CENTER = 6, TA_BOTTOM = 8, TA_BASELINE = 24;

// "HHH" in a 20-pixel Arial at (100, 50) of a 200 x 100 picture, red on a transparent
// background, with the given alignment.
picture::MetafileImage wmfText(int align, int bkMode = 1, int fontHeight = -20,
                                const std::string& text = "HHH") {
    WmfWriter w = WmfWriter::placeable(0, 0, 200, 100, 96);
    w.createFont(fontHeight, "Arial").selectObject(0);
    w.setTextColor(kRed).setBkColor(kGreen).setBkMode(bkMode).setTextAlign(align);
    w.textOut(100, 50, text);
    return play(w.finish());
}

TEST(MetafileText, TextIsDrawnInTheTextColour) {
    const picture::MetafileImage image = wmfText(TA_TOP);
    const Box ink = inkBox(image, kBackground);
    EXPECT_GT(ink.right - ink.left, 20);
    EXPECT_GT(countColor(image, kRed, ink.left, ink.top, ink.right, ink.bottom), 20);
    // Antialiased edges blend red into the background, nothing else: green and blue keep
    // the background's proportion.
    int blends = 0;
    for (int y = ink.top; y < ink.bottom; ++y)
        for (int x = ink.left; x < ink.right; ++x) {
            const std::uint32_t c = at(image, x, y);
            blends += std::abs(int(c >> 8 & 0xFF) - int(c >> 16 & 0xFF) * 0x40 / 0x60) > 2;
        }
    EXPECT_EQ(blends, 0);
}

TEST(MetafileText, AlignmentPlacesTheTextAroundTheReferencePoint) {
    const Box left = inkBox(wmfText(TA_TOP), kBackground);
    const Box right = inkBox(wmfText(TA_RIGHT), kBackground);
    const Box center = inkBox(wmfText(TA_CENTER), kBackground);
    const Box baseline = inkBox(wmfText(TA_BASELINE), kBackground);
    const Box bottom = inkBox(wmfText(TA_BOTTOM), kBackground);

    EXPECT_NEAR(left.left, 100, 3);       // starts at the point
    EXPECT_NEAR(right.right, 100, 3);     // ends at it
    EXPECT_NEAR((center.left + center.right) / 2.0, 100, 2);
    EXPECT_GT(left.top, 50);              // the cell's top at the point: H starts lower
    EXPECT_LT(left.top, 50 + 8);
    EXPECT_NEAR(baseline.bottom, 50, 1);  // H sits on the baseline
    EXPECT_LT(bottom.bottom, 50 - 2);     // the descent lies below H
    EXPECT_GT(bottom.bottom, 50 - 8);
    // Capital H of a 20-pixel em is about 14 pixels tall wherever it is put.
    for (const Box& b : {left, right, center, baseline, bottom}) EXPECT_NEAR(b.bottom - b.top, 14, 2);
}

TEST(MetafileText, OpaqueBackgroundFillsTheCharacterCell) {
    const picture::MetafileImage image = wmfText(TA_TOP, 2);
    const int green = countColor(image, kGreen, 0, 0, 200, 100);
    // The cell: about 23 pixels high (ascent plus descent) and the text's width, less the
    // letters.
    EXPECT_GT(green, 15 * 30);
    const Box cell = inkBox(image, kBackground);
    EXPECT_NEAR(cell.left, 100, 1);
    EXPECT_NEAR(cell.top, 50, 1);
    EXPECT_NEAR(cell.bottom - cell.top, 23, 1);
    EXPECT_EQ(at(image, 101, 51), kGreen);  // top-left corner of the cell, beside the H
    EXPECT_EQ(at(image, 50, 50), kBackground);
}

TEST(MetafileText, CellHeightsAndEmHeightsDiffer) {
    // A positive height is the cell (ascent + descent), about 12% more than the em in Arial.
    auto capital = [](int height) {
        WmfWriter w = WmfWriter::placeable(0, 0, 300, 200, 96);
        w.createFont(height, "Arial").selectObject(0).setTextColor(kRed).setBkMode(1);
        w.setTextAlign(TA_BASELINE).textOut(20, 150, "H");
        const Box b = inkBox(play(w.finish()), kBackground);
        return b.bottom - b.top;
    };
    const int em = capital(-100);
    const int cell = capital(100);
    EXPECT_NEAR(em, 70, 2);
    EXPECT_NEAR(double(cell) / em, 1 / 1.117, 0.03);
}

TEST(MetafileText, ExtTextOutOpaqueRectangleWithoutText) {
    WmfWriter w = WmfWriter::placeable(0, 0, 100, 100, 96);
    w.setBkColor(kGreen).extTextOut(0, 0, 2, {10, 20, 60, 40}, "");
    const picture::MetafileImage image = play(w.finish());
    EXPECT_EQ(at(image, 30, 30), kGreen);
    EXPECT_EQ(at(image, 5, 30), kBackground);
    EXPECT_EQ(at(image, 30, 45), kBackground);
}

TEST(MetafileText, ExtTextOutAdvancesAndClipping) {
    // Wide advances spread three characters over 60 pixels; the clip cuts off the last one.
    WmfWriter spread = WmfWriter::placeable(0, 0, 200, 100, 96);
    spread.createFont(-20, "Arial").selectObject(0).setTextColor(kRed).setBkMode(1);
    spread.extTextOut(20, 30, 0, {}, "III", {30, 30, 30});
    const Box wide = inkBox(play(spread.finish()), kBackground);
    EXPECT_NEAR(wide.right - wide.left, 63, 4);

    WmfWriter clipped = WmfWriter::placeable(0, 0, 200, 100, 96);
    clipped.createFont(-20, "Arial").selectObject(0).setTextColor(kRed).setBkMode(1);
    clipped.extTextOut(20, 30, 4, {0, 0, 70, 100}, "III", {30, 30, 30});
    const Box cut = inkBox(play(clipped.finish()), kBackground);
    EXPECT_LE(cut.right, 70);
    EXPECT_NEAR(cut.right - cut.left, 33, 4);
}

TEST(MetafileText, FontsScaleWithTheMapping) {
    // The same 20-unit font under a window twice the picture is half as tall.
    WmfWriter w = WmfWriter::placeable(0, 0, 200, 100, 96);
    w.setWindowExt(400, 200).createFont(-40, "Arial").selectObject(0);
    w.setTextColor(kRed).setBkMode(1).setTextAlign(TA_BASELINE).textOut(200, 100, "HHH");
    const Box half = inkBox(play(w.finish()), kBackground);
    EXPECT_NEAR(half.bottom - half.top, 14, 2);
    EXPECT_NEAR(half.left, 100, 3);
    EXPECT_NEAR(half.bottom, 50, 1);

    // A window flipped upwards keeps the text upright.
    WmfWriter up = WmfWriter::placeable(0, 0, 200, 100, 96);
    up.setWindowOrg(0, 100).setWindowExt(200, -100).createFont(-20, "Arial").selectObject(0);
    up.setTextColor(kRed).setBkMode(1).setTextAlign(TA_BASELINE).textOut(100, 50, "T");
    const picture::MetafileImage upright = play(up.finish());
    const Box t = inkBox(upright, kBackground);
    // The bar of the T is at the top: its top row is wider than its bottom row.
    EXPECT_GT(countOther(upright, kBackground, 0, t.top, 200, t.top + 1),
              countOther(upright, kBackground, 0, t.bottom - 1, 200, t.bottom));
}

TEST(MetafileText, EscapementTurnsTheBaseline) {
    WmfWriter w = WmfWriter::placeable(0, 0, 200, 200, 96);
    w.createFont(-20, "Arial", 400, 900).selectObject(0);  // 90 degrees counter-clockwise
    w.setTextColor(kRed).setBkMode(1).setTextAlign(TA_BASELINE).textOut(100, 150, "HHHHH");
    const Box b = inkBox(play(w.finish()), kBackground);
    EXPECT_GT(b.bottom - b.top, 50);  // runs upwards
    EXPECT_LT(b.right - b.left, 20);
    EXPECT_NEAR(b.bottom, 150, 3);
    EXPECT_NEAR(b.right, 100, 2);  // the letters stand to the left of an upward baseline
}

TEST(MetafileText, EmfWideTextAndCentring) {
    EmfWriter w(5292, 2646);  // 200 x 100
    w.createFont(1, -20, u"Times New Roman").selectObject(1).setTextColor(kBlue).setBkMode(1);
    w.setTextAlign(TA_CENTER | TA_BASELINE).extTextOutW(100, 60, u"\u00c5\u00c5\u00c5");
    const picture::MetafileImage image = play(w.finish());
    const Box b = inkBox(image, kBackground);
    EXPECT_NEAR((b.left + b.right) / 2.0, 100, 2);
    EXPECT_NEAR(b.bottom, 60, 1);
    EXPECT_GT(b.bottom - b.top, 15);  // the ring above the A
    EXPECT_GT(countColor(image, kBlue, 0, 0, 200, 100), 20);
}

TEST(MetafileText, TextWithoutGuiApplicationIsLeftOut) {
    // Covered by playMetafile's contract; here only that text records never fail a file.
    const picture::MetafileImage image = wmfText(TA_TOP, 1, -20, std::string(300, 'x'));
    EXPECT_EQ(image.width, 200);
}

}  // namespace
