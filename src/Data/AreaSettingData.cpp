#include "AreaSettingData.h"

#include <cmath>
#include <cstdio>

#include "TextFormat.h"

namespace {

const size_t kAreaPathSize = 260;
const int kAreaLineSize = 256;

}  // namespace

AreaSettingData::AreaSettingData(wchar_t* cacheFolder)
    : cacheFolder(cacheFolder), filePath(new wchar_t[kAreaPathSize]())
{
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
    FILE* file = _wfopen(filePath, L"w");
    if (!file)
        return false;
    bool ok = true;
    for (const Vector2D& v : *polygon)
        ok &= fprintf(file, "%lf,%lf\n", v.x, v.y) > 0;
    ok &= fclose(file) == 0;
    return ok;
}

bool AreaSettingData::loadAreaSetting(std::vector<Vector2D>* polygon)
{
    if (!filePath[0] || !polygon)
        return false;
    FILE* file = _wfopen(filePath, L"r");
    if (!file)
        return false;
    char line[kAreaLineSize];
    while (fgets(line, sizeof line, file)) {
        Vector2D v{};
        if (sscanf(line, "%lf,%lf", &v.x, &v.y) == 2 && std::isfinite(v.x) && std::isfinite(v.y))
            polygon->push_back(v);
    }
    fclose(file);
    return !polygon->empty();
}
