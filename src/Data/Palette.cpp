/*
 * Builds a palette by running each index through one entry function, a plain grey level for type 0
 * or a six-part colour ramp otherwise, and packs the channels as 0x00RRGGBB.
 */
#include "Palette.h"

namespace {

uint32_t rgb(int r, int g, int b)
{
    return (static_cast<uint32_t>(r) << 16) | (static_cast<uint32_t>(g) << 8) | static_cast<uint32_t>(b);
}

int clampByte(int h) { return h < 0 ? 0 : (h > 255 ? 255 : h); }

// Scales k to g in 0 ... 1 and moves one channel per ramp, green and blue together in the last.
// Example: k = 512 gives g = 0.5005, where red is still 0, so the entry is pure green (0, 255, 0).
uint32_t colourEntry(int k)
{
    const double g = k / 1023.0;
    if (g < 0.1)
        return rgb(0, 0, clampByte(static_cast<int>(g * 10 * 255)));
    if (g < 0.3) {
        const int h = static_cast<int>((g - 0.1) * 5 * 255);
        return h > 255 ? rgb(0, 255, 255) : rgb(0, h < 0 ? 0 : h, 255);
    }
    if (g < 0.5) {
        const int h = static_cast<int>((1 - (g - 0.3) * 5) * 255);
        return h > 255 ? rgb(0, 255, 255) : rgb(0, 255, h < 0 ? 0 : h);
    }
    if (g < 0.7)
        return rgb(clampByte(static_cast<int>((g - 0.5) * 5 * 255)), 255, 0);
    if (g < 0.9) {
        const int h = static_cast<int>((1 - (g - 0.7) * 5) * 255);
        return h > 255 ? rgb(255, 255, 0) : rgb(255, h < 0 ? 0 : h, 0);
    }
    const int h = static_cast<int>((g - 0.9) * 10 * 255);
    return h > 255 ? rgb(255, 255, 255) : rgb(255, h < 0 ? 0 : h, h < 0 ? 0 : h);
}

}  // namespace

std::vector<uint32_t> temperaturePalette(int type)
{
    const int top = type == 0 ? kGreyPaletteTop : kColourPaletteTop;
    std::vector<uint32_t> palette(top + 1);
    for (int k = 0; k <= top; ++k)
        palette[k] = type == 0 ? rgb(k, k, k) : colourEntry(k);
    return palette;
}

