// Figures of the running benchmark process: its processor time and its peak
// memory, for the benchmarks to print beside their timings.
#pragma once
#include <windows.h>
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
