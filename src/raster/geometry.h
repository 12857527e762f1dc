#pragma once

#include <algorithm>

namespace raster {

// Points and rectangles in pixel coordinates, y growing downwards.
//
// Rectangles are half-open: (left, top, right, bottom) covers left <= x < right and
// top <= y < bottom, so a rectangle whose right equals its left holds no pixel and two
// rectangles that share an edge do not overlap. Rectangles may be "inverted" (right < left);
// such a rectangle is empty, but keeps its coordinates because some callers need the signed
// extents (a mirrored stretch).
struct Point {
    int x = 0;
    int y = 0;

    friend constexpr bool operator==(const Point&, const Point&) = default;
};

struct Size {
    int width = 0;
    int height = 0;

    constexpr bool isEmpty() const { return width <= 0 || height <= 0; }
    friend constexpr bool operator==(const Size&, const Size&) = default;
};

struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    static constexpr Rect fromSize(int width, int height) { return {0, 0, width, height}; }
    static constexpr Rect fromOriginSize(int x, int y, int width, int height) {
        return {x, y, x + width, y + height};
    }

    constexpr int width() const { return right - left; }
    constexpr int height() const { return bottom - top; }
    constexpr Size size() const { return {width(), height()}; }
    constexpr Point topLeft() const { return {left, top}; }
    constexpr bool isEmpty() const { return right <= left || bottom <= top; }
    constexpr bool contains(Point p) const {
        return p.x >= left && p.x < right && p.y >= top && p.y < bottom;
    }

    constexpr void translate(int dx, int dy) {
        left += dx;
        right += dx;
        top += dy;
        bottom += dy;
    }
    [[nodiscard]] constexpr Rect translated(int dx, int dy) const {
        Rect r = *this;
        r.translate(dx, dy);
        return r;
    }

    // Intersection; the result is empty (and normalised to a zero rectangle at this one's
    // top-left corner) when the two do not overlap.
    constexpr void intersect(const Rect& o) {
        Rect r{std::max(left, o.left), std::max(top, o.top), std::min(right, o.right),
               std::min(bottom, o.bottom)};
        *this = r.isEmpty() ? Rect{left, top, left, top} : r;
    }
    [[nodiscard]] constexpr Rect intersected(const Rect& o) const {
        Rect r = *this;
        r.intersect(o);
        return r;
    }

    friend constexpr bool operator==(const Rect&, const Rect&) = default;
};

// The shared rectangle helpers of the saver.
constexpr int RectWidth(const Rect& r) { return r.right - r.left; }
constexpr int RectHeight(const Rect& r) { return r.bottom - r.top; }

}  // namespace raster
