/*
 * Finds the Exif orientation of a JPEG and turns decoded pixels upright by it. exifOrientation
 * walks only the first image directory of the TIFF structure, checking every offset and falling
 * back to 1. orientBitmap maps each upright pixel to a stored one through an origin and two byte
 * steps, and takeUpright skips that work entirely for orientation 1. Pixels are taken as 3 bytes
 * each.
 */
#include "picture/jpeg/exif_orientation.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace picture {

namespace {

constexpr std::uint16_t kOrientationTag = 0x0112;
constexpr std::uint16_t kTypeShort = 3;
constexpr std::size_t kExifHeader = 6;  // "Exif\0\0"

// Reads TIFF integers in the structure's byte order; every read is bounds-checked by the caller.
struct TiffReader {
    std::span<const std::uint8_t> tiff;
    bool bigEndian = false;

    std::uint16_t u16(std::size_t at) const {
        return bigEndian ? std::uint16_t(tiff[at] << 8 | tiff[at + 1])
                         : std::uint16_t(tiff[at] | tiff[at + 1] << 8);
    }
    std::uint32_t u32(std::size_t at) const {
        // In big-endian order the high half comes first; in little-endian order it is the second
        // pair of bytes.
        return bigEndian ? std::uint32_t(u16(at)) << 16 | u16(at + 2)
                         : std::uint32_t(u16(at + 2)) << 16 | u16(at);
    }
};

}  // namespace

int exifOrientation(std::span<const std::uint8_t> segment) {
    static constexpr std::uint8_t kSignature[kExifHeader] = {'E', 'x', 'i', 'f', 0, 0};
    // The signature plus 8 bytes of TIFF header (byte order, 42, directory offset) must be present
    // before any read.
    if (segment.size() < kExifHeader + 8 ||
        std::memcmp(segment.data(), kSignature, kExifHeader) != 0) {
        return 1;
    }
    TiffReader r{segment.subspan(kExifHeader)};
    if (r.tiff[0] == 'M' && r.tiff[1] == 'M') {
        r.bigEndian = true;
    } else if (!(r.tiff[0] == 'I' && r.tiff[1] == 'I')) {
        return 1;
    }
    if (r.u16(2) != 42)
        return 1;
    const std::uint64_t ifd = r.u32(4);
    // Offsets are 64-bit, so a directory offset near 2^32 cannot wrap past the check.
    if (ifd + 2 > r.tiff.size())
        return 1;
    const std::uint64_t count = r.u16(std::size_t(ifd));
    for (std::uint64_t i = 0; i < count; ++i) {
        // Each directory entry is 12 bytes: tag, type, count, then a 4-byte value field.
        const std::uint64_t entry = ifd + 2 + i * 12;
        if (entry + 12 > r.tiff.size())
            return 1;
        const auto at = std::size_t(entry);
        if (r.u16(at) != kOrientationTag)
            continue;
        // Only a single SHORT is accepted; any other type or count gives 1 rather than a guess.
        if (r.u16(at + 2) != kTypeShort || r.u32(at + 4) != 1)
            return 1;
        const int value = r.u16(at + 8);  // a single short sits at the start of the value field
        return value >= 1 && value <= 8 ? value : 1;
    }
    return 1;
}

raster::Size orientedSize(raster::Size stored, int orientation) {
    // Orientations 5..8 turn the picture a quarter, so stored 640 by 480 shows as 480 by 640.
    if (orientation >= 5 && orientation <= 8)
        return {stored.height, stored.width};
    return stored;
}

void orientBitmap(const raster::Bitmap& stored, int orientation, raster::Bitmap& upright) {
    const int w = stored.width();
    const int h = stored.height();
    const raster::Size size = orientedSize(stored.size(), orientation);
    upright.resize(size.width, size.height);
    if (stored.isEmpty())
        return;

    // Upright pixel (X, Y) is stored pixel origin + X * stepX + Y * stepY (in bytes).
    const std::ptrdiff_t px = 3;
    const std::ptrdiff_t row = stored.stride();
    const std::uint8_t* origin = stored.row(0);
    std::ptrdiff_t stepX = px, stepY = row;
    // Orientation 6 maps upright (X, Y) to stored (Y, h-1-X): start at the bottom-left pixel, step
    // one row up per X and one pixel right per Y.
    switch (orientation) {
        case 2:
            origin = stored.pixel(w - 1, 0);
            stepX = -px;
            stepY = row;
            break;
        case 3:
            origin = stored.pixel(w - 1, h - 1);
            stepX = -px;
            stepY = -row;
            break;
        case 4:
            origin = stored.pixel(0, h - 1);
            stepX = px;
            stepY = -row;
            break;
        case 5:
            origin = stored.pixel(0, 0);
            stepX = row;
            stepY = px;
            break;
        case 6:
            origin = stored.pixel(0, h - 1);
            stepX = -row;
            stepY = px;
            break;
        case 7:
            origin = stored.pixel(w - 1, h - 1);
            stepX = -row;
            stepY = -px;
            break;
        case 8:
            origin = stored.pixel(w - 1, 0);
            stepX = row;
            stepY = -px;
            break;
        default:
            for (int y = 0; y < h; ++y)
                std::memcpy(upright.row(y), stored.row(y), std::size_t(w) * 3);
            return;
    }
    // Blocks keep both the rows written and the rows (or columns) read within the cache.
    constexpr int kBlock = 64;
    // Each block walks 64 output pixels per row; for quarter turns each input step crosses a whole
    // row.
    for (int by = 0; by < size.height; by += kBlock) {
        const int yEnd = std::min(by + kBlock, size.height);
        for (int bx = 0; bx < size.width; bx += kBlock) {
            const int xEnd = std::min(bx + kBlock, size.width);
            for (int y = by; y < yEnd; ++y) {
                std::uint8_t* out = upright.pixel(bx, y);
                const std::uint8_t* in =
                    origin + std::ptrdiff_t(y) * stepY + std::ptrdiff_t(bx) * stepX;
                for (int x = bx; x < xEnd; ++x, out += 3, in += stepX) {
                    out[0] = in[0];
                    out[1] = in[1];
                    out[2] = in[2];
                }
            }
        }
    }
}

void takeUpright(raster::Bitmap&& decoded, int orientation, raster::Bitmap& bitmap) {
    if (orientation == 1) {
        bitmap = std::move(decoded);
        return;
    }
    raster::Bitmap upright;
    orientBitmap(decoded, orientation, upright);
    bitmap = std::move(upright);
}

}  // namespace picture
