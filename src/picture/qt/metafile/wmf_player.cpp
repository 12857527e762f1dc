/*
 * Reads and plays Windows metafiles, with or without the 22-byte placeable header. looksLikeWmf
 * sniffs the header, readWmfLayout settles the picture's device rectangle and pixel size, and
 * playWmf sets an anisotropic mapping onto that rectangle and hands each record to WmfPlayer.
 * forEachRecord is the record walker for both passes: it bounds every record against the file and
 * counts records against kMaxRecords. WmfPlayer decodes each record's parameters and forwards
 * state changes and drawing to the shared GdiContext, keeping created pens, brushes, fonts,
 * palettes and regions in its ObjectTable by index.
 */
#include "picture/qt/metafile/wmf_player.h"

#include <algorithm>
#include <cmath>

#include "picture/qt/metafile/ansi_text.h"
#include "picture/qt/metafile/dib_decoder.h"
#include "picture/qt/metafile/dib_drawing.h"
#include "picture/qt/metafile/metafile_limits.h"

namespace picture::metafile {
namespace {

using namespace gdi;

// These are the first four bytes of a placeable file, read little-endian. looksLikeWmf accepts any
// file that starts with them, with no further checks.
constexpr std::uint32_t kPlaceableKey = 0x9AC6CDD7;
// The placeable header is the key, 2 skipped bytes, the bounding box as four 16-bit values and the
// units per inch, followed by 6 bytes this code does not read.
constexpr std::size_t kPlaceableSize = 22;
// The plain header is nine 16-bit words, which is why headerWords must equal 9. Only type, header
// size, object count and the two skipped fields between them are read.
constexpr std::size_t kHeaderSize = 18;

// Record functions.
enum : std::uint16_t {
    META_EOF = 0x0000,
    META_SAVEDC = 0x001E,
    META_REALIZEPALETTE = 0x0035,
    META_SETPALENTRIES = 0x0037,
    META_CREATEPALETTE = 0x00F7,
    META_SETBKMODE = 0x0102,
    META_SETMAPMODE = 0x0103,
    META_SETROP2 = 0x0104,
    META_SETPOLYFILLMODE = 0x0106,
    META_SETTEXTCHAREXTRA = 0x0108,
    META_RESTOREDC = 0x0127,
    META_PAINTREGION = 0x012B,
    META_SELECTCLIPREGION = 0x012C,
    META_SELECTOBJECT = 0x012D,
    META_SETTEXTALIGN = 0x012E,
    META_RESIZEPALETTE = 0x0139,
    META_DIBCREATEPATTERNBRUSH = 0x0142,
    META_DELETEOBJECT = 0x01F0,
    META_CREATEPATTERNBRUSH = 0x01F9,
    META_SETBKCOLOR = 0x0201,
    META_SETTEXTCOLOR = 0x0209,
    META_SETWINDOWORG = 0x020B,
    META_SETWINDOWEXT = 0x020C,
    META_SETVIEWPORTORG = 0x020D,
    META_SETVIEWPORTEXT = 0x020E,
    META_OFFSETWINDOWORG = 0x020F,
    META_OFFSETVIEWPORTORG = 0x0211,
    META_LINETO = 0x0213,
    META_MOVETO = 0x0214,
    META_OFFSETCLIPRGN = 0x0220,
    META_FILLREGION = 0x0228,
    META_SELECTPALETTE = 0x0234,
    META_CREATEPENINDIRECT = 0x02FA,
    META_CREATEFONTINDIRECT = 0x02FB,
    META_CREATEBRUSHINDIRECT = 0x02FC,
    META_POLYGON = 0x0324,
    META_POLYLINE = 0x0325,
    META_SCALEWINDOWEXT = 0x0410,
    META_SCALEVIEWPORTEXT = 0x0412,
    META_EXCLUDECLIPRECT = 0x0415,
    META_INTERSECTCLIPRECT = 0x0416,
    META_ELLIPSE = 0x0418,
    META_RECTANGLE = 0x041B,
    META_SETPIXEL = 0x041F,
    META_TEXTOUT = 0x0521,
    META_POLYPOLYGON = 0x0538,
    META_ROUNDRECT = 0x061C,
    META_PATBLT = 0x061D,
    META_CREATEREGION = 0x06FF,
    META_ARC = 0x0817,
    META_PIE = 0x081A,
    META_CHORD = 0x0830,
    META_BITBLT = 0x0922,
    META_DIBBITBLT = 0x0940,
    META_EXTTEXTOUT = 0x0A32,
    META_STRETCHBLT = 0x0B23,
    META_DIBSTRETCHBLT = 0x0B41,
    META_SETDIBTODEV = 0x0D33,
    META_STRETCHDIB = 0x0F43,
};

// forEachRecord builds each Record. params starts after the header and is words * 2 - 6 bytes
// long, so a record of 5 words has 4 parameter bytes.
struct Record {
    std::uint16_t function = 0;
    ByteReader params;  // the parameters, after the six-byte record header
    std::size_t words = 0;  // record size in 16-bit words, header included
};

// Walks the records from `offset`, calling visit(record) for each until the end record. A
// record that claims less than its own header or more than the file ends the walk with a
// failure, and so does a file without an end record.
template <typename Visit>
void forEachRecord(const ByteReader& file, std::size_t offset, Visit&& visit) {
    // The end record is not counted. Passing kMaxRecords fails the walk, which bounds the work of
    // both passes.
    std::size_t count = 0;
    while (true) {
        // Size and function need six bytes. min keeps an offset past the end from underflowing the
        // subtraction, so running off the file fails as "no end record".
        require(file.size() - std::min(offset, file.size()) >= 6, "no end record");
        const std::uint32_t words = file.u32At(offset);
        const std::uint16_t function = file.u16At(offset + 4);
        // A size under three words would not cover the header, and a size of zero would revisit
        // the same offset forever.
        require(words >= 3, "record shorter than its header");
        // The check is done in words against the remaining bytes halved, so with 11 bytes left at
        // most 5 words are allowed and an odd trailing byte is never claimed.
        require(words <= (file.size() - offset) / 2, "record beyond the end of the file");
        // The end record's size is checked before the walk stops on it, but it is neither counted
        // nor visited.
        if (function == META_EOF) return;
        require(++count <= kMaxRecords, "too many records");
        Record record{function, file.sub(offset + 6, std::size_t(words) * 2 - 6), words};
        // A visitor that returns false ends the walk without an error. readWmfLayout relies on
        // this once it has found its first window.
        if (!visit(record)) return;
        offset += std::size_t(words) * 2;
    }
}

// Point pairs are stored y first. This reads them in that order and returns QPointF(x, y).
QPointF readPointYX(ByteReader& r) {
    const double y = r.i16();
    const double x = r.i16();
    return {x, y};
}

// A rectangle stored bottom, right, top, left (the reverse of the call's arguments).
QRectF readRectReversed(ByteReader& r) {
    const double bottom = r.i16();
    const double right = r.i16();
    const double top = r.i16();
    const double left = r.i16();
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

// The count is checked against the remaining bytes at 4 bytes per point, and work is charged,
// before anything is reserved. This stops a huge count from allocating memory the record does not
// hold; for example, 12 bytes left allow 3 points.
QPolygonF readPoints(ByteReader& r, std::size_t count, GdiContext& context) {
    require(count <= r.remaining() / 4, "points outside the record");
    context.charge(std::int64_t(count));
    QPolygonF points;
    points.reserve(qsizetype(count));
    for (std::size_t i = 0; i < count; ++i) {
        const double x = r.i16();
        const double y = r.i16();
        points << QPointF(x, y);
    }
    return points;
}

// Reads the fixed fields in file order and drops orientation and the three precision and quality
// bytes. The face name is then at most 32 bytes, ending at the first zero or at the record's end,
// and is decoded in the font's own character set.
GdiFont readFont(ByteReader& r) {
    GdiFont f;
    f.height = r.i16();
    f.width = r.i16();
    f.escapement = r.i16();
    r.i16();  // orientation
    f.weight = r.i16();
    f.italic = r.u8() != 0;
    f.underline = r.u8() != 0;
    f.strikeOut = r.u8() != 0;
    f.charSet = r.u8();
    r.skip(3);  // output precision, clip precision, quality
    f.pitchAndFamily = r.u8();
    const std::size_t length = std::min<std::size_t>(r.remaining(), 32);
    const std::uint8_t* name = r.data() + r.offset();
    std::size_t n = 0;
    while (n < length && name[n] != 0) ++n;
    f.faceName = decodeAnsiText(name, n, f.charSet);
    return f;
}

// A region object: scans of rectangles in device units.
GdiRegion readRegion(ByteReader r) {
    r.skip(2 + 2 + 4 + 2);  // next in chain, object type, object count, region size
    const std::size_t scanCount = r.u16();
    r.skip(2 + 8);          // largest scan, bounding rectangle
    GdiRegion region;
    for (std::size_t i = 0; i < scanCount; ++i) {
        const std::size_t count = r.u16();
        const double top = r.i16();
        const double bottom = r.i16();
        // A scan holds count 16-bit values, read as count / 2 left-right pairs of 4 bytes. The
        // check stops a scan from claiming pairs the record does not hold.
        require(count / 2 <= r.remaining() / 4, "region scan outside the record");
        for (std::size_t j = 0; j < count / 2; ++j) {
            const double left = r.i16();
            const double right = r.i16();
            // The cap applies to the total over all scans, so a region stays bounded even when
            // each scan fits its record.
            require(region.rects.size() < kMaxRegionRects, "region too complex");
            region.rects.emplace_back(QPointF(left, top), QPointF(right, bottom));
        }
        r.u16();  // count again
    }
    return region;
}

// A one-bit pattern in the old device-dependent form (Bitmap16 header, 18 reserved bytes).
GdiBrush readBitmap16Brush(ByteReader r) {
    GdiBrush brush;
    r.u16();  // type
    const int width = r.i16();
    const int height = r.i16();
    const int widthBytes = r.i16();
    const int planes = r.u8();
    const int bitsPixel = r.u8();
    r.skip(4 + 18);
    // Only one plane at one bit per pixel, at most 256 x 256, with rows wide enough for width
    // bits, becomes a pattern. For example, width 10 needs widthBytes of at least 2.
    if (planes != 1 || bitsPixel != 1 || width <= 0 || height <= 0 || width > 256 ||
        height > 256 || widthBytes * 8 < width)
        return brush;  // anything else is drawn solid
    // All height rows of widthBytes each must lie inside the record before any row is read.
    require(std::size_t(widthBytes) * std::size_t(height) <= r.remaining(),
            "pattern outside the record");
    auto image = std::make_shared<QImage>(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row = r.data() + r.offset() + std::size_t(y) * std::size_t(widthBytes);
        QRgb* line = reinterpret_cast<QRgb*>(image->scanLine(y));
        for (int x = 0; x < width; ++x)
            line[x] = (row[x >> 3] >> (7 - (x & 7)) & 1) ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
    }
    brush.style = BS_PATTERN;
    brush.pattern = std::move(image);
    brush.monochrome = true;
    return brush;
}

// The record holds a brush style and a colour usage, then a packed DIB whose rows start infoSize
// bytes in. The DIB is decoded against the currently selected palette. A DIB that decodes to a
// null image yields a default GdiBrush instead of failing the file.
GdiBrush readDibBrush(ByteReader r, GdiContext& context) {
    const std::uint16_t style = r.u16();
    const std::uint16_t usage = r.u16();
    ByteReader dib = r.take(r.remaining());
    const DibHeader header = readDibHeader(dib, usage);
    // The cost is computed in 64 bits so that a large width times height cannot overflow int
    // before it is charged.
    context.charge(std::int64_t(header.width) * header.height * kDecodedPixelCost);
    GdiBrush brush;
    QImage image = decodeDib(dib, dib.sub(header.infoSize, dib.size() - header.infoSize), usage,
                             *context.state().palette, style == BS_PATTERN);
    // The caller still inserts the returned default brush, so the object indices used by later
    // records stay where the file expects them.
    if (image.isNull()) return brush;
    brush.style = BS_DIBPATTERN;
    brush.monochrome = style == BS_PATTERN && header.bitCount == 1;
    brush.pattern = std::make_shared<QImage>(image.convertToFormat(QImage::Format_RGB32));
    context.keepPattern(*brush.pattern);
    return brush;
}

// The bitmap of a DIB record: header and colour table, then the rows.
void drawRecordDib(GdiContext& context, ByteReader dib, const DibTransfer& transfer) {
    const DibHeader header = readDibHeader(dib, transfer.colorUsage);
    drawDib(context, dib, dib.sub(header.infoSize, dib.size() - header.infoSize), transfer);
}

// Block transfers: without a source bitmap the record is a pattern fill.
bool hasNoSource(const Record& record) { return record.words == std::size_t(record.function >> 8) + 3; }

// Plays records one at a time against a GdiContext that must outlive it. m_objects is sized from
// the header's object count. Each created object takes the lowest free index, and later select,
// fill and delete records refer to it by that index.
class WmfPlayer {
public:
    WmfPlayer(GdiContext& context, std::size_t objectCount)
        : m_context(context), m_objects(objectCount) {}

    void play(const Record& record);

private:
    void selectObject(std::size_t index);
    void text(ByteReader r, bool extended);
    void blit(const Record& record);

    GdiContext& m_context;
    ObjectTable m_objects;
};

// Charges one unit of work per record, then dispatches on the function. Each case reads its
// parameters in file order from its own copy of params, and unknown functions leave the picture
// unchanged.
void WmfPlayer::play(const Record& record) {
    GdiContext& c = m_context;
    DcState& s = c.state();
    ByteReader r = record.params;
    c.charge(1);
    switch (record.function) {
    case META_SAVEDC: c.saveDc(); break;
    case META_RESTOREDC: c.restoreDc(r.i16()); break;
    // Any value other than TRANSPARENT is taken as OPAQUE.
    case META_SETBKMODE: s.bkMode = r.u16() == TRANSPARENT ? TRANSPARENT : OPAQUE; break;
    case META_SETMAPMODE: c.setMapMode(r.u16()); break;
    case META_SETROP2: s.rop2 = r.u16(); break;
    // Any value other than WINDING is taken as ALTERNATE.
    case META_SETPOLYFILLMODE: s.polyFillMode = r.u16() == WINDING ? WINDING : ALTERNATE; break;
    case META_SETTEXTCHAREXTRA: s.charExtra = r.i16(); break;
    case META_SETTEXTALIGN: s.textAlign = r.u16(); break;
    case META_SETBKCOLOR: s.bkColor = r.u32(); break;
    case META_SETTEXTCOLOR: s.textColor = r.u32(); break;
    case META_SETWINDOWORG: c.setWindowOrg(readPointYX(r)); break;
    case META_SETWINDOWEXT: c.setWindowExt(readPointYX(r)); break;
    case META_SETVIEWPORTORG: c.setViewportOrg(readPointYX(r)); break;
    case META_SETVIEWPORTEXT: c.setViewportExt(readPointYX(r)); break;
    // Offsets add to the origin currently held in DcState, so they build on whatever earlier
    // origin records set.
    case META_OFFSETWINDOWORG: c.setWindowOrg(s.windowOrg + readPointYX(r)); break;
    case META_OFFSETVIEWPORTORG: c.setViewportOrg(s.viewportOrg + readPointYX(r)); break;
    case META_SCALEWINDOWEXT:
    case META_SCALEVIEWPORTEXT: {
        // The four values are stored in reverse: y denominator, y numerator, x denominator, x
        // numerator. They are reordered here into the x-first calls.
        const double yDenom = r.i16(), yNum = r.i16(), xDenom = r.i16(), xNum = r.i16();
        if (record.function == META_SCALEWINDOWEXT) c.scaleWindowExt(xNum, xDenom, yNum, yDenom);
        else c.scaleViewportExt(xNum, xDenom, yNum, yDenom);
        break;
    }
    case META_LINETO: c.lineTo(readPointYX(r)); break;
    case META_MOVETO: c.moveTo(readPointYX(r)); break;
    case META_EXCLUDECLIPRECT: c.excludeClipRect(readRectReversed(r)); break;
    case META_INTERSECTCLIPRECT: c.intersectClipRect(readRectReversed(r)); break;
    case META_OFFSETCLIPRGN: c.offsetClip(readPointYX(r)); break;
    case META_SELECTCLIPREGION: {
        const std::size_t index = r.u16();
        // This case range-checks the index itself. It passes null, rather than failing, for an
        // out-of-range index, an empty slot or an object that is not a region.
        const GdiObject* object = index < m_objects.size() ? m_objects.get(index) : nullptr;
        const auto* region = object ? std::get_if<GdiRegion>(object) : nullptr;
        c.selectClipRegion(region ? &region->rects : nullptr, RGN_COPY);
        break;
    }
    case META_FILLREGION:
    case META_PAINTREGION: {
        // These indices go straight to get. FILLREGION reads a brush index after the region index,
        // while PAINTREGION uses the brush already selected. If either object is absent or of the
        // wrong kind, nothing is drawn.
        const GdiObject* regionObject = m_objects.get(r.u16());
        const GdiBrush* brush = &s.brush;
        if (record.function == META_FILLREGION) {
            const GdiObject* brushObject = m_objects.get(r.u16());
            brush = brushObject ? std::get_if<GdiBrush>(brushObject) : nullptr;
        }
        const auto* region = regionObject ? std::get_if<GdiRegion>(regionObject) : nullptr;
        if (region && brush) c.fillRegion(*region, *brush);
        break;
    }
    case META_SELECTOBJECT: selectObject(r.u16()); break;
    case META_SELECTPALETTE: selectObject(r.u16()); break;
    // Freeing the slot lets the next insertLowestFree reuse this index.
    case META_DELETEOBJECT: m_objects.remove(r.u16()); break;
    case META_CREATEPENINDIRECT: {
        GdiPen pen;
        pen.style = r.u16();
        // Width is the first of the two width values, made non-negative; the second value is read
        // and dropped.
        pen.width = std::abs(double(r.i16()));
        r.i16();
        pen.color = r.u32();
        m_objects.insertLowestFree(pen);
        break;
    }
    case META_CREATEBRUSHINDIRECT: {
        GdiBrush brush;
        brush.style = r.u16();
        brush.color = r.u32();
        brush.hatch = r.u16();
        // Every style other than null and hatched, patterns included, becomes solid in the colour
        // read.
        if (brush.style != BS_NULL && brush.style != BS_HATCHED) brush.style = BS_SOLID;
        m_objects.insertLowestFree(brush);
        break;
    }
    case META_CREATEFONTINDIRECT: m_objects.insertLowestFree(readFont(r)); break;
    case META_CREATEPALETTE: {
        r.u16();  // version
        const std::size_t count = r.u16();
        // Each entry needs four bytes. Its top byte is masked off, which keeps the 24-bit colour.
        require(count <= r.remaining() / 4, "palette outside the record");
        auto palette = std::make_shared<GdiPalette>();
        for (std::size_t i = 0; i < count; ++i) palette->entries.push_back(r.u32() & 0xFFFFFF);
        m_objects.insertLowestFree(palette);
        break;
    }
    case META_SETPALENTRIES: {
        const std::size_t start = r.u16();
        const std::size_t count = r.u16();
        require(count <= r.remaining() / 4, "palette outside the record");
        // The size check comes first, so a bad count fails the file even when the default palette
        // is selected.
        if (s.palette == defaultPalette()) break;  // the stock palette does not change
        auto& entries = s.palette->entries;
        for (std::size_t i = 0; i < count; ++i) {
            const ColorRef color = r.u32() & 0xFFFFFF;
            // Entries past the palette's current size are ignored; the palette is not grown here.
            if (start + i < entries.size()) entries[start + i] = color;
        }
        break;
    }
    case META_RESIZEPALETTE:
        // The new size is capped at 1024 entries. Entries added by resize are zero.
        if (s.palette != defaultPalette()) s.palette->entries.resize(std::min<std::size_t>(r.u16(), 1024));
        break;
    case META_CREATEREGION: m_objects.insertLowestFree(readRegion(r)); break;
    case META_CREATEPATTERNBRUSH: m_objects.insertLowestFree(readBitmap16Brush(r)); break;
    case META_DIBCREATEPATTERNBRUSH: m_objects.insertLowestFree(readDibBrush(r, c)); break;
    case META_POLYGON:
    case META_POLYLINE: {
        // The count is read first; readPoints then checks it against the bytes that follow.
        const QPolygonF points = readPoints(r, r.u16(), c);
        if (record.function == META_POLYGON) c.polygon(points);
        else c.polyline(points);
        break;
    }
    case META_POLYPOLYGON: {
        const std::size_t polygons = r.u16();
        // Two bytes per polygon count must remain before the counts vector is allocated.
        // readPoints then checks and charges each polygon's points separately.
        require(polygons <= r.remaining() / 2, "polygon counts outside the record");
        std::vector<std::size_t> counts(polygons);
        for (std::size_t& n : counts) n = r.u16();
        std::vector<QPolygonF> all;
        all.reserve(polygons);
        for (std::size_t n : counts) all.push_back(readPoints(r, n, c));
        c.polyPolygon(all);
        break;
    }
    case META_RECTANGLE: c.rectangle(readRectReversed(r)); break;
    case META_ELLIPSE: c.ellipse(readRectReversed(r)); break;
    case META_ROUNDRECT: {
        // The corner ellipse's height and width come before the reversed rectangle.
        const double height = r.i16();
        const double width = r.i16();
        c.roundRect(readRectReversed(r), QSizeF(width, height));
        break;
    }
    case META_ARC:
    case META_PIE:
    case META_CHORD: {
        // The end point, the start point and then the box are stored in reverse of the call's
        // argument order.
        const QPointF end = readPointYX(r);
        const QPointF start = readPointYX(r);
        const QRectF box = readRectReversed(r);
        const auto kind = record.function == META_ARC   ? GdiContext::ArcKind::Arc
                          : record.function == META_PIE ? GdiContext::ArcKind::Pie
                                                        : GdiContext::ArcKind::Chord;
        c.arc(box, start, end, kind);
        break;
    }
    case META_SETPIXEL: {
        // The colour comes before the point in this record.
        const ColorRef color = r.u32();
        c.setPixel(readPointYX(r), color);
        break;
    }
    case META_PATBLT: {
        // Stores a 32-bit raster operation, then height, width, y and x of the destination.
        const std::uint32_t rop = r.u32();
        const double height = r.i16();
        const double width = r.i16();
        const QPointF p = readPointYX(r);
        c.patBlt(QRectF(p.x(), p.y(), width, height), rop);
        break;
    }
    case META_TEXTOUT: text(r, false); break;
    case META_EXTTEXTOUT: text(r, true); break;
    case META_BITBLT:
    case META_STRETCHBLT:
    case META_DIBBITBLT:
    case META_DIBSTRETCHBLT:
    case META_STRETCHDIB:
    case META_SETDIBTODEV: blit(record); break;
    default: break;  // records without an effect on the picture, or not supported
    }
}

// An empty index is ignored. Every object other than a region, including palettes selected through
// SELECTPALETTE, goes to GdiContext::select.
void WmfPlayer::selectObject(std::size_t index) {
    const GdiObject* object = m_objects.get(index);
    if (!object) return;
    // Selecting a region makes it the clip, as SelectClipRgn does.
    if (const auto* region = std::get_if<GdiRegion>(object))
        m_context.selectClipRegion(&region->rects, RGN_COPY);
    else
        m_context.select(*object);
}

// TEXTOUT stores the length, the string, a pad byte for an odd length, then y and x. EXTTEXTOUT
// stores y, x, length and options, then a rectangle only when ETO_OPAQUE or ETO_CLIPPED is set,
// then the string and padding, and finally optional advances, one per byte.
void WmfPlayer::text(ByteReader r, bool extended) {
    TextRun run;
    std::size_t length = 0;
    if (extended) {
        run.reference = readPointYX(r);
        length = r.u16();
        run.options = r.u16();
        if (run.options & (ETO_OPAQUE | ETO_CLIPPED)) {
            const double left = r.i16(), top = r.i16(), right = r.i16(), bottom = r.i16();
            // This rectangle is stored left, top, right, bottom, unlike the reversed rectangles
            // read elsewhere.
            run.rect = QRectF(QPointF(left, top), QPointF(right, bottom));
        }
    } else {
        length = r.u16();
    }
    ByteReader bytes = r.take(length);
    // Strings are padded to whole words. The remaining() check lets a record that ends right after
    // an odd-length string still play.
    if (length % 2 && r.remaining() > 0) r.skip(1);
    if (extended) {
        // Advances follow the string when the record has room for them.
        if (r.remaining() >= 2 * length) {
            run.dx.reserve(length);
            for (std::size_t i = 0; i < length; ++i) run.dx.push_back(r.i16());
        }
    } else {
        run.reference = readPointYX(r);
    }
    // One unit of work is charged per string byte before decoding.
    m_context.charge(std::int64_t(length));
    run.text = decodeAnsiText(bytes.data(), bytes.size(), m_context.state().font.charSet);
    // Advances are per byte; a multi-byte code page gives fewer characters: keep the font's.
    if (run.text.size() != qsizetype(length)) run.dx.clear();
    m_context.textOut(run);
}

// Reads the differing parameter layouts of six blit records into a DibTransfer. Records without a
// source become pattern fills, BITBLT and STRETCHBLT with a bitmap draw nothing, and the other
// records draw the DIB that follows their fixed parameters.
void WmfPlayer::blit(const Record& record) {
    ByteReader r = record.params;
    // A record exactly (function >> 8) + 3 words long carries no bitmap. For example, a BITBLT
    // (0x0922) of 12 words is a source-less fill.
    const bool noSource = hasNoSource(record);
    DibTransfer t;
    t.rop = r.u32();
    double srcW = 0, srcH = 0, srcX = 0, srcY = 0, dstW = 0, dstH = 0;
    switch (record.function) {
    case META_BITBLT:
    case META_DIBBITBLT:
        srcY = r.i16();
        srcX = r.i16();
        // The source-less layout carries one extra word at this point, which is read and dropped.
        if (noSource) r.i16();
        dstH = srcH = r.i16();
        dstW = srcW = r.i16();
        break;
    case META_STRETCHBLT:
    case META_DIBSTRETCHBLT:
    case META_STRETCHDIB:
        // STRETCHDIB puts a colour usage word right after the raster operation and, like
        // SETDIBTODEV, sets sourceFromBottom.
        if (record.function == META_STRETCHDIB) {
            t.colorUsage = r.u16();
            t.sourceFromBottom = true;
        }
        srcH = r.i16();
        srcW = r.i16();
        srcY = r.i16();
        srcX = r.i16();
        if (noSource && record.function != META_STRETCHDIB) r.i16();
        dstH = r.i16();
        dstW = r.i16();
        break;
    case META_SETDIBTODEV: {
        // Laid out differently: colour usage, scans, then source and destination.
        r.seek(0);
        t.colorUsage = r.u16();
        t.scanCount = r.u16();
        t.firstScan = r.u16();
        srcY = r.i16();
        srcX = r.i16();
        dstH = srcH = r.i16();
        dstW = srcW = r.i16();
        t.sourceFromBottom = true;
        t.rop = SRCCOPY;
        break;
    }
    default: return;
    }
    // Every layout ends its fixed part with the destination point, stored y first.
    const QPointF dest = readPointYX(r);
    t.dest = QRectF(dest.x(), dest.y(), dstW, dstH);
    t.source = QRectF(srcX, srcY, srcW, srcH);
    // STRETCHDIB and SETDIBTODEV always go on to their DIB, so only the other four records can
    // fall back to a pattern fill.
    if (noSource && record.function != META_STRETCHDIB && record.function != META_SETDIBTODEV) {
        m_context.patBlt(t.dest, t.rop);
        return;
    }
    if (record.function == META_BITBLT || record.function == META_STRETCHBLT)
        return;  // device-dependent bitmaps of Windows 2 and 3.0 are not drawn
    // All bytes left in the record are the packed DIB.
    drawRecordDib(m_context, r.take(r.remaining()), t);
}

}  // namespace

// The placeable key alone accepts the data. Otherwise the 18-byte header must hold type 1 or 2,
// nine header words and one of two accepted values in its third word.
bool looksLikeWmf(const ByteReader& file) {
    if (file.size() >= 4 && file.u32At(0) == kPlaceableKey) return true;
    if (file.size() < kHeaderSize) return false;
    const std::uint16_t type = file.u16At(0);
    const std::uint16_t headerWords = file.u16At(2);
    const std::uint16_t version = file.u16At(4);
    return (type == 1 || type == 2) && headerWords == 9 && (version == 0x0100 || version == 0x0300);
}

// A placeable file takes its bounds and units per inch from the placeable header. Any other file
// scans its records for its first window origin and extent, and unitsPerInch stays kPictureDpi so
// that one unit is one pixel. In both cases the plain header follows and gives the object count
// and where the records start.
WmfLayout readWmfLayout(const ByteReader& file) {
    WmfLayout layout;
    std::size_t header = 0;
    bool placeable = file.size() >= 4 && file.u32At(0) == kPlaceableKey;
    QRectF bounds;
    double unitsPerInch = kPictureDpi;
    if (placeable) {
        ByteReader r = file.sub(0, kPlaceableSize);
        r.skip(6);
        const double left = r.i16(), top = r.i16(), right = r.i16(), bottom = r.i16();
        unitsPerInch = r.u16();
        // Zero units per inch would divide by zero when the pixel size is computed below.
        require(unitsPerInch > 0, "placeable header without units");
        // normalized swaps reversed corners, so a box given right-to-left still has a positive
        // width.
        bounds = QRectF(QPointF(left, top), QPointF(right, bottom)).normalized();
        header = kPlaceableSize;
    }
    ByteReader r = file.sub(header, kHeaderSize);
    const std::uint16_t type = r.u16();
    const std::uint16_t headerWords = r.u16();
    // Unlike looksLikeWmf, this does not check the header's third word.
    require((type == 1 || type == 2) && headerWords == 9, "not a metafile header");
    r.skip(2 + 4);  // version, size
    layout.objectCount = r.u16();
    layout.recordsOffset = header + kHeaderSize;

    QPointF windowOrg, windowExt;
    if (!placeable) {
        // The size is the first window extent, one unit a pixel, at the first window origin.
        bool haveOrg = false, haveExt = false;
        // This pass stops as soon as both values are found. A file without them is walked to its
        // end record, so a broken record there fails here, before playing starts.
        forEachRecord(file, layout.recordsOffset, [&](const Record& record) {
            ByteReader p = record.params;
            if (record.function == META_SETWINDOWORG && !haveOrg) {
                windowOrg = readPointYX(p);
                haveOrg = true;
            } else if (record.function == META_SETWINDOWEXT && !haveExt) {
                windowExt = readPointYX(p);
                // An extent with a zero side is ignored, so a later extent that is nonzero on both
                // axes is used instead.
                haveExt = windowExt.x() != 0 && windowExt.y() != 0;
            }
            return !(haveOrg && haveExt);
        });
        require(haveExt, "metafile without a size");
        // Negative extents, meaning flipped axes, count by their absolute size here. Their signed
        // values are kept for playWmf.
        bounds = QRectF(windowOrg, QSizeF(std::abs(windowExt.x()), std::abs(windowExt.y())));
    }
    require(bounds.width() > 0 && bounds.height() > 0, "metafile without a size");
    // The pixel size scales by 96 / unitsPerInch. A placeable box of 1440 x 720 at 1440 units per
    // inch gives 96 x 48, before pictureSize applies its limits.
    layout.frame.size = pictureSize(bounds.width() * kPictureDpi / unitsPerInch,
                                    bounds.height() * kPictureDpi / unitsPerInch);
    layout.frame.deviceBounds = bounds;
    // At 1440 units per inch this is about 56.69 units per mm. Without a placeable header it is 96
    // / 25.4, about 3.78.
    const double perMm = unitsPerInch / kMmPerInch;
    layout.frame.deviceUnitsPerMm = QPointF(perMm, perMm);
    // Remember the signed window of a file without the placeable header (see playWmf).
    layout.initialWindowOrg = placeable ? bounds.topLeft() : windowOrg;
    layout.initialWindowExt =
        placeable ? QPointF(bounds.width(), bounds.height()) : windowExt;
    return layout;
}

void playWmf(const ByteReader& file, const WmfLayout& layout, GdiContext& context) {
    // The records draw as if played into the picture's rectangle in the anisotropic mode: the
    // viewport is the picture's device rectangle and the window starts as the same rectangle
    // (a placeable file) or as the file's own first window, so a file that sets only its
    // window is scaled onto the picture.
    const QRectF& bounds = layout.frame.deviceBounds;
    // The mapping is set before the player exists, so the very first record already draws through
    // it.
    context.setMapMode(MM_ANISOTROPIC);
    context.setViewportOrg(bounds.topLeft());
    context.setViewportExt(QPointF(bounds.width(), bounds.height()));
    context.setWindowOrg(layout.initialWindowOrg);
    context.setWindowExt(layout.initialWindowExt);
    // The object table takes the size from the header. Records reach objects only through indices
    // into this table.
    WmfPlayer player(context, layout.objectCount);
    forEachRecord(file, layout.recordsOffset, [&](const Record& record) {
        player.play(record);
        return true;
    });
}

}  // namespace picture::metafile
