// Picture sizes and the mapping of logical units: headers, map modes, window and viewport,
// world transforms, saved states.
#include "picture/metafile_checks.h"

namespace {

using namespace metafiletest;

TEST(MetafileSize, PlaceableHeaderBoundsAtItsUnitsPerInch) {
    struct Case {
        int left, top, right, bottom, inch, width, height;
    } cases[] = {
        {0, 0, 1440, 720, 1440, 96, 48},    // twips: one inch by half an inch
        {100, 200, 200, 300, 96, 100, 100},  // offset bounds
        {0, 0, 254, 127, 254, 96, 48},       // a tenth of a millimetre per unit
        {500, 500, 0, 0, 96, 500, 500},      // corners in either order
    };
    for (const Case& c : cases) {
        const picture::MetafileImage image =
            play(WmfWriter::placeable(c.left, c.top, c.right, c.bottom, c.inch).finish());
        EXPECT_EQ(image.width, c.width) << c.right << "x" << c.bottom << " at " << c.inch;
        EXPECT_EQ(image.height, c.height);
        EXPECT_EQ(image.bgr.size(), std::size_t(c.width) * std::size_t(c.height) * 3);
        EXPECT_EQ(at(image, c.width / 2, c.height / 2), kBackground);
    }
}

TEST(MetafileSize, PlainWmfTakesItsFirstWindow) {
    WmfWriter w = WmfWriter::plain();
    w.setMapMode(8).setWindowOrg(-50, -20).setWindowExt(120, 80);
    solidFill(w, kRed).rectangle(-50, -20, 10, 20);
    const picture::MetafileImage image = play(w.finish());
    EXPECT_EQ(image.width, 120);
    EXPECT_EQ(image.height, 80);
    EXPECT_EQ(at(image, 30, 20), kRed);
    EXPECT_EQ(at(image, 90, 60), kBackground);

    // Without a window there is no size to play at.
    picture::MetafileImage none;
    const Bytes sizeless = solidFill(WmfWriter::plain().objects(4), kRed).rectangle(0, 0, 9, 9).finish();
    EXPECT_FALSE(picture::playMetafile(sizeless.data(), sizeless.size(), kBackground, none));
}

TEST(MetafileSize, EmfFrameAtItsDeviceResolution) {
    // 50.8 x 25.4 mm: two inches by one.
    const picture::MetafileImage image = play(EmfWriter(5080, 2540).finish());
    EXPECT_EQ(image.width, 192);
    EXPECT_EQ(image.height, 96);

    // A 192-dpi reference device: device pixel 100 is half-way across a one-inch frame.
    EmfWriter w(2540, 2540, 1920, 254);
    solidFill(w, kRed).rectangle(0, 0, 96, 96);
    const picture::MetafileImage fine = play(w.finish());
    ASSERT_EQ(fine.width, 96);
    EXPECT_EQ(at(fine, 20, 20), kRed);
    EXPECT_EQ(at(fine, 46, 46), kRed);
    EXPECT_EQ(at(fine, 50, 50), kBackground);
}

TEST(MetafileSize, HugePicturesAreScaledDownToTheCap) {
    const picture::MetafileImage image =
        play(WmfWriter::placeable(0, 0, 30000, 15000, 96).finish());
    EXPECT_LE(image.width, 8192);
    EXPECT_LE(std::int64_t(image.width) * image.height, std::int64_t(8192) * 4096);
    EXPECT_NEAR(double(image.width) / image.height, 2.0, 0.01);
}

// A 100 x 100 picture whose records draw a 50 x 50 logical square at (0, 0) after `map`.
template <typename Map>
picture::MetafileImage wmfSquare(Map map) {
    WmfWriter w = WmfWriter::placeable(0, 0, 100, 100, 96);
    map(w);
    solidFill(w, kRed).rectangle(0, 0, 50, 50);
    return play(w.finish());
}

TEST(MetafileMapping, WindowAndViewportScaleAndMoveTheDrawing) {
    struct Case {
        const char* name;
        std::function<void(WmfWriter&)> map;
        Box expected;  // where the red square lands
    } cases[] = {
        {"identity", [](WmfWriter&) {}, {0, 0, 50, 50}},
        {"window twice as large", [](WmfWriter& w) { w.setWindowExt(200, 200); }, {0, 0, 25, 25}},
        {"window origin moved",
         [](WmfWriter& w) { w.setWindowOrg(-20, -10); },
         {20, 10, 70, 60}},
        {"window flipped upwards",
         [](WmfWriter& w) { w.setWindowOrg(0, 100).setWindowExt(100, -100); },
         {0, 50, 50, 100}},
        {"viewport half size",
         [](WmfWriter& w) { w.setViewportExt(50, 50); },
         {0, 0, 25, 25}},
        {"viewport origin",
         [](WmfWriter& w) { w.setViewportOrg(30, 40); },
         {30, 40, 80, 90}},
        {"isotropic keeps squares square",
         [](WmfWriter& w) { w.setMapMode(7).setWindowExt(100, 200); },
         {0, 0, 25, 25}},
        {"anisotropic stretches",
         [](WmfWriter& w) { w.setMapMode(8).setWindowExt(100, 200); },
         {0, 0, 50, 25}},
        {"text mode ignores extents",
         [](WmfWriter& w) { w.setMapMode(1).setWindowExt(400, 400); },
         {0, 0, 50, 50}},
        {"saved state restored",
         [](WmfWriter& w) { w.saveDc().setWindowExt(400, 400).restoreDc(-1); },
         {0, 0, 50, 50}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Box b = inkBox(wmfSquare(c.map), kBackground);
        EXPECT_NEAR(b.left, c.expected.left, 1);
        EXPECT_NEAR(b.top, c.expected.top, 1);
        EXPECT_NEAR(b.right, c.expected.right, 1);
        EXPECT_NEAR(b.bottom, c.expected.bottom, 1);
    }
}

TEST(MetafileMapping, EmfFixedMapModesAndWorldTransform) {
    // One inch square at 96 dpi, one logical unit a device pixel by default.
    struct Case {
        const char* name;
        std::function<void(EmfWriter&)> draw;
        Box expected;
    } cases[] = {
        {"device pixels", [](EmfWriter& w) { w.rectangle(10, 20, 40, 60); }, {10, 20, 40, 60}},
        {"tenths of a millimetre, y upwards",
         [](EmfWriter& w) { w.setMapMode(2).rectangle(0, 0, 127, -254); },  // 12.7 x 25.4 mm
         {0, 0, 48, 96}},
        {"twips", [](EmfWriter& w) { w.setMapMode(6).rectangle(0, 0, 720, -360); }, {0, 0, 48, 24}},
        {"world transform scales and moves",
         [](EmfWriter& w) { w.setWorldTransform(2, 0, 0, 2, 10, 5).rectangle(0, 0, 20, 20); },
         {10, 5, 50, 45}},
        {"world transform after the window",
         [](EmfWriter& w) {
             w.setMapMode(8).setWindowExt(2, 2).setViewportExt(1, 1);
             w.setWorldTransform(1, 0, 0, 1, 20, 20).rectangle(0, 0, 40, 40);
         },
         {10, 10, 30, 30}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EmfWriter w(2540, 2540);
        solidFill(w, kRed);
        c.draw(w);
        const Box b = inkBox(play(w.finish()), kBackground);
        EXPECT_NEAR(b.left, c.expected.left, 1);
        EXPECT_NEAR(b.top, c.expected.top, 1);
        EXPECT_NEAR(b.right, c.expected.right, 1);
        EXPECT_NEAR(b.bottom, c.expected.bottom, 1);
    }
}

TEST(MetafileMapping, RotatingWorldTransformTurnsTheShape) {
    // A thin bar along x, turned by 90 degrees about (48, 48), stands along y.
    EmfWriter w(2540, 2540);
    solidFill(w, kRed).setWorldTransform(0, 1, -1, 0, 48, 48).rectangle(-40, -4, 40, 4);
    const Box b = inkBox(play(w.finish()), kBackground);
    EXPECT_NEAR(b.left, 44, 1);
    EXPECT_NEAR(b.right, 52, 1);
    EXPECT_NEAR(b.top, 8, 1);
    EXPECT_NEAR(b.bottom, 88, 1);
}

// The same drawing as a placeable WMF (twips) and as an EMF (hundredths of a millimetre on a
// 96-dpi device, in MM_ANISOTROPIC with the same window) gives the same picture within a pixel.
TEST(MetafileMapping, PlaceableWmfAndEmfOfOneDrawingAgree) {
    auto draw = [](auto& w) {
        w.setBkMode(1);
        if constexpr (std::is_same_v<std::decay_t<decltype(w)>, WmfWriter>) {
            w.createBrush(0, kRed).selectObject(0).createPen(0, 30, kBlue).selectObject(1);
            w.createBrush(0, kGreen).createBrush(2, kBlack, 5);
        } else {
            w.createBrush(1, 0, kRed).selectObject(1).createPen(2, 0, 30, kBlue).selectObject(2);
            w.createBrush(3, 0, kGreen).createBrush(4, 2, kBlack, 5);
        }
        w.rectangle(150, 150, 1300, 900);
        w.ellipse(1500, 200, 2700, 1300);
        w.polygon({{200, 1300}, {1400, 1100}, {800, 1800}});
        w.selectObject(std::is_same_v<std::decay_t<decltype(w)>, WmfWriter> ? 2 : 3);
        w.roundRect(1700, 1400, 2800, 1800, 300, 300);
        w.selectObject(std::is_same_v<std::decay_t<decltype(w)>, WmfWriter> ? 3 : 4);
        w.pie(100, 100, 2800, 1800, 2800, 950, 1450, 100);
        w.moveTo(0, 1900).lineTo(2880, 1000);
    };
    WmfWriter wmf = WmfWriter::placeable(0, 0, 2880, 1920, 1440);  // 2 x 1.333 inches
    wmf.setMapMode(8).setWindowOrg(0, 0).setWindowExt(2880, 1920);
    draw(wmf);
    EmfWriter emf(5080, 3387);  // the same inches in hundredths of a millimetre
    emf.setMapMode(8).setWindowOrg(0, 0).setWindowExt(2880, 1920).setViewportExt(192, 128);
    draw(emf);

    const picture::MetafileImage a = play(wmf.finish());
    const picture::MetafileImage b = play(emf.finish());
    ASSERT_EQ(a.width, b.width);
    ASSERT_EQ(a.height, b.height);
    ASSERT_EQ(a.width, 192);
    // Every pixel of one picture has its colour within one pixel in the other.
    auto near = [](const picture::MetafileImage& p, const picture::MetafileImage& q, int x, int y) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (at(q, x + dx, y + dy) == at(p, x, y)) return true;
        return false;
    };
    int misses = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) misses += !near(a, b, x, y) + !near(b, a, x, y);
    EXPECT_EQ(misses, 0);
    EXPECT_GT(countColor(a, kRed, 0, 0, a.width, a.height), 2000);
    EXPECT_GT(countColor(a, kGreen, 0, 0, a.width, a.height), 500);
}

}  // namespace
