// libFuzzer target: the sensor-line parser (a line as read with fgets) and
// what a damaged line still gives.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "GPSPictureInfo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string line(reinterpret_cast<const char*>(data), size);
    GPSPictureInfo record;
    parseSensorInfo(line.c_str(), record);
    char buffer[1024];
    formatResultLine(record, buffer, sizeof buffer);
    int flaws = 0;
    salvageSensorLine(line.c_str(), record, &flaws);
    if (!(std::fabs(record.latitude) <= 90 && std::fabs(record.longitude) <= 180 &&
          std::fabs(record.height) <= kMaxSensorHeight))
        __builtin_trap();
    formatResultLine(record, buffer, sizeof buffer);
    return 0;
}
