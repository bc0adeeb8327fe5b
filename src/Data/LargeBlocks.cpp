/*
 * Routes memory by size: requests of kLargeBlockBytes or more go to a separate Windows heap,
 * smaller ones to malloc or cv::fastMalloc. The global operators share allocateBlock and
 * freeBlock, which tell the heaps apart by a header before each block. Mat data carries no such
 * header; its allocator decides again from the size stored in UMatData. Both routes meet in
 * largeBlockHeap, which creates its heap on the first call, even one made during static
 * initialisation.
 */
#include "LargeBlocks.h"

#include <opencv2/core.hpp>

#include <cstdint>
#include <cstdlib>
#include <new>

namespace {

// Every block through operator new starts with this header, which says the
// heap it came from; 16 bytes keep the alignment malloc gives.
constexpr size_t kHeaderBytes = 16;
// Stored in the first word of the header. freeBlock sends whatever is not kLargeBlock to
// std::free.
enum : size_t { kSmallBlock = 0, kLargeBlock = 0x4c61726765426c6bull };

void* allocateBlock(size_t size) noexcept
{
    if (size > SIZE_MAX - kHeaderBytes)
        return nullptr;
    // The size asked for decides, without the header: 65536 bytes go to the large heap, while
    // 65535 go to malloc as a request for 65551.
    const bool large = size >= kLargeBlockBytes;
    auto* block = static_cast<size_t*>(large ? HeapAlloc(largeBlockHeap(), 0, size + kHeaderBytes)
                                             : std::malloc(size + kHeaderBytes));
    if (!block)
        return nullptr;
    block[0] = large ? kLargeBlock : kSmallBlock;
    return reinterpret_cast<char*>(block) + kHeaderBytes;
}

void freeBlock(void* memory) noexcept
{
    if (!memory)
        return;
    // The pointer must come from allocateBlock, since the word read here lies 16 bytes before it.
    // An unsized delete has no other way to learn the heap.
    auto* block = reinterpret_cast<size_t*>(static_cast<char*>(memory) - kHeaderBytes);
    if (block[0] == kLargeBlock)
        HeapFree(largeBlockHeap(), 0, block);
    else
        std::free(block);
}

void* allocateOrThrow(size_t size)
{
    for (;;) {
        // A request for zero bytes takes one, so the address returned still lies inside its block.
        if (void* memory = allocateBlock(size ? size : 1))
            return memory;
        std::new_handler handler = std::get_new_handler();
        if (!handler)
            throw std::bad_alloc();
        // The handler must free memory, throw or end the program; if it merely returns, the
        // allocation is tried again.
        handler();
    }
}

// OpenCV's own allocator (StdMatAllocator) with large data taken from the
// large-block heap, aligned as cv::fastMalloc aligns.
class LargeBlockMatAllocator : public cv::MatAllocator {
public:
    cv::UMatData* allocate(int dims, const int* sizes, int type, void* data0, size_t* step, cv::AccessFlag,
                           cv::UMatUsageFlags) const override
    {
        // OpenCV's mark of a step to be computed (CV_AUTOSTEP).
        constexpr size_t kAutoStep = 0x7fffffff;
        size_t total = CV_ELEM_SIZE(type);
        // Works from the innermost dimension outwards, total being the bytes of one step so far.
        // For 480 rows of 640 three-byte elements, step[1] is 3, step[0] is 1920 and total ends at
        // 921600, which goes to the large heap. A step given with the caller's own data is kept if
        // it is wide enough, so padded rows count in full.
        for (int i = dims - 1; i >= 0; --i) {
            if (step) {
                if (data0 && step[i] != kAutoStep) {
                    CV_Assert(total <= step[i]);
                    total = step[i];
                } else {
                    step[i] = total;
                }
            }
            total *= sizes[i];
        }
        uchar* data = static_cast<uchar*>(data0);
        if (!data)
            data = static_cast<uchar*>(total >= kLargeBlockBytes ? allocateAligned(total) : cv::fastMalloc(total));
        cv::UMatData* u = new cv::UMatData(this);
        u->data = u->origdata = data;
        // deallocate compares this size with the same threshold to choose the matching release, so
        // it must stay the total used for the allocation.
        u->size = total;
        if (data0)
            u->flags |= cv::UMatData::USER_ALLOCATED;
        return u;
    }

    bool allocate(cv::UMatData* u, cv::AccessFlag, cv::UMatUsageFlags) const override { return u != nullptr; }

    void deallocate(cv::UMatData* u) const override
    {
        if (!u)
            return;
        CV_Assert(u->urefcount == 0);
        CV_Assert(u->refcount == 0);
        // Data supplied by the caller is left alone; only the UMatData is deleted.
        if (!(u->flags & cv::UMatData::USER_ALLOCATED)) {
            if (u->size >= kLargeBlockBytes)
                freeAligned(u->origdata);
            else
                cv::fastFree(u->origdata);
            u->origdata = nullptr;
        }
        delete u;
    }

private:
    static constexpr size_t kAlignment = 64;

    // The block's own address is kept just before the aligned data.
    static void* allocateAligned(size_t size)
    {
        if (size > SIZE_MAX - kAlignment - sizeof(void*))
            throw std::bad_alloc();
        void* block = HeapAlloc(largeBlockHeap(), 0, size + kAlignment + sizeof(void*));
        if (!block)
            throw std::bad_alloc();
        const auto start = reinterpret_cast<uintptr_t>(block) + sizeof(void*);
        // Rounds up to a multiple of 64 after leaving room for one pointer. With 8-byte pointers,
        // a block at 0x1000 gives start 0x1008 and data at 0x1040, with the block's address at
        // 0x1038. The extra bytes requested cover the largest shift.
        void** aligned = reinterpret_cast<void**>((start + kAlignment - 1) & ~(kAlignment - 1));
        aligned[-1] = block;
        return aligned;
    }

    static void freeAligned(void* data)
    {
        if (data)
            HeapFree(largeBlockHeap(), 0, static_cast<void**>(data)[-1]);
    }
};

// Mats made before this runs keep OpenCV's allocator, which each of them
// remembers for its own release.
const bool matAllocatorSet = [] {
    // OpenCV keeps the bare pointer, so the allocator needs static storage.
    static LargeBlockMatAllocator allocator;
    cv::Mat::setDefaultAllocator(&allocator);
    return true;
}();

}  // namespace

HANDLE largeBlockHeap()
{
    static const HANDLE heap = [] {
        // A maximum size of zero makes the heap growable; a fixed maximum would also limit the
        // size of a single block. The handle is settled once, fallback included, so blocks are
        // freed to the heap they came from.
        HANDLE created = HeapCreate(0, 0, 0);
        return created ? created : GetProcessHeap();
    }();
    return heap;
}

HANDLE keptBlockHeap()
{
    static const HANDLE heap = [] {
        // Blocks from this heap have no header, so they must go back through HeapFree and not
        // through operator delete.
        HANDLE created = HeapCreate(0, 0, 0);
        return created ? created : GetProcessHeap();
    }();
    return heap;
}

void* operator new(size_t size) { return allocateOrThrow(size); }
void* operator new[](size_t size) { return allocateOrThrow(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept
{
    // The allocation can throw bad_alloc, and a new handler may throw as well; neither may leave a
    // noexcept function.
    try {
        return allocateOrThrow(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* memory) noexcept { freeBlock(memory); }
void operator delete[](void* memory) noexcept { freeBlock(memory); }
// The size passed in is ignored, as the header already names the heap.
void operator delete(void* memory, size_t) noexcept { freeBlock(memory); }
void operator delete[](void* memory, size_t) noexcept { freeBlock(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { freeBlock(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { freeBlock(memory); }
