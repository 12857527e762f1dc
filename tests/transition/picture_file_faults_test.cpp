// Unusual but real picture files: pipes and sparse files named like pictures, bitmaps with
// every information header Windows accepts, GIFs whose first frame does not cover the logical
// screen, and icons with several images of the largest size.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "control_fixture.h"
#include "picture/qt/qt_picture_decoder.h"
#include "picture_files.h"
#include "transition/picture_loading.h"
#include "transition/vantuscreen.h"

namespace transition {
namespace {

using namespace testing;

constexpr raster::ColorRef kColor = kLoaderColor;

bool samePixels(const raster::Bitmap& a, const raster::Bitmap& b) {
    if (a.width() != b.width() || a.height() != b.height())
        return false;
    for (int y = 0; y < a.height(); ++y) {
        if (!std::equal(a.row(y), a.row(y) + 3 * a.width(), b.row(y)))
            return false;
    }
    return true;
}

// --- files that are not regular files -----------------------------------------------------

// Runs `load`; should it still wait for a writer after a few seconds, a writer opens the pipe
// so that the reader sees its end and the test fails instead of hanging. True when `load`
// returned on its own.
bool returnsWithoutWriter(const std::string& pipe, const std::function<void()>& load) {
    std::atomic<bool> done{false};
    bool rescued = false;
    std::thread rescue([&] {
        for (int i = 0; i < 100 && !done; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        while (!done) {
            const int fd = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) {
                rescued = true;
                ::close(fd);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    load();
    done = true;
    rescue.join();
    return !rescued;
}

constexpr const char* kExtensions[] = {".jpg", ".gif", ".bmp", ".ico", ".png", ".wmf", ".emf"};

TEST(PictureFileFaultsTest, APipeNamedLikeAPictureFailsAtOnceAndKeepsThePicture) {
    Loader loader;
    const IndexedPicture shown = patternPicture(5, 4, 8);
    for (const char* extension : kExtensions) {
        SCOPED_TRACE(extension);
        // A picture on show, whose file is then replaced by a pipe while the saver runs.
        const std::string path = loader.folder.write(std::string("picture") + extension,
                                                     bmpFile(shown, BmpVariant::Bits24));
        const std::string bmp =
            loader.folder.write("shown.bmp", bmpFile(shown, BmpVariant::Bits24));
        loader.control.LoadFromFile(bmp);
        const raster::Bitmap before = loader.control.Picture().bitmap();
        ASSERT_FALSE(before.isEmpty());
        ASSERT_EQ(::unlink(path.c_str()), 0);
        ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);

        EXPECT_TRUE(returnsWithoutWriter(path, [&] { loader.control.LoadFromFile(path); }));
        EXPECT_TRUE(samePixels(loader.control.Picture().bitmap(), before));
        EXPECT_TRUE(returnsWithoutWriter(path, [&] {
            TPicture target;
            EXPECT_THROW(LoadPictureFile(loader.control, target, path), picture::PictureError);
        }));
        ::unlink(path.c_str());
    }
}

TEST(PictureFileFaultsTest, SparseFilesOfTwoHundredGigabytesAreRefusedUnread) {
    Loader loader;
    for (const char* extension : kExtensions) {
        SCOPED_TRACE(extension);
        const std::string path = loader.folder.path(std::string("huge") + extension);
        ASSERT_EQ(std::system(("truncate -s 200G '" + path + "'").c_str()), 0);
        TPicture target;
        EXPECT_THROW(LoadPictureFile(loader.control, target, path), picture::PictureError);
        ::unlink(path.c_str());
    }
}

// --- bitmap information headers -----------------------------------------------------------

// `file` (a BMP with a 40-byte information header) rewritten with a header of `size` bytes:
// the fields that fit are kept, the rest of a longer header is zero (16: OS/2 2.x short form,
// 52 and 56: the V2 and V3 headers that carry the bit-field masks, 64: OS/2 2.x, 108: V4,
// 124: V5). Masks that followed the 40-byte header move into a header that holds them.
Bytes withInfoHeaderSize(const Bytes& file, std::uint32_t size) {
    const std::uint32_t compression = file[30] | file[31] << 8;
    const bool masks = compression == 3;
    const std::size_t offset = file[10] | file[11] << 8 | file[12] << 16;
    Bytes header(file.begin() + 14, file.begin() + 54);
    header.resize(size, 0);
    header[0] = std::uint8_t(size);
    const std::size_t rest = masks ? 66 : 54;
    if (masks && size >= 52)
        std::copy(file.begin() + 54, file.begin() + 66, header.begin() + 40);
    Bytes out(file.begin(), file.begin() + 14);
    out.insert(out.end(), header.begin(), header.end());
    if (masks && size < 52)
        out.insert(out.end(), file.begin() + 54, file.begin() + 66);
    out.insert(out.end(), file.begin() + std::ptrdiff_t(rest), file.end());
    const std::uint32_t newOffset =
        std::uint32_t(offset - 40 + size - (masks && size >= 52 ? 12 : 0));
    for (int i = 0; i < 4; ++i) {
        out[std::size_t(10 + i)] = std::uint8_t(newOffset >> (8 * i));
        out[std::size_t(2 + i)] = std::uint8_t(out.size() >> (8 * i));
    }
    return out;
}

TEST(PictureFileFaultsTest, BitmapsWithEveryInfoHeaderSizeDecode) {
    Loader loader;
    const IndexedPicture picture = patternPicture(13, 7, 8);
    struct Variant {
        BmpVariant variant;
        bool windowsOnly;  // bit fields: not an OS/2 2.x form
    };
    for (const Variant v :
         {Variant{BmpVariant::Bits4, false}, Variant{BmpVariant::Bits8, false},
          Variant{BmpVariant::Bits24, false}, Variant{BmpVariant::Rle8, false},
          Variant{BmpVariant::BitFields565, true}, Variant{BmpVariant::BitFields32, true}}) {
        const Bytes plain = bmpFile(picture, v.variant);
        for (const std::uint32_t size : {16u, 40u, 52u, 56u, 64u, 108u, 124u}) {
            const bool os2 = size == 16 || size == 64;
            if (os2 && v.windowsOnly)
                continue;
            // The 16-byte header ends before the compression field.
            if (size == 16 && v.variant == BmpVariant::Rle8)
                continue;
            SCOPED_TRACE("bits " + std::to_string(bmpBits(v.variant)) + ", header " +
                         std::to_string(size));
            raster::Bitmap bitmap;
            ASSERT_NO_THROW(bitmap = loader.load(loader.folder.write(
                                "header.bmp", withInfoHeaderSize(plain, size))));
            ASSERT_EQ(bitmap.width(), picture.width);
            ASSERT_EQ(bitmap.height(), picture.height);
            for (int y = 0; y < picture.height; ++y) {
                for (int x = 0; x < picture.width; ++x)
                    ASSERT_EQ(bitmap.pixelColor(x, y), picture.color(x, y)) << x << "," << y;
            }
        }
    }
    // 12 bytes, OS/2 1.x, with its three-byte colour table.
    for (const BmpVariant v : {BmpVariant::Os2Bits8, BmpVariant::Os2Bits24}) {
        const raster::Bitmap bitmap =
            loader.load(loader.folder.write("os2.bmp", bmpFile(picture, v)));
        ASSERT_EQ(bitmap.width(), picture.width);
        EXPECT_EQ(bitmap.pixelColor(3, 2), picture.color(3, 2));
    }
}

// --- GIF frames inside the logical screen -------------------------------------------------

// A GIF89a with a logical screen of `screenWidth` x `screenHeight` whose background colour is
// index `background`, and one frame of `frame`'s size at (left, top) with `transparent` as its
// transparent index (none when negative).
Bytes gifWithFrame(int screenWidth, int screenHeight, int background, int left, int top,
                   const IndexedPicture& frame, int transparent) {
    return gifFile(frame, transparent, {screenWidth, screenHeight, background, left, top});
}

TEST(PictureFileFaultsTest, GifScreenOutsideTheFirstFrameShowsTheControlColour) {
    Loader loader;
    const IndexedPicture frame = patternPicture(4, 3, 8);  // indices 0..7; 2 is transparent
    constexpr int kBackground = 1;
    struct Case {
        const char* name;
        int screenWidth, screenHeight, left, top, transparent;
    };
    for (const Case c :
         {Case{"offset inside", 9, 7, 3, 2, 2}, Case{"at the corner", 6, 5, 0, 0, 2},
          Case{"covering", 4, 3, 0, 0, 2}, Case{"no transparency, offset", 9, 7, 3, 2, -1},
          Case{"no transparency, background index 0", 7, 4, 1, 1, -1}}) {
        SCOPED_TRACE(c.name);
        const raster::Bitmap bitmap = loader.load(loader.folder.write(
            "frame.gif", gifWithFrame(c.screenWidth, c.screenHeight, kBackground, c.left, c.top,
                                      frame, c.transparent)));
        ASSERT_EQ(bitmap.width(), c.screenWidth);
        ASSERT_EQ(bitmap.height(), c.screenHeight);
        for (int y = 0; y < c.screenHeight; ++y) {
            for (int x = 0; x < c.screenWidth; ++x) {
                const int fx = x - c.left, fy = y - c.top;
                const bool inside = fx >= 0 && fy >= 0 && fx < frame.width && fy < frame.height;
                const raster::ColorRef want =
                    inside && frame.at(fx, fy) != c.transparent ? frame.color(fx, fy) : kColor;
                ASSERT_EQ(bitmap.pixelColor(x, y), want) << x << "," << y;
            }
        }
    }
}

// --- icons ----------------------------------------------------------------------------------

// An icon image of one colour at 4, 8 (palette) or 32 bits per pixel.
Bytes iconImage(int size, int bits, raster::ColorRef color) {
    Bytes d;
    put32(d, 40);
    put32(d, std::uint32_t(size));
    put32(d, std::uint32_t(2 * size));
    put16(d, 1);
    put16(d, std::uint32_t(bits));
    for (int i = 0; i < 6; ++i)
        put32(d, 0);
    const std::uint8_t r = std::uint8_t(color), g = std::uint8_t(color >> 8),
                       b = std::uint8_t(color >> 16);
    if (bits <= 8) {
        for (int i = 0; i < (1 << bits); ++i) {
            if (i == 1)
                d.insert(d.end(), {b, g, r, 0});
            else
                d.insert(d.end(), {0, 0, 0, 0});
        }
    }
    const std::size_t row = (std::size_t(size) * std::size_t(bits) + 31) / 32 * 4;
    for (int y = 0; y < size; ++y) {
        Bytes pixels;
        for (int x = 0; x < size; ++x) {
            if (bits == 32)
                pixels.insert(pixels.end(), {b, g, r, 255});
            else if (bits == 8)
                pixels.push_back(1);
            else if (x % 2 == 0)
                pixels.push_back(0x11);
        }
        pixels.resize(row, 0);
        d.insert(d.end(), pixels.begin(), pixels.end());
    }
    const std::size_t maskRow = (std::size_t(size) + 31) / 32 * 4;
    d.resize(d.size() + maskRow * std::size_t(size), 0);
    return d;
}

struct IconEntry {
    int size;
    int bits;
    raster::ColorRef color;
};

Bytes iconOf(const std::vector<IconEntry>& entries, bool bitCountInDirectory) {
    std::vector<IconDirectoryEntry> directory;
    std::vector<Bytes> bodies;
    for (const IconEntry& e : entries) {
        directory.push_back({e.size, std::uint8_t(e.bits == 4 ? 16 : 0),
                             std::uint16_t(bitCountInDirectory ? e.bits : 0)});
        bodies.push_back(iconImage(e.size, e.bits, e.color));
    }
    return icoOfBodies(directory, bodies);
}

TEST(PictureFileFaultsTest, IconShowsTheLargestImageWithTheMostColours) {
    Loader loader;
    constexpr raster::ColorRef kRed = 0x0000ff, kGreen = 0x00ff00, kBlue = 0xff0000;
    struct Case {
        const char* name;
        std::vector<IconEntry> entries;
        int size;
        raster::ColorRef shown;
    };
    const Case cases[] = {
        {"16 colours first", {{48, 4, kRed}, {48, 8, kGreen}, {48, 32, kBlue}}, 48, kBlue},
        {"true colour first", {{48, 32, kBlue}, {48, 4, kRed}, {48, 8, kGreen}}, 48, kBlue},
        {"size before colours", {{32, 32, kBlue}, {48, 4, kRed}, {16, 32, kGreen}}, 48, kRed},
        {"equal ones: the first", {{32, 8, kGreen}, {32, 8, kRed}}, 32, kGreen},
    };
    for (const Case& c : cases) {
        for (const bool directory : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (directory ? "" : ", no bit count in directory"));
            const raster::Bitmap bitmap =
                loader.load(loader.folder.write("icon.ico", iconOf(c.entries, directory)));
            ASSERT_EQ(bitmap.width(), c.size);
            EXPECT_EQ(bitmap.pixelColor(c.size / 2, c.size / 2), c.shown);
        }
    }
}

}  // namespace
}  // namespace transition
