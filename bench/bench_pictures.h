#pragma once

// Frame sizes and pictures shared by the benchmarks.

#include <cstdint>
#include <random>

#include "raster/bitmap.h"

namespace bench {

struct FrameSize {
    int width, height;
};
inline constexpr FrameSize kFrameSizes[] = {{1920, 1080}, {3840, 2160}};

// Random pixels: nothing compresses or repeats, as in a photograph's worst case.
inline raster::Bitmap noiseBitmap(int width, int height, unsigned seed) {
    raster::Bitmap b(width, height);
    std::mt19937 rng(seed);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* p = b.row(y);
        for (int i = 0; i < width * 3; ++i) p[i] = std::uint8_t(rng());
    }
    return b;
}

}  // namespace bench
