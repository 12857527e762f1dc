#pragma once

#include <cstddef>
#include <new>

namespace raster {

// A block of at least `bytes` (2 MiB or more), aligned to 2 MiB and offered as huge pages; a
// block of the same rounded size freed lately is taken again, its pages already resident.
void* allocateLargePixels(std::size_t bytes);
// Gives back a block of allocateLargePixels(bytes). The last two freed are kept for reuse (a
// slideshow frees and takes blocks of one size with every picture and transition), all of
// one size: a block of another size asked for or given back sends them back to the system.
void freeLargePixels(void* block, std::size_t bytes);
// Gives the blocks kept for reuse back to the system now (to measure what is in use).
void releaseSparePixels();
// Bytes of the blocks kept for reuse (for tests and measurements).
std::size_t sparePixelBytes();
// Bytes of the blocks handed out and not yet given back (for tests and measurements).
std::size_t largePixelBytesInUse();

// A block of at least `bytes` for a buffer that lives for one task (a picture file's bytes
// while it is decoded), aligned to 2 MiB and offered as huge pages over its whole rounded size.
// It is given straight back when freed: it neither holds memory between pictures nor takes the
// place of the pixel blocks kept for reuse.
void* allocateTransientBytes(std::size_t bytes);
void freeTransientBytes(void* block, std::size_t bytes);

// Where a large-buffer allocator takes its blocks from, and from what size on.
struct KeptPixelBlocks {
    static constexpr std::size_t kLargeFrom = std::size_t(2) << 20;
    static void* allocate(std::size_t bytes) { return allocateLargePixels(bytes); }
    static void free(void* block, std::size_t bytes) { freeLargePixels(block, bytes); }
};
struct TransientBlocks {
    // A fresh 4 KiB page costs a page fault; half a megabyte of them costs more than zeroing
    // a huge page.
    static constexpr std::size_t kLargeFrom = std::size_t(512) << 10;
    static void* allocate(std::size_t bytes) { return allocateTransientBytes(bytes); }
    static void free(void* block, std::size_t bytes) { freeTransientBytes(block, bytes); }
};

// Storage of large buffers. Large buffers are aligned to 2 MiB and offered to the kernel as
// huge pages: a fresh picture-sized buffer otherwise costs one page fault per 4 KiB, which for
// a 4K frame is longer than composing it. Elements are left uninitialised on growth, since
// every element is written before it is read.
template <class T, class Blocks>
struct HugePageAllocator {
    using value_type = T;

    HugePageAllocator() = default;
    template <class U>
    HugePageAllocator(const HugePageAllocator<U, Blocks>&) {}

    T* allocate(std::size_t n) {
        const std::size_t bytes = n * sizeof(T);
        if (bytes < Blocks::kLargeFrom) return static_cast<T*>(::operator new(bytes));
        return static_cast<T*>(Blocks::allocate(bytes));
    }
    void deallocate(T* p, std::size_t n) {
        if (n * sizeof(T) < Blocks::kLargeFrom) {
            ::operator delete(p);
        } else {
            Blocks::free(p, n * sizeof(T));
        }
    }
    // Growth leaves new elements uninitialised (no zeroing pass over a buffer that is about to
    // be overwritten).
    template <class U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(static_cast<Args&&>(args)...);
    }

    friend bool operator==(const HugePageAllocator&, const HugePageAllocator&) { return true; }
};

// Pixel buffers: their blocks are kept for the next picture or transition.
template <class T>
using PixelAllocator = HugePageAllocator<T, KeptPixelBlocks>;
// A buffer of one task: its block goes back at once.
template <class T>
using TransientAllocator = HugePageAllocator<T, TransientBlocks>;

}  // namespace raster
