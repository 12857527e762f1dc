#include "effects/builtin/pivot_frame.h"

#include <cstring>
#include <limits>
#include <numbers>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace effects {
namespace {

// Beyond this size 32.32 products could overflow 64 bits; such pictures take the double path.
constexpr std::int64_t kFixedPointLimit = std::int64_t(1) << 24;

std::int64_t toFixed(double value) { return std::llround(std::ldexp(value, 32)); }

// Narrows [first, last) to the x where a coordinate a + x·k (a row's mapped value before
// rounding, relative to the pivot) can round into [lo, hi). The bounds are widened by a slack
// far above the double's rounding error at any size the fixed point handles, so the span is a
// superset of the pixels that map inside; each of them is still checked exactly.
void narrowSpan(double a, double k, double lo, double hi, int& first, int& last) {
    constexpr double kSlack = 1e-6;
    const double low = lo - 0.5 - kSlack;
    const double high = hi - 0.5 + kSlack;
    if (k == 0) {
        if (a < low || a > high) last = first;
        return;
    }
    double x0 = (low - a) / k;
    double x1 = (high - a) / k;
    if (x0 > x1) std::swap(x0, x1);
    const double lowest = first, highest = last;
    first = int(std::clamp(std::floor(x0) - 1, lowest, highest));
    last = int(std::clamp(std::ceil(x1) + 2, lowest, highest));
}

#if defined(__x86_64__)
// Pixels of a row eight at a time where the processor has AVX2: the walk's integer parts and
// fractions in 32-bit lanes, the eight source words loaded one by one (the processor's gather
// instruction measured slower on large pictures), packed to 24 bytes. Draws whole groups of
// the `count` pixels from `d` on, leaving at least two pixels after the last group (each group
// stores four bytes past its own), and stops before a group with a pixel near a half-integer.
// Returns the pixels drawn. Every offset must fit in 32 bits.
__attribute__((target("avx2"))) int pivotGroupsAvx2(std::uint8_t* d, const std::uint8_t* source,
                                                    std::int32_t stride, int count,
                                                    const PivotMapping::FixedWalk& walk) {
    alignas(32) std::int32_t intX[8], intY[8], fracX[8], fracY[8];
    for (int k = 0; k < 8; ++k) {
        const std::int64_t x = walk.fx + k * walk.stepX, y = walk.fy + k * walk.stepY;
        intX[k] = std::int32_t(x >> 32);
        fracX[k] = std::int32_t(std::uint32_t(x));
        intY[k] = std::int32_t(y >> 32);
        fracY[k] = std::int32_t(std::uint32_t(y));
    }
    __m256i ix = _mm256_load_si256(reinterpret_cast<const __m256i*>(intX));
    __m256i iy = _mm256_load_si256(reinterpret_cast<const __m256i*>(intY));
    __m256i fx = _mm256_load_si256(reinterpret_cast<const __m256i*>(fracX));
    __m256i fy = _mm256_load_si256(reinterpret_cast<const __m256i*>(fracY));
    const std::int64_t groupX = 8 * walk.stepX, groupY = 8 * walk.stepY;
    const __m256i stepIntX = _mm256_set1_epi32(std::int32_t(groupX >> 32));
    const __m256i stepFracX = _mm256_set1_epi32(std::int32_t(std::uint32_t(groupX)));
    const __m256i stepIntY = _mm256_set1_epi32(std::int32_t(groupY >> 32));
    const __m256i stepFracY = _mm256_set1_epi32(std::int32_t(std::uint32_t(groupY)));
    // Unsigned comparisons as signed ones with the top bit flipped.
    const __m256i flip = _mm256_set1_epi32(std::numeric_limits<std::int32_t>::min());
    const __m256i limit = _mm256_xor_si256(_mm256_set1_epi32(std::int32_t(2 * walk.margin)), flip);
    const __m256i rowBytes = _mm256_set1_epi32(stride);
    const __m256i pack = _mm256_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1,
                                          0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    int done = 0;
    for (; done + 10 <= count; done += 8, d += 24) {
        const __m256i far = _mm256_and_si256(
            _mm256_cmpgt_epi32(_mm256_xor_si256(fx, flip), limit),
            _mm256_cmpgt_epi32(_mm256_xor_si256(fy, flip), limit));
        if (_mm256_movemask_epi8(far) != -1) break;
        const __m256i offset = _mm256_add_epi32(_mm256_mullo_epi32(iy, rowBytes),
                                                _mm256_add_epi32(ix, _mm256_add_epi32(ix, ix)));
        alignas(32) std::int32_t at[8];
        _mm256_store_si256(reinterpret_cast<__m256i*>(at), offset);
        std::uint32_t word[8];
        for (int k = 0; k < 8; ++k) std::memcpy(&word[k], source + at[k], 4);
        const __m256i packed = _mm256_shuffle_epi8(
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(word)), pack);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm256_castsi256_si128(packed));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 12), _mm256_extracti128_si256(packed, 1));
        // The next group: a fraction that wrapped round carries one into the integer part.
        const __m256i nextX = _mm256_add_epi32(fx, stepFracX);
        const __m256i nextY = _mm256_add_epi32(fy, stepFracY);
        const __m256i carryX =
            _mm256_cmpgt_epi32(_mm256_xor_si256(fx, flip), _mm256_xor_si256(nextX, flip));
        const __m256i carryY =
            _mm256_cmpgt_epi32(_mm256_xor_si256(fy, flip), _mm256_xor_si256(nextY, flip));
        ix = _mm256_sub_epi32(_mm256_add_epi32(ix, stepIntX), carryX);
        iy = _mm256_sub_epi32(_mm256_add_epi32(iy, stepIntY), carryY);
        fx = nextX;
        fy = nextY;
    }
    return done;
}

bool hasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
#endif

}  // namespace

double PivotAngle(int P) { return (100 - P) * std::numbers::pi / 200; }

PivotMapping::PivotMapping(int X0, int Y0, double theta, int W, int H)
    : m_x0(X0), m_y0(Y0), m_w(W), m_h(H), m_cos(std::cos(theta)), m_sin(std::sin(theta)) {
    const std::int64_t reachX = std::max<std::int64_t>(std::abs(std::int64_t(X0)),
                                                       std::abs(std::int64_t(W) - X0)) + 1;
    const std::int64_t reachY = std::max<std::int64_t>(std::abs(std::int64_t(Y0)),
                                                       std::abs(std::int64_t(H) - Y0)) + 1;
    m_fixedPoint = reachX < kFixedPointLimit && reachY < kFixedPointLimit;
    m_cosFixed = m_fixedPoint ? toFixed(m_cos) : 0;
    m_sinFixed = m_fixedPoint ? toFixed(m_sin) : 0;
    // Half a unit per unit of |u| + |v| for the rounded cos and sin, doubled, plus a few units
    // for the double evaluation (relative error ~2^-52 of values below 2^26).
    m_margin = m_fixedPoint ? std::uint32_t(reachX + reachY + 16) : 0;
}

void PivotMapping::narrowToRow(int y, int& first, int& last) const {
    if (first >= last) return;
    const double v = double(y - m_y0);
    // sx - X0 = (x - X0) cos - v sin must round into [-X0, W - X0), likewise sy.
    narrowSpan(-m_x0 * m_cos - v * m_sin, m_cos, -m_x0, double(m_w) - m_x0, first, last);
    narrowSpan(-m_x0 * m_sin + v * m_cos, m_sin, -m_y0, double(m_h) - m_y0, first, last);
}

PivotMapping::Run PivotMapping::insideRun(int y, int width) const {
    Run run{0, width};
    narrowToRow(y, run.first, run.last);
    // The span is usually a few pixels wider than the run: trim it from both ends. Where it is
    // not (slopes near 0, where the estimate gives up), walk in until the run begins.
    constexpr int kMaxTrim = 8;
    for (int trim = 0; !run.isEmpty() && trim < kMaxTrim && !inside(map(run.first, y)); ++trim)
        ++run.first;
    for (int trim = 0; !run.isEmpty() && trim < kMaxTrim && !inside(map(run.last - 1, y)); ++trim)
        --run.last;
    while (!run.isEmpty() && !inside(map(run.first, y))) ++run.first;
    while (!run.isEmpty() && !inside(map(run.last - 1, y))) --run.last;
    return run;
}

void PivotFrame(raster::Bitmap& screen, const raster::Bitmap& picture, int X0, int Y0,
                double theta, const raster::Bitmap* oldView) {
    const int width = std::min(screen.width(), picture.width());
    const int height = width > 0 ? std::min(screen.height(), picture.height()) : 0;
    const int oldWidth = oldView ? std::min(screen.width(), oldView->width()) : 0;
    const int oldHeight = oldWidth > 0 ? std::min(screen.height(), oldView->height()) : 0;
    const PivotMapping mapping(X0, Y0, theta, picture.width(), picture.height());
    // Base and stride in locals: the stores through byte pointers could otherwise alias them.
    const std::uint8_t* const source = picture.row(0);
    const std::ptrdiff_t stride = picture.stride();
    constexpr int kPixel = raster::Bitmap::kBytesPerPixel;
#if defined(__x86_64__)
    // The groups address the picture with 32-bit offsets.
    const bool groups = hasAvx2() && std::int64_t(picture.height()) * stride + kPixel <
                                         std::numeric_limits<std::int32_t>::max();
#endif
    for (int y = 0; y < std::max(height, oldHeight); ++y) {
        std::uint8_t* const row = screen.row(y);
        const PivotMapping::Run run =
            y < height ? mapping.insideRun(y, width) : PivotMapping::Run{};
        if (y < oldHeight) {
            // The old view where the picture does not land: both sides of the run.
            const std::uint8_t* const old = oldView->row(y);
            const int left = run.isEmpty() ? oldWidth : std::min(run.first, oldWidth);
            const int right = run.isEmpty() ? oldWidth : std::min(run.last, oldWidth);
            std::memcpy(row, old, std::size_t(left) * kPixel);
            std::memcpy(row + std::ptrdiff_t(right) * kPixel, old + std::ptrdiff_t(right) * kPixel,
                        std::size_t(oldWidth - right) * kPixel);
        }
        if (run.isEmpty()) continue;
        // Each pixel moves as one word, whose fourth byte the next pixel of the run overwrites;
        // the byte after the run (inside the bitmap's slack at the end) is put back.
        std::uint8_t* const after = row + std::ptrdiff_t(run.last) * kPixel;
        const std::uint8_t kept = *after;
        const auto visit = [row, source, stride](int x, int sx, int sy) {
            std::memcpy(row + std::ptrdiff_t(x) * kPixel,
                        source + sy * stride + std::ptrdiff_t(sx) * kPixel, 4);
        };
        PivotMapping::Run rest = run;
#if defined(__x86_64__)
        // Groups where they can; a group they stop at goes pixel by pixel, then groups again.
        PivotMapping::FixedWalk walk;
        while (groups && mapping.fixedWalk(y, rest.first, walk)) {
            rest.first += pivotGroupsAvx2(row + std::ptrdiff_t(rest.first) * kPixel, source,
                                          std::int32_t(stride), rest.last - rest.first, walk);
            if (rest.last - rest.first < 10) break;
            mapping.forEachInRun(y, {rest.first, rest.first + 8}, visit);
            rest.first += 8;
        }
#endif
        mapping.forEachInRun(y, rest, visit);
        *after = kept;
    }
}

}  // namespace effects
