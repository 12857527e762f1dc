/*
 * Builds WMF and EMF byte streams in memory, little-endian, through put16, put32 and putFloat.
 * makeDib produces a packed DIB whose colour count dibInfoSize reads back, so that stretchDib,
 * alphaBlend and dibPatternBrush can split header from pixels. Each writer keeps one growing
 * buffer: construction writes a header whose size fields are left zero, every chained call appends
 * a record and updates the running counters, and finish() copies the buffer, appends the end
 * record and patches the sizes into the copy. Because finish() is const, it can be called more
 * than once, and records added afterwards land in later results.
 */
#pragma once

// Writers of small Windows metafiles (WMF) and enhanced metafiles (EMF) for tests: each call
// appends one record, byte by byte, with its arguments in the order of the GDI call; finish()
// adds the end record and fills in the header's sizes.

#include <cstdint>
#include <algorithm>
#include <array>
#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

using Bytes = std::vector<std::uint8_t>;

// Keeps only the low 16 bits, low byte first, so negative values come out in two's complement: −20
// is written as 0xEC, 0xFF.
inline void put16(Bytes& b, int v) {
    b.push_back(std::uint8_t(v & 0xFF));
    b.push_back(std::uint8_t(v >> 8 & 0xFF));
}
// Takes a 64-bit value so that both unsigned colours and negative coordinates fit; −1 becomes four
// 0xFF bytes.
inline void put32(Bytes& b, std::int64_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(std::uint8_t(v >> (8 * i) & 0xFF));
}
// Writes the float's IEEE bit pattern, for example 1.0f as 0x3F800000.
inline void putFloat(Bytes& b, float f) {
    std::uint32_t bits;
    std::memcpy(&bits, &f, 4);
    put32(b, bits);
}

// A Windows colour value: red in the low byte.
constexpr std::uint32_t colorRef(int r, int g, int b) {
    // colorRef(255, 0, 0) is 0x0000FF and colorRef(0, 0, 255) is 0xFF0000.
    return std::uint32_t(r) | std::uint32_t(g) << 8 | std::uint32_t(b) << 16;
}

// A bottom-up BITMAPINFOHEADER DIB (header, colour table, rows) of `width` x `height` pixels at
// `bits` bits per pixel. `pixel(x, y)` gives the value of the pixel at (x, y), y from the top:
// a colour index for 1, 4 and 8 bits, 0x00RRGGBB for 24 and 0xAARRGGBB for 32.
template <typename Pixel>
Bytes makeDib(int width, int height, int bits, const std::vector<std::uint32_t>& palette,
              Pixel pixel, bool topDown = false) {
    Bytes b;
    put32(b, 40);
    put32(b, width);
    // A negative height marks a top-down DIB.
    put32(b, topDown ? -height : height);
    put16(b, 1);
    put16(b, bits);
    put32(b, 0);  // BI_RGB
    put32(b, 0);
    put32(b, 0);
    put32(b, 0);
    // The palette size goes into the colour-count field at byte 32, which is where dibInfoSize
    // reads it.
    put32(b, std::int64_t(palette.size()));
    put32(b, 0);
    for (std::uint32_t c : palette) put32(b, c);  // 0x00RRGGBB is B, G, R, 0 in memory
    // Each row is padded to a multiple of 4 bytes: 3 pixels at 24 bits need 9 bytes and get 12,
    // and 5 pixels at 1 bit get 4.
    const int stride = (width * bits + 31) / 32 * 4;
    for (int row = 0; row < height; ++row) {
        // Bottom-up files store the last picture row first, so row 0 of the file holds y = height
        // − 1.
        const int y = topDown ? row : height - 1 - row;
        Bytes line(std::size_t(stride), 0);
        for (int x = 0; x < width; ++x) {
            const std::uint32_t v = pixel(x, y);
            switch (bits) {
            // The leftmost pixel takes the highest bit, so x = 0 sets bit 7 of byte 0.
            case 1: line[std::size_t(x / 8)] |= std::uint8_t((v & 1) << (7 - x % 8)); break;
            // Even x fills the high nibble and odd x the low one.
            case 4: line[std::size_t(x / 2)] |= std::uint8_t((v & 15) << (x % 2 ? 0 : 4)); break;
            case 8: line[std::size_t(x)] = std::uint8_t(v); break;
            case 24:
            case 32: {
                // Writing the low byte of 0x00RRGGBB first stores blue, green, red, the byte order
                // a DIB expects.
                const std::size_t at = std::size_t(x) * std::size_t(bits / 8);
                line[at] = std::uint8_t(v & 0xFF);
                line[at + 1] = std::uint8_t(v >> 8 & 0xFF);
                line[at + 2] = std::uint8_t(v >> 16 & 0xFF);
                if (bits == 32) line[at + 3] = std::uint8_t(v >> 24);  // alpha, for AlphaBlend
                break;
            }
            }
        }
        b.insert(b.end(), line.begin(), line.end());
    }
    return b;
}

// Size of the header and colour table of a DIB made by makeDib.
inline std::size_t dibInfoSize(const Bytes& dib) {
    // Only correct for DIBs whose colour count is filled in, as makeDib does; a two-colour palette
    // gives 40 + 8 = 48 bytes.
    const std::uint32_t colors = dib[32] | dib[33] << 8 | dib[34] << 16 | std::uint32_t(dib[35]) << 24;
    return 40 + 4 * std::size_t(colors);
}

class WmfWriter {
public:
    // A placeable file showing the bounding box at `inch` units per inch.
    static WmfWriter placeable(int left, int top, int right, int bottom, int inch) {
        WmfWriter w;
        // The placeable header takes 22 bytes before the standard header starts.
        put32(w.m_bytes, 0x9AC6CDD7);
        put16(w.m_bytes, 0);
        put16(w.m_bytes, left);
        put16(w.m_bytes, top);
        put16(w.m_bytes, right);
        put16(w.m_bytes, bottom);
        put16(w.m_bytes, inch);
        put32(w.m_bytes, 0);
        int checksum = 0;
        // The checksum is the XOR of the first ten 16-bit words, that is of every placeable field
        // written before it.
        for (int i = 0; i < 10; ++i) checksum ^= w.m_bytes[2 * i] | w.m_bytes[2 * i + 1] << 8;
        put16(w.m_bytes, checksum);
        // The standard header then starts at offset 22, which header() records for finish().
        w.header();
        return w;
    }
    // A file without the placeable header.
    static WmfWriter plain() {
        WmfWriter w;
        w.header();
        return w;
    }

    // A record with 16-bit parameters as stored (already in the file's reversed order).
    WmfWriter& record(int function, std::initializer_list<int> words) {
        Bytes params;
        for (int v : words) put16(params, v);
        return bytes(function, params);
    }
    WmfWriter& bytes(int function, const Bytes& params) {
        // The size counts 16-bit words, including the 3 words of size and function: 8 parameter
        // bytes give 7 and 5 bytes round up to 6.
        const std::size_t size = 3 + (params.size() + 1) / 2;
        put32(m_bytes, std::int64_t(size));
        put16(m_bytes, function);
        m_bytes.insert(m_bytes.end(), params.begin(), params.end());
        if (params.size() % 2) m_bytes.push_back(0);
        // Kept for the header's largest-record field, filled in by finish().
        m_maxRecord = std::max(m_maxRecord, size);
        return *this;
    }

    WmfWriter& setMapMode(int mode) { return record(0x0103, {mode}); }
    // WMF stores y before x, so the coordinates are swapped on the way in.
    WmfWriter& setWindowOrg(int x, int y) { return record(0x020B, {y, x}); }
    WmfWriter& setWindowExt(int x, int y) { return record(0x020C, {y, x}); }
    WmfWriter& setViewportOrg(int x, int y) { return record(0x020D, {y, x}); }
    WmfWriter& setViewportExt(int x, int y) { return record(0x020E, {y, x}); }
    WmfWriter& saveDc() { return record(0x001E, {}); }
    WmfWriter& restoreDc(int n) { return record(0x0127, {n}); }
    WmfWriter& setBkMode(int mode) { return record(0x0102, {mode}); }
    // The colour is split into two words: red and green in the first, blue in the second.
    WmfWriter& setBkColor(std::uint32_t c) { return record(0x0201, {int(c & 0xFFFF), int(c >> 16)}); }
    WmfWriter& setTextColor(std::uint32_t c) { return record(0x0209, {int(c & 0xFFFF), int(c >> 16)}); }
    WmfWriter& setTextAlign(int align) { return record(0x012E, {align}); }
    WmfWriter& setPolyFillMode(int mode) { return record(0x0106, {mode}); }
    WmfWriter& setRop2(int rop) { return record(0x0104, {rop}); }
    WmfWriter& selectObject(int index) { return record(0x012D, {index}); }
    WmfWriter& deleteObject(int index) { return record(0x01F0, {index}); }
    // The pen's width is given once; the word after it is written as 0.
    WmfWriter& createPen(int style, int width, std::uint32_t c) {
        return record(0x02FA, {style, width, 0, int(c & 0xFFFF), int(c >> 16)});
    }
    WmfWriter& createBrush(int style, std::uint32_t c, int hatch = 0) {
        return record(0x02FC, {style, int(c & 0xFFFF), int(c >> 16), hatch});
    }
    // Escapement is written into two consecutive fields, and the eight zero bytes fill the
    // byte-sized fields before the face name.
    WmfWriter& createFont(int height, const std::string& face, int weight = 400, int escapement = 0) {
        Bytes p;
        put16(p, height);
        put16(p, 0);
        put16(p, escapement);
        put16(p, escapement);
        put16(p, weight);
        for (int i = 0; i < 8; ++i) p.push_back(0);
        std::string name = face;
        // The face is padded with zeros, or cut, to exactly 32 bytes.
        name.resize(32, '\0');
        p.insert(p.end(), name.begin(), name.end());
        return bytes(0x02FB, p);
    }
    WmfWriter& createPalette(const std::vector<std::uint32_t>& colors) {
        Bytes p;
        // The palette starts with the word 0x300 and the entry count, followed by one 4-byte entry
        // per colour.
        put16(p, 0x300);
        put16(p, int(colors.size()));
        for (std::uint32_t c : colors) put32(p, c);
        return bytes(0x00F7, p);
    }
    WmfWriter& selectPalette(int index) { return record(0x0234, {index}); }
    WmfWriter& rectangle(int l, int t, int r, int b) { return record(0x041B, {b, r, t, l}); }
    WmfWriter& ellipse(int l, int t, int r, int b) { return record(0x0418, {b, r, t, l}); }
    WmfWriter& roundRect(int l, int t, int r, int b, int w, int h) {
        return record(0x061C, {h, w, b, r, t, l});
    }
    WmfWriter& arcLike(int function, int l, int t, int r, int b, int x1, int y1, int x2, int y2) {
        // The eight values are stored in reverse of the call's order, as in the other WMF shape
        // records.
        return record(function, {y2, x2, y1, x1, b, r, t, l});
    }
    WmfWriter& pie(int l, int t, int r, int b, int x1, int y1, int x2, int y2) {
        return arcLike(0x081A, l, t, r, b, x1, y1, x2, y2);
    }
    WmfWriter& chord(int l, int t, int r, int b, int x1, int y1, int x2, int y2) {
        return arcLike(0x0830, l, t, r, b, x1, y1, x2, y2);
    }
    WmfWriter& arc(int l, int t, int r, int b, int x1, int y1, int x2, int y2) {
        return arcLike(0x0817, l, t, r, b, x1, y1, x2, y2);
    }
    WmfWriter& moveTo(int x, int y) { return record(0x0214, {y, x}); }
    WmfWriter& lineTo(int x, int y) { return record(0x0213, {y, x}); }
    // Unlike the fixed records, point lists keep x before y and keep their own order, after a
    // leading count.
    WmfWriter& poly(int function, const std::vector<std::pair<int, int>>& points) {
        Bytes p;
        put16(p, int(points.size()));
        for (auto [x, y] : points) {
            put16(p, x);
            put16(p, y);
        }
        return bytes(function, p);
    }
    WmfWriter& polygon(const std::vector<std::pair<int, int>>& points) { return poly(0x0324, points); }
    WmfWriter& polyline(const std::vector<std::pair<int, int>>& points) { return poly(0x0325, points); }
    // The layout is the polygon count, then each polygon's point count, then all points one
    // polygon after another.
    WmfWriter& polyPolygon(const std::vector<std::vector<std::pair<int, int>>>& polygons) {
        Bytes p;
        put16(p, int(polygons.size()));
        for (const auto& poly : polygons) put16(p, int(poly.size()));
        for (const auto& poly : polygons)
            for (auto [x, y] : poly) {
                put16(p, x);
                put16(p, y);
            }
        return bytes(0x0538, p);
    }
    WmfWriter& intersectClipRect(int l, int t, int r, int b) { return record(0x0416, {b, r, t, l}); }
    WmfWriter& excludeClipRect(int l, int t, int r, int b) { return record(0x0415, {b, r, t, l}); }
    WmfWriter& textOut(int x, int y, const std::string& text) {
        Bytes p;
        put16(p, int(text.size()));
        p.insert(p.end(), text.begin(), text.end());
        // The text is padded to an even length so the coordinates that follow stay word-aligned.
        if (text.size() % 2) p.push_back(0);
        put16(p, y);
        put16(p, x);
        return bytes(0x0521, p);
    }
    WmfWriter& extTextOut(int x, int y, int options, std::initializer_list<int> rect,
                          const std::string& text, const std::vector<int>& dx = {}) {
        Bytes p;
        put16(p, y);
        put16(p, x);
        put16(p, int(text.size()));
        put16(p, options);
        // Rectangle words are written only when the caller passes them, so an empty list leaves
        // them out of the record.
        for (int v : rect) put16(p, v);
        p.insert(p.end(), text.begin(), text.end());
        if (text.size() % 2) p.push_back(0);
        // Advances come after the padded text, one word per character.
        for (int d : dx) put16(p, d);
        return bytes(0x0A32, p);
    }
    // StretchDIBits of a whole DIB onto (x, y, w, h).
    WmfWriter& stretchDib(int x, int y, int w, int h, const Bytes& dib, int srcW, int srcH,
                          std::uint32_t rop = 0x00CC0020) {
        Bytes p;
        // The raster operation is a 32-bit value that fills the first two words.
        put32(p, rop);
        put16(p, 0);  // DIB_RGB_COLORS
        put16(p, srcH);
        put16(p, srcW);
        // The two zeros are the source origin, so the whole DIB is drawn.
        put16(p, 0);
        put16(p, 0);
        put16(p, h);
        put16(p, w);
        put16(p, y);
        put16(p, x);
        p.insert(p.end(), dib.begin(), dib.end());
        // The DIB is copied in whole, header and colour table included.
        return bytes(0x0F43, p);
    }
    WmfWriter& dibPatternBrush(const Bytes& dib) {
        Bytes p;
        put16(p, 5);  // BS_DIBPATTERN
        put16(p, 0);
        p.insert(p.end(), dib.begin(), dib.end());
        return bytes(0x0142, p);
    }

    // The file with its end record; the header's sizes filled in.
    Bytes finish() const {
        Bytes out = m_bytes;
        // The end record is 3 words with function 0.
        put32(out, 3);
        put16(out, 0);
        // The file size counts words from the standard header, leaving out the placeable header.
        const std::size_t words = (out.size() - m_headerAt) / 2;
        // Bytes 6 to 9 of the standard header get the size, 10 and 11 the object count and 12 to
        // 15 the largest record.
        for (int i = 0; i < 4; ++i) out[m_headerAt + 6 + std::size_t(i)] = std::uint8_t(words >> (8 * i));
        out[m_headerAt + 10] = std::uint8_t(m_objects & 0xFF);
        out[m_headerAt + 11] = std::uint8_t(m_objects >> 8);
        for (int i = 0; i < 4; ++i)
            out[m_headerAt + 12 + std::size_t(i)] = std::uint8_t(m_maxRecord >> (8 * i));
        return out;
    }
    // Overrides the object count written into the header, which is 16 unless set here.
    WmfWriter& objects(int count) {
        m_objects = count;
        return *this;
    }

private:
    void header() {
        m_headerAt = m_bytes.size();
        // The size, object count and largest-record fields are written as zeros here and patched
        // by finish().
        put16(m_bytes, 1);
        put16(m_bytes, 9);
        put16(m_bytes, 0x0300);
        put32(m_bytes, 0);
        put16(m_bytes, 0);
        put32(m_bytes, 0);
        put16(m_bytes, 0);
    }

    Bytes m_bytes;
    std::size_t m_headerAt = 0;
    // Starts at 3, the size of the end record that finish() adds.
    std::size_t m_maxRecord = 3;
    int m_objects = 16;
};

class EmfWriter {
public:
    // A file whose frame is (0, 0, widthMm100, heightMm100) hundredths of a millimetre, on a
    // reference device of `devicePixels` pixels over `deviceMm` millimetres (both square).
    EmfWriter(int widthMm100, int heightMm100, int devicePixels = 960, int deviceMm = 254,
              int handles = 16) {
        // The header record is 108 bytes; its fields up to the byte and record counts place those
        // counts at offsets 48 and 52, where finish() patches them.
        put32(m_bytes, 1);
        put32(m_bytes, 108);
        for (int v : {0, 0, 0, 0}) put32(m_bytes, v);  // bounds
        for (int v : {0, 0, widthMm100, heightMm100}) put32(m_bytes, v);
        put32(m_bytes, 0x464D4520);
        put32(m_bytes, 0x10000);
        put32(m_bytes, 0);  // bytes
        put32(m_bytes, 0);  // records
        put16(m_bytes, handles);
        put16(m_bytes, 0);
        put32(m_bytes, 0);
        put32(m_bytes, 0);
        put32(m_bytes, 0);
        put32(m_bytes, devicePixels);
        put32(m_bytes, devicePixels);
        put32(m_bytes, deviceMm);
        put32(m_bytes, deviceMm);
        put32(m_bytes, 0);
        put32(m_bytes, 0);
        put32(m_bytes, 0);
        // Micrometres are the millimetre size times 1000, for example 254000.
        put32(m_bytes, deviceMm * 1000);
        put32(m_bytes, deviceMm * 1000);
        // The header counts as the first record.
        m_records = 1;
    }

    // A record of 32-bit parameters.
    EmfWriter& record(int type, std::initializer_list<std::int64_t> values) {
        Bytes p;
        for (std::int64_t v : values) put32(p, v);
        return bytes(type, p);
    }
    EmfWriter& bytes(int type, const Bytes& params) {
        put32(m_bytes, type);
        // The size includes the 8 bytes of type and size, with parameters rounded up to 4 bytes: 6
        // parameter bytes give 16.
        put32(m_bytes, std::int64_t(8 + (params.size() + 3) / 4 * 4));
        m_bytes.insert(m_bytes.end(), params.begin(), params.end());
        while (m_bytes.size() % 4) m_bytes.push_back(0);
        ++m_records;
        return *this;
    }

    EmfWriter& setMapMode(int mode) { return record(17, {mode}); }
    EmfWriter& setWindowExt(int x, int y) { return record(9, {x, y}); }
    EmfWriter& setWindowOrg(int x, int y) { return record(10, {x, y}); }
    EmfWriter& setViewportExt(int x, int y) { return record(11, {x, y}); }
    EmfWriter& setViewportOrg(int x, int y) { return record(12, {x, y}); }
    EmfWriter& saveDc() { return record(33, {}); }
    EmfWriter& restoreDc(int n) { return record(34, {n}); }
    EmfWriter& setBkMode(int mode) { return record(18, {mode}); }
    EmfWriter& setBkColor(std::uint32_t c) { return record(25, {c}); }
    EmfWriter& setTextColor(std::uint32_t c) { return record(24, {c}); }
    EmfWriter& setTextAlign(int align) { return record(22, {align}); }
    EmfWriter& setPolyFillMode(int mode) { return record(19, {mode}); }
    // Takes an unsigned value so that handles with the high bit set, like the stock objects in the
    // shape tests, fit.
    EmfWriter& selectObject(std::uint32_t index) { return record(37, {index}); }
    EmfWriter& deleteObject(int index) { return record(40, {index}); }
    // Unlike WMF, EMF objects name their slot explicitly, which later selectObject calls must
    // match.
    EmfWriter& createPen(int index, int style, int width, std::uint32_t c) {
        return record(38, {index, style, width, 0, c});
    }
    EmfWriter& createBrush(int index, int style, std::uint32_t c, int hatch = 0) {
        return record(39, {index, style, c, hatch});
    }
    EmfWriter& createFont(int index, int height, const std::u16string& face, int weight = 400,
                          int escapement = 0) {
        Bytes p;
        put32(p, index);
        put32(p, height);
        put32(p, 0);
        put32(p, escapement);
        put32(p, escapement);
        put32(p, weight);
        for (int i = 0; i < 8; ++i) p.push_back(0);
        std::u16string name = face;
        name.resize(32, u'\0');
        // The face is written as 32 UTF-16 units, 64 bytes, padded with zeros or cut.
        for (char16_t c : name) put16(p, c);
        return bytes(82, p);
    }
    EmfWriter& setWorldTransform(float m11, float m12, float m21, float m22, float dx, float dy) {
        Bytes p;
        // The six values are written in the order given, as the elements of the transform.
        for (float f : {m11, m12, m21, m22, dx, dy}) putFloat(p, f);
        return bytes(35, p);
    }
    EmfWriter& rectangle(int l, int t, int r, int b) { return record(43, {l, t, r, b}); }
    EmfWriter& ellipse(int l, int t, int r, int b) { return record(42, {l, t, r, b}); }
    EmfWriter& roundRect(int l, int t, int r, int b, int w, int h) {
        return record(44, {l, t, r, b, w, h});
    }
    EmfWriter& pie(int l, int t, int r, int b, int x1, int y1, int x2, int y2) {
        return record(47, {l, t, r, b, x1, y1, x2, y2});
    }
    EmfWriter& chord(int l, int t, int r, int b, int x1, int y1, int x2, int y2) {
        return record(46, {l, t, r, b, x1, y1, x2, y2});
    }
    EmfWriter& moveTo(int x, int y) { return record(27, {x, y}); }
    EmfWriter& lineTo(int x, int y) { return record(54, {x, y}); }
    // Polygon (3), polyline (4), polylineTo (6), polybezier (2) ... in 32-bit points; the
    // 16-bit variants with `small`.
    EmfWriter& poly(int type, const std::vector<std::pair<int, int>>& points, bool small = false) {
        Bytes p;
        for (int i = 0; i < 4; ++i) put32(p, 0);  // bounds
        put32(p, std::int64_t(points.size()));
        for (auto [x, y] : points) {
            if (small) {
                put16(p, x);
                put16(p, y);
            } else {
                put32(p, x);
                put32(p, y);
            }
        }
        return bytes(type, p);
    }
    EmfWriter& polygon(const std::vector<std::pair<int, int>>& points, bool small = false) {
        return poly(small ? 86 : 3, points, small);
    }
    EmfWriter& polyline(const std::vector<std::pair<int, int>>& points, bool small = false) {
        return poly(small ? 87 : 4, points, small);
    }
    // The layout is zero bounds, polygon count, total point count, per-polygon counts and then the
    // points; the nested squares give 2, 8, 4, 4.
    EmfWriter& polyPolygon(const std::vector<std::vector<std::pair<int, int>>>& polygons,
                           bool small = false) {
        Bytes p;
        for (int i = 0; i < 4; ++i) put32(p, 0);
        put32(p, std::int64_t(polygons.size()));
        std::size_t total = 0;
        for (const auto& poly : polygons) total += poly.size();
        put32(p, std::int64_t(total));
        for (const auto& poly : polygons) put32(p, std::int64_t(poly.size()));
        for (const auto& poly : polygons)
            for (auto [x, y] : poly) {
                if (small) {
                    put16(p, x);
                    put16(p, y);
                } else {
                    put32(p, x);
                    put32(p, y);
                }
            }
        return bytes(small ? 91 : 8, p);
    }
    EmfWriter& beginPath() { return record(59, {}); }
    EmfWriter& endPath() { return record(60, {}); }
    EmfWriter& closeFigure() { return record(61, {}); }
    // The path records carry a zero bounds rectangle.
    EmfWriter& fillPath() { return record(62, {0, 0, 0, 0}); }
    EmfWriter& strokePath() { return record(64, {0, 0, 0, 0}); }
    EmfWriter& selectClipPath(int mode) { return record(67, {mode}); }
    EmfWriter& intersectClipRect(int l, int t, int r, int b) { return record(30, {l, t, r, b}); }
    EmfWriter& excludeClipRect(int l, int t, int r, int b) { return record(29, {l, t, r, b}); }
    // ExtSelectClipRgn with device rectangles (none: the clip is removed with RGN_COPY).
    EmfWriter& selectClipRegion(int mode, const std::vector<std::array<int, 4>>& rects) {
        Bytes p;
        // The region data is a 32-byte header plus 16 bytes per rectangle; with no rectangles the
        // size is 0 and no data follows.
        put32(p, rects.empty() ? 0 : std::int64_t(32 + 16 * rects.size()));
        put32(p, mode);
        if (!rects.empty()) {
            // The region header holds its own size, type 1, the rectangle count, their byte size
            // and zero bounds, in that order.
            put32(p, 32);
            put32(p, 1);
            put32(p, std::int64_t(rects.size()));
            put32(p, std::int64_t(16 * rects.size()));
            for (int i = 0; i < 4; ++i) put32(p, 0);
            for (const auto& r : rects)
                for (int v : r) put32(p, v);
        }
        return bytes(75, p);
    }
    EmfWriter& gdiComment(const Bytes& data) {
        Bytes p;
        // The comment's data is prefixed by its byte count.
        put32(p, std::int64_t(data.size()));
        p.insert(p.end(), data.begin(), data.end());
        return bytes(70, p);
    }
    // ExtTextOutW at (x, y); `rect` is used with ETO_OPAQUE / ETO_CLIPPED.
    EmfWriter& extTextOutW(int x, int y, const std::u16string& text, int options = 0,
                           std::array<int, 4> rect = {0, 0, 0, 0}, int graphicsMode = 1) {
        Bytes p;
        for (int i = 0; i < 4; ++i) put32(p, 0);
        put32(p, graphicsMode);
        putFloat(p, 1);
        putFloat(p, 1);
        put32(p, x);
        put32(p, y);
        put32(p, std::int64_t(text.size()));
        // The fixed part after type and size takes 68 bytes: bounds, mode, two scales, the
        // reference point, count, offset, options, rectangle and advance offset.
        put32(p, 8 + 68);  // the string right after the fixed part
        put32(p, options);
        for (int v : rect) put32(p, v);
        // An advance offset of 0 leaves the advances out; the text itself is unpadded here, since
        // bytes() pads the record.
        put32(p, 0);  // no advances
        for (char16_t c : text) put16(p, c);
        return bytes(84, p);
    }
    // StretchDIBits of a whole DIB onto (x, y, w, h).
    EmfWriter& stretchDib(int x, int y, int w, int h, const Bytes& dib, int srcW, int srcH,
                          std::uint32_t rop = 0x00CC0020) {
        const std::size_t info = dibInfoSize(dib);
        Bytes p;
        for (int i = 0; i < 4; ++i) put32(p, 0);
        for (int v : {x, y, 0, 0, srcW, srcH}) put32(p, v);
        // 80 bytes cover type, size, bounds, the destination and source fields, offsets, usage and
        // the raster operation, so the bitmap info starts right after them and the pixels follow
        // it.
        put32(p, 80);  // header of 80 bytes, then the bitmap info
        put32(p, std::int64_t(info));
        put32(p, std::int64_t(80 + info));
        put32(p, std::int64_t(dib.size() - info));
        put32(p, 0);
        put32(p, rop);
        put32(p, w);
        put32(p, h);
        p.insert(p.end(), dib.begin(), dib.end());
        return bytes(81, p);
    }

    // AlphaBlend of a whole DIB onto (x, y, w, h): constant alpha `constantAlpha` (0..255) and,
    // with `sourceAlpha`, the DIB's own premultiplied alpha (AC_SRC_ALPHA).
    EmfWriter& alphaBlend(int x, int y, int w, int h, const Bytes& dib, int srcW, int srcH,
                          int constantAlpha, bool sourceAlpha) {
        const std::size_t info = dibInfoSize(dib);
        // 108 bytes count the same way, with the blend function, source origin, transform, colour
        // and usage fields included.
        constexpr int kFixed = 108;  // type, size, bounds and the fields up to cySrc
        Bytes p;
        for (int i = 0; i < 4; ++i) put32(p, 0);
        for (int v : {x, y, w, h}) put32(p, v);
        // The blend operation and flags are zero, the constant alpha goes in byte 2 and the
        // source-alpha flag in byte 3: alpha 128 with source alpha gives 0x01800000.
        put32(p, std::int64_t(constantAlpha) << 16 | std::int64_t(sourceAlpha ? 1 : 0) << 24);
        put32(p, 0);
        put32(p, 0);
        // An identity transform for the source.
        for (float f : {1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f}) putFloat(p, f);
        put32(p, 0);  // background colour of the source
        put32(p, 0);  // DIB_RGB_COLORS
        put32(p, kFixed);
        put32(p, std::int64_t(info));
        put32(p, std::int64_t(kFixed + info));
        put32(p, std::int64_t(dib.size() - info));
        put32(p, srcW);
        put32(p, srcH);
        p.insert(p.end(), dib.begin(), dib.end());
        return bytes(114, p);
    }
    // GradientFill: vertices (x, y, 0x00BBGGRR colour), then the corner indices of each
    // rectangle (modes 0 across, 1 down: two each) or triangle (mode 2: three each).
    struct Vertex {
        int x, y;
        std::uint32_t color;
    };
    EmfWriter& gradientFill(const std::vector<Vertex>& vertices, int mode,
                            const std::vector<int>& indices) {
        Bytes p;
        for (int i = 0; i < 4; ++i) put32(p, 0);
        put32(p, std::int64_t(vertices.size()));
        // Triangles use three indices each and rectangles two, so six indices in mode 2 give 2
        // triangles.
        put32(p, std::int64_t(indices.size() / (mode == 2 ? 3 : 2)));
        put32(p, mode);
        for (const Vertex& v : vertices) {
            put32(p, v.x);
            put32(p, v.y);
            // The 8-bit channels are widened to 16 bits by shifting, 0xFF becoming 0xFF00, with
            // red taken from the low byte.
            put16(p, int(v.color & 0xFF) << 8);
            put16(p, int(v.color >> 8 & 0xFF) << 8);
            put16(p, int(v.color >> 16 & 0xFF) << 8);
            put16(p, 0);
        }
        for (int i : indices) put32(p, i);
        return bytes(118, p);
    }

    Bytes finish() const {
        Bytes out = m_bytes;
        // The end record is 20 bytes, type 14, with no palette entries and 20 repeated as its last
        // field.
        put32(out, 14);
        put32(out, 20);
        put32(out, 0);
        put32(out, 0);
        put32(out, 20);
        const std::size_t total = out.size();
        // The file's total byte count goes to offset 48 of the header.
        for (int i = 0; i < 4; ++i) out[48 + std::size_t(i)] = std::uint8_t(total >> (8 * i));
        // The record count includes the end record just added.
        const std::size_t records = m_records + 1;
        for (int i = 0; i < 4; ++i) out[52 + std::size_t(i)] = std::uint8_t(records >> (8 * i));
        return out;
    }

private:
    Bytes m_bytes;
    // Starts at 1 once the constructor has written the header, and rises by one with each call to
    // bytes().
    std::size_t m_records = 0;
};

}  // namespace testsupport
