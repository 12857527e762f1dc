#pragma once

#ifdef _WIN32
#include <malloc.h>
#else
#include <sys/mman.h>
#endif

#include <cstddef>
#include <cstdlib>
#include <new>

namespace raster {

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
        const std::size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
#ifdef _WIN32
        // Windows has no aligned_alloc, and large pages need a privilege: aligned only.
        void* p = _aligned_malloc(rounded, kHugePage);
        if (!p) throw std::bad_alloc();
#else
        void* p = std::aligned_alloc(kHugePage, rounded);
        if (!p) throw std::bad_alloc();
        madvise(p, rounded, MADV_HUGEPAGE);
#endif
        return static_cast<T*>(p);
    }
    void deallocate(T* p, std::size_t n) {
        if (n * sizeof(T) < kHugePage) {
            ::operator delete(p);
        } else {
#ifdef _WIN32
            _aligned_free(p);
#else
            std::free(p);
#endif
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
