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

// Storage of pixel buffers. Large buffers are aligned to 2 MiB and offered to the kernel as
// huge pages: a fresh picture-sized buffer otherwise costs one page fault per 4 KiB, which for
// a 4K frame is longer than composing it. Elements are left uninitialised on growth, since
// every pixel is written before it is read.
template <class T>
struct PixelAllocator {
    using value_type = T;
    static constexpr std::size_t kHugePage = std::size_t(2) << 20;

    PixelAllocator() = default;
    template <class U>
    PixelAllocator(const PixelAllocator<U>&) {}

    T* allocate(std::size_t n) {
        const std::size_t bytes = n * sizeof(T);
        if (bytes < kHugePage) return static_cast<T*>(::operator new(bytes));
        return static_cast<T*>(allocateLargePixels(bytes));
    }
    void deallocate(T* p, std::size_t n) {
        if (n * sizeof(T) < kHugePage) {
            ::operator delete(p);
        } else {
            freeLargePixels(p, n * sizeof(T));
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

    friend bool operator==(const PixelAllocator&, const PixelAllocator&) { return true; }
};

}  // namespace raster
