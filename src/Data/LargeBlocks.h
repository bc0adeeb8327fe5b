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

constexpr size_t kLargeBlockBytes = 64 * 1024;

// The heap of the large blocks (created on first use).
HANDLE largeBlockHeap();
