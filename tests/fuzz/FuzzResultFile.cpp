// libFuzzer target: the line walk of a result file or sensor log with the
// sensor-line parser on every line.
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "GPSPictureInfo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    size_t parsed = 0;
    const SensorLineScan scan = scanSensorLines(data, size, [&](const GPSPictureInfo& r, bool ok, int) {
        if (ok && !(std::fabs(r.latitude) <= 90 && std::fabs(r.longitude) <= 180 &&
                    std::fabs(r.height) <= kMaxSensorHeight))
            __builtin_trap();
        parsed += ok;
        return true;
    });
    if (parsed > scan.lines)
        __builtin_trap();
    return 0;
}
