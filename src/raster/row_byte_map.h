#pragma once

// A stretched row of 24-bit pixels gathered by byte shuffles over windows of the source row:
// 64 bytes at a time by byte permutes where the processor has them (AVX-512 VBMI), else 16 at a
// time by in-lane shuffles (SSSE3). The columns a stretch samples are the same for every row, so
// the blocks are worked out once per stretch. Internal to the raster layer.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace raster {

class RowByteMap {
public:
    // Works out the blocks of a row of n pixels, pixel i read from offsets[i] (bytes from the
    // source row's start, which holds sourceBytes). False, leaving the map unusable, when the
    // processor has no byte shuffle, the source row is shorter than a window, or a block's
    // samples need more than kMaxWindows windows (a shrink to below about an eighth; with the
    // narrow blocks, about a quarter).
    bool prepare(const std::ptrdiff_t* offsets, int n, std::ptrdiff_t sourceBytes);
    // One row: n pixels to d from the source row s. Reads only bytes of the source row, and
    // writes only the row's own bytes.
    void apply(std::uint8_t* d, const std::uint8_t* s) const;

    static constexpr int kMaxWindows = 4;

private:
    // 128 bytes of the source row and the output bytes of a block that come from them.
    struct alignas(64) Window {
        std::uint8_t index[64];  // of each output byte, within the window
        std::ptrdiff_t start;    // the window's first source byte
        std::uint64_t loadLow, loadHigh;  // byte masks of its two 64-byte loads
        std::uint64_t select;             // the block's output bytes taken from it
    };
    struct Block {
        int firstWindow, windows;
        std::uint64_t store;  // the block's bytes within the row
    };
    // 32 bytes of the source row for 16 output bytes: each output byte's place in the low and
    // in the high half, or 0x80 (a zero) where it comes from the other half or another window.
    struct alignas(16) NarrowWindow {
        std::uint8_t fromLow[16];
        std::uint8_t fromHigh[16];
        std::ptrdiff_t start;
    };
    bool prepareWide(const std::ptrdiff_t* offsets, int n);
    bool prepareNarrow(const std::ptrdiff_t* offsets, int n, std::ptrdiff_t sourceBytes);
    void applyWide(std::uint8_t* d, const std::uint8_t* s) const;
    void applyNarrow(std::uint8_t* d, const std::uint8_t* s) const;

    std::vector<Window> m_windows;
    std::vector<NarrowWindow> m_narrowWindows;
    std::vector<Block> m_blocks;  // for narrow blocks, `store` is the count of bytes
    bool m_narrow = false;
};

}  // namespace raster
