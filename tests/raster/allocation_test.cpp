// A frame that rebuilds its regions and draws through them allocates nothing once its buffers
// have grown: counted with a replaced global operator new.

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "raster/canvas.h"

namespace {
// Counts every call of the replaced operator new in the whole process, gtest's own included, so
// the test compares the count only around one frame.
std::size_t g_allocations = 0;
}

// Replaces the program-wide allocation function. A zero-size request gets one byte because
// malloc(0) may return null, which here would throw bad_alloc.
void* operator new(std::size_t size) {
    ++g_allocations;
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
// Both delete forms hand memory back to free, pairing with the malloc above.
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace raster {
namespace {

TEST(AllocationTest, AWarmFrameAllocatesNothing) {
    Bitmap picture(96, 64), work(96, 64), tile(7, 5, rgb(1, 2, 3));
    Bitmap32 view(120, 80);
    RegionBuilder builder;
    Region clip, star, round;
    const Point starPoints[] = {{0, 32},  {40, 24}, {48, 0},  {56, 24},
                                {96, 32}, {56, 40}, {48, 64}, {40, 40}};

    auto frame = [&] {
        for (int i = 0; i < 400; ++i)
            builder.add(Rect::fromOriginSize(i * 37 % 96, i * 53 % 64, 9, 5));
        builder.build(clip);
        star.setPolygon(starPoints);
        round.setRoundRect(10, 5, 80, 60, 50, 40);
        clip.xorWith(round);
        Region::combine(clip, star, RegionOp::Union, clip);
        clip.subtract(Region::roundRect(0, 0, 0, 0, 0, 0));  // an empty temporary: no storage
        copyRect(work, {0, 0}, picture, picture.rect());
        copyThroughRegion(work, {0, 0}, picture, clip);
        copyThroughRegion(work, {3, 2}, work, clip);
        stretchCopy(work, Rect{60, 0, 10, 64}, work, Rect{0, 0, 96, 64});
        stretchCopy(work, Rect{0, 0, 50, 30}, picture, picture.rect());
        patternFill(work, star, tile);
        copyTransparent(work, {5, 5}, picture, rgb(0, 0, 0));
        fillRect(view, view.rect(), rgb(9, 9, 9));
        tileDraw(view, view.rect(), tile);
        stretchCopy(view, view.rect(), work, work.rect());
        drawBitmap(view, {10, 8}, work);
        work.resize(90, 60);  // shrinking and growing back within the storage
        work.resize(96, 64);
    };
    // The first two frames let the builder, regions and bitmaps grow their storage; only the third
    // frame is counted.
    frame();
    frame();
    const std::size_t before = g_allocations;
    frame();
    // Any allocation inside frame, by any callee, raises the count and fails this check.
    EXPECT_EQ(g_allocations, before);
    // Confirms that the counted frame drew through a non-empty region.
    EXPECT_FALSE(clip.isEmpty());
}

}  // namespace
}  // namespace raster
