/*
 * Saves and loads one polygon as text through a CacheFileState, which decides whether the file may
 * be overwritten. The caller edits its polygon unannounced, so a copy of the last stored one
 * serves to detect changes.
 */
#include "AreaSettingData.h"

#include "CacheParsers.h"
#include "TextFormat.h"

namespace {

const size_t kAreaPathSize = 260;

// Compares exactly and in order: the same outline begun at another vertex counts as changed.
bool samePolygon(const std::vector<Vector2D>& a, const std::vector<Vector2D>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t k = 0; k < a.size(); ++k)
        if (a[k].x != b[k].x || a[k].y != b[k].y)
            return false;
    return true;
}

}  // namespace

AreaSettingData::AreaSettingData(wchar_t* cacheFolder)
    : cacheFolder(cacheFolder), filePath(new wchar_t[kAreaPathSize]())
{
    // An empty path marks the object as having no file; save and load test for it.
    if (!cacheFolder || !formatText(filePath, kAreaPathSize, L"%ls\\%ls", cacheFolder, L"Result_AreaSetting.txt"))
        filePath[0] = L'\0';
}

AreaSettingData::~AreaSettingData()
{
    delete[] filePath;
}

bool AreaSettingData::saveAreaSetting(std::vector<Vector2D>* polygon)
{
    if (!filePath[0] || !polygon)
        return false;
    // Must precede saveCacheFile, which consults the change flag.
    if (!samePolygon(*polygon, stored))
        file.noteChange();
    std::string text;
    for (const Vector2D& v : *polygon)
        appendFormat(&text, "%lf,%lf\n", v.x, v.y);
    if (!saveCacheFile(file, filePath, text))
        return false;
    // Updated only after success, so a retry still sees the difference.
    stored = *polygon;
    return true;
}

bool AreaSettingData::loadAreaSetting(std::vector<Vector2D>* polygon)
{
    if (!filePath[0] || !polygon)
        return false;
    std::vector<uint8_t> bytes;
    stored.clear();
    if (!file.readBytes(filePath, &bytes))
        return false;
    // The vertices go to the caller at the end, whole or not at all.
    if (!file.parse(filePath, [&] {
            const bool whole = parseAreaFile(bytes.data(), bytes.size(), &stored);
            polygon->insert(polygon->end(), stored.begin(), stored.end());
            return whole;
        })) {
        stored.clear();
        return false;
    }
    return !polygon->empty();
}
