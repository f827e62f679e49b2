#pragma once
// Buffers that start on a cache line. The vector kernels read activations,
// digits and scales a whole 64-byte line at a time; from an ordinary heap
// block, which starts 16 bytes into a line as often as not, every such read
// spans two lines, and the 4-bit integer kernel on one thread ran 20-30 %
// slower for those split reads.

#include <cstddef>
#include <new>
#include <vector>

namespace MLXCommon {

inline constexpr std::size_t cacheLineBytes = 64;

// Allocates on a cache line and leaves values default-initialised, so that
// resizing a buffer the caller will overwrite whole does not write it twice.
template <typename T>
struct CacheLineAllocator {
    using value_type = T;

    CacheLineAllocator() = default;
    template <typename U>
    CacheLineAllocator(const CacheLineAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) {
        return static_cast<T*>(::operator new (n * sizeof(T), std::align_val_t{cacheLineBytes}));
    }
    void deallocate(T* p, std::size_t n) noexcept {
        ::operator delete (p, n * sizeof(T), std::align_val_t{cacheLineBytes});
    }
    template <typename U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;
    }
    template <typename U, typename... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(static_cast<Args&&>(args)...);
    }

    friend bool operator==(const CacheLineAllocator&, const CacheLineAllocator&) noexcept {
        return true;
    }
};

template <typename T>
using CacheLineBuffer = std::vector<T, CacheLineAllocator<T>>;

}  // namespace MLXCommon
