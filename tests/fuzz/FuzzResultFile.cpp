// libFuzzer target: the line walks of a result file (every line handed over,
// with what a damaged one still gives) and of a sensor log, with the
// sensor-line parser on every line.
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "GPSPictureInfo.h"

namespace {

void checkWalk(const uint8_t* data, size_t size, bool resultFile)
{
    size_t parsed = 0, seen = 0;
    auto take = [&](const GPSPictureInfo& r, bool ok, int) {
        // Whatever a line holds, what reaches its reader lies within the bounds.
        if ((ok || resultFile) && !(std::fabs(r.latitude) <= 90 && std::fabs(r.longitude) <= 180 &&
                                    std::fabs(r.height) <= kMaxSensorHeight))
            __builtin_trap();
        parsed += ok;
        ++seen;
        return true;
    };
    const SensorLineScan scan = resultFile ? scanResultLines(data, size, take) : scanSensorLines(data, size, take);
    if (parsed > scan.lines || seen != scan.lines)
        __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    checkWalk(data, size, true);
    checkWalk(data, size, false);
    return 0;
}
