#include "raster/pixel_format.h"

#include <algorithm>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define RASTER_X86 1
#endif

namespace raster {
namespace {

// Four pixels per step in plain integer code. Little-endian source words:
// w0 = b0 g0 r0 b1, w1 = g1 r1 b2 g2, w2 = r2 b3 g3 r3.
void convertScalar(std::uint8_t* dst, const std::uint8_t* src, int n) {
    int i = 0;
    for (; i + 4 <= n; i += 4, src += 12, dst += 16) {
        const std::uint32_t w0 = load32(src), w1 = load32(src + 4), w2 = load32(src + 8);
        store32(dst, w0 | 0xff000000u);
        store32(dst + 4, (w0 >> 24) | (w1 << 8) | 0xff000000u);
        store32(dst + 8, (w1 >> 16) | (w2 << 16) | 0xff000000u);
        store32(dst + 12, (w2 >> 8) | 0xff000000u);
    }
    for (; i < n; ++i, src += 3, dst += 4) {
        store32(dst,
                0xff000000u | std::uint32_t(src[2]) << 16 | std::uint32_t(src[1]) << 8 | src[0]);
    }
}

void reverseScalar(std::uint8_t* dst, const std::uint8_t* src, int n) {
    for (int k = 0; k < n; ++k, src -= 3, dst += 3) {
        dst[0] = src[0];
        dst[1] = src[1];
        dst[2] = src[2];
    }
}

#ifdef RASTER_X86
// Eight pixels per step: two 16-byte loads, 12 bytes apart, one in-lane byte shuffle that
// spreads each lane's four pixels over four words, and the alpha byte set. The loads reach
// 4 bytes past the 24 they use, so the loop stops while those bytes are still in the row.
// Streamed, each 32-byte store goes around the cache, and dst must be 32-byte aligned.
template <bool kStreamed>
__attribute__((target("avx2"))) void convertGroupsAvx2(std::uint8_t* dst, const std::uint8_t* src,
                                                       int n) {
    const __m256i spread = _mm256_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1, 0,
                                            1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    const __m256i alpha = _mm256_set1_epi32(int(0xff000000u));
    int i = 0;
    for (; i + 9 <= n; i += 8, src += 24, dst += 32) {
        const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
        const __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 12));
        const __m256i v = _mm256_inserti128_si256(_mm256_castsi128_si256(lo), hi, 1);
        const __m256i words = _mm256_or_si256(_mm256_shuffle_epi8(v, spread), alpha);
        if constexpr (kStreamed) {
            _mm256_stream_si256(reinterpret_cast<__m256i*>(dst), words);
        } else {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst), words);
        }
    }
    convertScalar(dst, src, n - i);
}

void convertAvx2(std::uint8_t* dst, const std::uint8_t* src, int n) {
    convertGroupsAvx2<false>(dst, src, n);
}

// Five pixels per step: a 16-byte load holding source pixels k+4 .. k (and one byte after),
// one shuffle into the order k .. k+4, one 16-byte store whose last byte the next step (or the
// scalar tail) writes over.
__attribute__((target("ssse3"))) void reverseSsse3(std::uint8_t* dst, const std::uint8_t* src,
                                                   int n) {
    const __m128i reverse = _mm_setr_epi8(12, 13, 14, 9, 10, 11, 6, 7, 8, 3, 4, 5, 0, 1, 2, 15);
    int k = 0;
    for (; k + 5 < n; k += 5, src -= 15, dst += 15) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src - 12));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), _mm_shuffle_epi8(v, reverse));
    }
    reverseScalar(dst, src, n - k);
}

// The conversion with each 32-byte store going around the cache: the destination pixels up to
// the first 32-byte boundary, and those after the last, are converted as usual.
void convertStreamingAvx2(std::uint8_t* dst, const std::uint8_t* src, int n) {
    // Words that are not 4-byte aligned never reach a 32-byte boundary.
    if (reinterpret_cast<std::uintptr_t>(dst) % 4 != 0)
        return convertAvx2(dst, src, n);
    const int head = std::min(n, int((-reinterpret_cast<std::uintptr_t>(dst) & 31) / 4));
    convertScalar(dst, src, head);
    dst += 4 * head, src += 3 * head, n -= head;
    convertGroupsAvx2<true>(dst, src, n);
}

// A plain copy whose aligned 32-byte blocks go around the cache.
__attribute__((target("avx2"))) void copyStreamingAvx2(std::uint8_t* dst, const std::uint8_t* src,
                                                       std::size_t bytes) {
    const std::size_t head =
        std::min(bytes, std::size_t(-reinterpret_cast<std::uintptr_t>(dst) & 31));
    std::memcpy(dst, src, head);
    dst += head, src += head, bytes -= head;
    for (; bytes >= 32; bytes -= 32, src += 32, dst += 32) {
        _mm256_stream_si256(reinterpret_cast<__m256i*>(dst),
                            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src)));
    }
    std::memcpy(dst, src, bytes);
}
#endif

void copyPlain(std::uint8_t* dst, const std::uint8_t* src, std::size_t bytes) {
    std::memcpy(dst, src, bytes);
}

using RowFn = void (*)(std::uint8_t*, const std::uint8_t*, int);
using CopyFn = void (*)(std::uint8_t*, const std::uint8_t*, std::size_t);
struct RowFunctions {
    RowFn convert, reverse, convertStreaming;
    CopyFn copyStreaming;
};
const RowFunctions kRowFunctions = [] {
#ifdef RASTER_X86
    __builtin_cpu_init();  // this runs as a static initialiser, maybe before libgcc's own
    const bool avx2 = __builtin_cpu_supports("avx2");
    return RowFunctions{avx2 ? convertAvx2 : convertScalar,
                        __builtin_cpu_supports("ssse3") ? reverseSsse3 : reverseScalar,
                        avx2 ? convertStreamingAvx2 : convertScalar,
                        avx2 ? copyStreamingAvx2 : copyPlain};
#else
    return RowFunctions{convertScalar, reverseScalar, convertScalar, copyPlain};
#endif
}();

}  // namespace

void convertRow24To32(std::uint8_t* dst, const std::uint8_t* src, int n) {
    kRowFunctions.convert(dst, src, n);
}

void convertRow24To32Streaming(std::uint8_t* dst, const std::uint8_t* src, int n) {
    kRowFunctions.convertStreaming(dst, src, n);
}

void copyBytesStreaming(std::uint8_t* dst, const std::uint8_t* src, std::size_t bytes) {
    kRowFunctions.copyStreaming(dst, src, bytes);
}

void finishStreaming() {
#ifdef RASTER_X86
    _mm_sfence();
#endif
}

void reverseRow24(std::uint8_t* dst, const std::uint8_t* src, int n) {
    kRowFunctions.reverse(dst, src, n);
}

}  // namespace raster
