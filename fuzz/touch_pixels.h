#pragma once

#include <cstdint>

#include "picture/picture_decoder.h"

// Reads every pixel of a decoded block, so that a block shorter than it claims is caught.
inline void touchEveryPixel(const picture::PixelBlock& block) {
    std::uint32_t sum = 0;
    for (int y = 0; y < block.height; ++y) {
        for (int x = 0; x < block.width; ++x)
            sum += block.row(y)[x];
    }
    volatile std::uint32_t sink = sum;
    (void)sink;
}
