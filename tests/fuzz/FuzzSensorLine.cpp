// libFuzzer target: the sensor-line parser (a line as read with fgets).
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
    return 0;
}
