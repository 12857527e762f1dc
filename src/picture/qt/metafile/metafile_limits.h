#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>

namespace picture::metafile {

// Bounds that keep a broken or hostile file from taking unbounded memory or time. Real
// metafiles stay far inside all of them.

// The played picture: each side at most this many pixels, and at most kMaxPictureArea pixels
// in all; larger pictures are scaled down to fit (they are vector drawings, nothing is lost
// that a screen could show).
constexpr int kMaxPictureSide = 8192;
constexpr std::int64_t kMaxPictureArea = std::int64_t(8192) * 4096;

// Object table slots (EMF headers and WMF handles are 16-bit counts).
constexpr std::size_t kMaxObjects = 65535;
// Nesting of saved drawing states.
constexpr std::size_t kMaxSaveDepth = 4096;
// Records played from one file.
constexpr std::size_t kMaxRecords = 16 * 1024 * 1024;
// A device-independent bitmap in a record: each side, and the pixel count.
constexpr int kMaxDibSide = 16384;
constexpr std::int64_t kMaxDibArea = std::int64_t(4096) * 4096;
// Pixels of all the pattern brushes that one file creates (they stay in the object table).
constexpr std::int64_t kMaxPatternPixels = std::int64_t(32) * 1024 * 1024;
// Rectangles of one region.
constexpr std::size_t kMaxRegionRects = 1 << 20;
// Work of one file, in pixels touched (clipped to the picture) plus points and records: about
// 250 full-picture fills at the largest size, 8000 on a megapixel picture (a few seconds).
constexpr std::int64_t kWorkBudget = std::int64_t(1) << 33;
// Largest font height in picture pixels (larger text would be far outside the picture).
constexpr double kMaxFontPixels = 4 * kMaxPictureSide;

// Thrown from inside the players for a file that cannot be played; playMetafile turns it into
// a false result.
class MetafileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline void require(bool condition, const char* what) {
    if (!condition) throw MetafileError(what);
}

}  // namespace picture::metafile
