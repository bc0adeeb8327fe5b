// libFuzzer target: the ".dat" temperature frame header and values.
#include <cstddef>
#include <cstdint>

#include "TempFrame.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    int width = 0, height = 0;
    float* frame = parseTemperatureFrame(data, size, &width, &height);
    // The reader reads as many bytes as the header names: a frame comes from
    // exactly those.
    const uint64_t length = temperatureFrameFileSize(data, size);
    if ((frame != nullptr) != (length != 0 && length <= size))
        __builtin_trap();
    if (frame) {
        volatile float sum = 0;
        for (size_t k = 0; k < static_cast<size_t>(width) * height; ++k)
            sum = sum + frame[k];
    }
    delete[] frame;
    return 0;
}
