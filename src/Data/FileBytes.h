// Whole-file reading for the byte parsers of frame and TIFF files, and the
// reading of a file's first bytes where a header names how many count.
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
// The file's first `count` bytes into `bytes` (reusing its capacity); false,
// with `bytes` empty, when the file is shorter or cannot be read. Nothing is
// allocated for a count the file cannot hold.
bool loadFileHead(const wchar_t* path, uint64_t count, std::vector<uint8_t>& bytes);
