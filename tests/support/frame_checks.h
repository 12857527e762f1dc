#pragma once

// Checks shared by the frame tests: pixel equality of bitmaps and a sink that records what a
// frame marks for repainting.

#include <cstring>
#include <vector>

#include "effects/builtin_frame.h"
#include "raster/bitmap.h"

namespace frame_checks {

inline bool samePixels(const raster::Bitmap& a, const raster::Bitmap& b) {
    if (a.size() != b.size()) return false;
    for (int y = 0; y < a.height(); ++y) {
        if (std::memcmp(a.row(y), b.row(y), std::size_t(a.width()) * 3) != 0) return false;
    }
    return true;
}

struct RecordingSink final : effects::FrameSink {
    std::vector<raster::Rect> marked;
    void invalidateFrame(const raster::Rect& r) override { marked.push_back(r); }
};

}  // namespace frame_checks
