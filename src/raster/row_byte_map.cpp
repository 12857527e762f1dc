/*
 * Plans once per stretch how a stretched 24-bit row is gathered from its source row, then replays
 * that plan on every row. prepare takes the wide path (64-byte blocks, 128-byte windows read by
 * two-table byte permutes) or the narrow one (16-byte blocks, 32-byte windows read by two
 * shuffles), and m_narrow tells apply which one was built. Each block's windows are stored
 * together in block order, and each output byte of a block comes from exactly one of them.
 */
#include "raster/row_byte_map.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
// Set only where the intrinsics header is available; elsewhere prepare always returns false and
// both apply paths are empty.
#define RASTER_BYTE_PERMUTE 1
#endif

namespace raster {
namespace {

// The low `count` bits set (count 0..64).
std::uint64_t lowBits(std::ptrdiff_t count) {
    // Shifting a 64-bit value by 64 is undefined, hence the separate full case; a count at or
    // below zero gives an empty mask, so a window spanning 64 bytes or fewer gets no second load
    // in prepareWide.
    if (count <= 0) return 0;
    return count >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << count) - 1;
}

#ifdef RASTER_BYTE_PERMUTE
bool hasBytePermute() {
    // Worked out once and kept in a function-local static, so later prepares do not repeat the
    // feature query.
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
               __builtin_cpu_supports("avx512vbmi");
    }();
    return has;
}

bool hasByteShuffle() {
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("ssse3");
    }();
    return has;
}
#endif

}  // namespace

bool RowByteMap::prepare(const std::ptrdiff_t* offsets, int n, std::ptrdiff_t sourceBytes) {
    // Every prepare starts from empty buffers, so a failed or repeated call leaves nothing from an
    // earlier stretch.
    m_windows.clear();
    m_narrowWindows.clear();
    m_blocks.clear();
    m_narrow = false;
    if (n <= 0)
        return false;
#ifdef RASTER_BYTE_PERMUTE
    // The wide path wins when present, and if it fails the narrow path is not tried.
    if (hasBytePermute())
        return prepareWide(offsets, n);
    if (hasByteShuffle()) {
        m_narrow = prepareNarrow(offsets, n, sourceBytes);
        if (!m_narrow) {
            // prepareNarrow returns early without undoing what it had appended, so its partial
            // windows and blocks are dropped here.
            m_narrowWindows.clear();
            m_blocks.clear();
        }
        return m_narrow;
    }
#endif
    (void)offsets;
    (void)sourceBytes;
    return false;
}

bool RowByteMap::prepareNarrow(const std::ptrdiff_t* offsets, int n, std::ptrdiff_t sourceBytes) {
    constexpr std::ptrdiff_t kWindow = 32;
    // A window's two loads cover 32 bytes from its start, and a shorter source row has no start
    // that keeps both of them inside it.
    if (sourceBytes < kWindow)
        return false;
    const std::ptrdiff_t rowBytes = std::ptrdiff_t(n) * 3;
    const auto sourceByte = [offsets](std::ptrdiff_t j) { return offsets[j / 3] + j % 3; };
    for (std::ptrdiff_t start = 0; start < rowBytes; start += 16) {
        const std::ptrdiff_t count = std::min<std::ptrdiff_t>(16, rowBytes - start);
        // Here store is the count of bytes, not a mask: 16 for every block but possibly the last.
        Block block{int(m_narrowWindows.size()), 0, std::uint64_t(count)};
        // Output bytes in order, each joining the current window while the window's bytes stay
        // within 32 of each other.
        std::ptrdiff_t source[16];
        std::size_t windowOf[16];
        std::ptrdiff_t low = 0, high = -1;
        for (std::ptrdiff_t j = 0; j < count; ++j) {
            const std::ptrdiff_t b = source[j] = sourceByte(start + j);
            // A window opens on a block's first byte, or when adding this byte would widen its
            // range to 32 or more: with bytes 0..20 already in it, byte 35 gives 35 - 0 = 35 and
            // opens a new window.
            if (high < low || std::max(high, b) - std::min(low, b) >= kWindow) {
                if (block.windows == kMaxWindows)
                    return false;
                ++block.windows;
                NarrowWindow& window = m_narrowWindows.emplace_back();
                // 0x80 has the high bit set, so the shuffle writes zero there, which lets the
                // windows' results be ORed together.
                std::fill_n(window.fromLow, 16, std::uint8_t(0x80));
                std::fill_n(window.fromHigh, 16, std::uint8_t(0x80));
                low = high = b;
            }
            low = std::min(low, b);
            high = std::max(high, b);
            windowOf[j] = m_narrowWindows.size() - 1;
            // Two 16-byte loads from the window's start: near the row's end it starts earlier,
            // so that they read no byte past the row.
            m_narrowWindows.back().start = std::min(low, sourceBytes - kWindow);
        }
        // Each byte's place within its window, now that the windows' starts are known.
        for (std::ptrdiff_t j = 0; j < count; ++j) {
            NarrowWindow& window = m_narrowWindows[windowOf[j]];
            // at stays below 32, because start lies between sourceBytes - 32 and the window's
            // lowest byte. With sourceBytes 100 and low 90, start is 68, so byte 95 sits at 27 and
            // goes to fromHigh as 11.
            const std::ptrdiff_t at = source[j] - window.start;
            if (at < 16) {
                window.fromLow[j] = std::uint8_t(at);
            } else {
                window.fromHigh[j] = std::uint8_t(at - 16);
            }
        }
        m_blocks.push_back(block);
    }
    return true;
}

bool RowByteMap::prepareWide(const std::ptrdiff_t* offsets, int n) {
#ifdef RASTER_BYTE_PERMUTE
    const std::ptrdiff_t rowBytes = std::ptrdiff_t(n) * 3;
    const auto sourceByte = [offsets](std::ptrdiff_t j) { return offsets[j / 3] + j % 3; };
    for (std::ptrdiff_t start = 0; start < rowBytes; start += 64) {
        const std::ptrdiff_t count = std::min<std::ptrdiff_t>(64, rowBytes - start);
        // Here store is a byte mask: a 100-pixel row has 300 bytes, so its last block holds 300 -
        // 256 = 44 and sets only the low 44 bits.
        Block block{int(m_windows.size()), 0, lowBits(count)};
        // Output bytes in order, each joining the current window while the window's bytes
        // stay within 128 of each other (samples go one way, so the windows stay few).
        std::ptrdiff_t low = 0, high = -1;
        for (std::ptrdiff_t j = 0; j < count; ++j) {
            const std::ptrdiff_t b = sourceByte(start + j);
            // The same rule as the narrow path, with a 128-byte limit, which is all one two-table
            // permute can reach.
            if (high < low || std::max(high, b) - std::min(low, b) >= 128) {
                if (block.windows == kMaxWindows) {
                    m_windows.clear();
                    m_blocks.clear();
                    return false;
                }
                ++block.windows;
                m_windows.emplace_back();
                low = high = b;
            }
            low = std::min(low, b);
            high = std::max(high, b);
            m_windows.back().select |= std::uint64_t{1} << j;
            // Start and load masks are rewritten with every byte joined, because low may fall and
            // high may rise; a 100-byte span gives loadLow all 64 bits and loadHigh the low 36.
            m_windows.back().start = low;
            m_windows.back().loadLow = lowBits(high - low + 1);
            m_windows.back().loadHigh = lowBits(high - low + 1 - 64);
        }
        // Each byte's place within its window, now that the windows' starts are known.
        for (int w = block.firstWindow; w < block.firstWindow + block.windows; ++w) {
            Window& window = m_windows[std::size_t(w)];
            for (std::ptrdiff_t j = 0; j < count; ++j) {
                if (window.select >> j & 1)
                    window.index[j] = std::uint8_t(sourceByte(start + j) - window.start);
            }
        }
        m_blocks.push_back(block);
    }
    return true;
#else
    (void)offsets;
    (void)n;
    return false;
#endif
}

void RowByteMap::apply(std::uint8_t* d, const std::uint8_t* s) const {
    if (m_narrow) {
        applyNarrow(d, s);
    } else {
        applyWide(d, s);
    }
}

#ifdef RASTER_BYTE_PERMUTE
__attribute__((target("ssse3"))) void RowByteMap::applyNarrow(std::uint8_t* d,
                                                              const std::uint8_t* s) const {
    // One running pointer walks the windows across all blocks, in the order prepareNarrow stored
    // them.
    const NarrowWindow* window = m_narrowWindows.data();
    for (const Block& block : m_blocks) {
        __m128i bytes = _mm_setzero_si128();
        for (int w = 0; w < block.windows; ++w, ++window) {
            const std::uint8_t* from = s + window->start;
            const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
            const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 16));
            const __m128i fromLow =
                _mm_load_si128(reinterpret_cast<const __m128i*>(window->fromLow));
            const __m128i fromHigh =
                _mm_load_si128(reinterpret_cast<const __m128i*>(window->fromHigh));
            // Every other window holds 0x80 at this byte's place, so it adds zero and the OR keeps
            // only the one window's byte.
            bytes = _mm_or_si128(bytes, _mm_or_si128(_mm_shuffle_epi8(low, fromLow),
                                                     _mm_shuffle_epi8(high, fromHigh)));
        }
        if (block.store == 16) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d), bytes);
        } else {
            // The row's last bytes only.
            alignas(16) std::uint8_t last[16];
            _mm_store_si128(reinterpret_cast<__m128i*>(last), bytes);
            std::memcpy(d, last, block.store);
        }
        d += 16;
    }
}

__attribute__((target("avx512f,avx512bw,avx512vbmi"))) void RowByteMap::applyWide(
    std::uint8_t* d, const std::uint8_t* s) const {
    for (const Block& block : m_blocks) {
        __m512i bytes = _mm512_setzero_si512();
        const Window* window = m_windows.data() + block.firstWindow;
        for (int w = 0; w < block.windows; ++w, ++window) {
            const std::uint8_t* from = s + window->start;
            // Masked loads read only the window's own bytes, so no row needs slack after it.
            const __m512i low = _mm512_maskz_loadu_epi8(window->loadLow, from);
            const __m512i high = _mm512_maskz_loadu_epi8(window->loadHigh, from + 64);
            const __m512i index = _mm512_load_si512(window->index);
            // The blend keeps earlier windows' bytes wherever select is clear, so each window
            // fills only its own output places.
            bytes = _mm512_mask_blend_epi8(window->select, bytes,
                                           _mm512_permutex2var_epi8(low, index, high));
        }
        _mm512_mask_storeu_epi8(d, block.store, bytes);
        d += 64;
    }
}
#else
void RowByteMap::applyNarrow(std::uint8_t*, const std::uint8_t*) const {}
void RowByteMap::applyWide(std::uint8_t*, const std::uint8_t*) const {}
#endif

}  // namespace raster
