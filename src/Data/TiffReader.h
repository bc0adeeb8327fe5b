// The program's own reader of radiometric TIFF frames.
#pragma once
#include "TiffInfo.h"

// Reads the file at `path` whole and parses it (parseTiffBytes). 1 when it is
// a usable frame: `info` then owns the bytes in fileBuffer. 0 when the file
// cannot be opened, cannot be held in memory or is not a usable
// little-endian frame; `info` is then zeroed.
int readTiffFile(const wchar_t* path, TiffInfo* info);
// Frees fileBuffer and zeroes the whole record.
void destroyTiffInfo(TiffInfo* info);
