#include "raster/view_capture.h"

#include <cstdint>
#include <vector>

#include "raster/pixel_format.h"

namespace raster {

namespace {

// Writes n pixel words as 24-bit pixels, each read through `column` (the source index of
// destination pixel i). Every pixel but the last is stored as a whole word whose fourth byte the
// next pixel overwrites.
template <typename Column>
void packRow(std::uint8_t* out, const std::uint32_t* in, int n, Column column) {
    int i = 0;
    for (; i + 1 < n; ++i, out += 3) store32(out, in[column(i)]);
    if (i < n) {
        const std::uint32_t p = in[column(i)];
        out[0] = std::uint8_t(p);
        out[1] = std::uint8_t(p >> 8);
        out[2] = std::uint8_t(p >> 16);
    }
}

}  // namespace

void stretchCopy(Bitmap& dst, const Rect& to, const Bitmap32& src, const Rect& from) {
    using i64 = std::int64_t;
    const i64 dw = i64(to.right) - to.left;
    const i64 dh = i64(to.bottom) - to.top;
    const i64 sw = i64(from.right) - from.left;
    const i64 sh = i64(from.bottom) - from.top;
    if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return;
    const Rect visible = to.intersected(dst.rect());
    if (visible.isEmpty()) return;

    // The columns sampled are the same for every row: found once, as runs of destination pixels
    // whose samples lie inside the view.
    const auto sampleX = [&](int x) {
        return from.left + (2 * (i64(x) - to.left) + 1) * sw / (2 * dw);
    };
    static thread_local std::vector<int> columns;  // kept: a snapshot may take it row by row
    columns.resize(std::size_t(visible.width()));
    int first = visible.right, last = visible.left;  // the inside run [first, last)
    for (int x = visible.left; x < visible.right; ++x) {
        const i64 sx = sampleX(x);
        columns[std::size_t(x - visible.left)] = int(sx);
        if (sx >= 0 && sx < src.width()) {
            if (first == visible.right) first = x;
            last = x + 1;
        }
    }
    if (first >= last) return;
    // The samples grow with x, so the inside run is one piece; with the same width on both
    // sides it is a straight run of source pixels.
    const bool oneToOne = dw == sw;
    const int firstColumn = columns[std::size_t(first - visible.left)];
    const int* runColumns = columns.data() + (first - visible.left);

    for (int y = visible.top; y < visible.bottom; ++y) {
        const i64 sy = from.top + (2 * (i64(y) - to.top) + 1) * sh / (2 * dh);
        if (sy < 0 || sy >= src.height()) continue;
        const auto* in = reinterpret_cast<const std::uint32_t*>(src.row(int(sy)));
        std::uint8_t* out = dst.pixel(first, y);
        if (oneToOne) {
            packRow(out, in + firstColumn, last - first, [](int i) { return i; });
        } else {
            packRow(out, in, last - first, [runColumns](int i) { return runColumns[i]; });
        }
    }
}

}  // namespace raster
