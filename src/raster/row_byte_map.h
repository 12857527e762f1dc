#pragma once

// A stretched row of 24-bit pixels gathered 64 bytes at a time by byte permutes over windows of
// the source row, where the processor has them (AVX-512 VBMI). The columns a stretch samples
// are the same for every row, so the blocks are worked out once per stretch. Internal to the
// raster layer.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace raster {

class RowByteMap {
public:
    // Works out the blocks of a row of n pixels, pixel i read from offsets[i] (bytes from the
    // source row's start). False, leaving the map unusable, when the processor has no byte
    // permute or a block's samples need more than kMaxWindows windows (a shrink to below about
    // an eighth).
    bool prepare(const std::ptrdiff_t* offsets, int n);
    // One row: n pixels to d from the source row s. Reads only the source bytes the samples
    // name, and writes only the row's own bytes.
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
    std::vector<Window> m_windows;
    std::vector<Block> m_blocks;
};

}  // namespace raster
