// Composing loaded pictures: fitting, backdrops and random placement, captions, the kept copy
// and padding, and the change events of one load.
#include <gtest/gtest.h>

#include "control_fixture.h"
#include "picture_files.h"
#include "picture/qt/qt_picture_decoder.h"
#include "raster/random.h"
#include "transition/vantuscreen.h"

namespace transition {
namespace {

using namespace testing;
using raster::Rect;
using raster::Size;

constexpr raster::ColorRef kColor = 0x336699;

// Measures every text as `extent` and records where it is drawn.
class FakeText final : public platform::TextRenderer {
public:
    struct Draw {
        int x, y;
        std::string text;
        platform::FontSpec font;
    };
    platform::TextExtent measureText(const platform::FontSpec&, std::string_view) override {
        return extent;
    }
    void drawText(const platform::PixelTarget24&, int x, int y, const platform::FontSpec& font,
                  std::string_view text) override {
        draws.push_back({x, y, std::string(text), font});
    }

    platform::TextExtent extent{100, 20};
    std::vector<Draw> draws;
};

// A control of the given size that does not follow its picture's size, with the real decoders
// and a fake text renderer.
struct Composer {
    Composer(int width, int height) {
        ensureQtApplication();
        control.setAutoSize(false);
        control.setBounds(0, 0, width, height);
        control.setColor(kColor);
        control.setPictureDecoder(&decoder);
        control.setTextRenderer(&text);
        control.OnChange = [this](TCustomVantuscreen&) { ++changes; };
    }
    // Writes the bitmap as a BMP and loads it with LoadFromFile.
    void load(const raster::Bitmap& picture) {
        changes = 0;
        control.LoadFromFile(
            folder.write("picture" + std::to_string(++files) + ".bmp", bmpOf(picture)));
    }
    const raster::Bitmap& picture() const { return control.Picture().bitmap(); }

    picture::QtPictureDecoder decoder;
    FakeText text;
    TVantuscreen control;
    TempFolder folder;
    int changes = 0;
    int files = 0;
};

// --- FitPicture -------------------------------------------------------------------------------

TEST(PictureCompositionTest, FitModesGiveTheSizesOfTheExamples) {
    struct Case {
        Size picture, control;
        int mode;
        Size fitted;
    };
    for (const Case& c : {
             Case{{1600, 1200}, {1280, 1024}, 0, {1280, 960}},
             Case{{1024, 768}, {1920, 1080}, 0, {1024, 768}},
             Case{{1024, 768}, {1920, 1080}, 2, {1440, 1080}},
             Case{{1000, 500}, {800, 600}, 1, {800, 600}},
             Case{{300, 200}, {800, 600}, 1, {300, 200}},
             Case{{300, 200}, {800, 600}, 2, {800, 533}},
             Case{{900, 900}, {800, 600}, 7, {900, 900}},
             Case{{10000, 1}, {100, 100}, 0, {100, 1}},  // never thinner than a pixel
             Case{{1000, 500}, {0, 0}, 0, {1000, 500}},  // a control without area fits nothing
         }) {
        TVantuscreen control;
        control.setAutoSize(false);
        control.setBounds(0, 0, c.control.width, c.control.height);
        control.setFitMode(std::uint8_t(c.mode));
        control.setPicture(raster::Bitmap(c.picture.width, c.picture.height));
        control.FitPicture();
        EXPECT_EQ(control.Picture().bitmap().size(), c.fitted)
            << c.picture.width << "x" << c.picture.height << " in " << c.control.width << "x"
            << c.control.height << " mode " << c.mode;
    }
}

TEST(PictureCompositionTest, ShrinkTakesTheNearestSamples) {
    TVantuscreen control;
    control.setAutoSize(false);
    control.setBounds(0, 0, 1280, 1024);
    control.setPicture(positionBitmap(1600, 1200));
    control.FitPicture();
    const raster::Bitmap& fitted = control.Picture().bitmap();
    ASSERT_EQ(fitted.size(), (Size{1280, 960}));
    EXPECT_EQ(fitted.pixelColor(0, 0), positionColor(0, 0));
    EXPECT_EQ(fitted.pixelColor(640, 480), positionColor(800, 600));
    EXPECT_EQ(fitted.pixelColor(1279, 959), positionColor(1599, 1199));
}

TEST(PictureCompositionTest, CropKeepsTheMiddleAtActualSize) {
    TVantuscreen control;
    control.setAutoSize(false);
    control.setBounds(0, 0, 800, 600);
    control.setColor(kColor);
    control.setFitMode(1);
    control.setPicture(positionBitmap(1000, 500));
    control.FitPicture();
    const raster::Bitmap& cropped = control.Picture().bitmap();
    ASSERT_EQ(cropped.size(), (Size{800, 600}));
    for (int y = 0; y < 600; y += 7) {
        for (int x = 0; x < 800; x += 13) {
            const raster::ColorRef want =
                y >= 50 && y < 550 ? positionColor(x + 100, y - 50) : kColor;
            ASSERT_EQ(cropped.pixelColor(x, y), want) << x << "," << y;
        }
    }
    EXPECT_EQ(cropped.pixelColor(0, 50), positionColor(100, 0));
    EXPECT_EQ(cropped.pixelColor(799, 549), positionColor(899, 499));
    EXPECT_EQ(cropped.pixelColor(799, 550), kColor);
}

// A JPEG that will be shrunk is decoded at a reduced scale, and fitted from its full size.
TEST(PictureCompositionTest, ShrunkJpegIsFittedAsAFullDecodeWouldBe) {
    Composer c(190, 100);
    const std::string path = c.folder.write("big.jpg", jpegFile(positionBitmap(800, 600), {}, 90));
    c.control.LoadFromFile(path);
    ASSERT_EQ(c.picture().size(), (Size{133, 100}));
    const raster::ColorRef middle = c.picture().pixelColor(66, 50);  // about (398, 300)
    EXPECT_NEAR(raster::redOf(middle), 398 & 0xff, 12);
    EXPECT_NEAR(raster::greenOf(middle), 300 & 0xff, 12);
    // With AutoSize the control takes the picture's size first: nothing is fitted.
    c.control.setAutoSize(true);
    c.control.LoadFromFile(path);
    EXPECT_EQ(c.picture().size(), (Size{800, 600}));
    EXPECT_EQ(c.control.Width(), 800);
}

// Steps that make a picture of the control's size leave the picture alone while the control has
// no area, rather than leave no picture.
TEST(PictureCompositionTest, AControlWithoutAreaKeepsThePicture) {
    Composer c(0, 0);
    c.control.setFitMode(1);
    c.control.setBackdropKind(1);
    c.control.setRandomPlacement(true);
    c.control.setCaptionText("x");
    c.control.setCaptionPosition(3);
    const raster::Bitmap picture = positionBitmap(30, 20);
    c.load(picture);
    EXPECT_TRUE(samePixels(c.picture(), picture));
}

// --- PlaceOnBackdrop --------------------------------------------------------------------------

TEST(PictureCompositionTest, RandomPlacementDrawsAcrossFirst) {
    Composer c(100, 50);
    c.control.setRandomPlacement(true);
    const raster::Bitmap picture = positionBitmap(10, 10);
    raster::RandSeed(777);
    const int x = raster::Random(90);
    const int y = raster::Random(40);
    raster::RandSeed(777);
    c.load(picture);
    ASSERT_EQ(c.picture().size(), (Size{100, 50}));
    EXPECT_EQ(c.picture().pixelColor(x, y), positionColor(0, 0));
    EXPECT_EQ(c.picture().pixelColor(x + 9, y + 9), positionColor(9, 9));
    EXPECT_EQ(c.picture().pixelColor(x + 10, y), kColor);
    EXPECT_EQ(c.control.PictureArea(), (Rect{0, 0, 10, 10}));  // the picture proper, before placing
}

// A picture wider than the control (only an unknown FitMode leaves one) is centred across, and
// still placed at random down.
TEST(PictureCompositionTest, RandomPlacementCentresASideLargerThanTheControl) {
    Composer c(100, 50);
    c.control.setRandomPlacement(true);
    c.control.setFitMode(9);
    raster::RandSeed(31);
    const int y = raster::Random(30);
    raster::RandSeed(31);
    c.load(positionBitmap(200, 20));
    ASSERT_EQ(c.picture().size(), (Size{100, 50}));
    EXPECT_EQ(c.picture().pixelColor(0, y), positionColor(50, 0));
    EXPECT_EQ(c.picture().pixelColor(99, y + 19), positionColor(149, 19));
}

TEST(PictureCompositionTest, BackdropIsTiledFromTheCornerOrStretched) {
    raster::Bitmap backdrop(3, 2);
    for (int i = 0; i < 6; ++i)
        backdrop.setPixelColor(i % 3, i / 3, raster::rgb(10 * i, 0, 200));
    const raster::Bitmap picture = solidBitmap(4, 4, 0x00ff00);

    Composer tiled(20, 10);
    tiled.control.setBackdropKind(1);
    auto copy = std::make_unique<TPicture>();
    copy->assign(backdrop);
    tiled.control.setBackdropPicture(std::move(copy));
    tiled.load(picture);
    ASSERT_EQ(tiled.picture().size(), (Size{20, 10}));
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 20; ++x) {
            const bool inPicture = x >= 8 && x < 12 && y >= 3 && y < 7;
            ASSERT_EQ(tiled.picture().pixelColor(x, y),
                      inPicture ? 0x00ff00 : backdrop.pixelColor(x % 3, y % 2))
                << x << "," << y;
        }
    }

    Composer stretched(20, 10);
    stretched.control.setBackdropKind(2);
    auto quadrants = std::make_unique<TPicture>();
    raster::Bitmap q(2, 2);
    q.setPixelColor(0, 0, 0x0000ff);
    q.setPixelColor(1, 0, 0x00ffff);
    q.setPixelColor(0, 1, 0xff0000);
    q.setPixelColor(1, 1, 0xffffff);
    quadrants->assign(q);
    stretched.control.setBackdropPicture(std::move(quadrants));
    stretched.load(picture);
    EXPECT_EQ(stretched.picture().pixelColor(0, 0), 0x0000ffu);
    EXPECT_EQ(stretched.picture().pixelColor(19, 0), 0x00ffffu);
    EXPECT_EQ(stretched.picture().pixelColor(0, 9), 0xff0000u);
    EXPECT_EQ(stretched.picture().pixelColor(19, 9), 0xffffffu);
    EXPECT_EQ(stretched.picture().pixelColor(10, 5), 0x00ff00u);

    // A backdrop kind without a backdrop picture fills with the colour.
    Composer missing(20, 10);
    missing.control.setBackdropKind(1);
    missing.load(picture);
    EXPECT_EQ(missing.picture().pixelColor(0, 0), kColor);
}

// --- captions -------------------------------------------------------------------------------

TEST(PictureCompositionTest, CaptionPlacement) {
    struct Case {
        const char* what;
        int position, pictureHeight, captionX, captionY, textWidth;
        int x, y;
    };
    // Control 800 x 600, text 100 x 20 unless given (T = 30).
    for (const Case& c : {
             Case{"above a picture as tall as the control is clamped to 10", 2, 600, 0, 0, 100, 350,
                  10},
             Case{"above a smaller picture", 2, 400, 0, 0, 100, 350, 70},
             Case{"below the picture", 1, 400, 0, 0, 100, 350, 510},
             Case{"below a tall picture is clamped to CH - T", 1, 590, 0, 0, 100, 350, 570},
             Case{"bottom of the control", 3, 400, 0, 0, 100, 350, 570},
             Case{"top of the control", 4, 400, 0, 0, 100, 350, 10},
             Case{"unknown positions act as 3", 9, 400, 0, 0, 100, 350, 570},
             Case{"a text wider than the control starts at 0", 3, 400, 0, 0, 1000, 0, 570},
             Case{"X = 5000 on an 800-wide control", 5, 100, 5000, 40, 100, 700, 40},
             Case{"negative X and Y become 0; Y past the bottom", 5, 100, -5, 9000, 100, 0, 580},
             Case{"X at the right edge stays", 5, 100, 800, 600, 100, 800, 600},
         }) {
        Composer composer(800, 600);
        composer.text.extent = {c.textWidth, 20};
        composer.control.setCaptionText("Sunset");
        composer.control.setCaptionPosition(std::uint8_t(c.position));
        composer.control.setCaptionX(c.captionX);
        composer.control.setCaptionY(c.captionY);
        composer.load(solidBitmap(80, c.pictureHeight, 0x00ff00));
        ASSERT_EQ(composer.text.draws.size(), 1u) << c.what;
        EXPECT_EQ(composer.text.draws[0].x, c.x) << c.what;
        EXPECT_EQ(composer.text.draws[0].y, c.y) << c.what;
        EXPECT_EQ(composer.text.draws[0].text, "Sunset");
        // The caption's picture is the control's size, the picture centred on the colour.
        EXPECT_EQ(composer.picture().size(), (Size{800, 600})) << c.what;
        EXPECT_EQ(composer.picture().pixelColor(400, 300), 0x00ff00u) << c.what;
        EXPECT_EQ(composer.picture().pixelColor(0, 0), kColor) << c.what;
    }
}

TEST(PictureCompositionTest, RelayoutComposesTheLoadedPictureForTheNewSize) {
    Composer composer(800, 600);
    composer.control.setFitMode(2);  // scaled to fit
    composer.control.setCaptionText("Sunset");
    composer.control.setCaptionPosition(3);  // bottom of the control
    composer.load(solidBitmap(400, 300, 0x00ff00));
    EXPECT_FALSE(composer.control.Relayout());  // composed for this size already

    composer.control.setBounds(0, 0, 1024, 768);
    EXPECT_TRUE(composer.control.Relayout());
    ASSERT_EQ(composer.text.draws.size(), 2u);
    EXPECT_EQ(composer.text.draws[1].y, 768 - 30);  // at the new bottom
    // The control's size (nothing bigger to cover), the picture fitted anew to fill it.
    EXPECT_EQ(composer.picture().size(), (Size{1024, 768}));
    EXPECT_EQ(composer.picture().pixelColor(1023, 0), 0x00ff00u);
    EXPECT_FALSE(composer.control.Relayout());

    // A smaller screen: fitted from the picture as loaded.
    composer.control.setBounds(0, 0, 320, 240);
    EXPECT_TRUE(composer.control.Relayout());
    EXPECT_EQ(composer.picture().size(), (Size{320, 240}));
    EXPECT_EQ(composer.picture().pixelColor(319, 0), 0x00ff00u);
    EXPECT_EQ(composer.text.draws.back().y, 240 - 30);
}

TEST(PictureCompositionTest, NoCaptionWithoutTextOrPosition) {
    for (auto [text, position] : {std::pair{"", 3}, std::pair{"Sunset", 0}}) {
        Composer c(100, 100);
        c.control.setCaptionText(text);
        c.control.setCaptionPosition(std::uint8_t(position));
        c.load(solidBitmap(10, 10, 0x00ff00));
        EXPECT_TRUE(c.text.draws.empty());
        EXPECT_EQ(c.picture().size(), (Size{10, 10}));
        EXPECT_EQ(c.changes, 1);
    }
}

TEST(PictureCompositionTest, CaptionFontReachesTheRenderer) {
    Composer c(200, 100);
    TFont font;
    EXPECT_EQ(font.name, "MS Sans Serif");
    EXPECT_EQ(font.size, 8);
    font = {"Comic Sans MS", 14, 0x0000ff, true, true, true, true};
    c.control.setCaptionFont(font);
    c.control.setCaptionText("Hi");
    c.control.setCaptionPosition(3);
    c.load(solidBitmap(10, 10, 0));
    ASSERT_EQ(c.text.draws.size(), 1u);
    const platform::FontSpec& spec = c.text.draws[0].font;
    EXPECT_EQ(spec.family, "Comic Sans MS");
    EXPECT_EQ(spec.sizePoints, 14);
    EXPECT_EQ(spec.color, 0x0000ffu);
    EXPECT_TRUE(spec.bold && spec.italic && spec.underline && spec.strikeOut);
}

// --- KeepCopy and PadToFrame ------------------------------------------------------------------

TEST(PictureCompositionTest, EachPictureIsPaddedToCoverThePreviousOne) {
    Composer c(100, 100);
    const raster::Bitmap first = positionBitmap(30, 20);
    c.load(first);
    // First load: the kept copy is the picture itself, so nothing is padded.
    ASSERT_NE(c.control.KeptPicture(), nullptr);
    EXPECT_TRUE(samePixels(c.control.KeptPicture()->bitmap(), first));
    EXPECT_TRUE(samePixels(c.picture(), first));
    EXPECT_EQ(c.control.PictureArea(), (Rect{0, 0, 30, 20}));
    EXPECT_EQ(c.changes, 1);
    // The same pixels are one bitmap, not copies.
    EXPECT_EQ(&c.control.KeptPicture()->bitmap(), &c.picture());

    // Smaller: padded to the first picture's size + 3, at least 2 left and top, 1 right and bottom.
    const raster::Bitmap second = positionBitmap(10, 10);
    c.load(second);
    ASSERT_EQ(c.picture().size(), (Size{33, 23}));
    EXPECT_EQ(c.control.PictureArea(), (Rect{12, 7, 22, 17}));
    EXPECT_EQ(c.picture().pixelColor(12, 7), positionColor(0, 0));
    EXPECT_EQ(c.picture().pixelColor(21, 16), positionColor(9, 9));
    EXPECT_EQ(c.picture().pixelColor(11, 7), kColor);
    EXPECT_EQ(c.picture().pixelColor(22, 16), kColor);
    EXPECT_TRUE(samePixels(c.control.KeptPicture()->bitmap(), second));  // before padding
    EXPECT_EQ(c.changes, 2);

    // Wider but lower than the kept 10 x 10: padded down only as far as the kept height.
    c.load(positionBitmap(40, 5));
    EXPECT_EQ(c.picture().size(), (Size{43, 13}));
    EXPECT_EQ(c.control.PictureArea(), (Rect{2, 5, 42, 10}));
    EXPECT_EQ(c.control.KeptPicture()->bitmap().size(), (Size{40, 5}));

    // Not smaller in either direction: left as it is.
    c.load(positionBitmap(50, 20));
    EXPECT_EQ(c.picture().size(), (Size{50, 20}));
    EXPECT_EQ(c.control.PictureArea(), (Rect{0, 0, 50, 20}));
}

TEST(PictureCompositionTest, FitToClientPadsEveryPictureToTheClientArea) {
    Composer c(50, 40);
    c.control.setFitToClient(true);
    c.load(positionBitmap(10, 10));
    ASSERT_EQ(c.picture().size(), (Size{53, 43}));
    EXPECT_EQ(c.control.PictureArea(), (Rect{22, 17, 32, 27}));
    EXPECT_EQ(c.picture().pixelColor(22, 17), positionColor(0, 0));
    EXPECT_EQ(c.changes, 2);  // load, pad
}

TEST(PictureCompositionTest, BackdropPicturesAreNeitherPaddedNorKept) {
    Composer c(40, 30);
    c.control.setBackdropKind(2);
    c.load(positionBitmap(10, 10));
    c.load(positionBitmap(5, 5));
    EXPECT_EQ(c.picture().size(), (Size{40, 30}));
    EXPECT_EQ(c.control.KeptPicture()->bitmap().size(), (Size{40, 30}));  // the first, composed
}

// Every step that gives Picture new content fires OnChange: load, fit, backdrop, caption here.
TEST(PictureCompositionTest, OneLoadFiresOnChangeForEachStepThatChangesThePicture) {
    Composer c(40, 30);
    c.control.setBackdropKind(2);
    auto backdrop = std::make_unique<TPicture>();
    backdrop->assign(solidBitmap(2, 2, 0xff0000));
    c.control.setBackdropPicture(std::move(backdrop));
    c.control.setCaptionText("x");
    c.control.setCaptionPosition(3);
    c.load(positionBitmap(80, 60));
    EXPECT_EQ(c.changes, 4);
    EXPECT_EQ(c.picture().size(), (Size{40, 30}));

    c.control.setComposeOnLoad(false);
    c.load(positionBitmap(80, 60));
    EXPECT_EQ(c.changes, 1);
    EXPECT_EQ(c.picture().size(), (Size{80, 60}));
}

}  // namespace
}  // namespace transition
