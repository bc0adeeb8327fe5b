// Temperature pictures: a frame of degrees Celsius mapped through a grey or
// colour palette between a lower and an upper temperature.
#pragma once
#include <windows.h>
#include <gdiplus.h>

#include <cstdint>
#include <vector>

#include "Palette.h"


// Palette entry of temperature t for a range starting at `min` with
// factor = top / (max - min): trunc((t - min) * factor) after clamping to
// 0 ... top; not a number, or a range of zero width, gives 0.
int temperatureEntry(double t, double min, double factor, int top);

class TemperaturePicture {
public:
    // A new 32-bit ARGB bitmap of the width x height frame `temps` (degrees
    // Celsius, index x + width * y) rendered between `min` and `max` with the
    // colour palette (`type` not 0) or the grey one. Null for an empty frame.
    static Gdiplus::Bitmap* create(const float* temps, int width, int height, double min, double max, int type);
};
