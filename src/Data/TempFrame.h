// Readers of temperature frames: the ".dat" frame files that the conversion
// writes and the pre-release radiometric JPEG frames. The byte parsers
// include no Windows header (they also build natively); file opening is a
// separate step.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <ctime>

// Reads one pre-release radiometric JPEG frame into a new[] array of degrees
// Celsius (index x + width * y); `time` (may be null) receives the frame's
// own time stamp. Null with both sizes 0 when the file cannot be read whole.
float* getTempDataForPreRelease(const wchar_t* path, int* width, int* height, tm* time);

// Reads one ".dat" frame file (int32 width, int32 height, then signed 16-bit
// hundredths of a degree, row-major) into a new[] array of degrees Celsius.
// Only the bytes the header names are read; any after them are no part of
// the frame. Null with both sizes 0 when it cannot be opened or is not a
// whole frame.
float* readTemperatureFrameFile(const wchar_t* path, int* width, int* height);

// The header of a ".dat" frame file: its width and height.
const size_t kFrameHeaderBytes = 8;
// The length of the frame file that the header at [data, data + size) names
// (header and values); 0 when the bytes hold no header of a frame (fewer
// than kFrameHeaderBytes, or a width or height that is not positive).
uint64_t temperatureFrameFileSize(const uint8_t* data, size_t size);

// The parsers behind the two readers, over the bytes [data, data + size),
// which they never read past. A frame whose declared size does not fit the
// bytes, or whose width or height is not positive, gives null and sizes 0.
float* parseTemperatureFrame(const uint8_t* data, size_t size, int* width, int* height);
float* parsePreReleaseFrame(const uint8_t* data, size_t size, int* width, int* height, tm* time);

// Highest value of the frame pixels within 3 pixels of (x, y) in both
// directions (a 7 x 7 window) that lie inside the frame; 0 when none does.
float hottestPixelAround(const float* frame, int width, int height, int x, int y);

// The next two bytes of `file` as a 16-bit little-endian value; EOF at the end.
int fgetw(FILE* file);
