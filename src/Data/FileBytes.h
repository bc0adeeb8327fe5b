// Whole-file reading for the byte parsers of frame and TIFF files.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// The whole file in a malloc buffer (release with free), its length in
// *size; null when it cannot be opened, read, or held in memory.
uint8_t* loadFileBytes(const wchar_t* path, size_t* size);
// The whole file into `bytes`, reusing its capacity (a worker that reads
// many files keeps one buffer); false, with `bytes` empty, on failure.
bool loadFileBytes(const wchar_t* path, std::vector<uint8_t>& bytes);
