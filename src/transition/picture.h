#pragma once

#include "raster/bitmap.h"

namespace transition {

// A picture container: empty, or one graphic flattened to a 24-bit bitmap.
class TPicture {
public:
    bool hasGraphic() const { return !m_bitmap.isEmpty(); }
    int width() const { return m_bitmap.width(); }
    int height() const { return m_bitmap.height(); }
    const raster::Bitmap& bitmap() const { return m_bitmap; }

    void assign(const raster::Bitmap& bitmap) { m_bitmap = bitmap; }
    void assign(raster::Bitmap&& bitmap) { m_bitmap = std::move(bitmap); }
    void clear() { m_bitmap = raster::Bitmap(); }

private:
    raster::Bitmap m_bitmap;
};

}  // namespace transition
