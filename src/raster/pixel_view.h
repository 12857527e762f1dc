#pragma once

#include <cstddef>
#include <cstdint>

#include "raster/bitmap.h"

namespace raster {

// Pixels held elsewhere (a window's surface, part of a bitmap) in a bitmap's layout: rows
// `stride` bytes apart from the first pixel. The canvas operations draw into a view as into a
// bitmap of its size, clipped to it. An empty view draws nothing.
template <int BytesPerPixel>
class PixelView {
public:
    static constexpr int kBytesPerPixel = BytesPerPixel;

    PixelView() = default;
    PixelView(std::uint8_t* first, int width, int height, std::ptrdiff_t stride)
        : m_first(first), m_width(width), m_height(height), m_stride(stride) {}
    // The whole of a bitmap.
    PixelView(PixelBuffer<BytesPerPixel>& b)  // NOLINT(google-explicit-constructor)
        : PixelView(b.isEmpty() ? nullptr : b.row(0), b.width(), b.height(), b.stride()) {}

    int width() const { return m_width; }
    int height() const { return m_height; }
    Size size() const { return {m_width, m_height}; }
    Rect rect() const { return {0, 0, m_width, m_height}; }
    bool isEmpty() const { return !m_first || m_width <= 0 || m_height <= 0; }
    std::ptrdiff_t stride() const { return m_stride; }
    std::uint8_t* row(int y) const { return m_first + std::ptrdiff_t(y) * m_stride; }
    std::uint8_t* pixel(int x, int y) const { return row(y) + std::ptrdiff_t(x) * BytesPerPixel; }

    // The part `r` of this view (clipped to it) as a view of its own, whose pixel (0, 0) is
    // r's top-left corner here.
    PixelView part(const Rect& r) const {
        const Rect c = r.intersected(rect());
        if (c.isEmpty() || isEmpty()) return {};
        return {pixel(c.left, c.top), c.width(), c.height(), m_stride};
    }

private:
    std::uint8_t* m_first = nullptr;
    int m_width = 0;
    int m_height = 0;
    std::ptrdiff_t m_stride = 0;
};

using View24 = PixelView<3>;
using View32 = PixelView<4>;

}  // namespace raster
