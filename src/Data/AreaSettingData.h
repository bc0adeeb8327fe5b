// The analysis-area polygon of a folder as "Result_AreaSetting.txt" in its
// cache folder; the main window keeps the polygon itself.
#pragma once
#include <vector>

#include "CacheFile.h"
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

    // One "x,y" line per vertex (plane metres); an empty polygon gives an
    // empty file. The polygon belongs to the main window, so a change is a
    // polygon that differs from the one last loaded or saved; under the rule
    // of CacheFile.h a file not read whole is kept until then. False when a
    // write fails.
    bool saveAreaSetting(std::vector<Vector2D>* polygon);
    // Appends the vertices of the file, passing over lines without two
    // numbers within the plane's bounds (which makes the file's state
    // Damaged); false when the file cannot be opened, is refused for want of
    // memory (CacheFileState::parse) or gives no vertex.
    bool loadAreaSetting(std::vector<Vector2D>* polygon);
    const CacheFileState& getFileState() const { return file; }

    const wchar_t* getFilePath() const { return filePath; }

private:
    wchar_t* cacheFolder;
    wchar_t* filePath;
    CacheFileState file;
    // The polygon as last loaded or saved.
    std::vector<Vector2D> stored;
};
