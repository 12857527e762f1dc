/*
 * Implements PixelBuffer for 3- and 4-byte pixels. setSize derives a 4-byte-aligned stride and
 * only ever grows the vector; resize calls it, moves the kept rows from the old stride to the new
 * one inside the same storage, and fills the uncovered pixels with m_fill. Copying goes through
 * setSize too, so an assignment allocates only when the target's storage is too small.
 */
#include "raster/bitmap.h"

#include <algorithm>
#include <cstring>

#include "raster/pixel_format.h"

namespace raster {

template <int BytesPerPixel>
PixelBuffer<BytesPerPixel>::PixelBuffer(int width, int height, ColorRef fill) : m_fill(fill) {
    // m_width and m_height start at 0, so this resize keeps nothing and fills every row with the
    // fill colour.
    resize(width, height);
}

template <int BytesPerPixel>
PixelBuffer<BytesPerPixel>::PixelBuffer(const PixelBuffer& other) : m_fill(other.m_fill) {
    *this = other;
}

template <int BytesPerPixel>
PixelBuffer<BytesPerPixel>& PixelBuffer<BytesPerPixel>::operator=(const PixelBuffer& other) {
    if (this == &other)
        return *this;
    m_fill = other.m_fill;
    setSize(other.m_width, other.m_height);
    if (m_height > 0)
        std::memcpy(m_pixels.data(), other.m_pixels.data(), std::size_t(m_stride) * m_height);
    return *this;
}

template <int BytesPerPixel>
std::ptrdiff_t PixelBuffer<BytesPerPixel>::setSize(int width, int height) {
    const std::ptrdiff_t oldStride = m_stride;
    m_width = std::max(width, 0);
    m_height = std::max(height, 0);
    // Rounds each row up to a multiple of 4 bytes: width 5 at 3 bytes per pixel needs 15 bytes,
    // giving a stride of 16.
    m_stride = (std::ptrdiff_t(m_width) * BytesPerPixel + 3) & ~std::ptrdiff_t(3);
    const std::size_t needed = std::size_t(m_stride) * std::size_t(m_height) + kReadSlack;
    if (m_pixels.size() < needed)
        m_pixels.resize(needed);
    // The old stride lets resize find rows that are still laid out the old way.
    return oldStride;
}

template <int BytesPerPixel>
void PixelBuffer<BytesPerPixel>::releaseSpare() {
    const std::size_t needed = std::size_t(m_stride) * std::size_t(m_height) + kReadSlack;
    // With 1 MB needed and 40 MB held, the storage is more than twice the need and 39 MB would be
    // freed, above kSpareBytes, so it is refitted.
    if (m_pixels.size() < needed * 2 || m_pixels.size() - needed <= kSpareBytes)
        return;
    std::vector<std::uint8_t, PixelAllocator<std::uint8_t>> fitted(needed);
    if (m_height > 0)
        std::memcpy(fitted.data(), m_pixels.data(), std::size_t(m_stride) * std::size_t(m_height));
    m_pixels.swap(fitted);
}

template <int BytesPerPixel>
void PixelBuffer<BytesPerPixel>::resizeDiscarding(int width, int height) {
    setSize(width, height);
}

template <int BytesPerPixel>
void PixelBuffer<BytesPerPixel>::resize(int width, int height) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (width == m_width && height == m_height)
        return;

    const int oldWidth = m_width;
    const int oldHeight = m_height;
    const std::ptrdiff_t oldStride = setSize(width, height);
    const std::ptrdiff_t newStride = m_stride;

    // Move the kept rows to their new places. A wider stride moves rows down, so go bottom-up;
    // a narrower one moves them up, so go top-down (memmove handles the overlap within a row).
    const int keptRows = std::min(oldHeight, height);
    const std::size_t keptBytes = std::size_t(std::min(oldWidth, width)) * BytesPerPixel;
    std::uint8_t* base = m_pixels.data();
    if (newStride > oldStride) {
        // Row 0 starts at offset 0 under either stride, so it never moves and the loop stops at 1.
        for (int y = keptRows - 1; y > 0; --y)
            std::memmove(base + y * newStride, base + y * oldStride, keptBytes);
    } else if (newStride < oldStride) {
        for (int y = 1; y < keptRows; ++y)
            std::memmove(base + y * newStride, base + y * oldStride, keptBytes);
    }

    // Fill what was not kept: the right part of the kept rows and every new row.
    const PixelWriter<BytesPerPixel> fill(m_fill);
    // The kept rows gain pixels to the right of the old width, which still hold old or unset
    // bytes.
    if (width > oldWidth) {
        for (int y = 0; y < keptRows; ++y)
            fill.fillRow(pixel(oldWidth, y), width - oldWidth);
    }
    for (int y = keptRows; y < height; ++y)
        fill.fillRow(row(y), width);
}

template <int BytesPerPixel>
ColorRef PixelBuffer<BytesPerPixel>::pixelColor(int x, int y) const {
    if (!rect().contains({x, y}))
        return kInvalidColor;
    const std::uint8_t* p = pixel(x, y);
    // Bytes are stored blue, green, red, so p[2] is red; the fourth byte of a 4-byte pixel is not
    // read.
    return rgb(p[2], p[1], p[0]);
}

template <int BytesPerPixel>
void PixelBuffer<BytesPerPixel>::setPixelColor(int x, int y, ColorRef c) {
    if (!rect().contains({x, y}))
        return;
    PixelWriter<BytesPerPixel>(c).fillRow(pixel(x, y), 1);
}

// These explicit instantiations back the extern template declarations in the header.
template class PixelBuffer<3>;
template class PixelBuffer<4>;

}  // namespace raster
