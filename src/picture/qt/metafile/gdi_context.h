#pragma once

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <cstdint>
#include <optional>
#include <vector>

#include "picture/qt/metafile/dc_state.h"
#include "picture/qt/metafile/gdi_objects.h"

namespace picture::metafile {

// Picture coordinates beyond this are not drawn: no real drawing reaches that far, and Qt's
// rasteriser is not meant for them.
constexpr double kMaxImageCoordinate = 1 << 24;

// Work units (about a pixel filled each) spent on one path element, one rectangle of a clip
// region, one character of text, and one pixel of a bitmap decoded.
constexpr std::int64_t kElementCost = 256;
constexpr std::int64_t kRectCost = 16;
constexpr std::int64_t kCharacterCost = 4096;
constexpr std::int64_t kDecodedPixelCost = 8;

// True for finite bounds (in picture pixels) inside kMaxImageCoordinate.
bool reasonable(const QRectF& imageBounds);

// A string drawn by TextOut / ExtTextOut.
struct TextRun {
    QPointF reference;          // logical; ignored with TA_UPDATECP (the current position is used)
    QString text;
    std::vector<double> dx;     // logical advance of each character; empty for the font's own
    std::uint32_t options = 0;  // ETO_ flags
    std::optional<QRectF> rect;  // logical rectangle of ETO_OPAQUE / ETO_CLIPPED
};

// What GDI draws through one device context, drawn with Qt's painter on the picture. The
// metafile players turn records into these calls; everything here works in the records'
// logical coordinates and maps them through world transform, window/viewport mapping and the
// device-to-picture transform.
//
// Every drawing call charges the pixels it can touch (clipped to the picture) against the work
// budget and throws MetafileError once the budget is spent, so no file can keep the player
// busy for long.
class GdiContext {
public:
    // `deviceToImage` maps the metafile's device units to picture pixels; `deviceUnitsPerMm`
    // is the device resolution that the fixed map modes (MM_LOMETRIC ... MM_TWIPS) use.
    GdiContext(QImage& image, const QTransform& deviceToImage, QPointF deviceUnitsPerMm);
    ~GdiContext();
    GdiContext(const GdiContext&) = delete;
    GdiContext& operator=(const GdiContext&) = delete;

    DcState& state() { return m_state; }
    const DcState& state() const { return m_state; }
    const QTransform& deviceToImage() const { return m_deviceToImage; }

    // Mapping. Zero extents are refused as GDI refuses them; extents only count in the
    // isotropic and anisotropic modes.
    void setMapMode(int mode);
    void setWindowOrg(QPointF p) { m_state.windowOrg = p; }
    void setViewportOrg(QPointF p) { m_state.viewportOrg = p; }
    void setWindowExt(QPointF e);
    void setViewportExt(QPointF e);
    void scaleWindowExt(double xNum, double xDenom, double yNum, double yDenom);
    void scaleViewportExt(double xNum, double xDenom, double yNum, double yDenom);
    // World transform (EMF): MWT_IDENTITY 1, MWT_LEFTMULTIPLY 2, MWT_RIGHTMULTIPLY 3, set 4.
    void setWorldTransform(const QTransform& t);
    void modifyWorldTransform(const QTransform& t, std::uint32_t mode);
    // Logical units to picture pixels.
    QTransform logicalToImage() const;

    void saveDc();
    // `which` < 0 counts back from the latest saved state, > 0 is an absolute level.
    void restoreDc(int which);

    // Puts a pen, brush, font or palette into the state (a region is ignored here).
    void select(const GdiObject& object);
    QColor color(ColorRef c) const;

    // Lines and shapes.
    void moveTo(QPointF p);
    void lineTo(QPointF p);
    void polyline(const QPolygonF& points);
    void polylineTo(const QPolygonF& points);
    void polyBezier(const QPolygonF& points);
    void polyBezierTo(const QPolygonF& points);
    void polyDraw(const QPolygonF& points, const std::vector<std::uint8_t>& types);
    void polygon(const QPolygonF& points);
    void polyPolygon(const std::vector<QPolygonF>& polygons);
    void polyPolyline(const std::vector<QPolygonF>& lines);
    void rectangle(const QRectF& box);
    void roundRect(const QRectF& box, QSizeF corner);
    void ellipse(const QRectF& box);
    enum class ArcKind { Arc, ArcTo, Chord, Pie };
    void arc(const QRectF& box, QPointF start, QPointF end, ArcKind kind);
    void angleArc(QPointF center, double radius, double startDegrees, double sweepDegrees);
    void setPixel(QPointF p, ColorRef c);

    // Block transfers. `dest` is a logical rectangle whose width or height may be negative
    // (mirrored); `source` is the rectangle of `image` to draw, row 0 at the top.
    void patBlt(const QRectF& dest, std::uint32_t rop);
    // `opacity` below 1 blends the image over what is there (AlphaBlend's constant alpha).
    void drawImage(const QRectF& dest, const QImage& image, const QRectF& source,
                   std::uint32_t rop, double opacity = 1.0);
    // GradientFill: a rectangle between two corners shaded from the first corner's colour to
    // the second's across (or down, with `vertical`), or a triangle shaded between its
    // corners' colours. Points in logical units.
    struct GradientVertex {
        QPointF point;
        QRgb color;
    };
    void gradientRect(const GradientVertex& first, const GradientVertex& second, bool vertical);
    void gradientTriangle(const GradientVertex& a, const GradientVertex& b,
                          const GradientVertex& c);
    // Fills a region given in logical units with a brush.
    void fillRegion(const GdiRegion& region, const GdiBrush& brush);

    void textOut(const TextRun& run);

    // Clipping: rectangles in logical units; regions selected by records in device units.
    void intersectClipRect(const QRectF& box);
    void excludeClipRect(const QRectF& box);
    void offsetClip(QPointF logicalOffset);
    // Combines the device-unit rectangles with the clip (RGN_ mode); null with RGN_COPY
    // removes the clip.
    void selectClipRegion(const std::vector<QRectF>* deviceRects, int mode);

    // Path bracket (EMF).
    void beginPath();
    void endPath();
    void closeFigure();
    void abortPath();
    void fillPath();
    void strokePath();
    void strokeAndFillPath();
    void widenPath();
    void selectClipPath(int mode);

    // Charges work against the budget (records and points cost one unit each).
    void charge(std::int64_t units);
    // Counts the pixels of a pattern brush kept for the rest of the playback, against
    // kMaxPatternPixels.
    void keepPattern(const QImage& pattern);

private:
    enum Paint { Fill = 1, Stroke = 2 };
    // Draws a logical path, or adds it to an open path bracket.
    void draw(QPainterPath logical, int paint);
    // Paints `path` with the painter transform `transform`; pen widths follow `scale` (the
    // logical-to-picture transform of the call).
    void paint(const QPainterPath& path, const QTransform& transform, const QTransform& scale,
               int paint);
    // The painter set up for the state: clip, raster operation, background. False for R2_NOP.
    bool preparePainter(const QTransform& transform);
    // The pen of the state; `pathLength` (picture pixels) decides whether dashes are affordable.
    QPen makePen(const QTransform& scale, double pathLength) const;
    QBrush makeBrush(const GdiBrush& brush) const;
    void chargeArea(const QRectF& imageBounds, double strokeWidth, int elements);
    QRegion currentClip() const;
    QRegion regionFromImagePolygon(const QPolygonF& polygon);
    void combineClip(const QRegion& region, int mode);
    void addToPath(const QPainterPath& imagePath, bool closedFigure);
    void clearPath();
    QPainterPath arcPath(const QRectF& box, QPointF start, QPointF end, ArcKind kind) const;

    QImage& m_image;
    QPainter m_painter;
    QTransform m_deviceToImage;
    QPointF m_deviceUnitsPerMm;
    DcState m_state;
    std::vector<DcState> m_saved;
    std::int64_t m_work = 0;
    std::int64_t m_patternPixels = 0;

    // Path bracket: the path in picture pixels.
    bool m_pathOpen = false;
    bool m_pathReady = false;
    bool m_figureOpen = false;
    QPainterPath m_path;
};

}  // namespace picture::metafile
