// Loading pictures by extension through the real decoders: libjpeg-turbo and Qt's readers,
// with files written byte by byte into a temporary folder.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QImageReader>

#include <cstdlib>

#include "control_fixture.h"
#include "picture/jpeg/jpeg_decoder.h"
#include "picture/metafile_writer.h"
#include "picture/qt/qt_picture_decoder.h"
#include "picture_files.h"
#include "transition/picture_loading.h"
#include "transition/vantuscreen.h"

namespace transition {
namespace {

using namespace testing;
using picture::decodeJpegFile;
using picture::JpegDecodeResult;
using picture::jpegScaleDenominator;
using picture::PictureError;
using picture::upperExtension;

// Expected colour wherever the loader shows the control's colour: through transparent pixels,
// behind translucent ones, and as the background that metafiles are played on.
constexpr raster::ColorRef kColor = kLoaderColor;

// Checks the size first so that the loops below never read outside either picture. It then
// compares every pixel channel by channel, allowing each of red, green and blue to differ by at
// most tolerance. A failing ASSERT inside this void helper stops only the helper, and it stops at
// the first pixel that differs.
void expectPicture(const raster::Bitmap& bitmap, const IndexedPicture& p, int tolerance = 0) {
    ASSERT_EQ(bitmap.width(), p.width);
    ASSERT_EQ(bitmap.height(), p.height);
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            const raster::ColorRef got = bitmap.pixelColor(x, y);
            const raster::ColorRef want = p.color(x, y);
            const bool near = std::abs(raster::redOf(got) - raster::redOf(want)) <= tolerance &&
                              std::abs(raster::greenOf(got) - raster::greenOf(want)) <= tolerance &&
                              std::abs(raster::blueOf(got) - raster::blueOf(want)) <= tolerance;
            ASSERT_TRUE(near) << "pixel " << x << "," << y << ": " << std::hex << got << " for "
                              << want;
        }
    }
}

// One parameter set: name becomes the test's suffix, and colors is the palette size given to
// patternPicture. Bits1 uses 2 because a 1-bit row can hold only indices 0 and 1.
struct BmpCase {
    const char* name;
    BmpVariant variant;
    int colors;
};

// Needs no fixture state, since each run builds its own Loader.
class BmpVariantTest : public ::testing::TestWithParam<BmpCase> {};

// Odd sizes, so that rows need padding and 4-bit and 1-bit rows end inside a byte.
TEST_P(BmpVariantTest, DecodesEveryPixel) {
    Loader loader;
    const BmpCase c = GetParam();
    // At 13 pixels, a 24-bit row is 39 bytes and pads to 40, a 4-bit row ends halfway through its
    // seventh byte, and a 1-bit row ends five bits into its second byte.
    const IndexedPicture picture = patternPicture(13, 7, c.colors);
    const std::string path = loader.folder.write("picture.bmp", bmpFile(picture, c.variant));
    // Five bits per channel widen to eight without reaching 255 exactly in every reader.
    const int tolerance = bmpBits(c.variant) == 16 ? 7 : 0;
    // Tolerance 7 is the largest error a 5-bit channel can show when it is widened to 8 bits;
    // every other variant must match exactly.
    expectPicture(loader.load(path), picture, tolerance);
}

// The lambda names each instance after BmpCase::name, so a failure reads as
// Variants/BmpVariantTest.DecodesEveryPixel/Rle4 and not as an index.
INSTANTIATE_TEST_SUITE_P(Variants, BmpVariantTest,
                         ::testing::Values(BmpCase{"Bits1", BmpVariant::Bits1, 2},
                                           BmpCase{"Bits4", BmpVariant::Bits4, 8},
                                           BmpCase{"Bits8", BmpVariant::Bits8, 8},
                                           BmpCase{"Rgb555", BmpVariant::Rgb555, 8},
                                           BmpCase{"BitFields565", BmpVariant::BitFields565, 8},
                                           BmpCase{"Bits24", BmpVariant::Bits24, 8},
                                           BmpCase{"Bits32", BmpVariant::Bits32, 8},
                                           BmpCase{"BitFields32", BmpVariant::BitFields32, 8},
                                           BmpCase{"Rle4", BmpVariant::Rle4, 8},
                                           BmpCase{"Rle8", BmpVariant::Rle8, 8},
                                           BmpCase{"TopDown24", BmpVariant::TopDown24, 8},
                                           BmpCase{"Os2Bits8", BmpVariant::Os2Bits8, 8},
                                           BmpCase{"Os2Bits24", BmpVariant::Os2Bits24, 8},
                                           BmpCase{"V5Bits24", BmpVariant::V5Bits24, 8}),
                         [](const auto& info) { return std::string(info.param.name); });

// Pixels that a run-length stream skips are defined: they take colour index 0.
TEST(PictureFormatsTest, RunLengthSkipsShowColourIndexZero) {
    Loader loader;
    IndexedPicture picture = patternPicture(6, 4, 8);
    Bytes file = bmpFile(picture, BmpVariant::Rle8);
    // Replace the stream: bottom row 6 pixels of index 2 and an end of line, a delta of 3
    // across and 1 up, two pixels of index 5, then the end of the bitmap.
    const std::size_t offset = file[10] | file[11] << 8;
    // Truncating at the offset drops the generated RLE8 stream and keeps the headers and palette.
    file.resize(offset);
    // Tracing the stream: 6,2 paints row 0 with index 2; 0,0 ends the line, moving to row 1 at x
    // 0; 0,2,3,1 jumps to x 3 on row 2; 2,5 paints x 3 and 4; 0,1 ends the bitmap. Rows 1 and 3,
    // and the rest of row 2, are never written.
    file.insert(file.end(), {6, 2, 0, 0, 0, 2, 3, 1, 2, 5, 0, 1});
    const raster::Bitmap bitmap = loader.load(loader.folder.write("skips.bmp", file));
    ASSERT_EQ(bitmap.width(), 6);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 6; ++x) {
            // Bitmap rows count from the top; the stream's from the bottom.
            const int streamRow = 3 - y;
            // Every pixel the stream skipped is expected to show palette entry 0.
            std::uint32_t want = picture.colors[0];
            if (streamRow == 0)
                want = picture.colors[2];
            if (streamRow == 2 && (x == 3 || x == 4))
                want = picture.colors[5];
            ASSERT_EQ(bitmap.pixelColor(x, y), want) << x << "," << y;
        }
    }
}

// The expectation below treats index 3 as transparent: those pixels must show kColor and not their
// palette colour. Every other pixel must keep its exact palette colour.
TEST(PictureFormatsTest, GifTransparentColourShowsTheControlColour) {
    Loader loader;
    const IndexedPicture picture = patternPicture(11, 6, 8);
    const raster::Bitmap bitmap =
        loader.load(loader.folder.write("picture.gif", gifFile(picture, 3)));
    ASSERT_EQ(bitmap.width(), 11);
    ASSERT_EQ(bitmap.height(), 6);
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 11; ++x) {
            const raster::ColorRef want = picture.at(x, y) == 3 ? kColor : picture.color(x, y);
            ASSERT_EQ(bitmap.pixelColor(x, y), want) << x << "," << y;
        }
    }
}

// Builds a 32-pixel icon whose columns 0-7 are fully transparent, 8-23 are opaque green and 24-31
// are red at alpha 0x80, in 0xAARRGGBB order.
TEST(PictureFormatsTest, IconShowsItsLargestImageOnTheControlColour) {
    Loader loader;
    IconImage large = solidIcon(32, 0xff00ff00);  // green
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            if (x < 8)
                large.argb[std::size_t(y) * 32 + x] = 0x00000000;  // transparent strip
            if (x >= 24)
                large.argb[std::size_t(y) * 32 + x] = 0x80ff0000;  // half red
        }
    }
    // The 32-pixel image sits between a 16 and a 24, so the test checks that the decoder chooses
    // by size and not by position in the file.
    const Bytes file = icoFile({solidIcon(16, 0xff0000ff), large, solidIcon(24, 0xffffffff)});
    // The upper-case .ICO extension must be accepted as well.
    const raster::Bitmap bitmap = loader.load(loader.folder.write("picture.ICO", file));
    ASSERT_EQ(bitmap.width(), 32);
    ASSERT_EQ(bitmap.height(), 32);
    // (0,0) lies in the transparent strip, so only the control colour shows there.
    EXPECT_EQ(bitmap.pixelColor(0, 0), kColor);
    EXPECT_EQ(bitmap.pixelColor(16, 31), raster::rgb(0, 255, 0));
    // Half of red over the colour (r 0x99, g 0x66, b 0x33).
    const raster::ColorRef half = bitmap.pixelColor(30, 5);
    // Worked numbers: red (255 + 153) / 2 = 204, green 102 / 2 = 51, blue 51 / 2 = 25. The
    // tolerance of 1 covers alpha 0x80 being 128/255 rather than exactly one half.
    EXPECT_NEAR(raster::redOf(half), (255 + 0x99) / 2, 1);
    EXPECT_NEAR(raster::greenOf(half), 0x66 / 2, 1);
    EXPECT_NEAR(raster::blueOf(half), 0x33 / 2, 1);
}

// Column 0 is fully transparent and the rest is opaque red; each format must show kColor in column
// 0 and exact red elsewhere.
TEST(PictureFormatsTest, PngAndWebpAreFlattenedOnTheControlColour) {
    Loader loader;
    QImage image(9, 5, QImage::Format_ARGB32);
    image.fill(qRgba(255, 0, 0, 255));
    for (int y = 0; y < 5; ++y)
        image.setPixel(0, y, qRgba(0, 0, 0, 0));
    for (const char* format : {"png", "webp"}) {
        // path() only builds the name. The file is written by QImage::save below, which fails, for
        // example, when no writer for the format is available; the failure message names the
        // format.
        const std::string path = loader.folder.path(std::string("picture.") + format);
        ASSERT_TRUE(image.save(QString::fromStdString(path), format, 100)) << format;
        const raster::Bitmap bitmap = loader.load(path);
        ASSERT_EQ(bitmap.width(), 9) << format;
        EXPECT_EQ(bitmap.pixelColor(0, 2), kColor) << format;
        EXPECT_EQ(bitmap.pixelColor(5, 2), raster::rgb(255, 0, 0)) << format;
    }
}

// BMP and JPEG are not flattened: a 32-bit BMP's fourth byte is not taken for alpha.
TEST(PictureFormatsTest, BmpAlphaBytesAreIgnored) {
    Loader loader;
    IndexedPicture picture = patternPicture(4, 2, 8);
    Bytes file = bmpFile(picture, BmpVariant::Bits32);
    // Only byte 10 of the offset field is read, which is enough for a 4 x 2 file.
    const std::size_t offset = file[10];
    // A 4-pixel row at 32 bits is 16 bytes, so rows need no padding and every fourth byte from
    // offset + 3 is a pixel's fourth byte. If 0x40 were taken as alpha, pixels would be mixed with
    // kColor and the exact comparison would fail.
    for (std::size_t i = offset + 3; i < file.size(); i += 4)
        file[i] = 0x40;
    expectPicture(loader.load(loader.folder.write("alpha.bmp", file)), picture);
}

TEST(PictureFormatsTest, LowerCaseJpegExtensionIsDecodedAsJpegAndNotFlattened) {
    Loader loader;
    raster::Bitmap source(32, 16);
    raster::fillRect(source, source.rect(), raster::rgb(200, 40, 90));
    // Built with no extra segment and quality 100. The tolerance of 3 below still allows for JPEG
    // rounding in a flat colour.
    const Bytes jpeg = jpegFile(source, {}, 100);
    // Three spellings of the extension, each in a different case, must all pick the JPEG decoder.
    for (const char* name : {"picture.jpeg", "picture.Jpg", "picture.JPEG"}) {
        const raster::Bitmap bitmap = loader.load(loader.folder.write(name, jpeg));
        ASSERT_EQ(bitmap.size(), (raster::Size{32, 16})) << name;
        const raster::ColorRef c = bitmap.pixelColor(20, 10);
        EXPECT_NEAR(raster::redOf(c), 200, 3) << name;
        EXPECT_NEAR(raster::greenOf(c), 40, 3) << name;
        EXPECT_NEAR(raster::blueOf(c), 90, 3) << name;
    }
    // Without a platform decoder JPEG still loads; the others cannot.
    TVantuscreen bare;
    TPicture picture;
    // The bare control is expected to need nothing from a platform decoder for JPEG; the loaded
    // width of 32 shows that the file decoded.
    LoadPictureFile(bare, picture, loader.folder.path("picture.jpeg"));
    EXPECT_EQ(picture.width(), 32);
    const std::string bmp =
        loader.folder.write("x.bmp", bmpFile(patternPicture(2, 2, 2), BmpVariant::Bits24));
    // The same control cannot load a BMP and reports this with PictureError rather than returning
    // an empty picture.
    EXPECT_THROW(LoadPictureFile(bare, picture, bmp), PictureError);
}

TEST(PictureFormatsTest, UnknownExtensionsMissingAndMisnamedFilesFail) {
    Loader loader;
    const Bytes bmp = bmpFile(patternPicture(3, 3, 8), BmpVariant::Bits24);
    TPicture picture;
    // Covers an unsupported extension, no extension, a last extension that is not a picture, a
    // directory whose name looks like .bmp, and metafile extensions given BMP bytes. Metafiles are
    // recognised by their content, so BMP bytes under those names must fail.
    for (const char* name : {"picture.tif", "picture", "picture.bmp.txt", "folder.bmp/picture",
                             "picture.wmf", "picture.emf"}) {
        // folder.bmp/picture is never created, so that case fails as a missing file.
        if (std::string(name).find('/') == std::string::npos)
            loader.folder.write(name, bmp);
        EXPECT_THROW(LoadPictureFile(loader.control, picture, loader.folder.path(name)),
                     PictureError)
            << name;
    }
    EXPECT_THROW(LoadPictureFile(loader.control, picture, loader.folder.path("missing.bmp")),
                 PictureError);
    // An empty name resolves to the folder itself, which is not a picture file.
    EXPECT_THROW(LoadPictureFile(loader.control, picture, loader.folder.path("")), PictureError);
    // After all of these failures the target must still hold no graphic, so failed loads leave it
    // unchanged.
    EXPECT_FALSE(picture.hasGraphic());
}

// Metafiles are played on a picture of the control's colour before any other step.
TEST(PictureFormatsTest, MetafilesArePlayedOnTheControlColour) {
    Loader loader;
    // The resulting bitmap is expected at 96 x 48: red inside the rectangle from 8 to 40, and the
    // control colour elsewhere.
    const testsupport::Bytes wmf = testsupport::WmfWriter::placeable(0, 0, 96, 48, 96)
                                       .createBrush(0, testsupport::colorRef(255, 0, 0))
                                       .selectObject(0)
                                       .rectangle(8, 8, 40, 40)
                                       .finish();
    const raster::Bitmap bitmap = loader.load(loader.folder.write("picture.wmf", wmf));
    ASSERT_EQ(bitmap.size(), (raster::Size{96, 48}));
    EXPECT_EQ(bitmap.pixelColor(24, 24), raster::rgb(255, 0, 0));
    EXPECT_EQ(bitmap.pixelColor(70, 24), kColor);

    // Told apart by content, as Windows does: an enhanced metafile named .wmf plays too.
    const testsupport::Bytes emf = testsupport::EmfWriter(2540, 1270).finish();
    // The enhanced content must play under both .emf and .wmf names.
    for (const char* name : {"picture.emf", "enhanced.wmf"}) {
        const raster::Bitmap played = loader.load(loader.folder.write(name, emf));
        ASSERT_FALSE(played.isEmpty()) << name;
        EXPECT_TRUE(isSolid(played, kColor)) << name;
    }
}

TEST(PictureFormatsTest, ExtensionIsTakenFromTheFileNameInUpperCase) {
    // The result keeps the dot and is upper-cased. The cases also show that a backslash counts as
    // a separator, that a dot in a folder name gives no extension, that only the last dot counts,
    // and that a name that is only .bmp still has an extension.
    EXPECT_EQ(upperExtension("/a/b/Photo.jpeg"), ".JPEG");
    EXPECT_EQ(upperExtension("C:\\pics\\x.Gif"), ".GIF");
    EXPECT_EQ(upperExtension("/a.b/readme"), "");
    EXPECT_EQ(upperExtension("archive.tar.bmp"), ".BMP");
    EXPECT_EQ(upperExtension("/a/.bmp"), ".BMP");
}

// --- EXIF orientation -----------------------------------------------------------------------

// Stored 64 x 32: four 16-pixel blocks across, two down, each its own colour, so any turn or
// mirror shows.
raster::Bitmap blockPicture() {
    // Blocks are laid out row-major: 0 to 3 across the top (red, green, blue, yellow) and 4 to 7
    // across the bottom (cyan, magenta, white, black).
    static constexpr raster::ColorRef kBlocks[8] = {
        raster::rgb(255, 0, 0),     raster::rgb(0, 255, 0),   raster::rgb(0, 0, 255),
        raster::rgb(255, 255, 0),   raster::rgb(0, 255, 255), raster::rgb(255, 0, 255),
        raster::rgb(255, 255, 255), raster::rgb(0, 0, 0)};
    // The index (y / 16) * 4 + x / 16 maps each 16-pixel block to one entry; for example, (40, 20)
    // gives 1 * 4 + 2 = 6, which is white.
    raster::Bitmap b(64, 32);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 64; ++x)
            b.setPixelColor(x, y, kBlocks[(y / 16) * 4 + x / 16]);
    }
    return b;
}

// Matches when each of the three channels differs by at most tolerance; alpha is not compared.
bool closeColor(raster::ColorRef a, raster::ColorRef b, int tolerance) {
    return std::abs(raster::redOf(a) - raster::redOf(b)) <= tolerance &&
           std::abs(raster::greenOf(a) - raster::greenOf(b)) <= tolerance &&
           std::abs(raster::blueOf(a) - raster::blueOf(b)) <= tolerance;
}

// Every orientation against Qt's own EXIF handling of the same file, compared at the centres
// of the 16-pixel blocks; both byte orders of the Exif structure.
TEST(PictureFormatsTest, ExifOrientationsMatchQtsReading) {
    Loader loader;
    const raster::Bitmap stored = blockPicture();
    // Sixteen files in all. Each is named after its orientation and byte order, so no file
    // overwrites another.
    for (int orientation = 1; orientation <= 8; ++orientation) {
        for (bool bigEndian : {false, true}) {
            const std::string path = loader.folder.write(
                "o" + std::to_string(orientation) + (bigEndian ? "m" : "i") + ".jpg",
                jpegFile(stored, exifSegment(orientation, bigEndian), 100));
            const raster::Bitmap ours = loader.load(path);
            QImageReader reader(QString::fromStdString(path));
            // Without this call Qt would return the stored pixels and ignore the EXIF orientation.
            reader.setAutoTransform(true);
            const QImage qt = reader.read();
            ASSERT_EQ(ours.width(), qt.width()) << orientation;
            ASSERT_EQ(ours.height(), qt.height()) << orientation;
            // Orientations 5 to 8 swap the axes, so the stored 64 x 32 picture comes out as 32 x
            // 64.
            EXPECT_EQ(ours.width(), orientation >= 5 ? 32 : 64) << orientation;
            // Sampling at 8, 24 and so on hits block centres, 8 pixels away from any block edge.
            // The tolerance of 12 therefore only has to absorb JPEG error and never a neighbouring
            // block's colour.
            for (int y = 8; y < ours.height(); y += 16) {
                for (int x = 8; x < ours.width(); x += 16) {
                    const QRgb q = qt.pixel(x, y);
                    EXPECT_TRUE(closeColor(ours.pixelColor(x, y),
                                           raster::rgb(qRed(q), qGreen(q), qBlue(q)), 12))
                        << "orientation " << orientation << " at " << x << "," << y;
                }
            }
        }
    }
}

// One orientation reasoned out by hand: 6 means the camera was turned a quarter to the right,
// so the stored top-left block ends up top-right.
TEST(PictureFormatsTest, OrientationSixTurnsAQuarterClockwise) {
    Loader loader;
    const std::string path =
        loader.folder.write("six.jpg", jpegFile(blockPicture(), exifSegment(6, false), 100));
    const raster::Bitmap upright = loader.load(path);
    // Traced: a clockwise quarter turn sends a stored pixel (x, y) to (31 - y, x), so the 64 x 32
    // picture becomes 32 x 64.
    ASSERT_EQ(upright.size(), (raster::Size{32, 64}));
    // The red block at stored x 0-15, y 0-15 moves to x 16-31, y 0-15.
    EXPECT_TRUE(closeColor(upright.pixelColor(24, 8), raster::rgb(255, 0, 0), 12));   // top-right
    // The cyan block at stored x 0-15, y 16-31 moves to x 0-15, y 0-15.
    EXPECT_TRUE(closeColor(upright.pixelColor(8, 8), raster::rgb(0, 255, 255), 12));  // top-left
    // The point (24, 56) comes from stored (56, 7), which lies in block 3, yellow.
    EXPECT_TRUE(
        closeColor(upright.pixelColor(24, 56), raster::rgb(255, 255, 0), 12));  // bottom-right
}

TEST(PictureFormatsTest, MalformedExifLeavesThePictureAsStored) {
    Loader loader;
    Bytes cut = exifSegment(6, false);
    // The segment is cut so that the orientation entry runs past its end.
    cut.resize(cut.size() - 8);  // the entry runs past the segment
    Bytes wrongType = exifSegment(8, true);
    wrongType[6 + 8 + 2 + 3] = 4;  // LONG instead of SHORT
    // Orientation 9 lies outside the eight defined values 1 to 8.
    Bytes outOfRange = exifSegment(9, false);
    Bytes notExif = exifSegment(6, false);
    // Changing the first byte means the segment no longer starts with the Exif identifier.
    notExif[0] = 'X';
    // All four cases reuse exif.jpg; each write replaces the last. Each must load at the stored 64
    // x 32 with red still at the top left, proving that nothing was turned.
    for (const Bytes& segment : {cut, wrongType, outOfRange, notExif}) {
        const raster::Bitmap bitmap =
            loader.load(loader.folder.write("exif.jpg", jpegFile(blockPicture(), segment, 100)));
        EXPECT_EQ(bitmap.size(), (raster::Size{64, 32}));
        EXPECT_TRUE(closeColor(bitmap.pixelColor(8, 8), raster::rgb(255, 0, 0), 12));
    }
}

// Grayscale and Adobe CMYK JPEGs come out as the same colours Qt's reader gives.
TEST(PictureFormatsTest, GrayAndCmykJpegsDecodeToTheirColours) {
    Loader loader;
    const raster::Bitmap blocks = blockPicture();
    // Both colour spaces are compared with Qt's reading. Only CMYK is also compared with the
    // source blocks, because a grayscale file cannot keep their colours.
    for (J_COLOR_SPACE space : {JCS_GRAYSCALE, JCS_CMYK}) {
        const std::string path = loader.folder.write("space.jpg", jpegFileIn(blocks, space));
        const raster::Bitmap ours = loader.load(path);
        const QImage qt = QImageReader(QString::fromStdString(path)).read();
        ASSERT_EQ(ours.width(), 64);
        ASSERT_EQ(qt.width(), 64);
        for (int y = 8; y < 32; y += 16) {
            for (int x = 8; x < 64; x += 16) {
                const QRgb q = qt.pixel(x, y);
                const raster::ColorRef want = raster::rgb(qRed(q), qGreen(q), qBlue(q));
                // The colour space is streamed as its enum's integer value, which is enough to
                // tell the two cases apart in a failure message.
                EXPECT_TRUE(closeColor(ours.pixelColor(x, y), want, 3))
                    << space << " at " << x << "," << y << ": " << std::hex << ours.pixelColor(x, y)
                    << " for " << want;
                if (space == JCS_CMYK) {
                    EXPECT_TRUE(closeColor(ours.pixelColor(x, y), blocks.pixelColor(x, y), 3));
                }
            }
        }
    }
}

// --- DCT scaling ------------------------------------------------------------------------------

TEST(PictureFormatsTest, ScaleIsTheSmallestThatStillCoversTheGoal) {
    struct Case {
        raster::Size full, goal;
        int denominator;
    };
    for (const Case& c : {Case{{4000, 3000}, {1440, 1080}, 2}, Case{{4000, 3000}, {500, 375}, 8},
                          Case{{4000, 3000}, {501, 375}, 4}, Case{{4001, 3001}, {501, 376}, 8},
                          Case{{4000, 3000}, {2001, 100}, 1}, Case{{4000, 3000}, {}, 1},
                          Case{{100, 100}, {100, 100}, 1}, Case{{100, 100}, {200, 200}, 1}}) {
        // Traces: 4000 / 2 = 2000 x 1500 covers 1440 x 1080, but / 4 = 1000 x 750 does not, giving
        // 2. 500 x 375 is covered exactly at / 8, but 501 needs / 4. 4001 x 3001 / 8 rounds up to
        // 501 x 376, which covers it. A goal of 2001 wide, an empty goal, an equal goal or a
        // larger goal all give 1.
        EXPECT_EQ(jpegScaleDenominator(c.full, c.goal), c.denominator)
            << c.full.width << "x" << c.full.height << " for " << c.goal.width << "x"
            << c.goal.height;
    }
}

TEST(PictureFormatsTest, ReducedDecodeCoversTheGoalAndKeepsTheFullSizeKnown) {
    TempFolder folder;
    const std::string path = folder.write("big.jpg", jpegFile(positionBitmap(800, 600), {}, 90));
    raster::Bitmap bitmap;
    // The callback receives a size and returns the goal, 133 x 100. 800 x 600 / 4 = 200 x 150
    // covers it, while / 8 = 100 x 75 does not, so the denominator is 4.
    const JpegDecodeResult result = decodeJpegFile(
        path,
        [](raster::Size) {
            return raster::Size{133, 100};
        },
        bitmap);
    // uprightSize reports the full 800 x 600 even though the bitmap returned is reduced.
    EXPECT_EQ(result.uprightSize, (raster::Size{800, 600}));
    EXPECT_EQ(result.scaleDenominator, 4);
    EXPECT_EQ(bitmap.size(), (raster::Size{200, 150}));
    // The reduced picture is the picture: a pixel of it averages a 4 x 4 block of the original.
    const raster::ColorRef c = bitmap.pixelColor(50, 30);
    EXPECT_NEAR(raster::redOf(c), 201, 8);
    EXPECT_NEAR(raster::greenOf(c), 121, 8);
}

// --- broken files ---------------------------------------------------------------------------

// A valid file of each format, then what may go wrong with it.
struct FormatSample {
    // The file name's extension is what picks the decoder when the sample is loaded.
    const char* name;
    Bytes bytes;
};

std::vector<FormatSample> validSamples() {
    // Called before the QImage saves below, which write PNG and WebP through Qt.
    ensureQtApplication();
    std::vector<FormatSample> samples;
    const IndexedPicture p = patternPicture(40, 30, 8);
    samples.push_back({"sample.bmp", bmpFile(p, BmpVariant::Bits24)});
    samples.push_back({"sample-rle8.bmp", bmpFile(p, BmpVariant::Rle8)});
    samples.push_back({"sample-rle4.bmp", bmpFile(p, BmpVariant::Rle4)});
    samples.push_back({"sample-os2.bmp", bmpFile(p, BmpVariant::Os2Bits8)});
    samples.push_back({"sample.gif", gifFile(p, 2)});
    samples.push_back(
        {"sample.ico", icoFile({solidIcon(16, 0xff112233), solidIcon(32, 0xff445566)})});
    samples.push_back({"sample.jpg", jpegFile(positionBitmap(48, 32))});
    samples.push_back({"sample.wmf", testsupport::WmfWriter::placeable(0, 0, 96, 48, 96)
                                         .createBrush(0, testsupport::colorRef(255, 0, 0))
                                         .selectObject(0)
                                         .rectangle(8, 8, 40, 40)
                                         .finish()});
    // The final true asks for a progressive file, as the sample's name records, so a second JPEG
    // layout is broken as well.
    samples.push_back({"sample-progressive.jpg", jpegFile(positionBitmap(48, 32), {}, 90, true)});
    QImage image(40, 30, QImage::Format_ARGB32);
    image.fill(qRgba(10, 200, 30, 255));
    for (const char* format : {"png", "webp"}) {
        QByteArray data;
        QBuffer buffer(&data);
        buffer.open(QIODevice::WriteOnly);
        // Saves into memory, so the encoded bytes can be copied into a sample without writing a
        // file.
        image.save(&buffer, format);
        samples.push_back(
            {format[0] == 'p' ? "sample.png" : "sample.webp", Bytes(data.begin(), data.end())});
    }
    return samples;
}

// What was on show stays: Picture, no OnChange, no KeptPicture change.
TEST(PictureFormatsTest, TruncatedCorruptAndEmptyFilesLeaveThePreviousPicture) {
    Loader loader;
    TVantuscreen& control = loader.control;
    // Fixes the control's size, so the previous picture and the size it is shown at do not change
    // between loads.
    control.setAutoSize(false);
    control.setBounds(0, 0, 64, 64);
    const raster::Bitmap previous = positionBitmap(20, 10);
    const std::string previousPath = loader.folder.write("previous.bmp", bmpOf(previous));
    int changes = 0;
    // Counts OnChange calls; the count is reset before each broken load and must stay 0 after it.
    control.OnChange = [&](TCustomVantuscreen&) { ++changes; };

    for (const FormatSample& sample : validSamples()) {
        // Each sample starts from the same previous picture, and the pixels shown now are the
        // reference that every broken load must leave in place.
        control.LoadFromFile(previousPath);
        const raster::Bitmap shown = control.Picture().bitmap();
        ASSERT_TRUE(control.Picture().hasGraphic());
        // The sample itself loads.
        {
            // Shows the intact sample loads, so any failure below comes from the damage done to
            // it.
            TPicture check;
            ASSERT_NO_THROW(
                LoadPictureFile(control, check, loader.folder.write(sample.name, sample.bytes)))
                << sample.name;
        }
        std::vector<std::pair<std::string, Bytes>> broken;
        broken.emplace_back("empty", Bytes{});
        // Cuts at one half, three quarters and a fixed 20 bytes, the last of which keeps little
        // beyond the headers.
        for (std::size_t cut :
             {sample.bytes.size() / 2, sample.bytes.size() * 3 / 4, std::size_t(20)}) {
            broken.emplace_back(
                "cut at " + std::to_string(cut),
                Bytes(sample.bytes.begin(), sample.bytes.begin() + std::ptrdiff_t(cut)));
        }
        Bytes header = sample.bytes;
        // The first eight bytes hold each format's signature or header start, so overwriting them
        // with X spoils recognition.
        for (std::size_t i = 0; i < 8; ++i)
            header[i] = 'X';
        broken.emplace_back("bad header", header);
        Bytes noise(sample.bytes.size());
        // A fixed seed makes the noise the same on every run; each byte is the top byte of the
        // linear congruential state.
        std::uint32_t state = 12345;
        for (auto& b : noise)
            b = std::uint8_t((state = state * 1103515245u + 12345u) >> 24);
        broken.emplace_back("noise", noise);

        for (const auto& [what, bytes] : broken) {
            const std::string path =
                loader.folder.write(std::string("broken-") + sample.name, bytes);
            TPicture target;
            EXPECT_THROW(LoadPictureFile(control, target, path), PictureError)
                << sample.name << ": " << what;
            changes = 0;
            // LoadFromFile is not wrapped in EXPECT_THROW, so an exception escaping it fails the
            // test. It must swallow the error, fire no OnChange and keep the shown pixels.
            control.LoadFromFile(path);
            EXPECT_EQ(changes, 0) << sample.name << ": " << what;
            EXPECT_TRUE(samePixels(control.Picture().bitmap(), shown))
                << sample.name << ": " << what;
        }
    }
}

// Every cut of a small BMP or GIF inside its pixel data fails; a GIF missing only what follows
// its last pixel code, or a run-length BMP missing only its end-of-bitmap code, still loads.
TEST(PictureFormatsTest, EveryCutInsideThePixelDataFails) {
    // The Qt decoder is called directly here, so no Loader is created to set up the Qt
    // application.
    ensureQtApplication();
    const IndexedPicture p = patternPicture(9, 5, 8);
    struct Case {
        const char* what;
        Bytes file;
        picture::PictureFormat format;
        std::size_t completeTail;  // bytes at the end that a complete picture can do without
    };
    for (const Case& c :
         {Case{"bmp", bmpFile(p, BmpVariant::Bits8), picture::PictureFormat::Bmp, 0},
          Case{"rle4", bmpFile(p, BmpVariant::Rle4), picture::PictureFormat::Bmp, 2},
          Case{"rle8", bmpFile(p, BmpVariant::Rle8), picture::PictureFormat::Bmp, 2},
          Case{"gif", gifFile(p), picture::PictureFormat::Gif, 3}}) {
        // Tries every length from 0 to the full file. A decode must succeed exactly when at most
        // completeTail bytes are missing: for a GIF of N bytes, a cut at N - 3 loads and a cut at
        // N - 4 fails.
        for (std::size_t cut = 0; cut <= c.file.size(); ++cut) {
            picture::PixelBlock block;
            // The span covers only the first cut bytes of the file, so nothing beyond the cut is
            // visible to the decoder.
            const bool ok =
                picture::QtPictureDecoder::decodeBytes(c.format, {c.file.data(), cut}, block);
            EXPECT_EQ(ok, cut + c.completeTail >= c.file.size()) << c.what << " cut at " << cut;
        }
    }
}

}  // namespace
}  // namespace transition
