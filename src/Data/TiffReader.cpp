/*
 * Reads a TIFF file whole into one heap buffer, parses it there and hands the buffer to the
 * record. A successful readTiffFile must therefore be matched by destroyTiffInfo, as hasVisible
 * does. hasVisible takes its answer from the make and model of the first frame it can read in the
 * data folder.
 */
#include "TiffReader.h"

#include <cstdlib>
#include <cwchar>
#include <string>
#include <vector>

#include "FileBytes.h"
#include "FileUtil.h"
#include "ResultData.h"

int readTiffFile(const wchar_t* path, TiffInfo* info)
{
    *info = TiffInfo{};
    size_t size = 0;
    uint8_t* bytes = loadFileBytes(path, &size);
    if (!bytes)
        return 0;
    if (!parseTiffBytes(bytes, size, info)) {
        std::free(bytes);
        return 0;
    }
    // Ownership passes to the record here; before this point a failure has to free the bytes
    // itself.
    info->fileBuffer = bytes;
    return 1;
}

void destroyTiffInfo(TiffInfo* info)
{
    std::free(info->fileBuffer);
    *info = TiffInfo{};
}

bool ResultData::hasVisible() const
{
    if (!dataPath)
        return true;
    std::vector<wchar_t*> names;
    searchFiles(dataPath, L"*.tif", names);
    // Stays true when no file in the folder can be read as a frame.
    bool answer = true;
    for (wchar_t* name : names) {
        // The wildcard also matches through 8.3 aliases; only real extensions count.
        std::wstring ext = getExt(name);
        for (wchar_t& c : ext)
            c = towlower(c);
        if (ext != L"tif" && ext != L"tiff")
            continue;
        const std::wstring path = std::wstring(dataPath) + L"\\" + name;
        TiffInfo info;
        if (!readTiffFile(path.c_str(), &info))
            continue;
        answer = (tiffTextEquals(info.make, info.makeLength, "DJI") &&
                  tiffTextEquals(info.model, info.modelLength, "XT2")) ||
                 (tiffTextEquals(info.make, info.makeLength, "FLIR") &&
                  tiffTextEquals(info.model, info.modelLength, "Duo Pro R"));
        destroyTiffInfo(&info);
        break;
    }
    searchFiles_cleanup(names);
    return answer;
}
