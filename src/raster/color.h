#pragma once

#include <cstdint>

namespace raster {

// A colour value in the saver's stored layout: red in bits 0-7, green in 8-15, blue in 16-23.
using ColorRef = std::uint32_t;

// What a pixel read outside a bitmap gives (no colour has bits 24-31 set).
constexpr ColorRef kInvalidColor = 0xffffffff;

constexpr ColorRef rgb(int r, int g, int b) {
    return ColorRef(r & 0xff) | ColorRef(g & 0xff) << 8 | ColorRef(b & 0xff) << 16;
}
constexpr int redOf(ColorRef c) {
    return int(c & 0xff);
}
constexpr int greenOf(ColorRef c) {
    return int(c >> 8 & 0xff);
}
constexpr int blueOf(ColorRef c) {
    return int(c >> 16 & 0xff);
}

}  // namespace raster
