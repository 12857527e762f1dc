#include "effects/builtin/fade_frame.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "raster/canvas.h"
#include "raster/pixel_format.h"

namespace effects {
namespace {

// For a byte b and a weight k in 0..99, b × k div 100 = (b × M) >> 16 with
// M = ceil(k × 2^16 / 100) < 2^16: M overshoots k / 100 by less than 2^-16, so b × M / 2^16
// exceeds b × k / 100 by less than 255 / 2^16 < 1/100, the smallest gap between b × k / 100
// and the next integer. One 16-bit high multiply per product, exact.
constexpr unsigned multiplierOf(unsigned k) { return (k * 65536 + 99) / 100; }

constexpr unsigned weigh(unsigned byte, unsigned multiplier) { return (byte * multiplier) >> 16; }

constexpr bool multipliersAreExact() {
    for (unsigned k = 0; k < 100; ++k) {
        for (unsigned b = 0; b < 256; ++b) {
            if (weigh(b, multiplierOf(k)) != b * k / 100) return false;
        }
    }
    return true;
}
static_assert(multipliersAreExact());

// d := s × keep div 100 + n × take div 100 over `bytes` bytes, keep and take given as
// multipliers; d may be s. The sum stays below 256: floor(a) + floor(b) <= floor(a + b) <= 255.
void blendBytes(std::uint8_t* d, const std::uint8_t* s, const std::uint8_t* n, std::size_t bytes,
                unsigned keep, unsigned take) {
    for (std::size_t i = 0; i < bytes; ++i) {
        d[i] = std::uint8_t(weigh(s[i], keep) + weigh(n[i], take));
    }
}

#if defined(__x86_64__)
// The same 16 bytes at a time: bytes widened to 16 bits, mulhi(byte, M) = (byte × M) >> 16.
void blendRowSse2(std::uint8_t* d, const std::uint8_t* s, const std::uint8_t* n,
                  std::size_t bytes, unsigned keep, unsigned take) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i keep16 = _mm_set1_epi16(short(keep));
    const __m128i take16 = _mm_set1_epi16(short(take));
    std::size_t i = 0;
    for (; i + 16 <= bytes; i += 16) {
        const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        const __m128i nv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(n + i));
        const __m128i lo = _mm_add_epi16(_mm_mulhi_epu16(_mm_unpacklo_epi8(sv, zero), keep16),
                                         _mm_mulhi_epu16(_mm_unpacklo_epi8(nv, zero), take16));
        const __m128i hi = _mm_add_epi16(_mm_mulhi_epu16(_mm_unpackhi_epi8(sv, zero), keep16),
                                         _mm_mulhi_epu16(_mm_unpackhi_epi8(nv, zero), take16));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_packus_epi16(lo, hi));
    }
    blendBytes(d + i, s + i, n + i, bytes - i, keep, take);
}

// 32 bytes at a time where the processor has AVX2 (unpack and pack work within 128-bit
// lanes alike, so the bytes come back in order). The streamed form writes its aligned blocks
// past the cache, for a frame composed from two others that nothing reads again soon.
template <bool kStreamed>
__attribute__((target("avx2"))) void blendRowAvx2(std::uint8_t* d, const std::uint8_t* s,
                                                  const std::uint8_t* n, std::size_t bytes,
                                                  unsigned keep, unsigned take) {
    std::size_t i = 0;
    if constexpr (kStreamed) {
        i = std::min(bytes, std::size_t(-reinterpret_cast<std::uintptr_t>(d) & 31));
        blendRowSse2(d, s, n, i, keep, take);
    }
    const __m256i zero = _mm256_setzero_si256();
    const __m256i keep16 = _mm256_set1_epi16(short(keep));
    const __m256i take16 = _mm256_set1_epi16(short(take));
    for (; i + 32 <= bytes; i += 32) {
        const __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
        const __m256i nv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(n + i));
        const __m256i lo =
            _mm256_add_epi16(_mm256_mulhi_epu16(_mm256_unpacklo_epi8(sv, zero), keep16),
                             _mm256_mulhi_epu16(_mm256_unpacklo_epi8(nv, zero), take16));
        const __m256i hi =
            _mm256_add_epi16(_mm256_mulhi_epu16(_mm256_unpackhi_epi8(sv, zero), keep16),
                             _mm256_mulhi_epu16(_mm256_unpackhi_epi8(nv, zero), take16));
        const __m256i out = _mm256_packus_epi16(lo, hi);
        if constexpr (kStreamed) {
            _mm256_stream_si256(reinterpret_cast<__m256i*>(d + i), out);
        } else {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), out);
        }
    }
    blendRowSse2(d + i, s + i, n + i, bytes - i, keep, take);
}
#endif

using BlendRow = void (*)(std::uint8_t*, const std::uint8_t*, const std::uint8_t*, std::size_t,
                          unsigned, unsigned);

BlendRow kernelRow(FadeKernel kernel) {
    switch (kernel) {
#if defined(__x86_64__)
        case FadeKernel::Avx2Streamed: return blendRowAvx2<true>;
        case FadeKernel::Avx2: return blendRowAvx2<false>;
        case FadeKernel::Sse2: return blendRowSse2;
#endif
        default: return blendBytes;
    }
}

FadeKernel bestKernel() {
    static const FadeKernel best = FadeKernelAvailable(FadeKernel::Avx2)   ? FadeKernel::Avx2
                                   : FadeKernelAvailable(FadeKernel::Sse2) ? FadeKernel::Sse2
                                                                           : FadeKernel::Portable;
    return best;
}

// Runs one blend over a run of bytes at progress P, taking the shortcuts of the two ends.
void fadeRun(BlendRow blend, std::uint8_t* d, const std::uint8_t* s, const std::uint8_t* n,
             std::size_t bytes, int P) {
    const int take = std::clamp(P, 0, 100);
    if (take == 0) {  // S × 100 div 100 + 0: the old bytes as they are
        if (d != s) std::memcpy(d, s, bytes);
        return;
    }
    if (take == 100) {
        std::memcpy(d, n, bytes);  // 0 + N × 100 div 100
        return;
    }
    blend(d, s, n, bytes, multiplierOf(unsigned(100 - take)), multiplierOf(unsigned(take)));
}

}  // namespace

bool FadeKernelAvailable(FadeKernel kernel) {
    switch (kernel) {
        case FadeKernel::Portable: return true;
#if defined(__x86_64__)
        case FadeKernel::Sse2: return true;  // part of x86-64
        case FadeKernel::Avx2:
        case FadeKernel::Avx2Streamed: return __builtin_cpu_supports("avx2");
#else
        default: return false;
#endif
    }
    return false;
}

void FadeBytes(FadeKernel kernel, std::uint8_t* d, const std::uint8_t* s, const std::uint8_t* n,
               std::size_t bytes, int P) {
    fadeRun(kernelRow(kernel), d, s, n, bytes, P);
    if (kernel == FadeKernel::Avx2Streamed) raster::finishStreaming();
}

void FadeFrame(raster::Bitmap& screen, const raster::Bitmap& picture, int P,
               const raster::Bitmap* oldView) {
    // Bitmaps of other sizes take the plain way: the old view drawn first, then blended there.
    if (oldView && (oldView->size() != screen.size() || picture.size() != screen.size())) {
        raster::drawBitmap(screen, {0, 0}, *oldView);
        oldView = nullptr;
    }
    // The two ends are copies of one picture, made as the canvas makes them.
    if (oldView && (P <= 0 || P >= 100)) {
        raster::drawBitmap(screen, {0, 0}, P <= 0 ? *oldView : picture);
        return;
    }
    const int width = std::min(screen.width(), picture.width());
    const int height = std::min(screen.height(), picture.height());
    if (width <= 0 || height <= 0) return;
    const std::size_t bytes = std::size_t(width) * raster::Bitmap::kBytesPerPixel;
    // A frame blended from the old view is written afresh throughout: a large one is streamed.
    const bool streamed = oldView && bestKernel() == FadeKernel::Avx2 &&
                          bytes * std::size_t(height) >= raster::kStreamingBytes;
    const BlendRow blend = kernelRow(streamed ? FadeKernel::Avx2Streamed : bestKernel());
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* const s = oldView ? oldView->row(y) : screen.row(y);
        fadeRun(blend, screen.row(y), s, picture.row(y), bytes, P);
    }
    if (streamed) raster::finishStreaming();
}

}  // namespace effects
