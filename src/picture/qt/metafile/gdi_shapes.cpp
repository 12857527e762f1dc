// Lines, shapes and block transfers of GdiContext.
#include <QLineF>
#include <QLinearGradient>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "picture/qt/metafile/gdi_context.h"
#include "picture/qt/metafile/metafile_limits.h"

namespace picture::metafile {
namespace {

using namespace gdi;

// Builds an open subpath through the points in order, with no closing segment. An empty list gives
// an empty path, and a single point gives only a moveTo.
QPainterPath openPolyline(const QPolygonF& points) {
    QPainterPath path;
    if (points.isEmpty()) return path;
    path.moveTo(points[0]);
    for (int i = 1; i < points.size(); ++i) path.lineTo(points[i]);
    return path;
}

// Adds the Bezier segments of `points` (three per segment) to a path at its current point.
void addBeziers(QPainterPath& path, const QPolygonF& points, int first) {
    // Steps three points at a time from `first`, so one or two trailing points that cannot finish
    // a segment are ignored. For example, with seven points and first = 1, points 1–3 and 4–6
    // become segments and the loop stops at i = 7.
    for (int i = first; i + 2 < points.size(); i += 3)
        path.cubicTo(points[i], points[i + 1], points[i + 2]);
}

// Maps the binary raster operations that Qt can express onto composition modes. Any other code
// falls back to plain source-over drawing.
QPainter::CompositionMode modeForRop3(std::uint32_t rop) {
    switch (rop) {
    case SRCPAINT: return QPainter::RasterOp_SourceOrDestination;
    case SRCAND: return QPainter::RasterOp_SourceAndDestination;
    case SRCINVERT: return QPainter::RasterOp_SourceXorDestination;
    case SRCERASE: return QPainter::RasterOp_SourceAndNotDestination;
    case NOTSRCCOPY: return QPainter::RasterOp_NotSource;
    case NOTSRCERASE: return QPainter::RasterOp_NotSourceAndNotDestination;
    case MERGEPAINT: return QPainter::RasterOp_NotSourceOrDestination;
    default: return QPainter::CompositionMode_SourceOver;
    }
}

// The pixels of `area` whose alpha is not 0, as a region in the image's pixels.
QRegion definedPixels(const QImage& image, const QRect& area) {
    // Collects one-pixel-high rectangles, one per run of non-transparent pixels in each row. The
    // area is first cut to the image so that no scan line or column outside it is read.
    QList<QRect> runs;
    const QRect r = area.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        int x = r.left();
        while (x <= r.right()) {
            while (x <= r.right() && qAlpha(line[x]) == 0) ++x;
            const int start = x;
            while (x <= r.right() && qAlpha(line[x]) != 0) ++x;
            if (x > start) runs.append(QRect(start, y, x - start, 1));
        }
    }
    QRegion region;
    // An empty run list gives an empty region.
    region.setRects(runs.constData(), int(runs.size()));
    return region;
}

}  // namespace

void GdiContext::moveTo(QPointF p) {
    m_state.position = p;
    // The next segment added to an open path must start a new figure at this position instead of
    // continuing the old one.
    m_figureOpen = false;
}

void GdiContext::lineTo(QPointF p) {
    // Inside an open path, points are stored already mapped to picture pixels with the transform
    // in force now. A moveTo to the current position is inserted only when no figure is open yet.
    // Each point is charged against the work budget.
    if (m_pathOpen) {
        const QTransform t = logicalToImage();
        if (!m_figureOpen) m_path.moveTo(t.map(m_state.position));
        m_path.lineTo(t.map(p));
        m_figureOpen = true;
        charge(1);
    } else {
        QPainterPath path;
        path.moveTo(m_state.position);
        path.lineTo(p);
        draw(path, Stroke);
    }
    // The current position stays in logical units in both branches.
    m_state.position = p;
}

void GdiContext::polyline(const QPolygonF& points) {
    // Fewer than two points draws nothing, and the current position is left unchanged.
    if (points.size() < 2) return;
    draw(openPolyline(points), Stroke);
}

void GdiContext::polylineTo(const QPolygonF& points) {
    if (points.isEmpty()) return;
    if (m_pathOpen) {
        // Routing through lineTo shares its figure handling and charging for each point.
        for (QPointF p : points) lineTo(p);
        return;
    }
    QPolygonF all;
    all.reserve(points.size() + 1);
    // Outside a path, the line starts at the current position, and the position then moves to the
    // last point.
    all << m_state.position << points;
    draw(openPolyline(all), Stroke);
    m_state.position = points.back();
}

void GdiContext::polyBezier(const QPolygonF& points) {
    // A start point plus at least one full segment is needed; leftover points are ignored by
    // addBeziers.
    if (points.size() < 4) return;
    QPainterPath path;
    path.moveTo(points[0]);
    addBeziers(path, points, 1);
    draw(path, Stroke);
}

void GdiContext::polyBezierTo(const QPolygonF& points) {
    if (points.size() < 3) return;
    // The point count is rounded down to whole segments. With 8 points, used is 6, so the position
    // ends at points[5], the end of the last complete curve.
    const int used = points.size() / 3 * 3;
    if (m_pathOpen) {
        const QTransform t = logicalToImage();
        if (!m_figureOpen) m_path.moveTo(t.map(m_state.position));
        addBeziers(m_path, t.map(points), 0);
        m_figureOpen = true;
        charge(points.size());
    } else {
        QPainterPath path;
        path.moveTo(m_state.position);
        addBeziers(path, points, 0);
        draw(path, Stroke);
    }
    m_state.position = points[used - 1];
}

void GdiContext::polyDraw(const QPolygonF& points, const std::vector<std::uint8_t>& types) {
    QPainterPath path;
    // The path always begins at the current position. figureStart remembers where the current
    // figure began so that a close can return there.
    QPointF figureStart = m_state.position;
    path.moveTo(m_state.position);
    // Reading stops at the shorter of the two lists.
    for (int i = 0; i < points.size() && std::size_t(i) < types.size(); ++i) {
        const std::uint8_t type = types[std::size_t(i)] & ~PT_CLOSEFIGURE;
        if (type == PT_MOVETO) {
            path.moveTo(points[i]);
            figureStart = points[i];
        } else if (type == PT_LINETO) {
            path.lineTo(points[i]);
        } else if (type == PT_BEZIERTO && i + 2 < points.size()) {
            path.cubicTo(points[i], points[i + 1], points[i + 2]);
            i += 2;
        } else {
            break;  // a malformed sequence ends the figure, as GDI refuses it
        }
        // After closing, the path moves back to the figure's start so that a following segment
        // continues from there.
        if (types[std::size_t(i)] & PT_CLOSEFIGURE) {
            path.closeSubpath();
            path.moveTo(figureStart);
        }
        m_state.position = points[i];
    }
    draw(path, Stroke);
}

void GdiContext::polygon(const QPolygonF& points) {
    // Two points are accepted; the closed shape is filled and then outlined.
    if (points.size() < 2) return;
    QPainterPath path;
    path.addPolygon(points);
    path.closeSubpath();
    draw(path, Fill | Stroke);
}

void GdiContext::polyPolygon(const std::vector<QPolygonF>& polygons) {
    QPainterPath path;
    // All polygons go into one path and are drawn in a single fill-and-stroke. Polygons with fewer
    // than two points are skipped, and nothing is drawn if every polygon is skipped.
    for (const QPolygonF& p : polygons) {
        if (p.size() < 2) continue;
        path.addPolygon(p);
        path.closeSubpath();
    }
    if (!path.isEmpty()) draw(path, Fill | Stroke);
}

void GdiContext::polyPolyline(const std::vector<QPolygonF>& lines) {
    QPainterPath path;
    for (const QPolygonF& p : lines)
        if (p.size() >= 2) path.addPath(openPolyline(p));
    if (!path.isEmpty()) draw(path, Stroke);
}

void GdiContext::rectangle(const QRectF& box) {
    QPainterPath path;
    // Normalizing makes a box given with reversed corners describe the same rectangle.
    path.addRect(box.normalized());
    draw(path, Fill | Stroke);
}

void GdiContext::roundRect(const QRectF& box, QSizeF corner) {
    const QRectF r = box.normalized();
    // The corner size is the full diameter of the rounding ellipse, so it is halved to radii and
    // capped at half the box. For a 100×40 box with a 60×60 corner, this gives rx = 30 and ry =
    // 20.
    const double rx = std::min(std::abs(corner.width()) / 2, r.width() / 2);
    const double ry = std::min(std::abs(corner.height()) / 2, r.height() / 2);
    QPainterPath path;
    path.addRoundedRect(r, rx, ry);
    draw(path, Fill | Stroke);
}

void GdiContext::ellipse(const QRectF& box) {
    QPainterPath path;
    path.addEllipse(box.normalized());
    draw(path, Fill | Stroke);
}

QPainterPath GdiContext::arcPath(const QRectF& box, QPointF start, QPointF end,
                                 ArcKind kind) const {
    const QRectF r = box.normalized();
    QPainterPath path;
    // A box with no width or height yields an empty path, which callers treat as nothing to draw.
    if (r.width() <= 0 || r.height() <= 0) return path;
    const QPointF c = r.center();
    // Angles of the radials through the two points, as parameters of the ellipse in Qt's
    // convention (degrees, counter-clockwise with y downwards).
    auto angle = [&](QPointF p) {
        // Dividing by the radii turns the ellipse into a unit circle. y is negated because picture
        // y grows downwards. A point at the centre is given angle 0.
        const double x = (p.x() - c.x()) / (r.width() / 2);
        const double y = (p.y() - c.y()) / (r.height() / 2);
        return (x == 0 && y == 0) ? 0.0 : std::atan2(-y, x) * 180 / std::numbers::pi;
    };
    const double a0 = angle(start);
    const double a1 = angle(end);
    // GDI's direction is as seen on the device; a mirroring transform turns Qt's around.
    bool counterClockwise = m_state.arcDirection != AD_CLOCKWISE;
    // A negative determinant means the transform mirrors, so a direction seen on the device is
    // reversed in logical space.
    if (logicalToImage().determinant() < 0) counterClockwise = !counterClockwise;
    // Adding 720 keeps fmod's argument positive, because atan2 angles lie in −180..180.
    // Counter-clockwise from a0 = 350 to a1 = 10 gives fmod(380, 360) = 20. Clockwise from 10 to
    // 350 gives −20.
    double sweep = counterClockwise ? std::fmod(a1 - a0 + 720, 360) : -std::fmod(a0 - a1 + 720, 360);
    if (sweep == 0) sweep = counterClockwise ? 360 : -360;  // equal radials: the whole ellipse

    if (kind == ArcKind::Pie) {
        // The pie starts at the centre, so arcTo adds the radial to the start point. Closing adds
        // the radial back from the end.
        path.moveTo(c);
        path.arcTo(r, a0, sweep);
        path.closeSubpath();
    } else {
        // arcMoveTo puts the start on the ellipse without a line from anywhere. A chord then
        // closes with the straight line between the arc's ends.
        path.arcMoveTo(r, a0);
        path.arcTo(r, a0, sweep);
        if (kind == ArcKind::Chord) path.closeSubpath();
    }
    return path;
}

void GdiContext::arc(const QRectF& box, QPointF start, QPointF end, ArcKind kind) {
    QPainterPath path = arcPath(box, start, end, kind);
    if (path.isEmpty()) return;
    switch (kind) {
    case ArcKind::Arc: draw(path, Stroke); break;
    // ArcTo draws a line from the current position to the arc's start; connectPath turns the arc's
    // leading move into that line. The position then becomes the arc's end.
    case ArcKind::ArcTo: {
        QPainterPath joined;
        joined.moveTo(m_state.position);
        joined.connectPath(path);
        const QPointF last = path.currentPosition();
        if (m_pathOpen) {
            const QTransform t = logicalToImage();
            if (!m_figureOpen) m_path.moveTo(t.map(m_state.position));
            // In path mode the arc is mapped to picture pixels, like other path segments, and
            // charged by its element count.
            m_path.connectPath(t.map(path));
            m_figureOpen = true;
            charge(path.elementCount());
        } else {
            draw(joined, Stroke);
        }
        m_state.position = last;
        break;
    }
    case ArcKind::Chord:
    case ArcKind::Pie: draw(path, Fill | Stroke); break;
    }
}

void GdiContext::angleArc(QPointF center, double radius, double startDegrees,
                          double sweepDegrees) {
    // Non-finite angles or a negative radius draw nothing and leave the position unchanged.
    // Clamping the sweep to four turns bounds the size of the path.
    if (!std::isfinite(startDegrees) || !std::isfinite(sweepDegrees) || radius < 0) return;
    sweepDegrees = std::clamp(sweepDegrees, -360.0 * 4, 360.0 * 4);
    startDegrees = std::fmod(startDegrees, 360.0);
    const QRectF box(center.x() - radius, center.y() - radius, 2 * radius, 2 * radius);
    QPainterPath arcPart;
    // The arc lies on the circle's square box. The segment from the current position to the arc's
    // start is joined in front of it.
    arcPart.arcMoveTo(box, startDegrees);
    arcPart.arcTo(box, startDegrees, sweepDegrees);
    if (m_pathOpen) {
        const QTransform t = logicalToImage();
        if (!m_figureOpen) m_path.moveTo(t.map(m_state.position));
        m_path.connectPath(t.map(arcPart));
        m_figureOpen = true;
        charge(arcPart.elementCount());
    } else {
        QPainterPath path;
        path.moveTo(m_state.position);
        path.connectPath(arcPart);
        draw(path, Stroke);
    }
    // The position becomes the end of the arc, in logical units.
    m_state.position = arcPart.currentPosition();
}

void GdiContext::setPixel(QPointF p, ColorRef c) {
    const QPointF d = logicalToImage().map(p);
    // The point is tested in picture pixels. floor then picks the pixel that contains it, so 2.7
    // falls in pixel 2.
    if (!QRectF(m_image.rect()).contains(d)) return;
    charge(1);
    // An identity transform is used because the coordinates are already in picture pixels.
    if (!preparePainter(QTransform())) return;
    m_painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    m_painter.fillRect(QRect(int(std::floor(d.x())), int(std::floor(d.y())), 1, 1), color(c));
}

// The bounds, mapped to picture pixels, are used only for charging. The rectangle itself is drawn
// through the transform in logical units.
void GdiContext::patBlt(const QRectF& dest, std::uint32_t rop) {
    const QTransform t = logicalToImage();
    const QRectF bounds = t.mapRect(dest.normalized());
    if (!bounds.isValid()) return;
    chargeArea(bounds, 0, 1);
    if (!preparePainter(t)) return;
    QBrush brush;
    switch (rop) {
    case BLACKNESS: brush = QBrush(Qt::black); break;
    case WHITENESS: brush = QBrush(Qt::white); break;
    case DSTINVERT:
        // RasterOp_NotDestination ignores the source. The black brush only keeps the NoBrush check
        // below from rejecting the fill.
        brush = QBrush(Qt::black);
        m_painter.setCompositionMode(QPainter::RasterOp_NotDestination);
        break;
    case PATINVERT:
        brush = makeBrush(m_state.brush);
        m_painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        break;
    default:  // PATCOPY and the rest
        brush = makeBrush(m_state.brush);
        m_painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        break;
    }
    // A brush that maps to no brush at all draws nothing, although its area has already been
    // charged.
    if (brush.style() == Qt::NoBrush) return;
    m_painter.setPen(Qt::NoPen);
    m_painter.setBrush(brush);
    m_painter.drawRect(dest.normalized());
}

void GdiContext::drawImage(const QRectF& dest, const QImage& image, const QRectF& source,
                           std::uint32_t rop, double opacity) {
    // Zero-sized rectangles draw nothing. Negative sizes pass and mirror the image.
    if (image.isNull() || source.width() == 0 || source.height() == 0 || dest.width() == 0 ||
        dest.height() == 0)
        return;
    switch (rop) {
    // These operations do not read the source, so they are played as a pattern fill.
    case BLACKNESS: case WHITENESS: case PATCOPY: case PATINVERT: case DSTINVERT:
        patBlt(dest, rop);
        return;
    default: break;
    }
    // Only the part of the source rectangle that lies inside the image is drawn.
    const QRectF visibleSource = source.normalized().intersected(QRectF(image.rect()));
    if (visibleSource.isEmpty()) return;
    // Source pixels to logical units: source rectangle onto the destination, signs included.
    const double sx = dest.width() / source.width();
    const double sy = dest.height() / source.height();
    const QTransform sourceToLogical(sx, 0, 0, sy, dest.left() - source.left() * sx,
                                     dest.top() - source.top() * sy);
    // Qt applies the left-hand transform first: source pixels go to logical units, then to picture
    // pixels.
    const QTransform t = sourceToLogical * logicalToImage();
    const QRectF bounds = t.mapRect(visibleSource);
    if (!reasonable(bounds)) return;
    chargeArea(bounds, 0, 1);
    // The source pixel count is charged on top of the destination area, because a large source
    // shrunk onto a small destination still has to be read.
    charge(std::int64_t(visibleSource.width() * visibleSource.height()));
    if (!preparePainter(t)) return;
    const QPainter::CompositionMode mode = modeForRop3(rop);
    // Raster operations take no account of alpha, so transparent pixels are clipped out. The clip
    // intersects an active clip region, or replaces the clip when none is set.
    if (mode != QPainter::CompositionMode_SourceOver && image.hasAlphaChannel()) {
        // Raster operations ignore alpha: clip to the pixels a run-length bitmap defines, so
        // that those it skips stay as they are.
        const QRegion defined = definedPixels(image, visibleSource.toAlignedRect());
        charge(defined.rectCount());
        m_painter.setClipRegion(defined, m_state.clipped ? Qt::IntersectClip : Qt::ReplaceClip);
    }
    m_painter.setCompositionMode(mode);
    // Opacity is clamped to 0..1 and reset to 1 afterwards, so later drawing is not faded.
    m_painter.setOpacity(std::clamp(opacity, 0.0, 1.0));
    m_painter.drawImage(visibleSource, image, visibleSource);
    m_painter.setOpacity(1.0);
}

void GdiContext::gradientRect(const GradientVertex& first, const GradientVertex& second,
                              bool vertical) {
    // The two vertices are opposite corners in either order. An empty box draws nothing.
    const QRectF box = QRectF(first.point, second.point).normalized();
    if (box.isEmpty()) return;
    const QTransform t = logicalToImage();
    const QRectF bounds = t.mapRect(box);
    if (!reasonable(bounds)) return;
    chargeArea(bounds, 0, 1);
    if (!preparePainter(t)) return;
    // Colours run between the rectangle's edges, from the first corner's side.
    const QPointF start(vertical ? box.left() : first.point.x(),
                        vertical ? first.point.y() : box.top());
    const QPointF end(vertical ? box.left() : second.point.x(),
                      vertical ? second.point.y() : box.top());
    QLinearGradient gradient(start, end);
    gradient.setColorAt(0, QColor::fromRgb(first.color));
    gradient.setColorAt(1, QColor::fromRgb(second.color));
    m_painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    m_painter.fillRect(box, gradient);
}

void GdiContext::gradientTriangle(const GradientVertex& a, const GradientVertex& b,
                                  const GradientVertex& c) {
    const QTransform t = logicalToImage();
    // The vertices are mapped to picture pixels here because the shading is computed pixel by
    // pixel.
    const QPointF p[3] = {t.map(a.point), t.map(b.point), t.map(c.point)};
    const QRgb colors[3] = {a.color, b.color, c.color};
    const QRectF bounds = QPolygonF({p[0], p[1], p[2]}).boundingRect();
    if (!reasonable(bounds)) return;
    chargeArea(bounds, 0, 1);
    // The box is cut to the picture, so only visible pixels are shaded.
    const QRect box = bounds.toAlignedRect().intersected(m_image.rect());
    // This is twice the triangle's signed area. Zero means the corners are collinear and nothing
    // is drawn. Dividing by the signed value makes the weights positive inside for either winding.
    const double area = (p[1].x() - p[0].x()) * (p[2].y() - p[0].y()) -
                        (p[2].x() - p[0].x()) * (p[1].y() - p[0].y());
    if (box.isEmpty() || area == 0) return;
    // Each pixel whose centre lies inside takes the corners' colours weighted by its
    // barycentric coordinates (Gouraud shading); the rest of the box stays transparent.
    QImage shaded(box.size(), QImage::Format_ARGB32_Premultiplied);
    require(!shaded.isNull(), "out of memory");
    shaded.fill(0);
    auto edge = [](QPointF from, QPointF to, double x, double y) {
        return (to.x() - from.x()) * (y - from.y()) - (to.y() - from.y()) * (x - from.x());
    };
    for (int y = 0; y < box.height(); ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(shaded.scanLine(y));
        const double cy = box.top() + y + 0.5;
        for (int x = 0; x < box.width(); ++x) {
            const double cx = box.left() + x + 0.5;
            // w0 is vertex a's weight. At a's own position, w0 = 1 and w1 = w2 = 0, so the pixel
            // takes a's colour exactly.
            const double w0 = edge(p[1], p[2], cx, cy) / area;
            const double w1 = edge(p[2], p[0], cx, cy) / area;
            const double w2 = 1 - w0 - w1;
            // A centre lying exactly on an edge has a zero weight and is shaded; pixels outside
            // keep the transparent fill.
            if (w0 < 0 || w1 < 0 || w2 < 0) continue;
            auto mix = [&](int (*channel)(QRgb)) {
                const double v = w0 * channel(colors[0]) + w1 * channel(colors[1]) +
                                 w2 * channel(colors[2]);
                // Rounding can push a mix slightly past a channel's range, so it is clamped to
                // 0..255.
                return std::clamp(int(std::lround(v)), 0, 255);
            };
            // qRgb makes the pixel opaque, so the corners' alpha values play no part.
            row[x] = qRgb(mix(qRed), mix(qGreen), mix(qBlue));
        }
    }
    // The shaded image is already in picture pixels at the box's corner, so the painter uses no
    // transform.
    if (!preparePainter(QTransform())) return;
    m_painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    m_painter.drawImage(box.topLeft(), shaded);
}

void GdiContext::fillRegion(const GdiRegion& region, const GdiBrush& brush) {
    if (region.rects.empty()) return;
    // The context's pen and brush are swapped for the given brush and the null pen so that paint
    // fills without an outline. Both are restored afterwards.
    const GdiBrush saved = m_state.brush;
    const GdiPen savedPen = m_state.pen;
    m_state.brush = brush;
    m_state.pen = std::get<GdiPen>(*stockObject(NULL_PEN));
    QPainterPath path;
    for (const QRectF& r : region.rects) path.addRect(r.normalized());
    // The winding rule keeps rectangles that overlap filled; an odd-even rule would leave their
    // overlaps empty.
    path.setFillRule(Qt::WindingFill);
    const QTransform t = logicalToImage();
    paint(path, t, t, Fill);
    m_state.brush = saved;
    m_state.pen = savedPen;
}

}  // namespace picture::metafile
