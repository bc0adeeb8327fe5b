/*
 * Writes generated picture folders for benchmarks, opens converted ones through ResultData and
 * renders the infrared pictures that are missing on disk.
 */
#include <windows.h>

#include "BenchFolders.h"

#include <algorithm>
#include <memory>

#include "ResultData.h"

bool writePlantOfAbout(const std::wstring& folder, int pictures, PlantTruth* plant)
{
    PlantSpec spec;
    spec.shotsPerLine = 25;
    // Rounds up to whole lines of 25: 60 pictures give (60 + 24) / 25 = 3 lines, and 0 pictures
    // still give one.
    spec.lines = std::max(1, (pictures + spec.shotsPerLine - 1) / spec.shotsPerLine);
    *plant = makePlant(spec);
    CreateDirectoryW(folder.c_str(), nullptr);
    return writePlantFolder(folder, *plant);
}

int renderMissingInfrared(const ResultData& data)
{
    int rendered = 0;
#pragma omp parallel for schedule(static) reduction(+ : rendered)
    for (int i = 0; i < data.getDataCount(); ++i) {
        wchar_t* path = nullptr;
        data.getFilePath(i, 1, &path);
        // Takes over the array from getFilePath, so it is freed in each pass.
        std::unique_ptr<wchar_t[]> infrared(path);
        if (infrared && GetFileAttributesW(infrared.get()) == INVALID_FILE_ATTRIBUTES)
            rendered += data.saveTemperaturePicture(i, data.getTempMin(), data.getTempMax());
    }
    return rendered;
}

ResultData* openOrWriteConverted(const std::wstring& folder, const ConvertedFolderSpec& spec)
{
    ResultData* data = new ResultData(folder.c_str());
    if (data->isAvailable())
        return data;
    // This object looked at the folder before the files were written, so a new one has to open it.
    delete data;
    CreateDirectoryW(folder.c_str(), nullptr);
    if (!writeConvertedFolder(folder, spec))
        return nullptr;
    data = new ResultData(folder.c_str());
    if (data->isAvailable())
        return data;
    delete data;
    return nullptr;
}
