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

// A picture file read, decoded and flattened but not yet composed: a plain value that a loading
// thread hands over to the control. `uprightSize` is the whole picture's size before a reduced
// JPEG decode.
struct LoadedPicture {
    raster::Bitmap bitmap;
    raster::Size uprightSize;
};

}  // namespace transition
