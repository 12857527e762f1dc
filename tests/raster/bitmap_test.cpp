#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "raster/bitmap.h"
#include "raster/pixel_allocator.h"

namespace raster {
namespace {

template <class B>
void paintCoordinates(B& b) {
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x)
            b.setPixelColor(x, y, rgb(x, y, 7));
}

template <class B>
class BitmapTest : public testing::Test {};
using BitmapTypes = testing::Types<Bitmap, Bitmap32>;
TYPED_TEST_SUITE(BitmapTest, BitmapTypes);

TYPED_TEST(BitmapTest, ResizeKeepsTheTopLeftOverlapAndFillsTheRest) {
    const ColorRef fill = rgb(1, 2, 3);
    struct Step {
        int w, h;
    };
    // Wider and taller, narrower and shorter, mixed, empty and back: after each step the
    // overlap with the previous size holds the old pixels, the rest the fill colour.
    const Step steps[] = {{5, 4}, {9, 6}, {3, 2}, {7, 1}, {2, 8}, {0, 3}, {6, 6}, {-4, 2}, {5, 5}};
    TypeParam b;
    b.setFillColor(fill);
    int oldW = 0, oldH = 0;
    for (const Step& s : steps) {
        b.resize(s.w, s.h);
        ASSERT_EQ(b.width(), std::max(s.w, 0));
        ASSERT_EQ(b.height(), std::max(s.h, 0));
        ASSERT_EQ(b.stride() % 4, 0);
        ASSERT_GE(b.stride(), b.width() * TypeParam::kBytesPerPixel);
        for (int y = 0; y < b.height(); ++y) {
            for (int x = 0; x < b.width(); ++x) {
                const ColorRef expected = x < oldW && y < oldH ? rgb(x, y, 7) : fill;
                ASSERT_EQ(b.pixelColor(x, y), expected)
                    << s.w << "x" << s.h << " at " << x << "," << y;
            }
        }
        paintCoordinates(b);
        oldW = b.width();
        oldH = b.height();
    }
}

TYPED_TEST(BitmapTest, StorageOnlyGrows) {
    TypeParam b(64, 48);
    const std::uint8_t* storage = b.row(0);
    b.resize(10, 10);
    b.resize(64, 48);
    b.resize(48, 64);
    b.clear();
    b.resize(30, 60);
    b.resizeDiscarding(60, 40);
    EXPECT_EQ(b.size(), (Size{60, 40}));
    EXPECT_EQ(b.row(0), storage);
}

TYPED_TEST(BitmapTest, ReleaseSpareGivesBackWhatAHugeSizeLeftAndKeepsThePixels) {
    // A 24-megapixel picture, then a full-HD one: the storage comes back to the small size.
    TypeParam b(6000, 4000);
    const std::size_t huge = b.capacityBytes();
    b.resize(1920, 1080);
    paintCoordinates(b);
    EXPECT_EQ(b.capacityBytes(), huge);  // resizing alone never gives back
    b.releaseSpare();
    const std::size_t needed = std::size_t(b.stride()) * 1080;
    EXPECT_GE(b.capacityBytes(), needed);
    EXPECT_LT(b.capacityBytes(), needed + 64);
    for (const Point p : {Point{0, 0}, Point{255, 255}, Point{1919, 1079}, Point{700, 3}})
        EXPECT_EQ(b.pixelColor(p.x, p.y), rgb(p.x, p.y, 7)) << p.x << "," << p.y;

    // Storage a little larger than needed, or small spare, is kept: no allocation between
    // pictures of similar sizes.
    const std::uint8_t* storage = b.row(0);
    b.resize(1600, 1080);
    b.releaseSpare();
    b.resize(1000, 700);
    b.releaseSpare();
    EXPECT_EQ(b.row(0), storage);
}

// A slideshow frees and takes picture-sized storage with every picture: a large block freed
// lately is taken again by the next buffer of its size (no fresh pages), not by another size.
TYPED_TEST(BitmapTest, LargeStorageFreedLatelyIsTakenAgainByTheSameSize) {
    const std::uint8_t* first = nullptr;
    {
        TypeParam b(1920, 1080);
        first = b.row(0);
    }
    TypeParam again(1920, 1080);
    EXPECT_EQ(again.row(0), first);
    {
        TypeParam b(1921, 1083);  // the same storage once rounded to whole huge pages
        EXPECT_NE(b.row(0), first);
        first = b.row(0);
    }
    TypeParam other(200, 100);
    TypeParam same(1923, 1083);
    EXPECT_EQ(same.row(0), first);

    // Two are kept; one taken and given back again leaves the other kept.
    {
        TypeParam a(1920, 1080), b(1920, 1080);
    }
    const std::size_t two = sparePixelBytes();
    {
        TypeParam a(1920, 1080);
        EXPECT_EQ(sparePixelBytes(), two / 2);
        a = TypeParam();
        EXPECT_EQ(sparePixelBytes(), two);
        TypeParam b(1920, 1080), c(1920, 1080), d(1920, 1080);
        EXPECT_EQ(sparePixelBytes(), 0u);
    }
    EXPECT_EQ(sparePixelBytes(), two);  // the last two of three
    TypeParam small(200, 100);
    EXPECT_EQ(sparePixelBytes(), two);  // small storage comes from the heap
    TypeParam larger(3840, 2160);
    EXPECT_EQ(sparePixelBytes(), 0u);  // another size: the kept ones go

    // Kept blocks are of one size: one of another size given back sends them back too (after
    // a large picture, a slideshow of small ones would otherwise keep the large block for ever).
    { TypeParam hd(1920, 1080); }
    const std::size_t hdBlock = sparePixelBytes();
    larger = TypeParam();
    const std::size_t largeBlock = sparePixelBytes();
    EXPECT_GT(largeBlock, hdBlock);
    { TypeParam hd(1920, 1080); }
    EXPECT_EQ(sparePixelBytes(), hdBlock);

    // A picture file's bytes, read while the next picture is decoded, take a block of another
    // size: it is neither kept nor sends the kept pixel blocks back.
    const std::size_t inUse = largePixelBytesInUse();
    {
        std::vector<std::uint8_t, TransientAllocator<std::uint8_t>> file(std::size_t(5) << 20);
        file.back() = 1;
        EXPECT_EQ(largePixelBytesInUse(), inUse);
    }
    EXPECT_EQ(sparePixelBytes(), hdBlock);
}

TYPED_TEST(BitmapTest, PixelsOutsideReadInvalidAndIgnoreWrites) {
    TypeParam b(3, 2, rgb(9, 8, 7));
    for (Point p : {Point{-1, 0}, Point{3, 0}, Point{0, 2}, Point{0, -1}}) {
        EXPECT_EQ(b.pixelColor(p.x, p.y), kInvalidColor);
        b.setPixelColor(p.x, p.y, 0);
    }
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(b.pixelColor(x, y), rgb(9, 8, 7));
}

TEST(BitmapLayoutTest, ByteOrder) {
    Bitmap b(1, 1);
    b.setPixelColor(0, 0, rgb(0x11, 0x22, 0x33));
    EXPECT_EQ(b.pixel(0, 0)[0], 0x33);  // blue first
    EXPECT_EQ(b.pixel(0, 0)[2], 0x11);
    Bitmap32 v(1, 1);
    v.setPixelColor(0, 0, rgb(0x11, 0x22, 0x33));
    std::uint32_t word;
    std::memcpy(&word, v.pixel(0, 0), 4);
    EXPECT_EQ(word, 0xff112233u);
}

}  // namespace
}  // namespace raster
