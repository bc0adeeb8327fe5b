// Readers of temperature frames: the frame files that the conversion writes
// and the pre-release radiometric JPEG frames.
#pragma once
#include <ctime>

// Reads one pre-release radiometric JPEG frame into a new[] array of degrees
// Celsius (index x + width * y); `time` (may be null) receives the frame's
// own time stamp. Null with both sizes 0 when the file cannot be read whole.
float* getTempDataForPreRelease(const wchar_t* path, int* width, int* height, tm* time);
