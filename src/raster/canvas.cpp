#include "raster/canvas.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

#include "raster/pixel_format.h"
#include "raster/row_byte_map.h"

namespace raster {
namespace {

using i64 = std::int64_t;

// How a run of source pixels (always 24-bit) reaches the destination's format.
struct Copy24 {
    static constexpr int kDstBytes = 3;
    // Stretched rows are copied by runs of consecutive source pixels when they average at
    // least this many pixels, else pixel by pixel.
    static constexpr int kMinAverageRun = 4;
    static void run(std::uint8_t* d, const std::uint8_t* s, int n) {
        std::memcpy(d, s, std::size_t(n) * 3);
    }
    static void streamRun(std::uint8_t* d, const std::uint8_t* s, int n) {
        copyBytesStreaming(d, s, std::size_t(n) * 3);
    }
    static void reverseRun(std::uint8_t* d, const std::uint8_t* s, int n) { reverseRow24(d, s, n); }
    // A run of a stretched row: short ones inline as two overlapping moves, since a call to
    // memcpy costs as much as copying dozens of bytes.
    static void copyRun(std::uint8_t* d, const std::uint8_t* s, int n) {
        const std::size_t bytes = std::size_t(n) * 3;
        if (bytes <= 16) {
            if (bytes >= 8) {
                std::uint64_t head, tail;
                std::memcpy(&head, s, 8);
                std::memcpy(&tail, s + bytes - 8, 8);
                std::memcpy(d, &head, 8);
                std::memcpy(d + bytes - 8, &tail, 8);
            } else if (bytes >= 4) {
                const std::uint32_t head = load32(s), tail = load32(s + bytes - 4);
                store32(d, head);
                store32(d + bytes - 4, tail);
            } else {
                pixel(d, s);
            }
        } else if (bytes <= 32) {
            std::uint8_t head[16], tail[16];
            std::memcpy(head, s, 16);
            std::memcpy(tail, s + bytes - 16, 16);
            std::memcpy(d, head, 16);
            std::memcpy(d + bytes - 16, tail, 16);
        } else {
            std::memcpy(d, s, bytes);
        }
    }
    // One pixel; may read one byte past it (the bitmaps' read slack) but writes only its own.
    static void pixel(std::uint8_t* d, const std::uint8_t* s) {
        std::memcpy(d, s, 2);
        d[2] = s[2];
    }
    // n pixels, pixel i taken from s + offsets[i]; may read one byte past each source pixel.
    static void gather(std::uint8_t* d, const std::uint8_t* s, const std::ptrdiff_t* offsets,
                       int n) {
        int i = 0;
        // Four pixels packed into three words per step.
        for (; i + 4 <= n; i += 4, d += 12) {
            const std::uint64_t p0 = load32(s + offsets[i]) & 0xffffffu;
            const std::uint64_t p1 = load32(s + offsets[i + 1]) & 0xffffffu;
            const std::uint64_t p2 = load32(s + offsets[i + 2]) & 0xffffffu;
            const std::uint32_t p3 = load32(s + offsets[i + 3]);
            const std::uint64_t head = p0 | p1 << 24 | p2 << 48;
            std::memcpy(d, &head, 8);
            store32(d + 8, std::uint32_t(p2 >> 16) | p3 << 8);
        }
        for (; i < n; ++i, d += 3)
            pixel(d, s + offsets[i]);
    }
};

struct Convert24To32 {
    static constexpr int kDstBytes = 4;
    static constexpr int kMinAverageRun = 32;  // the conversion's setup pays off on long runs
    static void run(std::uint8_t* d, const std::uint8_t* s, int n) { convertRow24To32(d, s, n); }
    static void streamRun(std::uint8_t* d, const std::uint8_t* s, int n) {
        convertRow24To32Streaming(d, s, n);
    }
    static void copyRun(std::uint8_t* d, const std::uint8_t* s, int n) { run(d, s, n); }
    static void reverseRun(std::uint8_t* d, const std::uint8_t* s, int n) {
        for (int i = 0; i < n; ++i)
            pixel(d + 4 * i, s - 3 * i);
    }
    static void pixel(std::uint8_t* d, const std::uint8_t* s) {
        store32(d, load32(s) | 0xff000000u);
    }
    static void gather(std::uint8_t* d, const std::uint8_t* s, const std::ptrdiff_t* offsets,
                       int n) {
        for (int i = 0; i < n; ++i)
            pixel(d + 4 * i, s + offsets[i]);
    }
};

// A signed rectangle extent; 64-bit because a rectangle may span more than INT_MAX.
i64 extent(int from, int to) {
    return i64(to) - from;
}


// A source area placed on a destination, clipped to both: `width` x `height` pixels from
// (srcX, srcY) go to (dstX, dstY).
struct BlitArea {
    int dstX, dstY, srcX, srcY, width, height;
};

bool clipBlit(Size dst, Point to, Size src, const Rect& from, BlitArea& a) {
    const i64 ox = i64(to.x) - from.left, oy = i64(to.y) - from.top;  // dst = src + o
    const i64 l = std::max({i64(from.left), i64(0), -ox});
    const i64 r = std::min({i64(from.right), i64(src.width), i64(dst.width) - ox});
    const i64 t = std::max({i64(from.top), i64(0), -oy});
    const i64 b = std::min({i64(from.bottom), i64(src.height), i64(dst.height) - oy});
    if (l >= r || t >= b)
        return false;
    a = {int(l + ox), int(t + oy), int(l), int(t), int(r - l), int(b - t)};
    return true;
}

// A scratch bitmap for copies whose source and destination are the same bitmap; it only
// grows, so a warm frame does not allocate.
Bitmap& scratchBitmap() {
    static thread_local Bitmap scratch;
    return scratch;
}

// Copies the part of src that `a` reads into the scratch bitmap and points `a` at it.
const Bitmap& detachSource(const Bitmap& src, BlitArea& a) {
    Bitmap& s = scratchBitmap();
    s.resizeDiscarding(a.width, a.height);
    for (int y = 0; y < a.height; ++y)
        std::memcpy(s.row(y), src.pixel(a.srcX, a.srcY + y), std::size_t(a.width) * 3);
    a.srcX = 0;
    a.srcY = 0;
    return s;
}

template <class Px, class Dst>
void blit(Dst& dst, const Bitmap& src, const BlitArea& a) {
    if (std::size_t(a.width) * std::size_t(a.height) * Px::kDstBytes >= kStreamingBytes) {
        for (int y = 0; y < a.height; ++y)
            Px::streamRun(dst.pixel(a.dstX, a.dstY + y), src.pixel(a.srcX, a.srcY + y), a.width);
        finishStreaming();
        return;
    }
    for (int y = 0; y < a.height; ++y)
        Px::run(dst.pixel(a.dstX, a.dstY + y), src.pixel(a.srcX, a.srcY + y), a.width);
}

template <class Dst>
void fillRectImpl(Dst& dst, const Rect& r, ColorRef color) {
    constexpr int Bpp = Dst::kBytesPerPixel;
    const Rect area = r.intersected(dst.rect());
    if (area.isEmpty())
        return;
    std::uint8_t* first = dst.pixel(area.left, area.top);
    PixelWriter<Bpp>(color).fillRow(first, area.width());
    const std::size_t bytes = std::size_t(area.width()) * Bpp;
    for (int y = area.top + 1; y < area.bottom; ++y)
        std::memcpy(dst.pixel(area.left, y), first, bytes);
}

// Nearest-sample stepping of a stretch along one axis: destination offset i (counted from the
// edge where the copy starts) samples source offset floor((2i + 1) * s / (2d)), the source
// pixel under the destination pixel's centre. Exact, and stepped without division.
struct SampleStepper {
    i64 q, rem, den, stepQ, stepRem;
    SampleStepper(i64 i0, i64 s, i64 d) : den(2 * d) {
        const __int128 num = __int128(2 * i0 + 1) * s;
        q = i64(num / den);
        rem = i64(num % den);
        stepQ = (2 * s) / den;
        stepRem = (2 * s) % den;
    }
    void next() {
        q += stepQ;
        rem += stepRem;
        if (rem >= den) {
            rem -= den;
            ++q;
        }
    }
};

// One axis of a stretch. The destination covers [d, d + dLen), or [d + dLen, d) when dLen is
// negative; likewise the source. Both are walked from their origin d (s) outwards, so the
// destination pixel i steps from the origin samples the source pixel SampleStepper gives for i,
// counted from s in the source's own direction: a negative extent on one side mirrors.
struct StretchAxis {
    i64 origin, len, srcOrigin, srcLen;
    int dir, srcDir;  // +1 or -1
    StretchAxis(int d, i64 dLen, int s, i64 sLen)
        : origin(d),
          len(dLen < 0 ? -dLen : dLen),
          srcOrigin(s),
          srcLen(sLen < 0 ? -sLen : sLen),
          dir(dLen < 0 ? -1 : 1),
          srcDir(sLen < 0 ? -1 : 1) {}

    // Destination pixels inside [0, dstSize) whose source sample lies inside [0, srcSize):
    // writes their source coordinates, left to right, to `samples` and returns the first
    // destination pixel. The samples are monotonic, so the valid pixels form one run.
    int sample(int dstSize, int srcSize, std::vector<int>& samples) const {
        samples.clear();
        // The covered pixels, left to right, are [left, left + len).
        const i64 left = dir > 0 ? origin : origin - len;
        const i64 first = std::max<i64>(left, 0), last = std::min<i64>(left + len, dstSize);
        if (first >= last)
            return 0;
        samples.resize(std::size_t(last - first));
        // Steps from the origin of the pixels first..last-1.
        const i64 i0 = dir > 0 ? first - origin : origin - last;
        SampleStepper step(i0, srcLen, len);
        for (i64 k = 0; k < last - first; ++k, step.next()) {
            const i64 s = srcDir > 0 ? srcOrigin + step.q : srcOrigin - 1 - step.q;
            const i64 slot = dir > 0 ? k : last - first - 1 - k;
            samples[std::size_t(slot)] = s >= 0 && s < srcSize ? int(s) : -1;
        }
        const auto valid = [](int s) { return s >= 0; };
        const auto b = std::find_if(samples.begin(), samples.end(), valid);
        const auto e = std::find_if_not(b, samples.end(), valid);
        const int start = int(first + (b - samples.begin()));
        samples.erase(e, samples.end());
        samples.erase(samples.begin(), b);
        return start;
    }
};

// A stretch within one bitmap whose every destination row reads the same row of the source
// needs no copy of the source when each pixel is written only after every read of it: going
// rightwards when every destination pixel samples itself or a pixel to its right, leftwards
// when it samples itself or one to its left. Mirrored stretches, which read the other way,
// and those that move rows take the copy.
enum class InPlace { No, Forward, Backward };

InPlace inPlaceOrder(int x0, int y0, const std::vector<int>& cols, const std::vector<int>& rows) {
    for (std::size_t r = 0; r < rows.size(); ++r) {
        if (rows[r] != y0 + int(r)) return InPlace::No;
    }
    bool forward = true, backward = true;
    for (std::size_t i = 0; i < cols.size(); ++i) {
        const int x = x0 + int(i);
        forward = forward && cols[i] >= x;
        backward = backward && cols[i] <= x;
        if (i > 0 && cols[i] < cols[i - 1]) return InPlace::No;  // mirrored
    }
    return forward ? InPlace::Forward : backward ? InPlace::Backward : InPlace::No;
}

// One row of such a stretch, pixel i from s + offsets[i] (runs of consecutive pixels when
// given): each step reads what it writes before writing, and the steps go in the order that
// leaves the pixels still to be read untouched.
template <class RunList>
void stretchRowInPlace(std::uint8_t* d, const std::uint8_t* s, const std::ptrdiff_t* offsets,
                       int n, const RunList* runs, bool backward) {
    if (runs) {
        if (backward) {
            for (auto run = runs->rbegin(); run != runs->rend(); ++run)
                std::memmove(d + run->dst, s + run->src, std::size_t(run->pixels) * 3);
        } else {
            for (const auto& run : *runs)
                std::memmove(d + run.dst, s + run.src, std::size_t(run.pixels) * 3);
        }
        return;
    }
    if (!backward) {
        Copy24::gather(d, s, offsets, n);  // each group of four loads before it stores
        return;
    }
    int i = n;
    for (; i % 4 != 0; --i)
        Copy24::pixel(d + std::ptrdiff_t(i - 1) * 3, s + offsets[i - 1]);
    for (i -= 4; i >= 0; i -= 4)
        Copy24::gather(d + std::ptrdiff_t(i) * 3, s, offsets + i, 4);
}

template <class Px, class Dst>
void stretchImpl(Dst& dst, int dx, int dy, i64 dw, i64 dh, const Bitmap& src, int sx,
                 int sy, i64 sw, i64 sh) {
    if (dw == 0 || dh == 0 || sw == 0 || sh == 0 || dst.isEmpty() || src.isEmpty())
        return;
    static thread_local std::vector<int> cols, rows;
    static thread_local std::vector<std::ptrdiff_t> colOffsets;
    struct Run {
        std::ptrdiff_t dst, src;  // of the run's first pixel
        int pixels;
        bool reversed;  // the samples go leftwards (a mirrored stretch)
    };
    static thread_local std::vector<Run> runs;
    const int x0 = StretchAxis(dx, dw, sx, sw).sample(dst.width(), src.width(), cols);
    const int y0 = StretchAxis(dy, dh, sy, sh).sample(dst.height(), src.height(), rows);
    if (cols.empty() || rows.empty())
        return;

    const Bitmap* from = &src;
    int colBase = 0, rowBase = 0;
    InPlace inPlace = InPlace::No;
    if constexpr (std::is_same_v<Dst, Bitmap>) {
        if (&dst == &src) inPlace = inPlaceOrder(x0, y0, cols, rows);
    }
    if (inPlace == InPlace::No && static_cast<const void*>(&dst) == static_cast<const void*>(&src)) {
        // Same bitmap: read the sampled source area into the scratch bitmap first.
        const auto [cMin, cMax] = std::minmax_element(cols.begin(), cols.end());
        const auto [rMin, rMax] = std::minmax_element(rows.begin(), rows.end());
        BlitArea a{0, 0, *cMin, *rMin, *cMax - *cMin + 1, *rMax - *rMin + 1};
        colBase = *cMin;
        rowBase = *rMin;
        from = &detachSource(src, a);
    }
    colOffsets.resize(cols.size());
    for (std::size_t i = 0; i < cols.size(); ++i)
        colOffsets[i] = std::ptrdiff_t(cols[i] - colBase) * 3;

    const int n = int(cols.size());
    const auto [firstCol, lastCol] = std::minmax_element(colOffsets.begin(), colOffsets.end());
    const std::ptrdiff_t spanStart = *firstCol, spanBytes = *lastCol + 3 - *firstCol;
    // Runs of destination pixels whose samples are consecutive source pixels, rightwards or
    // (mirrored) leftwards: the whole row when unscaled, runs of about 1 / (1 - scale) pixels
    // when shrinking a little. Long enough runs are copied as such, not pixel by pixel.
    runs.clear();
    for (std::size_t i = 0; i < cols.size(); ++i) {
        if (i > 0) {
            Run& run = runs.back();
            const int step = cols[i] - cols[i - 1];
            if ((step == 1 || step == -1) && (run.pixels == 1 || run.reversed == (step < 0))) {
                run.reversed = step < 0;
                ++run.pixels;
                continue;
            }
        }
        runs.push_back({std::ptrdiff_t(i) * Px::kDstBytes, colOffsets[i], 1, false});
    }
    const bool byRuns = std::size_t(n) >= runs.size() * Px::kMinAverageRun;
    // Rows gathered pixel by pixel go 64 bytes at a time where the processor can.
    static thread_local RowByteMap byteMap;
    bool byBytes = false;
    if constexpr (Px::kDstBytes == 3)
        byBytes = !byRuns && inPlace == InPlace::No &&
                  byteMap.prepare(colOffsets.data(), n, std::ptrdiff_t(from->width()) * 3);
    const std::size_t rowBytes = std::size_t(n) * Px::kDstBytes;
    // Long runs of a large stretch are written around the cache, as a large blit is.
    constexpr int kMinStreamedRun = 64;
    const bool streamed = inPlace == InPlace::No && rowBytes * rows.size() >= kStreamingBytes;
    const std::ptrdiff_t* offsets = colOffsets.data();
    for (std::size_t r = 0; r < rows.size(); ++r) {
        std::uint8_t* d = dst.pixel(x0, y0 + int(r));
        if (r > 0 && rows[r] == rows[r - 1]) {
            if (streamed) {
                copyBytesStreaming(d, dst.pixel(x0, y0 + int(r) - 1), rowBytes);
            } else {
                std::memcpy(d, dst.pixel(x0, y0 + int(r) - 1), rowBytes);
            }
            continue;
        }
        if (r + 1 < rows.size()) {
            // The gathers jump about (backwards when mirrored); fetch the next row ahead.
            const std::uint8_t* next = from->row(rows[r + 1] - rowBase) + spanStart;
            for (std::ptrdiff_t b = 0; b < spanBytes; b += 64)
                __builtin_prefetch(next + b);
        }
        const std::uint8_t* s = from->row(rows[r] - rowBase);
        if constexpr (Px::kDstBytes == 3) {
            if (inPlace != InPlace::No) {
                stretchRowInPlace(d, s, offsets, n, byRuns ? &runs : nullptr,
                                  inPlace == InPlace::Backward);
                continue;
            }
        }
        if (byBytes) {
            byteMap.apply(d, s);
        } else if (byRuns) {
            for (const Run& run : runs) {
                if (run.reversed) {
                    Px::reverseRun(d + run.dst, s + run.src, run.pixels);
                } else if (streamed && run.pixels >= kMinStreamedRun) {
                    Px::streamRun(d + run.dst, s + run.src, run.pixels);
                } else {
                    Px::copyRun(d + run.dst, s + run.src, run.pixels);
                }
            }
        } else {
            Px::gather(d, s, offsets, n);
        }
    }
    if (streamed)
        finishStreaming();
}

template <class Px, class Dst>
void drawBitmapImpl(Dst& dst, Point to, const Bitmap& src, const Rect& from) {
    BlitArea a;
    if (!clipBlit(dst.size(), to, src.size(), from, a))
        return;
    blit<Px>(dst, src, a);
}

// Fills dst's row segment [x0, x1) from a source row that repeats every `period` pixels,
// source pixel 0 falling on destination x = origin (mod period).
template <class Px>
void repeatRow(std::uint8_t* dstRow, int x0, int x1, const std::uint8_t* srcRow, int period,
               i64 origin) {
    i64 phase = (i64(x0) - origin) % period;
    if (phase < 0)
        phase += period;
    int x = x0;
    while (x < x1) {
        const int n = int(std::min<i64>(period - phase, x1 - x));
        Px::run(dstRow + std::ptrdiff_t(x) * Px::kDstBytes, srcRow + phase * 3, n);
        x += n;
        phase = 0;
    }
}

template <class Px, class Dst>
void tileDrawImpl(Dst& dst, const Rect& r, const Bitmap& tile) {
    if (tile.isEmpty())
        return;
    const int tw = tile.width(), th = tile.height();
    const i64 rows = extent(r.top, r.bottom) / th + 1, cols = extent(r.left, r.right) / tw + 1;
    if (rows <= 0 || cols <= 0)
        return;
    const i64 x0 = std::max<i64>(r.left, 0), x1 = std::min<i64>(r.left + cols * tw, dst.width());
    const i64 y0 = std::max<i64>(r.top, 0), y1 = std::min<i64>(r.top + rows * th, dst.height());
    if (x0 >= x1 || y0 >= y1)
        return;
    for (i64 y = y0; y < y1; ++y) {
        repeatRow<Px>(dst.row(int(y)), int(x0), int(x1), tile.row(int((y - r.top) % th)), tw,
                      r.left);
    }
}

}  // namespace

void fillRect(Bitmap& dst, const Rect& r, ColorRef color) {
    fillRectImpl(dst, r, color);
}
void fillRect(View24 dst, const Rect& r, ColorRef color) {
    fillRectImpl(dst, r, color);
}
void fillRect(View32 dst, const Rect& r, ColorRef color) {
    fillRectImpl(dst, r, color);
}

void copyRect(Bitmap& dst, Point to, const Bitmap& src, const Rect& from) {
    BlitArea a;
    if (!clipBlit(dst.size(), to, src.size(), from, a))
        return;
    if (&dst != &src) {
        blit<Copy24>(dst, src, a);
        return;
    }
    // Same bitmap: like memmove, walk the rows away from the side being written.
    const std::size_t bytes = std::size_t(a.width) * 3;
    if (a.dstY > a.srcY) {
        for (int y = a.height - 1; y >= 0; --y)
            std::memmove(dst.pixel(a.dstX, a.dstY + y), src.pixel(a.srcX, a.srcY + y), bytes);
    } else {
        for (int y = 0; y < a.height; ++y)
            std::memmove(dst.pixel(a.dstX, a.dstY + y), src.pixel(a.srcX, a.srcY + y), bytes);
    }
}

void drawBitmap(Bitmap& dst, Point to, const Bitmap& src) {
    copyRect(dst, to, src, src.rect());
}
void drawBitmap(View24 dst, Point to, const Bitmap& src) {
    drawBitmapImpl<Copy24>(dst, to, src, src.rect());
}
void drawBitmap(View32 dst, Point to, const Bitmap& src) {
    drawBitmapImpl<Convert24To32>(dst, to, src, src.rect());
}
void copyRect(View24 dst, Point to, const Bitmap& src, const Rect& from) {
    drawBitmapImpl<Copy24>(dst, to, src, from);
}
void copyRect(View32 dst, Point to, const Bitmap& src, const Rect& from) {
    drawBitmapImpl<Convert24To32>(dst, to, src, from);
}

void stretchCopy(Bitmap& dst, int dx, int dy, int dw, int dh, const Bitmap& src, int sx, int sy,
                 int sw, int sh) {
    stretchImpl<Copy24>(dst, dx, dy, dw, dh, src, sx, sy, sw, sh);
}
void stretchCopy(Bitmap& dst, const Rect& to, const Bitmap& src, const Rect& from) {
    stretchImpl<Copy24>(dst, to.left, to.top, extent(to.left, to.right), extent(to.top, to.bottom),
                        src, from.left, from.top, extent(from.left, from.right),
                        extent(from.top, from.bottom));
}
void stretchCopy(View24 dst, const Rect& to, const Bitmap& src, const Rect& from) {
    stretchImpl<Copy24>(dst, to.left, to.top, extent(to.left, to.right), extent(to.top, to.bottom),
                        src, from.left, from.top, extent(from.left, from.right),
                        extent(from.top, from.bottom));
}
void stretchCopy(View32 dst, const Rect& to, const Bitmap& src, const Rect& from) {
    stretchImpl<Convert24To32>(dst, to.left, to.top, extent(to.left, to.right),
                               extent(to.top, to.bottom), src, from.left, from.top,
                               extent(from.left, from.right), extent(from.top, from.bottom));
}

void copyThroughRegion(Bitmap& dst, Point to, const Bitmap& src, const Region& clip) {
    BlitArea a;
    if (!clipBlit(dst.size(), to, src.size(), src.rect(), a))
        return;
    const Bitmap* from = &src;
    if (&dst == &src) {
        if (to.x == 0 && to.y == 0)
            return;  // every pixel onto itself
        from = &detachSource(src, a);
    }
    // Source pixel of destination (x, y): (x - ox, y - oy) in *from.
    const int ox = a.dstX - a.srcX, oy = a.dstY - a.srcY;
    const int left = a.dstX, right = a.dstX + a.width, top = a.dstY, bottom = a.dstY + a.height;

    struct Span {
        std::ptrdiff_t dst, src;
        std::size_t bytes;
    };
    static thread_local std::vector<Span> spans;
    const std::span<const Rect> rects = clip.rects();
    auto it = std::partition_point(rects.begin(), rects.end(),
                                   [&](const Rect& r) { return r.bottom <= top; });
    while (it != rects.end() && it->top < bottom) {
        // One band: its spans clipped to the area, then copied row by row.
        const int bandTop = std::max(it->top, top), bandBottom = std::min(it->bottom, bottom);
        spans.clear();
        const int bandY = it->top;
        for (; it != rects.end() && it->top == bandY; ++it) {
            const int l = std::max(it->left, left), r = std::min(it->right, right);
            if (l < r)
                spans.push_back(
                    {std::ptrdiff_t(l) * 3, std::ptrdiff_t(l - ox) * 3, std::size_t(r - l) * 3});
        }
        if (spans.empty())
            continue;
        for (int y = bandTop; y < bandBottom; ++y) {
            std::uint8_t* d = dst.row(y);
            const std::uint8_t* s = from->row(y - oy);
            for (const Span& sp : spans)
                std::memcpy(d + sp.dst, s + sp.src, sp.bytes);
        }
    }
}

void copyTransparent(Bitmap& dst, Point to, const Bitmap& src, ColorRef transparent) {
    BlitArea a;
    if (!clipBlit(dst.size(), to, src.size(), src.rect(), a))
        return;
    const Bitmap* from = &src;
    if (&dst == &src)
        from = &detachSource(src, a);
    const std::uint8_t kb = std::uint8_t(blueOf(transparent));
    const std::uint8_t kg = std::uint8_t(greenOf(transparent));
    const std::uint8_t kr = std::uint8_t(redOf(transparent));
    for (int y = 0; y < a.height; ++y) {
        std::uint8_t* d = dst.pixel(a.dstX, a.dstY + y);
        const std::uint8_t* s = from->pixel(a.srcX, a.srcY + y);
        for (int x = 0; x < a.width; ++x, d += 3, s += 3) {
            if (s[0] != kb || s[1] != kg || s[2] != kr) {
                d[0] = s[0];
                d[1] = s[1];
                d[2] = s[2];
            }
        }
    }
}

void tileDraw(Bitmap& dst, const Rect& r, const Bitmap& tile) {
    if (&dst == &tile) {
        BlitArea a{0, 0, 0, 0, tile.width(), tile.height()};
        tileDrawImpl<Copy24>(dst, r, detachSource(tile, a));
        return;
    }
    tileDrawImpl<Copy24>(dst, r, tile);
}
void tileDraw(View24 dst, const Rect& r, const Bitmap& tile) {
    tileDrawImpl<Copy24>(dst, r, tile);
}
void tileDraw(View32 dst, const Rect& r, const Bitmap& tile) {
    tileDrawImpl<Convert24To32>(dst, r, tile);
}

void patternFill(Bitmap& dst, const Region& region, const Bitmap& pattern) {
    if (pattern.isEmpty())
        return;
    const Bitmap* from = &pattern;
    if (&dst == &pattern) {
        BlitArea a{0, 0, 0, 0, pattern.width(), pattern.height()};
        from = &detachSource(pattern, a);
    }
    const int pw = from->width(), ph = from->height();
    for (const Rect& r : region.rects()) {
        const Rect area = r.intersected(dst.rect());
        if (area.isEmpty())
            continue;
        for (int y = area.top; y < area.bottom; ++y)
            repeatRow<Copy24>(dst.row(y), area.left, area.right, from->row(y % ph), pw, 0);
    }
}

}  // namespace raster
