#pragma once

#include "raster/geometry.h"

namespace effects::library {

// The axis along which a style moves or repeats its pieces.
enum class Axis { X, Y };

// A half-open range [lo, hi) of columns (Axis::X) or rows (Axis::Y).
struct Span {
    int lo = 0;
    int hi = 0;

    constexpr int length() const { return hi - lo; }
    constexpr bool isEmpty() const { return hi <= lo; }
    friend constexpr bool operator==(const Span&, const Span&) = default;
};

// The rectangle that covers `span` along `axis` and the full extent (W x H) across it.
constexpr raster::Rect acrossPicture(Axis axis, Span span, int W, int H) {
    return axis == Axis::X ? raster::Rect{span.lo, 0, span.hi, H}
                           : raster::Rect{0, span.lo, W, span.hi};
}

// The one of a pair (W and H, DX and DY) that lies along `axis`.
constexpr int along(Axis axis, int x, int y) { return axis == Axis::X ? x : y; }

}  // namespace effects::library
