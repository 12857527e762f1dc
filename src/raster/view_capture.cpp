#include "raster/view_capture.h"

#include <cstdint>

#include "raster/pixel_format.h"

namespace raster {

void stretchCopy(Bitmap& dst, const Rect& to, const Bitmap32& src, const Rect& from) {
    using i64 = std::int64_t;
    const i64 dw = i64(to.right) - to.left;
    const i64 dh = i64(to.bottom) - to.top;
    const i64 sw = i64(from.right) - from.left;
    const i64 sh = i64(from.bottom) - from.top;
    if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return;
    const Rect visible = to.intersected(dst.rect());
    // Once per transition, so plain per-pixel sampling is fast enough.
    for (int y = visible.top; y < visible.bottom; ++y) {
        const i64 sy = from.top + (2 * (i64(y) - to.top) + 1) * sh / (2 * dh);
        if (sy < 0 || sy >= src.height()) continue;
        std::uint8_t* out = dst.pixel(visible.left, y);
        for (int x = visible.left; x < visible.right; ++x, out += 3) {
            const i64 sx = from.left + (2 * (i64(x) - to.left) + 1) * sw / (2 * dw);
            if (sx < 0 || sx >= src.width()) continue;
            const std::uint32_t p = load32(src.pixel(int(sx), int(sy)));
            out[0] = std::uint8_t(p);
            out[1] = std::uint8_t(p >> 8);
            out[2] = std::uint8_t(p >> 16);
        }
    }
}

}  // namespace raster
