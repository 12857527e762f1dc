/*
 * Parses BMP headers into a Layout, checks that the pixel data a decoder would read lies inside
 * the file, and rewrites run-length BMPs as uncompressed 8-bit ones. readLayout comes first in
 * both public checks, and each refuses a file whose layout fails or whose pixel offset lies past
 * the end. walkRunLength decodes the RLE4/RLE8 code stream for both: pixelDataFits gives it a
 * callback that does nothing, so only its bounds checks count, and expandRunLength gives it one
 * that stores each colour index. All integers are little-endian reads with no bounds check of
 * their own.
 */
#include "picture/bmp_file.h"

#include <algorithm>
#include <cstring>

#include "picture/picture_decoder.h"

namespace picture::bmp {

namespace {

// The info header starts right after these bytes; the file header's pixel-data offset is read from
// its byte 10.
constexpr std::size_t kFileHeaderSize = 14;

// Little-endian: bytes 0x34, 0x12 give 0x1234; callers make sure both bytes lie inside the span.
std::uint16_t u16(std::span<const std::uint8_t> d, std::size_t at) {
    return std::uint16_t(d[at] | d[at + 1] << 8);
}

std::uint32_t u32(std::span<const std::uint8_t> d, std::size_t at) {
    return std::uint32_t(d[at]) | std::uint32_t(d[at + 1]) << 8 | std::uint32_t(d[at + 2]) << 16 |
           std::uint32_t(d[at + 3]) << 24;
}

// 12 is the OS/2 1.x header, 16..64 covers OS/2 2.x and the 40, 52 and 56 byte Windows headers,
// and 108 and 124 are the later Windows headers; readLayout refuses any other size.
bool isKnownHeaderSize(std::uint32_t size) {
    return size == 12 || (size >= 16 && size <= 64) || size == 108 || size == 124;
}

// Sizes in 16..64 that no Windows header has are taken as OS/2 2.x, whose compression numbers 3
// and 6 do not mean bit fields.
bool isOs2v2(std::size_t headerSize) {
    return headerSize >= 16 && headerSize <= 64 && headerSize != 40 && headerSize != 52 &&
           headerSize != 56;
}

// Bytes of one uncompressed row, rounded up to 32 bits.
std::uint64_t rowBytes(int width, int bitCount) {
    // Computed in 64 bits, so width times bit count cannot overflow; width 5 at 4 bits gives (20 +
    // 31) / 32 * 4 = 4 bytes, width 3 at 24 bits gives 12.
    return (std::uint64_t(width) * std::uint64_t(bitCount) + 31) / 32 * 4;
}

// Walks a run-length stream and calls put(x, y, index) for every pixel it sets, y counted from
// the bottom row. Returns false when a code runs past the end of the data or the stream
// neither ends nor covers every row inside it.
template <typename Put>
bool walkRunLength(std::span<const std::uint8_t> data, const Layout& layout, Put&& put) {
    const bool four = layout.compression == kRle4;
    const std::int64_t width = layout.width;
    const std::int64_t height = layout.height;
    std::int64_t x = 0;
    std::int64_t y = 0;
    std::size_t at = 0;
    // Pixels right of the picture or above its top row (after a delta) are dropped, but x still
    // moves on.
    auto pixel = [&](std::uint8_t index) {
        if (x < width && y < height)
            put(int(x), int(y), index);
        ++x;
    };
    // A stream that ends its last row without an end-of-bitmap code still counts as complete.
    while (y < height) {
        // `at` never passes the data's end, since every advance is checked first, so this
        // subtraction cannot wrap.
        if (data.size() - at < 2)
            return false;
        const std::uint8_t count = data[at];
        const std::uint8_t value = data[at + 1];
        at += 2;
        if (count > 0) {
            // An encoded run stops at the right edge; in RLE4 it alternates high and low nibble,
            // so count 5 with value 0x12 gives 1, 2, 1, 2, 1.
            for (int i = 0; i < count && x < width; ++i) {
                pixel(four ? ((i & 1) ? value & 0x0f : value >> 4) : value);
            }
            continue;
        }
        switch (value) {
            case 0:  // end of line
                x = 0;
                ++y;
                break;
            case 1:  // end of bitmap
                return true;
            case 2:  // delta
                if (data.size() - at < 2)
                    return false;
                // Both offsets are unsigned, so a delta only moves right and up; pixels it jumps
                // over are never passed to put, and a jump past the top row ends the loop as
                // complete.
                x += data[at];
                y += data[at + 1];
                at += 2;
                break;
            default: {  // absolute run of `value` pixels, padded to 16 bits
                // Absolute runs take whole bytes padded to an even count: RLE4 with 5 pixels takes
                // 3 bytes padded to 4, and RLE8 with 3 pixels takes 4.
                const std::size_t bytes = four ? (std::size_t(value) + 1) / 2 : value;
                const std::size_t padded = (bytes + 1) & ~std::size_t(1);
                if (data.size() - at < padded)
                    return false;
                for (int i = 0; i < value; ++i) {
                    const std::uint8_t b = data[at + (four ? std::size_t(i) / 2 : std::size_t(i))];
                    pixel(four ? ((i & 1) ? b & 0x0f : b >> 4) : b);
                }
                at += padded;
                break;
            }
        }
    }
    return true;
}

}  // namespace

std::optional<Layout> readLayout(std::span<const std::uint8_t> file) {
    // At least the file header plus the smallest (12-byte) info header must be present before any
    // field is read.
    if (file.size() < kFileHeaderSize + 12 || file[0] != 'B' || file[1] != 'M')
        return {};
    const std::uint32_t offBits = u32(file, 10);
    const std::uint32_t headerSize = u32(file, kFileHeaderSize);
    if (!isKnownHeaderSize(headerSize) || file.size() < kFileHeaderSize + headerSize) {
        return {};
    }
    const std::size_t h = kFileHeaderSize;

    Layout layout;
    layout.headerSize = headerSize;
    std::int64_t width, height;
    std::uint32_t clrUsed = 0;
    // OS/2 1.x headers hold unsigned 16-bit sizes and 3-byte colour entries; they leave
    // compression at kRgb, as do headers under 20 bytes.
    if (headerSize == 12) {
        width = u16(file, h + 4);
        height = u16(file, h + 6);
        layout.bitCount = u16(file, h + 10);
        layout.paletteEntrySize = 3;
    } else {
        width = std::int32_t(u32(file, h + 4));
        height = std::int32_t(u32(file, h + 8));
        layout.bitCount = u16(file, h + 14);
        if (headerSize >= 20)
            layout.compression = u32(file, h + 16);
        if (headerSize >= 36)
            clrUsed = u32(file, h + 32);
        layout.paletteEntrySize = 4;
    }
    if (height < 0) {
        layout.topDown = true;
        height = -height;
    }
    // The product is taken in 64 bits, so even 65535 by 65535 cannot overflow before the limit
    // check.
    if (width <= 0 || height <= 0 || width * height > kMaxPicturePixels)
        return {};
    layout.width = int(width);
    layout.height = int(height);

    const int bits = layout.bitCount;
    switch (layout.compression) {
        case kRgb:
            if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) {
                return {};
            }
            break;
        case kRle8:
            // Run-length streams only describe bottom-up bitmaps, so a negative height is refused.
            if (bits != 8 || layout.topDown)
                return {};
            break;
        case kRle4:
            if (bits != 4 || layout.topDown)
                return {};
            break;
        case kBitFields:
        case kAlphaBitFields:
            // OS/2 2.x uses these numbers for Huffman and RLE24, which nobody reads.
            if ((bits != 16 && bits != 32) || isOs2v2(headerSize))
                return {};
            break;
        default:
            return {};
    }

    std::uint64_t masks = 0;
    // Only a 40-byte header keeps its bit masks outside itself: three 4-byte masks, or four with
    // alpha; larger headers hold them inside.
    if (headerSize == 40 && layout.compression == kBitFields)
        masks = 12;
    if (headerSize == 40 && layout.compression == kAlphaBitFields)
        masks = 16;

    std::uint64_t entries = clrUsed;
    // Up to 8 bits, a count of 0 (and any OS/2 1.x header) means the full table, so 4 bits gives
    // 16 entries; deeper pictures take the count as it stands.
    if (bits <= 8) {
        if (clrUsed > 256)
            return {};
        if (clrUsed == 0 || headerSize == 12)
            entries = std::uint64_t(1) << bits;
    }
    layout.paletteOffset = std::size_t(h + headerSize + masks);
    const std::uint64_t paletteEnd =
        std::uint64_t(layout.paletteOffset) + entries * layout.paletteEntrySize;
    if (paletteEnd > file.size())
        return {};
    layout.paletteEntries = std::size_t(entries);
    // An offset that points into the colour table is moved to its end; it may still lie past the
    // file's end, which callers check.
    layout.pixelOffset = std::size_t(std::max<std::uint64_t>(offBits, paletteEnd));
    return layout;
}

bool pixelDataFits(std::span<const std::uint8_t> file) {
    const auto layout = readLayout(file);
    if (!layout || layout->pixelOffset > file.size())
        return false;
    const auto pixels = file.subspan(layout->pixelOffset);
    if (layout->compression == kRle8 || layout->compression == kRle4) {
        return walkRunLength(pixels, *layout, [](int, int, std::uint8_t) {});
    }
    const std::uint64_t row = rowBytes(layout->width, layout->bitCount);
    // Dividing instead of multiplying avoids overflow: a 12-byte row and 10 rows pass with 125
    // bytes (125 / 10 = 12) and fail with 119.
    return row <= pixels.size() / std::uint64_t(layout->height);
}

std::optional<std::vector<std::uint8_t>> expandRunLength(std::span<const std::uint8_t> file) {
    const auto layout = readLayout(file);
    if (!layout || (layout->compression != kRle8 && layout->compression != kRle4) ||
        layout->pixelOffset > file.size()) {
        return {};
    }
    const std::size_t row = std::size_t(rowBytes(layout->width, 8));
    // Run-length files always have 4-byte colour entries, since only headers of 20 bytes or more
    // give a compression, so the table can be copied unchanged.
    const std::size_t palette = layout->paletteEntries * 4;
    const std::size_t offset = kFileHeaderSize + 40 + palette;
    // Zero-filled, so skipped pixels take index 0, and header fields left unwritten (compression
    // among them) stay 0, which is kRgb.
    std::vector<std::uint8_t> out(offset + row * std::size_t(layout->height), 0);

    auto put16 = [&](std::size_t at, std::uint32_t v) {
        out[at] = std::uint8_t(v);
        out[at + 1] = std::uint8_t(v >> 8);
    };
    auto put32 = [&](std::size_t at, std::uint32_t v) {
        put16(at, v & 0xffff);
        put16(at + 2, v >> 16);
    };
    out[0] = 'B';
    out[1] = 'M';
    put32(2, std::uint32_t(std::min<std::size_t>(out.size(), 0xffffffffu)));
    put32(10, std::uint32_t(offset));
    put32(14, 40);
    put32(18, std::uint32_t(layout->width));
    // A positive height makes the copy bottom-up, matching walkRunLength's y counted from the
    // bottom, so y * row addresses the right row directly.
    put32(22, std::uint32_t(layout->height));
    put16(26, 1);
    put16(28, 8);
    put32(46, std::uint32_t(layout->paletteEntries));
    std::memcpy(out.data() + kFileHeaderSize + 40, file.data() + layout->paletteOffset, palette);

    std::uint8_t* pixels = out.data() + offset;
    const bool complete = walkRunLength(
        file.subspan(layout->pixelOffset), *layout,
        [&](int x, int y, std::uint8_t index) { pixels[std::size_t(y) * row + x] = index; });
    // A stream that runs past its data gives nothing rather than a partly blank picture.
    if (!complete)
        return {};
    return out;
}

}  // namespace picture::bmp
