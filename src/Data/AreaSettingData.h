// The analysis-area polygon of a folder as "Result_AreaSetting.txt" in its
// cache folder; the main window keeps the polygon itself.
#pragma once
#include <vector>

#include "DataTypes.h"

class AreaSettingData {
public:
    // `cacheFolder` is borrowed; the file path is built here. A path that
    // does not fit 260 characters leaves the object without a file (every
    // save and load then fails).
    explicit AreaSettingData(wchar_t* cacheFolder);
    ~AreaSettingData();
    AreaSettingData(const AreaSettingData&) = delete;
    AreaSettingData& operator=(const AreaSettingData&) = delete;

    // One "x,y" line per vertex (plane metres); false when the file cannot
    // be written whole. An empty polygon gives an empty file.
    bool saveAreaSetting(std::vector<Vector2D>* polygon);
    // Appends the vertices of the file, passing over lines without two
    // finite numbers; false when the file cannot be opened or gives no vertex.
    bool loadAreaSetting(std::vector<Vector2D>* polygon);

    const wchar_t* getFilePath() const { return filePath; }

private:
    wchar_t* cacheFolder;
    wchar_t* filePath;
};
