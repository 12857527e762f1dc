#pragma once

// Pictures and frame helpers shared by the tests of the library styles (128..150).

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "effects/effect_table.h"
#include "raster/bitmap.h"

namespace library_test {

inline constexpr std::uint8_t kOldTag = 0x10;
inline constexpr std::uint8_t kNewTag = 0xe0;

// A picture whose every pixel tells its picture and its coordinates (x, y < 1024):
// blue = x bits 0..7, green = y bits 0..7, red = tag | x bits 8..9 | y bits 8..9 << 2.
inline raster::Bitmap taggedPicture(int w, int h, std::uint8_t tag) {
    raster::Bitmap b(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = b.pixel(x, y);
            p[0] = std::uint8_t(x);
            p[1] = std::uint8_t(y);
            p[2] = std::uint8_t(tag | (x >> 8 & 3) | (y >> 8 & 3) << 2);
        }
    }
    return b;
}

inline bool samePixel(const raster::Bitmap& a, int ax, int ay, const raster::Bitmap& b, int bx,
                      int by) {
    return std::memcmp(a.pixel(ax, ay), b.pixel(bx, by), 3) == 0;
}

inline bool sameBitmap(const raster::Bitmap& a, const raster::Bitmap& b) {
    if (a.size() != b.size()) return false;
    for (int y = 0; y < a.height(); ++y) {
        if (std::memcmp(a.row(y), b.row(y), std::size_t(a.width()) * 3) != 0) return false;
    }
    return true;
}

// One frame of a library style: Work starts as a copy of the old picture.
inline raster::Bitmap frameOf(int style, const raster::Bitmap& oldPicture,
                              const raster::Bitmap& newPicture, int step, int progress) {
    raster::Bitmap work = oldPicture;
    effects::EffectEntry(style).Proc(work, newPicture, newPicture.rect(), step, progress);
    return work;
}

// Where each pixel of a frame comes from: 'o' the old picture at the same place, 'n' the new
// picture at the same place, '?' anything else. Row-major, W * H entries.
struct SourceMap {
    int width = 0;
    int height = 0;
    std::string cells;

    char at(int x, int y) const { return cells[std::size_t(y) * width + x]; }
    bool onlyOldAndNew() const { return cells.find('?') == std::string::npos; }
};

inline SourceMap sourceMap(const raster::Bitmap& frame, const raster::Bitmap& oldPicture,
                           const raster::Bitmap& newPicture) {
    SourceMap m{frame.width(), frame.height(), {}};
    m.cells.reserve(std::size_t(m.width) * m.height);
    for (int y = 0; y < m.height; ++y) {
        for (int x = 0; x < m.width; ++x) {
            m.cells += samePixel(frame, x, y, oldPicture, x, y)   ? 'o'
                       : samePixel(frame, x, y, newPicture, x, y) ? 'n'
                                                                  : '?';
        }
    }
    return m;
}

// The runs [lo, hi) of new pixels along row y or column x.
struct PixelRun {
    int lo, hi;
    friend bool operator==(const PixelRun&, const PixelRun&) = default;
};

inline std::vector<PixelRun> newRuns(const SourceMap& m, bool alongRow, int index) {
    std::vector<PixelRun> runs;
    const int n = alongRow ? m.width : m.height;
    for (int i = 0; i < n; ++i) {
        const char c = alongRow ? m.at(i, index) : m.at(index, i);
        if (c != 'n') continue;
        if (!runs.empty() && runs.back().hi == i) {
            ++runs.back().hi;
        } else {
            runs.push_back({i, i + 1});
        }
    }
    return runs;
}

}  // namespace library_test
