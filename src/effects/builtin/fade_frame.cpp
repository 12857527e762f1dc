#include "effects/builtin/fade_frame.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace effects {
namespace {

// Both products are at most 255 × 100 = 25500, so they fit in 16 bits, and for such values
// x div 100 = (x × 5243) >> 19: the high half of a 16-bit multiply shifted by 3.
constexpr unsigned kDiv100Multiplier = 5243;
constexpr unsigned kDiv100Shift = 19;

constexpr unsigned div100(unsigned x) { return (x * kDiv100Multiplier) >> kDiv100Shift; }

constexpr bool div100IsExact() {
    for (unsigned x = 0; x <= 255 * 100; ++x) {
        if (div100(x) != x / 100) return false;
    }
    return true;
}
static_assert(div100IsExact());

void blendRow(std::uint8_t* s, const std::uint8_t* n, std::size_t bytes, unsigned keep,
              unsigned take) {
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i keep16 = _mm_set1_epi16(short(keep));
    const __m128i take16 = _mm_set1_epi16(short(take));
    const __m128i magic = _mm_set1_epi16(short(kDiv100Multiplier));
    const auto part = [&](__m128i s8, __m128i n8) {
        // s8 and n8 hold eight bytes widened to 16 bits each.
        const __m128i a = _mm_srli_epi16(_mm_mulhi_epu16(_mm_mullo_epi16(s8, keep16), magic),
                                         kDiv100Shift - 16);
        const __m128i b = _mm_srli_epi16(_mm_mulhi_epu16(_mm_mullo_epi16(n8, take16), magic),
                                         kDiv100Shift - 16);
        return _mm_add_epi16(a, b);  // at most 255: floor(a) + floor(b) <= floor(a + b)
    };
    for (; i + 16 <= bytes; i += 16) {
        const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        const __m128i nv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(n + i));
        const __m128i lo = part(_mm_unpacklo_epi8(sv, zero), _mm_unpacklo_epi8(nv, zero));
        const __m128i hi = part(_mm_unpackhi_epi8(sv, zero), _mm_unpackhi_epi8(nv, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(s + i), _mm_packus_epi16(lo, hi));
    }
#endif
    for (; i < bytes; ++i) {
        s[i] = std::uint8_t(div100(s[i] * keep) + div100(n[i] * take));
    }
}

}  // namespace

void FadeFrame(raster::Bitmap& screen, const raster::Bitmap& picture, int P) {
    const unsigned take = unsigned(std::clamp(P, 0, 100));
    const unsigned keep = 100 - take;
    if (take == 0) return;  // S × 100 div 100 + 0: the old picture as it is
    const int width = std::min(screen.width(), picture.width());
    const int height = std::min(screen.height(), picture.height());
    if (width <= 0 || height <= 0) return;
    const std::size_t bytes = std::size_t(width) * raster::Bitmap::kBytesPerPixel;
    for (int y = 0; y < height; ++y) {
        blendRow(screen.row(y), picture.row(y), bytes, keep, take);
    }
}

}  // namespace effects
