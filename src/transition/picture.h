#pragma once

#include <memory>

#include "raster/bitmap.h"

namespace transition {

// A picture container: empty, or one graphic flattened to a 24-bit bitmap.
//
// The bitmap is never changed in place, only replaced, so copies of a picture share one
// bitmap: the picture as loaded, as composed and as kept before padding are often the same
// pixels, and a copy of a screen-sized bitmap costs both the copy and its memory.
class TPicture {
public:
    bool hasGraphic() const { return m_bitmap && !m_bitmap->isEmpty(); }
    int width() const { return m_bitmap ? m_bitmap->width() : 0; }
    int height() const { return m_bitmap ? m_bitmap->height() : 0; }
    const raster::Bitmap& bitmap() const { return m_bitmap ? *m_bitmap : empty(); }
    // The pixels themselves, for a holder that must keep them even if the picture changes.
    std::shared_ptr<const raster::Bitmap> sharedBitmap() const { return m_bitmap; }

    void assign(const raster::Bitmap& bitmap) {
        m_bitmap = std::make_shared<const raster::Bitmap>(bitmap);
    }
    void assign(raster::Bitmap&& bitmap) {
        m_bitmap = std::make_shared<const raster::Bitmap>(std::move(bitmap));
    }
    void clear() { m_bitmap.reset(); }

private:
    static const raster::Bitmap& empty() {
        static const raster::Bitmap none;
        return none;
    }

    std::shared_ptr<const raster::Bitmap> m_bitmap;
};

// A picture file read, decoded and flattened but not yet composed: a plain value that a loading
// thread hands over to the control. `uprightSize` is the whole picture's size before a reduced
// JPEG decode.
struct LoadedPicture {
    raster::Bitmap bitmap;
    raster::Size uprightSize;
};

}  // namespace transition
