#pragma once

// Inner loops shared by the bitmap and the canvas operations: writing one colour, and turning
// 24-bit B,G,R pixels into 32-bit 0xffRRGGBB words. Internal to the raster layer.

#include <cstdint>
#include <cstring>

#include "raster/color.h"

namespace raster {

inline std::uint32_t load32(const std::uint8_t* p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
inline void store32(std::uint8_t* p, std::uint32_t v) {
    std::memcpy(p, &v, 4);
}

// A ColorRef (red in the low byte) as the 32-bit view's pixel word.
constexpr std::uint32_t viewWord(ColorRef c) {
    return 0xff000000u | std::uint32_t(redOf(c)) << 16 | std::uint32_t(greenOf(c)) << 8 |
           std::uint32_t(blueOf(c));
}

template <int BytesPerPixel>
struct PixelWriter;

template <>
struct PixelWriter<3> {
    explicit PixelWriter(ColorRef c)
        : b(std::uint8_t(blueOf(c))), g(std::uint8_t(greenOf(c))), r(std::uint8_t(redOf(c))) {
        // Four pixels make three whole words.
        const std::uint8_t bytes[12] = {b, g, r, b, g, r, b, g, r, b, g, r};
        std::memcpy(words, bytes, 12);
    }
    void fillRow(std::uint8_t* p, int n) const {
        for (; n >= 4; n -= 4, p += 12)
            std::memcpy(p, words, 12);
        for (; n > 0; --n, p += 3) {
            p[0] = b;
            p[1] = g;
            p[2] = r;
        }
    }
    std::uint8_t b, g, r;
    std::uint32_t words[3];
};

template <>
struct PixelWriter<4> {
    explicit PixelWriter(ColorRef c) : word(viewWord(c)) {}
    void fillRow(std::uint8_t* p, int n) const {
        for (int i = 0; i < n; ++i)
            store32(p + 4 * i, word);
    }
    std::uint32_t word;
};

// n pixels of B,G,R bytes at src to 0xffRRGGBB words at dst. Four pixels (three source words)
// per step; the rows must not overlap.
void convertRow24To32(std::uint8_t* dst, const std::uint8_t* src, int n);

// Large copies write around the cache. An area far larger than a core's cache is not read
// again while it is still there (the screen's copy is made by another process, the next step
// of a frame reads other rows first), so a normal store would only read each line in before
// overwriting it. The streaming forms write the same bytes; after a batch of them,
// finishStreaming() orders them before anything the thread writes or asks for next.
constexpr std::size_t kStreamingBytes = std::size_t(1) << 20;
void convertRow24To32Streaming(std::uint8_t* dst, const std::uint8_t* src, int n);
void copyBytesStreaming(std::uint8_t* dst, const std::uint8_t* src, std::size_t bytes);
void finishStreaming();

// n 24-bit pixels in reverse order: dst pixel k is the source pixel at src - 3k (src points at
// the first, rightmost one). May read one byte past src's pixel; the rows must not overlap.
void reverseRow24(std::uint8_t* dst, const std::uint8_t* src, int n);

}  // namespace raster
