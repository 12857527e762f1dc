#include "raster/pixel_allocator.h"

#ifdef _WIN32
#include <malloc.h>
#else
#include <sys/mman.h>
#endif

#include <array>
#include <cstdlib>
#include <mutex>

namespace raster {

namespace {

constexpr std::size_t kHugePage = std::size_t(2) << 20;

std::size_t roundedSize(std::size_t bytes) {
    return (bytes + kHugePage - 1) / kHugePage * kHugePage;
}

void* systemAllocate(std::size_t rounded) {
#ifdef _WIN32
    // Windows has no aligned_alloc, and large pages need a privilege: aligned only.
    void* p = _aligned_malloc(rounded, kHugePage);
    if (!p) throw std::bad_alloc();
#else
    void* p = std::aligned_alloc(kHugePage, rounded);
    if (!p) throw std::bad_alloc();
    madvise(p, rounded, MADV_HUGEPAGE);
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

}  // namespace

void* allocateLargePixels(std::size_t bytes) {
    const std::size_t rounded = roundedSize(bytes);
    std::array<void*, 2> stale{};
    {
        SpareBlocks& spare = spares();
        std::lock_guard<std::mutex> guard(spare.lock);
        for (SpareBlocks::Block& block : spare.blocks) {
            if (block.pointer && block.rounded == rounded) {
                void* p = block.pointer;
                block = {};
                return p;
            }
        }
        // Another size: the pictures have changed, and what was kept for the old size goes.
        for (std::size_t i = 0; i < spare.blocks.size(); ++i) {
            stale[i] = spare.blocks[i].pointer;
            spare.blocks[i] = {};
        }
    }
    for (void* p : stale)
        if (p) systemFree(p);
    return systemAllocate(rounded);
}

void freeLargePixels(void* block, std::size_t bytes) {
    void* oldest = nullptr;
    {
        SpareBlocks& spare = spares();
        std::lock_guard<std::mutex> guard(spare.lock);
        oldest = spare.blocks.back().pointer;
        for (std::size_t i = spare.blocks.size() - 1; i > 0; --i)
            spare.blocks[i] = spare.blocks[i - 1];
        spare.blocks.front() = {block, roundedSize(bytes)};
    }
    if (oldest) systemFree(oldest);
}

}  // namespace raster
