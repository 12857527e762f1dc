// Uneven shreds (65..68, 76..79, 100..109), diagonal reveals and sweeps (110..116) and the
// triangular shred (117). Every style only builds the clip region R through which the frame's
// final step draws the new picture.

#include <array>
#include <cstdint>
#include <utility>

#include "effects/builtin/builtin_families.h"
#include "effects/builtin/shred_region.h"
#include "raster/muldiv.h"

namespace effects {
namespace {

using raster::Point;

// ---- Uneven shreds ---------------------------------------------------------------------------

// Which frame metric an extent takes.
enum class Ext { Zero, DX, DY };

struct ShredStyle {
    int style;
    Ext XExt;
    Ext YExt;
    ShredKind HKind;
    ShredKind VKind;
};

constexpr ShredKind kNo = ShredKind::None;
constexpr ShredKind kFar = ShredKind::FromFar;      // from the right / from the bottom
constexpr ShredKind kNear = ShredKind::FromNear;    // from the left / from the top
constexpr ShredKind kOut = ShredKind::OutFromMiddle;
constexpr ShredKind kIn = ShredKind::InToMiddle;

constexpr std::array kShredStyles{
    ShredStyle{65, Ext::DX, Ext::Zero, kFar, kNo},
    ShredStyle{66, Ext::DX, Ext::Zero, kNear, kNo},
    ShredStyle{67, Ext::DX, Ext::Zero, kOut, kNo},
    ShredStyle{68, Ext::DX, Ext::Zero, kIn, kNo},
    ShredStyle{76, Ext::Zero, Ext::DY, kNo, kFar},
    ShredStyle{77, Ext::Zero, Ext::DY, kNo, kNear},
    ShredStyle{78, Ext::Zero, Ext::DY, kNo, kOut},
    ShredStyle{79, Ext::Zero, Ext::DY, kNo, kIn},
    ShredStyle{100, Ext::DX, Ext::DY, kFar, kFar},
    ShredStyle{101, Ext::DX, Ext::DY, kFar, kNear},
    ShredStyle{102, Ext::DX, Ext::DY, kNear, kFar},
    ShredStyle{103, Ext::DX, Ext::DY, kNear, kNear},
    ShredStyle{104, Ext::DX, Ext::DY, kFar, kOut},
    ShredStyle{105, Ext::DX, Ext::DY, kNear, kOut},
    ShredStyle{106, Ext::DX, Ext::DY, kOut, kFar},
    ShredStyle{107, Ext::DX, Ext::DY, kOut, kNear},
    ShredStyle{108, Ext::DX, Ext::DY, kOut, kOut},
    ShredStyle{109, Ext::DX, Ext::DY, kIn, kIn},
};

int extent(const BuiltinFrame& f, Ext e) {
    switch (e) {
        case Ext::DX: return f.DX;
        case Ext::DY: return f.DY;
        case Ext::Zero: break;
    }
    return 0;
}

void drawShred(BuiltinFrame& f, const ShredStyle& s) {
    raster::RegionBuilder& builder = f.scratch.builder;
    builder.clear();
    ShredRegion(builder, extent(f, s.XExt), extent(f, s.YExt), f.W, f.H, s.HKind, s.VKind);
    builder.build(f.R());
    f.hasRegion = true;
}

// ---- Diagonal reveals, sweeps and the starburst ------------------------------------------------

// One coordinate of a triangle corner: full × W + ext × DX + half × (W div 2) for x, and the
// same with H, DY and H div 2 for y.
struct Term {
    std::int8_t full;
    std::int8_t ext;
    std::int8_t half;
};
struct Corner {
    Term x;
    Term y;
};
struct Triangle {
    Corner a, b, c;
};

constexpr Term kZero{0, 0, 0};
constexpr Term kFull{1, 0, 0};
constexpr Term kHalf{0, 0, 1};
constexpr Term ext(int n) { return {0, std::int8_t(n), 0}; }
constexpr Term fullMinus(int n) { return {1, std::int8_t(-n), 0}; }
constexpr Corner kCentre{kHalf, kHalf};

struct DiagonalStyle {
    int style;
    int count;  // triangles in use
    Triangle triangles[4];
};

constexpr DiagonalStyle kDiagonalStyles[] = {
    // Right triangles growing from a corner with legs 2·DX and 2·DY.
    {110, 1, {{{kZero, kZero}, {ext(2), kZero}, {kZero, ext(2)}}}},
    {111, 1, {{{kFull, kZero}, {fullMinus(2), kZero}, {kFull, ext(2)}}}},
    {112, 1, {{{kZero, kFull}, {ext(2), kFull}, {kZero, fullMinus(2)}}}},
    {113, 1, {{{kFull, kFull}, {fullMinus(2), kFull}, {kFull, fullMinus(2)}}}},
    // Two lines turning about opposite corners onto the same diagonal.
    {114, 2, {{{kFull, kFull}, {kFull, kZero}, {fullMinus(1), kZero}},
              {{kZero, kFull}, {kZero, kZero}, {ext(1), kFull}}}},
    {115, 2, {{{kFull, kFull}, {kZero, kFull}, {kZero, fullMinus(1)}},
              {{kFull, kZero}, {kZero, kZero}, {kFull, ext(1)}}}},
    // Four wedges meeting at the centre, each growing clockwise along an edge from a corner.
    {116, 4, {{kCentre, {kZero, kFull}, {kZero, fullMinus(1)}},
              {{kZero, kZero}, {ext(1), kZero}, kCentre},
              {{fullMinus(1), kFull}, kCentre, {kFull, kFull}},
              {kCentre, {kFull, kZero}, {kFull, ext(1)}}}},
};

int evaluate(const Term& t, int full, int metric) {
    return t.full * full + t.ext * metric + t.half * (full / 2);
}

Point corner(const BuiltinFrame& f, const Corner& c) {
    return {evaluate(c.x, f.W, f.DX), evaluate(c.y, f.H, f.DY)};
}

void drawDiagonal(BuiltinFrame& f, const DiagonalStyle& s) {
    raster::RegionBuilder& builder = f.scratch.builder;
    builder.clear();
    for (int i = 0; i < s.count; ++i) {
        const Triangle& t = s.triangles[i];
        TriangleRegion(f.scratch.piece, corner(f, t.a), corner(f, t.b), corner(f, t.c));
        builder.add(f.scratch.piece);
    }
    builder.build(f.R());
    f.hasRegion = true;
}

// Style 117: a 10 × 10 grid of cells, each filling from its top-left corner with a right
// triangle of legs E = DX div 5 and F = E scaled to the picture's proportions.
void triangularShred(BuiltinFrame& f) {
    constexpr int kCells = 10;
    const int E = f.DX / 5;
    const int F = raster::MulDiv(E, f.H, f.W);
    raster::RegionBuilder& builder = f.scratch.builder;
    builder.clear();
    for (int r = 0; r < kCells; ++r) {
        const int y = int(std::int64_t(f.H) * r / kCells);
        for (int k = 0; k < kCells; ++k) {
            const int x = int(std::int64_t(f.W) * k / kCells);
            TriangleRegion(f.scratch.piece, {x, y}, {x + E, y}, {x, y + F});
            builder.add(f.scratch.piece);
        }
    }
    builder.build(f.R());
    f.hasRegion = true;
}

// ---- Lookup ------------------------------------------------------------------------------------

// One function per table row, as the frame composer calls a plain function of the frame.
template <std::size_t I>
void shredStyle(BuiltinFrame& f) {
    drawShred(f, kShredStyles[I]);
}
template <std::size_t I>
void diagonalStyle(BuiltinFrame& f) {
    drawDiagonal(f, kDiagonalStyles[I]);
}

template <std::size_t... I>
constexpr auto shredProcs(std::index_sequence<I...>) {
    return std::array<BuiltinStyleProc, sizeof...(I)>{&shredStyle<I>...};
}
template <std::size_t... I>
constexpr auto diagonalProcs(std::index_sequence<I...>) {
    return std::array<BuiltinStyleProc, sizeof...(I)>{&diagonalStyle<I>...};
}

constexpr auto kShredProcs = shredProcs(std::make_index_sequence<kShredStyles.size()>());
constexpr auto kDiagonalProcs = diagonalProcs(std::make_index_sequence<std::size(kDiagonalStyles)>());

}  // namespace

BuiltinStyleProc ShredDiagonalStyle(int style) {
    for (std::size_t i = 0; i < kShredStyles.size(); ++i) {
        if (kShredStyles[i].style == style) return kShredProcs[i];
    }
    for (std::size_t i = 0; i < std::size(kDiagonalStyles); ++i) {
        if (kDiagonalStyles[i].style == style) return kDiagonalProcs[i];
    }
    if (style == 117) return triangularShred;
    return nullptr;
}

}  // namespace effects
