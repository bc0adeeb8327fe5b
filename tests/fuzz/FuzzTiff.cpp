// libFuzzer target: the TIFF directory walk of the frame reader.
#include <cstddef>
#include <cstdint>

#include "TiffInfo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TiffInfo info;
    if (parseTiffBytes(data, size, &info)) {
        // Touch every byte the reader hands out, so that a pointer outside
        // the input shows up under the address sanitizer.
        volatile uint32_t sum = 0;
        for (size_t k = 0; k < 2ull * info.width * info.height; ++k)
            sum = sum + info.strip[k];
        for (uint32_t k = 0; k < info.makeLength; ++k)
            sum = sum + static_cast<uint8_t>(info.make[k]);
        for (uint32_t k = 0; k < info.modelLength; ++k)
            sum = sum + static_cast<uint8_t>(info.model[k]);
        for (uint32_t k = 0; k < info.xmpLength; ++k)
            sum = sum + static_cast<uint8_t>(info.xmp[k]);
    }
    return 0;
}
