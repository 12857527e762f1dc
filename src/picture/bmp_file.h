#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace picture::bmp {

// The layout of a BMP file as a reader takes it: file header (14 bytes), info header of one of
// the known sizes (12: OS/2 1.x; 16..64: OS/2 2.x; 40, 52, 56, 108, 124: Windows), bit masks
// after a 40-byte header with bit-field compression, the colour table, then the pixels at the
// file header's offset (or right after the colour table when the offset points before it).
struct Layout {
    int width = 0;
    int height = 0;        // rows, always positive
    bool topDown = false;  // the header's height was negative
    int bitCount = 0;      // 1, 4, 8, 16, 24 or 32
    std::uint32_t compression = 0;
    std::size_t headerSize = 0;
    std::size_t paletteOffset = 0;
    std::size_t paletteEntries = 0;
    std::size_t paletteEntrySize = 0;  // 3 for OS/2 1.x, else 4
    std::size_t pixelOffset = 0;
};

enum Compression : std::uint32_t {
    kRgb = 0,
    kRle8 = 1,
    kRle4 = 2,
    kBitFields = 3,
    kAlphaBitFields = 6,
};

// The headers of a BMP file; nothing when they are cut short, name an unknown variant, or give
// a size of no pixels or of more than kMaxPicturePixels.
std::optional<Layout> readLayout(std::span<const std::uint8_t> file);

// True when a decoder that follows the layout reads nothing past the end of the file: the
// colour table and every row of an uncompressed picture lie inside it, and a run-length stream
// reaches its end-of-bitmap code (or its last row) inside it with every code well-formed.
// A file that passes never leaves pixels of the picture undefined, except those that a
// run-length stream skips (see expandRunLength).
bool pixelDataFits(std::span<const std::uint8_t> file);

// A run-length (RLE8 or RLE4) BMP rewritten as an uncompressed 8-bit BMP with the same colour
// table, bottom-up. Pixels the stream skips (by a delta, or an early end of line or of the
// bitmap) take colour index 0, as in a bitmap cleared to zero. Nothing when the file is not a
// run-length BMP or fails pixelDataFits.
std::optional<std::vector<std::uint8_t>> expandRunLength(std::span<const std::uint8_t> file);

}  // namespace picture::bmp
