#include "TempFrame.h"

#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "FileBytes.h"
#include "ResultData.h"

int fgetw(FILE* file)
{
    const int low = fgetc(file);
    if (low == EOF)
        return EOF;
    const int high = fgetc(file);
    if (high == EOF)
        return EOF;
    return low | (high << 8);
}

float* readTemperatureFrameFile(const wchar_t* path, int* width, int* height)
{
    *width = 0;
    *height = 0;
    // A file longer than its header says (preallocated, or grown by a fault)
    // costs no more than the frame it holds.
    std::vector<uint8_t> bytes;
    if (!loadFileHead(path, kFrameHeaderBytes, bytes))
        return nullptr;
    const uint64_t length = temperatureFrameFileSize(bytes.data(), bytes.size());
    if (length == 0 || !loadFileHead(path, length, bytes))
        return nullptr;
    return parseTemperatureFrame(bytes.data(), bytes.size(), width, height);
}

float* getTempDataForPreRelease(const wchar_t* path, int* width, int* height, tm* time)
{
    size_t size = 0;
    uint8_t* bytes = loadFileBytes(path, &size);
    float* frame = parsePreReleaseFrame(bytes, size, width, height, time);
    std::free(bytes);
    return frame;
}

float* ResultData::getTempData(int i, int* width, int* height, tm* time) const
{
    *width = 0;
    *height = 0;
    if (i < 0 || i >= static_cast<int>(pictures.size()) || !dataPath)
        return nullptr;
    wchar_t name[9];
    copyBaseName(pictures[i].infraredName, name);
    // Job workers call this inside OpenMP loops: nothing may throw out of it.
    try {
        if (dataVersion == 0) {
            // The radiometric frame itself; rendered pictures of such a folder
            // live elsewhere (getFilePath), so this file is never overwritten.
            const std::wstring path = std::wstring(dataPath) + L"\\" + name + L".JPG";
            return getTempDataForPreRelease(path.c_str(), width, height, time);
        }
        const std::wstring path = std::wstring(dataPath) + L"\\" + name + L".dat";
        return readTemperatureFrameFile(path.c_str(), width, height);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
