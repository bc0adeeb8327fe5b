// The palettes of the temperature pictures; plain C++, so that the build
// can also draw the colour-scale bars from them.
#pragma once
#include <cstdint>
#include <vector>

// Highest palette entry: grey (k, k, k) for k = 0 ... 255; colour black,
// blue, cyan, green, yellow, red, white over 0 ... 1023.
const int kGreyPaletteTop = 255;
const int kColourPaletteTop = 1023;

// The palette of `type` (0 grey, otherwise colour): top + 1 ARGB pixels with
// alpha 0 (the pictures are saved as JPEG or converted to three channels).
std::vector<uint32_t> temperaturePalette(int type);
