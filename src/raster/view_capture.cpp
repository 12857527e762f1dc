#include "raster/view_capture.h"

#include <algorithm>
#include <cstdint>

namespace raster {

void stretchCopy(Bitmap& dst, const Rect& to, const Bitmap32& src, const Rect& from) {
    const int dw = to.width();
    const int dh = to.height();
    const int sw = from.width();
    const int sh = from.height();
    if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return;
    const Rect visible = to.intersected(dst.rect());
    for (int y = visible.top; y < visible.bottom; ++y) {
        const int sy = from.top + int((2 * std::int64_t(y - to.top) + 1) * sh / (2 * std::int64_t(dh)));
        if (sy < 0 || sy >= src.height()) continue;
        const auto* srcRow = reinterpret_cast<const std::uint32_t*>(src.row(sy));
        std::uint8_t* out = dst.pixel(visible.left, y);
        for (int x = visible.left; x < visible.right; ++x, out += 3) {
            const int sx = from.left + int((2 * std::int64_t(x - to.left) + 1) * sw / (2 * std::int64_t(dw)));
            if (sx < 0 || sx >= src.width()) continue;
            const std::uint32_t p = srcRow[sx];
            out[0] = std::uint8_t(p);
            out[1] = std::uint8_t(p >> 8);
            out[2] = std::uint8_t(p >> 16);
        }
    }
}

}  // namespace raster
