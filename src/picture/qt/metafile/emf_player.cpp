/*
 * Plays an enhanced metafile into a GdiContext. looksLikeEmf and readEmfLayout check the header
 * and work out the picture's size, its device rectangle and the reference device's pixels per
 * millimetre. playEmf then walks the records after the header with forEachRecord until EMR_EOF. An
 * EmfPlayer keeps the table of objects the records create and turns each record's fields into
 * calls on the context, which owns the DcState. Records, points, characters, vertices and decoded
 * pixels are all charged to the context. A read past a record's end throws MetafileError, which
 * ends playing.
 */
#include "picture/qt/metafile/emf_player.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "picture/qt/metafile/ansi_text.h"
#include "picture/qt/metafile/dib_decoder.h"
#include "picture/qt/metafile/dib_drawing.h"
#include "picture/qt/metafile/metafile_limits.h"

namespace picture::metafile {
namespace {

using namespace gdi;

constexpr std::uint32_t kEmfSignature = 0x464D4520;  // " EMF"
constexpr std::size_t kMinHeaderSize = 88;

enum : std::uint32_t {
    EMR_HEADER = 1, EMR_POLYBEZIER = 2, EMR_POLYGON = 3, EMR_POLYLINE = 4,
    EMR_POLYBEZIERTO = 5, EMR_POLYLINETO = 6, EMR_POLYPOLYLINE = 7, EMR_POLYPOLYGON = 8,
    EMR_SETWINDOWEXTEX = 9, EMR_SETWINDOWORGEX = 10, EMR_SETVIEWPORTEXTEX = 11,
    EMR_SETVIEWPORTORGEX = 12, EMR_SETBRUSHORGEX = 13, EMR_EOF = 14, EMR_SETPIXELV = 15,
    EMR_SETMAPMODE = 17, EMR_SETBKMODE = 18, EMR_SETPOLYFILLMODE = 19, EMR_SETROP2 = 20,
    EMR_SETTEXTALIGN = 22, EMR_SETTEXTCOLOR = 24, EMR_SETBKCOLOR = 25,
    EMR_OFFSETCLIPRGN = 26, EMR_MOVETOEX = 27, EMR_EXCLUDECLIPRECT = 29,
    EMR_INTERSECTCLIPRECT = 30, EMR_SCALEVIEWPORTEXTEX = 31, EMR_SCALEWINDOWEXTEX = 32,
    EMR_SAVEDC = 33, EMR_RESTOREDC = 34, EMR_SETWORLDTRANSFORM = 35,
    EMR_MODIFYWORLDTRANSFORM = 36, EMR_SELECTOBJECT = 37, EMR_CREATEPEN = 38,
    EMR_CREATEBRUSHINDIRECT = 39, EMR_DELETEOBJECT = 40, EMR_ANGLEARC = 41, EMR_ELLIPSE = 42,
    EMR_RECTANGLE = 43, EMR_ROUNDRECT = 44, EMR_ARC = 45, EMR_CHORD = 46, EMR_PIE = 47,
    EMR_SELECTPALETTE = 48, EMR_CREATEPALETTE = 49, EMR_SETPALETTEENTRIES = 50,
    EMR_RESIZEPALETTE = 51, EMR_LINETO = 54, EMR_ARCTO = 55, EMR_POLYDRAW = 56,
    EMR_SETARCDIRECTION = 57, EMR_SETMITERLIMIT = 58, EMR_BEGINPATH = 59, EMR_ENDPATH = 60,
    EMR_CLOSEFIGURE = 61, EMR_FILLPATH = 62, EMR_STROKEANDFILLPATH = 63, EMR_STROKEPATH = 64,
    EMR_FLATTENPATH = 65, EMR_WIDENPATH = 66, EMR_SELECTCLIPPATH = 67, EMR_ABORTPATH = 68,
    EMR_GDICOMMENT = 70, EMR_FILLRGN = 71, EMR_PAINTRGN = 74, EMR_EXTSELECTCLIPRGN = 75,
    EMR_BITBLT = 76, EMR_STRETCHBLT = 77, EMR_SETDIBITSTODEVICE = 80, EMR_STRETCHDIBITS = 81,
    EMR_EXTCREATEFONTINDIRECTW = 82, EMR_EXTTEXTOUTA = 83, EMR_EXTTEXTOUTW = 84,
    EMR_POLYBEZIER16 = 85, EMR_POLYGON16 = 86, EMR_POLYLINE16 = 87, EMR_POLYBEZIERTO16 = 88,
    EMR_POLYLINETO16 = 89, EMR_POLYPOLYLINE16 = 90, EMR_POLYPOLYGON16 = 91,
    EMR_POLYDRAW16 = 92, EMR_CREATEMONOBRUSH = 93, EMR_CREATEDIBPATTERNBRUSHPT = 94,
    EMR_EXTCREATEPEN = 95, EMR_ALPHABLEND = 114, EMR_GRADIENTFILL = 118,
};

struct Record {
    std::uint32_t type = 0;
    // Offsets within a record count from its first byte, so this range starts at the record's
    // type.
    ByteReader data;  // the whole record, its 8-byte type and size included
};

template <typename Visit>
void forEachRecord(const ByteReader& file, Visit&& visit) {
    // Each record is at least 8 bytes, so the offset always advances and the loop ends at EMR_EOF,
    // at a failed check, or after kMaxRecords records.
    std::size_t offset = 0;
    std::size_t count = 0;
    while (true) {
        // A file that runs out of bytes before an EMR_EOF record throws instead of ending quietly.
        require(file.size() - offset >= 8, "no end record");
        const std::uint32_t type = file.u32At(offset);
        const std::uint32_t size = file.u32At(offset + 4);
        require(size >= 8, "record shorter than its header");
        require(size <= file.size() - offset, "record beyond the end of the file");
        require(++count <= kMaxRecords, "too many records");
        // The EOF record itself is never visited. A visitor that returns false stops the walk
        // early.
        if (type == EMR_EOF) return;
        if (!visit(Record{type, file.sub(offset, size)})) return;
        offset += size;
    }
}

QRectF readRect(ByteReader& r) {
    const double left = r.i32(), top = r.i32(), right = r.i32(), bottom = r.i32();
    // Takes the two corners as given, so a rectangle may have negative width or height. Callers
    // that need a positive size normalize it.
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

QPointF readPoint(ByteReader& r) {
    const double x = r.i32();
    const double y = r.i32();
    return {x, y};
}

QPolygonF readPoints(ByteReader& r, std::size_t count, bool small, GdiContext& context) {
    // Checks that the points fit in the bytes left before reserving space for them, so a huge
    // claimed count cannot cause a large allocation. 16-bit points take 4 bytes and 32-bit points
    // take 8.
    require(count <= r.remaining() / (small ? 4 : 8), "points outside the record");
    context.charge(std::int64_t(count));
    QPolygonF points;
    points.reserve(qsizetype(count));
    for (std::size_t i = 0; i < count; ++i) {
        if (small) {
            const double x = r.i16();
            const double y = r.i16();
            points << QPointF(x, y);
        } else {
            points << readPoint(r);
        }
    }
    return points;
}

QTransform readXform(ByteReader& r) {
    const double m11 = r.f32(), m12 = r.f32(), m21 = r.f32(), m22 = r.f32(), dx = r.f32(),
                 dy = r.f32();
    return QTransform(m11, m12, m21, m22, dx, dy);
}

// Rectangles of a RGNDATA structure of `size` bytes at the reader's position.
std::vector<QRectF> readRegionData(ByteReader& r, std::size_t size) {
    // Consumes the whole region, so the caller's reader moves past it even if the region lists
    // fewer rectangles than fit in its size.
    ByteReader d = r.take(size);
    d.skip(8);  // header size, type
    const std::size_t count = d.u32();
    d.skip(4 + 16);  // size, bounds
    // Each rectangle is 16 bytes. The count must fit in what is left of the region and stay under
    // kMaxRegionRects.
    require(count <= d.remaining() / 16, "region outside the record");
    require(count <= kMaxRegionRects, "region too complex");
    std::vector<QRectF> rects;
    rects.reserve(count);
    for (std::size_t i = 0; i < count; ++i) rects.push_back(readRect(d));
    return rects;
}

// Turns records into GdiContext calls. The object table holds what the create records make,
// indexed by the handle numbers the file assigns.
class EmfPlayer {
public:
    EmfPlayer(GdiContext& context, std::size_t objectCount)
        : m_context(context), m_objects(objectCount) {}

    void play(const Record& record);

private:
    const GdiObject* object(std::uint32_t index) const;
    void polyRecord(const Record& record);
    void text(ByteReader r, bool wide);
    void blit(const Record& record);
    void gradientFill(const Record& record);
    GdiBrush patternBrush(ByteReader record, bool monochrome);
    GdiFont readFont(ByteReader& r);

    GdiContext& m_context;
    ObjectTable m_objects;
};

const GdiObject* EmfPlayer::object(std::uint32_t index) const {
    // Stock objects are built once for all players, from stockObject for each number up to DC_PEN.
    // A stock number without an object, or past DC_PEN, gives nullptr, and the select is dropped.
    if (index & STOCK_OBJECT_FLAG) {
        static const std::vector<std::optional<GdiObject>> stock = [] {
            std::vector<std::optional<GdiObject>> all;
            for (std::uint32_t i = 0; i <= DC_PEN; ++i) all.push_back(stockObject(i));
            return all;
        }();
        const std::uint32_t number = index & ~STOCK_OBJECT_FLAG;
        return number < stock.size() && stock[number] ? &*stock[number] : nullptr;
    }
    return m_objects.get(index);
}

void EmfPlayer::play(const Record& record) {
    GdiContext& c = m_context;
    DcState& s = c.state();
    ByteReader r = record.data;
    // Skips the record's type and size; every case reads its fields from here on.
    r.skip(8);
    // Charges one unit for every record, including records that draw nothing or are ignored.
    c.charge(1);
    switch (record.type) {
    case EMR_SETWINDOWEXTEX: c.setWindowExt(readPoint(r)); break;
    case EMR_SETWINDOWORGEX: c.setWindowOrg(readPoint(r)); break;
    case EMR_SETVIEWPORTEXTEX: c.setViewportExt(readPoint(r)); break;
    case EMR_SETVIEWPORTORGEX: c.setViewportOrg(readPoint(r)); break;
    case EMR_SETBRUSHORGEX: s.brushOrigin = readPoint(r); break;
    case EMR_SETPIXELV: {
        const QPointF p = readPoint(r);
        c.setPixel(p, r.u32());
        break;
    }
    case EMR_SETMAPMODE: c.setMapMode(int(r.u32())); break;
    // Any mode other than TRANSPARENT counts as OPAQUE, and any fill mode other than WINDING as
    // ALTERNATE.
    case EMR_SETBKMODE: s.bkMode = r.u32() == TRANSPARENT ? TRANSPARENT : OPAQUE; break;
    case EMR_SETPOLYFILLMODE: s.polyFillMode = r.u32() == WINDING ? WINDING : ALTERNATE; break;
    // Only the low byte is kept from the record's 32-bit ROP2 field.
    case EMR_SETROP2: s.rop2 = int(r.u32() & 0xFF); break;
    case EMR_SETTEXTALIGN: s.textAlign = r.u32(); break;
    case EMR_SETTEXTCOLOR: s.textColor = r.u32(); break;
    case EMR_SETBKCOLOR: s.bkColor = r.u32(); break;
    case EMR_OFFSETCLIPRGN: c.offsetClip(readPoint(r)); break;
    case EMR_MOVETOEX: c.moveTo(readPoint(r)); break;
    case EMR_LINETO: c.lineTo(readPoint(r)); break;
    case EMR_EXCLUDECLIPRECT: c.excludeClipRect(readRect(r)); break;
    case EMR_INTERSECTCLIPRECT: c.intersectClipRect(readRect(r)); break;
    case EMR_SCALEVIEWPORTEXTEX:
    case EMR_SCALEWINDOWEXTEX: {
        const double xNum = r.i32(), xDenom = r.i32(), yNum = r.i32(), yDenom = r.i32();
        if (record.type == EMR_SCALEWINDOWEXTEX) c.scaleWindowExt(xNum, xDenom, yNum, yDenom);
        else c.scaleViewportExt(xNum, xDenom, yNum, yDenom);
        break;
    }
    case EMR_SAVEDC: c.saveDc(); break;
    case EMR_RESTOREDC: c.restoreDc(r.i32()); break;
    case EMR_SETWORLDTRANSFORM: c.setWorldTransform(readXform(r)); break;
    case EMR_MODIFYWORLDTRANSFORM: {
        const QTransform t = readXform(r);
        c.modifyWorldTransform(t, r.u32());
        break;
    }
    case EMR_SELECTOBJECT:
    case EMR_SELECTPALETTE:
        if (const GdiObject* o = object(r.u32())) c.select(*o);
        break;
    case EMR_DELETEOBJECT: {
        const std::uint32_t index = r.u32();
        // Stock objects are never removed from the table. A selected object stays in use, because
        // the DcState holds a copy.
        if (!(index & STOCK_OBJECT_FLAG)) m_objects.remove(index);
        break;
    }
    case EMR_CREATEPEN: {
        const std::uint32_t index = r.u32();
        GdiPen pen;
        pen.style = r.u32();
        // LOGPEN gives the width as a point. Only its x is used, as an absolute value, and the y
        // that follows is skipped.
        pen.width = std::abs(double(r.i32()));
        r.i32();
        pen.color = r.u32();
        m_objects.put(index, pen);
        break;
    }
    case EMR_EXTCREATEPEN: {
        const std::uint32_t index = r.u32();
        r.skip(16);  // bitmap of a pattern pen: drawn in the pen's colour
        GdiPen pen;
        pen.style = r.u32();
        pen.width = r.u32();
        const std::uint32_t brushStyle = r.u32();
        pen.color = r.u32();
        r.u32();  // hatch
        const std::size_t entries = r.u32();
        require(entries <= r.remaining() / 4, "pen style outside the record");
        // The check above covers every style entry, but at most 16 are kept as dashes.
        for (std::size_t i = 0; i < entries && i < 16; ++i) pen.dashes.push_back(r.u32());
        // Pens without PS_GEOMETRIC are marked always thin. A pen whose brush is BS_NULL becomes a
        // PS_NULL pen, keeping its other style bits.
        pen.alwaysThin = !(pen.style & PS_GEOMETRIC);
        if (brushStyle == BS_NULL) pen.style = (pen.style & ~PS_STYLE_MASK) | PS_NULL;
        m_objects.put(index, pen);
        break;
    }
    case EMR_CREATEBRUSHINDIRECT: {
        const std::uint32_t index = r.u32();
        GdiBrush brush;
        brush.style = r.u32();
        brush.color = r.u32();
        brush.hatch = r.u32();
        // Any style other than null and hatched, patterns included, is drawn as a solid brush in
        // the record's colour.
        if (brush.style != BS_NULL && brush.style != BS_HATCHED) brush.style = BS_SOLID;
        m_objects.put(index, brush);
        break;
    }
    case EMR_CREATEMONOBRUSH:
    case EMR_CREATEDIBPATTERNBRUSHPT: {
        const std::uint32_t index = r.u32();
        // The pattern brush reads its offsets from the start of the record, so it gets the whole
        // record and not the reader, which is already past the index.
        m_objects.put(index, patternBrush(record.data, record.type == EMR_CREATEMONOBRUSH));
        break;
    }
    case EMR_EXTCREATEFONTINDIRECTW: {
        const std::uint32_t index = r.u32();
        m_objects.put(index, readFont(r));
        break;
    }
    case EMR_CREATEPALETTE: {
        const std::uint32_t index = r.u32();
        r.u16();  // version
        const std::size_t count = r.u16();
        require(count <= r.remaining() / 4, "palette outside the record");
        auto palette = std::make_shared<GdiPalette>();
        // Only the low 24 bits of each palette entry are kept; the flags byte is dropped.
        for (std::size_t i = 0; i < count; ++i) palette->entries.push_back(r.u32() & 0xFFFFFF);
        m_objects.put(index, palette);
        break;
    }
    case EMR_SETPALETTEENTRIES: {
        const GdiObject* o = object(r.u32());
        const std::size_t start = r.u32();
        const std::size_t count = r.u32();
        require(count <= r.remaining() / 4, "palette outside the record");
        const auto* palette = o ? std::get_if<std::shared_ptr<GdiPalette>>(o) : nullptr;
        // The shared default palette is never changed. The entries are still checked against the
        // record, but none are written.
        if (!palette || *palette == defaultPalette()) break;
        auto& entries = (*palette)->entries;
        for (std::size_t i = 0; i < count; ++i) {
            const ColorRef color = r.u32() & 0xFFFFFF;
            // Entries past the palette's end are read and dropped. The test `start < size` comes
            // first, so `size - start` cannot wrap around.
            if (start < entries.size() && i < entries.size() - start) entries[start + i] = color;
        }
        break;
    }
    case EMR_RESIZEPALETTE: {
        const GdiObject* o = object(r.u32());
        const auto* palette = o ? std::get_if<std::shared_ptr<GdiPalette>>(o) : nullptr;
        // The new size is capped at 1024 entries. The default palette keeps its size.
        const std::size_t count = std::min<std::size_t>(r.u32(), 1024);
        if (palette && *palette != defaultPalette()) (*palette)->entries.resize(count);
        break;
    }
    case EMR_ANGLEARC: {
        const QPointF center = readPoint(r);
        const double radius = r.u32();
        const double start = r.f32();
        const double sweep = r.f32();
        c.angleArc(center, radius, start, sweep);
        break;
    }
    case EMR_ELLIPSE: c.ellipse(readRect(r)); break;
    case EMR_RECTANGLE: c.rectangle(readRect(r)); break;
    case EMR_ROUNDRECT: {
        const QRectF box = readRect(r);
        const QPointF corner = readPoint(r);
        c.roundRect(box, QSizeF(corner.x(), corner.y()));
        break;
    }
    case EMR_ARC:
    case EMR_ARCTO:
    case EMR_CHORD:
    case EMR_PIE: {
        const QRectF box = readRect(r);
        const QPointF start = readPoint(r);
        const QPointF end = readPoint(r);
        const auto kind = record.type == EMR_ARC     ? GdiContext::ArcKind::Arc
                          : record.type == EMR_ARCTO ? GdiContext::ArcKind::ArcTo
                          : record.type == EMR_CHORD ? GdiContext::ArcKind::Chord
                                                     : GdiContext::ArcKind::Pie;
        c.arc(box, start, end, kind);
        break;
    }
    case EMR_SETARCDIRECTION:
        s.arcDirection = r.u32() == AD_CLOCKWISE ? AD_CLOCKWISE : AD_COUNTERCLOCKWISE;
        break;
    case EMR_SETMITERLIMIT: {
        // A miter limit of 10 written as a float has the bits 0x41200000, far above 1000. Small
        // integers therefore read as integers, and anything larger is read again as a float.
        const std::uint32_t bits = r.u32();
        // Written as an integer by GDI, as a float by some writers.
        const double asInt = bits;
        ByteReader again = record.data.sub(8, 4);
        const double asFloat = again.f32();
        // Falls back to 10 when the float reading is infinite or NaN.
        s.miterLimit = asInt <= 1000 ? asInt : (std::isfinite(asFloat) ? asFloat : 10.0);
        break;
    }
    case EMR_BEGINPATH: c.beginPath(); break;
    case EMR_ENDPATH: c.endPath(); break;
    case EMR_CLOSEFIGURE: c.closeFigure(); break;
    case EMR_FILLPATH: c.fillPath(); break;
    case EMR_STROKEANDFILLPATH: c.strokeAndFillPath(); break;
    case EMR_STROKEPATH: c.strokePath(); break;
    case EMR_WIDENPATH: c.widenPath(); break;
    case EMR_SELECTCLIPPATH: c.selectClipPath(int(r.u32())); break;
    case EMR_ABORTPATH: c.abortPath(); break;
    case EMR_EXTSELECTCLIPRGN: {
        const std::size_t size = r.u32();
        const int mode = int(r.u32());
        // A region smaller than 32 bytes cannot hold an RGNDATA header, so the clip mode is
        // applied without a region.
        if (size < 32) {
            c.selectClipRegion(nullptr, mode);
        } else {
            const std::vector<QRectF> rects = readRegionData(r, size);
            c.selectClipRegion(&rects, mode);
        }
        break;
    }
    case EMR_FILLRGN:
    case EMR_PAINTRGN: {
        r.skip(16);  // bounds
        const std::size_t size = r.u32();
        // EMR_PAINTRGN fills with the selected brush. EMR_FILLRGN names a brush object, and a
        // missing or non-brush object fills nothing, although the region is still read and
        // checked.
        const GdiBrush* brush = &s.brush;
        if (record.type == EMR_FILLRGN) {
            const GdiObject* o = object(r.u32());
            brush = o ? std::get_if<GdiBrush>(o) : nullptr;
        }
        GdiRegion region;
        region.rects = readRegionData(r, size);
        if (brush) c.fillRegion(region, *brush);
        break;
    }
    case EMR_POLYBEZIER: case EMR_POLYGON: case EMR_POLYLINE: case EMR_POLYBEZIERTO:
    case EMR_POLYLINETO: case EMR_POLYPOLYLINE: case EMR_POLYPOLYGON: case EMR_POLYDRAW:
    case EMR_POLYBEZIER16: case EMR_POLYGON16: case EMR_POLYLINE16: case EMR_POLYBEZIERTO16:
    case EMR_POLYLINETO16: case EMR_POLYPOLYLINE16: case EMR_POLYPOLYGON16:
    case EMR_POLYDRAW16:
        polyRecord(record);
        break;
    case EMR_EXTTEXTOUTA: text(record.data, false); break;
    case EMR_EXTTEXTOUTW: text(record.data, true); break;
    case EMR_BITBLT:
    case EMR_STRETCHBLT:
    case EMR_SETDIBITSTODEVICE:
    case EMR_STRETCHDIBITS:
    case EMR_ALPHABLEND: blit(record); break;
    case EMR_GRADIENTFILL: gradientFill(record); break;
    default: break;  // comments (EMF+ among them) and records without a supported effect
    }
}

void EmfPlayer::polyRecord(const Record& record) {
    GdiContext& c = m_context;
    ByteReader r = record.data;
    r.skip(8 + 16);  // type, size, bounds
    const std::uint32_t t = record.type;
    // A 16-bit record type maps onto its 32-bit twin by its offset from EMR_POLYBEZIER16. For
    // example, EMR_POLYPOLYGON16 (91) maps to 91 - 85 + 2 = 8, which is EMR_POLYPOLYGON.
    const bool small = t >= EMR_POLYBEZIER16 && t <= EMR_POLYDRAW16;
    const std::uint32_t base = small ? t - EMR_POLYBEZIER16 + EMR_POLYBEZIER : t;
    // Poly-draw's 16-bit twin does not follow the numbering of the others.
    const std::uint32_t kind = t == EMR_POLYDRAW16 ? EMR_POLYDRAW : base;

    if (kind == EMR_POLYPOLYLINE || kind == EMR_POLYPOLYGON) {
        const std::size_t polys = r.u32();
        const std::size_t total = r.u32();
        require(polys <= r.remaining() / 4, "polygon counts outside the record");
        std::vector<std::size_t> counts(polys);
        std::size_t sum = 0;
        for (std::size_t& n : counts) {
            n = r.u32();
            // Keeps the running sum of the counts within `total`. With a total of 10, counts 4 and
            // 6 pass, but 4 and 7 throw because 7 > 10 - 4.
            require(n <= total - std::min(sum, total), "polygon counts exceed the points");
            sum += n;
        }
        // Reads all points at once, after the counts. Each figure is then the next `n` points of
        // the list.
        const QPolygonF all = readPoints(r, total, small, c);
        std::vector<QPolygonF> parts;
        parts.reserve(polys);
        std::size_t at = 0;
        for (std::size_t n : counts) {
            parts.push_back(all.mid(qsizetype(at), qsizetype(n)));
            at += n;
        }
        if (kind == EMR_POLYPOLYGON) c.polyPolygon(parts);
        else c.polyPolyline(parts);
        return;
    }

    const std::size_t count = r.u32();
    const QPolygonF points = readPoints(r, count, small, c);
    switch (kind) {
    case EMR_POLYBEZIER: c.polyBezier(points); break;
    case EMR_POLYGON: c.polygon(points); break;
    case EMR_POLYLINE: c.polyline(points); break;
    case EMR_POLYBEZIERTO: c.polyBezierTo(points); break;
    case EMR_POLYLINETO: c.polylineTo(points); break;
    case EMR_POLYDRAW: {
        // Poly-draw records store one type byte per point after the points. `take` throws if they
        // are cut short.
        ByteReader types = r.take(count);
        c.polyDraw(points, std::vector<std::uint8_t>(types.data(), types.data() + count));
        break;
    }
    default: break;
    }
}

GdiFont EmfPlayer::readFont(ByteReader& r) {
    GdiFont f;
    f.height = r.i32();
    f.width = r.i32();
    f.escapement = r.i32();
    r.i32();  // orientation
    f.weight = r.i32();
    f.italic = r.u8() != 0;
    f.underline = r.u8() != 0;
    f.strikeOut = r.u8() != 0;
    // Records the charset for text; EMR_EXTTEXTOUTA decodes its bytes by the charset of the
    // selected font.
    f.charSet = r.u8();
    r.skip(3);  // output precision, clip precision, quality
    f.pitchAndFamily = r.u8();
    // The face name is at most 32 UTF-16 units and ends at the first zero; a shorter record gives
    // fewer.
    const std::size_t length = std::min<std::size_t>(r.remaining() / 2, 32);
    for (std::size_t i = 0; i < length; ++i) {
        const char16_t ch = r.u16();
        if (ch == 0) break;
        f.faceName += QChar(ch);
    }
    return f;
}

GdiBrush EmfPlayer::patternBrush(ByteReader record, bool monochrome) {
    ByteReader r = record;
    r.skip(8 + 4);  // type, size, index
    const std::uint32_t usage = r.u32();
    const std::size_t offBmi = r.u32(), cbBmi = r.u32(), offBits = r.u32(), cbBits = r.u32();
    // The bitmap offsets count from the start of the record, and each range is checked to lie
    // inside it.
    const ByteReader info = record.sub(offBmi, cbBmi);
    const ByteReader bits = record.sub(offBits, cbBits);
    const std::uint32_t colors = usage == DIB_PAL_COLORS ? DIB_PAL_COLORS : DIB_RGB_COLORS;
    const DibHeader header = readDibHeader(info, colors);
    // Charges for the pixels before decoding, so a bitmap that then decodes to nothing still costs
    // its size. A failed decode leaves a default brush.
    m_context.charge(std::int64_t(header.width) * header.height * kDecodedPixelCost);
    GdiBrush brush;
    const QImage image =
        decodeDib(info, bits, colors, *m_context.state().palette, monochrome);
    if (image.isNull()) return brush;
    brush.style = BS_DIBPATTERN;
    brush.monochrome = monochrome && header.bitCount == 1;
    // Converts the pattern to RGB32, because RLE bitmaps decode as ARGB32.
    brush.pattern = std::make_shared<QImage>(image.convertToFormat(QImage::Format_RGB32));
    m_context.keepPattern(*brush.pattern);
    return brush;
}

void EmfPlayer::text(ByteReader record, bool wide) {
    ByteReader r = record;
    r.skip(8 + 16);  // type, size, bounds
    // The record carries its own graphics mode, which is applied only while this text is drawn.
    const int graphicsMode = int(r.u32());
    r.skip(8);  // x and y scales
    TextRun run;
    run.reference = readPoint(r);
    const std::size_t count = r.u32();
    const std::size_t offString = r.u32();
    run.options = r.u32();
    const QRectF rect = readRect(r);
    const std::size_t offDx = r.u32();
    // The record's rectangle is used only when the options ask for it to be filled or to clip.
    if (run.options & (ETO_OPAQUE | ETO_CLIPPED)) run.rect = rect;
    m_context.charge(std::int64_t(count));
    if (run.options & ETO_GLYPH_INDEX) {
        // Glyph numbers of the writer's font mean nothing in another font: only the opaque
        // rectangle is drawn.
        run.text.clear();
    } else if (wide) {
        // Checking the count against half the record first keeps `count * 2` from overflowing.
        // `sub` then checks the range itself.
        require(count <= record.size() / 2, "text outside the record");
        ByteReader chars = record.sub(offString, count * 2);
        run.text.reserve(qsizetype(count));
        for (std::size_t i = 0; i < count; ++i) run.text += QChar(char16_t(chars.u16()));
    } else {
        const ByteReader chars = record.sub(offString, count);
        run.text = decodeAnsiText(chars.data(), count, m_context.state().font.charSet);
    }
    if (offDx != 0 && !run.text.isEmpty()) {
        // With ETO_PDY the advances come in x, y pairs. Only the x values are kept.
        const std::size_t step = (run.options & ETO_PDY) ? 2 : 1;
        require(count <= record.size() / (4 * step), "advances outside the record");
        ByteReader dx = record.sub(offDx, count * 4 * step);
        run.dx.reserve(count);
        for (std::size_t i = 0; i < count; ++i) {
            run.dx.push_back(dx.i32());
            if (step == 2) dx.i32();
        }
        // Advances are per byte; a multi-byte code page gives fewer characters.
        if (run.text.size() != qsizetype(count)) run.dx.clear();
    }
    DcState& s = m_context.state();
    const int savedMode = s.graphicsMode;
    // Any value other than GM_ADVANCED counts as compatible. The context's own mode is restored
    // after drawing.
    s.graphicsMode = graphicsMode == GM_ADVANCED ? GM_ADVANCED : GM_COMPATIBLE;
    m_context.textOut(run);
    s.graphicsMode = savedMode;
}

void EmfPlayer::blit(const Record& record) {
    ByteReader r = record.data;
    r.skip(8 + 16);  // type, size, bounds
    DibTransfer t;
    std::size_t offBmi = 0, cbBmi = 0, offBits = 0, cbBits = 0;
    // These three records share the same fields up to the bitmap offsets. Only StretchBlt and
    // AlphaBlend add a source size after them; BitBlt copies the destination size.
    if (record.type == EMR_BITBLT || record.type == EMR_STRETCHBLT ||
        record.type == EMR_ALPHABLEND) {
        const QPointF dest = readPoint(r);
        const QPointF destSize = readPoint(r);
        t.rop = r.u32();
        const bool blend = record.type == EMR_ALPHABLEND;
        if (blend) {
            // BLENDFUNCTION: operation (only AC_SRC_OVER exists), flags, the source's constant
            // alpha, and AC_SRC_ALPHA when its pixels carry premultiplied alpha.
            const std::uint32_t function = t.rop;
            t.rop = SRCCOPY;
            // The constant alpha is bits 16..23 of the BLENDFUNCTION. For example, 0x00800000
            // gives 128 / 255, about 0.5. Bit 24 is AC_SRC_ALPHA.
            t.opacity = double(function >> 16 & 0xFF) / 255.0;
            t.sourceAlpha = (function >> 24 & 0x01) != 0;
        }
        const QPointF src = readPoint(r);
        const QTransform sourceTransform = readXform(r);
        r.u32();  // background colour of the source
        t.colorUsage = r.u32();
        offBmi = r.u32(), cbBmi = r.u32(), offBits = r.u32(), cbBits = r.u32();
        QPointF srcSize = destSize;
        if (record.type != EMR_BITBLT) srcSize = readPoint(r);
        t.dest = QRectF(dest, QSizeF(destSize.x(), destSize.y()));
        // Without a bitmap, AlphaBlend draws nothing. The other block transfers draw the raster
        // operation with the brush alone.
        if (cbBmi == 0 && blend) return;
        if (cbBmi == 0) {
            m_context.patBlt(t.dest, t.rop);
            return;
        }
        QRectF source(src, QSizeF(srcSize.x(), srcSize.y()));
        // The source rectangle is in the source's logical units; its transform (a scale and
        // an offset in practice) makes pixels of them.
        if (sourceTransform.type() <= QTransform::TxScale && sourceTransform.isInvertible() &&
            std::isfinite(sourceTransform.m11()) && std::isfinite(sourceTransform.m22()) &&
            std::isfinite(sourceTransform.dx()) && std::isfinite(sourceTransform.dy())) {
            const QPointF a = sourceTransform.map(source.topLeft());
            const QPointF b = sourceTransform.map(source.topLeft() +
                                                  QPointF(source.width(), source.height()));
            // Maps both corners, so a negative scale gives a negative width or height instead of
            // being normalized.
            source = QRectF(a.x(), a.y(), b.x() - a.x(), b.y() - a.y());
        }
        t.source = source;
    } else if (record.type == EMR_STRETCHDIBITS) {
        const QPointF dest = readPoint(r);
        const QPointF src = readPoint(r);
        const QPointF srcSize = readPoint(r);
        offBmi = r.u32(), cbBmi = r.u32(), offBits = r.u32(), cbBits = r.u32();
        t.colorUsage = r.u32();
        t.rop = r.u32();
        const QPointF destSize = readPoint(r);
        t.dest = QRectF(dest, QSizeF(destSize.x(), destSize.y()));
        t.source = QRectF(src, QSizeF(srcSize.x(), srcSize.y()));
        t.sourceFromBottom = true;
        if (cbBmi == 0) {
            m_context.patBlt(t.dest, t.rop);
            return;
        }
    } else {  // EMR_SETDIBITSTODEVICE
        const QPointF dest = readPoint(r);
        const QPointF src = readPoint(r);
        const QPointF srcSize = readPoint(r);
        offBmi = r.u32(), cbBmi = r.u32(), offBits = r.u32(), cbBits = r.u32();
        t.colorUsage = r.u32();
        // Scan numbers are clamped to the largest bitmap side, so the conversion to int cannot
        // overflow and a larger count is still limited by the bitmap's height.
        t.firstScan = int(std::min<std::uint32_t>(r.u32(), kMaxDibSide));
        t.scanCount = int(std::min<std::uint32_t>(r.u32(), kMaxDibSide));
        // SetDIBitsToDevice does not stretch, so the destination has the source's size.
        t.dest = QRectF(dest, QSizeF(srcSize.x(), srcSize.y()));
        t.source = QRectF(src, QSizeF(srcSize.x(), srcSize.y()));
        t.sourceFromBottom = true;
        // A SetDIBitsToDevice record with no bitmap draws nothing.
        if (cbBmi == 0) return;
    }
    // Any usage value other than DIB_PAL_COLORS is read as RGB colours.
    if (t.colorUsage != DIB_PAL_COLORS) t.colorUsage = DIB_RGB_COLORS;
    drawDib(m_context, record.data.sub(offBmi, cbBmi), record.data.sub(offBits, cbBits), t);
}

void EmfPlayer::gradientFill(const Record& record) {
    ByteReader r = record.data;
    r.skip(8 + 16);  // type, size, bounds
    const std::uint32_t vertexCount = r.u32();
    const std::uint32_t objectCount = r.u32();
    const std::uint32_t mode = r.u32();
    constexpr std::uint32_t GRADIENT_FILL_RECT_H = 0, GRADIENT_FILL_RECT_V = 1,
                            GRADIENT_FILL_TRIANGLE = 2;
    // An unknown mode skips the record.
    if (mode > GRADIENT_FILL_TRIANGLE) return;
    // TRIVERTEX: x, y, then 16-bit red, green, blue and alpha (the high bytes count).
    constexpr std::size_t kVertexSize = 16;
    require(vertexCount <= r.remaining() / kVertexSize, "gradient vertices outside the record");
    std::vector<GdiContext::GradientVertex> vertices(vertexCount);
    for (GdiContext::GradientVertex& v : vertices) {
        const double x = r.i32();
        const double y = r.i32();
        // Each 16-bit colour keeps its high byte, so 0xFF00 gives 255 and 0x8000 gives 128.
        const int red = r.u16() >> 8, green = r.u16() >> 8, blue = r.u16() >> 8;
        r.u16();  // alpha: GradientFill writes it, the picture has none
        v = {QPointF(x, y), qRgb(red, green, blue)};
    }
    const std::size_t corners = mode == GRADIENT_FILL_TRIANGLE ? 3 : 2;
    // Each shape is 2 or 3 vertex indexes of 4 bytes each, checked against the bytes left before
    // any is read.
    require(objectCount <= r.remaining() / (4 * corners), "gradient shapes outside the record");
    m_context.charge(std::int64_t(vertexCount) + std::int64_t(objectCount));
    for (std::uint32_t i = 0; i < objectCount; ++i) {
        std::uint32_t index[3] = {0, 0, 0};
        bool valid = true;
        for (std::size_t k = 0; k < corners; ++k) {
            index[k] = r.u32();
            valid = valid && index[k] < vertexCount;
        }
        if (!valid) continue;  // GDI skips a shape that names a vertex it does not have
        if (mode == GRADIENT_FILL_TRIANGLE) {
            m_context.gradientTriangle(vertices[index[0]], vertices[index[1]], vertices[index[2]]);
        } else {
            // A rectangle uses its two corner vertices. The flag chooses a vertical gradient for
            // mode 1 and a horizontal one for mode 0.
            m_context.gradientRect(vertices[index[0]], vertices[index[1]],
                                   mode == GRADIENT_FILL_RECT_V);
        }
    }
}

}  // namespace

bool looksLikeEmf(const ByteReader& file) {
    // Needs a header-sized file whose first record is EMR_HEADER with the EMF signature at offset
    // 40. Nothing else is checked here.
    return file.size() >= kMinHeaderSize && file.u32At(0) == EMR_HEADER &&
           file.u32At(40) == kEmfSignature;
}

EmfLayout readEmfLayout(const ByteReader& file) {
    require(looksLikeEmf(file), "not an enhanced metafile");
    const std::size_t headerSize = file.u32At(4);
    // The header size comes from the header record's size field. It must cover the fixed fields
    // and lie within the file.
    require(headerSize >= kMinHeaderSize && headerSize <= file.size(), "broken header");
    ByteReader r = file.sub(0, headerSize);
    r.skip(8);
    const QRectF bounds = readRect(r);  // device pixels, inclusive
    const QRectF frame = readRect(r);   // hundredths of a millimetre, inclusive
    r.skip(4 + 4 + 4 + 4);              // signature, version, bytes, records
    EmfLayout layout;
    layout.objectCount = r.u16();
    r.skip(2 + 4 + 4 + 4);  // reserved, description, palette entries
    const QPointF devicePixels = readPoint(r);
    QPointF deviceMm = readPoint(r);
    // Headers of 108 bytes or more may give the reference size in micrometres, which is more
    // precise than millimetres. It replaces the millimetre size when both values are positive.
    if (headerSize >= 108) {
        r.skip(12);  // pixel format, OpenGL
        const QPointF micrometres = readPoint(r);
        if (micrometres.x() > 0 && micrometres.y() > 0) deviceMm = micrometres / 1000;
    }
    // The reference device's resolution; a header without one counts as a 96-dpi screen.
    QPointF perMm(kPictureDpi / kMmPerInch, kPictureDpi / kMmPerInch);
    // Pixels per millimetre of the reference device. For example, 1920 pixels over 508 mm gives
    // about 3.78.
    if (devicePixels.x() > 0 && devicePixels.y() > 0 && deviceMm.x() > 0 && deviceMm.y() > 0)
        perMm = QPointF(devicePixels.x() / deviceMm.x(), devicePixels.y() / deviceMm.y());
    layout.frame.deviceUnitsPerMm = perMm;

    const QRectF f = frame.normalized();
    QRectF device;
    double widthMm = 0, heightMm = 0;
    // The frame is in hundredths of a millimetre. A frame from 0 to 2100 is 21 mm wide, about 79
    // device units at 3.78 per millimetre.
    if (f.width() > 0 && f.height() > 0) {
        widthMm = f.width() / 100;
        heightMm = f.height() / 100;
        device = QRectF(f.left() / 100 * perMm.x(), f.top() / 100 * perMm.y(),
                        widthMm * perMm.x(), heightMm * perMm.y());
    } else {
        // No frame: the bounds of the drawing, in device pixels.
        const QRectF b = bounds.normalized();
        // The bounds are inclusive, so 0..99 spans 100 pixels; hence the + 1.
        device = QRectF(b.left(), b.top(), b.width() + 1, b.height() + 1);
        widthMm = device.width() / perMm.x();
        heightMm = device.height() / perMm.y();
    }
    layout.frame.size =
        pictureSize(widthMm * kPictureDpi / kMmPerInch, heightMm * kPictureDpi / kMmPerInch);
    // Fails when neither the frame nor the bounds give a positive area, after the picture size has
    // been worked out.
    require(device.width() > 0 && device.height() > 0, "metafile without a size");
    layout.frame.deviceBounds = device;
    return layout;
}

void playEmf(const ByteReader& file, const EmfLayout& layout, GdiContext& context) {
    EmfPlayer player(context, layout.objectCount);
    forEachRecord(file, [&](const Record& record) {
        // The header record has already been read by readEmfLayout, so it is skipped. Playing goes
        // on until EMR_EOF or until a check throws.
        if (record.type != EMR_HEADER) player.play(record);
        return true;
    });
}

}  // namespace picture::metafile
