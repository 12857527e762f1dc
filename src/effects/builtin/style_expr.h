#pragma once

#include <array>
#include <cstdint>
#include <limits>

#include "effects/effect_metrics.h"
#include "raster/geometry.h"

// Small integer expressions over the per-frame quantities, so that the geometry of the
// table-driven styles can be written as constexpr rows that read like their definition:
//
//     {W - DX, 0, 2 * W - DX, H}        {(W - DX) / 2, 0, (W + DX) / 2, H}
//
// An expression is `whole + part / divisor`, where `whole` and `part` are linear combinations
// of the quantities and the division truncates toward zero (C++ integer division). That covers
// every form the styles need: W - DX, hx + 1, (W + DX) / 2, W + (W - DX) / 2, DX + W / 20,
// 9 * DX / 5, 3 * W / 2 - DX. Evaluation is exact in 64 bits and saturates to int.
namespace effects::style_expr {

// The quantities of one frame. hx, hy, hW, hH are the halves DX / 2, DY / 2, W / 2, H / 2;
// rx and ry are the roll thicknesses of the unrolling styles along x and y.
enum class Q : int { W, H, DX, DY, hx, hy, hW, hH, Band, rx, ry, Count };
inline constexpr int kQuantityCount = int(Q::Count);

struct Lin {
    std::array<std::int32_t, kQuantityCount> k{};
    std::int32_t c = 0;

    constexpr Lin() = default;
    constexpr Lin(int constant) : c(constant) {}  // NOLINT: literals take part as constants
    static constexpr Lin of(Q q) {
        Lin l;
        l.k[std::size_t(q)] = 1;
        return l;
    }
    constexpr bool isZero() const {
        for (auto v : k) {
            if (v != 0) return false;
        }
        return c == 0;
    }
};

constexpr Lin operator+(Lin a, const Lin& b) {
    for (int i = 0; i < kQuantityCount; ++i) a.k[i] += b.k[i];
    a.c += b.c;
    return a;
}
constexpr Lin operator*(int f, Lin a) {
    for (auto& v : a.k) v *= f;
    a.c *= f;
    return a;
}
constexpr Lin operator-(const Lin& a) { return -1 * a; }
constexpr Lin operator-(const Lin& a, const Lin& b) { return a + -b; }
// Exact overloads for literals, so that `H + 5` does not also match the Expr forms below.
constexpr Lin operator+(const Lin& a, int c) { return a + Lin(c); }
constexpr Lin operator-(const Lin& a, int c) { return a - Lin(c); }

struct Expr {
    Lin whole;
    Lin part;
    std::int32_t divisor = 1;

    constexpr Expr() = default;
    constexpr Expr(const Lin& l) : whole(l) {}  // NOLINT: a linear term is an expression
    constexpr Expr(int constant) : whole(constant) {}  // NOLINT
    constexpr Expr(const Lin& w, const Lin& p, int d) : whole(w), part(p), divisor(d) {}
};

// `l / d` truncates toward zero, like the integer division it stands for.
constexpr Expr operator/(const Lin& l, int d) {
    if (d == 0) throw "division by zero in a style table";  // rejected at compile time
    return Expr(Lin{}, l, d);
}
constexpr Expr operator+(const Lin& l, const Expr& e) { return Expr(l + e.whole, e.part, e.divisor); }
constexpr Expr operator+(const Expr& e, const Lin& l) { return l + e; }
// Truncation is odd-symmetric, so -(a / d) == (-a) / d.
constexpr Expr operator-(const Lin& l, const Expr& e) {
    return Expr(l - e.whole, -e.part, e.divisor);
}
constexpr Expr operator-(const Expr& e, const Lin& l) { return Expr(e.whole - l, e.part, e.divisor); }

// The quantities by name, for writing the tables.
inline constexpr Lin W = Lin::of(Q::W);
inline constexpr Lin H = Lin::of(Q::H);
inline constexpr Lin DX = Lin::of(Q::DX);
inline constexpr Lin DY = Lin::of(Q::DY);
inline constexpr Lin hx = Lin::of(Q::hx);
inline constexpr Lin hy = Lin::of(Q::hy);
inline constexpr Lin hW = Lin::of(Q::hW);
inline constexpr Lin hH = Lin::of(Q::hH);
inline constexpr Lin Band = Lin::of(Q::Band);
inline constexpr Lin rx = Lin::of(Q::rx);
inline constexpr Lin ry = Lin::of(Q::ry);

struct RectExpr {
    Expr left, top, right, bottom;
};

// Thickness of the mirrored strip of an unrolling style, for a revealed extent along a side of
// the given size: half the revealed part near the start, half the rest near the end, a tenth of
// the side in between.
constexpr int rollThickness(int revealed, int side) {
    if (revealed < side / 5) return revealed / 2;
    if (side - revealed < side / 5) return (side - revealed) / 2;
    return side / 10;
}

// The values of the quantities for one frame.
class FrameValues {
public:
    constexpr explicit FrameValues(const EffectMetrics& m) {
        set(Q::W, m.W);
        set(Q::H, m.H);
        set(Q::DX, m.DX);
        set(Q::DY, m.DY);
        set(Q::hx, m.DX / 2);
        set(Q::hy, m.DY / 2);
        set(Q::hW, m.W / 2);
        set(Q::hH, m.H / 2);
        set(Q::Band, m.Band);
        set(Q::rx, rollThickness(m.DX, m.W));
        set(Q::ry, rollThickness(m.DY, m.H));
    }

    constexpr int operator[](Q q) const { return int(m_v[std::size_t(q)]); }

    constexpr int eval(const Expr& e) const {
        std::int64_t v = dot(e.whole);
        if (!e.part.isZero()) v += dot(e.part) / e.divisor;
        constexpr std::int64_t lo = std::numeric_limits<int>::min();
        constexpr std::int64_t hi = std::numeric_limits<int>::max();
        return int(v < lo ? lo : v > hi ? hi : v);
    }
    constexpr raster::Rect eval(const RectExpr& r) const {
        return {eval(r.left), eval(r.top), eval(r.right), eval(r.bottom)};
    }

private:
    constexpr void set(Q q, int v) { m_v[std::size_t(q)] = v; }
    constexpr std::int64_t dot(const Lin& l) const {
        std::int64_t s = l.c;
        for (int i = 0; i < kQuantityCount; ++i) s += std::int64_t(l.k[i]) * m_v[i];
        return s;
    }

    std::array<std::int64_t, kQuantityCount> m_v{};
};

}  // namespace effects::style_expr
