#include "effects/builtin/rect_styles.h"

#include <initializer_list>
#include <utility>

#include "effects/builtin/builtin_families.h"
#include "effects/builtin/style_expr.h"

namespace effects {
namespace {

using namespace style_expr;

// Stretch, slide, reveal and roll styles 1..57. Each frame is a few rectangle copies of the
// new picture: the pieces copied at once (drawn and marked in order, the mirrored rolls among
// them), then the last piece, which the frame's final step copies.

struct PieceRow {
    RectExpr d, s;
    bool mirrorH = false;
    bool mirrorV = false;
};

struct RectRow {
    int style = 0;
    RectExpr d, s;  // the last piece
    std::array<PieceRow, 3> first{};
    int firstCount = 0;
};

constexpr RectRow row(int style, const RectExpr& d, const RectExpr& s,
                      std::initializer_list<PieceRow> first = {}) {
    RectRow r{style, d, s};
    for (const PieceRow& p : first) r.first[std::size_t(r.firstCount++)] = p;
    return r;
}
// A piece whose D and S are the same rectangle: the new picture uncovered in place.
constexpr PieceRow same(const RectExpr& r) { return {r, r}; }
constexpr PieceRow piece(const RectExpr& d, const RectExpr& s) { return {d, s}; }
constexpr PieceRow rollH(const RectExpr& d, const RectExpr& s) { return {d, s, true, false}; }
constexpr PieceRow rollV(const RectExpr& d, const RectExpr& s) { return {d, s, false, true}; }

constexpr RectExpr whole{0, 0, W, H};
// The centred rectangle of DX x DY.
constexpr RectExpr C{(W - DX) / 2, (H - DY) / 2, (W + DX) / 2, (H + DY) / 2};

// style, final D, final S, pieces copied at once before it.
constexpr RectRow kRectRows[] = {
    // Left-right: D keeps Top 0 and Bottom H.
    row(1, {W - DX, 0, W, H}, whole),
    row(2, {0, 0, DX, H}, whole),
    row(3, {W - DX, 0, 2 * W - DX, H}, whole),
    row(4, {DX - W, 0, DX, H}, whole),
    row(5, {0, 0, DX, H}, {0, 0, DX, H}),
    row(6, {W - DX, 0, W, H}, {W - DX, 0, W, H}),
    row(7, {0, 0, 2 * W - DX, H}, {0, 0, DX, H}),
    row(8, {DX - W, 0, W, H}, {W - DX, 0, W, H}),
    row(9, {DX - W, 0, 2 * W - DX, H}, {(W - DX) / 2, 0, (W + DX) / 2, H}),
    row(10, {(W - DX) / 2, 0, (W + DX) / 2, H}, whole),
    row(11, {(W - DX) / 2, 0, (W + DX) / 2, H}, {(W - DX) / 2, 0, (W + DX) / 2, H}),
    row(12, {W - hx - 1, 0, W, H}, {W - hx - 1, 0, W, H},
        {same({0, 0, hx + 1, H})}),
    row(13, {W - hx - 1, 0, W, H}, {hW, 0, W, H},
        {piece({0, 0, hx + 1, H}, {0, 0, hW + 1, H})}),
    row(14, {0, 0, DX, H}, {0, 0, DX, H},
        {rollH({DX, 0, DX + rx, H}, {DX + rx, 0, DX + 2 * rx, H})}),
    row(15, {W - DX, 0, W, H}, {W - DX, 0, W, H},
        {rollH({W - DX - rx, 0, W - DX, H}, {W - DX - 2 * rx, 0, W - DX - rx, H})}),
    row(16, {DX, 0, W, H}, {DX, 0, DX + W / 20, H},
        {same({0, 0, DX, H})}),
    row(17, {0, 0, W - DX, H}, {W - DX - W / 20, 0, W - DX, H},
        {same({W - DX, 0, W, H})}),

    // Top-bottom: D keeps Left 0 and Right W.
    row(18, {0, H - DY, W, H}, whole),
    row(19, {0, 0, W, DY}, whole),
    row(20, {0, H - DY, W, 2 * H - DY}, whole),
    row(21, {0, DY - H, W, DY}, whole),
    row(22, {0, 0, W, DY}, {0, 0, W, DY}),
    row(23, {0, H - DY, W, H}, {0, H - DY, W, H}),
    row(24, {0, 0, W, 2 * H - DY}, {0, 0, W, DY}),
    row(25, {0, DY - H, W, H}, {0, H - DY, W, H}),
    row(26, {0, DY - H, W, 2 * H - DY}, {0, (H - DY) / 2, W, (H + DY) / 2}),
    row(27, {0, (H - DY) / 2, W, (H + DY) / 2}, whole),
    row(28, {0, (H - DY) / 2, W, (H + DY) / 2}, {0, (H - DY) / 2, W, (H + DY) / 2}),
    row(29, {0, H - hy - 1, W, H}, {0, H - hy - 1, W, H},
        {same({0, 0, W, hy + 1})}),
    row(30, {0, H - hy - 1, W, H}, {0, hH, W, H},
        {piece({0, 0, W, hy + 1}, {0, 0, W, hH + 1})}),
    row(31, {0, 0, W, DY}, {0, 0, W, DY},
        {rollV({0, DY, W, DY + ry}, {0, DY + ry, W, DY + 2 * ry})}),
    row(32, {0, H - DY, W, H}, {0, H - DY, W, H},
        {rollV({0, H - DY - ry, W, H - DY}, {0, H - DY - 2 * ry, W, H - DY - ry})}),
    row(33, {0, DY, W, H}, {0, DY, W, DY + H / 20},
        {same({0, 0, W, DY})}),
    row(34, {0, 0, W, H - DY}, {0, H - DY - H / 20, W, H - DY},
        {same({0, H - DY, W, H})}),

    // Corners, centre and quarters.
    row(35, {W - DX, H - DY, W, H}, whole),
    row(36, {W - DX, 0, W, DY}, whole),
    row(37, {0, 0, DX, DY}, whole),
    row(38, {0, H - DY, DX, H}, whole),
    row(39, {W - DX, H - DY, 2 * W - DX, 2 * H - DY}, whole),
    row(40, {W - DX, DY - H, 2 * W - DX, DY}, whole),
    row(41, {DX - W, DY - H, DX, DY}, whole),
    row(42, {DX - W, H - DY, DX, 2 * H - DY}, whole),
    row(43, {0, 0, DX, DY}, {0, 0, DX, DY}),
    row(44, {0, H - DY, DX, H}, {0, H - DY, DX, H}),
    row(45, {W - DX, H - DY, W, H}, {W - DX, H - DY, W, H}),
    row(46, {W - DX, 0, W, DY}, {W - DX, 0, W, DY}),
    row(47, {0, 0, 2 * W - DX, 2 * H - DY}, {0, 0, DX, DY}),
    row(48, {0, DY - H, 2 * W - DX, H}, {0, H - DY, DX, H}),
    row(49, {DX - W, DY - H, W, H}, {W - DX, H - DY, W, H}),
    row(50, {DX - W, 0, W, 2 * H - DY}, {W - DX, 0, W, DY}),
    row(51, {DX - W, DY - H, 2 * W - DX, 2 * H - DY}, C),
    row(52, C, whole),
    row(53, C, C),
    row(54, {W - hx, 0, W, H}, {W - hx, 0, W, H},
        {same({0, 0, W, hy}), same({0, H - hy, W, H}), same({0, 0, hx, H})}),
    row(55, {W - hx - 1, 0, W, hy + 1}, {W - hx - 1, 0, W, hy + 1},
        {same({0, 0, hx + 1, hy + 1}), same({0, H - hy - 1, hx + 1, H}),
         same({W - hx - 1, H - hy - 1, W, H})}),
    row(56, {W - hx, 0, W, hy + 1}, {hW + 1, 0, W, hH + 1},
        {piece({0, 0, hx + 1, hy + 1}, {0, 0, hW + 1, hH + 1}),
         piece({0, H - hy, hx + 1, H}, {0, hH + 1, hW + 1, H}),
         piece({W - hx, H - hy, W, H}, {hW + 1, hH + 1, W, H})}),
    // The four quarters slide in: top-left from the left, top-right from the top, bottom-right
    // from the right, bottom-left (the last piece) from the bottom.
    row(57, {0, H - hy, hW + 1, H + (H - DY) / 2}, {0, hH + 1, hW + 1, H},
        {piece({(DX - W) / 2, 0, hx + 1, hH + 1}, {0, 0, hW + 1, hH + 1}),
         piece({hW - 1, (DY - H) / 2, W, hy + 1}, {hW - 1, 0, W, hH + 1}),
         piece({W - hx, hH - 1, W + (W - DX) / 2, H}, {hW + 1, hH - 1, W, H})}),
};

constexpr int kRectStyleCount = int(std::size(kRectRows));

constexpr bool rowsInStyleOrder() {
    for (int i = 0; i < kRectStyleCount; ++i) {
        if (kRectRows[i].style != i + 1) return false;
    }
    return true;
}
static_assert(kRectStyleCount == 57 && rowsInStyleOrder(), "one row per style 1..57, in order");

RectangleLayout layoutOf(const RectRow& row, const EffectMetrics& m) {
    const FrameValues v(m);
    RectangleLayout l;
    for (int i = 0; i < row.firstCount; ++i) {
        const PieceRow& p = row.first[std::size_t(i)];
        l.pieces[std::size_t(i)] = {v.eval(p.d), v.eval(p.s), p.mirrorH, p.mirrorV};
    }
    l.pieceCount = row.firstCount;
    l.D = v.eval(row.d);
    l.S = v.eval(row.s);
    return l;
}

// The one frame routine of the family. An empty picture draws and marks nothing: D and S stay
// the empty (0, 0, W, H).
template <int Index>
void rectangleStyle(BuiltinFrame& f) {
    if (f.W <= 0 || f.H <= 0) return;
    const RectangleLayout l = layoutOf(kRectRows[Index], {f.W, f.H, f.DX, f.DY, f.Band});
    for (int i = 0; i < l.pieceCount; ++i) {
        const RectPiece& p = l.pieces[std::size_t(i)];
        if (p.mirrorH || p.mirrorV) {
            f.mirrorPiece(p.D, p.S, p.mirrorH, p.mirrorV);
        } else {
            f.copyPiece(p.D, p.S);
        }
    }
    f.D = l.D;
    f.S = l.S;
}

template <std::size_t... I>
constexpr std::array<BuiltinStyleProc, sizeof...(I)> makeProcs(std::index_sequence<I...>) {
    return {&rectangleStyle<int(I)>...};
}
constexpr auto kRectProcs = makeProcs(std::make_index_sequence<kRectStyleCount>{});

}  // namespace

RectangleLayout RectangleStyleLayout(int style, const EffectMetrics& m) {
    if (style < 1 || style > kRectStyleCount) {
        RectangleLayout l;
        l.D = l.S = raster::Rect::fromSize(m.W, m.H);
        return l;
    }
    return layoutOf(kRectRows[style - 1], m);
}

BuiltinStyleProc RectangleStyle(int style) {
    if (style < 1 || style > kRectStyleCount) return nullptr;
    return kRectProcs[std::size_t(style - 1)];
}

}  // namespace effects
