// Properties every library style (128..150) shares.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

#include "library_test_pictures.h"

namespace {

using namespace library_test;

constexpr int kFirstLibraryStyle = 128;
constexpr int kLastLibraryStyle = 150;

bool isPush(int style) { return style <= 135; }

struct Size {
    int W, H;
};

// Tiny, thin and odd pictures at every Step and progress: nothing is read or written outside
// the bitmaps (checked under AddressSanitizer), no loop runs away, and every pixel of the frame
// is a pixel of one of the two pictures: at the same place for the region styles, and with the
// Progress 0 and 100 the control never passes included.
TEST(LibraryStyles, DrawDegeneratePicturesSafely) {
    const Size sizes[] = {{0, 0}, {0, 5}, {5, 0}, {1, 1}, {2, 1}, {1, 2}, {2, 2},
                          {2, 3}, {3, 2}, {1, 500}, {500, 1}, {2, 700}, {700, 3}};
    for (const Size s : sizes) {
        const raster::Bitmap oldPicture = taggedPicture(s.W, s.H, kOldTag);
        const raster::Bitmap newPicture = taggedPicture(s.W, s.H, kNewTag);
        for (int style = kFirstLibraryStyle; style <= kLastLibraryStyle; ++style) {
            for (int step : {1, 2, 3, 4, 6, 10, 45, 99, 100}) {
                for (int p : {0, 1, 2, 3, 4, 5, 9, 17, 25, 33, 49, 50, 51, 66, 75, 90, 98, 99, 100}) {
                    const raster::Bitmap frame = frameOf(style, oldPicture, newPicture, step, p);
                    ASSERT_EQ(frame.size(), oldPicture.size());
                    if (!isPush(style)) {
                        ASSERT_TRUE(sourceMap(frame, oldPicture, newPicture).onlyOldAndNew())
                            << "style " << style << ", " << s.W << " x " << s.H << ", step "
                            << step << ", progress " << p;
                        continue;
                    }
                    for (int y = 0; y < s.H; ++y) {
                        for (int x = 0; x < s.W; ++x) {
                            const int tag = frame.pixel(x, y)[2] & 0xf0;
                            ASSERT_TRUE(tag == kOldTag || tag == kNewTag);
                        }
                    }
                }
            }
        }
    }
}

// At progress 0 nothing of the new picture shows yet.
TEST(LibraryStyles, KeepTheOldPictureAtZero) {
    for (const Size s : {Size{64, 48}, Size{31, 77}, Size{800, 600}}) {
        const raster::Bitmap oldPicture = taggedPicture(s.W, s.H, kOldTag);
        const raster::Bitmap newPicture = taggedPicture(s.W, s.H, kNewTag);
        for (int style = kFirstLibraryStyle; style <= kLastLibraryStyle; ++style) {
            EXPECT_TRUE(sameBitmap(frameOf(style, oldPicture, newPicture, 4, 0), oldPicture))
                << "style " << style << ", " << s.W << " x " << s.H;
        }
    }
}

// The pushes, blinds, uneven blinds and rectangles meet the control's whole new picture: at
// 100 they already cover the frame. (The shred, the sweeps and the rotating shapes leave gaps
// there; the control draws the whole picture itself at 100.)
TEST(LibraryStyles, CoverTheFrameAt100WhereTheirGeometryCloses) {
    const int closing[] = {128, 129, 130, 131, 132, 133, 134, 135, 136, 137,
                           138, 139, 140, 141, 145, 146, 147, 148};
    for (const Size s : {Size{64, 48}, Size{31, 77}, Size{800, 600}}) {
        const raster::Bitmap oldPicture = taggedPicture(s.W, s.H, kOldTag);
        const raster::Bitmap newPicture = taggedPicture(s.W, s.H, kNewTag);
        for (int style : closing) {
            EXPECT_TRUE(sameBitmap(frameOf(style, oldPicture, newPicture, 4, 100), newPicture))
                << "style " << style << ", " << s.W << " x " << s.H;
        }
    }
}

// A frame depends on its arguments alone: forward, reverse and shuffled runs, with other styles
// and sizes drawn in between, give the same frames.
TEST(LibraryStyles, GiveTheSameFrameInAnyOrder) {
    const raster::Bitmap oldPicture = taggedPicture(97, 61, kOldTag);
    const raster::Bitmap newPicture = taggedPicture(97, 61, kNewTag);
    const raster::Bitmap otherOld = taggedPicture(300, 20, kOldTag);
    const raster::Bitmap otherNew = taggedPicture(300, 20, kNewTag);
    std::vector<int> progress;
    for (int p = 1; p <= 99; p += 2) progress.push_back(p);

    for (int style = kFirstLibraryStyle; style <= kLastLibraryStyle; ++style) {
        std::map<int, raster::Bitmap> forward;
        for (int p : progress) forward.emplace(p, frameOf(style, oldPicture, newPicture, 6, p));

        std::vector<int> order(progress.rbegin(), progress.rend());
        std::rotate(order.begin(), order.begin() + 17, order.end());
        for (int p : order) {
            const int other = kFirstLibraryStyle + (style + p) % 23;
            frameOf(other, otherOld, otherNew, 10, 100 - p);
            EXPECT_TRUE(sameBitmap(frameOf(style, oldPicture, newPicture, 6, p), forward.at(p)))
                << "style " << style << ", progress " << p;
        }
    }
}

}  // namespace
