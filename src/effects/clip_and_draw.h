#pragma once

#include "raster/bitmap.h"
#include "raster/region.h"

namespace effects {

// The pieces of a region-based frame. The first piece becomes the clip region and every
// further one is united with it; a frame with no piece at all draws without a clip, while a
// frame whose pieces are all empty draws nothing. Pieces are collected and built in one batch.
class ClipPieces {
public:
    void clear() {
        m_builder.clear();
        m_count = 0;
    }
    void add(const raster::Rect& r) {
        m_builder.add(r);
        ++m_count;
    }
    void add(const raster::Region& r) {
        m_builder.add(r);
        ++m_count;
    }
    int count() const { return m_count; }
    // out := the union of the pieces; the pieces are cleared.
    void build(raster::Region& out) {
        m_builder.build(out);
        m_count = 0;
    }

private:
    raster::RegionBuilder m_builder;
    int m_count = 0;
};

// Draws NewPicture onto Work at (0, 0) through the union of the pieces (or whole, when there
// is no piece) and clears the pieces.
void ClipAndDraw(raster::Bitmap& Work, const raster::Bitmap& NewPicture, ClipPieces& pieces);

// Scratch space of the library procedures on the calling thread, kept between frames so that a
// frame allocates nothing once its buffers have grown.
struct ProcScratch {
    ClipPieces pieces;
    raster::Region region;
    raster::Region piece;
};
ProcScratch& procScratch();

}  // namespace effects
