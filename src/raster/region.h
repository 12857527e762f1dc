#pragma once

#include <span>
#include <vector>

#include "raster/geometry.h"

namespace raster {

enum class FillRule { Alternate, Winding };
enum class RegionOp { Union, Intersect, Xor, Difference };

// A set of pixels kept as y-x banded rectangles. See region.cpp for the band invariants.
//
// Every operation that produces a region can write into an existing one, reusing its storage,
// so that a frame that rebuilds its clip region every time does not allocate once the buffers
// have grown to size.
class Region {
public:
    Region() = default;
    explicit Region(const Rect& r) { setRect(r); }

    void clear() { m_rects.clear(); }
    void setRect(const Rect& r);
    // RoundRect(x1, y1, x2, y2, ew, eh): corners cut along quarter ellipses of ew x eh; ellipse
    // sizes larger than the rectangle are reduced to it.
    void setRoundRect(int x1, int y1, int x2, int y2, int ellipseWidth, int ellipseHeight);
    void setPolygon(std::span<const Point> points, FillRule rule = FillRule::Winding);

    static Region roundRect(int x1, int y1, int x2, int y2, int ellipseWidth, int ellipseHeight);
    static Region polygon(std::span<const Point> points, FillRule rule = FillRule::Winding);

    bool isEmpty() const { return m_rects.empty(); }
    Rect bounds() const;
    bool contains(Point p) const;
    std::span<const Rect> rects() const { return m_rects; }

    void translate(int dx, int dy);

    void combine(const Region& other, RegionOp op);
    void unite(const Region& other) { combine(other, RegionOp::Union); }
    void intersect(const Region& other) { combine(other, RegionOp::Intersect); }
    void xorWith(const Region& other) { combine(other, RegionOp::Xor); }
    void subtract(const Region& other) { combine(other, RegionOp::Difference); }
    [[nodiscard]] Region united(const Region& o) const;
    [[nodiscard]] Region intersected(const Region& o) const;
    [[nodiscard]] Region xored(const Region& o) const;
    [[nodiscard]] Region subtracted(const Region& o) const;

    // out := a op b; out may be a or b.
    static void combine(const Region& a, const Region& b, RegionOp op, Region& out);

    // True when the rectangles satisfy every band invariant. Run by the tests.
    bool selfCheck() const;

    friend bool operator==(const Region& a, const Region& b) { return a.m_rects == b.m_rects; }

private:
    friend class RegionBuilder;
    // True when `rect` is one rectangle holding every pixel of `other`.
    static bool holdsAll(const Region& rect, const Region& other);
    std::vector<Rect> m_rects;
    std::vector<Rect> m_scratch;
};

// Builds the union of many rectangles in one sort and sweep instead of uniting them one at a
// time. Keeps its buffers between builds.
class RegionBuilder {
public:
    void clear() { m_rects.clear(); }
    void reserve(std::size_t n) { m_rects.reserve(n); }
    void add(const Rect& r) {
        if (!r.isEmpty())
            m_rects.push_back(r);
    }
    void add(const Region& r);
    bool isEmpty() const { return m_rects.empty(); }
    // out := union of everything added; the builder is left empty.
    void build(Region& out);
    [[nodiscard]] Region build();

private:
    struct ActiveRect {
        int left, right, bottom;
    };
    struct Span {
        int left, right;
    };
    void sortByTopLeft();

    std::vector<Rect> m_rects;         // added, in any order
    std::vector<Rect> m_sorted;        // the sort's second buffer
    std::vector<ActiveRect> m_active;  // covering the current band, sorted by left
    std::vector<Span> m_spans;         // the current band's spans
};

}  // namespace raster
