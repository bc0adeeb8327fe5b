// Large blocks (64 KB and more) in a heap of their own.
//
// Wine's heap releases a region it added only when every block in it is
// free, and reuses the free parts of a region only for requests they fit.
// Pictures and detector buffers of up to a megabyte, made and freed several
// times a picture, and the small blocks a picture keeps (its hotspots) then
// share regions: each small block that stays keeps a region cut up, and a
// detection run committed about 0.3 MB more a picture. Here every
// allocation through operator new, and the data of every cv::Mat, of 64 KB or
// more comes from a heap that holds only such blocks; smaller ones stay with
// the C runtime's malloc. Nothing needs to be called: linking this file
// replaces the global operator new and delete and sets OpenCV's default
// allocator.
#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <new>

constexpr size_t kLargeBlockBytes = 64 * 1024;

// The heap of the large blocks (created on first use).
HANDLE largeBlockHeap();

// The heap of the small blocks that outlive the work that makes them (each
// picture's hotspot list): kept apart from the many short-lived small blocks
// of that work, they no longer keep its regions of the C runtime heap from
// being given back (created on first use).
HANDLE keptBlockHeap();

// A standard allocator from keptBlockHeap().
template <typename T>
struct KeptBlockAllocator {
    using value_type = T;
    KeptBlockAllocator() noexcept = default;
    template <typename U>
    KeptBlockAllocator(const KeptBlockAllocator<U>&) noexcept
    {
    }
    T* allocate(size_t n)
    {
        if (n > SIZE_MAX / sizeof(T))
            throw std::bad_array_new_length();
        void* block = HeapAlloc(keptBlockHeap(), 0, n * sizeof(T));
        if (!block)
            throw std::bad_alloc();
        return static_cast<T*>(block);
    }
    void deallocate(T* block, size_t) noexcept { HeapFree(keptBlockHeap(), 0, block); }
};

template <typename T, typename U>
bool operator==(const KeptBlockAllocator<T>&, const KeptBlockAllocator<U>&) noexcept
{
    return true;
}

template <typename T, typename U>
bool operator!=(const KeptBlockAllocator<T>&, const KeptBlockAllocator<U>&) noexcept
{
    return false;
}
