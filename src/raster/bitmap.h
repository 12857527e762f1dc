#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "raster/color.h"
#include "raster/geometry.h"
#include "raster/pixel_allocator.h"

namespace raster {

// Pixel storage shared by the 24-bit working bitmaps and the 32-bit view buffer.
//
// Layout: row 0 at the top, rows `stride()` bytes apart (a multiple of 4), pixels packed
// left to right. Resizing keeps the overlap of the old and the new size from the top-left
// corner and fills the rest with the fill colour; a resize to the same size keeps everything.
// The storage only grows on resizing, so resizing back and forth after the first frame never
// allocates; releaseSpare gives back storage far beyond the current size (after a huge picture).
template <int BytesPerPixel>
class PixelBuffer {
public:
    static constexpr int kBytesPerPixel = BytesPerPixel;

    PixelBuffer() = default;
    PixelBuffer(int width, int height, ColorRef fill = 0);
    // Copies go row by row with memcpy (a vector copy constructs byte by byte through the
    // allocator); an assignment reuses the storage it already has.
    PixelBuffer(const PixelBuffer& other);
    PixelBuffer& operator=(const PixelBuffer& other);
    PixelBuffer(PixelBuffer&&) noexcept = default;
    PixelBuffer& operator=(PixelBuffer&&) noexcept = default;

    int width() const { return m_width; }
    int height() const { return m_height; }
    Size size() const { return {m_width, m_height}; }
    Rect rect() const { return {0, 0, m_width, m_height}; }
    bool isEmpty() const { return m_width <= 0 || m_height <= 0; }
    std::ptrdiff_t stride() const { return m_stride; }

    std::uint8_t* row(int y) { return m_pixels.data() + std::ptrdiff_t(y) * m_stride; }
    const std::uint8_t* row(int y) const { return m_pixels.data() + std::ptrdiff_t(y) * m_stride; }
    std::uint8_t* pixel(int x, int y) { return row(y) + std::ptrdiff_t(x) * BytesPerPixel; }
    const std::uint8_t* pixel(int x, int y) const {
        return row(y) + std::ptrdiff_t(x) * BytesPerPixel;
    }

    ColorRef fillColor() const { return m_fill; }
    void setFillColor(ColorRef c) { m_fill = c; }

    // New size (negative values count as 0); see the class comment for what is kept.
    void resize(int width, int height);
    // New size with unspecified contents: nothing is kept or filled. For scratch bitmaps that
    // are overwritten at once.
    void resizeDiscarding(int width, int height);
    // Gives back the storage when the current size needs less than half of it and more than
    // kSpareBytes would be freed, keeping the pixels. Not for frame work: it may allocate.
    void releaseSpare();
    static constexpr std::size_t kSpareBytes = std::size_t(16) << 20;
    // Bytes of pixel storage held (for tests and measurements).
    std::size_t capacityBytes() const { return m_pixels.size(); }

    // Back to an empty 0 x 0 bitmap (the storage is kept for reuse).
    void clear() {
        m_width = m_height = 0;
        m_stride = 0;
    }

    // The colour of one pixel; kInvalidColor outside the bitmap, where writes are ignored.
    ColorRef pixelColor(int x, int y) const;
    void setPixelColor(int x, int y, ColorRef c);

    // The storage reaches at least this many bytes past the last pixel, so that inner loops may
    // load whole words at the end of a row without reading outside the buffer.
    static constexpr std::size_t kReadSlack = 16;

private:
    // Sets the size and grows the storage to fit; returns the old stride.
    std::ptrdiff_t setSize(int width, int height);

    int m_width = 0;
    int m_height = 0;
    std::ptrdiff_t m_stride = 0;
    ColorRef m_fill = 0;
    std::vector<std::uint8_t, PixelAllocator<std::uint8_t>> m_pixels;
};

// The working bitmaps of the transitions: 24 bits per pixel, bytes blue, green, red.
using Bitmap = PixelBuffer<3>;
// The view buffer in the screen's format: one 32-bit word per pixel, 0xffRRGGBB in native
// (little-endian) order, that is bytes blue, green, red, 0xff.
using Bitmap32 = PixelBuffer<4>;

extern template class PixelBuffer<3>;
extern template class PixelBuffer<4>;

}  // namespace raster
