// Figures of the running benchmark process: its processor time and its peak
// memory, for the benchmarks to print beside their timings.
#pragma once
#include <windows.h>
#include <malloc.h>
#include <psapi.h>

// Processor seconds of this process so far, all threads, user and kernel:
// on a machine shared with other work it measures the run's own work.
inline double processorSeconds()
{
    FILETIME created, exited, kernel, user;
    if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user))
        return 0;
    auto ticks = [](const FILETIME& f) { return (static_cast<unsigned long long>(f.dwHighDateTime) << 32) | f.dwLowDateTime; };
    return static_cast<double>(ticks(kernel) + ticks(user)) / 1e7;
}

// The process's peak working set and peak commit so far, in megabytes (0
// when the system does not tell).
struct PeakMemory {
    double workingSetMB = 0;
    double commitMB = 0;
};

inline PeakMemory peakMemory()
{
    PROCESS_MEMORY_COUNTERS counters{};
    PeakMemory peak;
    if (GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters))) {
        peak.workingSetMB = counters.PeakWorkingSetSize / 1048576.0;
        peak.commitMB = counters.PeakPagefileUsage / 1048576.0;
    }
    return peak;
}

// What a heap holds: the memory committed to it, the blocks in use and the
// free blocks between them (the C runtime's heap has malloc's blocks and
// the small ones of operator new, the large-block heap the rest). Much free memory in many blocks beside little in use is memory that
// the heap had to add because its free blocks, cut up by the blocks still in
// use, were too small for the requests.
struct HeapFigures {
    double committedMB = 0, usedMB = 0, freeMB = 0, largestFreeKB = 0;
    long usedBlocks = 0, freeBlocks = 0;
};

inline HeapFigures heapFigures(HANDLE heap)
{
    HeapFigures figures;
    if (!HeapLock(heap))
        return figures;
    PROCESS_HEAP_ENTRY entry{};
    while (HeapWalk(heap, &entry)) {
        if (entry.wFlags & PROCESS_HEAP_REGION) {
            figures.committedMB += entry.Region.dwCommittedSize / 1048576.0;
        } else if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) {
            figures.usedMB += entry.cbData / 1048576.0;
            ++figures.usedBlocks;
        } else if (!(entry.wFlags & PROCESS_HEAP_UNCOMMITTED_RANGE)) {
            figures.freeMB += entry.cbData / 1048576.0;
            ++figures.freeBlocks;
            if (entry.cbData / 1024.0 > figures.largestFreeKB)
                figures.largestFreeKB = entry.cbData / 1024.0;
        }
    }
    HeapUnlock(heap);
    return figures;
}

inline HeapFigures crtHeapFigures()
{
    return heapFigures(reinterpret_cast<HANDLE>(_get_heap_handle()));
}
