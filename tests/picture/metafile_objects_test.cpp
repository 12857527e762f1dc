// The object table, palettes, stock objects and bitmap records.
#include "picture/metafile_checks.h"

namespace {

using namespace metafiletest;

WmfWriter wmf100() { return WmfWriter::placeable(0, 0, 100, 100, 96); }

TEST(MetafileObjects, WmfObjectsTakeTheLowestFreeSlot) {
    WmfWriter w = wmf100();
    w.createBrush(0, kRed);    // slot 0
    w.createBrush(0, kGreen);  // slot 1
    w.deleteObject(0);
    w.createBrush(0, kBlue);   // slot 0 again
    w.createPen(5, 0, 0).selectObject(2);
    w.selectObject(0).rectangle(0, 0, 50, 100);
    w.selectObject(1).rectangle(50, 0, 100, 100);
    const picture::MetafileImage image = play(w.finish());
    EXPECT_EQ(at(image, 25, 50), kBlue);
    EXPECT_EQ(at(image, 75, 50), kGreen);
}

TEST(MetafileObjects, EmfObjectsAnywhereInTheLargestTable) {
    // The header declares every slot; the file uses its last one, a never used one in the middle
    // (selecting it changes nothing) and one after deleting the last.
    EmfWriter w(2646, 2646, 960, 254, 65535);
    w.createBrush(65534, 0, kRed).selectObject(65534).selectObject(0x80000008u);
    w.selectObject(30000).rectangle(0, 0, 50, 100);
    w.deleteObject(65534).deleteObject(40000).createBrush(3, 0, kGreen).selectObject(3);
    w.rectangle(50, 0, 100, 100);
    const picture::MetafileImage image = play(w.finish());
    EXPECT_EQ(at(image, 25, 50), kRed);
    EXPECT_EQ(at(image, 75, 50), kGreen);
}

TEST(MetafileObjects, DeletingTheSelectedObjectKeepsItInUse) {
    WmfWriter w = wmf100();
    solidFill(w, kRed).deleteObject(0).rectangle(0, 0, 100, 100);
    EXPECT_EQ(at(play(w.finish()), 50, 50), kRed);
}

TEST(MetafileObjects, PaletteIndexColoursFollowTheSelectedPalette) {
    WmfWriter w = wmf100();
    w.createPalette({kBlack, kGreen, kBlack, kRed}).selectPalette(0);
    w.createBrush(0, 0x01000003).selectObject(1).createPen(5, 0, 0).selectObject(2);
    w.rectangle(0, 0, 100, 100);
    EXPECT_EQ(at(play(w.finish()), 50, 50), kRed);
}

TEST(MetafileObjects, EmfStockObjects) {
    EmfWriter w(2646, 2646);
    w.selectObject(0x80000004u).selectObject(0x80000008u).rectangle(0, 0, 50, 100);  // black, no pen
    w.selectObject(0x80000000u).rectangle(50, 0, 100, 100);                           // white
    const picture::MetafileImage image = play(w.finish());
    EXPECT_EQ(at(image, 25, 50), kBlack);
    EXPECT_EQ(at(image, 75, 50), kWhite);
}

// A 2 x 2 bitmap: red, green on top; blue, white below.
std::uint32_t quadrant(int x, int y) {
    static const std::uint32_t rgb[2][2] = {{0xFF0000, 0x00FF00}, {0x0000FF, 0xFFFFFF}};
    return rgb[y][x];
}

void expectQuadrants(const picture::MetafileImage& image) {
    EXPECT_EQ(at(image, 25, 25), kRed);
    EXPECT_EQ(at(image, 75, 25), kGreen);
    EXPECT_EQ(at(image, 25, 75), kBlue);
    EXPECT_EQ(at(image, 75, 75), kWhite);
}

TEST(MetafileBitmaps, StretchedDibsOfEveryDepth) {
    const std::vector<std::uint32_t> palette{0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
    auto index = [](int x, int y) { return std::uint32_t(y * 2 + x); };
    struct Case {
        const char* name;
        Bytes dib;
    } cases[] = {
        {"24-bit", testsupport::makeDib(2, 2, 24, {}, quadrant)},
        {"32-bit", testsupport::makeDib(2, 2, 32, {}, quadrant)},
        {"24-bit top-down", testsupport::makeDib(2, 2, 24, {}, quadrant, true)},
        {"8-bit", testsupport::makeDib(2, 2, 8, palette, index)},
        {"4-bit", testsupport::makeDib(2, 2, 4, palette, index)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectQuadrants(play(wmf100().stretchDib(0, 0, 100, 100, c.dib, 2, 2).finish()));
        expectQuadrants(play(EmfWriter(2646, 2646).stretchDib(0, 0, 100, 100, c.dib, 2, 2).finish()));
    }
}

TEST(MetafileBitmaps, OneBitDibUsesItsColourTable) {
    const Bytes dib = testsupport::makeDib(2, 1, 1, {0x0000FF, 0xFFFF00},
                                           [](int x, int) { return std::uint32_t(x); });
    const picture::MetafileImage image = play(wmf100().stretchDib(0, 0, 100, 100, dib, 2, 1).finish());
    EXPECT_EQ(at(image, 25, 50), kBlue);
    EXPECT_EQ(at(image, 75, 50), colorRef(255, 255, 0));
}

TEST(MetafileBitmaps, RunLengthDibLeavesSkippedPixelsAlone) {
    // RLE8, 4 x 2: the bottom row is two red then (end of line); the top row is a delta past
    // two pixels, then two green.
    Bytes dib;
    testsupport::put32(dib, 40);
    testsupport::put32(dib, 4);
    testsupport::put32(dib, 2);
    testsupport::put16(dib, 1);
    testsupport::put16(dib, 8);
    testsupport::put32(dib, 1);  // BI_RLE8
    for (int i = 0; i < 3; ++i) testsupport::put32(dib, 0);
    testsupport::put32(dib, 2);
    testsupport::put32(dib, 0);
    testsupport::put32(dib, 0xFF0000);
    testsupport::put32(dib, 0x00FF00);
    for (int b : {2, 0, 0, 0, 0, 2, 2, 0, 2, 1, 0, 1}) dib.push_back(std::uint8_t(b));
    const picture::MetafileImage image = play(wmf100().stretchDib(0, 0, 100, 100, dib, 4, 2).finish());
    EXPECT_EQ(at(image, 12, 75), kRed);
    EXPECT_EQ(at(image, 37, 75), kRed);
    EXPECT_EQ(at(image, 62, 75), kBackground);  // end of line: the rest is skipped
    EXPECT_EQ(at(image, 12, 25), kBackground);  // delta
    EXPECT_EQ(at(image, 62, 25), kGreen);
    EXPECT_EQ(at(image, 87, 25), kGreen);

    // With a raster operation too: ANDed onto white, skipped pixels stay white.
    WmfWriter anded = wmf100();
    solidFill(anded, kWhite).rectangle(-1, -1, 101, 101);
    anded.stretchDib(0, 0, 100, 100, dib, 4, 2, 0x008800C6);
    const picture::MetafileImage masked = play(anded.finish());
    EXPECT_EQ(at(masked, 12, 75), kRed);
    EXPECT_EQ(at(masked, 62, 75), kWhite);
    EXPECT_EQ(at(masked, 12, 25), kWhite);
    EXPECT_EQ(at(masked, 87, 25), kGreen);
}

TEST(MetafileBitmaps, RasterOperationsCombineWithThePicture) {
    // White under a bitmap ANDed onto it: the bitmap's colours; then XOR of the same bitmap
    // turns them black.
    const Bytes dib = testsupport::makeDib(2, 2, 24, {}, quadrant);
    WmfWriter w = wmf100();
    solidFill(w, kWhite).rectangle(-1, -1, 101, 101);
    w.stretchDib(0, 0, 100, 50, dib, 2, 2, 0x008800C6);  // SRCAND
    w.stretchDib(0, 50, 100, 50, dib, 2, 2, 0x00660046);  // SRCINVERT on white
    const picture::MetafileImage image = play(w.finish());
    EXPECT_EQ(at(image, 25, 12), kRed);
    EXPECT_EQ(at(image, 75, 37), kWhite);
    EXPECT_EQ(at(image, 25, 62), colorRef(0, 255, 255));  // white XOR red
    EXPECT_EQ(at(image, 75, 87), kBlack);                 // white XOR white
}

TEST(MetafileBitmaps, DibPatternBrushTilesItsBitmap) {
    const Bytes dib = testsupport::makeDib(2, 2, 24, {}, [](int x, int y) {
        return (x + y) % 2 ? 0xFF0000u : 0x0000FFu;
    });
    WmfWriter w = wmf100();
    w.dibPatternBrush(dib).selectObject(0).createPen(5, 0, 0).selectObject(1);
    w.rectangle(10, 10, 90, 90);
    const picture::MetafileImage image = play(w.finish());
    const int red = countColor(image, kRed, 10, 10, 90, 90);
    const int blue = countColor(image, kBlue, 10, 10, 90, 90);
    EXPECT_EQ(red + blue, 80 * 80);
    EXPECT_NEAR(red, blue, 80);
    EXPECT_NE(at(image, 50, 50), at(image, 51, 50));
}

}  // namespace
