/*
 * Decodes device-independent bitmaps from metafile records into QImages. readDibHeader reads and
 * checks the header and works out where the masks and colour table lie, so a caller can charge for
 * the pixel count before any decoding. decodeDib reads the header again and rejects forms it does
 * not handle. It then builds the colour table and chooses one of three outputs: an RLE image, a
 * premultiplied 32-bit image, or a plain RGB32 image filled row by row. All reads go through
 * ByteReader, so a short record throws instead of reading past its bytes.
 */
#include "picture/qt/metafile/dib_decoder.h"

#include <algorithm>
#include <bit>
#include <vector>

namespace picture::metafile {
namespace {

constexpr std::uint32_t BI_RGB = 0;
constexpr std::uint32_t BI_RLE8 = 1;
constexpr std::uint32_t BI_RLE4 = 2;
constexpr std::uint32_t BI_BITFIELDS = 3;
constexpr std::uint32_t BI_ALPHABITFIELDS = 6;

QRgb opaque(ColorRef c) { return qRgb(int(c & 0xFF), int(c >> 8 & 0xFF), int(c >> 16 & 0xFF)); }

// The colour table as opaque Qt colours (palette indexes looked up in `palette`).
std::vector<QRgb> colorTable(const ByteReader& info, const DibHeader& h, std::uint32_t usage,
                             const GdiPalette& palette) {
    // Entries are read at fixed offsets from the info range. The entry size (2, 3 or 4) comes from
    // the header, and a 3-byte core entry simply has no fourth byte to skip.
    std::vector<QRgb> table(h.colorCount);
    for (std::size_t i = 0; i < h.colorCount; ++i) {
        std::size_t at = h.colorsOffset + i * h.colorEntrySize;
        if (usage == gdi::DIB_PAL_COLORS) {
            std::size_t index = info.u16At(at);
            // A palette index past the end of the palette gives black instead of failing.
            table[i] = index < palette.entries.size() ? opaque(palette.entries[index] & 0xFFFFFF)
                                                      : qRgb(0, 0, 0);
        } else {
            // RGBQUAD and RGBTRIPLE both store blue, green, red in that order; only these three
            // bytes are read.
            ByteReader e = info.sub(at, 3);
            int b = e.u8(), g = e.u8(), r = e.u8();
            table[i] = qRgb(r, g, b);
        }
    }
    return table;
}

// One channel of a BI_BITFIELDS pixel, scaled to 0..255.
struct Channel {
    std::uint32_t mask = 0;
    int shift = 0;
    std::uint32_t max = 0;

    // The channel's value is the masked bits shifted down to bit 0. For example, mask 0x7C00 gives
    // shift 10 and max 31.
    explicit Channel(std::uint32_t m) : mask(m) {
        // An empty mask leaves max at zero, so the channel reads as 0 for every pixel.
        if (m == 0) return;
        shift = std::countr_zero(m);
        max = m >> shift;
    }
    int operator()(std::uint32_t v) const {
        if (max == 0) return 0;
        // Scales the channel linearly onto 0..255. With mask 0x7C00, a field of 16 gives 16 * 255
        // / 31 = 131, and 31 gives 255. The 64-bit product keeps a full 32-bit mask from
        // overflowing.
        return int(std::uint64_t((v & mask) >> shift) * 255 / max);
    }
};

void decodeRle(const ByteReader& bits, const DibHeader& h, const std::vector<QRgb>& table,
               QImage& image) {
    // RLE4 packs two 4-bit indexes per byte, high nibble first; RLE8 uses one byte per index.
    const bool four = h.compression == BI_RLE4;
    auto color = [&](unsigned index) {
        return index < table.size() ? table[index] : qRgb(0, 0, 0);
    };
    ByteReader r = bits;
    int x = 0;
    int y = 0;  // counted from the bottom row up
    // Pixels outside the bitmap are counted but not written, so a delta or a long run cannot write
    // out of bounds. Row y is stored at image row height - 1 - y because RLE data runs bottom-up.
    auto put = [&](unsigned index) {
        if (x < h.width && y < h.height)
            reinterpret_cast<QRgb*>(image.scanLine(h.height - 1 - y))[x] = color(index);
        ++x;
    };
    // Every step consumes at least two bytes, so the loop ends with the data.
    while (r.remaining() >= 2 && y < h.height) {
        unsigned count = r.u8();
        unsigned value = r.u8();
        if (count > 0) {
            // An encoded run repeats its value byte. For RLE4 the two nibbles alternate, so count
            // 5 and value 0x12 give 1, 2, 1, 2, 1.
            for (unsigned i = 0; i < count && x < h.width; ++i)
                put(four ? (i % 2 == 0 ? value >> 4 : value & 0xF) : value);
            continue;
        }
        if (value == 0) {  // end of line
            x = 0;
            ++y;
        } else if (value == 1) {  // end of bitmap
            break;
        } else if (value == 2) {  // delta
            // A delta without its two offset bytes ends decoding, as does an absolute run longer
            // than the data left.
            if (r.remaining() < 2) break;
            x += r.u8();
            y += r.u8();
        } else {  // absolute run of `value` pixels, padded to a 16-bit boundary
            // Values 3 and up give an absolute run: `value` literal indexes follow. Five RLE4
            // pixels take (5 + 1) / 2 = 3 bytes.
            std::size_t bytes = four ? (value + 1) / 2 : value;
            if (r.remaining() < bytes) break;
            ByteReader run = r.take(bytes);
            for (unsigned i = 0; i < value; ++i) {
                if (x >= h.width) break;
                unsigned byte = run.data()[four ? i / 2 : i];
                put(four ? (i % 2 == 0 ? byte >> 4 : byte & 0xF) : byte);
            }
            // The run's bytes are padded to an even count, so an odd run of 3 bytes skips one
            // more.
            if (bytes % 2 && r.remaining() > 0) r.skip(1);
        }
    }
}

}  // namespace

DibHeader readDibHeader(const ByteReader& info, std::uint32_t colorUsage,
                        const DibLimits& limits) {
    DibHeader h;
    h.headerSize = info.u32At(0);
    require(h.headerSize <= info.size(), "bitmap header outside the record");
    std::int64_t height = 0;
    std::uint32_t colorsUsed = 0;
    // A 12-byte core header has 16-bit width and height, with the bit count at offset 10 after the
    // planes field, and 3-byte colour entries.
    if (h.headerSize == 12) {
        h.width = info.u16At(4);
        height = info.u16At(6);
        h.bitCount = info.u16At(10);
        h.colorEntrySize = 3;
    } else {
        // OS/2 2.x headers may end after any field from the bit count on; the fields they
        // leave out are zero.
        require(h.headerSize >= 16, "unknown bitmap header");
        // Reads a 32-bit field only if the header is long enough to hold it; otherwise the field
        // is 0, as the OS/2 2.x rule says.
        auto field = [&](std::size_t at) { return at + 4 <= h.headerSize ? info.u32At(at) : 0u; };
        h.width = std::int32_t(info.u32At(4));
        height = std::int32_t(info.u32At(8));
        h.bitCount = info.u16At(14);
        h.compression = field(16);
        colorsUsed = field(32);
    }
    h.topDown = height < 0;
    // The height is taken as a magnitude in 64 bits, because -INT32_MIN does not fit in an int. It
    // is clamped to side + 1, so an oversized height still fails the size check below and never
    // overflows the int.
    h.height = int(std::min<std::int64_t>(height < 0 ? -height : height,
                                          std::int64_t(limits.side) + 1));
    require(h.width >= 0 && h.width <= limits.side && h.height <= limits.side &&
                std::int64_t(h.width) * h.height <= limits.area,
            "bitmap too large");
    // With DIB_PAL_COLORS each entry is a 16-bit palette index, whatever the header type.
    if (colorUsage == gdi::DIB_PAL_COLORS) h.colorEntrySize = 2;

    h.masksOffset = h.headerSize;
    std::size_t afterMasks = h.headerSize;
    // With a 40-byte header the masks sit between the header and the colour table, 12 bytes (16
    // with alpha). Longer headers hold them at offset 40, so the table follows the header
    // directly.
    if (h.compression == BI_BITFIELDS || h.compression == BI_ALPHABITFIELDS) {
        // Masks follow a plain info header; later headers hold them.
        if (h.headerSize == 40) afterMasks += h.compression == BI_BITFIELDS ? 12 : 16;
        else h.masksOffset = 40;
    }
    h.colorsOffset = afterMasks;
    if (colorsUsed != 0) h.colorCount = colorsUsed;
    else if (h.bitCount >= 1 && h.bitCount <= 8) h.colorCount = std::size_t(1) << h.bitCount;
    // Capping the count at 65536 keeps colorCount * colorEntrySize small, so the sum below cannot
    // overflow before it is checked against the record.
    require(h.colorCount <= 65536, "colour table too large");
    h.infoSize = h.colorsOffset + h.colorCount * h.colorEntrySize;
    require(h.infoSize <= info.size(), "colour table outside the record");
    return h;
}

QImage decodeDib(const ByteReader& info, const ByteReader& bits, std::uint32_t colorUsage,
                 const GdiPalette& palette, bool monochromeMask, int rows,
                 const DibLimits& limits, bool premultipliedAlpha) {
    DibHeader h = readDibHeader(info, colorUsage, limits);
    // The header has already been read as BI_ALPHABITFIELDS, so its 16 mask bytes are accounted
    // for before the compression is changed to BI_BITFIELDS.
    if (h.compression == BI_ALPHABITFIELDS) h.compression = BI_BITFIELDS;
    if (h.width == 0 || h.height == 0) return {};
    // RLE8 is accepted only at 8 bits and RLE4 only at 4; any other pairing, and any other
    // compression, returns a null image.
    const bool rle = (h.compression == BI_RLE8 && h.bitCount == 8) ||
                     (h.compression == BI_RLE4 && h.bitCount == 4);
    const bool plain = h.compression == BI_RGB || h.compression == BI_BITFIELDS;
    if (!rle && !plain) return {};
    if (h.compression == BI_BITFIELDS && h.bitCount != 16 && h.bitCount != 32) return {};
    // OS/2 2.x headers (any length short of 52, and 64) use the number for Huffman coding.
    if (h.compression == BI_BITFIELDS && h.headerSize != 40 &&
        (h.headerSize < 52 || h.headerSize == 64))
        return {};
    switch (h.bitCount) {
    case 1: case 4: case 8: case 16: case 24: case 32: break;
    default: return {};
    }

    std::vector<QRgb> table = colorTable(info, h, colorUsage, palette);
    // Forces a two-entry black and white table, so a monochrome pattern brush can recolour it
    // later.
    if (monochromeMask && h.bitCount == 1) table = {qRgb(0, 0, 0), qRgb(255, 255, 255)};

    if (rle) {
        QImage image(h.width, h.height, QImage::Format_ARGB32);
        require(!image.isNull(), "out of memory");
        // Filling with 0 leaves every pixel the runs skip transparent black.
        image.fill(0);
        decodeRle(bits, h, table, image);
        return image;
    }

    // A SetDIBitsToDevice record may hold fewer rows than the header says. In that case the image
    // is that many rows tall and its row indexes count within the data.
    const int height = rows < 0 ? h.height : std::min(rows, h.height);
    if (height == 0) return {};
    // Rows are padded to 4 bytes. For example, 10 pixels at 4 bits give (40 + 31) / 32 * 4 = 8
    // bytes.
    const std::size_t stride = (std::size_t(h.width) * h.bitCount + 31) / 32 * 4;
    // All rows must be present, so every pixel written below is read from inside `bits`.
    require(stride * std::size_t(height) <= bits.size(), "bitmap rows outside the record");

    // Default masks are 5-5-5 for 16-bit pixels and 8-8-8 for 32-bit pixels, unless BI_BITFIELDS
    // supplies its own.
    std::uint32_t masks[3] = {0x7C00, 0x03E0, 0x001F};
    if (h.bitCount == 32) {
        masks[0] = 0xFF0000;
        masks[1] = 0x00FF00;
        masks[2] = 0x0000FF;
    }
    if (h.compression == BI_BITFIELDS) {
        for (int i = 0; i < 3; ++i) masks[i] = info.u32At(h.masksOffset + 4 * std::size_t(i));
    }
    const Channel red(masks[0]), green(masks[1]), blue(masks[2]);
    auto color = [&](unsigned index) {
        return index < table.size() ? table[index] : qRgb(0, 0, 0);
    };

    if (premultipliedAlpha && h.bitCount == 32 && h.compression == BI_RGB) {
        QImage image(h.width, height, QImage::Format_ARGB32_Premultiplied);
        require(!image.isNull(), "out of memory");
        for (int row = 0; row < height; ++row) {
            const std::uint8_t* src = bits.data() + std::size_t(row) * stride;
            // Bottom-up data fills the image from its last row upward; top-down data fills it in
            // order.
            QRgb* dst = reinterpret_cast<QRgb*>(image.scanLine(h.topDown ? row : height - 1 - row));
            for (int x = 0; x < h.width; ++x, src += 4) {
                const int a = src[3];
                // Clamping each colour to alpha keeps the pixel a valid premultiplied value even
                // when the file's colours exceed their alpha.
                dst[x] = qRgba(std::min<int>(src[2], a), std::min<int>(src[1], a),
                               std::min<int>(src[0], a), a);
            }
        }
        return image;
    }

    QImage image(h.width, height, QImage::Format_RGB32);
    require(!image.isNull(), "out of memory");
    for (int row = 0; row < height; ++row) {
        const std::uint8_t* src = bits.data() + std::size_t(row) * stride;
        QRgb* dst = reinterpret_cast<QRgb*>(image.scanLine(h.topDown ? row : height - 1 - row));
        for (int x = 0; x < h.width; ++x) {
            switch (h.bitCount) {
            // One-bit pixels are taken from the most significant bit first, and 4-bit pixels from
            // the high nibble first.
            case 1: dst[x] = color(src[x >> 3] >> (7 - (x & 7)) & 1); break;
            case 4: dst[x] = color(x & 1 ? src[x >> 1] & 0xF : src[x >> 1] >> 4); break;
            case 8: dst[x] = color(src[x]); break;
            case 16: {
                std::uint32_t v = src[2 * x] | std::uint32_t(src[2 * x + 1]) << 8;
                dst[x] = qRgb(red(v), green(v), blue(v));
                break;
            }
            case 24: dst[x] = qRgb(src[3 * x + 2], src[3 * x + 1], src[3 * x]); break;
            case 32: {
                const std::uint8_t* p = src + 4 * x;
                std::uint32_t v = p[0] | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
                                  std::uint32_t(p[3]) << 24;
                dst[x] = qRgb(red(v), green(v), blue(v));
                break;
            }
            }
        }
    }
    return image;
}

}  // namespace picture::metafile
