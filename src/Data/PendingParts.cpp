// Stand-ins for operations whose own modules are still being written; each
// goes when its module lands.
#include "HotspotLinker.h"
#include "ResultData.h"
#include "TempFrame.h"

HotspotLinker* hotspotLinker = nullptr;

int HotspotLinker::hotspotCount() const
{
    return 0;
}

float* ResultData::getTempData(int i, int* width, int* height, tm* time) const
{
    *width = 0;
    *height = 0;
    return nullptr;
}

float* getTempDataForPreRelease(const wchar_t* path, int* width, int* height, tm* time)
{
    *width = 0;
    *height = 0;
    return nullptr;
}

void ResultData::getTempRange()
{
}

bool ResultData::loadCameraInfo(const wchar_t* path)
{
    return false;
}

bool ResultData::hasVisible() const
{
    return true;
}
