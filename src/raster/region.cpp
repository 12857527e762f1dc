// Regions as y-x banded rectangles.
//
//   y0 +------+   +---+          band 1: rects with top y0, bottom y1
//      |  a   |   | b |
//   y1 +------+---+---+--+       band 2: rects with top y1, bottom y2
//      |      c       |d |  <- c and d may not touch: they would be one rect
//   y2 +--------------+--+
//
//   y3     +----+                band 3 (the gap y2..y3 holds no pixel)
//   y4     +----+
//
// Invariants (checked by Region::selfCheck):
//   1. No rectangle is empty.
//   2. Rectangles are sorted by band, bands by y; within a band every rectangle has the same
//      top and bottom, and the bands do not overlap (a band starts at or below the bottom of
//      the one before).
//   3. Within a band the rectangles are sorted by x and neither overlap nor touch
//      (left of the next > right of the previous).
//   4. Two bands that touch (bottom of one == top of the next) never hold the same x-spans:
//      such bands are coalesced into one.
// So every set of pixels has exactly one representation, and equal regions compare equal
// rectangle by rectangle.

#include "raster/region.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

namespace raster {
namespace {

using RectIt = const Rect*;

// Appends bands to a rectangle list, coalescing a band with the one above it when they touch
// and hold the same spans.
class BandSink {
public:
    explicit BandSink(std::vector<Rect>& out) : m_out(out) {}

    void begin(int top, int bottom) {
        m_curStart = m_out.size();
        m_top = top;
        m_bottom = bottom;
    }
    // Spans must come sorted, non-empty and non-touching.
    void span(int left, int right) { m_out.push_back({left, m_top, right, m_bottom}); }
    void end() {
        const std::size_t n = m_out.size() - m_curStart;
        if (n == 0)
            return;
        if (m_hasPrev && m_curStart - m_prevStart == n && m_out[m_prevStart].bottom == m_top &&
            sameSpans(m_prevStart, m_curStart, n)) {
            for (std::size_t i = m_prevStart; i < m_curStart; ++i)
                m_out[i].bottom = m_bottom;
            m_out.resize(m_curStart);
            return;
        }
        m_prevStart = m_curStart;
        m_hasPrev = true;
    }
    // A whole band copied from another region, restricted to rows top..bottom.
    void copyBand(RectIt first, RectIt last, int top, int bottom) {
        begin(top, bottom);
        for (RectIt r = first; r != last; ++r)
            span(r->left, r->right);
        end();
    }

private:
    bool sameSpans(std::size_t a, std::size_t b, std::size_t n) const {
        for (std::size_t i = 0; i < n; ++i) {
            if (m_out[a + i].left != m_out[b + i].left || m_out[a + i].right != m_out[b + i].right)
                return false;
        }
        return true;
    }

    std::vector<Rect>& m_out;
    std::size_t m_prevStart = 0;
    std::size_t m_curStart = 0;
    bool m_hasPrev = false;
    int m_top = 0;
    int m_bottom = 0;
};

RectIt bandEnd(RectIt r, RectIt last) {
    const int top = r->top;
    while (r != last && r->top == top)
        ++r;
    return r;
}

// The x-spans of one band of a and one of b, combined by a pixel predicate keep(inA, inB).
// Walks the span edges of both in order; output spans come out sorted and non-touching
// because the predicate changes at most once per distinct x.
template <class Keep>
void combineSpans(RectIt a, RectIt aEnd, RectIt b, RectIt bEnd, BandSink& sink, Keep keep) {
    bool inA = false, inB = false;
    int start = 0;
    while (a != aEnd || b != bEnd) {
        // Next edge of each list; 64-bit so that an exhausted list's sentinel lies beyond
        // every edge, INT_MAX included.
        const std::int64_t nextA = a == aEnd ? INT64_MAX : (inA ? a->right : a->left);
        const std::int64_t nextB = b == bEnd ? INT64_MAX : (inB ? b->right : b->left);
        const int x = int(std::min(nextA, nextB));
        const bool before = keep(inA, inB);
        if (nextA == x) {
            inA = !inA;
            if (!inA)
                ++a;
        }
        if (nextB == x) {
            inB = !inB;
            if (!inB)
                ++b;
        }
        const bool after = keep(inA, inB);
        if (!before && after)
            start = x;
        if (before && !after)
            sink.span(start, x);
    }
}

struct UnionOp {
    static constexpr bool kKeepA = true, kKeepB = true;
    bool operator()(bool a, bool b) const { return a || b; }
};
struct IntersectOp {
    static constexpr bool kKeepA = false, kKeepB = false;
    bool operator()(bool a, bool b) const { return a && b; }
};
struct XorOp {
    static constexpr bool kKeepA = true, kKeepB = true;
    bool operator()(bool a, bool b) const { return a != b; }
};
struct DifferenceOp {
    static constexpr bool kKeepA = true, kKeepB = false;
    bool operator()(bool a, bool b) const { return a && !b; }
};

// The band walk shared by every operation: rows covered by a band of only one region take
// that band's spans (when the operation keeps them, kKeepA / kKeepB), rows covered by bands of
// both go through the span predicate.
template <class Op>
void walkBands(const std::vector<Rect>& av, const std::vector<Rect>& bv, std::vector<Rect>& out) {
    out.clear();
    BandSink sink(out);
    RectIt a = av.data(), aLast = a + av.size();
    RectIt b = bv.data(), bLast = b + bv.size();
    int ybot = INT_MIN;  // everything above ybot is done
    while (a != aLast && b != bLast) {
        const RectIt aEnd = bandEnd(a, aLast);
        const RectIt bEnd = bandEnd(b, bLast);
        int ytop;
        if (a->top < b->top) {
            if (Op::kKeepA) {
                const int top = std::max(a->top, ybot), bottom = std::min(a->bottom, b->top);
                if (top < bottom)
                    sink.copyBand(a, aEnd, top, bottom);
            }
            ytop = b->top;
        } else if (b->top < a->top) {
            if (Op::kKeepB) {
                const int top = std::max(b->top, ybot), bottom = std::min(b->bottom, a->top);
                if (top < bottom)
                    sink.copyBand(b, bEnd, top, bottom);
            }
            ytop = a->top;
        } else {
            ytop = a->top;
        }
        ybot = std::min(a->bottom, b->bottom);
        if (ybot > ytop) {
            sink.begin(ytop, ybot);
            combineSpans(a, aEnd, b, bEnd, sink, Op{});
            sink.end();
        }
        const bool aDone = a->bottom == ybot, bDone = b->bottom == ybot;
        if (aDone)
            a = aEnd;
        if (bDone)
            b = bEnd;
    }
    if (Op::kKeepA) {
        for (; a != aLast;) {
            const RectIt aEnd = bandEnd(a, aLast);
            sink.copyBand(a, aEnd, std::max(a->top, ybot), a->bottom);
            a = aEnd;
        }
    }
    if (Op::kKeepB) {
        for (; b != bLast;) {
            const RectIt bEnd = bandEnd(b, bLast);
            sink.copyBand(b, bEnd, std::max(b->top, ybot), b->bottom);
            b = bEnd;
        }
    }
}

// Floor and ceiling of n / d for d > 0.
std::int64_t floorDiv(__int128 n, std::int64_t d) {
    __int128 q = n / d;
    if (n % d != 0 && n < 0)
        --q;
    return std::int64_t(q);
}

int clampToInt(std::int64_t v) {
    return int(std::clamp<std::int64_t>(v, INT_MIN, INT_MAX));
}

// One polygon edge, oriented downwards, covering the pixel rows top..bottom-1. For row y the
// edge crosses the row's centre line at X(y); pixel x lies right of the crossing when its
// centre x + 0.5 >= X(y), that is when x >= ceil(X(y) - 0.5) =: first. (X(y) - 0.5) is kept as
// the exact fraction (q * den + rem) / den, 0 <= rem < den, stepped by (2 dx) / (2 dy) per row.
struct PolygonEdge {
    int top, bottom;
    int winding;  // +1 for an edge drawn downwards, -1 upwards
    std::int64_t q, rem, den, stepQ, stepRem;
    std::int64_t first() const { return q + (rem != 0 ? 1 : 0); }
    void advance() {
        q += stepQ;
        rem += stepRem;
        if (rem >= den) {
            rem -= den;
            ++q;
        }
    }
};

struct Crossing {
    std::int64_t x;
    int winding;
};

}  // namespace

void Region::setRect(const Rect& r) {
    m_rects.clear();
    if (!r.isEmpty())
        m_rects.push_back(r);
}

Rect Region::bounds() const {
    if (m_rects.empty())
        return {};
    Rect b{m_rects.front().left, m_rects.front().top, m_rects.front().right, m_rects.back().bottom};
    for (const Rect& r : m_rects) {
        b.left = std::min(b.left, r.left);
        b.right = std::max(b.right, r.right);
    }
    return b;
}

bool Region::contains(Point p) const {
    // Bottoms never decrease along the list, so the first rect below p.y starts p.y's band.
    auto it = std::partition_point(m_rects.begin(), m_rects.end(),
                                   [&](const Rect& r) { return r.bottom <= p.y; });
    for (; it != m_rects.end() && it->top <= p.y; ++it) {
        if (p.x < it->left)
            return false;
        if (p.x < it->right)
            return true;
    }
    return false;
}

void Region::translate(int dx, int dy) {
    for (Rect& r : m_rects)
        r.translate(dx, dy);
}

void Region::combine(const Region& other, RegionOp op) {
    combine(*this, other, op, *this);
}

Region Region::united(const Region& o) const {
    Region r;
    combine(*this, o, RegionOp::Union, r);
    return r;
}
Region Region::intersected(const Region& o) const {
    Region r;
    combine(*this, o, RegionOp::Intersect, r);
    return r;
}
Region Region::xored(const Region& o) const {
    Region r;
    combine(*this, o, RegionOp::Xor, r);
    return r;
}
Region Region::subtracted(const Region& o) const {
    Region r;
    combine(*this, o, RegionOp::Difference, r);
    return r;
}

bool Region::holdsAll(const Region& rect, const Region& other) {
    if (rect.m_rects.size() != 1 || other.m_rects.empty()) return false;
    const Rect& r = rect.m_rects.front();
    const Rect b = other.bounds();
    return r.left <= b.left && r.top <= b.top && r.right >= b.right && r.bottom >= b.bottom;
}

void Region::combine(const Region& a, const Region& b, RegionOp op, Region& out) {
    // The result goes to out's spare buffer first, since out may be a or b; the two buffers
    // then trade places, so both keep their capacity for the next operation.
    std::vector<Rect>& dst = out.m_scratch;
    switch (op) {
        case RegionOp::Union:
            walkBands<UnionOp>(a.m_rects, b.m_rects, dst);
            break;
        case RegionOp::Intersect:
            // Clipping to a rectangle that holds the whole region (the picture's, as a rule)
            // is a copy.
            if (holdsAll(a, b)) {
                dst.assign(b.m_rects.begin(), b.m_rects.end());
            } else if (holdsAll(b, a)) {
                dst.assign(a.m_rects.begin(), a.m_rects.end());
            } else {
                walkBands<IntersectOp>(a.m_rects, b.m_rects, dst);
            }
            break;
        case RegionOp::Xor:
            walkBands<XorOp>(a.m_rects, b.m_rects, dst);
            break;
        case RegionOp::Difference:
            walkBands<DifferenceOp>(a.m_rects, b.m_rects, dst);
            break;
    }
    out.m_rects.swap(dst);
}

bool Region::selfCheck() const {
    for (std::size_t i = 0; i < m_rects.size(); ++i) {
        const Rect& r = m_rects[i];
        if (r.isEmpty())
            return false;
        if (i == 0)
            continue;
        const Rect& p = m_rects[i - 1];
        if (r.top == p.top) {
            if (r.bottom != p.bottom || r.left <= p.right)
                return false;
        } else if (r.top < p.bottom) {
            return false;
        }
    }
    // No two touching bands with the same spans.
    std::size_t prev = 0, cur = 0;
    bool hasPrev = false;
    while (cur < m_rects.size()) {
        std::size_t end = cur;
        while (end < m_rects.size() && m_rects[end].top == m_rects[cur].top)
            ++end;
        if (hasPrev && m_rects[prev].bottom == m_rects[cur].top && cur - prev == end - cur) {
            bool same = true;
            for (std::size_t i = 0; i < end - cur && same; ++i) {
                same = m_rects[prev + i].left == m_rects[cur + i].left &&
                       m_rects[prev + i].right == m_rects[cur + i].right;
            }
            if (same)
                return false;
        }
        prev = cur;
        hasPrev = true;
        cur = end;
    }
    return true;
}

// Pixel (x, y) is inside when the centre (x + 0.5, y + 0.5) is: with the rectangle's doubled
// centre (cx2, cy2) = (x1 + x2, y1 + y2), the straight part of a row or column reaches
// (size - ellipse size) / 2 from the centre and the corner adds the quarter ellipse
// (qx / (ew / 2))^2 + (qy / (eh / 2))^2 <= 1. Everything is computed in doubled coordinates
// (2x + 1 against cx2), so the test is exact in integers.
void Region::setRoundRect(int x1, int y1, int x2, int y2, int ellipseWidth, int ellipseHeight) {
    m_rects.clear();
    // Far beyond any bitmap; keeps the squares below in 128 bits.
    constexpr std::int64_t kLimit = std::int64_t(1) << 29;
    auto clampCoord = [&](int v) { return std::clamp<std::int64_t>(v, -kLimit, kLimit); };
    std::int64_t left = clampCoord(std::min(x1, x2)), right = clampCoord(std::max(x1, x2));
    std::int64_t top = clampCoord(std::min(y1, y2)), bottom = clampCoord(std::max(y1, y2));
    const std::int64_t width = right - left, height = bottom - top;
    if (width <= 0 || height <= 0)
        return;
    const std::int64_t ew = std::min<std::int64_t>(std::abs(std::int64_t(ellipseWidth)), width);
    const std::int64_t eh = std::min<std::int64_t>(std::abs(std::int64_t(ellipseHeight)), height);
    if (ew == 0 || eh == 0) {
        setRect({int(left), int(top), int(right), int(bottom)});
        return;
    }
    const std::int64_t cx2 = left + right, cy2 = top + bottom;
    const __int128 ew2 = __int128(ew) * ew, eh2 = __int128(eh) * eh;

    // The pixels c with |2c + 1 - centre2| <= reach run from firstWithin to endWithin - 1.
    auto firstWithin = [](std::int64_t centre2, std::int64_t reach) {
        return floorDiv(__int128(centre2) - reach, 2);
    };
    auto endWithin = [](std::int64_t centre2, std::int64_t reach) {
        return floorDiv(__int128(centre2) + reach - 1, 2) + 1;
    };
    BandSink sink(m_rects);
    auto emitRow = [&](std::int64_t y, std::int64_t rowBottom) {
        // qy < eh within the rectangle, so qx = 0 always fits.
        const std::int64_t qy =
            std::max<std::int64_t>(std::abs(2 * y + 1 - cy2) - (height - eh), 0);
        // The largest qx with qx^2 eh^2 + qy^2 ew^2 <= ew^2 eh^2: estimated, then made exact.
        const __int128 limit = ew2 * eh2 - __int128(qy) * qy * ew2;
        auto fits = [&](std::int64_t qx) { return __int128(qx) * qx * eh2 <= limit; };
        const double ratio = double(qy) / double(eh);
        std::int64_t qx = std::int64_t(double(ew) * std::sqrt(std::max(0.0, 1.0 - ratio * ratio)));
        while (qx > 0 && !fits(qx))
            --qx;
        while (fits(qx + 1))
            ++qx;
        const std::int64_t reach = (width - ew) + qx;
        const std::int64_t xFirst = std::max(firstWithin(cx2, reach), left);
        const std::int64_t xEnd = std::min(endWithin(cx2, reach), right);
        if (xFirst >= xEnd)
            return;
        sink.begin(int(y), int(rowBottom));
        sink.span(int(xFirst), int(xEnd));
        sink.end();
    };
    // Rows whose centre lies within the straight part have qy = 0 and are all alike.
    const std::int64_t straightTop = firstWithin(cy2, height - eh);
    const std::int64_t straightBottom = endWithin(cy2, height - eh);
    std::int64_t y = top;
    for (; y < bottom && y < straightTop; ++y)
        emitRow(y, y + 1);
    if (y < straightBottom && y < bottom) {
        const std::int64_t end = std::min(straightBottom, bottom);
        emitRow(y, end);
        y = end;
    }
    for (; y < bottom; ++y)
        emitRow(y, y + 1);
}

void Region::setPolygon(std::span<const Point> points, FillRule rule) {
    m_rects.clear();
    static thread_local std::vector<PolygonEdge> edges;
    static thread_local std::vector<PolygonEdge*> active;
    static thread_local std::vector<Crossing> crossings;
    edges.clear();
    active.clear();

    const std::size_t n = points.size();
    for (std::size_t i = 0; i < n; ++i) {
        Point p0 = points[i], p1 = points[(i + 1) % n];
        if (p0.y == p1.y)
            continue;  // horizontal edges cross no row centre
        PolygonEdge e{};
        e.winding = p0.y < p1.y ? 1 : -1;
        if (p0.y > p1.y)
            std::swap(p0, p1);
        e.top = p0.y;
        e.bottom = p1.y;
        const std::int64_t dy = std::int64_t(p1.y) - p0.y, dx = std::int64_t(p1.x) - p0.x;
        // At the first row, X - 0.5 = x0 + dx / (2 dy) - 0.5 = (2 x0 dy + dx - dy) / (2 dy).
        e.den = 2 * dy;
        const __int128 num = __int128(2) * p0.x * dy + dx - dy;
        e.q = floorDiv(num, e.den);
        e.rem = std::int64_t(num - __int128(e.q) * e.den);
        e.stepQ = floorDiv(2 * dx, e.den);
        e.stepRem = 2 * dx - e.stepQ * e.den;
        edges.push_back(e);
    }
    if (edges.empty())
        return;
    std::sort(edges.begin(), edges.end(),
              [](const PolygonEdge& a, const PolygonEdge& b) { return a.top < b.top; });

    BandSink sink(m_rects);
    std::size_t next = 0;
    std::int64_t y = edges.front().top;
    while (next < edges.size() || !active.empty()) {
        if (active.empty() && y < edges[next].top)
            y = edges[next].top;
        while (next < edges.size() && edges[next].top == y)
            active.push_back(&edges[next++]);

        crossings.clear();
        for (PolygonEdge* e : active)
            crossings.push_back({e->first(), e->winding});
        std::sort(crossings.begin(), crossings.end(),
                  [](const Crossing& a, const Crossing& b) { return a.x < b.x; });
        // Pixel x is inside when the crossings at or left of it wind non-zero (or odd times).
        sink.begin(int(y), int(y + 1));
        int winding = 0;
        std::int64_t spanStart = 0;
        bool inside = false;
        for (std::size_t i = 0; i < crossings.size();) {
            const std::int64_t x = crossings[i].x;
            for (; i < crossings.size() && crossings[i].x == x; ++i)
                winding += crossings[i].winding;
            const bool nowInside = rule == FillRule::Winding ? winding != 0 : (winding & 1) != 0;
            if (nowInside && !inside)
                spanStart = x;
            if (!nowInside && inside) {
                const int l = clampToInt(spanStart), r = clampToInt(x);
                if (l < r)
                    sink.span(l, r);
            }
            inside = nowInside;
        }
        sink.end();

        ++y;
        std::size_t kept = 0;
        for (PolygonEdge* e : active) {
            if (e->bottom > y) {
                e->advance();
                active[kept++] = e;
            }
        }
        active.resize(kept);
    }
}

Region Region::roundRect(int x1, int y1, int x2, int y2, int ellipseWidth, int ellipseHeight) {
    Region r;
    r.setRoundRect(x1, y1, x2, y2, ellipseWidth, ellipseHeight);
    return r;
}

Region Region::polygon(std::span<const Point> points, FillRule rule) {
    Region r;
    r.setPolygon(points, rule);
    return r;
}

void RegionBuilder::add(const Region& r) {
    m_rects.insert(m_rects.end(), r.m_rects.begin(), r.m_rects.end());
}

// Sorts the rectangles by (top, left) with an LSD radix sort on the bytes of both keys, taken
// relative to their minimum so that only the bytes the keys' range needs are sorted (two
// passes per key for a frame up to 65,536 pixels). Linear, unlike a comparison sort, which
// dominated the build.
void RegionBuilder::sortByTopLeft() {
    const std::size_t n = m_rects.size();
    if (n < 2)
        return;
    int minLeft = INT_MAX, maxLeft = INT_MIN, minTop = INT_MAX, maxTop = INT_MIN;
    for (const Rect& r : m_rects) {
        minLeft = std::min(minLeft, r.left);
        maxLeft = std::max(maxLeft, r.left);
        minTop = std::min(minTop, r.top);
        maxTop = std::max(maxTop, r.top);
    }
    auto bytesFor = [](std::uint32_t range) {
        int b = 0;
        for (; range != 0; range >>= 8)
            ++b;
        return b;
    };
    const std::uint32_t leftRange = std::uint32_t(std::int64_t(maxLeft) - minLeft);
    const std::uint32_t topRange = std::uint32_t(std::int64_t(maxTop) - minTop);
    struct Digit {
        bool top;
        int shift;
    };
    Digit digits[8];
    int count = 0;
    for (int b = 0, n2 = bytesFor(leftRange); b < n2; ++b)
        digits[count++] = {false, 8 * b};
    for (int b = 0, n2 = bytesFor(topRange); b < n2; ++b)
        digits[count++] = {true, 8 * b};

    m_sorted.resize(n);
    std::vector<Rect>* from = &m_rects;
    std::vector<Rect>* to = &m_sorted;
    for (int d = 0; d < count; ++d) {
        const Digit digit = digits[d];
        const int base = digit.top ? minTop : minLeft;
        auto key = [&](const Rect& r) {
            const std::uint32_t v = std::uint32_t(std::int64_t(digit.top ? r.top : r.left) - base);
            return (v >> digit.shift) & 0xffu;
        };
        std::uint32_t offsets[256] = {};
        for (const Rect& r : *from)
            ++offsets[key(r)];
        std::uint32_t sum = 0;
        for (std::uint32_t& c : offsets) {
            const std::uint32_t k = c;
            c = sum;
            sum += k;
        }
        Rect* out = to->data();
        for (const Rect& r : *from)
            out[offsets[key(r)]++] = r;
        std::swap(from, to);
    }
    if (from != &m_rects)
        m_rects.swap(m_sorted);
}

// One sort, then one sweep down the distinct band edges. The active rectangles (those covering
// the current band) are kept sorted by left: the rectangles starting at a band are merged in,
// then one pass drops the expired ones, finds the band's bottom and merges the spans.
void RegionBuilder::build(Region& out) {
    std::vector<Rect>& result = out.m_rects;
    result.clear();
    sortByTopLeft();
    m_active.clear();
    BandSink sink(result);
    const std::size_t n = m_rects.size();
    std::size_t next = 0;
    int y = n ? m_rects.front().top : 0;
    while (next < n || !m_active.empty()) {
        if (m_active.empty() && y < m_rects[next].top)
            y = m_rects[next].top;
        std::size_t newEnd = next;
        while (newEnd < n && m_rects[newEnd].top == y)
            ++newEnd;

        if (newEnd > next) {
            // Merge the new rectangles into the active ones from the back, in place.
            const std::size_t old = m_active.size(), added = newEnd - next;
            m_active.resize(old + added);
            ActiveRect* act = m_active.data();
            std::ptrdiff_t i = std::ptrdiff_t(old) - 1, j = std::ptrdiff_t(newEnd) - 1;
            const std::ptrdiff_t firstNew = std::ptrdiff_t(next);
            for (std::ptrdiff_t k = std::ptrdiff_t(old + added) - 1; j >= firstNew; --k) {
                const Rect& r = m_rects[std::size_t(j)];
                if (i >= 0 && act[i].left > r.left) {
                    act[k] = act[i--];
                } else {
                    act[k] = {r.left, r.right, r.bottom};
                    --j;
                }
            }
        }

        // Branch-free pass (the span breaks are data-dependent and mispredict): the current
        // span lives in (spanLeft, spanRight) and is stored at m_spans[k] on every step; a
        // rectangle that starts right of it commits it by advancing k. Slot 0 takes the
        // placeholder span the first rectangle commits.
        const std::size_t count = m_active.size();
        m_spans.resize(count + 2);
        Span* spans = m_spans.data();
        ActiveRect* act = m_active.data();
        std::size_t kept = 0, k = 0;
        int bottom = newEnd < n ? m_rects[newEnd].top : INT_MAX;
        std::int64_t spanLeft = 0, spanRight = INT64_MIN;
        for (std::size_t i = 0; i < count; ++i) {
            const ActiveRect a = act[i];
            const bool alive = a.bottom > y;
            act[kept] = a;
            kept += alive;
            if (!alive)
                continue;  // rare: predicted well
            bottom = std::min(bottom, a.bottom);
            const bool starts = a.left > spanRight;
            spans[k] = {int(spanLeft), int(spanRight)};
            k += starts;
            // A mask rather than ?: which the compiler turns back into a branch. A starting
            // rectangle lies right of the span, so the max takes its right edge.
            const std::int64_t mask = -std::int64_t(starts);
            spanLeft = (a.left & mask) | (spanLeft & ~mask);
            spanRight = std::max<std::int64_t>(spanRight, a.right);
        }
        m_active.resize(kept);
        sink.begin(y, bottom);
        if (k > 0) {
            spans[k++] = {int(spanLeft), int(spanRight)};
            for (std::size_t i = 1; i < k; ++i)
                sink.span(spans[i].left, spans[i].right);
        }
        sink.end();

        next = newEnd;
        y = bottom;
    }
    m_rects.clear();
}

Region RegionBuilder::build() {
    Region r;
    build(r);
    return r;
}

}  // namespace raster
