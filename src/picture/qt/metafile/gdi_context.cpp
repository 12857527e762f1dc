/*
 * Runs a GDI device context on a QPainter that draws into a QImage. It keeps the current drawing
 * state (mapping, pen, brush, font, palette, clip, raster operation), a stack of saved states and
 * one path, and turns each drawing call into a Qt path painted under that state. A logical point
 * passes through the world transform, then the window-to-viewport page mapping, then
 * device-to-image, all combined in logicalToImage. Between beginPath and endPath, shapes are
 * collected in image pixels instead of drawn, and a fill, stroke, widen or clip selection then
 * uses them. Costly steps charge a work counter against fixed limits and stop playback with an
 * error once one is passed.
 */
#include "picture/qt/metafile/gdi_context.h"

#include <QPainterPathStroker>

#include <algorithm>
#include <cmath>

#include "picture/qt/metafile/metafile_limits.h"

namespace picture::metafile {
namespace {

using namespace gdi;

// Rejects a matrix if any entry is NaN, infinite or larger than 1e12 in magnitude, so coordinates
// mapped through it later stay finite.
bool finiteTransform(const QTransform& t) {
    for (double v : {t.m11(), t.m12(), t.m13(), t.m21(), t.m22(), t.m23(), t.m31(), t.m32(),
                     t.m33()})
        if (!std::isfinite(v) || std::abs(v) > 1e12) return false;
    return true;
}

QPainter::CompositionMode modeForRop2(int rop2) {
    switch (rop2) {
    case R2_BLACK: return QPainter::RasterOp_ClearDestination;
    case R2_WHITE: return QPainter::RasterOp_SetDestination;
    case R2_NOTMERGEPEN: return QPainter::RasterOp_NotSourceAndNotDestination;
    case R2_MASKNOTPEN: return QPainter::RasterOp_NotSourceAndDestination;
    case R2_NOTCOPYPEN: return QPainter::RasterOp_NotSource;
    case R2_MASKPENNOT: return QPainter::RasterOp_SourceAndNotDestination;
    case R2_NOT: return QPainter::RasterOp_NotDestination;
    case R2_XORPEN: return QPainter::RasterOp_SourceXorDestination;
    case R2_NOTMASKPEN: return QPainter::RasterOp_NotSourceOrNotDestination;
    case R2_MASKPEN: return QPainter::RasterOp_SourceAndDestination;
    case R2_NOTXORPEN: return QPainter::RasterOp_NotSourceXorDestination;
    case R2_MERGENOTPEN: return QPainter::RasterOp_NotSourceOrDestination;
    case R2_MERGEPENNOT: return QPainter::RasterOp_SourceOrNotDestination;
    case R2_MERGEPEN: return QPainter::RasterOp_SourceOrDestination;
    default: return QPainter::CompositionMode_SourceOver;
    }
}

// Dash patterns of the pen styles: in pixels for one-pixel pens, in pen widths for wide ones.
QList<qreal> dashPattern(std::uint32_t style, bool thin) {
    // For example, a PS_DASH pen 4 pixels wide gets {3, 1}, which draws 12 pixels and skips 4.
    // PS_ALTERNATE uses {1, 1} at every width, and solid, null and inside-frame styles get no
    // pattern.
    switch (style) {
    case PS_DASH: return thin ? QList<qreal>{18, 6} : QList<qreal>{3, 1};
    case PS_DOT: return thin ? QList<qreal>{3, 3} : QList<qreal>{1, 1};
    case PS_DASHDOT: return thin ? QList<qreal>{9, 6, 3, 6} : QList<qreal>{3, 1, 1, 1};
    case PS_DASHDOTDOT:
        return thin ? QList<qreal>{9, 3, 3, 3, 3, 3} : QList<qreal>{3, 1, 1, 1, 1, 1};
    case PS_ALTERNATE: return {1, 1};
    default: return {};
    }
}

// Sutherland-Hodgman clip of a polygon to a rectangle.
QPolygonF clipPolygon(const QPolygonF& polygon, const QRectF& r) {
    // Clips against one rectangle edge per pass, and each pass feeds the next; a pass that leaves
    // no points ends the loop early. When segment a→b crosses the edge, the crossing point is
    // found by linear interpolation. The divisor cannot be zero, because the crossing is only
    // computed when a and b lie on opposite sides of that edge.
    QPolygonF out = polygon;
    for (int edge = 0; edge < 4 && !out.isEmpty(); ++edge) {
        auto inside = [&](QPointF p) {
            switch (edge) {
            case 0: return p.x() >= r.left();
            case 1: return p.x() <= r.right();
            case 2: return p.y() >= r.top();
            default: return p.y() <= r.bottom();
            }
        };
        auto cross = [&](QPointF a, QPointF b) {
            double t = 0;
            switch (edge) {
            case 0: t = (r.left() - a.x()) / (b.x() - a.x()); break;
            case 1: t = (r.right() - a.x()) / (b.x() - a.x()); break;
            case 2: t = (r.top() - a.y()) / (b.y() - a.y()); break;
            default: t = (r.bottom() - a.y()) / (b.y() - a.y()); break;
            }
            return a + (b - a) * t;
        };
        QPolygonF in = out;
        out.clear();
        for (int i = 0; i < in.size(); ++i) {
            QPointF a = in[i];
            // The modulo wraps the last point back to the first, so the polygon is treated as
            // closed.
            QPointF b = in[(i + 1) % in.size()];
            if (inside(a)) {
                out << a;
                if (!inside(b)) out << cross(a, b);
            } else if (inside(b)) {
                out << cross(a, b);
            }
        }
    }
    return out;
}

// Unites many rectangles as a balanced tree of unions (uniting them one by one is quadratic).
QRegion uniteAll(std::vector<QRegion> parts) {
    // Each round pairs neighbours and carries an odd one over, so 5 parts become 3, then 2, then
    // 1. Each rectangle therefore takes part in about log2(n) unions. An empty list gives an empty
    // region.
    if (parts.empty()) return {};
    while (parts.size() > 1) {
        std::vector<QRegion> next;
        next.reserve(parts.size() / 2 + 1);
        for (std::size_t i = 0; i + 1 < parts.size(); i += 2) next.push_back(parts[i] | parts[i + 1]);
        if (parts.size() % 2) next.push_back(parts.back());
        parts.swap(next);
    }
    return parts.front();
}

}  // namespace

// Accepts a rectangle only when all four edges are finite and closer to zero than
// kMaxImageCoordinate. paint, widenPath and selectClipPath do nothing with geometry that fails
// this test.
bool reasonable(const QRectF& r) {
    return std::isfinite(r.left()) && std::isfinite(r.top()) && std::isfinite(r.right()) &&
           std::isfinite(r.bottom()) && std::abs(r.left()) < kMaxImageCoordinate &&
           std::abs(r.right()) < kMaxImageCoordinate && std::abs(r.top()) < kMaxImageCoordinate &&
           std::abs(r.bottom()) < kMaxImageCoordinate;
}

// Painting begins here and lasts for the context's lifetime, ending in the destructor, so the
// image must outlive the context. The initial pen, brush and font are copied from the black pen,
// white brush and system font stock objects.
GdiContext::GdiContext(QImage& image, const QTransform& deviceToImage, QPointF deviceUnitsPerMm)
    : m_image(image), m_deviceToImage(deviceToImage), m_deviceUnitsPerMm(deviceUnitsPerMm) {
    require(m_painter.begin(&m_image), "cannot paint on the picture");
    // GDI draws without smoothing; text keeps Qt's antialiasing.
    m_painter.setRenderHint(QPainter::Antialiasing, false);
    m_painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    m_painter.setRenderHint(QPainter::TextAntialiasing, true);
    m_state.pen = std::get<GdiPen>(*stockObject(BLACK_PEN));
    m_state.brush = std::get<GdiBrush>(*stockObject(WHITE_BRUSH));
    m_state.font = std::get<GdiFont>(*stockObject(SYSTEM_FONT));
}

GdiContext::~GdiContext() { m_painter.end(); }

// --- mapping -------------------------------------------------------------------------------

void GdiContext::setMapMode(int mode) {
    // Unknown modes leave everything unchanged. Each fixed mode fixes a logical unit's length in
    // millimetres, converted to device units by m_deviceUnitsPerMm. For example, at 3.78 device
    // units per mm, MM_LOMETRIC gives a viewport extent of (0.378, -0.378); the negative y makes y
    // grow upwards.
    if (mode < MM_TEXT || mode > MM_ANISOTROPIC) return;
    m_state.mapMode = mode;
    double mmPerUnit = 0;
    switch (mode) {
    case MM_LOMETRIC: mmPerUnit = 0.1; break;
    case MM_HIMETRIC: mmPerUnit = 0.01; break;
    case MM_LOENGLISH: mmPerUnit = 0.254; break;
    case MM_HIENGLISH: mmPerUnit = 0.0254; break;
    case MM_TWIPS: mmPerUnit = 25.4 / 1440; break;
    case MM_TEXT:
        // In MM_TEXT one logical unit is one device unit.
        m_state.windowExt = m_state.viewportExt = QPointF(1, 1);
        return;
    default: return;  // isotropic and anisotropic keep their extents
    }
    // Fixed modes: y grows upwards.
    m_state.windowExt = QPointF(1, 1);
    m_state.viewportExt =
        QPointF(m_deviceUnitsPerMm.x() * mmPerUnit, -m_deviceUnitsPerMm.y() * mmPerUnit);
}

void GdiContext::setWindowExt(QPointF e) {
    // Extents only take effect in the isotropic and anisotropic modes. A zero component is refused
    // because logicalToImage divides by the window extent.
    if (m_state.mapMode < MM_ISOTROPIC || e.x() == 0 || e.y() == 0) return;
    m_state.windowExt = e;
}

void GdiContext::setViewportExt(QPointF e) {
    if (m_state.mapMode < MM_ISOTROPIC || e.x() == 0 || e.y() == 0) return;
    m_state.viewportExt = e;
}

void GdiContext::scaleWindowExt(double xNum, double xDenom, double yNum, double yDenom) {
    // The scaled extent still goes through setWindowExt, so the mode and zero checks apply. For
    // example, extent (1000, 1000) scaled by 1/2 in x and 3/1 in y becomes (500, 3000).
    if (xDenom == 0 || yDenom == 0) return;
    setWindowExt(QPointF(m_state.windowExt.x() * xNum / xDenom,
                         m_state.windowExt.y() * yNum / yDenom));
}

void GdiContext::scaleViewportExt(double xNum, double xDenom, double yNum, double yDenom) {
    if (xDenom == 0 || yDenom == 0) return;
    setViewportExt(QPointF(m_state.viewportExt.x() * xNum / xDenom,
                           m_state.viewportExt.y() * yNum / yDenom));
}

void GdiContext::setWorldTransform(const QTransform& t) {
    // A rejected or singular matrix is ignored, and the previous world transform stays in place.
    if (finiteTransform(t) && t.isInvertible()) m_state.world = t;
}

void GdiContext::modifyWorldTransform(const QTransform& t, std::uint32_t mode) {
    // Mode 1 resets the transform to identity. Mode 2 applies t before the current transform (Qt
    // applies the left factor first), mode 3 applies it after, and mode 4 replaces it; any other
    // mode does nothing.
    switch (mode) {
    case 1: m_state.world = QTransform(); break;
    case 2: setWorldTransform(t * m_state.world); break;
    case 3: setWorldTransform(m_state.world * t); break;
    case 4: setWorldTransform(t); break;
    default: break;
    }
}

QTransform GdiContext::logicalToImage() const {
    const DcState& s = m_state;
    // The page mapping scales by the viewport extent over the window extent, then moves the window
    // origin onto the viewport origin. For example, with window extent 200, viewport extent 400
    // and window origin 100, sx = 2, so logical x 100 lands on the viewport origin.
    double sx = s.viewportExt.x() / s.windowExt.x();
    double sy = s.viewportExt.y() / s.windowExt.y();
    if (s.mapMode == MM_ISOTROPIC) {
        // Isotropic mode keeps each axis's sign but uses the smaller magnitude for both axes, so
        // the picture keeps its aspect ratio: sx 2 and sy -0.5 become 0.5 and -0.5.
        double scale = std::min(std::abs(sx), std::abs(sy));
        sx = std::copysign(scale, sx);
        sy = std::copysign(scale, sy);
    }
    QTransform page(sx, 0, 0, sy, s.viewportOrg.x() - s.windowOrg.x() * sx,
                    s.viewportOrg.y() - s.windowOrg.y() * sy);
    return s.world * page * m_deviceToImage;
}

// --- state ---------------------------------------------------------------------------------

void GdiContext::saveDc() {
    // Nesting deeper than kMaxSaveDepth stops playback with an error instead of being silently
    // ignored.
    require(m_saved.size() < kMaxSaveDepth, "drawing states nested too deep");
    m_saved.push_back(m_state);
}

void GdiContext::restoreDc(int which) {
    // A negative argument counts back from the newest save; a positive one is an absolute level
    // counted from 1. With 3 saves, -1 restores index 2 and 1 restores index 0. The restored entry
    // and every entry after it are dropped, and 0 or an out-of-range level does nothing.
    std::int64_t level = which < 0 ? std::int64_t(m_saved.size()) + which : which - 1;
    if (level < 0 || level >= std::int64_t(m_saved.size())) return;  // GDI refuses it too
    m_state = std::move(m_saved[std::size_t(level)]);
    m_saved.resize(std::size_t(level));
}

void GdiContext::select(const GdiObject& object) {
    // Any object that is not a pen, brush, font or palette leaves the state unchanged. A palette
    // is held by shared pointer, so the state shares it with the object table.
    if (auto* pen = std::get_if<GdiPen>(&object)) m_state.pen = *pen;
    else if (auto* brush = std::get_if<GdiBrush>(&object)) m_state.brush = *brush;
    else if (auto* font = std::get_if<GdiFont>(&object)) m_state.font = *font;
    else if (auto* palette = std::get_if<std::shared_ptr<GdiPalette>>(&object))
        m_state.palette = *palette;
}

QColor GdiContext::color(ColorRef c) const {
    // A top byte of 1 means the low 16 bits index the selected palette. An index past the end
    // falls back to entry 0, or to black if the palette is empty. Otherwise the low three bytes
    // are red, green and blue, so 0x00FF00 is pure green.
    if ((c >> 24) == 1) {
        std::size_t index = c & 0xFFFF;
        const auto& entries = m_state.palette->entries;
        c = index < entries.size() ? entries[index] : (entries.empty() ? 0 : entries[0]);
    }
    return QColor(int(c & 0xFF), int(c >> 8 & 0xFF), int(c >> 16 & 0xFF));
}

void GdiContext::charge(std::int64_t units) {
    // The work total covers the whole picture and is never reset. The first charge that passes
    // kWorkBudget stops playback through require.
    m_work += units;
    require(m_work <= kWorkBudget, "too much work");
}

void GdiContext::keepPattern(const QImage& pattern) {
    // Pattern pixels are counted against their own limit, separate from the work budget.
    m_patternPixels += std::int64_t(pattern.width()) * pattern.height();
    require(m_patternPixels <= kMaxPatternPixels, "pattern brushes too large");
}

void GdiContext::chargeArea(const QRectF& imageBounds, double strokeWidth, int elements) {
    // The charge is the visible area of the bounds widened by the stroke, plus a term for stroked
    // edges. For example, a 100×50 visible box stroked 1 pixel wide with 4 elements adds (100 + 50
    // + 2) × 2 × 4 = 1216 to the area of 5000. On top of that come the per-element cost and 1.
    QRectF visible = imageBounds.adjusted(-strokeWidth, -strokeWidth, strokeWidth, strokeWidth)
                         .intersected(QRectF(m_image.rect()));
    double area = visible.isValid() ? visible.width() * visible.height() : 0;
    if (strokeWidth > 0 && visible.isValid()) {
        // Each line segment touches at most the clipped bounds' width plus height in pixels
        // per pixel of pen width.
        double lines = (visible.width() + visible.height() + 2) * (strokeWidth + 1) *
                       std::max(elements, 1);
        area = std::min(area + lines, 4 * area + lines);
    }
    charge(std::int64_t(std::min(area, 1e15)) + std::int64_t(elements) * kElementCost + 1);
}

// --- painting ------------------------------------------------------------------------------

bool GdiContext::preparePainter(const QTransform& transform) {
    // Returns false for R2_NOP so that nothing is drawn. The transform is reset before the clip is
    // set, so Qt reads the clip region in image pixels; every draw pays for each clip rectangle.
    if (m_state.rop2 == R2_NOP) return false;
    m_painter.resetTransform();
    if (m_state.clipped) {
        charge(std::int64_t(m_state.clip.rectCount()) * kRectCost);
        m_painter.setClipRegion(m_state.clip);
    }
    else m_painter.setClipping(false);
    m_painter.setTransform(transform);
    m_painter.setCompositionMode(modeForRop2(m_state.rop2));
    m_painter.setBackgroundMode(m_state.bkMode == OPAQUE ? Qt::OpaqueMode : Qt::TransparentMode);
    m_painter.setBackground(QBrush(color(m_state.bkColor)));
    return true;
}

// Widths are converted to picture pixels here, and the pen is made cosmetic so Qt does not
// transform them again. A cosmetic GDI pen, or a width that rounds to 1 pixel or less, becomes
// width 0, Qt's one-pixel line. For example, 10 units at scale 0.15 rounds to 2 pixels, while at
// 0.12 it rounds to 1 and becomes 0.
QPen GdiContext::makePen(const QTransform& scale, double pathLength) const {
    const GdiPen& p = m_state.pen;
    const std::uint32_t style = p.style & PS_STYLE_MASK;
    if (style == PS_NULL) return Qt::NoPen;
    QPen pen(color(p.color));
    pen.setCosmetic(true);  // widths below are picture pixels
    double width = 0;
    if (!p.cosmetic()) width = std::round(p.width * std::hypot(scale.m11(), scale.m12()));
    if (!(width > 1)) width = 0;
    width = std::min(width, 32000.0);  // Qt refuses wider pens
    pen.setWidthF(width);
    if (width > 0) {
        switch (p.style & PS_ENDCAP_MASK) {
        case PS_ENDCAP_SQUARE: pen.setCapStyle(Qt::SquareCap); break;
        case PS_ENDCAP_FLAT: pen.setCapStyle(Qt::FlatCap); break;
        default: pen.setCapStyle(Qt::RoundCap); break;
        }
        switch (p.style & PS_JOIN_MASK) {
        case PS_JOIN_BEVEL: pen.setJoinStyle(Qt::BevelJoin); break;
        case PS_JOIN_MITER:
            pen.setJoinStyle(Qt::MiterJoin);
            pen.setMiterLimit(std::clamp(m_state.miterLimit, 1.0, 100.0));
            break;
        default: pen.setJoinStyle(Qt::RoundJoin); break;
        }
    } else {
        pen.setCapStyle(Qt::FlatCap);
    }

    QList<qreal> dashes;
    if (style == PS_USERSTYLE) {
        double unit = std::max(width, 1.0);
        double scaleX = std::hypot(scale.m11(), scale.m12());
        // User dash lengths are in logical units. They are scaled to pixels and divided by the pen
        // width, because Qt reads dashes in pen widths. An odd count is doubled, so {5, 3, 2}
        // becomes {5, 3, 2, 5, 3, 2} and dashes and gaps keep alternating.
        for (double d : p.dashes) dashes << std::clamp(d * scaleX / unit, 0.0, 1e6);
        if (dashes.size() % 2) dashes << dashes;
    } else {
        dashes = dashPattern(style, width == 0);
    }
    if (!dashes.isEmpty()) {
        // Qt strokes every dash of a wide pen as a shape of its own: a pattern that would make
        // more dashes than a picture can show, or wide dashes by the thousand, is drawn solid,
        // as it would look anyway.
        double period = 0;
        for (qreal d : dashes) period += d;
        period *= std::max(width, 1.0);
        // For example, a 2-pixel pen with {3, 1} has a period of 8 pixels. A 10,000-pixel path
        // makes 1,250 dashes with 1,250 × 2 = 2,500 under 2e5, so the pen stays dashed. A zero
        // period counts as endless and the pen is drawn solid.
        const double count = period > 0 ? pathLength / period : HUGE_VAL;
        const bool affordable = width == 0 ? count <= 1e6 : count <= 5000 && count * width <= 2e5;
        if (period >= 1 && affordable) pen.setDashPattern(dashes);
    }
    return pen;
}

QBrush GdiContext::makeBrush(const GdiBrush& b) const {
    switch (b.style) {
    case BS_NULL: return Qt::NoBrush;
    case BS_HATCHED: {
        static constexpr Qt::BrushStyle hatches[] = {Qt::HorPattern, Qt::VerPattern,
                                                     Qt::FDiagPattern, Qt::BDiagPattern,
                                                     Qt::CrossPattern, Qt::DiagCrossPattern};
        // A hatch index outside the table, or a pattern brush without an image, falls back to a
        // solid brush of the brush colour.
        return b.hatch < 6 ? QBrush(color(b.color), hatches[b.hatch]) : QBrush(color(b.color));
    }
    case BS_PATTERN:
    case BS_DIBPATTERN:
    case BS_DIBPATTERNPT:
        if (b.pattern && !b.pattern->isNull()) {
            // The tile is a copy, so recolouring a monochrome pattern leaves the stored brush
            // image unchanged.
            QImage tile = *b.pattern;
            if (b.monochrome) {
                // 0 bits take the text colour, 1 bits the background colour.
                QRgb fore = color(m_state.textColor).rgb();
                QRgb back = color(m_state.bkColor).rgb();
                for (int y = 0; y < tile.height(); ++y) {
                    QRgb* line = reinterpret_cast<QRgb*>(tile.scanLine(y));
                    for (int x = 0; x < tile.width(); ++x)
                        line[x] = (line[x] & 0xFFFFFF) ? back : fore;
                }
            }
            QBrush brush(tile);
            // The pattern is laid in picture pixels from the brush origin, as GDI lays it.
            QPointF origin = m_deviceToImage.map(m_state.brushOrigin);
            // The painter transform is undone because Qt applies it to brush patterns too. This
            // relies on preparePainter having set that transform before makeBrush is called, which
            // paint ensures.
            brush.setTransform(QTransform::fromTranslate(origin.x(), origin.y()) *
                               m_painter.transform().inverted());
            return brush;
        }
        return QBrush(color(b.color));
    default: return QBrush(color(b.color));
    }
}

void GdiContext::paint(const QPainterPath& path, const QTransform& transform,
                       const QTransform& scale, int what) {
    // The path is in the coordinates that transform maps from, while scale only sizes the pen.
    // draw passes the same matrix for both; the path operations pass identity plus the logical
    // mapping, because their path is already in image pixels.
    const bool fill = (what & Fill) && m_state.brush.style != BS_NULL;
    const bool stroke = (what & Stroke) && (m_state.pen.style & PS_STYLE_MASK) != PS_NULL;
    if (!fill && !stroke) return;
    const QRectF bounds = transform.mapRect(path.controlPointRect());
    if (!reasonable(bounds)) return;
    QPen pen(Qt::NoPen);
    if (stroke) {
        const std::uint32_t style = m_state.pen.style & PS_STYLE_MASK;
        const bool dashed = style != PS_SOLID && style != PS_INSIDEFRAME;
        // Path length is measured only for dashed styles, because makePen needs it only to count
        // dashes.
        const double length = dashed ? transform.map(path).length() : 0;
        pen = makePen(scale, length);
        if (pen.style() == Qt::CustomDashLine)
            charge(std::int64_t(std::min(length, 1e12) / std::max(pen.widthF(), 1.0)));
    }
    chargeArea(bounds, stroke ? std::max(pen.widthF(), 1.0) : 0, path.elementCount());
    if (!preparePainter(transform)) return;
    m_painter.setPen(pen);
    m_painter.setBrush(fill ? makeBrush(m_state.brush) : QBrush(Qt::NoBrush));
    m_painter.drawPath(path);
}

void GdiContext::draw(QPainterPath logical, int what) {
    logical.setFillRule(m_state.polyFillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
    const QTransform t = logicalToImage();
    // While a path is open the shape is stored in image pixels instead of being painted.
    if (m_pathOpen) {
        addToPath(t.map(logical), (what & Fill) != 0);
        return;
    }
    paint(logical, t, t, what);
}

// --- clipping ------------------------------------------------------------------------------

QRegion GdiContext::currentClip() const {
    return m_state.clipped ? m_state.clip : QRegion(m_image.rect());
}

// Any non-finite point gives an empty region. A 4- or 5-point polygon whose sides are all
// horizontal or vertical becomes one rectangle with rounded edges. For example, edges 10.4 and
// 20.6 become pixels 10 through 20, hence the minus one for QRect's inclusive corner. Any other
// shape is clipped to the image plus a 2-pixel margin and filled odd-even.
QRegion GdiContext::regionFromImagePolygon(const QPolygonF& polygon) {
    for (QPointF p : polygon)
        if (!std::isfinite(p.x()) || !std::isfinite(p.y())) return {};
    const QRectF limit = QRectF(m_image.rect()).adjusted(-2, -2, 2, 2);
    bool axisAligned = polygon.size() == 5 || polygon.size() == 4;
    for (int i = 0; axisAligned && i + 1 < polygon.size(); ++i)
        axisAligned = polygon[i].x() == polygon[i + 1].x() || polygon[i].y() == polygon[i + 1].y();
    if (axisAligned) {
        QRectF r = polygon.boundingRect().intersected(limit);
        if (!r.isValid()) return {};
        QPoint topLeft(int(std::lround(r.left())), int(std::lround(r.top())));
        QPoint bottomRight(int(std::lround(r.right())), int(std::lround(r.bottom())));
        return QRegion(QRect(topLeft, bottomRight - QPoint(1, 1)));
    }
    QPolygonF clipped = clipPolygon(polygon, limit);
    if (clipped.size() < 3) return {};
    charge(std::int64_t(limit.height()) * kRectCost);
    return QRegion(clipped.toPolygon(), Qt::OddEvenFill);
}

void GdiContext::combineClip(const QRegion& region, int mode) {
    // With no clip set, the whole image stands in as the current clip, so RGN_DIFF cuts holes out
    // of the full picture. An unknown mode changes nothing and leaves the clipped flag as it was.
    QRegion current = currentClip();
    charge((std::int64_t(current.rectCount()) + region.rectCount()) * kRectCost + 1);
    switch (mode) {
    case RGN_AND: m_state.clip = current & region; break;
    case RGN_OR: m_state.clip = current | region; break;
    case RGN_XOR: m_state.clip = current ^ region; break;
    case RGN_DIFF: m_state.clip = current - region; break;
    case RGN_COPY: m_state.clip = region; break;
    default: return;
    }
    m_state.clipped = true;
}

void GdiContext::intersectClipRect(const QRectF& box) {
    charge(64);
    // The box goes through the full logical transform, so under rotation it becomes a general
    // polygon rather than a rectangle.
    combineClip(regionFromImagePolygon(logicalToImage().map(QPolygonF(box.normalized()))),
                RGN_AND);
}

void GdiContext::excludeClipRect(const QRectF& box) {
    charge(64);
    combineClip(regionFromImagePolygon(logicalToImage().map(QPolygonF(box.normalized()))),
                RGN_DIFF);
}

void GdiContext::offsetClip(QPointF logicalOffset) {
    if (!m_state.clipped) return;
    const QTransform t = logicalToImage();
    // The offset is converted to image pixels as the difference of two mapped points, so
    // translations in the transforms cancel out. It is then clamped and rounded to whole pixels,
    // and the moved region is trimmed back to the image plus a 2-pixel margin.
    QPointF d = t.map(logicalOffset) - t.map(QPointF(0, 0));
    if (!std::isfinite(d.x()) || !std::isfinite(d.y())) return;
    d.setX(std::clamp(d.x(), -kMaxImageCoordinate, kMaxImageCoordinate));
    d.setY(std::clamp(d.y(), -kMaxImageCoordinate, kMaxImageCoordinate));
    charge(m_state.clip.rectCount() + 1);
    m_state.clip.translate(int(std::lround(d.x())), int(std::lround(d.y())));
    m_state.clip &= QRegion(m_image.rect().adjusted(-2, -2, 2, 2));
}

void GdiContext::selectClipRegion(const std::vector<QRectF>* deviceRects, int mode) {
    // A null list with RGN_COPY removes clipping, and with any other mode it is ignored. The
    // rectangles are in device units and are mapped only by m_deviceToImage, not by the logical
    // transform.
    if (!deviceRects) {
        if (mode == RGN_COPY) {
            m_state.clipped = false;
            m_state.clip = QRegion();
        }
        return;
    }
    charge(std::int64_t(deviceRects->size()) * 64 + 1);
    std::vector<QRegion> parts;
    parts.reserve(deviceRects->size());
    for (const QRectF& r : *deviceRects) {
        QRegion part = regionFromImagePolygon(m_deviceToImage.map(QPolygonF(r.normalized())));
        if (!part.isEmpty()) parts.push_back(part);
    }
    combineClip(uniteAll(std::move(parts)), mode);
}

// --- paths ---------------------------------------------------------------------------------

void GdiContext::addToPath(const QPainterPath& imagePath, bool closedFigure) {
    // Geometry arrives already mapped to image pixels, so later mapping changes do not move it.
    charge(imagePath.elementCount() + 1);
    m_path.addPath(imagePath);
    (void)closedFigure;
    m_figureOpen = false;
}

void GdiContext::clearPath() {
    m_path = QPainterPath();
    m_pathOpen = m_pathReady = m_figureOpen = false;
}

void GdiContext::beginPath() {
    clearPath();
    m_pathOpen = true;
}

void GdiContext::endPath() {
    // Ending a path that is not open does nothing. An ended path waits for a fill, stroke,
    // stroke-and-fill or clip selection, each of which clears it afterwards.
    if (!m_pathOpen) return;
    m_pathOpen = false;
    m_pathReady = true;
}

void GdiContext::closeFigure() {
    if (m_pathOpen && m_figureOpen) {
        m_path.closeSubpath();
        m_figureOpen = false;
    }
}

void GdiContext::abortPath() { clearPath(); }

void GdiContext::fillPath() {
    if (!m_pathReady) return;
    QPainterPath path = m_path;
    path.setFillRule(m_state.polyFillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
    paint(path, QTransform(), logicalToImage(), Fill);
    clearPath();
}

void GdiContext::strokePath() {
    if (!m_pathReady) return;
    paint(m_path, QTransform(), logicalToImage(), Stroke);
    clearPath();
}

void GdiContext::strokeAndFillPath() {
    if (!m_pathReady) return;
    QPainterPath path = m_path;
    path.setFillRule(m_state.polyFillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
    paint(path, QTransform(), logicalToImage(), Fill | Stroke);
    clearPath();
}

// The outline of the stroke replaces the path and the path stays ready, so a following fill paints
// the stroke's shape. makePen gets an endless length, so the widened outline is solid.
void GdiContext::widenPath() {
    if (!m_pathReady) return;
    const QRectF bounds = m_path.controlPointRect();
    if (!reasonable(bounds)) return;
    QPen pen = makePen(logicalToImage(), HUGE_VAL);  // widened without dashes
    QPainterPathStroker stroker(pen);
    stroker.setWidth(std::max(pen.widthF(), 1.0));
    charge(m_path.elementCount() * 16 + 1);
    m_path = stroker.createStroke(m_path);
}

// Each fill polygon becomes a region, and the regions are combined by XOR, so overlapping parts
// cancel. The path is cleared even when its bounds are rejected and the clip stays unchanged.
void GdiContext::selectClipPath(int mode) {
    if (!m_pathReady) return;
    charge(m_path.elementCount() + 1);
    const QRectF bounds = m_path.controlPointRect();
    if (reasonable(bounds)) {
        m_path.setFillRule(m_state.polyFillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
        std::vector<QRegion> parts;
        for (const QPolygonF& polygon : m_path.toFillPolygons())
            parts.push_back(regionFromImagePolygon(polygon));
        QRegion region;
        for (const QRegion& part : parts) region ^= part;
        combineClip(region, mode);
    }
    clearPath();
}

}  // namespace picture::metafile
