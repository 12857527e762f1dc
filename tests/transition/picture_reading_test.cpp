// How much of a picture file is read: the header first, its claimed size checked against the
// pixel limit, then no more than a picture of that size can need. Real files of every format,
// written here, read back through the real decoders.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QBuffer>
#include <QImage>

#include <algorithm>

#include "picture/picture_decoder.h"
#include "picture/picture_reader.h"
#include "picture_files.h"
#include "support/picture_writers.h"
#include "transition/picture_loading.h"

namespace transition {
namespace {

using namespace testing;
using picture::FileKind;
using picture::PictureBytes;
using Status = PictureBytes::Status;

Bytes pngFile(int width, int height) {
    ensureQtApplication();
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(0, 128, 255));
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return Bytes(data.begin(), data.end());
}

Bytes withTail(Bytes file, std::size_t bytes) {
    file.resize(file.size() + bytes, 0x5a);
    return file;
}

void putBe32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + std::size_t(i)] = std::uint8_t(v >> (24 - 8 * i));
}

// A GIF of `frames` copies of its one image: an animation whose first image is the picture.
Bytes animatedGif(const IndexedPicture& p, int frames) {
    const Bytes one = gifFile(p);
    const auto image = std::find(one.begin() + 13 + 24, one.end(), 0x2c);
    Bytes b(one.begin(), one.end() - 1);  // without the trailer
    for (int i = 1; i < frames; ++i)
        b.insert(b.end(), image, one.end() - 1);
    b.push_back(0x3b);
    return b;
}

constexpr std::size_t kMiB = std::size_t(1) << 20;

TEST(PictureReadingTest, FilesAreReadOnlyAsFarAsTheirPictureCanNeed) {
    TempFolder folder;
    const IndexedPicture small = patternPicture(40, 30, 8);
    const raster::Bitmap photo = positionBitmap(64, 48);
    Bytes hugePng = pngFile(8, 8);
    putBe32(hugePng, 16, 20000);  // claims 20000 x 20000: beyond the pixel limit
    putBe32(hugePng, 20, 20000);
    Bytes widestPng = pngFile(8, 8);  // sides whose product does not fit in 64 bits
    putBe32(widestPng, 16, 0xffffffffu);
    putBe32(widestPng, 20, 0xfffffff0u);
    Bytes hugeBmp = bmpFile(small, BmpVariant::Bits24);
    hugeBmp[18] = 0x00, hugeBmp[19] = 0x40, hugeBmp[22] = 0x00, hugeBmp[23] = 0x40;  // 16384^2
    struct Case {
        const char* name;
        FileKind kind;
        Bytes file;
        Status status;
        std::size_t unread = 0;  // bytes at the end of the file that are not read
    } cases[] = {
        {"bmp.bmp", FileKind::Bmp, bmpFile(small, BmpVariant::Bits24), Status::Read},
        {"bmp-rle.bmp", FileKind::Bmp, bmpFile(small, BmpVariant::Rle8), Status::Read},
        {"bmp-v5.bmp", FileKind::Bmp, bmpFile(small, BmpVariant::V5Bits24), Status::Read},
        {"bmp-top-down.bmp", FileKind::Bmp, bmpFile(small, BmpVariant::TopDown24), Status::Read},
        // What a writer leaves after the pixels is not read, and the picture still shows.
        {"bmp-tail.bmp", FileKind::Bmp, withTail(bmpFile(small, BmpVariant::Bits24), 4096),
         Status::Read, 4096 - 4},
        {"bmp-huge.bmp", FileKind::Bmp, hugeBmp, Status::Refused},
        {"png.png", FileKind::Png, pngFile(300, 200), Status::Read},
        {"png-tail.png", FileKind::Png, withTail(pngFile(8, 8), 17 * kMiB), Status::Refused},
        {"png-huge.png", FileKind::Png, hugePng, Status::Refused},
        {"png-widest.png", FileKind::Png, widestPng, Status::Refused},
        {"jpeg.jpg", FileKind::Jpeg, picture_writers::jpegFile(photo), Status::Read},
        {"jpeg-tail.jpg", FileKind::Jpeg, withTail(picture_writers::jpegFile(photo), 17 * kMiB),
         Status::Refused},
        {"gif.gif", FileKind::Gif, gifFile(small), Status::Read},
        {"not-a-png.png", FileKind::Png, gifFile(small), Status::Refused},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PictureBytes read = picture::readPictureFile(folder.write(c.name, c.file), c.kind);
        EXPECT_EQ(read.status, c.status);
        if (c.status == Status::Read)
            EXPECT_EQ(read.bytes.size(), c.file.size() - c.unread);
        else
            EXPECT_TRUE(read.bytes.empty());
    }
    EXPECT_EQ(picture::readPictureFile(folder.path("missing.png"), FileKind::Png).status,
              Status::Missing);
}

TEST(PictureReadingTest, ALongAnimationShowsItsFirstImageReadAlone) {
    Loader loader;
    const IndexedPicture p = patternPicture(200, 150, 8);
    const Bytes animation = animatedGif(p, 400);
    ASSERT_GT(animation.size(), 5 * kMiB);
    const std::string file = loader.folder.write("long.gif", animation);
    const PictureBytes read = picture::readPictureFile(file, FileKind::Gif);
    ASSERT_EQ(read.status, Status::Read);
    EXPECT_LT(read.bytes.size(), kMiB);
    const raster::Bitmap shown = loader.load(file);
    ASSERT_EQ(shown.width(), 200);
    ASSERT_EQ(shown.height(), 150);
    for (int y = 0; y < 150; y += 7) {
        for (int x = 0; x < 200; x += 11)
            ASSERT_EQ(shown.pixelColor(x, y), p.color(x, y)) << x << "," << y;
    }
}

TEST(PictureReadingTest, AHugeSparseFileIsRefusedUnread) {
    // 1 GiB on disk, no block of it written: a bitmap claiming too many pixels, and one whose
    // size is fine but whose file is far larger than its pixels.
    TempFolder folder;
    Bytes tooMany = bmpFile(patternPicture(4, 4, 8), BmpVariant::Bits32);
    tooMany[18] = 0x00, tooMany[19] = 0x40, tooMany[22] = 0x00, tooMany[23] = 0x40;
    Bytes padded = bmpFile(patternPicture(4, 4, 8), BmpVariant::Bits24);
    for (auto [name, header] : {std::pair{"many.bmp", tooMany}, std::pair{"padded.bmp", padded}}) {
        const std::string path = folder.write(name, header);
        ASSERT_EQ(::truncate(path.c_str(), off_t(1) << 30), 0);
        const PictureBytes read = picture::readPictureFile(path, FileKind::Bmp);
        EXPECT_EQ(read.status, Status::Refused) << name;
        EXPECT_LT(read.bytes.capacity(), kMiB) << name;
    }
}

TEST(PictureReadingTest, AScrambledFileComesBackPlainAndDecodes) {
    Loader loader;
    const Bytes plain = pngFile(30, 20);
    Bytes scrambled = plain;
    for (std::uint8_t& b : scrambled)
        b = std::uint8_t(~b);
    const std::string file = loader.folder.write("s.png", scrambled);
    const PictureBytes read = picture::readPictureFile(file, FileKind::Png, true);
    ASSERT_EQ(read.status, Status::Read);
    EXPECT_EQ(Bytes(read.bytes.begin(), read.bytes.end()), plain);
    const LoadedPicture loaded =
        loadPicture(&loader.decoder, file, true, kLoaderColor, {}, nullptr);
    EXPECT_EQ(loaded.bitmap.width(), 30);
    EXPECT_EQ(loaded.bitmap.pixelColor(3, 3), 0xff8000u);  // 0x00BBGGRR
    // Read as it stands, it is no picture.
    EXPECT_THROW(loader.load(file), picture::PictureError);
}

}  // namespace
}  // namespace transition
