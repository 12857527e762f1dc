#include <utility>

#include "effects/builtin/bars_region.h"
#include "effects/builtin/builtin_families.h"
#include "effects/builtin/style_expr.h"

namespace effects {
namespace {

using namespace style_expr;

// Curved, circular, bars and criss-cross styles (58..64, 69..75, 80..99). Each frame only
// builds the clip region R through which the final step draws the new picture.

// Curved and circular reveals: R is one rounded rectangle RoundRect(x1, y1, x2, y2, EW, EH),
// or, for the reveal to the centre, the picture's rectangle exclusive-or that rounded rectangle
// (the new picture shows outside it).
enum class RoundShape { Inside, Outside };

struct RoundRectRow {
    int style;
    Expr x1, y1, x2, y2, ew, eh;
    RoundShape shape = RoundShape::Inside;
};

constexpr RoundRectRow kRoundRectRows[] = {
    {58, -2 * W, -5, 2 * DX, H + 5, 2 * W, 2 * W},
    {59, W - 2 * DX, -5, 3 * W, H + 5, 2 * W, 2 * W},
    {69, -5, -2 * H, W + 5, 2 * DY, 2 * H, 2 * H},
    {70, -5, H - 2 * DY, W + 5, 3 * H, 2 * H, 2 * H},
    {80, -2 * W, -2 * H, 2 * DX, 2 * DY, 2 * W, 2 * H},
    {81, W - 2 * DX, -2 * H, 3 * W, 2 * DY, 2 * W, 2 * H},
    {82, -2 * W, H - 2 * DY, 2 * DX, 3 * H, 2 * W, 2 * H},
    // The corner ellipse is 2H wide here, not 2W as in 80..82.
    {83, W - 2 * DX, H - 2 * DY, 3 * W, 3 * H, 2 * H, 2 * H},
    {84, W / 2 - DX, H / 2 - DY, W / 2 + DX, H / 2 + DY, 9 * DX / 5, 9 * DY / 5},
    {85, DX - W / 2, DY - H / 2, 3 * W / 2 - DX, 3 * H / 2 - DY, 9 * (W - DX) / 5,
     9 * (H - DY) / 5, RoundShape::Outside},
};

// Bars and criss-cross reveals: R is BarsRegion(XExt, YExt, W, H, BandArg, HKind, VKind).
struct BarsRow {
    int style;
    Expr xExt, yExt, bandArg;
    int hKind, vKind;
};

constexpr BarsRow kBarsRows[] = {
    {60, 2 * DX, 0, Band, 1, 0},
    {61, 2 * DX, 0, Band, 2, 0},
    {62, 2 * DX, 0, Band, 4, 0},
    {63, 2 * DX, 0, Band, 5, 0},
    {64, DX, 0, 0, 3, 0},
    {71, 0, 2 * DY, Band, 0, 1},
    {72, 0, 2 * DY, Band, 0, 2},
    {73, 0, 2 * DY, Band, 0, 4},
    {74, 0, 2 * DY, Band, 0, 5},
    {75, 0, DY, 0, 0, 3},
    {86, 2 * DX, 2 * DY, Band, 1, 1},
    {87, 2 * DX, 2 * DY, Band, 1, 2},
    {88, 2 * DX, 2 * DY, Band, 2, 1},
    {89, 2 * DX, 2 * DY, Band, 2, 2},
    {90, 2 * DX, 2 * DY, Band, 4, 4},
    {91, 2 * DX, 2 * DY, Band, 4, 5},
    {92, 2 * DX, 2 * DY, Band, 5, 4},
    {93, 2 * DX, 2 * DY, Band, 5, 5},
    {94, DX, DY, Band, 1, 3},
    {95, DX, DY, Band, 2, 3},
    {96, DX, DY, Band, 3, 1},
    {97, DX, DY, Band, 3, 2},
    {98, DX, DY, 0, 3, 3},
};

// Criss-cross styles whose region is the intersection of the regions of two bars rows.
struct BarsIntersectionRow {
    int style;
    int first, second;
};

constexpr BarsIntersectionRow kBarsIntersectionRows[] = {
    {99, 86, 89},
};

constexpr const BarsRow* findBarsRow(int style) {
    for (const BarsRow& r : kBarsRows) {
        if (r.style == style) return &r;
    }
    return nullptr;
}

constexpr bool intersectionsNameBarsRows() {
    for (const BarsIntersectionRow& r : kBarsIntersectionRows) {
        if (!findBarsRow(r.first) || !findBarsRow(r.second)) return false;
    }
    return true;
}
static_assert(intersectionsNameBarsRows());

void buildBars(const BarsRow& row, const FrameValues& v, BuiltinScratch& scratch,
               raster::Region& out) {
    BarsRegion(out, scratch.builder, v.eval(row.xExt), v.eval(row.yExt), v[Q::W], v[Q::H],
               v.eval(row.bandArg), row.hKind, row.vKind);
}

// The frame routines of the three tables. An empty picture gets an empty region: nothing of
// the new picture is drawn before progress 100.
bool emptyPicture(BuiltinFrame& f) {
    f.hasRegion = true;
    if (f.W > 0 && f.H > 0) return false;
    f.R().clear();
    return true;
}

FrameValues valuesOf(const BuiltinFrame& f) { return FrameValues({f.W, f.H, f.DX, f.DY, f.Band}); }

template <int Index>
void roundRectStyle(BuiltinFrame& f) {
    if (emptyPicture(f)) return;
    const RoundRectRow& row = kRoundRectRows[Index];
    const FrameValues v = valuesOf(f);
    const int x1 = v.eval(row.x1), y1 = v.eval(row.y1), x2 = v.eval(row.x2), y2 = v.eval(row.y2);
    const int ew = v.eval(row.ew), eh = v.eval(row.eh);
    raster::Region& rounded = row.shape == RoundShape::Inside ? f.R() : f.scratch.piece;
    // The rectangle covers x1 <= x < x2, y1 <= y < y2: turned round (85 at DX = W for an odd
    // W, where x2 = x1 - 1) it is empty, not the strip between the swapped edges.
    if (x1 < x2 && y1 < y2) {
        rounded.setRoundRect(x1, y1, x2, y2, ew, eh);
    } else {
        rounded.clear();
    }
    if (row.shape == RoundShape::Outside) {
        f.R().setRect(raster::Rect::fromSize(f.W, f.H));
        f.R().xorWith(rounded);
    }
}

template <int Index>
void barsStyle(BuiltinFrame& f) {
    if (emptyPicture(f)) return;
    buildBars(kBarsRows[Index], valuesOf(f), f.scratch, f.R());
}

template <int Index>
void barsIntersectionStyle(BuiltinFrame& f) {
    if (emptyPicture(f)) return;
    const BarsIntersectionRow& row = kBarsIntersectionRows[Index];
    const FrameValues v = valuesOf(f);
    buildBars(*findBarsRow(row.first), v, f.scratch, f.R());
    buildBars(*findBarsRow(row.second), v, f.scratch, f.scratch.piece);
    f.R().intersect(f.scratch.piece);
}

template <template <int> class Proc, std::size_t... I>
constexpr std::array<BuiltinStyleProc, sizeof...(I)> procsOf(std::index_sequence<I...>) {
    return {Proc<int(I)>::fn...};
}
template <int I> struct RoundRectProc { static constexpr BuiltinStyleProc fn = &roundRectStyle<I>; };
template <int I> struct BarsProc { static constexpr BuiltinStyleProc fn = &barsStyle<I>; };
template <int I> struct BarsIntersectionProc {
    static constexpr BuiltinStyleProc fn = &barsIntersectionStyle<I>;
};

template <class Row, std::size_t N>
BuiltinStyleProc find(const Row (&rows)[N], const std::array<BuiltinStyleProc, N>& procs,
                      int style) {
    for (std::size_t i = 0; i < N; ++i) {
        if (rows[i].style == style) return procs[i];
    }
    return nullptr;
}

constexpr auto kRoundRectProcs =
    procsOf<RoundRectProc>(std::make_index_sequence<std::size(kRoundRectRows)>{});
constexpr auto kBarsProcs = procsOf<BarsProc>(std::make_index_sequence<std::size(kBarsRows)>{});
constexpr auto kBarsIntersectionProcs =
    procsOf<BarsIntersectionProc>(std::make_index_sequence<std::size(kBarsIntersectionRows)>{});

}  // namespace

BuiltinStyleProc CurveBarStyle(int style) {
    if (BuiltinStyleProc p = find(kRoundRectRows, kRoundRectProcs, style)) return p;
    if (BuiltinStyleProc p = find(kBarsRows, kBarsProcs, style)) return p;
    return find(kBarsIntersectionRows, kBarsIntersectionProcs, style);
}

}  // namespace effects
