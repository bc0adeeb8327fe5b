// libFuzzer target: the segment scan of pre-release radiometric JPEG frames.
#include <cstddef>
#include <cstdint>

#include "TempFrame.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    int width = 0, height = 0;
    tm stamp{};
    float* frame = parsePreReleaseFrame(data, size, &width, &height, &stamp);
    if (frame) {
        volatile float sum = 0;
        for (size_t k = 0; k < static_cast<size_t>(width) * height; ++k)
            sum = sum + frame[k];
    }
    delete[] frame;
    return 0;
}
