#include "raster/pixel_allocator.h"

#ifdef _WIN32
#include <malloc.h>
#else
#include <sys/mman.h>
#endif

#include <array>
#include <atomic>
#include <cstdlib>
#include <mutex>

namespace raster {

namespace {

constexpr std::size_t kHugePage = std::size_t(2) << 20;

std::size_t roundedSize(std::size_t bytes) {
    return (bytes + kHugePage - 1) / kHugePage * kHugePage;
}

// `huge` bytes from the start are offered as huge pages.
void* systemAllocate(std::size_t rounded, std::size_t huge) {
#ifdef _WIN32
    // Windows has no aligned_alloc, and large pages need a privilege: aligned only.
    (void)huge;
    void* p = _aligned_malloc(rounded, kHugePage);
    if (!p) throw std::bad_alloc();
#else
    void* p = std::aligned_alloc(kHugePage, rounded);
    if (!p) throw std::bad_alloc();
    if (huge) madvise(p, huge, MADV_HUGEPAGE);
#endif
    return p;
}

void systemFree(void* p) {
#ifdef _WIN32
    _aligned_free(p);
#else
    std::free(p);
#endif
}

// Blocks freed lately, newest first, for the next allocation of their size. Shared by every
// thread (a picture is decoded on one and freed on another).
struct SpareBlocks {
    struct Block {
        void* pointer = nullptr;
        std::size_t rounded = 0;
    };
    std::mutex lock;
    std::array<Block, 2> blocks;
};

// Never destroyed: pixel buffers of static objects may be freed after it otherwise would be.
SpareBlocks& spares() {
    static SpareBlocks* const blocks = new SpareBlocks;
    return *blocks;
}

std::atomic<std::size_t> bytesInUse{0};

using StaleBlocks = std::array<void*, 2>;

// Takes out the kept blocks of another size than `rounded` (kept for pictures no longer
// shown) for the caller to give back once the lock is released.
StaleBlocks takeOtherSizes(SpareBlocks& spare, std::size_t rounded) {
    StaleBlocks stale{};
    for (std::size_t i = 0; i < spare.blocks.size(); ++i) {
        SpareBlocks::Block& block = spare.blocks[i];
        if (block.pointer && block.rounded != rounded) {
            stale[i] = block.pointer;
            block = {};
        }
    }
    return stale;
}

void giveBack(const StaleBlocks& blocks) {
    for (void* block : blocks)
        if (block) systemFree(block);
}

}  // namespace

// Kept blocks are all of one size, the last one asked for or given back: after a picture of
// another size, even one of a size at hand, they are not kept for the rest of the run.
void* allocateLargePixels(std::size_t bytes) {
    const std::size_t rounded = roundedSize(bytes);
    bytesInUse += rounded;
    void* reused = nullptr;
    StaleBlocks stale;
    {
        SpareBlocks& spare = spares();
        std::lock_guard<std::mutex> guard(spare.lock);
        stale = takeOtherSizes(spare, rounded);
        for (SpareBlocks::Block& block : spare.blocks) {
            if (block.pointer) {
                reused = block.pointer;
                block = {};
                break;
            }
        }
    }
    giveBack(stale);
    if (reused) return reused;
    try {
        // Only whole huge pages of what is used: a huge page over the last few rows would make
        // up to 2 MiB resident that no pixel needs (a quarter of a full-HD bitmap).
        return systemAllocate(rounded, bytes / kHugePage * kHugePage);
    } catch (...) {
        bytesInUse -= rounded;
        throw;
    }
}

void freeLargePixels(void* block, std::size_t bytes) {
    const std::size_t rounded = roundedSize(bytes);
    bytesInUse -= rounded;
    StaleBlocks stale;
    void* oldest = nullptr;
    {
        SpareBlocks& spare = spares();
        std::lock_guard<std::mutex> guard(spare.lock);
        stale = takeOtherSizes(spare, rounded);
        // The newest goes first; the oldest makes room unless a place is free.
        std::size_t last = 0;
        while (last + 1 < spare.blocks.size() && spare.blocks[last].pointer) ++last;
        oldest = spare.blocks[last].pointer;
        for (std::size_t i = last; i > 0; --i)
            spare.blocks[i] = spare.blocks[i - 1];
        spare.blocks.front() = {block, rounded};
    }
    giveBack(stale);
    if (oldest) systemFree(oldest);
}

void releaseSparePixels() {
    std::array<SpareBlocks::Block, 2> blocks;
    {
        SpareBlocks& spare = spares();
        std::lock_guard<std::mutex> guard(spare.lock);
        blocks = spare.blocks;
        spare.blocks = {};
    }
    for (const SpareBlocks::Block& block : blocks)
        if (block.pointer) systemFree(block.pointer);
}

std::size_t sparePixelBytes() {
    SpareBlocks& spare = spares();
    std::lock_guard<std::mutex> guard(spare.lock);
    std::size_t bytes = 0;
    for (const SpareBlocks::Block& block : spare.blocks) bytes += block.rounded;
    return bytes;
}

std::size_t largePixelBytesInUse() { return bytesInUse; }

void* allocateTransientBytes(std::size_t bytes) {
    const std::size_t rounded = roundedSize(bytes);
    return systemAllocate(rounded, rounded);
}

void freeTransientBytes(void* block, std::size_t) { systemFree(block); }

}  // namespace raster
